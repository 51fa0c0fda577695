#include "sim/route_probes.h"

#include <gtest/gtest.h>

#include "data/object_type.h"
#include "map/map_grid.h"
#include "map/route_areas.h"
#include "map/unit_route.h"
#include "sim/object_create.h"
#include "sim/cell_searches.h"
#include "sim/object_geometry.h"
#include "sim/resource_choice.h"
#include "sim/type_flags.h"
#include "search_fixture.h"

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

using kl::test::kFlyer;
using kl::test::kGatherer;
using kl::test::kSite;
using kl::test::kStoneSprite;

class ApproachOnMap : public kl::test::SearchMap {};

TEST_F(ApproachOnMap, SiteUnderTheUnitGivesAPlaceableRingCell) {
    GAME_OBJECT* unit = Add(kGatherer, 0, 10, 10);
    // The ring round the 2 x 2 site at (10, 10) grown by one: rows and columns 9-12. Its
    // nearest cells to the unit are taken away so that a farther one must be chosen.
    for (auto [x, y] : {std::pair{9, 9}, {9, 10}, {9, 11}, {10, 9}, {11, 9}}) kl::test::SearchMap::Rock(x, y);
    QUEUED_COMMAND build;
    build.code = 7;
    build.type_index = kSite;
    build.x = 10;
    build.y = 10;
    UnitRoute route;
    ASSERT_EQ(FindApproachCell(*unit, build, 0, nullptr, nullptr, nullptr, &route), kApproachFound);
    EXPECT_EQ(route.target_row1, route.target_row2);
    EXPECT_EQ(route.target_column1, route.target_column2);
    const int32_t x = route.target_row1, y = route.target_column1;
    EXPECT_TRUE(x == 9 || x == 12 || y == 9 || y == 12) << x << "," << y;
    int32_t row = x, column = y;
    EXPECT_EQ(TestPlacement(map_, row, column, kGatherer, 0, false, true, -1), kPlaceAllowed);
    EXPECT_EQ(GetDistanceToCell(*unit, x, y), 2);  // nothing placeable is nearer
    EXPECT_EQ(route.metric_index, 0);
}

TEST_F(ApproachOnMap, SiteWithNoPlaceableRingCellHasNoApproach) {
    GAME_OBJECT* unit = Add(kGatherer, 0, 10, 10);
    for (int32_t x = 9; x <= 12; ++x)
        for (int32_t y = 9; y <= 12; ++y)
            if (x == 9 || x == 12 || y == 9 || y == 12) Rock(x, y);
    QUEUED_COMMAND build;
    build.code = 7;
    build.type_index = kSite;
    build.x = 10;
    build.y = 10;
    UnitRoute route;
    EXPECT_EQ(FindApproachCell(*unit, build, 0, nullptr, nullptr, nullptr, &route), kApproachNone);
}

TEST_F(ApproachOnMap, TargetOnAnotherIslandWithAPath) {
    // A wall of rock along row 12 splits the map: the unit on rows 0-11, the target beyond.
    for (int32_t y = 0; y < map_.cols(); ++y) Rock(12, y);
    Areas();
    GAME_OBJECT* unit = Add(kGatherer, 0, 4, 4);
    QUEUED_COMMAND move;
    move.code = 2;
    move.x = 18;
    move.y = 10;
    CELL_PATH path;
    int32_t length = -1;
    bool moved = false;
    EXPECT_EQ(FindApproachCell(*unit, move, 300, &path, &length, &moved, nullptr), kCellPathFound);
    EXPECT_TRUE(moved);
    // The path ends on the nearest cell of the unit's own side: (11, 10).
    int32_t x = unit->cellX, y = unit->cellY;
    for (int32_t i = 0; i < length; ++i) {
        x += (path.steps[i] & 3) - 1;
        y += ((path.steps[i] >> 2) & 3) - 1;
    }
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(length, 7);
}

