#pragma once
// Using a tool on a target. Attack, magic transfer, repair, heal, gathering, delivery and the
// spells share one tick handler that runs three phases: aim, then wind-up and strike (the strike
// frames of the animation deliver the effect through the cell effect handlers), then recover.
// Here also the start and check handlers of attack, magic transfer, repair and heal.
#include <cstdint>

#include "data/queued_command.h"
#include "sim/game_object.h"

struct EFFECT_ENTRY;
struct EFFECT_RECORD;
struct OBJECT_TYPE;

// A type's tool slots, by the cell effect kind their strikes use (kind = slot).
constexpr int kToolWeapon = 0;
constexpr int kToolMagicWeapon = 1;
constexpr int kToolMagicTransfer = 2;
constexpr int kToolRepair = 3;  // builds sites and repairs
constexpr int kToolHeal = 4;
constexpr int kToolResurrection = 5;
constexpr int kToolGatherTree = 9;  // 9-12: tree, stone, mineral, class 4
constexpr int kToolGatherLast = 12;
constexpr int kToolDelivery = 13;
constexpr int kToolSpellFirst = 14;  // 14-21: the spells of commands 42-45 and 47-50
// The tools whose strike reaches only the cell the holder faces and that the type data does not
// mark as turning it: magic transfer, repair, healing, gathering and delivery.
constexpr bool IsTouchTool(int slot) {
    return (slot >= kToolMagicTransfer && slot <= kToolHeal) || (slot >= kToolGatherTree && slot <= kToolDelivery);
}

// An attacker stays shown to its target's owner this long after each strike.
constexpr int32_t kRevealTicks = 48;

// The type's tool in the slot; null for none or a slot outside 0-21.
const EFFECT_RECORD* ToolRecord(const OBJECT_TYPE& type, int slot);
// The object's current tool (its toolSlot), null none.
const EFFECT_RECORD* CurrentTool(const GAME_OBJECT& object);

// Picks the current tool's use record for the command's target (the object's useRecord) and
// sets the action range; false when none reaches it.
bool SelectUseRecord(GAME_OBJECT& object, const QUEUED_COMMAND& command);
// The wind-up counter: 1 for a record of the object's own type, else the type's wind-up count.
void ResetWindup(GAME_OBJECT& object);

// The use chain: phase 1 aims, phase 2 winds up and strikes, phase 3 recovers.
int TickUseAction(GAME_OBJECT& object, QUEUED_COMMAND* command);
int TickUseStrike(GAME_OBJECT& object, QUEUED_COMMAND* command);
int TickUseRecover(GAME_OBJECT& object, QUEUED_COMMAND* command);

int StartAttack(GAME_OBJECT& object, QUEUED_COMMAND* command);
int CheckCellTarget(GAME_OBJECT& object, QUEUED_COMMAND* command);
int StartMagicTransfer(GAME_OBJECT& object, QUEUED_COMMAND* command);
int CheckMagicTransfer(GAME_OBJECT& object, QUEUED_COMMAND* command);
int StartRepair(GAME_OBJECT& object, QUEUED_COMMAND* command);
int CheckRepair(GAME_OBJECT& object, QUEUED_COMMAND* command);
int StartHeal(GAME_OBJECT& object, QUEUED_COMMAND* command);
int CheckHeal(GAME_OBJECT& object, QUEUED_COMMAND* command);

// Puts the tools into the animation machine's weapon services and the damage-rate hook.
void InstallToolUse();
