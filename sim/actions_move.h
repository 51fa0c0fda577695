#pragma once
// The actions that move an object or keep it waiting: the target-check start, turning to the
// target, idle and hold position, flee, patrol and stepping off a building site. ReturnZero (the
// action is finished once in range) is the data layer's (data/handler_tables.h).
#include <cstdint>

#include "data/queued_command.h"
#include "sim/game_object.h"

// While set, idle objects and height changes only mark their turn.
extern bool HOLD_TURN;

// Draws a flee makes at most, off-map draws included, so a unit at a corner cannot spin.
constexpr int32_t kFleeMaxDraws = 64;
// Cells a flee tries before it takes the last one.
constexpr int32_t kFleeTries = 15;

// Turns the target checks on and clears the fresh-action byte; answers 0.
int EnableTargetChecks(GAME_OBJECT& object, QUEUED_COMMAND* command);
// One turning step towards the command's target; answers the turn-in-progress word.
int TurnTowardsTarget(GAME_OBJECT& object, QUEUED_COMMAND* command);
// Stand or turn on the spot; answers 0 (command 3 is re-issued every tick).
int TickIdle(GAME_OBJECT& object, QUEUED_COMMAND* command);
// Sets the hold-position flag; answers 0.
int TickHoldPosition(GAME_OBJECT& object, QUEUED_COMMAND* command);
// Picks a cell away from the target object; answers 0.
int StartFlee(GAME_OBJECT& object, QUEUED_COMMAND* command);
// Stores the two patrol points and issues command 19; answers 0.
int TickPatrolSetup(GAME_OBJECT& object, QUEUED_COMMAND* command);
// Walks to patrol point B; answers 0.
int StartPatrolLeg(GAME_OBJECT& object, QUEUED_COMMAND* command);
// At B: swaps the points and restarts the list; answers 2.
int EndPatrolLeg(GAME_OBJECT& object, QUEUED_COMMAND* command);
// Swaps the points and restarts the list; answers true.
bool ReversePatrol(GAME_OBJECT& object, QUEUED_COMMAND* command);
// Moves units off a building site; answers 0 when it is clear, 1 waiting, 3 no way out.
int TickStepAside(GAME_OBJECT& object, QUEUED_COMMAND* command);

#include <functional>

// What these actions ask of the map; the defaults read the session's maps (sim/object_visibility.h).
struct ACTION_MOVE_HOOKS {
    // Rows (x) and columns (y) of a layer's map; 0 when none is loaded.
    std::function<void(int32_t layer, int32_t& rows, int32_t& columns)> mapSize;
    // The object standing on a cell of a layer (unit or building), or none.
    std::function<GAME_OBJECT*(int32_t layer, int32_t x, int32_t y)> objectAt;
    // The placement test of the object's type at a cell: 10 free, 12 not possible, 13 a unit
    // that may move away stands there (blocker set).
    std::function<int32_t(const GAME_OBJECT& object, int32_t x, int32_t y, GAME_OBJECT*& blocker)> placementAt;
};
ACTION_MOVE_HOOKS& GetActionMoveHooks();
void ResetActionMoveHooks();
