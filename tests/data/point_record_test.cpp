/*
 * Checks that point lists and tables are mirrored in two passes through a scratch record. The pass
 * with true negates both coordinates, the pass with false swaps them, and together they turn (x,
 * y) into (-y, -x). Counts are brought into range on the way.
 */
#include "data/point_record.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(MirrorPoints, TwoPassesTurnXYIntoMinusYMinusX) {
    POINT_RECORD table;
    table.listCount = 2;
    table.list[0] = {2, 5, 9, 77};
    table.list[1] = {-3, 0, 4, 88};
    table.tableCount = 1;
    table.table[0] = {2, 5, 6};
    POINT_RECORD scratch;
    POINT_RECORD result;
    result.list[0].extra = 123;
    MirrorPointList(scratch, table, true);
    MirrorPointTable(scratch, table, true);
    EXPECT_EQ(scratch.list[0].x, -2);
    EXPECT_EQ(scratch.list[0].y, -5);
    // The first point goes from (2, 5) to (-2, -5) and now to (-5, -2); the second goes from (-3,
    // 0) to (3, 0) and then to (0, 3).
    MirrorPointList(result, scratch, false);
    MirrorPointTable(result, scratch, false);
    ASSERT_EQ(result.listCount, 2);
    EXPECT_EQ(result.list[0].x, -5);
    EXPECT_EQ(result.list[0].y, -2);
    EXPECT_EQ(result.list[0].value, 9);
    EXPECT_EQ(result.list[0].extra, 123);  // the fourth value is not copied
    EXPECT_EQ(result.list[1].x, 0);
    EXPECT_EQ(result.list[1].y, 3);
    ASSERT_EQ(result.tableCount, 1);
    EXPECT_EQ(result.table[0].x, -5);
    EXPECT_EQ(result.table[0].y, -2);
    EXPECT_EQ(result.table[0].value, 6);
}

TEST(MirrorPoints, InPlaceAndOutOfRangeCounts) {
    POINT_RECORD record;
    record.listCount = 1;
    record.list[0] = {INT32_MIN, 7, 1, 0};
    // Source and target may be the same record for the negating pass.
    MirrorPointList(record, record, true);
    ASSERT_EQ(record.listCount, 1);
    EXPECT_EQ(record.list[0].x, INT32_MIN);  // wraps instead of overflowing
    EXPECT_EQ(record.list[0].y, -7);
    record.listCount = 1000;
    record.tableCount = -4;
    POINT_RECORD out;
    // A count of 1000 is cut to the capacity and -4 becomes 0, so neither leads outside the
    // arrays.
    MirrorPointList(out, record, false);
    MirrorPointTable(out, record, false);
    EXPECT_EQ(out.listCount, POINT_RECORD::kCapacity);
    EXPECT_EQ(out.tableCount, 0);
}

}  // namespace
