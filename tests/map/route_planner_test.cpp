/*
 * Checks the route planner on small hand-made maps: how zones split into parts, what zone and
 * local searches answer, and what saving, loading and rebuilding leave behind. A typical case
 * builds zones from a map, takes a new generation, then runs a zone search, or seeds a goal and
 * runs a local search toward the marked cells, with a route object collecting the steps. Maps are
 * filled in interior coordinates, while the searches use grid coordinates, which are 6 higher, so
 * interior column 12 is grid column 18. Hooks, the error line sink and RouteObject are
 * program-wide, so the fixture resets them before each test.
 */
#include "map/route_planner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/byte_io.h"
#include "engine/base/error_sink.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"

namespace {

// Paths with the unit route's limits: 1000 zone steps, 38 local steps; a full path empties.
struct TestRoute : ROUTE_SEARCH_STATE {
    std::vector<uint8_t> zone;
    std::vector<uint8_t> local;
    std::vector<uint8_t>& Path(bool z) { return z ? zone : local; }
    bool AppendStep(bool z, uint8_t step) override {
        std::vector<uint8_t>& p = Path(z);
        // With 38 local steps held, the 39th call drops them and its own step as well and returns
        // false, so a path that is too long ends up empty, not cut short.
        if (p.size() >= (z ? 1000u : 38u)) {
            p.clear();
            return false;
        }
        p.push_back(step);
        return true;
    }
    void ReversePath(bool z) override { std::reverse(Path(z).begin(), Path(z).end()); }
    void ClearPath(bool z) override { Path(z).clear(); }
    int32_t PathLength(bool z) const override { return static_cast<int32_t>(z ? zone.size() : local.size()); }
    uint8_t PathStep(bool z, int32_t i) const override { return z ? zone[i] : local[i]; }
};

// Collect is a plain function with no state of its own, so the reported lines gather here; the
// fixture empties the list before each test.
std::vector<std::string> Lines;
void Collect(const char* line) { Lines.emplace_back(line); }

class RoutePlannerTest : public ::testing::Test {
protected:
    RoutePlannerTest() {
        ResetCellQueryHooks();
        ResetRoutePlannerHooks();
        Lines.clear();
        kl::SetErrorLineSink(Collect);
        RouteObject = 0;
    }
    // Some tests install hooks that capture their local variables by reference. Those locals are
    // gone by now, so the hooks must be dropped before anything else calls them.
    ~RoutePlannerTest() override {
        kl::SetErrorLineSink(nullptr);
        ResetCellQueryHooks();
        ResetRoutePlannerHooks();
    }

    static std::unique_ptr<MapGrid> Open(int32_t rows, int32_t columns, bool walkable = true) {
        auto map = std::make_unique<MapGrid>(rows, columns);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) map->Cell(r, c).flags = walkable ? kCellWalkable : 0;
        return map;
    }
    // Interior rectangle rows r0..r1, columns c0..c1.
    static void Set(MapGrid& map, int32_t r0, int32_t c0, int32_t r1, int32_t c1, uint8_t flags) {
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c) map.Cell(r, c).flags = flags;
    }

    // Builds a search in grid coordinates toward a single cell, so both corners of the target
    // rectangle are the same. The result keeps pointers to the planner, map and route, which must
    // outlive it.
    ZONE_SEARCH Zone(RoutePlanner& planner, const MapGrid& map, int32_t sr, int32_t sc, int32_t tr, int32_t tc,
                     TestRoute& route, int32_t range = 0) {
        ZONE_SEARCH s;
        s.planner = &planner;
        s.map = &map;
        s.start_row = sr;
        s.start_column = sc;
        s.target = {tr, tc, tr, tc};
        s.range = range;
        s.metric = DistanceMetrics[0];
        s.route = &route;
        return s;
    }
};

TEST_F(RoutePlannerTest, StoredOrders) {
    // The four straight directions come first at cost 2, then the four diagonals at cost 3. Links
    // and stored directions are indexes into this order, so changing it would change the meaning
    // of saved planners.
    const SEARCH_DIRECTION directions[8] = {{-1, 0, 2}, {1, 0, 2},   {0, -1, 2}, {0, 1, 2},
                                            {-1, -1, 3}, {-1, 1, 3}, {1, -1, 3}, {1, 1, 3}};
    for (int d = 0; d < 8; ++d) {
        EXPECT_EQ(SearchDirections[d].row, directions[d].row) << d;
        EXPECT_EQ(SearchDirections[d].column, directions[d].column) << d;
        EXPECT_EQ(SearchDirections[d].cost, directions[d].cost) << d;
    }
    std::vector<ZONE_CELL> border;
    // Columns 0 to 5 give the top and bottom cell in turn, 12 cells; rows 1 to 4 then give the
    // left and right cell, 8 more. The corners belong to the first group, so none appears twice.
    for (uint8_t i = 0; i < 6; ++i) border.insert(border.end(), {{0, i}, {5, i}});
    for (uint8_t j = 1; j < 5; ++j) border.insert(border.end(), {{j, 0}, {j, 5}});
    EXPECT_EQ(std::vector<ZONE_CELL>(ZoneBorderCells, ZoneBorderCells + 20), border);
    // Step bytes: direction code low, part high.
    EXPECT_EQ(MakePathStep(-1, 1, 0), 8);
    // The low two bits hold row + 1 and the next two hold column + 1. Here that is 2 + 1 * 4 = 6,
    // with part 3 in the high nibble, which makes 0x36.
    EXPECT_EQ(MakePathStep(1, 0, 3), 0x36);
    EXPECT_EQ(MakePathStep(0, -1, 14), 0xE1);
}

