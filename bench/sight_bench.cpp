// An object's sight added and removed again on a 128 x 128 map of low ground with ridges, by
// range and footprint, against a plain breadth-first walk over the same half-cells that clears
// its visited set every time.
// Target: add plus remove of a 1 x 1 footprint at range 10 within 5 us and within twice the
// plain walk.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "map/fog.h"
#include "map/map_grid.h"
#include "sim/sight_mask.h"

namespace {

constexpr int kCentre = 32;  // half-cell of the viewer

struct Scene {
    MapGrid map{128, 128, MAP_VIEW_SETUP{}};
    Scene() {
        FogViewingPlayers = 0;
        for (int row = 0; row < map.rows(); ++row)
            for (int column = 0; column < map.cols(); ++column)
                map.Cell(row, column).cell_class = column % 40 >= 36 ? 3 : 1;
    }
};

SIGHT_PLACE PlaceFor() {
    SIGHT_PLACE place;
    place.player = 1;
    place.halfRow = kCentre;
    place.halfColumn = kCentre;
    place.ownClass = 1;
    return place;
}

void BM_SightMaskAddRemove(benchmark::State& state) {
    Scene scene;
    const int range = int(state.range(0)), footprint = int(state.range(1));
    const SIGHT_MASK& mask = *GetSightMask(footprint, range, footprint);
    const SIGHT_PLACE place = PlaceFor();
    for (auto _ : state) {
        ApplySightMaskAt(mask, scene.map, place, true, false);
        ApplySightMaskAt(mask, scene.map, place, false, false);
        benchmark::ClobberMemory();
    }
}

// The same half-cells (the mask's, within range of the footprint, ridge rule included) walked
// breadth first over eight neighbours with a visited set cleared each time.
void PlainWalk(MapGrid& map, const SIGHT_MASK& mask, const SIGHT_PLACE& place, bool add, std::vector<uint8_t>& seen,
               std::vector<int32_t>& queue) {
    const auto view = add ? AddViewer : RemoveViewer;
    const int32_t r = mask.range, rows = mask.Rows(), columns = mask.Columns();
    std::fill(seen.begin(), seen.end(), 0);
    size_t head = 0, tail = 0;
    for (int32_t i = 0; i < mask.width; ++i)
        for (int32_t j = 0; j < mask.height; ++j) {
            view(map, place.player, place.halfRow + i, place.halfColumn + j, place.detects);
            seen[size_t((r + i) * columns + r + j)] = 1;
            queue[tail++] = (r + i) * columns + r + j;
        }
    while (head < tail) {
        const int32_t at = queue[head++];
        const int32_t row = at / columns, column = at % columns;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int32_t nr = row + dr, nc = column + dc;
                if (nr < 0 || nc < 0 || nr >= rows || nc >= columns || seen[size_t(nr * columns + nc)]) continue;
                seen[size_t(nr * columns + nc)] = 1;
                const int32_t er = nr < r ? r - nr : nr > r + mask.width - 1 ? nr - (r + mask.width - 1) : 0;
                const int32_t ec = nc < r ? r - nc : nc > r + mask.height - 1 ? nc - (r + mask.height - 1) : 0;
                if (std::lround(std::sqrt(double(er * er + ec * ec))) > r) continue;
                const int32_t hr = place.halfRow - r + nr, hc = place.halfColumn - r + nc;
                if (!map.InHalfMap(hr, hc) || (map.Cell(hr * 2, hc * 2).cell_class & kPlacementClassMask) > place.ownClass)
                    continue;
                view(map, place.player, hr, hc, place.detects);
                queue[tail++] = nr * columns + nc;
            }
    }
}

void BM_PlainWalkAddRemove(benchmark::State& state) {
    Scene scene;
    const int range = int(state.range(0)), footprint = int(state.range(1));
    const SIGHT_MASK& mask = *GetSightMask(footprint, range, footprint);
    const SIGHT_PLACE place = PlaceFor();
    std::vector<uint8_t> seen(size_t(mask.Rows()) * size_t(mask.Columns()));
    std::vector<int32_t> queue(seen.size());
    for (auto _ : state) {
        PlainWalk(scene.map, mask, place, true, seen, queue);
        PlainWalk(scene.map, mask, place, false, seen, queue);
        benchmark::ClobberMemory();
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int range : {2, 6, 10, 16}) b->Args({range, 1});
    for (int range : {2, 6, 10, 16}) b->Args({range, 3});
}

}  // namespace

BENCHMARK(BM_SightMaskAddRemove)->Apply(Sizes);
BENCHMARK(BM_PlainWalkAddRemove)->Apply(Sizes);
BENCHMARK_MAIN();
