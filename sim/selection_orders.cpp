#include "sim/selection_orders.h"

#include "sim/object_create.h"
#include "sim/selection.h"

int32_t BUILD_CURSOR_VERDICT = kPlacementAllowed;

namespace {

SelectionOrderView null_view;
SelectionOrderView* current_view = &null_view;

}  // namespace

void SetSelectionOrderView(SelectionOrderView* view) { current_view = view != nullptr ? view : &null_view; }
SelectionOrderView& GetSelectionOrderView() { return *current_view; }

bool IsSelectionCommandable(const SELECTION& selection, int32_t target_kind) {
    (void)selection;
    (void)target_kind;
    return false;
}

bool OrderSelectionToBuild(SELECTION& selection, int32_t type_index, int32_t x, int32_t y, uint32_t skip_flags) {
    (void)selection;
    (void)type_index;
    (void)x;
    (void)y;
    (void)skip_flags;
    return false;
}