TEST_F(RoutePlannerTest, ZoneParts) {
    // A closed map: no zone has parts.
    auto closed = Open(24, 24, false);
    RoutePlanner planner;
    planner.BuildZones(*closed);
    // 24 interior cells and a frame of 6 on either side make 36 grid cells, or 6 zones of 6.
    ASSERT_EQ(planner.zone_rows(), 6);
    const RouteZone& none = planner.Zone(2, 2);
    // A byte holds two part numbers, the small class in the low nibble and the large class in the
    // high one, with F for no part. 0xF0, as seen further down, is a cell in small part 0 that no
    // large unit can use.
    for (uint8_t b : none.cell_parts) EXPECT_EQ(b, 0xFF);
    EXPECT_TRUE(none.small_parts.empty());
    EXPECT_TRUE(none.large_parts.empty());
    EXPECT_FALSE(none.links);

    // An open map: inner zones have one part of each class, no border lists, linked all round.
    auto open = Open(24, 24);
    planner.BuildZones(*open);
    const RouteZone& inner = planner.Zone(2, 2);
    ASSERT_EQ(inner.small_parts.size(), 1u);
    ASSERT_EQ(inner.large_parts.size(), 1u);
    EXPECT_FALSE(inner.links);
    for (uint8_t b : inner.cell_parts) EXPECT_EQ(b, 0x00);
    for (int d = 0; d < 8; ++d) {
        // A link is a bit set of the neighbour's parts, so 1 means part 0 of the zone in that
        // direction.
        EXPECT_EQ(inner.small_parts[0].links[d], 1) << d;
        EXPECT_EQ(inner.large_parts[0].links[d], 1) << d;
    }
    // The last zone: its bottom and right cells have no 2 x 2 block, so large lists exist; the
    // frame zones beside it have no parts and get no links.
    const RouteZone& last = planner.Zone(4, 4);
    ASSERT_TRUE(last.links);
    EXPECT_TRUE(last.links->small_lists.empty());
    ASSERT_EQ(last.links->large_lists.size(), 1u);
    EXPECT_EQ(last.links->large_lists[0].cells.size(), 9u);  // (0, 0..4) and (1..4, 0)
    EXPECT_EQ(last.cell_parts[35], 0xF0);
    // Direction 1 leads down into frame zone (5, 4), which has no parts. Direction 0 leads up into
    // zone (3, 4), which is open.
    EXPECT_EQ(last.large_parts[0].links[1], 0);
    EXPECT_EQ(last.large_parts[0].links[0], 1);
    // Grid cell (29, 29) is the last interior cell. A 2 x 2 block starting there would reach into
    // the frame, so the large class has no part for it.
    EXPECT_EQ(GetCellPart(planner, 29, 29, false), 0);
    EXPECT_EQ(GetCellPart(planner, 30, 29, false), kPartNone);  // the frame
    EXPECT_EQ(GetCellPart(planner, 29, 29, true), kPartNone);
    EXPECT_EQ(GetCellPart(planner, 3, 3, false), kPartNone);
}

TEST_F(RoutePlannerTest, LargePartsJoinAboveAndLeftOnly) {
    // Two strips of width 2 in zone (2, 2) (interior 6..11), joined by a passage on one side.
    struct Case {
        const char* side;
        size_t parts;
    };
    const Case cases[] = {{"above", 1}, {"left", 1}, {"below", 2}, {"right", 2}};
    for (const Case& k : cases) {
        auto map = Open(24, 24, false);
        const std::string side = k.side;
        const bool transpose = side == "left" || side == "right";
        // Swaps rows and columns for the left and right cases, so these are the above and below
        // maps mirrored over the diagonal and the coordinates are written once.
        auto set = [&](int32_t r0, int32_t c0, int32_t r1, int32_t c1) {
            if (transpose)
                Set(*map, c0, r0, c1, r1, kCellWalkable);
            else
                Set(*map, r0, c0, r1, c1, kCellWalkable);
        };
        set(6, 6, 11, 7);
        set(6, 10, 11, 11);
        // The upper passage covers row 6, the zone's own top row, so small units join inside the
        // zone. A 2 x 2 block in the gap at row 6 would also need row 7, which is closed, so the
        // large strips can meet only through row 5, in the ring outside. The lower passage starts
        // at row 12, beyond the zone, and joins neither class.
        if (side == "above" || side == "left") {
            set(4, 6, 6, 11);
        } else {
            set(12, 6, 13, 11);
        }
        RoutePlanner planner;
        planner.BuildZones(*map);
        const RouteZone& zone = planner.Zone(2, 2);
        EXPECT_EQ(zone.large_parts.size(), k.parts) << k.side;
        EXPECT_EQ(zone.small_parts.size(), side == "above" || side == "left" ? 1u : 2u) << k.side;
    }
}

