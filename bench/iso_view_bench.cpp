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

void BM_IsoFullRedraw(benchmark::State& state) {
    ViewBench bench;
    kl::bench::ReportFrameBatches(state, [&] { RedrawView(*bench.map); });
}
BENCHMARK(BM_IsoFullRedraw);

// Right and back, 8 pixels each time.
void BM_IsoScroll8(benchmark::State& state) {
    ViewBench bench;
    bool right = true;
    kl::bench::ReportFrameBatches(state, [&] {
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
    kl::bench::ReportFrameBatches(state, [&] {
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
