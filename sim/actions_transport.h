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

#include <functional>

// What these actions ask of the animation tables, the map and the computer players; the defaults
// read the type's action slots, the session's maps and players.
struct ACTION_TRANSPORT_HOOKS {
    // Plays the type's unload animation; false when it has none (no action slot holds it).
    std::function<bool(GAME_OBJECT&)> playUnloadAnimation = [](GAME_OBJECT&) { return false; };
    // Plays the ascend or descend animation (or its last-step variant); false when none.
    std::function<bool(GAME_OBJECT&, bool ascend, bool last_step)> playHeightAnimation;
    // Whether a type holds its flying height above the ground (else its ground height is 0).
    std::function<bool(const OBJECT_TYPE&)> keepsHeight;
    // The height change of one step; within it of the aim the last-step animations play.
    int32_t heightStep = 4;
    // The resource kind (16, 32, 48; 0 none) of the landscape sprite at a cell.
    std::function<int32_t(int32_t layer, int32_t x, int32_t y)> resourceKindAt;
    // Whether a player is run by the computer.
    std::function<bool(int32_t player)> isComputerPlayer;
};
ACTION_TRANSPORT_HOOKS& GetActionTransportHooks();
void ResetActionTransportHooks();
