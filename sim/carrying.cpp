/*
 * Moves objects into and out of other objects, and finds a place for a passenger that gets out.
 * Boarding takes the object off the map, ties it to a slot of its carrier and gives it the
 * carrier's layer. Leaving first picks a target cell, by random teleport, at the parent itself or
 * by a ring search around the outermost carrier, and only then cuts the links and puts the object
 * back on the map. Effects on the rest of the game go through one shared, replaceable table of
 * services.
 */
#include "sim/carrying.h"

#include <algorithm>

#include "data/object_type.h"
#include "data/players.h"
#include "data/game_config.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/costs.h"
#include "sim/object_death.h"
#include "sim/object_init.h"
#include "sim/object_pool.h"
#include "sim/object_sight.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/object_create.h"
#include "sim/object_passes.h"
#include "sim/session.h"
#include "sim/sim_random.h"
#include "sim/type_flags.h"

namespace {

// results[4..7] of a player record: spent per resource kind.
constexpr int kSpentResults = 4;

OBJECT_POOL* PoolOf(const GAME_OBJECT& object) {
    for (int id = 0; id < kPoolCount; ++id) {
        OBJECT_POOL* pool = GetPool(id);
        if (pool != nullptr && pool->SlotOf(&object) >= 0) return pool;
    }
    return nullptr;
}

// Whether every footprint cell of the object at (x, y) lies on the map, is walkable or
// reserved, and holds no other object. Flying objects need only the map.
bool FootprintFree(const GAME_OBJECT& object, int32_t layer, int32_t x, int32_t y) {
    const MapGrid* map = MapOfLayer(layer);
    if (map == nullptr) return false;
    const OBJECT_TYPE* type = object.type;
    // x runs over rows and so pairs with the footprint height, y over columns with the width. A
    // missing type or a zero size counts as one cell, so at least one cell is tested.
    const int32_t rows = type != nullptr ? std::max<int32_t>(type->footprintHeight, 1) : 1;
    const int32_t columns = type != nullptr ? std::max<int32_t>(type->footprintWidth, 1) : 1;
    const bool flies = type != nullptr && (type->moveClass == 8 || type->moveClass == 10);
    OBJECT_POOL* main = GetPool(kPoolMain);
    const int32_t own = main != nullptr ? main->SlotOf(&object) : -1;
    for (int32_t r = x; r < x + rows; ++r)
        for (int32_t c = y; c < y + columns; ++c) {
            if (!map->InMap(r, c)) return false;
            if (flies) continue;
            const MAP_CELL& cell = map->Cell(r, c);
            if ((cell.flags & (kCellWalkable | kCellReserved)) == 0) return false;
            // For an occupied cell, amount is compared with the object's main pool number, so an
            // object does not block itself. One outside that pool searches with -1.
            if ((cell.flags & kCellOccupied) != 0 && cell.amount != own) return false;
        }
    return true;
}

// What carrying does in a running game; tests put their own in.
CARRYING_SERVICES MakeDefaultServices() {
    CARRYING_SERVICES s;
    s.placementAllows = [](const GAME_OBJECT& object, int32_t layer, int32_t x, int32_t y) {
        const MapGrid* map = MapOfLayer(layer);
        if (map == nullptr) return false;
        int32_t row = x, column = y;
        return TestPlacement(*map, row, column, object.typeIndex, object.owner, true, true, -1) == kPlaceAllowed;
    };
    s.canStandAt = FootprintFree;
    s.mapSize = [](int32_t layer, int32_t& width, int32_t& height) {
        const MapGrid* map = MapOfLayer(layer);
        width = map != nullptr ? map->rows() : 0;
        height = map != nullptr ? map->cols() : 0;
    };
    s.leaveMap = [](GAME_OBJECT& object) { TakeOffMap(object); };
    s.enterMap = [](GAME_OBJECT& object) {
        OBJECT_POOL* main = GetPool(kPoolMain);
        MapGrid* map = MapOfLayer(object.layer);
        const int32_t number = main != nullptr ? main->SlotOf(&object) : -1;
        // Number 0 is refused as well as -1, so an object in slot 0 is never written into the
        // grid; its sight is still added below.
        if (map != nullptr && number > 0 && object.type != nullptr)
            PlaceObject(*map, number, object.typeIndex, object.cellX, object.cellY,
                        object.cellX + object.type->footprintHeight, object.cellY + object.type->footprintWidth);
        AddObjectSight(object);
    };
    s.refundCost = [](GAME_OBJECT& object) {
        // With free payment nothing is given back, and the owner is checked because it indexes
        // PLAYERS.
        if (object.type == nullptr || object.owner >= kPlayerRecordCount || GAME_CONFIG.freePayment) return;
        COST cost;
        GetTypeCost(cost, *object.type, object.owner);
        PLAYER_STATE& owner = PLAYERS[object.owner];
        int32_t* stocks[] = {&owner.wood, &owner.stone, &owner.minerals, &owner.energy};
        const int32_t amounts[] = {cost.wood, cost.stone, cost.mineral1, cost.mineral2};
        // Stocks, amounts and the spent results share one order of resources. A wood cost of 50
        // adds 50 to the stock and takes 50 off results[4], so the spent total drops with the
        // refund.
        for (int k = 0; k < 4; ++k) {
            *stocks[k] += amounts[k];
            owner.results[static_cast<size_t>(kSpentResults + k)] -= amounts[k];
        }
    };
    s.removeObject = [](GAME_OBJECT& object) {
        if (PoolOf(object) != nullptr) KillObject(object);
    };
    s.refreshScreenPosition = [](GAME_OBJECT& object) {
        ComputeScreenPosition(object, true);
        UpdateScreenAnchor(object);
    };
    return s;
}

// The default functions look up maps, pools and players when called, not when built, so filling
// the table at program start needs no loaded map.
CARRYING_SERVICES carrying_services = MakeDefaultServices();

// carrierState[1] bit 0: a neutral carrier a local unit has entered (captured once).
constexpr uint8_t kCapturedMark = 1;

int16_t Cell(int32_t value) { return static_cast<int16_t>(value); }

// Writes the same cell number into both pairs, so neither keeps a value from the old place.
void MoveTo(GAME_OBJECT& object, int32_t x, int32_t y) {
    object.cellX = object.pixelX = Cell(x);
    object.cellY = object.pixelY = Cell(y);
}

GAME_OBJECT& TopOf(GAME_OBJECT& object) { return object.root != nullptr ? *object.root : object; }

// A random layer and cell per try, three draws each, until the placement test allows one.
bool FindTeleportCell(const GAME_OBJECT& object, int32_t& layer, int32_t& x, int32_t& y) {
    const CARRYING_SERVICES& s = carrying_services;
    for (int32_t attempt = 0; attempt < kTeleportTries; ++attempt) {
        layer = SimRandom(std::max(s.layerCount, 1) - 1, 0);
        int32_t width = 0, height = 0;
        s.mapSize(layer, width, height);
        // A layer without a map reports size 0; the max keeps the upper bound at 0 so the draws
        // still happen, and the size test below then rejects the try.
        x = SimRandom(std::max(width, 1) - 1, 0);
        y = SimRandom(std::max(height, 1) - 1, 0);
        if (width > 0 && height > 0 && s.placementAllows(object, layer, x, y)) return true;
    }
    return false;
}

// Rings of radius 0 up to the exit's footprint width + 4: first row, last row, first column,
// last column of each ring.
bool FindExitCell(const GAME_OBJECT& object, const GAME_OBJECT& exit, int32_t& x, int32_t& y) {
    const int32_t width = exit.type != nullptr ? exit.type->footprintWidth : 1;
    const int32_t cx = exit.cellX, cy = exit.cellY;
    auto try_cell = [&](int32_t px, int32_t py) {
        if (!carrying_services.canStandAt(object, exit.layer, px, py)) return false;
        x = px;
        y = py;
        return true;
    };
    for (int32_t r = 0; r <= width + 4; ++r) {
        if (r == 0) {
            if (try_cell(cx, cy)) return true;
            continue;
        }
        // The first two passes include the corners and the last two skip them, so no cell is tried
        // twice. Around (10, 10) radius 1 tries (9,9), (10,9), (11,9), then (9,11), (10,11),
        // (11,11), then (9,10) and (11,10). The first free cell wins, so this order decides where
        // the passenger appears.
        for (int32_t px = cx - r; px <= cx + r; ++px)
            if (try_cell(px, cy - r)) return true;
        for (int32_t px = cx - r; px <= cx + r; ++px)
            if (try_cell(px, cy + r)) return true;
        for (int32_t py = cy - r + 1; py < cy + r; ++py)
            if (try_cell(cx - r, py)) return true;
        for (int32_t py = cy - r + 1; py < cy + r; ++py)
            if (try_cell(cx + r, py)) return true;
    }
    return false;
}

}  // namespace

