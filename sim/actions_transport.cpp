/*
 * Runs, one tick at a time, the actions by which objects board, leave or fetch one another, match
 * heights, link as partners and set a rally point. A handler returns 0 when its action is done, 1
 * to be called again next tick, and 3 when it cannot be carried out. Picking up moves nobody
 * itself: it orders the target to board, and the target's own boarding action does the rest.
 * Unloading takes two ticks, the second handler being installed by the first. What the handlers
 * need from animation slots, map sprites and player records goes through one shared hook table,
 * which can be replaced entry by entry or reset to its defaults.
 */
#include "sim/actions_transport.h"

#include <algorithm>
#include <cstdlib>

#include "data/object_type.h"
#include "map/cell_queries.h"
#include "map/landscape_body.h"
#include "map/map_grid.h"
#include "sim/action_table.h"
#include "sim/actions_move.h"
#include "sim/carrying.h"
#include "sim/command_queue.h"
#include "sim/object_commands.h"
#include "sim/object_geometry.h"
#include "sim/object_init.h"
#include "sim/object_visibility.h"
#include "sim/session.h"
#include "sim/type_flags.h"

namespace {

constexpr int32_t kBoardCode = 28;
// Two bits, so a masked kind can only be 0, 16, 32 or 48.
constexpr uint8_t kResourceKindBits = 0x30;

// A negative slot means the type has no such animation; the object then keeps the one it is
// playing and the caller learns of it by false.
bool PlaySlot(GAME_OBJECT& object, int slot) {
    if (object.type == nullptr || object.type->actionSlots[slot] < 0) return false;
    object.animation = static_cast<uint16_t>(object.type->actionSlots[slot]);
    SetAnimation(object);
    return true;
}

ACTION_TRANSPORT_HOOKS MakeDefaultHooks() {
    ACTION_TRANSPORT_HOOKS h;
    // Ascend: take-off, the climb as its last step; descend: landing, the touch-down last.
    h.playHeightAnimation = [](GAME_OBJECT& object, bool ascend, bool last_step) {
        const int slot = ascend ? (last_step ? kSlotClimb : kSlotTakeOff) : (last_step ? kSlotTouchDown : kSlotLanding);
        return PlaySlot(object, slot);
    };
    h.keepsHeight = [](const OBJECT_TYPE& type) { return GetTypeInitTraits(type).heightMode != 0; };
    h.resourceKindAt = [](int32_t layer, int32_t x, int32_t y) -> int32_t {
        const MapGrid* map = MapOfLayer(layer);
        if (map == nullptr || !map->InMap(x, y)) return 0;
        const uint16_t sprite = map->Cell(x, y).object_sprite;
        if (sprite == kNoSprite || !GetCellQueryHooks().describe_sprite) return 0;
        return GetCellQueryHooks().describe_sprite(sprite).kind & kResourceKindBits;
    };
    h.isComputerPlayer = [](int32_t player) {
        return player >= 0 && player < kPlayerCount && PLAYER_AI[player] != nullptr;
    };
    return h;
}

ACTION_TRANSPORT_HOOKS transport_hooks = MakeDefaultHooks();

// A missing command, a missing target and a target whose pool slot is no longer in use all come
// back as null, so the handlers need a single test.
GAME_OBJECT* TargetOf(QUEUED_COMMAND* command) {
    if (command == nullptr || command->target == nullptr || !command->target->inUse) return nullptr;
    return command->target;
}

// Links one direction only; a mutual link takes a second call with the arguments swapped.
void LinkPartners(GAME_OBJECT& object, GAME_OBJECT& partner) {
    object.partner = &partner;
    PlaySlot(object, kSlotLink);
}

}  // namespace

ACTION_TRANSPORT_HOOKS& GetActionTransportHooks() { return transport_hooks; }
void ResetActionTransportHooks() { transport_hooks = MakeDefaultHooks(); }

int TickOpenHatch(GAME_OBJECT& object, QUEUED_COMMAND*) {
    // The answer is ignored on purpose of flow: a type without an unload animation still reaches
    // the doors phase on the next tick, because the handler is swapped either way.
    transport_hooks.playUnloadAnimation(object);
    SetTickHandler(object, TableHandler<&TickUnloadDoorsOpen>);
    return 1;
}

int TickUnloadDoorsOpen(GAME_OBJECT& object, QUEUED_COMMAND*) {
    // This only raises the request and lowers the height to aim for; no passenger is moved here.
    object.passengerRelease = 1;
    if (object.type != nullptr) object.cruiseHeight = static_cast<uint16_t>(CarrierLandingHeight(*object.type));
    return 0;
}

int TickBoard(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    GAME_OBJECT* transport = TargetOf(command);
    if (transport == nullptr || transport == &object || !CanCarry(*transport, object)) return 3;
    BoardCarrier(object, *transport);
    return 0;
}

int TickDisembark(GAME_OBJECT& object, QUEUED_COMMAND*) {
    // Read before LeaveCarrier, so the carrier is still at hand below whatever that call does to
    // object.parent.
    GAME_OBJECT* carrier = object.parent;
    if (LeaveCarrier(object, false)) return 0;
    // With no place to get out, the carrier's release request is withdrawn.
    if (carrier != nullptr) carrier->passengerRelease = 0;
    return 3;
}

