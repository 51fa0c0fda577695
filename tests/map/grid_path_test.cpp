/*
 * Searches small maps with FindCellPath and compares the result code, the steps and the cell where
 * the steps end. SearchPath fills the globals DistanceReference and PathSearchSettings, runs the
 * search and replays its steps from the start cell; ExpectWalkable walks the same steps again over
 * the map. The tests that call the cost operations directly set PathSearchSettings themselves and
 * clear it at the end, because it outlives a test.
 */
#include "map/grid_path.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/error_log.h"
#include "map/map_grid.h"
#include "tests/harness/test_folder.h"

namespace {

// Sides must be even. '.' land, '#' blocked, '~' water, 'u' land with a unit standing on it.
std::unique_ptr<MapGrid> Paint(const std::vector<std::string>& picture) {
    // The first string sets the width of the whole map, so the picture needs at least one row and
    // all rows the same length.
    auto map = std::make_unique<MapGrid>(int32_t(picture.size()), int32_t(picture[0].size()), MAP_VIEW_SETUP{});
    for (int32_t r = 0; r < map->rows(); ++r)
        for (int32_t c = 0; c < map->cols(); ++c) {
            MAP_CELL& cell = map->Cell(r, c);
            switch (picture[r][c]) {
                case '.': cell.flags = kCellWalkable; break;
                case '~': cell.flags = kCellWalkable | kCellWater; break;
                case 'u': cell.flags = kCellWalkable | kCellOccupied; break;
                default: cell.flags = 0; break;
            }
        }
    return map;
}

std::unique_ptr<MapGrid> OpenField(int rows, int cols) {
    auto map = std::make_unique<MapGrid>(rows, cols, MAP_VIEW_SETUP{});
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) map->Cell(r, c).flags = kCellWalkable;
    return map;
}

struct Search {
    int result = -1;
    std::vector<uint8_t> steps;
    int end_row = 0;
    int end_column = 0;
    bool operator==(const Search&) const = default;
};

// Runs one search for a one-cell walker with Chebyshev distance, where a diagonal step counts as
// one. The end cell is worked out here from the steps, so it also shows where an incomplete path
// stops.
Search SearchPath(const MapGrid& map, int sr, int sc, int tr, int tc, int range = 0, int look_ahead = 0,
           PathCostHandler cost = GroundStepCost) {
    DistanceReference.row1 = tr;
    DistanceReference.column1 = tc;
    DistanceReference.row2 = tr;
    DistanceReference.column2 = tc;
    // The search changes the look-ahead in these settings, so they are reset and filled anew
    // before each search.
    PathSearchSettings = {};
    PathSearchSettings.look_ahead = look_ahead;
    CELL_PATH path;
    Search out;
    out.result = FindCellPath(tr, GetChebyshevDistance, sr, sc, tc, map, path, range, cost);
    out.steps.assign(path.steps, path.steps + path.length);
    out.end_row = sr;
    out.end_column = sc;
    for (uint8_t s : out.steps) {
        out.end_row += DirectionSteps[s].row;
        out.end_column += DirectionSteps[s].column;
    }
    return out;
}

// Every step lands on a free cell of the map.
void ExpectWalkable(const MapGrid& map, int row, int column, const std::vector<uint8_t>& steps) {
    for (uint8_t s : steps) {
        // The code is checked before it indexes DirectionSteps. The codes fit 4 * (column step +
        // 1) + row step + 1: 9 is one column to the right, 4 is one row up, and 5 would be no step
        // at all. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_LT(s, 11);
        ASSERT_NE(s, 5);
        row += DirectionSteps[s].row;
        column += DirectionSteps[s].column;
        ASSERT_TRUE(map.InMap(row, column));
        // GroundStepCost reads the look-ahead left by the last search. At 0 it calls a unit's cell
        // free, so this check alone does not prove that a path avoids units.
        EXPECT_EQ(GroundStepCost(row, column, &map), 0) << row << "," << column;
    }
}

