/*
 * Checks that the movement lookup tables agree with one another and with hand-worked distances. A
 * facing is followed through its direction code to a row and column step, and then back through
 * the sign table to the same facing. The distance functions read a shared reference record and
 * leave a second value in it, so the record is filled before the calls and cleared afterwards.
 */
#include "data/movement_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(MovementTables, FacingsDirectionCodesAndSignsAgree) {
    for (int f = 0; f < kFacingCount; ++f) {
        const int code = FacingToDirectionCode[f];
        const DIRECTION_STEP step = DirectionSteps[code];
        // The row is the low part of the code and the column counts in fours: row -1, column 1
        // gives 0 + 4 x 2 = 8. The sign table puts the row first instead, at 3 x 0 + 2 = 2.
        EXPECT_EQ(code, (step.row + 1) + 4 * (step.column + 1)) << f;
        EXPECT_EQ(SignToFacing[3 * (step.row + 1) + (step.column + 1)], f) << f;
    }
    for (int still : {3, 5, 7}) {
        EXPECT_EQ(DirectionSteps[still].row, 0);
        EXPECT_EQ(DirectionSteps[still].column, 0);
    }
    EXPECT_EQ(DirectionSteps[8].row, -1);
    EXPECT_EQ(DirectionSteps[8].column, 1);
    EXPECT_EQ(SignToFacing[4], kNoFacing);
}

TEST(MovementTables, DistanceOperations) {
    struct Case {
        int metric;
        int row, column;
        int distance;
        int result;  // the Chebyshev distance left in the shared word
    };
    // Point (5, 5); rectangle rows 5-7, columns 5-8; footprint 2 rows by 3 columns.
    const Case cases[] = {
        {0, 8, 1, 4, 4},  {0, 5, 5, 0, 0},
        {1, 8, 1, 4, 4},  {1, 6, 8, 0, 0},  {1, 4, 9, 1, 1},
        {2, 8, 1, 5, 4},  {2, 6, 6, 1, 1},  {2, 7, 6, 2, 2},  {2, 8, 7, 4, 3},  // 3.61 rounds up
        {3, 10, 10, 4, 3}, {3, 6, 7, 0, 0},
        {4, 1, 1, 3, 3},  {4, 5, 3, 0, 0},  {4, 6, 6, 1, 1},
        {5, 1, 1, 3, 3},  {5, 8, 9, 1, 1},  {5, 4, 4, 0, 0},
        {6, 1, 1, 4, 3},  {6, 5, 3, 0, 0},
        {7, 10, 12, 5, 4}, {7, 4, 2, 1, 1},
    };
    DistanceReference = {5, 5, 7, 8, 2, 3, 0};
    for (const Case& c : cases) {
        // No distance is -1, so a metric that left the shared word unwritten would fail the next
        // check.
        DistanceReference.result = -1;
        EXPECT_EQ(DistanceMetrics[c.metric](c.row, c.column), c.distance) << c.metric << " " << c.row << "," << c.column;
        EXPECT_EQ(DistanceReference.result, c.result) << c.metric << " " << c.row << "," << c.column;
    }
    DistanceReference = {};
}

TEST(MovementTables, TurnFlagsAndBits) {
    int set = 0;
    for (uint8_t flag : TurnFlags) set += flag;
    EXPECT_EQ(set, 18);
    EXPECT_EQ(TurnFlags[45], 1);
    EXPECT_EQ(TurnFlags[47], 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(BitValues[i], 1 << i);
}

}  // namespace
