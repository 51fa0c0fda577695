#pragma once
// The command entry, the animation look-up and the command driver of an object, in the cases
// that creation and initialisation need. The command and animation code fills in the rest.
#include <cstdint>

#include "sim/game_object.h"

// Queue modes of IssueCommand.
enum IssueMode : int32_t { kIssueReplace = 0, kIssuePush = 1, kIssueBottom = 2, kIssueReplaceTop = 3 };

// Gives the object a command. Handled: a queue that is empty, or mode 0 (the queue becomes
// just this command). False when nothing was queued (no queue, or a case not handled yet).
bool IssueCommand(GAME_OBJECT& object, const QUEUED_COMMAND& command, int32_t mode);

// Raised by SetAnimation; the command driver counts it as a used tick.
extern bool ANIMATION_CHANGED;

// Looks the object's animation id up in the table of its stored facing, falling back to
// facing 0; none (0xFFFF, or an id the tables lack) leaves no animation. Clears the frames
// left of the run.
void SetAnimation(GAME_OBJECT& object);

// The command driver of one tick; nothing yet.
void RunCommands(GAME_OBJECT& object);
