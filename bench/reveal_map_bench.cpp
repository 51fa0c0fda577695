// Showing and hiding one player's sight on a 256 x 256 map (128 x 128 half-cells) that the
// player sees a seeded third of, explored elsewhere.
// Target: RevealMap plus UnrevealMap within 2 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "map/fog.h"
#include "map/map_grid.h"
#include "sim/player_state.h"

namespace {

void BM_RevealAndUnreveal(benchmark::State& state) {
    MapGrid map(256, 256, MAP_VIEW_SETUP{});
    std::mt19937 random(26);
    for (int r = 0; r < map.half_rows(); ++r)
        for (int c = 0; c < map.half_cols(); ++c) {
            map.Visibility(1, r, c) = uint16_t(random() % 3 == 0 ? 2 + random() % 3 : 1);
            map.Fog(r, c) = uint16_t(random() % 4);
        }
    MapGrid* saved = LoadedMaps[0];
    const int32_t saved_count = LoadedMapCount;
    LoadedMaps[0] = &map;
    LoadedMapCount = 1;
    double seconds = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RevealMap(1);
        UnrevealMap(1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++rounds;
        benchmark::DoNotOptimize(map.Fog(5, 5));
    }
    state.counters["reveal_unreveal_ms"] = seconds / double(rounds) * 1e3;
    LoadedMaps[0] = saved;
    LoadedMapCount = saved_count;
}
BENCHMARK(BM_RevealAndUnreveal);

}  // namespace

BENCHMARK_MAIN();