CARRYING_SERVICES& GetCarryingServices() { return carrying_services; }
void ResetCarryingServices() { carrying_services = MakeDefaultServices(); }

bool CanCarry(const GAME_OBJECT& carrier, const GAME_OBJECT& passenger) {
    if (carrier.type == nullptr || passenger.type == nullptr) return false;
    const int32_t size = PassengerSize(*passenger.type, passenger.owner);
    // An exact fit is accepted: load 6 plus size 2 fits a capacity of 8, size 3 does not.
    if (size + carrier.carriedLoad > CarrierCapacity(*carrier.type, carrier.owner)) return false;
    return AcceptsPassengerType(*carrier.type, passenger.typeIndex);
}

// Does not ask CanCarry itself, so the caller must do so first.
void BoardCarrier(GAME_OBJECT& object, GAME_OBJECT& carrier) {
    CARRYING_SERVICES& s = carrying_services;
    // Must run first, while the object still has its own layer and cell; both are overwritten
    // below.
    s.leaveMap(object);
    AttachToParentSlot(object, carrier);
    object.parent = &carrier;
    object.parentTick = carrier.creationTick;
    // Inside a nested carrier the root is the outermost one, which LeaveCarrier later uses as the
    // exit.
    object.root = carrier.root != nullptr ? carrier.root : &carrier;
    object.rootTick = object.root->creationTick;
    const auto* slot = static_cast<const TYPE_SLOT_ENTRY*>(object.linkSlot);
    const int32_t dx = slot != nullptr ? slot->x : 0, dy = slot != nullptr ? slot->y : 0;
    object.layer = carrier.layer;
    MoveTo(object, carrier.cellX + dx, carrier.cellY + dy);
    QUEUED_COMMAND stand = DefaultCommand;
    IssueCommand(kIssueReplace, kOriginSimulation, object, stand, kNoAbilityItem);
    s.visibilityChanged(object);
    if (object.owner == s.localPlayer && carrier.owner == kNeutralOwner &&
        (carrier.carrierState[1] & kCapturedMark) == 0) {
        carrier.carrierState[1] |= kCapturedMark;
        s.playCaptureSound(carrier);
    }
}

