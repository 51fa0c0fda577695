#pragma once
// Turning an object step by step towards a direction, and the animations that depend on its
// facing: the move step of one cell, idling, a full stock. Directions 0-7 go round the circle;
// an object stores facings 0-4 in `direction` and draws 5-7 as the mirror of 8 - d.
#include <cstdint>
#include <span>

#include "sim/game_object.h"

// The facing 0-7 a turn starts from: 8 - direction while the object is about to be drawn
// mirrored (the mirror state a turn step has asked for, not yet the one shown).
int32_t TurnFacing(const GAME_OBJECT& object);

// One turning step from facing `from` to facing `to` (0-7). True when the object changed
// (a step was taken or an animation started), false when nothing changed.
bool TurnStep(GAME_OBJECT& object, int32_t from, int32_t to);

// Turns one step towards the facing table[index] from the object's effective facing. An index
// outside the table, or an entry that names no facing, changes nothing.
bool TurnTowards(GAME_OBJECT& object, std::span<const int8_t> table, int32_t index);

// An animation to play instead of the next turning step, once; 0xFFFF clears it.
void SetTurnOverride(GAME_OBJECT& object, uint16_t animation);
uint16_t TurnOverride(const GAME_OBJECT& object);
// Forgets every override: a new session's objects may sit at the old ones' addresses with the
// same creation ticks.
void ResetTurnOverrides();

// Starts the move animation of one cell step for the owner and the stored facing: step frames,
// the switch frame at their half, the per-frame screen offsets (x negated when mirrored) and
// the move origin, which restarts at the object's cell unless the same step still runs.
void ApplyDirectionFrame(GAME_OBJECT& object);

// The type's idle animation starts.
void SetIdleAnimation(GAME_OBJECT& object);
// An idle object (state 3) whose type has a full-stock animation starts that animation.
void SetFullStockAnimation(GAME_OBJECT& object);
