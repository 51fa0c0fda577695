/*
 * Checks that a map is split into numbered route areas, each a group of touching cells of one
 * class. The fixture tests draw a small map as text, Paint turns it into a MapGrid,
 * ComputeRouteAreas numbers it, and the ids are read back through RouteArea. The error log goes to
 * a temporary folder meanwhile, so tests can compare its text. The last test needs no map: it runs
 * kl::NumberRouteAreas on random class grids and compares the ids with those of a simple
 * breadth-first search.
 */
#include "map/route_areas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/error_log.h"
#include "engine/base/cp1251.h"
#include "map/map_grid.h"
#include "tests/harness/test_folder.h"
#include "tests/map/object_sprites.h"

namespace {

// Indexes into the sprite list the fixture constructor passes to sprites_, so both must keep the
// same order: 0 is kind 0x10, 1 is the 2 by 2 kind 0x50, 2 is kind 0x20.
constexpr uint16_t kTree = 0;
constexpr uint16_t kMountain = 1;
constexpr uint16_t kStone = 2;

class RouteAreas : public testing::Test {
protected:
    RouteAreas() : sprites_({{0x10, 1, 1}, {0x50, 2, 2}, {0x20, 1, 1}}) {
        SetErrorLogFolder(log_folder_.Path().c_str());
    }
    // Runs before the members are destroyed, so the log is pointed elsewhere while its folder
    // object still exists.
    ~RouteAreas() override { SetErrorLogFolder(""); }

    // '.' land, '~' water (walkable, so ships reach it), '#' blocked, 'T' a tree, 'S' a
    // stone, 'M' a mountain cell (none of the object cells walkable).
    static std::unique_ptr<MapGrid> Paint(const std::vector<std::string>& picture) {
        // The width comes from the first line alone, so a picture needs at least one line and all
        // its lines must be equally long.
        auto map = std::make_unique<MapGrid>(int32_t(picture.size()), int32_t(picture[0].size()),
                                             MAP_VIEW_SETUP{});
        for (int32_t r = 0; r < map->rows(); ++r)
            for (int32_t c = 0; c < map->cols(); ++c) {
                MAP_CELL& cell = map->Cell(r, c);
                // Only '.' and '~' set flags; an object letter sets just the sprite, and '#'
                // leaves the cell as the grid made it.
                switch (picture[r][c]) {
                    case '.': cell.flags = kCellWalkable; break;
                    case '~': cell.flags = kCellWalkable | kCellWater; break;
                    case 'T': cell.object_sprite = kTree; break;
                    case 'S': cell.object_sprite = kStone; break;
                    case 'M': cell.object_sprite = kMountain; break;
                    default: break;
                }
            }
        return map;
    }

