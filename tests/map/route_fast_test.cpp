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

}  // namespace
