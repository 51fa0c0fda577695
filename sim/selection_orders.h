#pragma once
// The orders of a selection: the context order of a right click, the panel's pending command,
// orders to a cell keeping the group's shape, production, building and cancelling, and whether
// the local player may command a selection. Every order leaves through RecordPlayerOrder (the
// production orders through IssueCommand or the stream's recorder). The interface's buttons and
// the command stream's executor both call the same build order, so every machine runs a stream
// build order alike.
#include <cstdint>

#include "sim/command_queue.h"

struct GAME_OBJECT;
struct OBJECT_TYPE;
struct SELECTION;

// The command chosen on the command panel or by its hot key; kNoPendingCommand none, 38 while
// the rally point is being set.
constexpr int32_t kNoPendingCommand = -1;
extern int32_t PendingCommand;
// At most this many gatherers take part in one click on a resource; the others get no order.
constexpr int32_t kMaxClickGatherers = 50;

// Skip flags of OrderSelectionToBuild. Both checks depend on the local machine (its control
// lock, its player), so a stream order, which runs on every machine, bypasses them.
constexpr uint32_t kBuildSkipControlLock = 1u << 0;
constexpr uint32_t kBuildSkipCommandable = 1u << 1;
constexpr uint32_t kBuildStreamOrder = kBuildSkipControlLock | kBuildSkipCommandable;

// What the orders show or play; the null provider drops it.
class SelectionOrderView {
public:
    virtual ~SelectionOrderView() = default;
    // The status line's cannot-build message for the type.
    virtual void ShowCannotBuildMessage(const OBJECT_TYPE& type) { (void)type; }
    // The acknowledgement sound of a commanded object's type.
    virtual void PlayAcknowledgement(const GAME_OBJECT& object) { (void)object; }
};
// Null puts the null provider back; the caller keeps ownership.
void SetSelectionOrderView(SelectionOrderView* view);
SelectionOrderView& GetSelectionOrderView();

// The building cursor's last placement verdict: kPlacementAllowed (10) or kPlacementImpossible
// (12, the place was refused). The view's cursor writes it. It belongs to this machine, so a
// build order that skips the commandable check (a stream order) does not read it.
extern int32_t BUILD_CURSOR_VERDICT;

// The mouse mode is idle, building placement or command targeting, the target kind is 0-2, the
// selection holds objects and its first object is the local player's. A selection that is the
// local player's own plays the first object's acknowledgement.
bool IsSelectionCommandable(const SELECTION& selection, int32_t target_kind);

// Produces a type (appended to the producer's queue, only the least loaded producer unless the
// orders are recorded) or builds a building at (x, y) with every capable builder. True when an
// order was queued or recorded. skip_flags: kBuildSkipControlLock, kBuildSkipCommandable.
bool OrderSelectionToBuild(SELECTION& selection, int32_t type_index, int32_t x, int32_t y, uint32_t skip_flags);

// The minimap's order to a cell: a producing building's selection sets its rally points, others
// move there (attacking when armed). The minimap marks the cell.
void OrderSelectionToPoint(SELECTION& selection, int32_t x, int32_t y);
// The context order of a right click: rally point, gathering spread over the nearby resources,
// repair, delivery, boarding, taking in, attack or move.
void OrderSelectionByRightClick(SELECTION& selection, const ORDER_TARGET& target);
// The pending panel command at the target; a command that takes no target gets the cell.
void OrderSelectionCommand(SELECTION& selection, const ORDER_TARGET& target);
// The same for a given code (the interface buttons), the target kept as given, and no move for
// those that cannot attack.
void OrderSelectionCommandCode(SELECTION& selection, const ORDER_TARGET& target, int32_t code);
// Every selected object gets the pending command.
void OrderSelectionCurrentCommand(SELECTION& selection, const ORDER_TARGET& target);
// A group order to a cell keeping the group's shape, compressed around the cell; an object
// already nearer the cell than its place in the shape stays.
void OrderSelectionInFormation(SELECTION& selection, int32_t x, int32_t y, int32_t code);
// Gives every selected object command 0 (cancel) for the type, appended to its queue; the All
// form names no type.
void CancelSelectionProduction(SELECTION& selection, int32_t type_index);
void CancelSelectionAllProduction(SELECTION& selection);
