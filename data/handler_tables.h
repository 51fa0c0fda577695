#pragma once
// The handler tables of the simulation and the route code. The handlers themselves live in the
// layers above; they hand them in through GameHandlerSet before InitGameTables runs, and
// InitGameTables lays them out here in the fixed order that saved games rely on: a saved
// object names an installed handler by the index of the first equal entry of its table.
// Slots without a handler stay null.
#include <cstdint>

struct GAME_OBJECT;
struct QUEUED_COMMAND;
class MapGrid;

constexpr int kActionCodeCount = 51;
constexpr int kObjectTickHandlerCount = 22;
constexpr int kMovementClassCount = 11;

// Action handlers take the object and its current command. Start: 0 started, 1 retarget at
// once, 2 nothing to do. Check: 1 retarget, 2 finished, other go on. Retarget: non-zero
// re-issue the changed command. Tick: 0 finished, 1 again next tick, other end the command.
using ActionHandler = int (*)(GAME_OBJECT* object, QUEUED_COMMAND* command);
// A per-tick property handler, run every fifth tick for the objects of types that list it.
using ObjectTickHandler = void (*)(GAME_OBJECT* object);
// Whether a footprint cell may be entered: 0 free, 1000 blocked, 1003 occupied.
using PathCostHandler = int (*)(int row, int column, const MapGrid* map);

extern ActionHandler ActionStartHandlers[kActionCodeCount];
extern ActionHandler ActionRetargetHandlers[kActionCodeCount];
extern ActionHandler ActionCheckHandlers[kActionCodeCount];
extern ActionHandler ActionTickHandlers[kActionCodeCount];
extern ObjectTickHandler ObjectTickHandlers[kObjectTickHandlerCount];
// Indexed by movement class; classes 1-3, 6 and 7 have none.
extern PathCostHandler PathCostHandlers[kMovementClassCount];

// The handlers that answer a constant; used wherever an action's handler only answers that.
int ReturnZero(GAME_OBJECT* object, QUEUED_COMMAND* command);
int AlwaysRetargetCheck(GAME_OBJECT* object, QUEUED_COMMAND* command);  // answers 1
int AlwaysDoneCheck(GAME_OBJECT* object, QUEUED_COMMAND* command);      // answers 2
// The path cost of flying objects: every cell is free.
int FlyingStepCost(int row, int column, const MapGrid* map);

enum class HandlerKind : uint8_t { Start, Retarget, Check, Tick };
constexpr int kHandlerKindCount = 4;

// The handlers the upper layers provide. Shared ones by name; each action code's own handlers
// by kind and code (only where the layout below has an own handler).
struct GAME_HANDLER_SET {
    ActionHandler enable_target_checks = nullptr;
    ActionHandler tick_use_action = nullptr;
    ActionHandler tick_idle = nullptr;
    ActionHandler tick_production_queue = nullptr;
    ActionHandler own[kHandlerKindCount][kActionCodeCount] = {};
    ObjectTickHandler object_tick[kObjectTickHandlerCount] = {};
    PathCostHandler building_aware_step_cost = nullptr;  // class 0
    PathCostHandler ground_step_cost = nullptr;          // class 4
    PathCostHandler water_step_cost = nullptr;           // class 5
    PathCostHandler walkable_step_cost = nullptr;        // class 9
    PathCostHandler water_only_step_cost = nullptr;      // class 10
};
extern GAME_HANDLER_SET GameHandlerSet;

// Where an action's handler of one kind comes from.
enum class HandlerSource : uint8_t {
    None,
    Own,     // the code's own handler
    SameAs,  // the handler of the same kind of another code
    EnableTargetChecks,
    TickUseAction,
    TickIdle,
    TickProductionQueue,
    Always0,
    Always1,
    Always2,
};
struct HANDLER_SOURCE {
    HandlerSource source = HandlerSource::None;
    uint8_t code = 0;  // for SameAs
};
// Start, retarget, check and tick source of action code c: ActionHandlerLayout(c)[kind].
const HANDLER_SOURCE* ActionHandlerLayout(int code);

// Fills the tables from the set as the layout says (a missing provided handler leaves its
// slots null).
void LayOutGameHandlers(const GAME_HANDLER_SET& set);

// The table of one kind.
ActionHandler* ActionHandlerTable(HandlerKind kind);
// The index that saved games store for an installed handler: the first equal entry of its
// table, -1 for none or a handler the table does not hold.
int FindHandlerIndex(HandlerKind kind, ActionHandler handler);
// The entry a stored index names; null for -1 and any index outside the table.
ActionHandler HandlerAtIndex(HandlerKind kind, int index);

// Null outside the tables.
ObjectTickHandler ObjectTickHandlerAt(int index);
PathCostHandler PathCostHandlerFor(int movement_class);
