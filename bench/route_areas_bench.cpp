// Route areas of a 512 x 512 map against the lower bound measured in the same run: a plain
// breadth-first flood (one queue, bounds tests, a visited array) that labels the same
// components of the same cells. Target: the numbering within 2 x the plain flood.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "map/map_grid.h"
#include "map/route_areas.h"

namespace {

constexpr int kSide = 512;

// Land with lakes and a sea, ridges of blocked rock and scattered trees (which belong to the
// areas around them): a few dozen areas, none of them cut off by the id limit.
std::unique_ptr<MapGrid> MakeMap() {
    auto map = std::make_unique<MapGrid>(kSide, kSide, MAP_VIEW_SETUP{});
    std::mt19937 random(512);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            MAP_CELL& cell = map->Cell(r, c);
            const double wave = std::sin(r * 0.031) + std::cos(c * 0.027) + std::sin((r + c) * 0.011);
            const bool water = wave > 1.6 || c > 470;
            const bool ridge = !water && (std::abs((r * 3 + c * 2) % 211 - 105) < 2) && (c % 97) > 6;
            if (water) {
                cell.flags = kCellWalkable | kCellWater;
            } else if (ridge) {
                cell.flags = 0;
            } else if (random() % 9 == 0) {
                cell.object_sprite = 1;  // a tree: not walkable, but part of the area
            } else {
                cell.flags = kCellWalkable;
            }
        }
    return map;
}

MapGrid& SharedMap() {
    static std::unique_ptr<MapGrid> map = MakeMap();
    return *map;
}

// The lower bound: the same cells, the same eight-neighbour components, numbered in the order
// their first cell comes.
int PlainFlood(const MapGrid& map, std::vector<uint8_t>& ids, std::vector<int32_t>& queue) {
    const int rows = map.rows(), cols = map.cols();
    ids.assign(size_t(rows) * cols, kNoRouteArea);
    std::vector<uint8_t> kind(size_t(rows) * cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const MAP_CELL& cell = map.Cell(r, c);
            const bool part = (cell.flags & kCellWalkable) || cell.object_sprite != kNoSprite;
            kind[size_t(r) * cols + c] = !part ? 0 : (cell.flags & kCellWater) ? 2 : 1;
        }
    queue.resize(size_t(rows) * cols);
    int next = 1;
    for (int start = 0; start < rows * cols && next < 255; ++start) {
        if (kind[start] == 0 || ids[start] != kNoRouteArea) continue;
        size_t head = 0, tail = 0;
        queue[tail++] = start;
        ids[start] = static_cast<uint8_t>(next);
        while (head < tail) {
            const int32_t cell = queue[head++];
            const int r = cell / cols, c = cell % cols;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int nr = r + dr, nc = c + dc;
                    if (nr < 0 || nc < 0 || nr >= rows || nc >= cols) continue;
                    const int32_t n = nr * cols + nc;
                    if (ids[n] != kNoRouteArea || kind[n] != kind[start]) continue;
                    ids[n] = static_cast<uint8_t>(next);
                    queue[tail++] = n;
                }
        }
        ++next;
    }
    return next;
}

double PlainFloodSeconds() {
    const MapGrid& map = SharedMap();
    std::vector<uint8_t> ids;
    std::vector<int32_t> queue;
    std::vector<double> runs;
    for (int i = 0; i < 9; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PlainFlood(map, ids, queue));
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(runs.begin(), runs.begin() + 4, runs.end());
    return runs[4];
}

void BM_PlainFlood(benchmark::State& state) {
    const MapGrid& map = SharedMap();
    std::vector<uint8_t> ids;
    std::vector<int32_t> queue;
    for (auto _ : state) benchmark::DoNotOptimize(PlainFlood(map, ids, queue));
    state.counters["cells"] = kSide * kSide;
}
BENCHMARK(BM_PlainFlood)->Unit(benchmark::kMillisecond);

void BM_RouteAreas(benchmark::State& state) {
    MapGrid& map = SharedMap();
    const double reference = PlainFloodSeconds();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ComputeRouteAreas(map);
        benchmark::DoNotOptimize(map.RouteAreas());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ratio_to_plain_flood"] = total / double(state.iterations()) / reference;
    state.counters["areas"] = *std::max_element(map.RouteAreas(), map.RouteAreas() + kSide * kSide,
                                                [](uint8_t a, uint8_t b) {
                                                    return (a == kNoRouteArea ? 0 : a) <
                                                           (b == kNoRouteArea ? 0 : b);
                                                });
}
BENCHMARK(BM_RouteAreas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
