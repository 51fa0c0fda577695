/*
 * Checks the scans that list map cells in rings, lines and range contours, and the spawning code
 * that walks rings to find room for a new object. The scans write to the global SharedCells, so a
 * test runs one and then compares a copy of the list, either in order or as a set. The fixture
 * installs a 10 x 10 map as map 0 and resets the global hooks before and after a test. The
 * spawning tests replace those hooks to control the tick, the type data and whether a creation
 * succeeds.
 */
#include "map/area_scans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "data/simulation_hooks.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"

namespace {

using Cells = std::vector<SHARED_CELL>;

// Returns a copy in list order, so it stays valid after the next scan and comparisons also check
// the order of the cells.
Cells Listed() { return Cells(SharedCells.cells, SharedCells.cells + SharedCells.count); }

class AreaScans : public ::testing::Test {
protected:
    // The other map slots are emptied so that nothing left by an earlier test can be found through
    // LoadedMaps.
    AreaScans() : map(10, 10) {
        for (MapGrid*& m : LoadedMaps) m = nullptr;
        LoadedMaps[0] = &map;
        ResetCellQueryHooks();
        kl::ResetSimulationHooks();
    }
    // This body runs before the map member is destroyed, so the global pointer is dropped while
    // the map still exists. OnUnitSpawned is emptied because a test may have stored a lambda that
    // refers to its own locals.
    ~AreaScans() override {
        LoadedMaps[0] = nullptr;
        ResetCellQueryHooks();
        kl::ResetSimulationHooks();
        OnUnitSpawned = nullptr;
    }
    MapGrid map;
};

TEST_F(AreaScans, RingTable) {
    struct Case {
        const char* name;
        int which;  // 0 CollectRingCells (bounds 10 x 10), 1 CollectMapRingCells, 2 CollectRingCellsAt
        int32_t row, row_radius, column, column_radius;
        Cells expected;
    };
    // The order is part of the contract: left column downwards, right column, then the cells
    // between them on the top and bottom rows. Round (5, 5) that gives column 4, column 6, then
    // (4, 5) and (6, 5). A side cut off by the map edge is left open by the first two scans, while
    // CollectRingCellsAt draws it along the edge: with centre row 0 it also lists (0, 5).
    const Case cases[] = {
        {"full ring", 0, 5, 1, 5, 1, {{4, 4}, {5, 4}, {6, 4}, {4, 6}, {5, 6}, {6, 6}, {4, 5}, {6, 5}}},
        {"radius 0", 0, 5, 0, 5, 0, {{5, 5}}},
        {"one row", 0, 5, 0, 5, 2, {{5, 3}, {5, 7}, {5, 4}, {5, 5}, {5, 6}}},
        {"row 0, open top", 0, 0, 1, 5, 1, {{0, 4}, {1, 4}, {0, 6}, {1, 6}, {1, 5}}},
        {"row 0 on the map, open top", 1, 0, 1, 5, 1, {{0, 4}, {1, 4}, {0, 6}, {1, 6}, {1, 5}}},
        {"row 0, every side", 2, 0, 1, 5, 1, {{0, 4}, {1, 4}, {0, 6}, {1, 6}, {0, 5}, {1, 5}}},
        {"corner, open top and left", 0, 0, 1, 0, 1, {{0, 1}, {1, 1}, {1, 0}}},
        {"corner, every side", 2, 0, 1, 0, 1, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"centre off the map", 1, -1, 2, 5, 2, {}},
        {"centre off the map, every side", 2, 5, 2, 10, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedCells.Add(99, 99);  // a listing always starts afresh
        if (c.which == 0) CollectRingCells(c.row, c.row_radius, c.column, c.column_radius, 10, 10);
        if (c.which == 1) {
            EXPECT_EQ(CollectMapRingCells(c.row, c.row_radius, c.column, c.column_radius, 0),
                      static_cast<int32_t>(c.expected.size()));
        }
        // Here the column goes before the row, although the row radius still goes before the
        // column radius.
        if (c.which == 2) CollectRingCellsAt(0, c.column, c.row, c.row_radius, c.column_radius);
        EXPECT_EQ(Listed(), c.expected);
    }
}

TEST_F(AreaScans, RingCellFollowsRingOrder) {
    // SpawnRing holds the first row, first column, row count and column count. Centre (3, 5) with
    // radii 1 and 2 covers rows 2 to 4 and columns 3 to 7, hence {2, 3, 3, 5}. Its length is 6 +
    // 10 - 4 = 12, since the four corners would otherwise count twice.
    SpawnRing = {2, 3, 3, 5};
    CollectRingCells(3, 1, 5, 2, 20, 20);
    ASSERT_EQ(SharedCells.count, 2 * 3 + 2 * 5 - 4);
    for (int32_t p = 0; p < SharedCells.count; ++p) EXPECT_EQ(GetRingCell(p), SharedCells.cells[p]) << p;
}

TEST_F(AreaScans, LineTable) {
    struct Case { const char* name; int32_t r1, c1, r2, c2; Cells expected; };
    // A line has one cell per step along its longer axis, starting at the first end given. From
    // (0, 0) to (2, 4), column 1 falls on row 0.5 and becomes 0, and column 3 falls on 1.5 and
    // becomes 1.
    const Case cases[] = {
        {"equal ends", 3, 3, 3, 3, {{3, 3}}},
        {"slope one half rounds halves down", 0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {"steep, backwards", 4, 0, 0, 2, {{4, 0}, {3, 0}, {2, 1}, {1, 1}, {0, 2}}},
        {"diagonal", 1, 1, 3, 3, {{1, 1}, {2, 2}, {3, 3}}},
        {"vertical", 2, 5, 5, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectLineCells(c.r1, c.c1, c.r2, c.c2);
        EXPECT_EQ(Listed(), c.expected);
    }
}

// The set drops order and duplicates, so a set as large as SharedCells.count proves that no cell
// was listed twice.
std::set<std::pair<int32_t, int32_t>> ListedSet() {
    std::set<std::pair<int32_t, int32_t>> set;
    for (const SHARED_CELL& c : Listed()) set.insert({c.row, c.column});
    return set;
}

TEST_F(AreaScans, ContourAroundOneCellChebyshev) {
    // The contour scan uses this global rectangle for its distance function, so it is filled with
    // recognisable values to show that the caller's rectangle comes back.
    DistanceReference = {1, 2, 3, 4, 1, 1, 0};
    CollectRangeContour(10, 10, 10, 10, 2, GetChebyshevDistanceToRect);
    // Restored afterwards.
    EXPECT_EQ(DistanceReference.row1, 1);
    EXPECT_EQ(DistanceReference.column2, 4);
    const auto set = ListedSet();
    // Range 2 round one cell is the border of a 5 x 5 square, 4 * 5 - 4 = 16 cells. Columns and
    // rows up to 12 are expected, so the contour is not clipped to the 10 x 10 map.
    EXPECT_EQ(SharedCells.count, 16);
    ASSERT_EQ(set.size(), 16u);
    for (const auto& [r, c] : set) EXPECT_EQ(std::max(std::abs(r - 10), std::abs(c - 10)), 2) << r << "," << c;
}

TEST_F(AreaScans, ContourRangeZeroEndsAsRangeOne) {
    CollectRangeContour(10, 10, 10, 10, 1, GetChebyshevDistanceToRect);
    const auto one = ListedSet();
    EXPECT_EQ(one.size(), 8u);
    CollectRangeContour(10, 10, 10, 10, 0, GetChebyshevDistanceToRect);
    EXPECT_EQ(ListedSet(), one);
}

// The quarter turns map sides onto sides of equal length: the footprints measured are square.
TEST_F(AreaScans, ContourAroundSquares) {
    struct Case { int32_t first, last, range; };
    for (const Case& c : {Case{5, 6, 1}, Case{5, 7, 2}, Case{4, 7, 3}}) {
        SCOPED_TRACE(c.last - c.first + 1);
        CollectRangeContour(c.first, c.first, c.last, c.last, c.range, GetChebyshevDistanceToRect);
        const auto set = ListedSet();
        // The range widens the footprint on both sides: cells 5 to 6 with range 1 give a side of 4
        // and 12 contour cells.
        const int32_t side = c.last - c.first + 1 + 2 * c.range;
        EXPECT_EQ(set.size(), static_cast<size_t>(4 * side - 4));
        for (const auto& [r, col] : set) {
            const int32_t lo = c.first - c.range, hi = c.last + c.range;
            EXPECT_TRUE(r == lo || r == hi || col == lo || col == hi) << r << "," << col;
            EXPECT_TRUE(r >= lo && r <= hi && col >= lo && col <= hi) << r << "," << col;
        }
    }
}

TEST_F(AreaScans, ContourEuclidIsASteppedCircle) {
    CollectRangeContour(10, 10, 10, 10, 3, GetEuclidDistanceToRect);
    const auto set = ListedSet();
    // The distance function measures from this global, so the rectangle must be set again before
    // the test calls the function itself.
    DistanceReference = {10, 10, 10, 10, 1, 1, 0};
    EXPECT_TRUE(set.count({10, 7}) && set.count({7, 10}) && set.count({13, 10}) && set.count({10, 13}));
    // The corner (7, 7) lies about 4.24 from the centre, beyond range 3, where a Chebyshev contour
    // would include it.
    EXPECT_FALSE(set.count({7, 7}));
    for (const auto& [r, c] : set) EXPECT_LE(GetEuclidDistanceToRect(r, c), 3) << r << "," << c;
    // Symmetric under the quarter turns.
    for (const auto& [r, c] : set) EXPECT_TRUE(set.count({c, 20 - r})) << r << "," << c;
}

TEST_F(AreaScans, SharedListIsBounded) {
    // Radius 265 round 265 spans 0 to 530, a side of 531, so the whole ring of 2120 cells must fit
    // in the shared list.
    CollectRingCells(265, 265, 265, 265, 532, 532);  // round the largest grid, frame included
    EXPECT_EQ(SharedCells.count, 4 * 531 - 4);
    // This line is longer than the list can hold; the scan must stop at the capacity instead of
    // writing past the array.
    CollectLineCells(0, 0, 0, 3 * kSharedCellCapacity);
    EXPECT_EQ(SharedCells.count, kSharedCellCapacity);
    CollectRangeContour(0, 0, 4000, 4000, 4000, GetChebyshevDistanceToRect);
    EXPECT_LE(SharedCells.count, kSharedCellCapacity);
}

TEST_F(AreaScans, RangeTests) {
    // Range 0: the footprint overlaps the rectangle.
    EXPECT_TRUE(IsInRange(7, 5, 0, false, 5, 7, 5, 7, GetChebyshevDistanceToRect));
    EXPECT_FALSE(IsInRange(6, 5, 0, false, 5, 7, 5, 7, GetChebyshevDistanceToRect));
    EXPECT_TRUE(IsInRange(6, 4, 0, true, 5, 7, 5, 7, GetChebyshevDistanceToRect));
    EXPECT_TRUE(IsInRange(4, 5, 3, false, 5, 7, 5, 7, GetChebyshevDistanceToRect));
    EXPECT_FALSE(IsInRange(3, 5, 3, false, 5, 7, 5, 7, GetChebyshevDistanceToRect));
    // The two calls differ in the flag alone, which brings the distance down from 5 to 4.
    EXPECT_EQ(GetRangeDistance(0, 3, 0, false, 4, 3, 4), 5);
    EXPECT_EQ(GetRangeDistance(0, 3, 0, true, 4, 3, 4), 4);
}

PLACEMENT_TYPE SpawnTypes(int32_t type) {
    PLACEMENT_TYPE t;
    t.move_class = 4;
    t.kind = type == 1 ? kObjectKindResearch : type == 2 ? kObjectKindBuilding : kObjectKindUnit;
    if (type == 2) t.footprint_rows = t.footprint_columns = 2;
    return t;
}

// Fixture for spawning with one 2 x 2 building, number 30, and a creation hook that records the
// cells tried. The hooks read the members when called, so a test can change tick, accept or the
// building's position at any time.
class Spawning : public AreaScans {
protected:
    Spawning() {
        GetCellQueryHooks().describe_type = SpawnTypes;
        GetCellQueryHooks().describe_object = [this](int32_t n) {
            LIVE_OBJECT_INFO o;
            o.exists = n == 30;
            o.type = 2;
            o.row = building_row;
            o.column = building_column;
            return o;
        };
        kl::GetSimulationHooks().gameTick = [this] { return tick; };
        // The hook receives the column first, but tries stores row first to match SHARED_CELL.
        // Refused attempts are recorded too.
        kl::GetSimulationHooks().createObject = [this](int column, int row, int, int, int) {
            tries.push_back({row, column});
            return accept;
        };
    }
    void Build(int32_t row, int32_t column) {
        // The stored position must match the stamped cells, because describe_object reports it as
        // the origin of object 30.
        building_row = row;
        building_column = column;
        for (int r = row; r < row + 2; ++r)
            for (int c = column; c < column + 2; ++c) {
                map.Cell(r, c).flags |= kCellOccupied;
                map.Cell(r, c).amount = 30;
            }
    }
    uint32_t tick = 0;
    bool accept = true;
    int32_t building_row = 0, building_column = 0;
    Cells tries;
};

TEST_F(Spawning, ConsecutiveTicksStartAtConsecutivePositions) {
    Build(4, 4);
    int spawned = 0;
    OnUnitSpawned = [&](int32_t building, uint8_t extra) {
        EXPECT_EQ(building, 30);
        EXPECT_EQ(extra, 7);
        ++spawned;
    };
    const PLACE_NEAR_REQUEST request{4, 4, 0, 0, 1, 7};
    // The ring round the building covers rows and columns 3 to 6, which makes 12 positions. The
    // start is the tick modulo 12, so ticks 0, 1 and 2 go down the left column from (3, 3).
    for (tick = 0; tick < 3; ++tick) EXPECT_TRUE(PlaceObjectNearBuilding(request));
    EXPECT_EQ(tries, (Cells{{3, 3}, {4, 3}, {5, 3}}));
    EXPECT_EQ(spawned, 3);
    tick = 12;  // the ring of 12 wraps
    tries.clear();
    EXPECT_TRUE(PlaceObjectNearBuilding(request));
    EXPECT_EQ(tries, (Cells{{3, 3}}));
}

TEST_F(Spawning, CornerBuildingRunsRoundTheClippedRings) {
    Build(0, 0);
    // Refusing every creation forces the search through both rings, so the full order of attempts
    // can be checked.
    accept = false;
    tick = 5;
    EXPECT_FALSE(PlaceObjectNearBuilding({0, 0, 0, 0, 1, 0}));
    // First ring 3 x 3 (8 positions), then 4 x 4 (12), each from tick mod length.
    ASSERT_EQ(tries.size(), 20u);
    SpawnRing = {0, 0, 3, 3};
    EXPECT_EQ(tries[0], GetRingCell(5));
    // Starting at position 5 of 8, the first ring tries 5, 6 and 7 and then wraps, so the fourth
    // attempt is position 0. The second ring begins at attempt 8.
    EXPECT_EQ(tries[3], GetRingCell(0));
    SpawnRing = {0, 0, 4, 4};
    EXPECT_EQ(tries[8], GetRingCell(5));
    for (const SHARED_CELL& c : tries) EXPECT_TRUE(map.InMap(c.row, c.column));
}

TEST_F(Spawning, ResearchIsMadeAtTheCell) {
    // The third field is the type, and type 1 is research: it goes to the requested cell itself,
    // with no ring search and no building needed.
    EXPECT_TRUE(PlaceObjectNearBuilding({6, 2, 1, 0, 1, 0}));
    EXPECT_EQ(tries, (Cells{{6, 2}}));
}

TEST_F(AreaScans, NearestPlacementOnRing) {
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            map.Cell(r, c).flags = kCellWalkable;
            map.RouteArea(r, c) = 1;
        }
    GetCellQueryHooks().describe_type = [](int32_t) {
        PLACEMENT_TYPE t;
        t.move_class = 4;
        t.kind = kObjectKindUnit;
        return t;
    };
    CollectRingCellsAt(0, 5, 5, 2, 2);
    // Nothing explored by player 0: the search places regardless, and leaves the flag as it was.
    map.Cell(3, 3).flags = 0;  // the first listed cell: blocked
    map.RouteArea(4, 3) = 2;   // the second: another area
    const int32_t best = FindNearestPlacementOnRing(0, 5, 5, 0);
    // A failed search returns -1, so the test must stop here before the result is used as an
    // index.
    ASSERT_GE(best, 0);
    EXPECT_EQ(SharedCells.cells[best], (SHARED_CELL{5, 3}));
    EXPECT_FALSE(IgnoreSeenArea);
    EXPECT_EQ(FindNearestPlacementOnRing(3, 5, 5, 0), -1);
}

}  // namespace
