#include "sim/object_commands.h"

#include "data/object_type.h"
#include "sim/command_driver.h"

bool ANIMATION_CHANGED = false;

namespace {

const ACTION_LIST* FindAnimation(const OBJECT_TYPE& type, int facing, uint16_t id) {
    if (id >= kActionsPerSet || facing < 0 || facing >= kActionSetCount) return nullptr;
    const ACTION_SET* set = type.actionSets[facing].get();
    if (set != nullptr && (*set)[id].Count() > 0) return &(*set)[id];
    return nullptr;
}

}  // namespace

void SetAnimation(GAME_OBJECT& object) {
    const ACTION_LIST* found = nullptr;
    if (object.type != nullptr && object.animation != 0xFFFF) {
        found = FindAnimation(*object.type, object.direction, object.animation);
        if (found == nullptr) found = FindAnimation(*object.type, 0, object.animation);
    }
    object.animSequence = found;
    object.runFramesLeft = 0;
    ANIMATION_CHANGED = true;
}

void RunCommands(GAME_OBJECT& object) { RunCommandsTick(object); }
