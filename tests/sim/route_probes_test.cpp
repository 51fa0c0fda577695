#include "sim/route_probes.h"

#include <gtest/gtest.h>

#include "data/object_type.h"
#include "map/map_grid.h"
#include "map/unit_route.h"
#include "sim/object_create.h"

namespace {

class RouteProbes : public ::testing::Test {
protected:
    RouteProbes() : map_(16, 16) {
        saved_count_ = LoadedMapCount;
        saved_map_ = LoadedMaps[0];
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        unit_type_.kind = kObjectUnit;
        unit_type_.moveClass = 4;
        big_type_.kind = kObjectBuilding;
        big_type_.footprintWidth = 3;
        big_type_.footprintHeight = 2;
        unit_.type = &unit_type_;
        unit_.inUse = 1;
        unit_.cellX = 2;
        unit_.cellY = 2;
        target_.type = &big_type_;
        target_.inUse = 1;
        target_.cellX = 8;
        target_.cellY = 9;
    }
    ~RouteProbes() override {
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_count_;
    }
    MapGrid map_;
    MapGrid* saved_map_ = nullptr;
    int32_t saved_count_ = 0;
    OBJECT_TYPE unit_type_, big_type_;
    GAME_OBJECT unit_, target_;
};

TEST_F(RouteProbes, RouteGetsTheTargetFootprintAndMetric) {
    QUEUED_COMMAND command;
    command.code = 4;
    command.target = &target_;
    UnitRoute route;
    bool moved = true;
    EXPECT_EQ(FindApproachCell(unit_, command, 0, nullptr, nullptr, &moved, &route), kApproachFound);
    EXPECT_FALSE(moved);
    EXPECT_EQ(route.target_row1, 8);
    EXPECT_EQ(route.target_column1, 9);
    EXPECT_EQ(route.target_row2, 10);
    EXPECT_EQ(route.target_column2, 10);
    EXPECT_EQ(route.metric_index, 1);  // a rectangle, Chebyshev, a one-cell unit
}

TEST_F(RouteProbes, TargetOnAnotherIslandMovesToTheNearestCellOfOurs) {
    // Rows 0-9 are area 1, rows 10-15 area 2.
    for (int32_t x = 0; x < 16; ++x)
        for (int32_t y = 0; y < 16; ++y) map_.RouteArea(x, y) = x < 10 ? 1 : 2;
    QUEUED_COMMAND command;
    command.code = 2;
    command.x = 13;
    command.y = 5;
    UnitRoute route;
    bool moved = false;
    EXPECT_EQ(FindApproachCell(unit_, command, 0, nullptr, nullptr, &moved, &route), kApproachNone);
    EXPECT_TRUE(moved);
    EXPECT_EQ(route.target_row1, 9);
    EXPECT_EQ(route.target_column1, 5);
    EXPECT_EQ(route.target_row2, 9);
    EXPECT_EQ(route.target_column2, 5);
}

TEST_F(RouteProbes, StraightProbeListsTheDiagonalThenStraightLine) {
    int32_t x = 5, y = 3;
    ASSERT_TRUE(TestRouteTo(unit_, x, y, true, false));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 3);
    // (2, 2) to (5, 3): one diagonal step, then two along x.
    ASSERT_EQ(ScratchRoute.full_length, 3);
    EXPECT_EQ(ScratchRoute.full_path[0], 1 * 4 + 1 + 5);
    EXPECT_EQ(ScratchRoute.full_path[1], 0 * 4 + 1 + 5);
    EXPECT_EQ(ScratchRoute.full_path[2], 0 * 4 + 1 + 5);
}

TEST_F(RouteProbes, NoMapNoApproach) {
    LoadedMapCount = 0;
    QUEUED_COMMAND command;
    command.x = 3;
    command.y = 3;
    UnitRoute route;
    EXPECT_EQ(FindApproachCell(unit_, command, 0, nullptr, nullptr, nullptr, &route), kApproachNone);
    int32_t x = 3, y = 3;
    EXPECT_TRUE(TestRouteTo(unit_, x, y, true, true));
}

}  // namespace
