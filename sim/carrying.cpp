#include "sim/carrying.h"

#include <algorithm>

#include "data/object_type.h"
#include "data/players.h"
#include "sim/command_queue.h"
#include "sim/object_create.h"
#include "sim/object_passes.h"
#include "sim/session.h"
#include "sim/sim_random.h"
#include "sim/type_flags.h"

namespace {

CARRYING_SERVICES carrying_services;

// carrierState[1] bit 0: a neutral carrier a local unit has entered (captured once).
constexpr uint8_t kCapturedMark = 1;

int16_t Cell(int32_t value) { return static_cast<int16_t>(value); }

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
void ResetCarryingServices() { carrying_services = CARRYING_SERVICES{}; }

bool CanCarry(const GAME_OBJECT& carrier, const GAME_OBJECT& passenger) {
    if (carrier.type == nullptr || passenger.type == nullptr) return false;
    const int32_t size = PassengerSize(*passenger.type, passenger.owner);
    if (size + carrier.carriedLoad > CarrierCapacity(*carrier.type, carrier.owner)) return false;
    return AcceptsPassengerType(*carrier.type, passenger.typeIndex);
}

void BoardCarrier(GAME_OBJECT& object, GAME_OBJECT& carrier) {
    CARRYING_SERVICES& s = carrying_services;
    s.leaveMap(object);
    AttachToParentSlot(object, carrier);
    object.parent = &carrier;
    object.parentTick = carrier.creationTick;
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

bool LeaveCarrier(GAME_OBJECT& object, bool stay) {
    GAME_OBJECT* parent = object.parent;
    if (parent == nullptr) return true;
    CARRYING_SERVICES& s = carrying_services;
    const OBJECT_TYPE* parent_type = parent->type;
    int32_t layer = object.layer, x = object.cellX, y = object.cellY;
    const bool teleports = parent_type != nullptr && parent->parent == nullptr &&
                           s.exitMode(*parent_type) == kTeleportExit;
    if (teleports) {
        // A full world must not hold the game in this loop: the tries are bounded.
        if (!FindTeleportCell(object, layer, x, y)) return false;
    } else if (stay) {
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
    if (parent_type != nullptr && object.type != nullptr && s.grantsPopulation(*parent_type))
        object.populationShare = static_cast<uint8_t>(std::clamp(PassengerSize(*object.type, object.owner), 0, 255));
    DetachFromParent(object, !stay);
    object.parent = nullptr;
    object.root = &object;
    object.parentTick = object.rootTick = object.creationTick;
    object.layer = static_cast<uint8_t>(layer);
    MoveTo(object, x, y);
    object.linkSlot = &EmptySlotEntry;
    object.linkRecord = &EmptyLinkEntry;
    object.parentSlotNumber = 255;
    object.childOrder = 0;
    s.enterMap(object);
    s.refreshScreenPosition(object);
    if (object.type != nullptr && object.type->actionSlots[kSlotMove] >= 0) object.hasOrders = 0;
    if (object.owner < kPlayerCount && PLAYER_AI[object.owner]) s.aiLeftCarrier(object);
    return true;
}
