#pragma once
// The action table: the start, check, retarget and tick handler of every action code, laid out in
// the data layer's four tables (data/handler_tables.h) in the order saved games rely on, and the
// list of tick handlers a saved object may name.
//
// Handlers are written against the references below and enter the tables through TableHandler,
// one adapter per handler, so a handler shared by several rows is one pointer and "the first
// equal entry" of its table is its saved index.
#include <cstdint>
#include <type_traits>

#include "data/handler_tables.h"
#include "data/queued_command.h"
#include "sim/game_object.h"

// Start: 0 started, 1 retarget next round, 2 nothing to do. Check: 1 retarget, 2 finished, any
// other value go on with the range test. Retarget: true when the copy describes a new target.
// Tick: 0 finished, 1 again next tick, any other value ends the command.
using ActionStartFn = int (*)(GAME_OBJECT& object, QUEUED_COMMAND* command);
using ActionCheckFn = int (*)(GAME_OBJECT& object, QUEUED_COMMAND* command);
using ActionRetargetFn = bool (*)(GAME_OBJECT& object, QUEUED_COMMAND* command);
using ActionTickFn = int (*)(GAME_OBJECT& object, QUEUED_COMMAND* command);

// The table form (ActionHandler) of a handler written against a reference.
// Without an object a tick or start ends the command (3) and a retarget finds nothing (0).
template <auto F>
int TableHandler(GAME_OBJECT* object, QUEUED_COMMAND* command) {
    using Result = decltype(F(*object, command));
    if (object == nullptr) return std::is_same_v<Result, bool> ? 0 : 3;
    return static_cast<int>(F(*object, command));
}

// The number of tick handlers a saved game may name before the projectile and cell-scan ones.
constexpr int kActionTickListCount = 32;
// The whole list: the 32 action tick handlers, then the projectile step (32); the cell-scan
// handlers follow it once they exist, so the indexes already saved stay.
constexpr int kTickHandlerListCount = kActionTickListCount + 1;
extern const ActionHandler TickHandlerIndexList[kTickHandlerListCount];

// Fills GameHandlerSet with the handlers of every action and lays the four tables out.
void InstallActionTable();

// The list index of a tick handler (-1 none or not listed) and back (null outside the list).
int TickHandlerListIndex(ActionHandler handler);
ActionHandler TickHandlerFromListIndex(int index);

// GAME_OBJECT::tickHandler holds the action code (0-50) that StartAction installed, or, once a
// handler switched to a later phase, kTickPhaseBase + the phase's list index.
constexpr int32_t kTickPhaseBase = 1000;
// The handler the object's tick runs (null none).
ActionHandler CurrentTickHandler(const GAME_OBJECT& object);
// Switches the object's tick to another handler (its action code when the handler is the one
// of the running action's row, else its list entry); a handler outside both clears it.
void SetTickHandler(GAME_OBJECT& object, ActionHandler handler);
// What a saved game stores for the object's tick (a list index, -1 none) and its inverse;
// false for an index outside the list (the tick is then cleared).
int32_t SavedTickHandlerIndex(const GAME_OBJECT& object);
bool RestoreTickHandler(GAME_OBJECT& object, int32_t saved);

// The tool-use handlers: sim/tool_use.h and sim/gathering.h.
// The spell start handler of action 42-50 (index = action - 42).
int StartSpell(GAME_OBJECT& object, QUEUED_COMMAND* command);
// Listed for saved games; nothing installs them.
int TickApproachForLanding(GAME_OBJECT& object, QUEUED_COMMAND* command);
int TickLand(GAME_OBJECT& object, QUEUED_COMMAND* command);