TEST_F(RoutePlannerTest, BuildsAtTheGridEdges) {
    // Grids of 60 (divisible by 6) and 62 cells: the rings of the first and last zones lie
    // outside the grid and count as closed.
    for (int32_t side : {48, 50}) {
        auto map = Open(side, side);
        RoutePlanner planner;
        planner.BuildZones(*map);
        // 60 / 6 and 62 / 6 both give 10 zone rows. On the larger grid, rows 60 and 61 are left
        // over and belong to no zone; they are frame cells.
        ASSERT_EQ(planner.zone_rows(), (side + 12) / 6);
        const int32_t last = planner.zone_rows() - 1;
        // With 62 the last zone row holds interior rows 48 and 49.
        const bool last_in_frame = side == 48;
        for (int32_t z = 0; z <= last; ++z) {
            EXPECT_TRUE(planner.Zone(0, z).small_parts.empty());
            EXPECT_TRUE(planner.Zone(z, 0).small_parts.empty());
            // Zone (last, 0) lies in the left frame column and is empty for either size.
            EXPECT_EQ(planner.Zone(last, z).small_parts.empty(), last_in_frame || z == 0) << side << " " << z;
        }
        EXPECT_EQ(planner.Zone(1, 1).small_parts.size(), 1u);
        EXPECT_EQ(planner.Zone(1, 1).small_parts[0].links[0], 0);  // toward the frame zone
    }
}

TEST_F(RoutePlannerTest, Generations) {
    struct Case {
        uint16_t before;
        uint16_t after;
        bool reset;
    };
    // A generation moves on by two, because the one after it, generation + 1, marks goal cells. A
    // step that would land on 0xFFFC or 0xFFFE restarts at 0 and wipes the stamps, as 0xFFFA + 2
    // does. 0xFFFF + 2 wraps around to 1 in 16 bits and wipes nothing.
    const Case cases[] = {{0xFFFC, 0, true}, {0xFFFA, 0, true}, {0, 2, false}, {0xFFFF, 1, false}, {100, 102, false}};
    auto map = Open(24, 24);
    for (const Case& k : cases) {
        RoutePlanner planner;
        planner.BuildZones(*map);
        planner.Cell(10, 10) = {7, 5, 3};
        planner.Zone(2, 2).small_parts[0].stamp = 7;
        planner.Zone(2, 2).small_parts[0].cost = 9;
        planner.generation = k.before;
        planner.NextGeneration();
        EXPECT_EQ(planner.generation, k.after);
        // Wiped stamps become 0xFFFC, a value the counter does not hand out as it restarts before
        // reaching it. Old nodes therefore cannot pass for nodes of a new search.
        EXPECT_EQ(planner.Cell(10, 10).stamp, k.reset ? 0xFFFC : 7);
        EXPECT_EQ(planner.Cell(10, 10).cost, k.reset ? 0 : 5);
        EXPECT_EQ(planner.Zone(2, 2).small_parts[0].stamp, k.reset ? 0xFFFC : 7);
    }
    RoutePlanner planner;
    EXPECT_EQ(planner.generation, 0xFFFF);
    planner.Allocate(36, 36);
    // An allocated planner starts at 0xFFFC, so its first NextGeneration call takes the reset path
    // and gives 0.
    EXPECT_EQ(planner.generation, 0xFFFC);
}

TEST_F(RoutePlannerTest, ZoneSearchEdgeCases) {
    auto map = Open(24, 24);
    RoutePlanner planner;
    planner.BuildZones(*map);
    planner.NextGeneration();
    TestRoute route;

    // Start and target in the same part of one zone: empty path, 0.
    EXPECT_EQ(SearchZoneRoute(Zone(planner, *map, 13, 13, 16, 16, route)), kRouteFound);
    EXPECT_TRUE(route.zone.empty());
    // 13 / 6 = 2: the route learns its current zone even when the search ends without a step.
    EXPECT_EQ(route.current_zone_row, 2);

    // Target in range: 0 before any list is touched.
    planner.list_a.Clear();
    // A marker node: it survives only if the search answers before it uses its lists. The target
    // is 12 rows and 12 columns away, which counts as within range 20.
    planner.list_a.Push({1, 2, 3});
    EXPECT_EQ(SearchZoneRoute(Zone(planner, *map, 13, 13, 25, 25, route, 20)), kRouteFound);
    ASSERT_EQ(planner.list_a.current.size(), 1u);
    EXPECT_EQ(planner.list_a.current[0], (SEARCH_NODE{1, 2, 3}));

    // A straight line across three zones.
    planner.NextGeneration();
    TestRoute across;
    EXPECT_EQ(SearchZoneRoute(Zone(planner, *map, 13, 7, 13, 25, across)), kRouteFound);
    // Columns 7 and 25 lie in zone columns 1 and 4, so the path is three steps to the right, each
    // into part 0.
    EXPECT_EQ(across.zone, (std::vector<uint8_t>{MakePathStep(0, 1), MakePathStep(0, 1), MakePathStep(0, 1)}));
}

