#include "sim/action_table.h"

#include "sim/actions_move.h"
#include "sim/actions_transport.h"
#include "sim/projectiles.h"

namespace {
constexpr int kLater = 3;
int ProjectileTick(GAME_OBJECT* object, QUEUED_COMMAND*) { return object != nullptr && ProjectileStep(*object) ? 1 : 0; }
}  // namespace

int StartAttack(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int TickUseAction(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int TickUseStrike(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int TickUseRecover(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int CheckCellTarget(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int StartMagicTransfer(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int CheckMagicTransfer(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int StartRepair(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int CheckRepair(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int StartGather(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int CheckGather(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
bool FindNextResourceCell(GAME_OBJECT&, QUEUED_COMMAND*) { return false; }
int StartHeal(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int CheckHeal(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int StartDelivery(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int CheckDelivery(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
bool FindDeliveryStore(GAME_OBJECT&, QUEUED_COMMAND*) { return false; }
int TickFindStore(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int StartResourceSearch(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int CheckNearerResource(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int StartResourceWait(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int TickResourceWait(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int TickResourceRetry(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int StartSpell(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int TickApproachForLanding(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int TickLand(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }

const ActionHandler TickHandlerIndexList[kTickHandlerListCount] = {
    TableHandler<&TickIdle>, TableHandler<&TickHoldPosition>, nullptr /* production queue */,
    TableHandler<&TickApproachForLanding>, TableHandler<&TickPickUp>, TableHandler<&TickBoard>,
    TableHandler<&TickDisembark>, TableHandler<&TickMatchHeight>, TableHandler<&TickLand>,
    TableHandler<&TickOpenHatch>, TableHandler<&TickUnloadDoorsOpen>, TableHandler<&TurnTowardsTarget>,
    TableHandler<&TickStepAside>, TableHandler<&TickLinkTo>, TableHandler<&TickLinkBoth>,
    TableHandler<&TickUnlink>, TableHandler<&TickUnlinkBoth>, nullptr, nullptr, nullptr, nullptr,
    TableHandler<&TickSetRallyPoint>, TableHandler<&TickUseAction>, TableHandler<&TickUseStrike>,
    TableHandler<&TickUseRecover>, TableHandler<&TickResourceWait>, TableHandler<&TickResourceRetry>,
    TableHandler<&TickFindStore>, ReturnZero, nullptr, nullptr, nullptr, ProjectileTick,
};

void InstallActionTable() {}
int TickHandlerListIndex(ActionHandler) { return -1; }
ActionHandler TickHandlerFromListIndex(int) { return nullptr; }
ActionHandler CurrentTickHandler(const GAME_OBJECT&) { return nullptr; }
void SetTickHandler(GAME_OBJECT&, ActionHandler) {}
int32_t SavedTickHandlerIndex(const GAME_OBJECT&) { return -1; }
bool RestoreTickHandler(GAME_OBJECT&, int32_t) { return false; }
