#pragma once
// The actions that carry objects (unloading, boarding, leaving, picking up, matching a carrier's
// height), link two objects, and set a building's rally point.
#include <cstdint>

#include "data/queued_command.h"
#include "sim/game_object.h"

int TickOpenHatch(GAME_OBJECT& object, QUEUED_COMMAND* command);        // 1, then the doors phase
int TickUnloadDoorsOpen(GAME_OBJECT& object, QUEUED_COMMAND* command);  // raises the unload request; 0
int TickBoard(GAME_OBJECT& object, QUEUED_COMMAND* command);            // 0 aboard, 3 no room
int TickDisembark(GAME_OBJECT& object, QUEUED_COMMAND* command);        // 0 out, 3 no place
int TickPickUp(GAME_OBJECT& object, QUEUED_COMMAND* command);           // 0
int TickMatchHeight(GAME_OBJECT& object, QUEUED_COMMAND* command);      // 0 at height, else 1
int TickLinkTo(GAME_OBJECT& object, QUEUED_COMMAND* command);           // 0, 3 without a target
int TickUnlink(GAME_OBJECT& object, QUEUED_COMMAND* command);
int TickLinkBoth(GAME_OBJECT& object, QUEUED_COMMAND* command);
int TickUnlinkBoth(GAME_OBJECT& object, QUEUED_COMMAND* command);
int TickSetRallyPoint(GAME_OBJECT& object, QUEUED_COMMAND* command);    // 0
