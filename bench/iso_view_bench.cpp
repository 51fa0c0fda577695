// The landscape view of a 1024 x 768 window against the reference of this run: a memcpy of a
// 1024 x 768 16-bit frame on warm buffers (bench_fixture.h).
// Targets: a full redraw within 15 x the reference; a scroll by 8 pixels within 5 x. A typical
// flush (a viewer one half-cell further, a tree felled and one grown) is reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_fixture.h"
#include "map/fog.h"
#include "map/iso_view.h"
#include "map/map_grid.h"
#include "tests/map/iso_view_scene.h"

namespace {

using kl::bench::BM_FrameMemcpy;
BENCHMARK(BM_FrameMemcpy);

constexpr int kSide = 96;

// The scene at the frame's size, a map larger than the window, part of it explored and a
// large part seen, so that fog edges, dark ground and objects are all drawn.
struct ViewBench {
    ViewBench() : scene(kl::bench::kFrameWidth, kl::bench::kFrameHeight, {0, 0, kl::bench::kFrameWidth, kl::bench::kFrameHeight}) {
        FogViewingPlayers = 1;
        map = std::make_unique<MapGrid>(kSide, kSide, scene.Setup(false));
        scene.Fill(*map, 11, false, 16);  // a grove here and there, not a forest
        Sight(kSide / 4, kSide / 4, 20, true);
        Sight(kSide / 4, kSide / 4, 20, false);
        Sight(kSide / 4, kSide / 4 + 2, 14, true);
        RedrawView(*map);
    }
    void Sight(int half_row, int half_column, int radius, bool add) {
        for (int r = -radius; r <= radius; ++r)
            for (int c = -radius; c <= radius; ++c)
                if (r * r + c * c <= radius * radius) {
                    if (add)
                        AddViewer(*map, 0, half_row + r, half_column + c, false);
                    else
                        RemoveViewer(*map, 0, half_row + r, half_column + c, false);
                }
    }
    kl::test::IsoScene scene;
    std::unique_ptr<MapGrid> map;
};

// The frame time is the median over batches of ten frames, as the reference takes the median
// of its batches, so that a busy host's pauses weigh on neither; the mean and the fastest batch
// are reported beside it.
template <typename Step>
void Report(benchmark::State& state, Step step) {
    using Clock = std::chrono::steady_clock;
    constexpr int kBatch = 10;
    step();  // warm up
    std::vector<double> batches;
    double total = 0;
    int64_t frames = 0;
    Clock::time_point batch_start = Clock::now();
    int in_batch = 0;
    for (auto _ : state) {
        step();
        benchmark::ClobberMemory();
        ++frames;
        if (++in_batch == kBatch) {
            const Clock::time_point now = Clock::now();
            const double seconds = std::chrono::duration<double>(now - batch_start).count();
            batches.push_back(seconds / kBatch);
            total += seconds;
            batch_start = now;
            in_batch = 0;
        }
    }
    if (in_batch > 0) total += std::chrono::duration<double>(Clock::now() - batch_start).count();
    const double mean = total / double(frames);
    double median = mean;
    if (!batches.empty()) {
        std::nth_element(batches.begin(), batches.begin() + batches.size() / 2, batches.end());
        median = batches[batches.size() / 2];
    }
    const double reference = kl::bench::FrameMemcpySeconds();
    // The fastest batch, the least disturbed by other work on a shared host.
    const double best = batches.empty() ? mean : *std::min_element(batches.begin(), batches.end());
    state.counters["best_frame_us"] = best * 1e6;
    state.counters["best_ratio_to_memcpy"] = best / reference;
    state.counters["frame_us"] = median * 1e6;
    state.counters["ratio_to_memcpy"] = median / reference;
    state.counters["mean_ratio_to_memcpy"] = mean / reference;
}

void BM_IsoFullRedraw(benchmark::State& state) {
    ViewBench bench;
    Report(state, [&] { RedrawView(*bench.map); });
}
BENCHMARK(BM_IsoFullRedraw);

// Right and back, 8 pixels each time.
void BM_IsoScroll8(benchmark::State& state) {
    ViewBench bench;
    bool right = true;
    Report(state, [&] {
        ScrollView(*bench.map, 8, right ? 6 : 4);
        right = !right;
    });
}
BENCHMARK(BM_IsoScroll8);

// A frame's flush after a fog refresh: one viewer has moved a half-cell, a tree was felled in
// sight and another grows back.
void BM_IsoFlush(benchmark::State& state) {
    ViewBench bench;
    MapGrid& map = *bench.map;
    int column = kSide / 4 + 2;
    int step = 1;
    const int tree_row = kSide / 2, tree_column = kSide / 2 + 4;
    bool felled = false;
    Report(state, [&] {
        InvalidateView(map);
        bench.Sight(kSide / 4, column, 14, false);
        column += step;
        if (column > kSide / 4 + 6 || column < kSide / 4) step = -step;
        bench.Sight(kSide / 4, column, 14, true);
        MAP_CELL& cell = map.Cell(tree_row, tree_column);
        if (felled) {
            kl::test::IsoScene::PlaceObject(map, tree_row, tree_column, kl::test::kSceneTree, true);
        } else if (cell.object_sprite == kl::test::kSceneTree) {
            cell.object_sprite = cell.seen_sprite = kNoSprite;
        }
        felled = !felled;
        FogTiles.Advance();
        FlushDirtyCells(map);
    });
}
BENCHMARK(BM_IsoFlush);

}  // namespace

BENCHMARK_MAIN();
