/*
 * Runs a unit's gathering cycle as handlers: search for a resource, wait at a taken cell, gather,
 * deliver, then search again. The Start functions prepare a step and register check, retarget or
 * tick handlers by table index; these steer the cycle through actionStep and their return codes.
 * The state lives in the unit: carriedKind and carriedAmount describe the load, storeObject is the
 * home store, and storeX and storeY remember the resource cell, not the store's. Cell searches,
 * route lengths and the computer players' decisions go through one shared set of replaceable
 * hooks.
 */
#include "sim/gathering.h"

#include <algorithm>

#include "data/handler_tables.h"
#include "data/object_type.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "map/unit_route.h"
#include "sim/action_table.h"
#include "sim/cell_searches.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/resource_choice.h"
#include "sim/route_probes.h"
#include "sim/session.h"
#include "sim/targets.h"
#include "sim/tool_use.h"

namespace {

// Action step of the delivery in the gathering list 16, 17, 8, 14.
constexpr int32_t kDeliveryStep = 2;
// The unit asks for a store only this far: a longer route does not count.
constexpr int32_t kStoreRouteLimit = 1000;
// A nearer resource is taken on the way when the target is further than this and the new
// one within this route length.
constexpr int32_t kNearerResourceTargetDistance = 3;
constexpr int32_t kNearerResourceScan = 2;
constexpr int32_t kNearerResourceRoute = 3;
// Waiting at a taken cell: the checks of the wait before the unit looks elsewhere, and the
// ticks between checks.
constexpr uint8_t kTakenCellChecks = 15;
constexpr uint16_t kTakenCellWait = 3;
// Ticks TickResourceRetry pauses after a search that found no other cell, before it tests the old
// cell again.
constexpr uint16_t kNoOtherCellWait = 16;
// Ticks between two store searches of TickFindStore while no store qualifies.
constexpr uint16_t kNoStoreWait = 10;
// Set for the whole player once one gatherer has switched kind: no other is switched by choice
// until the lock is back at 0.
constexpr int32_t kKindChoiceLock = 16;
// Written to aiBase when a computer player's gatherer finds nothing to gather.
constexpr uint16_t kNoBase = 0xFFFF;

// Fills in only the searches and route measurements. The computer player hooks keep the defaults
// of GATHERING_HOOKS, and isComputerPlayer stays empty so that IsComputer goes on to its other
// sources.
GATHERING_HOOKS MakeDefaultHooks() {
    GATHERING_HOOKS hooks;
    hooks.findResource = [](int32_t& x, int32_t& y, bool prefer_store, int32_t kind, GAME_OBJECT& unit) {
        return FindResourceToGather(x, y, prefer_store, kind, unit);
    };
    hooks.routeLength = [](int32_t x, int32_t y, GAME_OBJECT& unit) { return GetRouteLengthTo(x, y, unit); };
    hooks.resourceTaken = [](const GAME_OBJECT& unit, int32_t x, int32_t y) {
        return IsResourceCellTaken(unit, x, y);
    };
    hooks.storeRouteLength = [](GAME_OBJECT& unit, GAME_OBJECT& store) -> int32_t {
        const int32_t from = NumberOfObject(&unit), to = NumberOfObject(&store);
        if (from == 0 || to == 0) return -1;
        UnitRoute& route = StoreSearchRoute();
        route.Reset();
        // A load is handed over from a cell next to the store: the route ends there.
        const uint8_t range = unit.trajectoryFlags;
        unit.trajectoryFlags = std::max<uint8_t>(range, 1);
        route.Plan(from, to);
        // The raised range is for this measurement only; left in place, it would change where the
        // unit's own walks end.
        unit.trajectoryFlags = range;
        return route.zone_result == 0 ? route.zone_length : -1;
    };
    return hooks;
}

GATHERING_HOOKS& Hooks() {
    // Built on first use; a reset assigns to this same object, so references handed out earlier
    // stay valid.
    static GATHERING_HOOKS hooks = MakeDefaultHooks();
    return hooks;
}

// Asks the gathering hook, then the command driver's hook, then PLAYER_AI. A hook that is set
// decides alone, even when it answers no.
bool IsComputer(int player) {
    if (const auto& own = Hooks().isComputerPlayer) return own(player);
    if (const auto& driver = GetCommandDriverHooks().isComputerPlayer) return driver(player);
    return player >= 0 && player < kPlayerCount && PLAYER_AI[player] != nullptr;
}

// 0, 1, 2 for the kinds 16, 32, 48; -1 for anything else.
int KindIndex(int32_t kind) {
    return kind == kResourceWood ? 0 : kind == kResourceStone ? 1 : kind == kResourceMinerals ? 2 : -1;
}

// The kind index is a bit number in specialBits: stone, kind 32, has index 1 and needs the bit of
// value 2. The index -1 of an unknown kind is refused before the shift, which would be undefined
// for it.
bool IsStoreOf(const GAME_OBJECT& object, int kind_index) {
    return object.type != nullptr && kind_index >= 0 && ((object.type->specialBits >> kind_index) & 1) != 0;
}

bool IsAlive(const GAME_OBJECT& object) {
    return object.inUse && object.dyingTicks == 0 && object.deathCountdown == 0 && object.hitPoints > 0;
}

// The unit's home store is still one it may deliver to: alive, its owner's and a store of the
// carried kind (a slot freed and handed to another object is none of these).
bool HasHomeStore(const GAME_OBJECT& unit) {
    const GAME_OBJECT* store = unit.storeObject;
    return store != nullptr && IsAlive(*store) && store->owner == unit.owner &&
           IsStoreOf(*store, KindIndex(unit.carriedKind));
}

// The route area a cell is reached in (a resource cell: the area next to it).
int32_t AreaAt(const MapGrid* map, int32_t x, int32_t y) {
    if (map == nullptr || !map->InMap(x, y)) return -1;
    return ReachedRouteArea(*map, x, y, x, y);
}

// Whether a store is reached from the route area.
bool StoreInArea(const MapGrid* map, const GAME_OBJECT& store, int32_t area);

// At least 1 even without a type or with a zero footprint, so cellX + Width - 1 never falls before
// the first cell.
int32_t Width(const GAME_OBJECT& o) { return o.type != nullptr ? std::max<int32_t>(1, o.type->footprintWidth) : 1; }
int32_t Height(const GAME_OBJECT& o) { return o.type != nullptr ? std::max<int32_t>(1, o.type->footprintHeight) : 1; }

bool StoreInArea(const MapGrid* map, const GAME_OBJECT& store, int32_t area) {
    if (map == nullptr || area < 0) return false;
    // Passes the first and last cell of the footprint: a store 3 wide at cellX 10 covers 10 to 12.
    return ReachesRouteArea(*map, store.cellX, store.cellY, store.cellX + Width(store) - 1,
                            store.cellY + Height(store) - 1, area);
}

// Length 0 counts as reachable; only a negative length means there is no route.
bool ReachableByMove(GAME_OBJECT& unit, int32_t x, int32_t y) { return Hooks().routeLength(x, y, unit) >= 0; }

// The complete, living store of the owner for the carried kind with the shortest route
// below kStoreRouteLimit; with same_area only stores in the unit's route area.
GAME_OBJECT* NearestStore(GAME_OBJECT& unit, bool same_area) {
    const int index = KindIndex(unit.carriedKind);
    if (index < 0 || unit.owner >= kPlayerRecordCount || unit.layer >= kLayerSlots) return nullptr;
    const OBJECT_LIST& list = PLAYERS[unit.owner].objectLists[unit.layer][static_cast<size_t>(index)];
    if (list.items == nullptr) return nullptr;
    const MapGrid* map = MapOfLayer(unit.layer);
    const int32_t area = AreaAt(map, unit.cellX, unit.cellY);
    // Keeps the loop inside the array even if count exceeds the capacity.
    const int32_t count = std::min(list.count, list.capacity);
    GAME_OBJECT* best = nullptr;
    int32_t best_length = kStoreRouteLimit;
    for (int32_t i = 0; i < count; ++i) {
        GAME_OBJECT* store = list.items[i];
        if (store == nullptr || !IsAlive(*store) || !IsStoreOf(*store, index)) continue;
        // An unfinished store is passed over here, when a store is chosen; HasHomeStore does not
        // test for it.
        if (store->builtPoints < store->maxHitPoints) continue;
        // Tested before the route, so no route is planned to a store in another area. A unit whose
        // own area is -1 finds no store at all.
        if (same_area && !StoreInArea(map, *store, area)) continue;
        const int32_t length = Hooks().storeRouteLength(unit, *store);
        // Only a strictly shorter route wins: starting from 1000, the longest accepted is 999, and
        // of two equally near stores the earlier in the list stays.
        if (length < 0 || length >= best_length) continue;
        best = store;
        best_length = length;
    }
    return best;
}

// Changes the target object, its creation tick (0 for none) and the type index together. The
// command's cell is left alone, and StartResourceSearch reads it right after clearing the target.
void SetTarget(QUEUED_COMMAND& command, GAME_OBJECT* target) {
    command.target = target;
    command.targetTick = target != nullptr ? target->creationTick : 0;
    command.type_index = kNoTypeIndex;
}

void SetCellTarget(QUEUED_COMMAND& command, int32_t x, int32_t y) {
    SetTarget(command, nullptr);
    command.x = x;
    command.y = y;
}

// Search, wait and gathering share this retarget handler, which the object keeps as a table index
// and not as a function pointer.
int RetargetIndex() { return FindHandlerIndex(HandlerKind::Retarget, TableHandler<&FindNextResourceCell>); }

}  // namespace

