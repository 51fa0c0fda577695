// The fast zone builder and the fast searches against their plain forms on the benchmark maps
// (bench/route_maps.h): the same zone bytes, the same saved forms, the same paths.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/route_maps.h"
#include "engine/base/byte_io.h"
#include "map/map_grid.h"
#include "map/route_planner.h"
#include "map/unit_route.h"

namespace {

using kl::bench::MapKind;

std::vector<uint8_t> Saved(const RoutePlanner& planner) {
    kl::ByteWriter out;
    planner.Save(out);
    return out.bytes();
}

struct ZoneCase {
    MapKind kind;
    int side;  // 66: rows + 12 divisible by 6, so the last zone row lies wholly on the grid
    uint32_t seed;
};

class FastZones : public testing::TestWithParam<ZoneCase> {
protected:
    FastZones() { GetRoutePlannerHooks().game_tick = [] { return uint32_t(7); }; }
    ~FastZones() override { ResetRoutePlannerHooks(); }
};

TEST_P(FastZones, SameZonesAsThePlainBuilder) {
    const ZoneCase& c = GetParam();
    auto map = kl::bench::MakeRouteMap(c.kind, c.side, c.seed);
    RoutePlanner fast, plain;
    fast.BuildZones(*map);
    plain.BuildZonesPlain(*map);
    ASSERT_GT(fast.zone_rows(), 0);
    EXPECT_EQ(Saved(fast), Saved(plain));
}

// Changes near the edges too, where the rebuild window is cut short.
TEST_P(FastZones, RebuildAroundChangesAsThePlainBuilder) {
    const ZoneCase& c = GetParam();
    auto map = kl::bench::MakeRouteMap(c.kind, c.side, c.seed);
    RoutePlanner fast, plain;
    fast.BuildZones(*map);
    plain.BuildZonesPlain(*map);
    std::mt19937 random(c.seed);
    for (int change = 0; change < 6; ++change) {
        const int32_t row = int32_t(random() % (c.side - 4)), column = int32_t(random() % (c.side - 4));
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) map->Cell(row + r, column + k).flags ^= kCellWalkable;
        fast.RebuildZonesAround(row, column, 4, 4, *map);
        plain.RebuildZonesAroundPlain(row, column, 4, 4, *map);
        ASSERT_EQ(Saved(fast), Saved(plain)) << "change " << change;
    }
}

// Every zone built again one at a time on a changed map (part counts grow and shrink, so the
// parts of the other zones move) gives the zones of a whole build of the changed map.
TEST_P(FastZones, ZoneByZoneBuildsAsAWholeBuild) {
    const ZoneCase& c = GetParam();
    auto map = kl::bench::MakeRouteMap(c.kind, c.side, c.seed);
    RoutePlanner zone_by_zone;
    zone_by_zone.BuildZones(*map);
    std::mt19937 random(c.seed);
    for (int r = 0; r < c.side; ++r)
        for (int k = 0; k < c.side; ++k)
            if (random() % 5 == 0) map->Cell(r, k).flags ^= kCellWalkable;
    for (int32_t zr = 0; zr < zone_by_zone.zone_rows(); ++zr)
        for (int32_t zc = 0; zc < zone_by_zone.zone_columns(); ++zc) zone_by_zone.BuildZone(zr, zc, *map);
    RoutePlanner whole;
    whole.BuildZones(*map);
    EXPECT_EQ(Saved(zone_by_zone), Saved(whole));
}

INSTANTIATE_TEST_SUITE_P(BenchMaps, FastZones,
                         testing::Values(ZoneCase{MapKind::Open, 64, 11}, ZoneCase{MapKind::Rooms, 66, 12},
                                         ZoneCase{MapKind::Maze, 64, 13}, ZoneCase{MapKind::Islands, 66, 14},
                                         ZoneCase{MapKind::Maze, 96, 15}));

