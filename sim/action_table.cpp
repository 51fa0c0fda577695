/*
 * Fills the per-action handler tables and translates an object's running tick handler between its
 * stored number, its function pointer and its saved list index. InstallActionTable has to run
 * before objects tick or are restored, because the lookups read the tables it lays out. Switching
 * handlers stores either the running action's code or an offset list index, and saving resolves
 * both back to the pointer, so a save holds list indexes only.
 */
#include "sim/action_table.h"

#include <algorithm>

#include "map/grid_path.h"
#include "map/unit_route.h"
#include "sim/actions_move.h"
#include "sim/actions_produce.h"
#include "sim/actions_transport.h"
#include "sim/command_queue.h"
#include "sim/gathering.h"
#include "sim/projectiles.h"
#include "sim/tool_use.h"

namespace {
// As a tick result this is neither 0 nor 1, so it ends the command.
constexpr int kLater = 3;
// Already in the table's pointer form, so it tests for null itself; a missing object counts as
// finished (0). It asks for another tick as long as ProjectileStep returns true.
int ProjectileTick(GAME_OBJECT* object, QUEUED_COMMAND*) { return object != nullptr && ProjectileStep(*object) ? 1 : 0; }
}  // namespace

int TickApproachForLanding(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int TickLand(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }

// An entry's position is the number stored in saved games, so entries must not be moved, removed
// or inserted between others. TickPickUp, for example, is 4 and ProjectileTick is 32.
const ActionHandler TickHandlerIndexList[kTickHandlerListCount] = {
    TableHandler<&TickIdle>, TableHandler<&TickHoldPosition>, TickProductionQueue,
    TableHandler<&TickApproachForLanding>, TableHandler<&TickPickUp>, TableHandler<&TickBoard>,
    TableHandler<&TickDisembark>, TableHandler<&TickMatchHeight>, TableHandler<&TickLand>,
    TableHandler<&TickOpenHatch>, TableHandler<&TickUnloadDoorsOpen>, TableHandler<&TurnTowardsTarget>,
    TableHandler<&TickStepAside>, TableHandler<&TickLinkTo>, TableHandler<&TickLinkBoth>,
    TableHandler<&TickUnlink>, TableHandler<&TickUnlinkBoth>, TickTransform, TickTransform2, TickUnmask, TickMask,
    TableHandler<&TickSetRallyPoint>, TableHandler<&TickUseAction>, TableHandler<&TickUseStrike>,
    TableHandler<&TickUseRecover>, TableHandler<&TickResourceWait>, TableHandler<&TickResourceRetry>,
    TableHandler<&TickFindStore>, ReturnZero, TickProduction, TickProductionProgress, TickConstruction,
    ProjectileTick,
};

void InstallActionTable() {
    // Built apart from GameHandlerSet, whose old values are still read further down before the new
    // set replaces them.
    GAME_HANDLER_SET set;
    set.enable_target_checks = TableHandler<&EnableTargetChecks>;
    set.tick_use_action = TableHandler<&TickUseAction>;
    set.tick_idle = TableHandler<&TickIdle>;
    set.tick_production_queue = TickProductionQueue;
    constexpr int kStart = static_cast<int>(HandlerKind::Start);
    constexpr int kRetarget = static_cast<int>(HandlerKind::Retarget);
    constexpr int kCheck = static_cast<int>(HandlerKind::Check);
    constexpr int kTick = static_cast<int>(HandlerKind::Tick);
    auto& own = set.own;
    own[kStart][1] = StartProduction;
    own[kStart][4] = TableHandler<&StartAttack>;
    own[kStart][6] = TableHandler<&StartMagicTransfer>;
    own[kStart][7] = TableHandler<&StartRepair>;
    own[kStart][8] = TableHandler<&StartGather>;
    own[kStart][11] = TableHandler<&StartFlee>;
    own[kStart][12] = TableHandler<&StartHeal>;
    own[kStart][14] = TableHandler<&StartDelivery>;
    own[kStart][16] = TableHandler<&StartResourceSearch>;
    own[kStart][17] = TableHandler<&StartResourceWait>;
    own[kStart][19] = TableHandler<&StartPatrolLeg>;
    own[kStart][20] = TableHandler<&EndPatrolLeg>;
    // All nine codes share one adapter, so StartSpell has to tell the spells apart by the action
    // code.
    for (int code = 42; code <= 50; ++code) own[kStart][code] = TableHandler<&StartSpell>;
    own[kRetarget][8] = TableHandler<&FindNextResourceCell>;
    own[kRetarget][14] = TableHandler<&FindDeliveryStore>;
    own[kRetarget][19] = TableHandler<&ReversePatrol>;
    own[kCheck][5] = TableHandler<&CheckCellTarget>;
    own[kCheck][6] = TableHandler<&CheckMagicTransfer>;
    own[kCheck][7] = TableHandler<&CheckRepair>;
    own[kCheck][8] = TableHandler<&CheckGather>;
    own[kCheck][12] = TableHandler<&CheckHeal>;
    own[kCheck][14] = TableHandler<&CheckDelivery>;
    own[kCheck][16] = TableHandler<&CheckNearerResource>;
    own[kTick][1] = TickProduction;
    // Tick rows use the same TableHandler instances as the list, which lets a pointer from a row
    // be found there by comparison: this one is list entry 12.
    own[kTick][9] = TableHandler<&TickStepAside>;
    own[kTick][13] = TickTransform;
    own[kTick][15] = TableHandler<&TickFindStore>;
    own[kTick][17] = TableHandler<&TickResourceWait>;
    own[kTick][18] = TableHandler<&TickPatrolSetup>;
    own[kTick][21] = TableHandler<&TickHoldPosition>;
    own[kTick][23] = TickTransform2;
    own[kTick][25] = TickUnmask;
    own[kTick][26] = TickMask;
    own[kTick][28] = TableHandler<&TickBoard>;
    own[kTick][29] = TableHandler<&TickDisembark>;
    own[kTick][30] = TableHandler<&TickPickUp>;
    own[kTick][31] = TableHandler<&TickOpenHatch>;
    own[kTick][33] = TableHandler<&TickLinkTo>;
    own[kTick][34] = TableHandler<&TickUnlink>;
    own[kTick][35] = TableHandler<&TickLinkBoth>;
    own[kTick][36] = TableHandler<&TickUnlinkBoth>;
    own[kTick][37] = TableHandler<&TickMatchHeight>;
    own[kTick][38] = TableHandler<&TickSetRallyPoint>;
    // Kept as the session's set: InitGameTables lays the tables out from it again.
    const ObjectTickHandler* object_tick = GameHandlerSet.object_tick;
    // Carried over because the assignment below replaces the whole set, including the object tick
    // handlers put in earlier.
    std::copy(object_tick, object_tick + kObjectTickHandlerCount, set.object_tick);
    // The grid path search's step costs by movement class; a set put in before (a test's) stays.
    auto keep = [](PathCostHandler own, PathCostHandler map) { return own != nullptr ? own : map; };
    set.building_aware_step_cost = keep(GameHandlerSet.building_aware_step_cost, BuildingAwareStepCost);
    set.ground_step_cost = keep(GameHandlerSet.ground_step_cost, GroundStepCost);
    set.water_step_cost = keep(GameHandlerSet.water_step_cost, WaterStepCost);
    set.walkable_step_cost = keep(GameHandlerSet.walkable_step_cost, WalkableStepCost);
    set.water_only_step_cost = keep(GameHandlerSet.water_only_step_cost, WaterOnlyStepCost);
    GameHandlerSet = set;
    // Must follow the assignment, as the tables are laid out from the global set.
    LayOutGameHandlers(GameHandlerSet);
    // A new action, a target reached or changed: the route is planned afresh on the next step.
    GetCommandQueueServices().resetRoute = [](GAME_OBJECT& object) {
        // An object that has no route yet needs no reset.
        if (object.route != nullptr) object.route->Reset();
    };
}

int TickHandlerListIndex(ActionHandler handler) {
    if (handler == nullptr) return -1;
    // The first equal entry wins, so a handler listed twice would be saved under its lower index.
    for (int i = 0; i < kTickHandlerListCount; ++i)
        if (TickHandlerIndexList[i] == handler) return i;
    return -1;
}

ActionHandler TickHandlerFromListIndex(int index) {
    if (index < 0 || index >= kTickHandlerListCount) return nullptr;
    return TickHandlerIndexList[index];
}

ActionHandler CurrentTickHandler(const GAME_OBJECT& object) {
    const int32_t value = object.tickHandler;
    // Values from 0 up to the action code count select a table row, and values from 1000 select a
    // list entry: 1012 is entry 12, TickStepAside. Anything between the two ranges, or negative,
    // means no handler.
    if (value >= 0 && value < kActionCodeCount) return ActionTickHandlers[value];
    if (value >= kTickPhaseBase) return TickHandlerFromListIndex(value - kTickPhaseBase);
    return nullptr;
}

void SetTickHandler(GAME_OBJECT& object, ActionHandler handler) {
    const int32_t code = object.command.code;
    // The row of the running action is tried first: TickStepAside is stored as 9 while action 9
    // runs and as 1012 during another action. The null test keeps a clearing call from matching an
    // empty row and storing the code.
    if (handler != nullptr && code >= 0 && code < kActionCodeCount && ActionTickHandlers[code] == handler) {
        object.tickHandler = code;
        return;
    }
    const int index = TickHandlerListIndex(handler);
    object.tickHandler = index >= 0 ? kTickPhaseBase + index : -1;
}

// Going through the pointer makes both stored forms save alike: 9 and 1012 each give 12.
int32_t SavedTickHandlerIndex(const GAME_OBJECT& object) { return TickHandlerListIndex(CurrentTickHandler(object)); }

bool RestoreTickHandler(GAME_OBJECT& object, int32_t saved) {
    // A saved -1 is a valid state, an object without a tick handler, so it succeeds, unlike other
    // indexes outside the list.
    if (saved == -1) {
        object.tickHandler = -1;
        return true;
    }
    const ActionHandler handler = TickHandlerFromListIndex(saved);
    if (handler == nullptr) {
        object.tickHandler = -1;
        return false;
    }
    // Compares against object.command.code, so the command should be restored before this call if
    // the tick is to return to its action code form. With index 12 and code 9 it stores 9,
    // otherwise 1012.
    SetTickHandler(object, handler);
    return true;
}