TEST_F(RoutePlannerTest, UnreachableTargets) {
    // A wall down interior column 12 (grid 18): zone column 3 holds only the right side.
    auto map = Open(24, 24);
    // Grid column 18 is the first column of zone column 3, so its remaining cells 19 to 23 lie
    // beyond the wall. A search from the left gets no further than zone column 2.
    Set(*map, 0, 12, 23, 12, 0);
    RoutePlanner planner;
    planner.BuildZones(*map);

    // Zones: rings round the target's zone (2, 4); of the reached parts at radius 2, zone
    // (1, 2) comes first in ring order and rates 2 like (2, 2).
    planner.NextGeneration();
    TestRoute route;
    EXPECT_EQ(SearchZoneRoute(Zone(planner, *map, 14, 8, 14, 26, route)), kRouteNotFound);
    // The start is in zone (2, 1), so one diagonal step up and right leads to zone (1, 2). A
    // failed search still leaves a path to the nearest part it reached.
    EXPECT_EQ(route.zone, (std::vector<uint8_t>{MakePathStep(-1, 1)}));

    // Cells: from (14, 8) toward (14, 14) behind the wall at grid column 12 (interior 6).
    auto cells = Open(24, 24);
    Set(*cells, 0, 6, 23, 6, 0);
    planner.BuildZones(*cells);
    planner.NextGeneration();
    ZONE_GOAL goal;
    goal.planner = &planner;
    goal.map = cells.get();
    goal.start_row = 14;
    goal.start_column = 8;
    goal.target = {14, 14, 14, 14};
    // A final goal is the target itself; otherwise the goal is the border of the next zone, as in
    // LocalSearchReachesBorderGoal.
    goal.final = true;
    goal.metric = DistanceMetrics[0];
    EXPECT_EQ(SeedZoneGoal(goal), kRouteNotFound);
    LOCAL_SEARCH local;
    local.map = cells.get();
    local.start_row = 14;
    local.start_column = 8;
    local.target = {14, 14, 14, 14};
    local.route = &route;
    int32_t end_row = 0, end_column = 0;
    EXPECT_EQ(SearchLocalRoute(local, planner, &end_row, &end_column), kRouteNotFound);
    // Column 11 is the last open one before the wall at 12. From column 8 it takes three steps,
    // and one of them can be diagonal, so row 13 costs no extra step.
    EXPECT_EQ(end_row, 13);
    EXPECT_EQ(end_column, 11);
    int32_t r = 14, c = 8;
    // Undoes MakePathStep: byte 8 has low bits 0 and next bits 2, which is row -1 and column +1.
    // Walking the steps from the start must end on the reported cell.
    for (uint8_t step : route.local) {
        r += (step & 3) - 1;
        c += ((step >> 2) & 3) - 1;
    }
    EXPECT_EQ(route.local.size(), 3u);
    EXPECT_EQ(r, 13);
    EXPECT_EQ(c, 11);
}

TEST_F(RoutePlannerTest, LocalSearchReachesBorderGoal) {
    auto map = Open(24, 24);
    RoutePlanner planner;
    planner.BuildZones(*map);
    planner.NextGeneration();
    // One small part: the goal is all 20 border cells of the next zone.
    ZONE_GOAL goal;
    goal.planner = &planner;
    goal.map = map.get();
    goal.zone_row = 2;
    goal.zone_column = 3;
    goal.part = 0;
    goal.cost = -2;
    // kRouteNotFound does not mean that seeding failed: the goal cells are marked all the same,
    // and the local search still has to reach them.
    EXPECT_EQ(SeedZoneGoal(goal), kRouteNotFound);
    int marked = 0;
    // Zone (2, 3) covers grid rows 12 to 17 and columns 18 to 23. Goal cells carry generation + 1,
    // and 36 cells less the inner 16 leave the 20 on the border.
    for (int32_t r = 12; r < 18; ++r)
        for (int32_t c = 18; c < 24; ++c) marked += planner.Cell(r, c).stamp == planner.generation + 1;
    EXPECT_EQ(marked, 20);
    TestRoute route;
    route.look_ahead = 1;
    LOCAL_SEARCH local;
    local.map = map.get();
    local.start_row = 14;
    local.start_column = 14;
    local.target = {14, 30, 14, 30};
    local.route = &route;
    int32_t end_row = 0, end_column = 0;
    EXPECT_EQ(SearchLocalRoute(local, planner, &end_row, &end_column), kRouteFound);
    // From column 14 to column 18, the first column of the marked zone, is four straight steps.
    // The search stops there although its target is further right.
    EXPECT_EQ(route.local.size(), 4u);
    EXPECT_EQ(end_row, 14);
    EXPECT_EQ(end_column, 18);
    EXPECT_EQ(route.covered_zones, 2);  // cost -2: one step beyond the next zone
    EXPECT_EQ(route.look_ahead, 0);
}

