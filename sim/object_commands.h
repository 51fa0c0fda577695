#pragma once
// The animation look-up and the command driver of an object, in the cases that creation and
// initialisation need; the command entry is in sim/command_queue.h.
#include <cstdint>

#include "sim/command_queue.h"
#include "sim/game_object.h"

// Raised by SetAnimation; the command driver counts it as a used tick.
extern bool ANIMATION_CHANGED;

// Looks the object's animation id up in the table of its stored facing, falling back to
// facing 0; none (0xFFFF, or an id the tables lack) leaves no animation. Clears the frames
// left of the run.
void SetAnimation(GAME_OBJECT& object);

// The command driver of one tick; nothing yet.
void RunCommands(GAME_OBJECT& object);