GATHERING_HOOKS& GetGatheringHooks() { return Hooks(); }
void ResetGatheringHooks() { Hooks() = MakeDefaultHooks(); }

int32_t CarryLimit(const GAME_OBJECT& unit) { return unit.type != nullptr && unit.type->side == 2 ? 15 : 8; }
int32_t ResourceKindOfTarget(int32_t target_kind) { return target_kind == 2 ? 16 : target_kind == 4 ? 32 : 48; }

int32_t ResourceKindAt(int layer, int32_t x, int32_t y) {
    const MapGrid* map = MapOfLayer(layer);
    if (map == nullptr || !map->InMap(x, y)) return 0;
    const MAP_CELL& cell = map->Cell(x, y);
    if ((cell.flags & (kCellWalkable | kCellOccupied)) != 0 || cell.object_sprite == kNoSprite) return 0;
    // Without the sprite description hook every cell reads as holding no resource.
    const auto& describe = GetCellQueryHooks().describe_sprite;
    if (!describe) return 0;
    switch (describe(cell.object_sprite).kind & kLandscapeKindMask) {
    case kKindTree: return kResourceWood;
    case kKindStone: return kResourceStone;
    case kKindMineral: return kResourceMinerals;
    default: return 0;
    }
}

int StartResourceSearch(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr) return 1;
    GATHERING_HOOKS& hooks = Hooks();
    if (object.carriedAmount > 0) {
        // A load goes to a store before anything else.
        if (StartDelivery(object, command) != 0) return 1;
        // StartDelivery made the store the target object. The cell is set back to the remembered
        // resource cell, so the search after the delivery starts from there.
        command->x = object.storeX;
        command->y = object.storeY;
        object.actionStep = kDeliveryStep;
        return 2;
    }
    SetTarget(*command, nullptr);
    MapGrid* map = MapOfLayer(object.layer);
    int32_t x = command->x, y = command->y;
    // The searches and the taken test know a resource by its origin cell.
    if (map != nullptr && map->InMap(x, y) && map->Cell(x, y).object_sprite != kNoSprite) FindObjectOrigin(*map, x, y);
    int32_t kind = ResourceKindAt(object.layer, x, y);
    const bool computer = IsComputer(object.owner);
    // The kind is switched only with the lock at 0 and a home store that takes the present kind.
    // The search works on copies and its result is checked against the wanted kind, so a failed
    // attempt leaves the ordered cell as it was.
    if (computer && hooks.kindChoiceLock(object.owner) == 0 && HasHomeStore(object)) {
        const int32_t wanted = hooks.chooseResourceKind(object);
        int32_t fx = x, fy = y;
        if (KindIndex(wanted) >= 0 && hooks.findResource(fx, fy, true, wanted, object) &&
            ResourceKindAt(object.layer, fx, fy) == wanted) {
            x = fx;
            y = fy;
            kind = wanted;
            hooks.setKindChoiceLock(object.owner, kKindChoiceLock);
        }
    }
    // An empty or unreachable cell is replaced by a search starting from it. The kind passed may
    // be 0, so the kind to carry is read from the cell that was found.
    if (kind == 0 || !ReachableByMove(object, x, y)) {
        int32_t fx = x, fy = y;
        const bool found = hooks.findResource(fx, fy, false, kind, object);
        const int32_t found_kind = found ? ResourceKindAt(object.layer, fx, fy) : 0;
        if (found_kind == 0) {
            if (computer) object.aiBase = kNoBase;
            return 1;
        }
        x = fx;
        y = fy;
        kind = found_kind;
    }
    // Must run before storeX and storeY are overwritten, as they still name the previous resource
    // cell. When the new cell lies in another route area the home store is dropped, and the next
    // StartDelivery has to look for one.
    const int32_t old_area = AreaAt(map, object.storeX, object.storeY);
    if (old_area >= 0 && old_area != AreaAt(map, x, y)) object.storeObject = nullptr;
    command->x = x;
    command->y = y;
    object.carriedKind = static_cast<uint8_t>(kind);
    object.storeX = static_cast<uint16_t>(x);
    object.storeY = static_cast<uint16_t>(y);
    object.targetChecksOn = 1;
    object.retargetHandler = RetargetIndex();
    object.checkHandler = FindHandlerIndex(HandlerKind::Check, TableHandler<&CheckNearerResource>);
    // A resource is never stood on: the walk ends next to it.
    object.trajectoryFlags = 1;
    return 0;
}