// A search sequence over a map with obstacles; returns every path and answer.
std::vector<uint8_t> RunSequence(RoutePlanner& planner, const MapGrid& map, bool extra) {
    std::vector<uint8_t> out;
    // Start row, start column, goal row and goal column, in grid coordinates.
    const int32_t starts[][4] = {{8, 8, 27, 27}, {27, 8, 8, 27}, {14, 7, 14, 28}, {9, 20, 26, 11}};
    for (const auto& s : starts) {
        if (extra) {
            // Searches of the view between ticks.
            for (int i = 0; i < 3; ++i) {
                // Each extra search has its own generation and its own route, so only state kept
                // inside the planner could carry over into the recorded answers.
                planner.NextGeneration();
                TestRoute other;
                ZONE_SEARCH z{&planner, i == 1, 0, DistanceMetrics[0], &map, 10 + i, 9, {25, 20 - i, 25, 20 - i},
                              &other};
                SearchZoneRoute(z);
            }
        }
        for (bool large : {false, true}) {
            planner.NextGeneration();
            TestRoute route;
            ZONE_SEARCH z{&planner, large, 0, DistanceMetrics[0], &map, s[0], s[1], {s[2], s[3], s[2], s[3]}, &route};
            out.push_back(static_cast<uint8_t>(SearchZoneRoute(z)));
            out.insert(out.end(), route.zone.begin(), route.zone.end());
            // The local search needs a generation of its own, or it would meet the nodes the zone
            // search has just stamped.
            planner.NextGeneration();
            // The values are positional and follow the field order: zone row, zone column and part
            // are 0, final is true and the cost is -1. A field added in the middle would shift
            // them.
            ZONE_GOAL goal{&planner, large, 0, DistanceMetrics[0], &map, s[0], s[1], {s[2], s[3], s[2], s[3]},
                           0, 0, 0, true, -1};
            SeedZoneGoal(goal);
            LOCAL_SEARCH local{large, &map, s[0], s[1], {s[2], s[3], s[2], s[3]}, &route};
            out.push_back(static_cast<uint8_t>(SearchLocalRoute(local, planner)));
            out.insert(out.end(), route.local.begin(), route.local.end());
            out.push_back(route.covered_zones);
        }
    }
    return out;
}

std::unique_ptr<MapGrid> Maze() {
    auto map = std::make_unique<MapGrid>(24, 24);
    for (int32_t r = 0; r < 24; ++r)
        for (int32_t c = 0; c < 24; ++c) {
            // The wall at column 8 is open only below row 17 and the one at column 15 only down to
            // row 4, so a way from left to right must go under the first and over the second. The
            // short bar at row 11 adds a detour on the right.
            const bool wall = (c == 8 && r < 18) || (c == 15 && r > 4) || (r == 11 && c > 17 && c < 22);
            map->Cell(r, c).flags = wall ? 0 : kCellWalkable;
        }
    map->Cell(3, 3).flags = kCellWalkable | kCellWater;
    return map;
}

TEST_F(RoutePlannerTest, SearchesDoNotDependOnEarlierSearches) {
    auto map = Maze();
    for (uint16_t start : {uint16_t(0xFFFC), uint16_t(0xFFF0)}) {
        RoutePlanner plain, busy;
        plain.BuildZones(*map);
        busy.BuildZones(*map);
        // From 0xFFF0 the sixth NextGeneration call resets. In the plain run that is the small
        // local search of the second start; in the busy run, after three extra searches, it is
        // already the large zone search of the first start. The answers must match all the same.
        plain.generation = busy.generation = start;  // 0xFFF0: the busy planner passes the reset
        const std::vector<uint8_t> expected = RunSequence(plain, *map, false);
        EXPECT_EQ(RunSequence(busy, *map, true), expected) << start;
        EXPECT_GT(expected.size(), 20u);
    }
}

TEST_F(RoutePlannerTest, SaveAndLoadGiveTheSameSearches) {
    auto map = Maze();
    RoutePlanner saved;
    saved.BuildZones(*map);
    RunSequence(saved, *map, false);  // leaves stamps and costs
    kl::ByteWriter out;
    saved.Save(out);
    RoutePlanner loaded;
    kl::ByteReader in(out.bytes().data(), out.bytes().size());
    ASSERT_TRUE(loaded.Load(in, *map));
    EXPECT_TRUE(in.AtEnd());
    kl::ByteWriter again;
    loaded.Save(again);
    EXPECT_EQ(again.bytes(), out.bytes());
    // Both planners carry on from the same generation over the same old stamps and costs, so
    // anything lost in the save could show up as a different path.
    EXPECT_EQ(RunSequence(loaded, *map, false), RunSequence(saved, *map, false));
    EXPECT_TRUE(Lines.empty());
}