// A human player's carrier, or a computer's whose target shares its base and command, orders the
// target to board unless it is boarding already. A computer's carrier whose target now belongs to
// another base or command does the reverse and calls off a boarding under way. Either way the
// action ends at once.
int TickPickUp(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    GAME_OBJECT* target = TargetOf(command);
    if (target == nullptr || target == &object) return 3;
    const bool boarding = target->commandCode == kBoardCode;
    const bool computer = transport_hooks.isComputerPlayer(object.owner);
    const bool same_command = object.aiBase == target->aiBase && object.aiCommand == target->aiCommand;
    if (!computer || same_command) {
        if (!boarding) {
            QUEUED_COMMAND board = DefaultCommand;
            board.code = kBoardCode;
            board.target = &object;
            // The creation tick goes along with the pointer, so the order names its object by
            // both.
            board.targetTick = object.creationTick;
            board.x = object.cellX;
            board.y = object.cellY;
            IssueCommand(kIssueReplace, kOriginSimulation, *target, board, kNoAbilityItem);
        }
    } else if (boarding) {
        QUEUED_COMMAND stand = DefaultCommand;
        IssueCommand(kIssueReplace, kOriginSimulation, *target, stand, kNoAbilityItem);
    }
    return 0;
}

// The aim is the height of a target at most one cell away, else the landing height of the
// carrier's type, else the cruise height of a type that keeps one, else 0. With no animations and
// a step of 4, an object at 0 aiming for 10 goes to 4, 8 and 10, and the next call returns 0.
int TickMatchHeight(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    int32_t aim = 0;
    const GAME_OBJECT* target = TargetOf(command);
    if (target != nullptr && target != &object && GetObjectDistance(object, *target) <= 1) {
        aim = target->height;
    } else if (object.parent != nullptr && object.parent->type != nullptr) {
        aim = CarrierLandingHeight(*object.parent->type);
    } else if (object.type != nullptr && transport_hooks.keepsHeight(*object.type)) {
        aim = object.cruiseHeight;
    }
    const int32_t height = object.height;
    if (height == aim) return 0;
    // While turns are held the height stays as it is and the action waits.
    if (HOLD_TURN) {
        object.turnIdleState = 1;
        ANIMATION_CHANGED = true;
        return 1;
    }
    const bool ascend = height < aim;
    // At least 1, since a step of 0 would leave the object short of its aim and the action would
    // not end.
    const int32_t step = std::max(transport_hooks.heightStep, 1);
    const bool last_step = std::abs(aim - height) <= step;
    // The fallback is clamped to the aim, so a step larger than the remaining difference does not
    // overshoot and swing back.
    if (!transport_hooks.playHeightAnimation(object, ascend, last_step)) {
        // Without the animation that would carry it, the object changes height itself.
        object.height = static_cast<uint16_t>(ascend ? std::min(height + step, aim) : std::max(height - step, aim));
        ANIMATION_CHANGED = true;
    }
    return 1;
}

int TickLinkTo(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    GAME_OBJECT* target = TargetOf(command);
    if (target == nullptr || target == &object || target->typeIndex != object.typeIndex) return 3;
    LinkPartners(object, *target);
    return 0;
}

int TickLinkBoth(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    GAME_OBJECT* target = TargetOf(command);
    if (target == nullptr || target == &object || target->typeIndex != object.typeIndex) return 3;
    LinkPartners(object, *target);
    LinkPartners(*target, object);
    return 0;
}

int TickUnlink(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (TargetOf(command) == nullptr) return 3;
    // An object that is its own partner is unlinked.
    object.partner = &object;
    return 0;
}

int TickUnlinkBoth(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    GAME_OBJECT* target = TargetOf(command);
    if (target == nullptr) return 3;
    object.partner = &object;
    target->partner = target;
    return 0;
}

// A live target's cell takes the place of the command's coordinates. Pointing at the building
// itself, at its own cell or at a negative coordinate clears the rally point.
int TickSetRallyPoint(GAME_OBJECT& object, QUEUED_COMMAND* command) {
    if (command == nullptr) return 3;
    int32_t x = command->x, y = command->y;
    const GAME_OBJECT* target = TargetOf(command);
    if (target != nullptr) {
        x = target->cellX;
        y = target->cellY;
    }
    const bool self = target == &object || (target == nullptr && x == object.cellX && y == object.cellY);
    if (self || x < 0 || y < 0) {
        object.rallyX = object.rallyY = kNoCell;
        object.patrolAX = 0;
        return 0;
    }
    object.rallyX = x;
    object.rallyY = y;
    const int32_t kind = transport_hooks.resourceKindAt(object.layer, x, y);
    // The default hook can yield nothing but these three kinds or 0; the test keeps other values
    // from a replaced hook out of the field.
    object.patrolAX = static_cast<uint16_t>(kind == 16 || kind == 32 || kind == 48 ? kind : 0);
    return 0;
}
