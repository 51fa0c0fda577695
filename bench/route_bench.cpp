// Unit routes against a plain 8-connected A* measured in the same run, on seeded maps of four
// kinds (open, rooms, maze, islands) at 256 and 512 cells a side, 200 start-goal pairs each.
// Whole routes are the zone search plus every local search along it. Targets: whole routes on
// long trips (a quarter of the side or more) >= 10 x faster than the A*; the path-length ratio
// reported; BuildZones on 512 x 512 <= 50 ms; FindCellPath within 30 cells reported at the 99th
// percentile; 500 moving units <= 2 ms a tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "bench/route_maps.h"
#include "map/grid_path.h"

namespace {

using kl::bench::MapKind;
using Clock = std::chrono::steady_clock;

constexpr int kPairs = 200;
constexpr uint32_t kMapSeed = 2201;
constexpr uint32_t kPairSeed = 77;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// One benchmark map with its pairs and the A*'s figures, made once per program.
struct MapCase {
    MapCase(MapKind kind, int side)
        : side(side), map(kl::bench::MakeRouteMap(kind, side, kMapSeed + uint32_t(kind) * 31 + uint32_t(side))),
          astar(*map), pairs(kl::bench::MakePairs(astar, side, kPairs, kPairSeed + uint32_t(side))) {
        for (const auto& p : pairs) {
            long_trip.push_back(p.Distance() >= side / 4);
            astar_length.push_back(astar.Find(p.start_row, p.start_column, p.goal_row, p.goal_column));
        }
    }
    // The A*'s time per pair: the median of three rounds over all pairs.
    const std::vector<double>& AStarSeconds() {
        if (!astar_seconds.empty()) return astar_seconds;
        std::vector<std::vector<double>> rounds(3, std::vector<double>(pairs.size()));
        for (auto& round : rounds)
            for (size_t i = 0; i < pairs.size(); ++i) {
                const auto& p = pairs[i];
                const auto start = Clock::now();
                benchmark::DoNotOptimize(astar.Find(p.start_row, p.start_column, p.goal_row, p.goal_column));
                round[i] = Seconds(start);
            }
        astar_seconds.resize(pairs.size());
        for (size_t i = 0; i < pairs.size(); ++i) {
            double v[3] = {rounds[0][i], rounds[1][i], rounds[2][i]};
            std::sort(v, v + 3);
            astar_seconds[i] = v[1];
        }
        return astar_seconds;
    }