TEST_F(RoutePlannerTest, LoadRefusesBadSaves) {
    auto map = Open(24, 24);
    Set(*map, 0, 12, 23, 12, 0);  // two parts in zone column 3: border lists exist
    RoutePlanner planner;
    planner.BuildZones(*map);
    planner.NextGeneration();
    kl::ByteWriter out;
    planner.Save(out);
    const std::vector<uint8_t> good = out.bytes();
    // A header of 10 bytes, then 5 bytes for each of the 36 x 36 grid cells, puts the first zone
    // at byte 6490.
    const size_t zones = 10 + 36 * 36 * 5;  // the first zone's record
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> corrupt;
    };
    // Numbers are stored low byte first. Setting byte 1 to 0x10 turns 36 rows into 0x1024, or
    // 4132. The saved generation is 0, so a cell stamp of 0x10F0 would come from a search not yet
    // made. Direction 8 is one past the last index, and 16 parts cannot be numbered in a nibble
    // that keeps F for none.
    const Case cases[] = {
        {"short", [](Bytes& b) { b.resize(3); }},
        {"cut in the cells", [](Bytes& b) { b.resize(100); }},
        {"cut at the end", [](Bytes& b) { b.pop_back(); }},
        {"rows", [](Bytes& b) { b[0] = 40; }},
        {"rows beyond any map", [](Bytes& b) { b[1] = 0x10; }},
        {"odd generation", [](Bytes& b) { b[8] = 0x01; }},
        {"generation 0xFFFE", [](Bytes& b) { b[8] = 0xFE, b[9] = 0xFF; }},
        {"cell direction", [](Bytes& b) { b[10 + 4] = 8; }},
        {"cell stamp from a later search", [](Bytes& b) { b[10] = 0xF0, b[11] = 0x10; }},
        {"part count", [=](Bytes& b) { b[zones] = 16; }},
    };
    for (const Case& k : cases) {
        Bytes bad = good;
        k.corrupt(bad);
        RoutePlanner loaded;
        Lines.clear();
        kl::ByteReader in(bad.data(), bad.size());
        EXPECT_FALSE(loaded.Load(in, *map)) << k.what;
        // A refusal reports exactly one line and leaves the planner empty, without rows and
        // without a map, so no half-loaded state can be searched.
        EXPECT_EQ(Lines.size(), 1u) << k.what;
        EXPECT_EQ(loaded.rows(), 0) << k.what;
        EXPECT_EQ(loaded.described_map(), nullptr) << k.what;
    }
    // A map of another size refuses the save.
    auto other = Open(30, 24);
    RoutePlanner loaded;
    kl::ByteReader in(good.data(), good.size());
    EXPECT_FALSE(loaded.Load(in, *other));
    // Sizes no map can have.
    EXPECT_FALSE(loaded.Allocate(533, 100));
    // 12 rows would be frame alone, 6 on either side, with no interior.
    EXPECT_FALSE(loaded.Allocate(12, 100));
    EXPECT_TRUE(loaded.Allocate(532, 532));
}

TEST_F(RoutePlannerTest, LoadRefusesBadZones) {
    // Corrupt one field of the first zone with parts; the builder's own save is the base.
    auto map = Open(24, 24);
    Set(*map, 0, 12, 23, 12, 0);
    RoutePlanner planner;
    planner.BuildZones(*map);
    // Zone (2, 3) (grid 12..17 x 18..23) has no left part and one right part.
    kl::ByteWriter out;
    planner.Save(out);
    std::vector<uint8_t> good = out.bytes();
    // Find zone (1, 1)'s record: zones (0, 0..5) and (1, 0) before it.
    size_t at = 10 + 36 * 36 * 5;
    // Steps over one zone record and returns where the next begins: for each class a count and 14
    // bytes per part, then 4 bytes whose first tells whether border lists follow. Those are, for
    // each class, a count and then lists of a length byte and 2 bytes per cell. Another 4 bytes
    // and the 36 cell bytes close the record.
    auto skip_zone = [&](size_t p) {
        for (int k = 0; k < 2; ++k) p += 1 + good[p] * 14;
        const bool links = good[p] != 0;
        p += 4;
        if (links)
            for (int k = 0; k < 2; ++k) {
                const uint8_t lists = good[p++];
                for (uint8_t l = 0; l < lists; ++l) p += 1 + good[p] * 2;
            }
        return p + 4 + 36;
    };
    for (int z = 0; z < 7; ++z) at = skip_zone(at);
    ASSERT_EQ(good[at], 1);  // one small part
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    // The first part starts at at + 1, and its direction, parent and first link are bytes 4, 5 and
    // 6. Link value 0x02 names part 1, which the neighbour lacks. The last 36 bytes of the record
    // are cells, and 0x21 puts the first one in small part 1 and large part 2, though the zone has
    // no such parts.
    const Case cases[] = {
        {"part direction", at + 1 + 4, 9},
        {"parent", at + 1 + 5, 15},
        {"link to a missing part", at + 1 + 6, 0x02},
        {"cell nibble", skip_zone(at) - 36, 0x01 | 0x20},
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> bad = good;
        bad[k.offset] = k.value;
        RoutePlanner loaded;
        kl::ByteReader in(bad.data(), bad.size());
        EXPECT_FALSE(loaded.Load(in, *map)) << k.what;
    }
}

TEST_F(RoutePlannerTest, RefusesSearchesOnAnotherMap) {
    auto first = Open(24, 24);
    auto second = Open(24, 24);
    // The two maps have the same size, so the number is what tells them apart in the error line.
    second->map_number = 1;
    RoutePlanner planner;
    planner.BuildZones(*first);
    planner.BuildZones(*second);  // the last loaded world
    planner.NextGeneration();
    TestRoute route;
    // A leftover path, to show that a refused search empties it and does not leave old steps to be
    // walked.
    route.zone = {1, 2, 3};
    EXPECT_EQ(SearchZoneRoute(Zone(planner, *first, 13, 7, 13, 25, route)), kRouteNotFound);
    EXPECT_TRUE(route.zone.empty());
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_NE(Lines[0].find("map 0"), std::string::npos);
    LOCAL_SEARCH local{false, first.get(), 13, 7, {13, 25, 13, 25}, &route};
    EXPECT_EQ(SearchLocalRoute(local, planner), kRouteNotFound);
    EXPECT_EQ(Lines.size(), 2u);
    EXPECT_EQ(SearchZoneRoute(Zone(planner, *second, 13, 7, 13, 25, route)), kRouteFound);
    EXPECT_EQ(Lines.size(), 2u);
}

