/*
 * Collects marks in a growable array and hands out pointers into it, so a pointer from one append
 * holds only until a later append grows the array.
 */
#include "data/minimap_marks.h"

#include <algorithm>

MINIMAP_MARK_BATCH* CURRENT_MINIMAP_MARKS = nullptr;

MINIMAP_MARK* MINIMAP_MARK_BATCH::Append() {
    if (count >= capacity) {
        auto grown = std::make_unique<MINIMAP_MARK[]>(static_cast<size_t>(capacity) + kGrowth);
        std::copy(items.get(), items.get() + count, grown.get());
        items = std::move(grown);
        capacity += kGrowth;
    }
    // Clear leaves old marks in their slots, so the slot is reset before it is handed out.
    MINIMAP_MARK* mark = &items[count++];
    *mark = MINIMAP_MARK{};
    return mark;
}

MINIMAP_MARK* AppendCellChange() {
    return CURRENT_MINIMAP_MARKS != nullptr ? CURRENT_MINIMAP_MARKS->Append() : nullptr;
}

void AppendCellChange(int32_t row, int32_t column, int16_t code) {
    if (MINIMAP_MARK* mark = AppendCellChange()) {
        mark->row = static_cast<int16_t>(row);
        mark->column = static_cast<int16_t>(column);
        mark->code = code;
    }
}