// Returns true at once for an object that is not carried. After false the object is either still
// aboard, unchanged, or has been refunded and removed, so callers must not count on it still
// existing.
bool LeaveCarrier(GAME_OBJECT& object, bool stay) {
    GAME_OBJECT* parent = object.parent;
    if (parent == nullptr) return true;
    CARRYING_SERVICES& s = carrying_services;
    const OBJECT_TYPE* parent_type = parent->type;
    // The target is worked out in locals, so a failed search leaves the object's own position
    // untouched.
    int32_t layer = object.layer, x = object.cellX, y = object.cellY;
    // Only a carrier that is not itself carried teleports, and teleporting takes precedence over
    // stay.
    const bool teleports = parent_type != nullptr && parent->parent == nullptr &&
                           s.exitMode(*parent_type) == kTeleportExit;
    if (teleports) {
        // A full world must not hold the game in this loop: the tries are bounded.
        if (!FindTeleportCell(object, layer, x, y)) return false;
    } else if (stay) {
        // The parent's own cell is taken without any test that the object can stand there.
        layer = parent->layer;
        x = parent->cellX;
        y = parent->cellY;
    } else {
        GAME_OBJECT& exit = TopOf(*parent);
        layer = exit.layer;
        if (!FindExitCell(object, exit, x, y)) {
            if (parent_type != nullptr && s.refunds(*parent_type)) {
                s.refundCost(object);
                DetachFromParent(object, true);
                s.removeObject(object);
            }
            return false;
        }
    }
    // The clamp keeps the size within the byte: 300 is stored as 255 instead of wrapping to 44.
    if (parent_type != nullptr && object.type != nullptr && s.grantsPopulation(*parent_type))
        object.populationShare = static_cast<uint8_t>(std::clamp(PassengerSize(*object.type, object.owner), 0, 255));
    // The detach is given only the object, so it runs while the parent link still names the
    // carrier.
    DetachFromParent(object, !stay);
    object.parent = nullptr;
    // An object outside any carrier is its own root, and its link ticks are its own creation tick.
    object.root = &object;
    object.parentTick = object.rootTick = object.creationTick;
    object.layer = static_cast<uint8_t>(layer);
    MoveTo(object, x, y);
    object.linkSlot = &EmptySlotEntry;
    object.linkRecord = &EmptyLinkEntry;
    object.parentSlotNumber = 255;
    object.childOrder = 0;
    // Entering the map reads the layer and cell set above, so it has to follow them.
    s.enterMap(object);
    s.refreshScreenPosition(object);
    if (object.type != nullptr && object.type->actionSlots[kSlotMove] >= 0) object.hasOrders = 0;
    if (object.owner < kPlayerCount && PLAYER_AI[object.owner]) s.aiLeftCarrier(object);
    return true;
}