TEST_F(RoutePlannerTest, RebuildAroundChanges) {
    auto map = Open(48, 48);
    uint32_t tick = 5;
    // The hook reads the variable by reference, so assigning tick moves the clock for the zones
    // built next.
    GetRoutePlannerHooks().game_tick = [&] { return tick; };
    InstallRoutePlanner();
    tick = 9;
    // A wall across zone (3, 3) (interior 12..17): zones 1..5 rebuilt, 0..6 restamped.
    Set(*map, 14, 12, 14, 17, 0);
    GameRoutePlanner.BuildZones(*map);  // the hook works on the program's planner
    tick = 11;
    GetCellQueryHooks().rebuild_zones_around(*map, 14, 12, 1, 6);
    // The wall fills interior row 14 of a zone covering rows 12 to 17, which leaves rows 12 and 13
    // above it and 15 to 17 below.
    EXPECT_EQ(GameRoutePlanner.Zone(3, 3).small_parts.size(), 2u);
    EXPECT_EQ(GameRoutePlanner.Zone(0, 0).build_tick, 11u);
    EXPECT_EQ(GameRoutePlanner.Zone(6, 6).build_tick, 11u);
    EXPECT_EQ(GameRoutePlanner.Zone(7, 7).build_tick, 9u);
    EXPECT_EQ(GameRoutePlanner.Zone(3, 7).build_tick, 9u);
    // The editor's run-time flag stops rebuilds; another map is left alone.
    GetRoutePlannerHooks().editor_running = [] { return true; };
    tick = 20;
    GetCellQueryHooks().rebuild_zones_around(*map, 14, 12, 1, 6);
    EXPECT_EQ(GameRoutePlanner.Zone(3, 3).build_tick, 11u);
    ResetRoutePlannerHooks();
    // The reset above also dropped the clock, so it is set again; a wrong rebuild would then show
    // as build tick 20.
    GetRoutePlannerHooks().game_tick = [&] { return tick; };
    auto other = Open(48, 48);
    GetCellQueryHooks().rebuild_zones_around(*other, 14, 12, 1, 6);
    EXPECT_EQ(GameRoutePlanner.Zone(3, 3).build_tick, 11u);
    // The program's planner outlives this test, while the map it describes is destroyed at the end
    // of it.
    GameRoutePlanner.Free();
}

// A change in the last interior rows gives the zones a full build would give, also where the
// last zone row holds interior cells (64 + 12 is not a multiple of 6) and where it holds frame
// cells alone (66 + 12 is).
TEST_F(RoutePlannerTest, RebuildReachesTheLastInteriorZones) {
    for (int side : {64, 66}) {
        auto map = Open(side, side);
        RoutePlanner rebuilt, fresh;
        rebuilt.BuildZones(*map);
        Set(*map, side - 2, 0, side - 2, side - 3, 0);  // a wall along the last rows
        Set(*map, 0, side - 2, side - 3, side - 2, 0);  // and down the last columns
        // The arguments are first row, first column, number of rows and number of columns, so this
        // covers the wall along the row and the next call the one down the column.
        rebuilt.RebuildZonesAround(side - 2, 0, 1, side - 2, *map);
        rebuilt.RebuildZonesAround(0, side - 2, side - 2, 1, *map);
        fresh.BuildZones(*map);
        kl::ByteWriter a, b;
        rebuilt.Save(a);
        fresh.Save(b);
        EXPECT_EQ(a.bytes(), b.bytes()) << side;
    }
}

TEST_F(RoutePlannerTest, OscillationGuardAsksForADetour) {
    auto map = Open(24, 24);
    RoutePlanner planner;
    planner.BuildZones(*map);
    int detours = 0;
    GetRoutePlannerHooks().issue_detour_move = [&](int32_t object) {
        EXPECT_EQ(object, 42);
        ++detours;
        return 1;
    };
    RouteObject = 42;
    // One route serves the three searches, because the zones it remembers are what the guard
    // compares.
    TestRoute route;
    // Zone columns 1, 2 and 1 again: the third search starts where the first did.
    const int32_t starts[][2] = {{13, 7}, {13, 13}, {13, 7}};
    int results[3];
    for (int i = 0; i < 3; ++i) {
        planner.NextGeneration();
        results[i] = SearchZoneRoute(Zone(planner, *map, starts[i][0], starts[i][1], 13, 28, route));
    }
    EXPECT_EQ(results[0], kRouteFound);
    EXPECT_EQ(results[1], kRouteFound);
    EXPECT_EQ(results[2], kRouteNotFound);  // back in the zone of two searches ago
    EXPECT_EQ(detours, 1);
    // Once the guard has fired, the memory is cleared, so the next search starts without old zones
    // to match.
    for (int16_t z : route.remembered_zones) EXPECT_EQ(z, -1);
    EXPECT_EQ(route.zone_slot, 0);
}