// The first case goes from 1,1 by three diagonal steps (10) to 4,4 and by two steps right (9) to
// 4,6. With range 2 the walk from 8,2 up to 2,2 ends after four steps at 4,2, two rows short of
// the target.
TEST(GridPath, OpenFieldFollowsTheLine) {
    auto map = OpenField(12, 12);
    struct Case {
        int sr, sc, tr, tc, range;
        std::vector<uint8_t> steps;
    };
    // Diagonal until one coordinate matches, then straight.
    const Case cases[] = {
        {1, 1, 4, 6, 0, {10, 10, 10, 9, 9}},
        {5, 5, 5, 1, 0, {1, 1, 1, 1}},
        {8, 2, 2, 2, 0, {4, 4, 4, 4, 4, 4}},
        {8, 2, 2, 2, 2, {4, 4, 4, 4}},
        {6, 6, 3, 9, 0, {8, 8, 8}},
        {3, 3, 4, 4, 1, {}},  // already within range: the first test ends the search
        {3, 3, 3, 3, 0, {}},
    };
    for (const Case& c : cases) {
        Search s = SearchPath(*map, c.sr, c.sc, c.tr, c.tc, c.range);
        EXPECT_EQ(s.result, kCellPathFound) << c.sr << "," << c.sc;
        EXPECT_EQ(s.steps, c.steps) << c.sr << "," << c.sc;
    }
}

TEST(GridPath, WallAcrossTheLineIsWalkedRound) {
    auto map = Paint({
        "..........",
        "..........",
        "....#.....",
        "....#.....",
        "....#.....",
        "..........",
        "..........",
        "..........",
    });
    // The wall fills rows 2 to 4 of column 4. The expected route runs 3,3 - 2,3 - 1,4 - 2,5 - 3,5
    // and then straight along row 3 to column 8.
    Search s = SearchPath(*map, 3, 1, 3, 8);
    EXPECT_EQ(s.result, kCellPathFound);
    EXPECT_EQ(s.end_row, 3);
    EXPECT_EQ(s.end_column, 8);
    ExpectWalkable(*map, 3, 1, s.steps);
    // Up to the wall on the line; the twin made there moves in the same pass, so it rounds the
    // upper end one step ahead of walker 1 and its line follower wins.
    EXPECT_EQ(s.steps, (std::vector<uint8_t>{9, 9, 4, 8, 10, 6, 9, 9, 9}));
}

// A block across the line from every side and both ways round: the outline walkers turn
// through every ring place, the ones past the end of the ring included, and always find the
// way round an obstacle that stands alone in the open.
TEST(GridPath, ABlockIsWalkedRoundFromEverySide) {
    for (int shape = 0; shape < 3; ++shape) {
        auto map = OpenField(24, 24);
        // A square, a bar across the rows and a bar across the columns.
        const int half_rows = shape == 1 ? 1 : shape == 2 ? 4 : 2;
        const int half_columns = shape == 1 ? 4 : shape == 2 ? 1 : 2;
        // Shape 0 blocks 5 x 5 cells, shape 1 rows 11 to 13 by columns 8 to 16, and shape 2 the
        // same turned by a quarter.
        for (int r = 12 - half_rows; r <= 12 + half_rows; ++r)
            for (int c = 12 - half_columns; c <= 12 + half_columns; ++c) map->Cell(r, c).flags = 0;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc)
                for (int skew = -1; skew <= 1; ++skew) {
                    // Without a direction both start and target would lie in the middle of the
                    // block.
                    if (dr == 0 && dc == 0) continue;
                    // The start lies 8 cells from the centre and the target 8 cells on the other
                    // side. The skew moves the start off the exact line by a cell: dr = -1, dc =
                    // 0, skew = 1 gives 4,13 to 20,12. Starts stay within 3 to 21, inside the 24 x
                    // 24 field.
                    const int sr = 12 + dr * 8 + (dc != 0 ? skew : 0), sc = 12 + dc * 8 + (dr != 0 ? skew : 0);
                    const int tr = 12 - dr * 8, tc = 12 - dc * 8;
                    Search s = SearchPath(*map, sr, sc, tr, tc);
                    SCOPED_TRACE(std::to_string(shape) + ": " + std::to_string(sr) + "," + std::to_string(sc) +
                                 " -> " + std::to_string(tr) + "," + std::to_string(tc));
                    EXPECT_EQ(s.result, kCellPathFound);
                    EXPECT_EQ(s.end_row, tr);
                    EXPECT_EQ(s.end_column, tc);
                    ExpectWalkable(*map, sr, sc, s.steps);
                }
    }
}

