// FindCellPath tests the flags of one-cell walkers itself, FindCellPathOn reads them from a
// prepared grid; FindCellPathPlain asks the cost operation for every step. Routes are game
// state, so they must agree on every search: the result, the path and the look-ahead the
// search leaves in PathSearchSettings.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "map/grid_path.h"
#include "map/map_grid.h"

namespace {

struct Outcome {
    int result = -1;
    std::vector<uint8_t> steps;
    int32_t look_ahead_left = 0;
    bool operator==(const Outcome&) const = default;
};

using Search = int (*)(int32_t, DistanceMetric, int32_t, int32_t, int32_t, const MapGrid&, CELL_PATH&, int32_t,
                       PathCostHandler);

struct Query {
    int sr, sc, tr, tc, range, look_ahead, metric, rows, columns;
    PathCostHandler cost;
};

// The grid prepared for the map and cost of the search at hand.
const CELL_STEP_GRID* Prepared = nullptr;

int SearchOnPrepared(int32_t tr, DistanceMetric distance, int32_t sr, int32_t sc, int32_t tc, const MapGrid& map,
                     CELL_PATH& path, int32_t range, PathCostHandler cost) {
    return FindCellPathOn(*Prepared, tr, distance, sr, sc, tc, map, path, range, cost);
}

Outcome RunSearch(Search search, const MapGrid& map, const Query& q) {
    DistanceReference.row1 = q.tr;
    DistanceReference.column1 = q.tc;
    DistanceReference.row2 = q.tr + 1;
    DistanceReference.column2 = q.tc + 2;
    PathSearchSettings = {};
    PathSearchSettings.footprint_rows = q.rows;
    PathSearchSettings.footprint_columns = q.columns;
    PathSearchSettings.look_ahead = q.look_ahead;
    CELL_PATH path;
    // A stale path must be overwritten the same way by both.
    for (uint8_t& s : path.steps) s = 0x5A;
    path.length = 77;
    Outcome out;
    out.result = search(q.tr, DistanceMetrics[q.metric], q.sr, q.sc, q.tc, map, path, q.range, q.cost);
    out.steps.assign(path.steps, path.steps + path.length);
    out.look_ahead_left = PathSearchSettings.look_ahead;
    return out;
}

// Blocks of trees with one-cell lanes between them (the shape that traps outline walkers on
// the line), scattered rocks, water, and cells that units hold or reserve.
std::unique_ptr<MapGrid> RandomMap(std::mt19937& random, int rows, int cols) {
    auto map = std::make_unique<MapGrid>(rows, cols, MAP_VIEW_SETUP{});
    const int lane = 2 + int(random() % 4);
    const int rocks = int(random() % 30);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            MAP_CELL& cell = map->Cell(r, c);
            cell.flags = kCellWalkable;
            if (r % lane != 0 && c % lane != 0 && random() % 100 < 85) cell.flags = 0;
            const int roll = int(random() % 100);
            if (roll < rocks / 3) cell.flags = 0;
            else if (roll < rocks / 2) cell.flags |= kCellWater;
            else if (roll < rocks / 2 + 4) cell.flags |= kCellOccupied;
            else if (roll < rocks / 2 + 6) cell.flags |= kCellReserved;
        }
    return map;
}

TEST(GridPathAgreement, FlagTestAnswersAsTheCostOperations) {
    std::mt19937 random(20261220);
    const PathCostHandler costs[] = {GroundStepCost, WaterStepCost, WalkableStepCost, WaterOnlyStepCost,
                                     BuildingAwareStepCost};
    const int look_aheads[] = {0, 1, 4, 40, 300};
    int searches = 0, found = 0, trapped = 0, stopped = 0, too_long = 0;
    for (int m = 0; m < 60; ++m) {
        // Some maps reach the direction grid's side, so that walkers step along its edges.
        const bool full = m % 15 == 14;
        // Map sides are even.
        const int rows = full ? kPathGridSide : 6 + 2 * int(random() % 35);
        const int cols = full ? 8 + 2 * int(random() % 10) : 6 + 2 * int(random() % 35);
        auto map = RandomMap(random, rows, cols);
        CELL_STEP_GRID prepared[5];
        for (int k = 0; k < 5; ++k) EXPECT_EQ(PrepareStepGrid(prepared[k], *map, costs[k]), k < 4);
        for (int i = 0; i < 60; ++i) {
            Query q;
            q.sr = int(random() % rows);
            q.sc = int(random() % cols);
            // Targets on the edge rows and columns now and then.
            q.tr = random() % 8 == 0 ? (random() % 2 ? 0 : rows - 1) : int(random() % rows);
            q.tc = random() % 8 == 0 ? (random() % 2 ? 0 : cols - 1) : int(random() % cols);
            q.range = int(random() % 4);
            q.look_ahead = look_aheads[random() % 5];
            q.metric = int(random() % kDistanceMetricCount);
            // Mostly one-cell walkers (the flag test); larger ones take the plain search.
            q.rows = random() % 6 == 0 ? 1 + int(random() % 3) : 1;
            q.columns = random() % 6 == 0 ? 1 + int(random() % 3) : 1;
            const int k = int(random() % 5);
            q.cost = costs[k];
            const Outcome plain = RunSearch(FindCellPathPlain, *map, q);
            const Outcome fast = RunSearch(FindCellPath, *map, q);
            // Now and then the grid prepared for another cost: the search must not use it.
            Prepared = &prepared[random() % 8 == 0 ? (k + 1) % 5 : k];
            const Outcome on_grid = RunSearch(SearchOnPrepared, *map, q);
            ASSERT_EQ(fast, plain) << "map " << m << " search " << i << ": " << q.sr << "," << q.sc << " -> " << q.tr
                                   << "," << q.tc << " range " << q.range << " look-ahead " << q.look_ahead;
            ASSERT_EQ(on_grid, plain) << "map " << m << " search " << i << " on the prepared grid";
            ++searches;
            found += plain.result == kCellPathFound;
            trapped += plain.result == kCellPathTrapped;
            stopped += plain.result == kCellPathStopped;
            too_long += plain.result == kCellPathTooLong;
        }
    }
    // The table covers every answer.
    EXPECT_EQ(searches, 3600);
    EXPECT_GT(found, 100);
    EXPECT_GT(trapped, 20);
    EXPECT_GT(stopped, 20);
    EXPECT_GT(too_long, 5);
    PathSearchSettings = {};
}

}  // namespace
