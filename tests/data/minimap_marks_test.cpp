/*
 * Appends marks to the batch that CURRENT_MINIMAP_MARKS points to and checks its growth, its
 * clearing and the refusal without a batch.
 */
#include "data/minimap_marks.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(CellChanges, BatchGrowsByTwentyAndNeedsACurrentBatch) {
    CURRENT_MINIMAP_MARKS = nullptr;
    EXPECT_EQ(AppendCellChange(), nullptr);
    MINIMAP_MARK_BATCH batch;
    CURRENT_MINIMAP_MARKS = &batch;
    for (int i = 0; i < 45; ++i) {
        MINIMAP_MARK* mark = AppendCellChange();
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->code, 0);
        mark->row = static_cast<int16_t>(i);
        mark->column = static_cast<int16_t>(-i);
        mark->code = 19;
        // i = 19 still fits in 20, i = 20 needs 40.
        EXPECT_EQ(batch.capacity, (i / 20 + 1) * 20);
    }
    ASSERT_EQ(batch.count, 45);
    for (int i = 0; i < 45; ++i) EXPECT_EQ(batch.items[i].row, i);
    batch.Clear();
    EXPECT_EQ(batch.count, 0);
    // Clearing keeps the storage for reuse.
    EXPECT_EQ(batch.capacity, 60);
    CURRENT_MINIMAP_MARKS = nullptr;
}

}  // namespace