TEST(GridPath, EnclosedTargetGivesTheClosestPath) {
    auto map = Paint({
        "..........",
        "......###.",
        "......#.#.",
        "......###.",
        "..........",
        "..........",
    });
    Search s = SearchPath(*map, 2, 1, 2, 7);
    EXPECT_EQ(s.result, kCellPathStopped);
    ExpectWalkable(*map, 2, 1, s.steps);
    // The path is cut where it first came closest: next to the ring's left side.
    EXPECT_EQ(s.end_column, 5);
    // Any free cell touching the ring is 2 away from the target, just as 2,5 is, so walking on
    // round the ring brings no improvement and the first such cell stays the end.
    EXPECT_EQ(s.end_row, 2);
}

TEST(GridPath, TrappedStartGivesAnEmptyPath) {
    auto map = Paint({
        "........",
        ".###....",
        ".#.#....",
        ".###....",
        "........",
        "........",
    });
    // All eight neighbours of the start are blocked, so not even a first step exists. That is a
    // different answer from kCellPathStopped, where the walker could move but not arrive.
    Search s = SearchPath(*map, 2, 2, 2, 6);
    EXPECT_EQ(s.result, kCellPathTrapped);
    EXPECT_TRUE(s.steps.empty());
}

TEST(GridPath, LongWayEndsAfterTheLongestPath) {
    auto map = OpenField(4, 300);
    // The target is 299 steps away, more than a path holds. The steps collected so far are kept,
    // not thrown away.
    Search s = SearchPath(*map, 1, 0, 1, 299);
    EXPECT_EQ(s.result, kCellPathTooLong);
    EXPECT_EQ(s.steps, std::vector<uint8_t>(kCellPathMax, 9));
}

TEST(GridPath, UnitsBlockOnlyDuringTheLookAhead) {
    auto map = Paint({
        "........",
        "........",
        "...u....",
        "........",
    });
    // Without look-ahead the straight path runs through the unit at 2,3. A look-ahead of 5 covers
    // that cell, which is the third step.
    Search blind = SearchPath(*map, 2, 0, 2, 6, 0, 0);
    EXPECT_EQ(blind.steps, std::vector<uint8_t>(6, 9));
    Search careful = SearchPath(*map, 2, 0, 2, 6, 0, 5);
    EXPECT_EQ(careful.result, kCellPathFound);
    EXPECT_NE(careful.steps, blind.steps);
    ExpectWalkable(*map, 2, 0, careful.steps);
    // r and c are unsigned here; adding a step of -1 wraps round and still gives the right row or
    // column.
    for (size_t i = 0, r = 2, c = 0; i < careful.steps.size(); ++i) {
        r += DirectionSteps[careful.steps[i]].row;
        c += DirectionSteps[careful.steps[i]].column;
        EXPECT_FALSE(r == 2 && c == 3);
    }
}

TEST(GridPath, FootprintStaysInsideTheMap) {
    auto map = OpenField(6, 6);
    PathSearchSettings = {};
    PathSearchSettings.footprint_rows = 2;
    PathSearchSettings.footprint_columns = 2;
    // Direction 10 moves the 2 x 2 footprint from 3,3 to 4,4, where it covers rows and columns 4
    // and 5, the last of the map. From 4,3 it would reach row 6, and direction 0 from row 0 would
    // reach row -1. Without a cost operation the step is blocked.
    EXPECT_EQ(FootprintStepCost(10, 3, 3, *map, GroundStepCost), kStepFree);
    EXPECT_EQ(FootprintStepCost(10, 4, 3, *map, GroundStepCost), kStepBlocked);
    EXPECT_EQ(FootprintStepCost(0, 0, 3, *map, GroundStepCost), kStepBlocked);
    EXPECT_EQ(FootprintStepCost(10, 3, 3, *map, nullptr), kStepBlocked);
    PathSearchSettings = {};
}