int CheckNearerResource(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr || !HasHomeStore(object)) return 0;
    // A target up to 3 away is kept; from 4 on a nearer resource may replace it.
    if (GetDistanceToTarget(*command, object) <= kNearerResourceTargetDistance) return 0;
    const MapGrid* map = MapOfLayer(object.layer);
    const int32_t kind = object.carriedKind;
    if (map == nullptr || map->IsEmpty() || KindIndex(kind) < 0) return 0;
    GATHERING_HOOKS& hooks = Hooks();
    // The window reaches 2 cells beyond the footprint and is cut at the map's edges: a 1 by 1 unit
    // at cellX 1 scans 0 to 3. Here rows() bounds x and cols() bounds y. The first cell that
    // passes all tests is taken, not the closest.
    const int32_t x1 = std::max(0, object.cellX - kNearerResourceScan);
    const int32_t y1 = std::max(0, object.cellY - kNearerResourceScan);
    const int32_t x2 = std::min(map->rows() - 1, object.cellX + Width(object) - 1 + kNearerResourceScan);
    const int32_t y2 = std::min(map->cols() - 1, object.cellY + Height(object) - 1 + kNearerResourceScan);
    for (int32_t cx = x1; cx <= x2; ++cx) {
        for (int32_t cy = y1; cy <= y2; ++cy) {
            if (ResourceKindAt(object.layer, cx, cy) != kind) continue;
            int32_t x = cx, y = cy;
            FindObjectOrigin(*map, x, y);
            // Cells are reduced to their origin first, so the present target is recognised from
            // any cell it covers.
            if (x == command->x && y == command->y) continue;
            if (IsResourceTaken(*map, x, y) || hooks.resourceTaken(object, x, y)) continue;
            const int32_t length = hooks.routeLength(x, y, object);
            if (length < 0 || length > kNearerResourceRoute) continue;
            command->x = x;
            command->y = y;
            object.storeX = static_cast<uint16_t>(x);
            object.storeY = static_cast<uint16_t>(y);
            // Puts the step before the first action, so that the search runs again for the new
            // cell.
            object.actionStep = -1;
            return 2;
        }
    }
    return 0;
}

