// Local searches that stop short of a far goal, fast against plain: the nearest reached cell
// they settle on, their paths, the planner and the shared ring list left behind the same, also
// when older nodes of the same generation lie on the grid (a second search without a new
// generation, a planner loaded from its saved form).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/route_maps.h"
#include "engine/base/byte_io.h"
#include "map/area_scans.h"
#include "map/map_grid.h"
#include "map/route_planner.h"
#include "map/unit_route.h"

namespace {

using kl::bench::MapKind;

// Fresh takes a new generation before each search. Shared takes one before searches 0, 2, 4 and so
// on, so search 1 runs over the nodes search 0 left. Loaded saves the planner and loads it back
// into itself before searches 0, 3, 6 and so on, and takes a new generation before the others.
enum class Generations { Fresh, Shared, Loaded };

// Runs the pairs in order on one planner and one route, so that what one search leaves behind is
// there for the next. Answers, end cells, paths and ring lists go into one flat vector, so two
// runs can be compared with a single equality.
std::vector<int32_t> FarSearches(const MapGrid& map, const std::vector<kl::bench::RoutePair>& pairs, bool large,
                                 Generations generations, bool plain) {
    // A fixed tick keeps the zones' build times from making two runs differ.
    GetRoutePlannerHooks().game_tick = [] { return uint32_t(3); };
    RoutePlanner planner;
    planner.BuildZones(map);
    UnitRoute route;
    route.Init(large);
    std::vector<int32_t> answers;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const kl::bench::RoutePair& pair = pairs[i];
        if (generations == Generations::Loaded && i % 3 == 0) {
            kl::ByteWriter out;
            planner.Save(out);
            kl::ByteReader in(out.bytes().data(), out.bytes().size());
            EXPECT_TRUE(planner.Load(in, map));
        } else if (generations != Generations::Shared || i % 2 == 0) {
            planner.NextGeneration();
        }
        planner.plain_searches = plain;
        LOCAL_SEARCH local;
        local.large = large;
        local.map = &map;
        // The pairs count from the first interior cell, while the search works in grid coordinates
        // that include the frame.
        local.start_row = pair.start_row + kMapFrame;
        local.start_column = pair.start_column + kMapFrame;
        local.target = {pair.goal_row + kMapFrame, pair.goal_column + kMapFrame, pair.goal_row + kMapFrame,
                        pair.goal_column + kMapFrame};
        local.route = &route;
        int32_t end_row = 0, end_column = 0;
        answers.push_back(SearchLocalRoute(local, planner, &end_row, &end_column));
        answers.push_back(end_row);
        answers.push_back(end_column);
        for (int32_t k = 0; k < route.local_length; ++k) answers.push_back(route.LocalPath()[k]);
        answers.push_back(SharedCells.count);
        // Row and column are packed into one number, which stays unique while columns are below
        // 4096.
        for (int32_t k = 0; k < SharedCells.count; ++k)
            answers.push_back(SharedCells.cells[k].row * 4096 + SharedCells.cells[k].column);
    }
    // The planner's saved form closes the vector, so its leftover state must match too, not just
    // the answers.
    kl::ByteWriter out;
    planner.Save(out);
    answers.insert(answers.end(), out.bytes().begin(), out.bytes().end());
    ResetRoutePlannerHooks();
    return answers;
}

// Starts anywhere on land, goals anywhere (water and walls included), mostly far apart.
std::vector<kl::bench::RoutePair> FarPairs(const MapGrid& map, int side, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<kl::bench::RoutePair> pairs;
    // Draws until 24 pairs have a walkable start, so the map needs at least one walkable cell or
    // the loop does not end. The goal is left unchecked.
    while (pairs.size() < 24) {
        kl::bench::RoutePair p;
        p.start_row = int(random() % side);
        p.start_column = int(random() % side);
        p.goal_row = int(random() % side);
        p.goal_column = int(random() % side);
        if (map.Cell(p.start_row, p.start_column).flags & kCellWalkable) pairs.push_back(p);
    }
    return pairs;
}

TEST(NearestReached, FarGoalsAsThePlainScan) {
    for (MapKind kind : {MapKind::Open, MapKind::Rooms, MapKind::Maze, MapKind::Islands}) {
        constexpr int kSide = 120;
        auto map = kl::bench::MakeRouteMap(kind, kSide, 80 + uint32_t(kind));
        const auto pairs = FarPairs(*map, kSide, 5 + uint32_t(kind));
        for (bool large : {false, true})
            for (Generations generations : {Generations::Fresh, Generations::Shared, Generations::Loaded}) {
                // Both runs get the same map and pairs and differ in the last argument alone.
                const auto fast = FarSearches(*map, pairs, large, generations, false);
                const auto plain = FarSearches(*map, pairs, large, generations, true);
                EXPECT_EQ(fast, plain) << kl::bench::MapKindName(kind) << " large " << large << " generations "
                                       << int(generations);
            }
    }
}

}  // namespace