// Scattered single cells: zones with many parts (up to the fifteen a zone keeps) and links to
// neighbour parts beyond the eighth.
TEST(FastZonesNoise, ManyPartsPerZone) {
    GetRoutePlannerHooks().game_tick = [] { return uint32_t(3); };
    for (uint32_t seed : {1u, 2u, 3u}) {
        constexpr int kSide = 60;
        auto map = std::make_unique<MapGrid>(kSide, kSide, MAP_VIEW_SETUP{});
        std::mt19937 random(seed);
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                map->Cell(r, c).flags = (random() % 100) < 45 + 10 * seed ? kCellWalkable : 0;
        RoutePlanner fast, plain;
        fast.BuildZones(*map);
        plain.BuildZonesPlain(*map);
        EXPECT_EQ(Saved(fast), Saved(plain)) << "seed " << seed;
    }
    ResetRoutePlannerHooks();
}

// Whole routes (the zone search, then every local search along it) for a few pairs on each
// benchmark map kind, plain waves against fast ones: the same full paths and, after all the
// searches, the same planner to the last stamp.
struct RouteRun {
    std::vector<std::vector<uint8_t>> paths;
    std::vector<uint8_t> planner;
};

RouteRun RunRoutes(MapGrid& map, const std::vector<kl::bench::RoutePair>& pairs, bool plain) {
    RouteRun run;
    kl::bench::RouteProbe probe(map);
    probe.planner().plain_searches = plain;
    for (const kl::bench::RoutePair& pair : pairs) {
        probe.Run(pair);
        run.paths.emplace_back(ScratchRoute.full_path, ScratchRoute.full_path + ScratchRoute.full_length);
    }
    run.planner = Saved(probe.planner());
    return run;
}

TEST(FastSearches, WholeRoutesAsThePlainWaves) {
    for (MapKind kind : {MapKind::Open, MapKind::Rooms, MapKind::Maze, MapKind::Islands}) {
        constexpr int kSide = 96;
        auto map = kl::bench::MakeRouteMap(kind, kSide, 40 + uint32_t(kind));
        const kl::bench::PlainAStar astar(*map);
        const auto pairs = kl::bench::MakePairs(astar, kSide, 6, 9 + uint32_t(kind));
        ASSERT_FALSE(pairs.empty());
        const RouteRun fast = RunRoutes(*map, pairs, false);
        const RouteRun plain = RunRoutes(*map, pairs, true);
        EXPECT_EQ(fast.paths, plain.paths) << kl::bench::MapKindName(kind);
        EXPECT_EQ(fast.planner, plain.planner) << kl::bench::MapKindName(kind);
    }
}

// Two-by-two footprints straight through the planner: a zone search, then a local search to
// the goal, fast waves against plain ones; the answers, the paths and the planner the same.
struct LargeRun {
    std::vector<int32_t> answers;
    std::vector<uint8_t> planner;
};

// look_ahead >= 0: each local search treats other units as obstacles for that many passes.
LargeRun LargeSearches(const MapGrid& map, const std::vector<kl::bench::RoutePair>& pairs, bool plain,
                       int look_ahead = -1) {
    GetRoutePlannerHooks().game_tick = [] { return uint32_t(1); };
    LargeRun run;
    RoutePlanner planner;
    planner.BuildZones(map);
    planner.plain_searches = plain;
    UnitRoute route;
    route.Init(true);
    for (const kl::bench::RoutePair& pair : pairs) {
        const int32_t sr = pair.start_row + kMapFrame, sc = pair.start_column + kMapFrame;
        const ROUTE_TARGET target{pair.goal_row + kMapFrame, pair.goal_column + kMapFrame, pair.goal_row + kMapFrame,
                                  pair.goal_column + kMapFrame};
        planner.NextGeneration();
        ZONE_SEARCH zone;
        zone.planner = &planner;
        zone.large = true;
        zone.metric = DistanceMetrics[0];
        zone.map = &map;
        zone.start_row = sr;
        zone.start_column = sc;
        zone.target = target;
        zone.route = &route;
        run.answers.push_back(SearchZoneRoute(zone));
        for (int32_t k = 0; k < route.zone_length; ++k) run.answers.push_back(route.ZonePath()[size_t(k)]);
        planner.NextGeneration();
        ZONE_GOAL goal;
        goal.planner = &planner;
        goal.large = true;
        goal.metric = DistanceMetrics[0];
        goal.map = &map;
        goal.start_row = sr;
        goal.start_column = sc;
        goal.target = target;
        goal.final = true;
        SeedZoneGoal(goal);
        LOCAL_SEARCH local;
        local.large = true;
        local.map = &map;
        local.start_row = sr;
        local.start_column = sc;
        local.target = target;
        local.route = &route;
        if (look_ahead >= 0) route.look_ahead = static_cast<uint8_t>(look_ahead);
        int32_t end_row = 0, end_column = 0;
        run.answers.push_back(SearchLocalRoute(local, planner, &end_row, &end_column));
        run.answers.push_back(end_row);
        run.answers.push_back(end_column);
        for (int32_t k = 0; k < route.local_length; ++k) run.answers.push_back(route.LocalPath()[k]);
    }
    run.planner = Saved(planner);
    ResetRoutePlannerHooks();
    return run;
}