bool FindNextResourceCell(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr) return false;
    int32_t x = command->x, y = command->y;
    // The search moves only the local copies; when it fails the command keeps its cell.
    if (!Hooks().findResource(x, y, false, object.carriedKind, object)) return false;
    SetCellTarget(*command, x, y);
    // A load keeps its kind: it is delivered as what it is.
    const int32_t kind = ResourceKindAt(object.layer, x, y);
    if (kind != 0 && object.carriedAmount == 0) object.carriedKind = static_cast<uint8_t>(kind);
    return true;
}

int StartResourceWait(GAME_OBJECT& object, QUEUED_COMMAND*) {
    // Each wait counts its checks from 0; without this a second wait would go on from the old
    // count.
    object.resourceWait = 0;
    SetTickHandler(object, TableHandler<&TickResourceWait>);
    object.retargetHandler = RetargetIndex();
    return 0;
}

int TickResourceWait(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr) return 3;
    if (ResourceKindAt(object.layer, command->x, command->y) == 0) {
        object.actionStep = -1;
        return 0;
    }
    // A free cell ends the wait with 0 and leaves the step alone, unlike a vanished resource,
    // which restarts the cycle.
    if (!Hooks().resourceTaken(object, command->x, command->y)) return 0;
    if (object.resourceWait < kTakenCellChecks) ++object.resourceWait;
    // The 15th check that finds the cell taken hands over to TickResourceRetry, after about 45
    // ticks at 3 ticks a check.
    if (object.resourceWait >= kTakenCellChecks) SetTickHandler(object, TableHandler<&TickResourceRetry>);
    object.waitTicks = kTakenCellWait;
    return 1;
}

int TickResourceRetry(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr) return 3;
    // Another cell is sought only while the resource still exists and is still taken.
    if (ResourceKindAt(object.layer, command->x, command->y) != 0 &&
        Hooks().resourceTaken(object, command->x, command->y)) {
        int32_t x = command->x, y = command->y;
        if (!Hooks().findResource(x, y, false, object.carriedKind, object)) {
            object.waitTicks = kNoOtherCellWait;
            return 1;
        }
        command->x = x;
        command->y = y;
        object.storeX = static_cast<uint16_t>(x);
        object.storeY = static_cast<uint16_t>(y);
    }
    // Reached when the resource is gone, its cell is free or another was found; in each case the
    // cycle starts over with the search.
    object.actionStep = -1;
    return 0;
}

