#pragma once
// The production and building order of a selection, and whether the local player may command a
// selection. The interface's buttons and the command stream's executor both call the same
// function, so every machine runs a stream build order alike.
#include <cstdint>

struct GAME_OBJECT;
struct OBJECT_TYPE;
struct SELECTION;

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
