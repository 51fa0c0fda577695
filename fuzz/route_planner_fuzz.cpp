// The saved zone graph: one header byte gives the map's size, the rest is the planner's state.
// A refused state frees the planner; an accepted one saves and loads back to the same bytes, and
// searches on it stay inside their grids.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/byte_io.h"
#include "map/map_grid.h"
#include "map/route_planner.h"

namespace {

struct FuzzRoute : ROUTE_SEARCH_STATE {
    std::vector<uint8_t> zone, local;
    std::vector<uint8_t>& Path(bool z) { return z ? zone : local; }
    bool AppendStep(bool z, uint8_t step) override {
        std::vector<uint8_t>& p = Path(z);
        if (p.size() >= (z ? 1000u : 38u)) {
            p.clear();
            return false;
        }
        p.push_back(step);
        return true;
    }
    void ReversePath(bool z) override { std::vector<uint8_t>& p = Path(z); std::reverse(p.begin(), p.end()); }
    void ClearPath(bool z) override { Path(z).clear(); }
    int32_t PathLength(bool z) const override { return static_cast<int32_t>(z ? zone.size() : local.size()); }
    uint8_t PathStep(bool z, int32_t i) const override { return z ? zone[i] : local[i]; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int rows = 2 * (data[0] % 8 + 1), cols = 2 * (data[0] / 8 % 8 + 1);
    MapGrid map(rows, cols, MAP_VIEW_SETUP{});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) map.Cell(r, c).flags = (r * 7 + c * 3) % 5 ? kCellWalkable : 0;
    static RoutePlanner planner;
    kl::ByteReader in(data + 1, size - 1);
    if (!planner.Load(in, map)) {
        if (planner.rows() != 0 || planner.described_map()) __builtin_trap();
        return 0;
    }
    // The saved form reads back to the same bytes (a non-zero link flag is written as 1).
    kl::ByteWriter out;
    planner.Save(out);
    if (out.bytes().size() != in.position()) __builtin_trap();
    static RoutePlanner again;
    kl::ByteReader back(out.bytes().data(), out.bytes().size());
    if (!again.Load(back, map)) __builtin_trap();
    kl::ByteWriter twice;
    again.Save(twice);
    if (twice.bytes() != out.bytes()) __builtin_trap();
    again.Free();
    FuzzRoute route;
    for (bool large : {false, true}) {
        planner.NextGeneration();
        ZONE_SEARCH z{&planner, large, 0, DistanceMetrics[0], &map, 6, 6, {rows + 5, cols + 5, rows + 5, cols + 5},
                      &route};
        SearchZoneRoute(z);
        ZONE_GOAL goal{&planner, large, 0, DistanceMetrics[0], &map, 6, 6, {6, 7, 6, 7}, 1, 1, 0, false, -1};
        SeedZoneGoal(goal);
        LOCAL_SEARCH local{large, &map, 6, 6, {rows + 5, cols + 5, rows + 5, cols + 5}, &route};
        SearchLocalRoute(local, planner);
    }
    planner.Free();
    return 0;
}