TEST_F(ApproachOnMap, CellOfALandscapeObjectAimsAtItsWholeFootprint) {
    Landscape(kStoneSprite, 8, 8);
    GAME_OBJECT* unit = Add(kGatherer, 0, 3, 3);
    QUEUED_COMMAND move;
    move.code = 2;
    move.x = 9;  // a cell of the stone's body, not its origin
    move.y = 9;
    struct Case {
        bool computer;
        int32_t running;
        int expect_x1, expect_x2, expect_metric;
    };
    const Case cases[] = {
        {false, 3, 8, 9, 1},           // the stone's footprint, a rectangle
        {true, 3, 9, 9, 0},            // a computer player's unit not gathering: the cell alone
        {true, kOrderGather, 8, 9, 1}, // ... but gathering it aims at the stone
    };
    for (const Case& c : cases) {
        GetCommandDriverHooks().isComputerPlayer = [&c](int) { return c.computer; };
        unit->command.code = c.running;
        UnitRoute route;
        ASSERT_EQ(FindApproachCell(*unit, move, 0, nullptr, nullptr, nullptr, &route), kApproachFound);
        EXPECT_EQ(route.target_row1, c.expect_x1);
        EXPECT_EQ(route.target_row2, c.expect_x2);
        EXPECT_EQ(route.target_column2, 9);
        EXPECT_EQ(route.metric_index, c.expect_metric);
    }
}

TEST_F(ApproachOnMap, ExactModeIsTheToolsRangeMode) {
    GAME_OBJECT* unit = Add(kGatherer, 0, 3, 3);
    types_.types[kGatherer].effects[9]->paramB = 2;
    QUEUED_COMMAND move;
    move.code = 2;
    move.x = 12;
    move.y = 12;
    UnitRoute route;
    ASSERT_EQ(FindApproachCell(*unit, move, 0, nullptr, nullptr, nullptr, &route), kApproachFound);
    EXPECT_EQ(route.metric_index, 0);  // no tool in hand: a plain cell, Chebyshev
    unit->toolSlot = 9;
    static const EFFECT_ENTRY use{};
    unit->useRecord = &use;
    ASSERT_EQ(FindApproachCell(*unit, move, 0, nullptr, nullptr, nullptr, &route), kApproachFound);
    EXPECT_EQ(route.metric_index, 2);  // range mode 2: Euclidean
    // The route test measures without the tool and gives it back.
    int32_t x = 12, y = 12;
    EXPECT_TRUE(TestRouteTo(*unit, x, y, true, true));
    EXPECT_EQ(unit->toolSlot, 9);
    EXPECT_EQ(unit->useRecord, &use);
}

TEST_F(ApproachOnMap, ChasingAUnitTurnsTheRouteDirectionToIt) {
    GAME_OBJECT* unit = Add(kGatherer, 0, 10, 10);
    GAME_OBJECT* other = Add(kGatherer, 1, 10, 16);
    unit->direction = 0;
    QUEUED_COMMAND attack;
    attack.code = 4;
    attack.target = other;
    UnitRoute route;
    ASSERT_EQ(FindApproachCell(*unit, attack, 0, nullptr, nullptr, nullptr, &route), kApproachFound);
    EXPECT_EQ(unit->direction, GetDirectionToObject(*unit, *other));
    EXPECT_NE(unit->direction, 0);
}

TEST_F(ApproachOnMap, FlyerAgainstAGroundTargetIsNotExact) {
    GAME_OBJECT* flyer = Add(kFlyer, 0, 3, 3);
    GAME_OBJECT* site = Add(kSite, 1, 10, 10);
    QUEUED_COMMAND attack;
    attack.code = 4;
    attack.target = site;
    UnitRoute route;
    ASSERT_EQ(FindApproachCell(*flyer, attack, 0, nullptr, nullptr, nullptr, &route), kApproachFound);
    EXPECT_EQ(route.metric_index, 1);  // the site's rectangle, Chebyshev
    EXPECT_EQ(route.target_row2, 11);
}

TEST_F(ApproachOnMap, TreeIsReachedFromANeighbouringCell) {
    Tree(3, 8);
    GAME_OBJECT* unit = Add(kGatherer, 0, 3, 3);
    unit->trajectoryFlags = 0;  // no tool chosen yet
    for (bool computer : {false, true}) {
        GetCommandDriverHooks().isComputerPlayer = [computer](int) { return computer; };
        EXPECT_EQ(GetRouteLengthTo(3, 8, *unit), 4) << computer;
    }
}