TEST(GridPath, StepCostsOfTheMovementClasses) {
    auto map = Paint({".~u#", "...."});
    // Now the water cell is occupied and the land cell with the unit is reserved as well, so both
    // can answer 1003 when the look-ahead is on.
    map->Cell(0, 2).flags |= kCellReserved;
    map->Cell(0, 1).flags |= kCellOccupied;
    struct Case {
        PathCostHandler cost;
        int look_ahead;
        int expected[4];
    };
    const Case cases[] = {
        {GroundStepCost, 0, {0, 1000, 0, 1000}},
        {GroundStepCost, 1, {0, 1000, 1003, 1000}},
        {WaterStepCost, 0, {1000, 0, 1000, 1000}},
        {WaterStepCost, 1, {1000, 1003, 1000, 1000}},
        {WalkableStepCost, 1, {0, 1003, 1003, 1000}},
        {WaterOnlyStepCost, 1, {0, 1000, 0, 0}},
        {BuildingAwareStepCost, 1, {0, 1000, 0, 1000}},
    };
    // The operations take the look-ahead from the global settings, not as an argument.
    // WalkableStepCost accepts water because Paint marks it walkable too, WaterOnlyStepCost gives
    // 1000 on the water cell alone, and BuildingAwareStepCost ignores the unit even with
    // look-ahead 1.
    for (const Case& c : cases) {
        PathSearchSettings.look_ahead = c.look_ahead;
        for (int col = 0; col < 4; ++col) EXPECT_EQ(c.cost(0, col, map.get()), c.expected[col]) << col;
    }
    // Column 4 is just past the edge: the operation tests the map bounds itself.
    EXPECT_EQ(GroundStepCost(0, 4, map.get()), kStepBlocked);
    PathSearchSettings = {};
}

// A search never depends on the searches before it: the line marks are cleared after each one.
TEST(GridPath, SearchesBetweenDoNotChangeALaterResult) {
    std::mt19937 random(7);
    auto map = OpenField(40, 40);
    for (int i = 0; i < 300; ++i) map->Cell(int(random() % 40), int(random() % 40)).flags = 0;
    // Draws until the cell is free. At most 300 of the 1600 cells are blocked, so the loop ends.
    auto pick = [&] {
        int r, c;
        do {
            r = int(random() % 40);
            c = int(random() % 40);
        } while (map->Cell(r, c).flags == 0);
        return std::pair{r, c};
    };
    std::vector<std::array<int, 4>> queries;
    for (int i = 0; i < 20; ++i) {
        auto [sr, sc] = pick();
        auto [tr, tc] = pick();
        queries.push_back({sr, sc, tr, tc});
    }
    std::vector<Search> alone;
    for (const auto& q : queries) alone.push_back(SearchPath(*map, q[0], q[1], q[2], q[3]));
    for (size_t i = 0; i < queries.size(); ++i) {
        auto [sr, sc] = pick();
        auto [tr, tc] = pick();
        // The result is ignored; this search is here only to leave traces that could disturb the
        // next one. SearchPath resets the settings, so a difference below comes from state kept
        // inside the search.
        SearchPath(*map, sr, sc, tr, tc, int(random() % 3));
        const auto& q = queries[i];
        EXPECT_EQ(SearchPath(*map, q[0], q[1], q[2], q[3]), alone[i]) << i;
    }
}

TEST(GridPath, MapsBeyondTheGridAreRefused) {
    // The refusal is written to the error log, so the log is sent to a folder of this test before
    // the search runs.
    kl::TestFolder folder{"grid_path_log"};
    SetErrorLogFolder(folder.Path().c_str());
    auto map = OpenField(kMaxMapSide, 8);
    Search s = SearchPath(*map, 0, 0, 515, 0);
    SetErrorLogFolder("");
    EXPECT_EQ(s.result, kCellPathStopped);
    EXPECT_TRUE(s.steps.empty());
    std::ifstream in(std::filesystem::path(folder.Path()) / "error.log", std::ios::binary);
    std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The entry must name the size of the refused map, kMaxMapSide rows by 8 columns.
    EXPECT_NE(log.find("520 x 8"), std::string::npos);
}

}  // namespace
