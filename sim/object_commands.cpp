#include "sim/object_commands.h"

#include "data/object_type.h"
#include "sim/command_driver.h"
#include "sim/type_flags.h"

bool ANIMATION_CHANGED = false;

namespace {

const ACTION_LIST* FindAnimation(const OBJECT_TYPE& type, int facing, uint16_t id) {
    if (id >= kActionsPerSet || facing < 0 || facing >= kActionSetCount) return nullptr;
    const ACTION_SET* set = type.actionSets[facing].get();
    if (set != nullptr && (*set)[id].Count() > 0) return &(*set)[id];
    return nullptr;
}

// The five animations with variants for carried resources: base slot, then the first variant
// slot (wood, stone, mineral 1, mineral 2 follow one another).
constexpr int kCarryingGroups[5][2] = {{kSlotIdle, kSlotResourceIdle},
                                       {kSlotMove, kSlotResourceMove},
                                       {kSlotDelay, kSlotResourceDelay},
                                       {kSlotTurn, kSlotResourceTurn},
                                       {kSlotTurn2, kSlotResourceTurn2}};

// The id to look up for a carrier of resources: its group's variant for the carried kind; the
// base id where the type lacks that variant.
uint16_t CarryingVariant(const GAME_OBJECT& object, uint16_t id) {
    const OBJECT_TYPE& type = *object.type;
    if (!HasCarryingVariants(type) || object.carriedAmount == 0) return id;
    const int offset = object.carriedKind == 16 ? 0 : object.carriedKind == 32 ? 1 : object.carriedKind == 48 ? 2 : 3;
    for (const auto& group : kCarryingGroups) {
        if (type.actionSlots[group[0]] < 0 || type.actionSlots[group[0]] != id) continue;
        const int16_t variant = type.actionSlots[group[1] + offset];
        return variant >= 0 ? static_cast<uint16_t>(variant) : id;
    }
    return id;
}

}  // namespace

void SetAnimation(GAME_OBJECT& object) {
    const ACTION_LIST* found = nullptr;
    if (object.type != nullptr && object.animation != 0xFFFF) {
        const uint16_t id = CarryingVariant(object, object.animation);
        found = FindAnimation(*object.type, object.direction, id);
        if (found == nullptr) found = FindAnimation(*object.type, 0, id);
    }
    object.animSequence = found;
    object.runFramesLeft = 0;
    ANIMATION_CHANGED = true;
}

void RunCommands(GAME_OBJECT& object) { RunCommandsTick(object); }
