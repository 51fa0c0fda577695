#include "map/fog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data/sprite_binding.h"

namespace {

// Neighbour values in bit order: up-left, left, down-left, up, down, up-right, right,
// down-right.
struct MASK_CASE {
    const char* name;
    uint16_t value;
    uint16_t neighbours[8];
    uint16_t bits;
};

TEST(FogTileBits, FollowTheNeighbours) {
    const MASK_CASE cases[] = {
        {"visible, all around visible", 2, {2, 2, 2, 2, 2, 2, 2, 2}, 0xFF},
        {"visible, counts above 2 are visible", 7, {3, 9, 2, 4, 2, 5, 2, 2}, 0xFF},
        {"visible, right hidden", 2, {2, 2, 2, 2, 2, 2, 1, 2}, 0x1F},
        {"visible, up-left hidden", 2, {1, 2, 2, 2, 2, 2, 2, 2}, 0xFE},
        {"visible, left hidden", 2, {2, 0, 2, 2, 2, 2, 2, 2}, 0xF8},
        {"visible, up hidden", 2, {2, 2, 2, 1, 2, 2, 2, 2}, 0xD6},
        {"visible, down hidden", 2, {2, 2, 2, 2, 1, 2, 2, 2}, 0x6B},
        {"visible, up-right hidden", 2, {2, 2, 2, 2, 2, 1, 2, 2}, 0xDF},
        // Bits 5 and 7 both gone take bit 6 with them.
        {"visible, up-right and down-right hidden", 2, {2, 2, 2, 2, 2, 1, 2, 1}, 0x1F},
        {"visible, nothing around visible", 2, {1, 1, 0, 1, 1, 1, 0, 1}, 0x00},
        {"explored, all around visible", 1, {2, 2, 2, 2, 2, 2, 2, 2}, 0x00},
        {"unexplored, nothing explored", 0, {0, 0, 0, 0, 0, 0, 0, 0}, 0x8000},
        {"unexplored, up explored", 0, {0, 0, 0, 1, 0, 0, 0, 0}, 0x806B},
        {"unexplored, left visible", 0, {0, 2, 0, 0, 0, 0, 0, 0}, 0x801F},
        {"unexplored, up-left and down-right", 0, {1, 0, 0, 0, 0, 0, 0, 1}, 0x80DB},
        {"unexplored, down-left and up-right", 0, {0, 0, 1, 0, 0, 1, 0, 0}, 0x807E},
        {"unexplored, down and right", 0, {0, 0, 0, 0, 1, 0, 1, 0}, 0x80FE},
        {"unexplored, all explored", 0, {1, 1, 1, 1, 1, 1, 1, 1}, 0x80FF},
    };
    for (const MASK_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComputeFogTileBits(c.value, c.neighbours), c.bits);
    }
}

TEST(FogTileState, BaseIsExploredBit15Unexplored) {
    const int32_t saved = FogFullSprite;
    FogFullSprite = 1000;
    EXPECT_EQ(GetFogTileState(1000), kFogExplored);
    EXPECT_EQ(GetFogTileState(1000 + 255), kFogVisible);
    EXPECT_EQ(GetFogTileState(1001), kFogVisible);
    EXPECT_EQ(GetFogTileState(uint16_t(1000 | 0x8000)), kFogUnexplored);
    EXPECT_EQ(GetFogTileState(uint16_t((1000 + 0x6B) | 0x8000)), kFogUnexplored);
    FogFullSprite = saved;
}

TEST(FogTileCacheGeneration, StepsInvalidateAndTheWrapClearsEveryEntry) {
    FogTileCache cache;
    cache.Fit(3, 4);
    EXPECT_EQ(cache.Cached(2, 3), -1) << "a fresh cache holds nothing";
    cache.Store(2, 3, 0x80DB);
    EXPECT_EQ(cache.Cached(2, 3), 0x80DB);
    cache.Advance();
    EXPECT_EQ(cache.Generation(), 512);
    EXPECT_EQ(cache.Cached(2, 3), -1);

    // Stored at generation 0, the entry would match again after 63 steps without the clear.
    cache.SetGeneration(0);
    cache.Store(1, 1, 0x55);
    for (int step = 1; step < 63; ++step) {
        cache.Advance();
        ASSERT_EQ(cache.Generation(), step * 512);
        ASSERT_EQ(cache.Cached(1, 1), -1);
        cache.Store(0, 0, 0x11);  // kept within the generation
        ASSERT_EQ(cache.Cached(0, 0), 0x11);
    }
    cache.Advance();
    EXPECT_EQ(cache.Generation(), 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(cache.Cached(r, c), -1) << r << ", " << c;
}

TEST(FogTileCacheGeneration, ResetMatchesNothingAndWrapsOnTheNextStep) {
    FogTileCache cache;
    cache.Fit(2, 2);
    cache.Advance();
    cache.Store(0, 1, 0x22);
    cache.ResetGeneration();
    // The cleared entries carry the reset value itself.
    cache.Store(1, 1, 0x33);
    EXPECT_EQ(cache.Cached(1, 1), -1);
    EXPECT_EQ(cache.Cached(0, 1), -1);
    cache.Advance();
    EXPECT_EQ(cache.Generation(), 0);
    EXPECT_EQ(cache.Cached(0, 1), -1);
    EXPECT_EQ(cache.Cached(1, 1), -1);
    // A generation set beyond the wrap point wraps as well.
    cache.SetGeneration(0x7E00 + 512);
    cache.Advance();
    EXPECT_EQ(cache.Generation(), 0);
}

TEST(FogTileCacheGeneration, MarkStaleForcesARecompute) {
    FogTileCache cache;
    cache.Fit(1, 1);
    for (int generation = 0; generation < 3; ++generation) {
        cache.Store(0, 0, 0x44);
        cache.MarkStale(0, 0);
        EXPECT_EQ(cache.Cached(0, 0), -1) << generation;
        cache.Advance();
    }
}

}  // namespace