// The bound never exceeds what the search measures; other units standing in the way count as
// walls for both, so a tree whose every way is held answers the cap without a search.
TEST_F(ApproachOnMap, BoundCountsUnitsStandingInTheWayAsWalls) {
    // A wall of trees across row 6 with one gap at column 10, where a unit stands.
    for (int32_t y = 0; y < map_.cols(); ++y)
        if (y != 10) Tree(6, y);
    Tree(12, 10);
    Tree(2, 10);
    GAME_OBJECT* unit = Add(kGatherer, 0, 2, 2);
    Add(kGatherer, 0, 6, 10);
    Areas();
    RouteLengthProbe probe(*unit);
    EXPECT_EQ(probe.LowerBound(12, 10, 500), 500);
    EXPECT_EQ(probe.Measure(12, 10), -1);
    const int32_t near = probe.LowerBound(2, 10, 500);
    EXPECT_GT(near, 0);
    EXPECT_LE(near, probe.Measure(2, 10));
}

// The shortcut picks what measuring every candidate picks when other units crowd the lanes.
TEST_F(ApproachOnMap, ShortcutMatchesThePlainRuleAmongStandingUnits) {
    uint32_t seed = 7;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int found = 0;
    for (int round = 0; round < 6; ++round) {
        FreeObjectPools();
        CreateObjectPools(true);
        for (int32_t x = 0; x < map_.rows(); ++x)
            for (int32_t y = 0; y < map_.cols(); ++y) {
                map_.Cell(x, y) = MAP_CELL{};
                map_.Cell(x, y).flags = kCellWalkable;
                if (x % 4 != 0 && y % 4 != 0) Tree(x, y);  // blocks of trees between lanes
            }
        GAME_OBJECT* unit = Add(kGatherer, 0, static_cast<int16_t>(4 * (1 + next(4))), static_cast<int16_t>(4 * (1 + next(4))));
        for (int i = 0; i < 12 + 4 * round; ++i) {
            const int32_t x = static_cast<int32_t>(next(24)), y = static_cast<int32_t>(next(24));
            if ((x % 4 == 0 || y % 4 == 0) && map_.Cell(x, y).flags == kCellWalkable)
                Add(kGatherer, 0, static_cast<int16_t>(x), static_cast<int16_t>(y));
        }
        Areas();
        unit->storeX = static_cast<uint16_t>(next(24));
        unit->storeY = static_cast<uint16_t>(next(24));
        unit->trajectoryFlags = static_cast<uint8_t>(round % 2);
        int32_t fast_x = -1, fast_y = -1, plain_x = -1, plain_y = -1;
        RouteLengthShortcut = true;
        const bool fast = FindResourceToGather(fast_x, fast_y, false, kResourceWood, *unit);
        RouteLengthShortcut = false;
        const bool plain = FindResourceToGather(plain_x, plain_y, false, kResourceWood, *unit);
        EXPECT_EQ(fast, plain) << "round " << round;
        EXPECT_EQ(fast_x, plain_x) << "round " << round;
        EXPECT_EQ(fast_y, plain_y) << "round " << round;
        found += fast ? 1 : 0;
    }
    EXPECT_GE(found, 3);
}

}  // namespace

namespace {

// A building or tree stands on cells of no route area: it lies in the area next to it.
TEST(RouteAreasOfTargets, ABlockedTargetLiesInTheAreaNextToIt) {
    MapGrid map(8, 8);
    for (int32_t x = 0; x < 8; ++x)
        for (int32_t y = 0; y < 8; ++y) map.RouteArea(x, y) = y < 4 ? 1 : 2;
    for (int32_t x = 2; x <= 3; ++x)
        for (int32_t y = 1; y <= 2; ++y) map.RouteArea(x, y) = kNoRouteArea;  // a store in area 1
    map.RouteArea(6, 6) = kNoRouteArea;                                         // a tree in area 2
    struct Case {
        int32_t x1, y1, x2, y2, area;
        bool reaches;
    };
    const Case cases[] = {
        {2, 1, 3, 2, 1, true}, {2, 1, 3, 2, 2, false}, {6, 6, 6, 6, 2, true},
        {6, 6, 6, 6, 1, false}, {0, 0, 0, 0, 1, true},  {0, 5, 0, 5, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReachesRouteArea(map, c.x1, c.y1, c.x2, c.y2, c.area), c.reaches) << c.x1 << "," << c.y1;
    EXPECT_EQ(ReachedRouteArea(map, 2, 1, 3, 2), 1);
    EXPECT_EQ(ReachedRouteArea(map, 6, 6, 6, 6), 2);
    EXPECT_EQ(ReachedRouteArea(map, 0, 5, 0, 5), 2);
}

}  // namespace
