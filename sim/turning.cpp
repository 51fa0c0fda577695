/*
 * Turns an object one eighth of a circle per call and starts the animation that goes with its
 * facing. A step writes the stored direction and nextMirrored first; the shown mirrored state
 * catches up when a later step finds the goal already reached. One-shot override animations live
 * in a list shared by the whole file, and the next real step consumes them. The move-step code
 * reads the direction and pending mirror state a turn has left, so it belongs after the turn.
 */
#include "sim/turning.h"

#include <algorithm>
#include <vector>

#include "data/movement_tables.h"
#include "data/object_type.h"
#include "sim/object_commands.h"
#include "sim/type_flags.h"

namespace {

constexpr uint16_t kNoAnimation = 0xFFFF;

// The turn override of an object, kept beside it: the object record has no field for it. The
// creation tick tells a newcomer in the same slot from the object that set it.
struct TURN_OVERRIDE {
    const GAME_OBJECT* object;
    int32_t tick;
    uint16_t animation;
};
// Holds bare pointers and owns no object; an entry counts only while both address and creation
// tick match.
std::vector<TURN_OVERRIDE> turn_overrides;

std::vector<TURN_OVERRIDE>::iterator FindOverride(const GAME_OBJECT& object) {
    return std::find_if(turn_overrides.begin(), turn_overrides.end(), [&](const TURN_OVERRIDE& o) {
        return o.object == &object && o.tick == object.creationTick;
    });
}

// A null type and a negative slot id both come back as kNoAnimation, so callers test one value.
uint16_t SlotAnimation(const OBJECT_TYPE* type, int slot) {
    if (type == nullptr) return kNoAnimation;
    const int16_t id = type->actionSlots[slot];
    return id < 0 ? kNoAnimation : static_cast<uint16_t>(id);
}

void StartAnimation(GAME_OBJECT& object, uint16_t animation) {
    object.animation = animation;
    SetAnimation(object);
}

// The turn flags table: per turning sense (0 clockwise, 1 counter-clockwise) and new direction,
// the mirror flag, the turn-in-progress flag and whether the eight-way animation plays.
uint8_t TurnFlag(int sense, int direction, int field) { return TurnFlags[sense * 24 + direction * 3 + field]; }

}  // namespace

int32_t TurnFacing(const GAME_OBJECT& object) {
    return object.nextMirrored ? (8 - object.direction) & 7 : object.direction & 7;
}

void SetTurnOverride(GAME_OBJECT& object, uint16_t animation) {
    auto found = FindOverride(object);
    if (animation == kNoAnimation) {
        if (found != turn_overrides.end()) turn_overrides.erase(found);
        return;
    }
    if (found != turn_overrides.end()) {
        found->animation = animation;
        return;
    }
    // Entries of objects that are gone make room first.
    std::erase_if(turn_overrides, [](const TURN_OVERRIDE& o) { return !LinkStillAims(o.object, o.tick); });
    turn_overrides.push_back({&object, object.creationTick, animation});
}

void ResetTurnOverrides() { turn_overrides.clear(); }

uint16_t TurnOverride(const GAME_OBJECT& object) {
    auto found = FindOverride(object);
    return found != turn_overrides.end() ? found->animation : kNoAnimation;
}

bool TurnStep(GAME_OBJECT& object, int32_t from, int32_t to) {
    from &= 7;
    to &= 7;
    if (from == to) {
        object.mirrored = object.nextMirrored;
        return false;
    }
    // The override replaces the step: direction stays as it was, so the same turn is still due on
    // the next call. Clearing it first makes it play once.
    if (const uint16_t override_animation = TurnOverride(object); override_animation != kNoAnimation) {
        SetTurnOverride(object, kNoAnimation);
        StartAnimation(object, override_animation);
        return true;
    }
    const int32_t difference = to - from;
    // Takes the shorter way round. From 6 to 1 the difference is -5, so clockwise to 7; from 1 to
    // 6 it is 5, so counter-clockwise to 0. Opposite facings go clockwise when the difference is 4
    // and counter-clockwise when it is -4.
    const bool clockwise = (difference >= 1 && difference <= 4) || difference < -4;
    const int32_t d = (from + (clockwise ? 1 : 7)) & 7;
    // Facing 5 is stored as direction 3 with nextMirrored set, which TurnFacing turns back into 5.
    object.direction = d <= 4 ? d : 8 - d;
    object.nextMirrored = d > 4 ? 1 : 0;

    const OBJECT_TYPE* type = object.type;
    const uint16_t turn = SlotAnimation(type, kSlotTurn);
    // The last step without a turn animation returns false, though direction and nextMirrored are
    // already stored.
    if (d == to && turn == kNoAnimation) return false;
    uint16_t animation = turn != kNoAnimation ? turn : SlotAnimation(type, kSlotIdle);
    if (type != nullptr && HasEightWayTurn(*type)) {
        const int sense = clockwise ? 0 : 1;
        // The table's mirror flag replaces the one derived from d above.
        object.nextMirrored = TurnFlag(sense, d, 0);
        object.turnState = TurnFlag(sense, d, 1);
        if (TurnFlag(sense, d, 2)) animation = SlotAnimation(type, kSlotTurn2);
    }
    StartAnimation(object, animation);
    return true;
}

bool TurnTowards(GAME_OBJECT& object, std::span<const int8_t> table, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return false;
    const int32_t to = table[static_cast<size_t>(index)];
    // TurnStep masks its arguments with 7, so an entry of -1 let through here would become facing
    // 7.
    if (to < 0 || to >= kFacingCount) return false;
    return TurnStep(object, TurnFacing(object), to);
}

void ApplyDirectionFrame(GAME_OBJECT& object) {
    const OBJECT_TYPE* type = object.type;
    if (type == nullptr) return;
    const uint8_t was_mirrored = object.mirrored;
    // The pending mirror state is put in place only for this function, so that flightDX gets the
    // sign of the new facing; the old value returns at the end.
    object.mirrored = object.nextMirrored;
    const uint16_t move = SlotAnimation(type, kSlotMove);
    // The same step still runs: its origin and the frames it has done stay.
    const bool continues = object.animation == move && move != kNoAnimation && object.moveFramesLeft > 0;
    if (!continues) StartAnimation(object, move);
    if (const MOVE_TIMING* timing = type->moveTiming.get()) {
        // An owner without a per-player copy uses the timing of player 0.
        const int player = object.owner < kPlayerCopies ? object.owner : 0;
        const int facing = std::clamp<int32_t>(object.direction, 0, kMoveDirections - 1);
        object.moveFramesLeft = timing->steps[player][facing];
        // Integer half: 9 step frames switch at frame 4.
        object.moveSwitchFrame = static_cast<uint8_t>(timing->steps[player][facing] / 2);
        object.flightDX = object.mirrored ? -timing->stepX[player][facing] : timing->stepX[player][facing];
        object.flightDY = timing->stepY[player][facing];
    }
    if (!continues) {
        object.pixelX = object.cellX;
        object.pixelY = object.cellY;
        object.moveFramesDone = 0;
    }
    object.mirrored = was_mirrored;
}

void SetIdleAnimation(GAME_OBJECT& object) { StartAnimation(object, SlotAnimation(object.type, kSlotIdle)); }

void SetFullStockAnimation(GAME_OBJECT& object) {
    // Idle: the standing command 3 runs.
    constexpr uint8_t kStandCommand = 3;
    if (object.commandCodeByte != kStandCommand) return;
    const uint16_t full = SlotAnimation(object.type, kSlotFullMagic);
    if (full != kNoAnimation) StartAnimation(object, full);
}
