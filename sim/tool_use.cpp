#include "sim/tool_use.h"

#include "data/object_type.h"
#include "sim/targets.h"

namespace {
constexpr int kLater = 3;
}  // namespace

const EFFECT_RECORD* ToolRecord(const OBJECT_TYPE& type, int slot) {
    return slot >= 0 && slot < kEffectKindCount ? type.effects[slot].get() : nullptr;
}
const EFFECT_RECORD* CurrentTool(const GAME_OBJECT& object) {
    return object.type != nullptr ? ToolRecord(*object.type, object.toolSlot) : nullptr;
}
bool SelectUseRecord(GAME_OBJECT& object, const QUEUED_COMMAND& command) { return CanReachWithTool(object, command); }
void ResetWindup(GAME_OBJECT& object) { SetToolFactor(object); }
int TickUseAction(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int TickUseStrike(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int TickUseRecover(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int StartAttack(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int CheckCellTarget(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int StartMagicTransfer(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int CheckMagicTransfer(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int StartRepair(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int CheckRepair(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int StartHeal(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
int CheckHeal(GAME_OBJECT&, QUEUED_COMMAND*) { return kLater; }
void InstallToolUse() {}