    int side;
    std::unique_ptr<MapGrid> map;
    kl::bench::PlainAStar astar;
    std::vector<kl::bench::RoutePair> pairs;
    std::vector<bool> long_trip;
    std::vector<double> astar_length;
    std::vector<double> astar_seconds;
};

MapCase& Case(MapKind kind, int side) {
    static std::map<std::pair<int, int>, std::unique_ptr<MapCase>> cases;
    auto& slot = cases[{int(kind), side}];
    if (!slot) slot = std::make_unique<MapCase>(kind, side);
    return *slot;
}

void Label(benchmark::State& state, MapKind kind, int side) {
    state.SetLabel(std::string(kl::bench::MapKindName(kind)) + " " + std::to_string(side));
}

void BM_PlainAStar(benchmark::State& state) {
    const auto kind = MapKind(state.range(0));
    MapCase& c = Case(kind, int(state.range(1)));
    for (auto _ : state)
        for (const auto& p : c.pairs)
            benchmark::DoNotOptimize(c.astar.Find(p.start_row, p.start_column, p.goal_row, p.goal_column));
    state.counters["pairs"] = double(c.pairs.size());
    Label(state, kind, c.side);
}

// Counters: speedup = A* time / route time (all pairs, long trips), plan_speedup_long = A* time
// / zone search time on long trips (what a unit's first tick pays), length_ratio = route
// length / A* length summed over the pairs both reach, reached = pairs whose route ends on the goal.
void WholeRoutes(benchmark::State& state, bool plain) {
    const auto kind = MapKind(state.range(0));
    MapCase& c = Case(kind, int(state.range(1)));
    const std::vector<double>& astar_seconds = c.AStarSeconds();
    kl::bench::RouteProbe probe(*c.map);
    probe.planner().plain_searches = plain;
    std::vector<double> route_seconds(c.pairs.size(), 0);
    std::vector<double> plan_seconds(c.pairs.size(), 0);
    std::vector<double> length(c.pairs.size(), 0);
    std::vector<bool> reached(c.pairs.size(), false);
    for (auto _ : state)
        for (size_t i = 0; i < c.pairs.size(); ++i) {
            const auto start = Clock::now();
            probe.Plan(c.pairs[i]);
            const double planned = Seconds(start);
            reached[i] = probe.Expand();
            route_seconds[i] += Seconds(start);
            plan_seconds[i] += planned;
            length[i] = probe.Length();
        }
    double astar_all = 0, route_all = 0, astar_long = 0, route_long = 0, plan_long = 0, ours = 0, theirs = 0;
    int reached_count = 0, long_count = 0;
    for (size_t i = 0; i < c.pairs.size(); ++i) {
        const double mine = route_seconds[i] / double(state.iterations());
        astar_all += astar_seconds[i];
        route_all += mine;
        if (c.long_trip[i]) {
            astar_long += astar_seconds[i];
            route_long += mine;
            plan_long += plan_seconds[i] / double(state.iterations());
            ++long_count;
        }
        if (reached[i] && c.astar_length[i] > 0) {
            ++reached_count;
            ours += length[i];
            theirs += c.astar_length[i];
        }
    }
    // Untimed: what the searches visit on long trips, against the cells the A* expands. Zone
    // parts and cells stamped by a route's searches (each counted once however often visited).
    double zone_nodes = 0, cell_nodes = 0, astar_nodes = 0;
    for (size_t i = 0; i < c.pairs.size(); ++i) {
        if (!c.long_trip[i]) continue;
        const auto& p = c.pairs[i];
        RoutePlanner& planner = probe.planner();
        const uint16_t before_plan = planner.generation;
        probe.Plan(p);
        const uint16_t before_expand = planner.generation;
        probe.Expand();
        if (planner.generation < before_expand || before_expand < before_plan) continue;  // a reset
        const uint32_t part_count = planner.PartStarts(false)[planner.zone_rows() * planner.zone_columns()];
        const ZONE_PART* parts = planner.ClassParts(false);
        for (uint32_t k = 0; k < part_count; ++k)
            zone_nodes += parts[k].stamp > before_plan && parts[k].stamp <= before_expand + 1;
        for (int32_t r = 0; r < planner.rows(); ++r)
            for (int32_t col = 0; col < planner.columns(); ++col)
                cell_nodes += planner.Cell(r, col).stamp > before_expand;
        c.astar.Find(p.start_row, p.start_column, p.goal_row, p.goal_column);
        astar_nodes += c.astar.ClosedCount();
    }
    if (long_count) {
        state.counters["zone_nodes_long"] = zone_nodes / long_count;
        state.counters["cell_nodes_long"] = cell_nodes / long_count;
        state.counters["astar_nodes_long"] = astar_nodes / long_count;
    }
    state.counters["speedup"] = astar_all / route_all;
    state.counters["speedup_long"] = long_count ? astar_long / route_long : 0;
    state.counters["plan_speedup_long"] = long_count ? astar_long / plan_long : 0;
    state.counters["long_pairs"] = long_count;
    state.counters["length_ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["reached"] = reached_count;
    state.counters["pairs"] = double(c.pairs.size());
    Label(state, kind, c.side);
}

void BM_WholeRoutes(benchmark::State& state) { WholeRoutes(state, false); }
// The same routes by the plain waves the fast ones are checked against.
void BM_WholeRoutesPlain(benchmark::State& state) { WholeRoutes(state, true); }

void BuildZones(benchmark::State& state, bool plain) {
    const auto kind = MapKind(state.range(0));
    MapCase& c = Case(kind, int(state.range(1)));
    RoutePlanner planner;
    planner.BuildZones(*c.map);
    for (auto _ : state) {
        if (plain) planner.BuildZonesPlain(*c.map);
        else planner.BuildZones(*c.map);
        benchmark::DoNotOptimize(planner.Zone(1, 1).small_parts.data());
    }
    Label(state, kind, c.side);
}
void BM_BuildZones(benchmark::State& state) { BuildZones(state, false); }
// The same zones by the plain builder.
void BM_BuildZonesPlain(benchmark::State& state) { BuildZones(state, true); }

// FindCellPath for 200 pairs whose goal lies within 30 cells; counters in microseconds.
void BM_FindCellPath30(benchmark::State& state) {
    const auto kind = MapKind(state.range(0));
    MapCase& c = Case(kind, int(state.range(1)));
    const auto pairs = kl::bench::MakePairs(c.astar, c.side, kPairs, kPairSeed + 5, 30);
    std::vector<double> times;
    int found = 0;
    CELL_PATH path;
    PathSearchSettings = {};
    for (auto _ : state) {
        found = 0;
        for (const auto& p : pairs) {
            DistanceReference = {p.goal_row, p.goal_column, p.goal_row, p.goal_column};
            const auto start = Clock::now();
            const int result = FindCellPath(p.goal_row, GetChebyshevDistance, p.start_row, p.start_column,
                                            p.goal_column, *c.map, path, 0, GroundStepCost);
            times.push_back(Seconds(start));
            found += result == kCellPathFound;
        }
    }
    std::sort(times.begin(), times.end());
    auto at = [&](double q) { return times.empty() ? 0 : times[std::min(times.size() - 1, size_t(q * times.size()))] * 1e6; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = times.empty() ? 0 : times.back() * 1e6;
    state.counters["found"] = found;
    state.counters["pairs"] = double(pairs.size());
    Label(state, kind, c.side);
}

// 500 units crossing a 256 x 256 map: each iteration sets up the crossing (not timed) and
// times its first 200 ticks. Counters: ms per tick (mean and worst), units moving on average.
void BM_MovingUnits(benchmark::State& state) {
    constexpr int kTicks = 200;
    const int units = int(state.range(0));
    double worst = 0, moving = 0, total = 0;
    for (auto _ : state) {
        kl::bench::CrossingWorld world(kl::bench::MakeCrossingMap(256, 5));
        kl::bench::PlaceCrossingUnits(world, units, 6);
        double iteration = 0;
        for (int t = 0; t < kTicks; ++t) {
            moving += world.Moving();
            const auto start = Clock::now();
            world.Tick();
            const double s = Seconds(start);
            worst = std::max(worst, s);
            iteration += s;
        }
        total += iteration;
        state.SetIterationTime(iteration);
    }
    const double ticks = double(state.iterations()) * kTicks;
    state.counters["ms_per_tick"] = total / ticks * 1e3;
    state.counters["worst_tick_ms"] = worst * 1e3;
    state.counters["moving"] = moving / ticks;
}

void MapArgs(benchmark::internal::Benchmark* b) {
    for (int side : {256, 512})
        for (int kind = 0; kind < 4; ++kind) b->Args({kind, side});
}

BENCHMARK(BM_PlainAStar)->Apply(MapArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRoutes)->Apply(MapArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRoutesPlain)->Apply(MapArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildZones)->Apply(MapArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildZonesPlain)->Apply(MapArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCellPath30)->Apply(MapArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovingUnits)->Arg(500)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