    std::string Log() const {
        // Binary mode keeps the "\r\n" of a log line as it is on every platform. A log that was
        // never created reads as an empty string, the same as an empty one.
        std::ifstream in(std::filesystem::path(log_folder_.Path()) / "error.log", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    kl::test::ObjectSprites sprites_;
    kl::TestFolder log_folder_{"route_areas_log"};
};

TEST_F(RouteAreas, LakeInsideAnIslandIsAWaterAreaOfItsOwn) {
    auto map = Paint({
        "~~~~~~~~~~",
        "~~......~~",
        "~~.~~~~.~~",
        "~~.~~~~.~~",
        "~~.~~~~.~~",
        "~~......~~",
        "~~~~~~~~~~",
        "~~~~~~~~~~",
    });
    ComputeRouteAreas(*map);
    // Ids follow the row-by-row order of each area's first cell: sea at 0,0, then land at 1,2,
    // then lake at 2,3. The ring of land is closed at its corners too, so the lake can't join the
    // sea diagonally.
    const uint8_t sea = map->RouteArea(0, 0);
    const uint8_t land = map->RouteArea(1, 2);
    const uint8_t lake = map->RouteArea(2, 3);
    EXPECT_EQ(sea, 1);
    EXPECT_EQ(land, 2);
    EXPECT_EQ(lake, 3);
    for (int32_t r = 0; r < map->rows(); ++r)
        for (int32_t c = 0; c < map->cols(); ++c) {
            const bool inner = r >= 2 && r <= 4 && c >= 3 && c <= 6;
            const bool ring = !inner && r >= 1 && r <= 5 && c >= 2 && c <= 7;
            EXPECT_EQ(map->RouteArea(r, c), inner ? lake : ring ? land : sea) << r << ", " << c;
        }
}

TEST_F(RouteAreas, DiagonalGapJoinsAMountainSplitsTreesDoNot) {
    struct CASE {
        const char* name;
        std::vector<std::string> picture;
        int32_t first_row, first_column, second_row, second_column;  // the two sides
        bool joined;
    };
    // In the two gap cases the halves touch only at a corner, such as 1,1 and 2,2, so they join
    // only if diagonal neighbours count. The other three put a full-height barrier between left
    // and right.
    const std::vector<CASE> cases = {
        {"diagonal gap", {"..##", "..##", "##..", "##.."}, 0, 0, 3, 3, true},
        {"anti-diagonal gap", {"##..", "##..", "..##", "..##"}, 0, 3, 3, 0, true},
        {"mountain wall", {"..MM..", "..MM..", "..MM..", "..MM.."}, 0, 0, 3, 5, false},
        {"grove of trees", {"..TT..", "..TS..", "..TT..", "..TT.."}, 0, 0, 3, 5, true},
        {"blocked column", {"..#...", "..#...", "..#...", "..#..."}, 0, 0, 3, 5, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = Paint(c.picture);
        ComputeRouteAreas(*map);
        const uint8_t left = map->RouteArea(c.first_row, c.first_column);
        const uint8_t right = map->RouteArea(c.second_row, c.second_column);
        EXPECT_EQ(left, 1);
        // The first side holds the first open cell or is joined to it, so it gets 1; a separate
        // right side is met next and gets 2.
        EXPECT_EQ(right, c.joined ? 1 : 2);
        for (int32_t r = 0; r < map->rows(); ++r)
            for (int32_t col = 0; col < map->cols(); ++col) {
                const char p = c.picture[r][col];
                if (p == 'M' || p == '#') {
                    EXPECT_EQ(map->RouteArea(r, col), kNoRouteArea) << r << ", " << col;
                } else if (p == 'T' || p == 'S') {
                    // Tree and stone cells carry the id themselves although they aren't walkable;
                    // that is how the grove links both sides.
                    EXPECT_EQ(map->RouteArea(r, col), left) << r << ", " << col;
                }
            }
    }
}

TEST_F(RouteAreas, LoneCellUsesUpAnIdAndKeeps255) {
    auto map = Paint({
        "######",
        "#.####",
        "######",
        "###..#",
        "###..#",
        "######",
    });
    ComputeRouteAreas(*map);
    // The lone cell at 1,1 is met first and takes number 1 but is left without an area, so the
    // block starting at 3,3 gets 2.
    EXPECT_EQ(map->RouteArea(1, 1), kNoRouteArea);
    EXPECT_EQ(map->RouteArea(3, 3), 2);
    EXPECT_EQ(map->RouteArea(4, 4), 2);
    EXPECT_EQ(Log(), "");
}

TEST_F(RouteAreas, RunningOutOfIdsLogsOnceAndStops) {
    // Pairs of land cells in rows 0, 2, 4, ..., three columns apart: 16 a row, 272 in all.
    std::vector<std::string> picture(34, std::string(48, '#'));
    // Pairs, because a lone cell would keep no id. The blocked column after each pair and the
    // blocked rows between them stop the pairs from touching, even at corners.
    for (int r = 0; r < 34; r += 2)
        for (int c = 0; c < 48; c += 3) picture[r][c] = picture[r][c + 1] = '.';
    auto map = Paint(picture);
    map->map_number = 7;
    ComputeRouteAreas(*map);
    int region = 0;
    for (int r = 0; r < 34; r += 2)
        for (int c = 0; c < 48; c += 3, ++region) {
            // Regions 0 to 253 get ids 1 to 254. The last 18, from region 254 at row 30, column
            // 42, get none.
            const uint8_t expected = region < 254 ? uint8_t(region + 1) : kNoRouteArea;
            ASSERT_EQ(map->RouteArea(r, c), expected) << "region " << region;
            ASSERT_EQ(map->RouteArea(r, c + 1), expected) << "region " << region;
        }
    const std::string line =
        "На карте 7 слишком много маршрутных областей."_cp.c_str() + std::string("\r\n");
    // The whole log is compared, so a second message for another of the 18 leftover regions would
    // fail here.
    EXPECT_EQ(Log(), line);
}

// Areas as components of a plain breadth-first search, numbered in the order their first cell
// comes row by row; a component of one cell uses up its number without keeping it.
std::vector<uint8_t> ReferenceAreas(const std::vector<kl::RouteClass>& classes, int rows,
                                    int cols) {
    // Kept apart from ids so that a lone cell counts as visited while its id stays kNoRouteArea.
    std::vector<int> component(classes.size(), -1);
    std::vector<uint8_t> ids(classes.size(), kNoRouteArea);
    int next = 1;
    for (int start = 0; start < rows * cols; ++start) {
        if (classes[start] == kl::RouteClass::kNone || component[start] >= 0) continue;
        std::vector<int> members{start};
        component[start] = next;
        // members is both the queue and the result; it grows during the loop, hence the index
        // instead of iterators, which push_back could invalidate.
        for (size_t i = 0; i < members.size(); ++i) {
            const int r = members[i] / cols, c = members[i] % cols;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int nr = r + dr, nc = c + dc;
                    if (nr < 0 || nc < 0 || nr >= rows || nc >= cols) continue;
                    const int n = nr * cols + nc;
                    if (component[n] >= 0 || classes[n] != classes[start]) continue;
                    component[n] = next;
                    members.push_back(n);
                }
        }
        if (members.size() > 1)
            for (int m : members) ids[m] = static_cast<uint8_t>(next);
        // Outside the size check, so a component of one cell also moves the numbering on.
        ++next;
    }
    return ids;
}

TEST(RouteAreaFlood, MatchesComponentsOfAPlainSearchOnRandomMaps) {
    // A fixed seed gives the same twenty maps on each run, so a failing trial number can be
    // reproduced.
    std::mt19937 random(20261219);
    for (int trial = 0; trial < 20; ++trial) {
        const int rows = 8 + int(random() % 40), cols = 8 + int(random() % 40);
        std::vector<kl::RouteClass> classes(size_t(rows) * cols);
        // Mostly open land, some water, some blocked; sparse enough to stay below 254 areas.
        for (auto& c : classes) {
            const unsigned roll = random() % 10;
            c = roll < 2 ? kl::RouteClass::kNone
                : roll < 4 ? kl::RouteClass::kWater
                           : kl::RouteClass::kLand;
        }
        std::vector<uint8_t> ids(classes.size(), 0);
        const int next = kl::NumberRouteAreas(classes.data(), rows, cols, 0, ids.data());
        // Checked before the comparison because the reference narrows its numbers to uint8_t and
        // has no handling for running out of ids.
        ASSERT_LT(next, 255) << "trial " << trial;
        ASSERT_EQ(ids, ReferenceAreas(classes, rows, cols)) << "trial " << trial;
    }
}

}  // namespace
