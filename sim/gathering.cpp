#include "sim/gathering.h"

#include "data/object_type.h"
#include "map/unit_route.h"

namespace {
constexpr int kLater = 3;
}  // namespace

int32_t CarryLimit(const GAME_OBJECT& unit) { return unit.type != nullptr && unit.type->side == 2 ? 15 : 8; }
int32_t ResourceKindOfTarget(int32_t target_kind) { return target_kind == 2 ? 16 : target_kind == 4 ? 32 : 48; }
int StartResourceSearch(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int CheckNearerResource(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
bool FindNextResourceCell(GAME_OBJECT&, QUEUED_COMMAND*) { return false; }
int StartResourceWait(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int TickResourceWait(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int TickResourceRetry(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int StartGather(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int CheckGather(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int StartDelivery(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int CheckDelivery(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
bool FindDeliveryStore(GAME_OBJECT&, QUEUED_COMMAND*) { return false; }
int TickFindStore(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
bool ReturnResourceToStore(GAME_OBJECT&) { return false; }
UnitRoute& StoreSearchRoute() {
    static UnitRoute route;
    return route;
}