int StartGather(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    const int index = KindIndex(object.carriedKind);
    if (command == nullptr || object.type == nullptr || index < 0) return 1;
    // Relies on the gathering tool slots following one another as wood, stone, minerals: kind 48
    // uses kToolGatherTree + 2.
    object.toolSlot = kToolGatherTree + index;
    if (!SelectUseRecord(object, *command)) return 1;
    ResetWindup(object);
    object.retargetHandler = RetargetIndex();
    object.checkHandler = FindHandlerIndex(HandlerKind::Check, TableHandler<&CheckGather>);
    object.targetChecksOn = 1;
    return 0;
}

int CheckGather(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr) return 1;
    // A used-up cell ends the gathering with 2 for any load, even a single unit of it, and with 1
    // for empty hands.
    if (ResourceKindAt(object.layer, command->x, command->y) == 0) return object.carriedAmount > 0 ? 2 : 1;
    return object.carriedAmount >= CarryLimit(object) ? 2 : 0;
}

int StartDelivery(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr || object.type == nullptr) return 1;
    bool found_new = false;
    // A store found just now already lies in the unit's area, so the request for a new one below
    // concerns only a store kept from before.
    if (!HasHomeStore(object)) {
        if (!ReturnResourceToStore(object)) return 1;
        found_new = true;
    }
    GAME_OBJECT& store = *object.storeObject;
    if (!found_new && IsComputer(object.owner)) {
        // The home store lies beyond the unit's area: the computer player is asked, once, for
        // a store where the unit works.
        const MapGrid* map = MapOfLayer(object.layer);
        GATHERING_HOOKS& hooks = Hooks();
        if (!StoreInArea(map, store, AreaAt(map, object.cellX, object.cellY)) &&
            !hooks.storeRequestOpen(object.owner))
            hooks.requestStore(object.owner, object.cellX, object.cellY, kStoreRequestCooldown);
    }
    if (ToolRecord(*object.type, kToolDelivery) == nullptr) return 1;
    object.toolSlot = kToolDelivery;
    // Set before SelectUseRecord, which is given the command and needs the store in it.
    SetTarget(*command, &store);
    if (!SelectUseRecord(object, *command)) return 1;
    ResetWindup(object);
    object.checkHandler = FindHandlerIndex(HandlerKind::Check, TableHandler<&CheckDelivery>);
    object.retargetHandler = FindHandlerIndex(HandlerKind::Retarget, TableHandler<&FindDeliveryStore>);
    object.targetChecksOn = 1;
    return 0;
}

int CheckDelivery(GAME_OBJECT& object, QUEUED_COMMAND*) {
    if (object.carriedAmount > 0) return 0;
    // The load is gone, so the cycle begins again at the search.
    object.actionStep = -1;
    return 2;
}

bool FindDeliveryStore(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    // A failed search also clears storeObject, so the unit is left without a home store.
    if (command == nullptr || !ReturnResourceToStore(object)) return false;
    SetTarget(*command, object.storeObject);
    return true;
}

int TickFindStore(GAME_OBJECT& object, QUEUED_COMMAND*) {
    // Unlike a delivery, this accepts a store in any route area, and it does not make the store
    // the unit's home store.
    GAME_OBJECT* store = NearestStore(object, false);
    if (store == nullptr) {
        object.waitTicks = kNoStoreWait;
        return 1;
    }
    if (object.queue != nullptr && object.queueCount > 0 && object.queueCount <= kObjectQueueCapacity) {
        // The last queued command is copied and only the copy is aimed at the store, then pushed;
        // the bounds test before it keeps the index inside the queue.
        QUEUED_COMMAND copy = object.queue[object.queueCount - 1];
        SetTarget(copy, store);
        IssueCommand(kIssuePush, kOriginSimulation, object, copy, kNoAbilityItem);
    }
    if (IsComputer(object.owner)) {
        object.aiBase = store->aiBase;
        object.aiCommand = store->aiCommand;
    }
    return 0;
}

bool ReturnResourceToStore(GAME_OBJECT& unit) {
    unit.storeObject = NearestStore(unit, true);
    return unit.storeObject != nullptr;
}

UnitRoute& StoreSearchRoute() {
    static UnitRoute route;
    // One route shared by all callers: a new measurement overwrites the last, so results must be
    // read before the next.
    return route;
}