TEST_F(RoutePlannerTest, ResourceScan) {
    // Trees at (10, 10) and a stone at (4, 14); a mineral behind a closed wall is not found.
    auto map = Open(24, 24);
    constexpr uint16_t kTree = 1, kStone = 2, kMineral = 3;
    GetCellQueryHooks().describe_sprite = [](uint16_t sprite) {
        LANDSCAPE_SPRITE s;
        s.kind = sprite == kTree ? 0x10 : sprite == kStone ? 0x20 : 0x30;
        s.rows = s.columns = 1;
        return s;
    };
    // A resource closes its own cell, so the scan has to find it from the reachable cells beside
    // it.
    auto put = [&](int32_t r, int32_t c, uint16_t sprite, uint16_t amount) {
        map->Cell(r, c).object_sprite = sprite;
        map->Cell(r, c).amount = amount;
        map->Cell(r, c).flags = 0;
    };
    put(10, 10, kTree, 50);
    put(4, 14, kStone, 70);
    // Closes row 18 over the whole width, which cuts the mineral in row 21 off from the object at
    // (8, 8).
    Set(*map, 18, 0, 18, 23, 0);
    put(21, 3, kMineral, 90);
    GetCellQueryHooks().describe_object = [](int32_t object) {
        LIVE_OBJECT_INFO info;
        info.exists = object != 0;
        info.type = 1;
        info.row = 8;
        info.column = 8;
        return info;
    };
    RoutePlanner planner;
    planner.BuildZones(*map);
    RESOURCE_SCAN scan;
    scan.threshold = 60;
    ScanReachableCells(scan, 5, 200, *map, planner);
    EXPECT_EQ(scan.found_count, 2);
    EXPECT_EQ(scan.origin_row[0], 10);
    EXPECT_EQ(scan.origin_column[0], 10);
    EXPECT_EQ(scan.origin_row[1], 4);
    EXPECT_EQ(scan.origin_column[1], 14);
    EXPECT_FALSE(scan.found_kind[2]);
    EXPECT_EQ(scan.amount_sum[1], 70);
    // With the threshold at 60, the stone's 70 counts as rich and the tree's 50 does not.
    EXPECT_EQ(scan.rich_count, 1);
}

TEST_F(RoutePlannerTest, ResourceScanFromALargeBuilding) {
    // A 2 x 2 building at (8, 8) scans as large; its own cells do not stop the 2 x 2 tests and
    // keep their object flag afterwards. The stone is taken by another gatherer.
    auto map = Open(24, 24);
    GetCellQueryHooks().describe_sprite = [](uint16_t sprite) {
        LANDSCAPE_SPRITE s;
        s.kind = sprite * 0x10;
        s.rows = s.columns = 1;
        return s;
    };
    for (auto [r, c, sprite] : {std::tuple{3, 3, 1}, std::tuple{14, 8, 2}, std::tuple{8, 16, 3}}) {
        map->Cell(r, c).object_sprite = static_cast<uint16_t>(sprite);
        map->Cell(r, c).amount = 40;
        map->Cell(r, c).flags = 0;
    }
    // On occupied cells the amount holds the object's number. The 7 set below matches the scanning
    // building, so these cells can be told from those of other objects.
    Set(*map, 8, 8, 9, 9, kCellWalkable | kCellOccupied);
    for (int32_t r = 8; r < 10; ++r)
        for (int32_t c = 8; c < 10; ++c) map->Cell(r, c).amount = 7;
    GetCellQueryHooks().describe_object = [](int32_t object) {
        LIVE_OBJECT_INFO info;
        info.exists = object == 7;
        info.type = 2;
        info.row = 8;
        info.column = 8;
        return info;
    };
    GetCellQueryHooks().describe_type = [](int32_t) {
        PLACEMENT_TYPE t;
        t.footprint_rows = t.footprint_columns = 2;
        t.kind = kObjectKindBuilding;
        return t;
    };
    int asked = 0;
    GetRoutePlannerHooks().is_resource_cell_taken = [&](int32_t object, int32_t row, int32_t column) {
        EXPECT_EQ(object, 7);
        ++asked;
        return row == 14 && column == 8;
    };
    RoutePlanner planner;
    planner.BuildZones(*map);
    RESOURCE_SCAN scan;
    scan.building = 7;
    ScanReachableCells(scan, 7, 100, *map, planner);
    EXPECT_TRUE(scan.found_kind[0]);
    EXPECT_FALSE(scan.found_kind[1]);
    EXPECT_TRUE(scan.found_kind[2]);
    EXPECT_EQ(scan.found_count, 2);
    // The hook is asked once for each of the three resources. The stone it reports as taken is
    // left out, which leaves two found.
    EXPECT_EQ(asked, 3);
    for (int32_t r = 8; r < 10; ++r)
        for (int32_t c = 8; c < 10; ++c) EXPECT_TRUE(map->Cell(r, c).flags & kCellOccupied);
}

}  // namespace