TEST(FastSearches, LargeFootprintsAsThePlainWaves) {
    for (MapKind kind : {MapKind::Open, MapKind::Rooms, MapKind::Maze, MapKind::Islands}) {
        constexpr int kSide = 96;
        auto map = kl::bench::MakeRouteMap(kind, kSide, 60 + uint32_t(kind));
        const kl::bench::PlainAStar astar(*map);
        const auto pairs = kl::bench::MakePairs(astar, kSide, 8, 21 + uint32_t(kind), 40);
        ASSERT_FALSE(pairs.empty());
        const LargeRun fast = LargeSearches(*map, pairs, false);
        const LargeRun plain = LargeSearches(*map, pairs, true);
        EXPECT_EQ(fast.answers, plain.answers) << kl::bench::MapKindName(kind);
        EXPECT_EQ(fast.planner, plain.planner) << kl::bench::MapKindName(kind);
    }
}

// Two-by-two footprints among standing and moving units: the blocks holding cells other units
// stand on or have reserved go through the simulation's answers.
TEST(FastSearches, LargeFootprintsAmongUnitsAsThePlainWaves) {
    kl::bench::CrossingWorld world(kl::bench::MakeCrossingMap(64, 5));
    kl::bench::PlaceCrossingUnits(world, 120, 6, true);
    for (int tick = 0; tick < 12; ++tick) world.Tick();
    const kl::bench::PlainAStar astar(world.map());
    const auto pairs = kl::bench::MakePairs(astar, 64, 10, 33, 30);
    ASSERT_FALSE(pairs.empty());
    RouteObject = 1;
    const LargeRun fast = LargeSearches(world.map(), pairs, false, kLocalSearchPasses);
    const LargeRun plain = LargeSearches(world.map(), pairs, true, kLocalSearchPasses);
    RouteObject = 0;
    EXPECT_EQ(fast.answers, plain.answers);
    EXPECT_EQ(fast.planner, plain.planner);
}

// Units in each other's way: the cells other units stand on go through the simulation's answers.
std::vector<std::pair<int32_t, int32_t>> CrossingTrack(bool plain) {
    kl::bench::CrossingWorld world(kl::bench::MakeCrossingMap(64, 3));
    RoutePlannerInUse().plain_searches = plain;
    kl::bench::PlaceCrossingUnits(world, 60, 4, true);
    std::vector<std::pair<int32_t, int32_t>> track;
    for (int tick = 0; tick < 120 && world.Moving() > 0; ++tick) {
        world.Tick();
        for (const auto& u : world.units()) track.push_back({u.info.row, u.info.column});
    }
    return track;
}

TEST(FastSearches, CrossingUnitsMoveAsWithThePlainWaves) {
    const auto fast = CrossingTrack(false);
    const auto plain = CrossingTrack(true);
    ASSERT_FALSE(fast.empty());
    EXPECT_EQ(fast, plain);
}

}  // namespace
