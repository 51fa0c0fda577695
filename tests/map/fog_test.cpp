/*
 * Checks how viewers move a half-cell from unexplored (0) to visible (2 and up) and down to
 * explored (1), and how that becomes fog tiles, minimap calls and revealed objects. The first
 * tests need no map: they cover the neighbour mask, the state read from a tile number and the
 * generations of the tile cache. The others change a player's counts on a small map and, for the
 * viewing side, the fog grid; tiles come through a cache that shows a change only after
 * RefreshFog. Base sprite, hooks and cache generation are globals, so the fixture sets and
 * restores them.
 */
#include "map/fog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "data/game_config.h"
#include "data/minimap_marks.h"
#include "data/sprite_binding.h"
#include "map/map_grid.h"
#include "tests/map/object_sprites.h"

namespace {

// Neighbour values in bit order: up-left, left, down-left, up, down, up-right, right,
// down-right.
struct MASK_CASE {
    const char* name;
    // 0 is unexplored, 1 explored but not visible now, 2 or more visible. The neighbours use the
    // same scale.
    uint16_t value;
    uint16_t neighbours[8];
    // The low byte has one bit for each neighbour; bit 15 marks the half-cell itself as
    // unexplored.
    uint16_t bits;
};

// A visible half-cell has all of 0xFF except for neighbours that are not visible: a corner costs
// its own bit, a side costs its bit and the two corners next to it. Up hidden clears bits 3, 0 and
// 5, so 0xFF - 0x29 = 0xD6. An explored half-cell gives 0 even with visible neighbours.
TEST(FogTileBits, FollowTheNeighbours) {
    // For an unexplored half-cell, explored or visible neighbours set bits instead. A side sets
    // its own bit, its two corners and the two sides beyond them; a corner sets its own bit and
    // the two sides that meet there. Up-left gives 0x0B and down-right 0xD0, together 0xDB, and
    // bit 15 makes it 0x80DB.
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

// A tile number is FogFullSprite plus the mask bits, so the state can be read back from it: bit 15
// means unexplored whatever the low bits are, the bare base means explored, and anything else
// counts as visible.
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

// Generations step by 512 from 0 to 62 * 512 = 31744. They use bits 9 to 14 and leave the low byte
// and bit 15 free for tile bits. An entry counts only in the generation it was stored in, so one
// Advance outdates the whole cache; -1 means there is nothing usable.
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
    // Steps 1 to 62 stay below the wrap. The 63rd, after the loop, would reach 63 * 512 = 0x7E00
    // and goes to 0 instead.
    for (int step = 1; step < 63; ++step) {
        cache.Advance();
        ASSERT_EQ(cache.Generation(), step * 512);
        ASSERT_EQ(cache.Cached(1, 1), -1);
        cache.Store(0, 0, 0x11);  // kept within the generation
        ASSERT_EQ(cache.Cached(0, 0), 0x11);
    }
    cache.Advance();
    EXPECT_EQ(cache.Generation(), 0);
    // Both (1, 1) and the earlier (2, 3) were stored at generation 0 and would count as current
    // again if the wrap left them in place.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(cache.Cached(r, c), -1) << r << ", " << c;
}

// The reset value lies outside the normal run of generations. While it is set, even an entry just
// stored is not found, so tiles are recomputed until the next Advance goes to 0.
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
    // Tried in three generations, because a stale mark tied to one fixed generation would pass for
    // a current entry in that one.
    for (int generation = 0; generation < 3; ++generation) {
        cache.Store(0, 0, 0x44);
        cache.MarkStale(0, 0);
        EXPECT_EQ(cache.Cached(0, 0), -1) << generation;
        cache.Advance();
    }
}

}  // namespace

namespace {

// A 16 x 16 map (8 x 8 half-cells) whose viewing side is player 0, with the hooks recorded.
class Fog : public testing::Test {
protected:
    // One recorded hook call: row, column, then the new value of a half-cell or the sprite of an
    // object. For half-cells shown is just false.
    struct CALL {
        int a, b, c;
        bool shown;
        bool operator==(const CALL&) const = default;
    };

    // Saves the globals before overwriting them. Bit 0 of the mask makes player 0 the only viewing
    // player, and the base of 2000 lets expected tiles be written as 2000 plus mask bits.
    Fog() : map_(16, 16, MAP_VIEW_SETUP{}) {
        saved_players_ = FogViewingPlayers;
        saved_hooks_ = FogHooks;
        saved_base_ = FogFullSprite;
        saved_generation_ = FogCacheGeneration;
        FogViewingPlayers = 0x01;
        FogFullSprite = 2000;
        FogCacheGeneration = 0;
        HalfCellCalls().clear();
        ObjectCalls().clear();
        InvalidateCount() = 0;
        // The hooks capture nothing and so can't reach the fixture. They record into function
        // statics, which outlive a test and are therefore emptied above.
        FogHooks.minimap_half_cell = [](MapGrid&, int r, int c, int value) {
            HalfCellCalls().push_back({r, c, value, false});
        };
        FogHooks.minimap_object = [](MapGrid&, int r, int c, int sprite, bool shown) {
            ObjectCalls().push_back({r, c, sprite, shown});
        };
        FogHooks.invalidate_view = [](MapGrid&) { ++InvalidateCount(); };
    }
    ~Fog() override {
        FogViewingPlayers = saved_players_;
        FogHooks = saved_hooks_;
        FogFullSprite = saved_base_;
        FogCacheGeneration = saved_generation_;
    }

    static std::vector<CALL>& HalfCellCalls() {
        static std::vector<CALL> calls;
        return calls;
    }
    static std::vector<CALL>& ObjectCalls() {
        static std::vector<CALL> calls;
        return calls;
    }
    static int& InvalidateCount() {
        static int count = 0;
        return count;
    }

    // Every layer the viewers touch, for before-and-after comparisons.
    std::vector<uint32_t> Layers() const {
        // Packs 64 half-cells per player slot, visibility above detection, then 10 x 10 fog
        // values. The fog grid has a frame one half-cell wide, so its indexes run from -1 to 8,
        // and comparing the frame too catches a write just past the edge.
        std::vector<uint32_t> out;
        for (int p = 0; p < kMapPlayerSlots; ++p)
            for (int r = 0; r < map_.half_rows(); ++r)
                for (int c = 0; c < map_.half_cols(); ++c)
                    out.push_back(map_.Visibility(p, r, c) << 8 | map_.Detection(p, r, c));
        for (int r = -1; r <= map_.half_rows(); ++r)
            for (int c = -1; c <= map_.half_cols(); ++c) out.push_back(map_.Fog(r, c));
        return out;
    }

    MapGrid map_;
    uint8_t saved_players_ = 0;
    FOG_HOOKS saved_hooks_;
    int32_t saved_base_ = 0;
    uint16_t saved_generation_ = 0;
};

// The first viewer raises a half-cell to 2, each further one adds 1, and taking the last away
// leaves 1, not 0. So 1 must remain wherever a viewer of that player ever reached.
TEST_F(Fog, SightAddedThenRemovedLeavesWhatItCoveredAt1AndTheRestAt0) {
    // A fixed seed gives the same shapes on every run: offsets within a circle of radius 3, with
    // about one in four dropped.
    std::mt19937 random(7);
    // A few round and ragged shapes, some reaching off the map.
    std::vector<SIGHT_OFFSETS> sights(4);
    for (SIGHT_OFFSETS& s : sights)
        for (int dr = -3; dr <= 3; ++dr)
            for (int dc = -3; dc <= 3; ++dc)
                if (dr * dr + dc * dc <= 9 && random() % 4 != 0)
                    s.offsets.push_back({int16_t(dr), int16_t(dc)});
    struct VIEWER {
        int player, row, column, sight;
        bool detects;
    };
    const VIEWER viewers[] = {
        {0, 2, 2, 0, true}, {0, 3, 3, 1, false}, {1, 0, 7, 2, true},
        {0, 7, 0, 3, true}, {3, 5, 5, 1, true},  {0, 2, 3, 0, false},
    };
    // The expected result comes from the offsets alone, not from the counts. fog_covered follows
    // only player 0, the viewing side.
    std::vector<bool> covered[kMapPlayerSlots];
    std::vector<bool> fog_covered(64, false);
    for (auto& c : covered) c.assign(64, false);
    for (const VIEWER& v : viewers) {
        AddSight(map_, v.player, sights[v.sight], v.row, v.column, v.detects);
        for (const SIGHT_OFFSET& o : sights[v.sight].offsets) {
            const int r = v.row + o.half_row, c = v.column + o.half_column;
            if (!map_.InHalfMap(r, c)) continue;
            covered[v.player][r * 8 + c] = true;
            if (v.player == 0) fog_covered[r * 8 + c] = true;
        }
    }
    // A single viewer gives 2, so more than 2 proves that sights overlap here and that the
    // removals have to count down.
    EXPECT_GT(map_.Visibility(0, 2, 2), 2);
    EXPECT_GT(map_.Detection(0, 2, 2), 0);
    for (const VIEWER& v : viewers)
        RemoveSight(map_, v.player, sights[v.sight], v.row, v.column, v.detects);

    for (int p = 0; p < kMapPlayerSlots; ++p)
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                ASSERT_EQ(map_.Visibility(p, r, c), covered[p][r * 8 + c] ? 1 : 0)
                    << p << ": " << r << ", " << c;
                ASSERT_EQ(map_.Detection(p, r, c), 0) << p << ": " << r << ", " << c;
            }
    for (int r = -1; r <= 8; ++r)
        for (int c = -1; c <= 8; ++c) {
            const bool inside = r >= 0 && c >= 0 && r < 8 && c < 8;
            ASSERT_EQ(map_.Fog(r, c), inside && fog_covered[r * 8 + c] ? 1 : 0) << r << ", " << c;
        }
}

// The count goes 2, 3, 2, 1. The minimap hook fires when the half-cell becomes visible and when it
// stops being visible, not between 2 and 3, so four changes make two calls.
TEST_F(Fog, HalfCellSeenByTwoStaysVisibleUntilBothGo) {
    EXPECT_TRUE(AddViewer(map_, 0, 4, 4, false));
    EXPECT_TRUE(AddViewer(map_, 0, 4, 4, false));
    EXPECT_EQ(map_.Visibility(0, 4, 4), 3);
    EXPECT_EQ(map_.Fog(4, 4), 3);
    EXPECT_EQ(HalfCellCalls(), (std::vector<CALL>{{4, 4, 2, false}}));
    EXPECT_TRUE(RemoveViewer(map_, 0, 4, 4, false));
    EXPECT_EQ(map_.Fog(4, 4), 2);
    EXPECT_EQ(GetFogTileState(GetFogTile(map_, 4, 4)), kFogExplored)
        << "visible, but no neighbour is: the full shadow mask";
    EXPECT_TRUE(RemoveViewer(map_, 0, 4, 4, false));
    EXPECT_EQ(map_.Visibility(0, 4, 4), 1);
    EXPECT_EQ(map_.Fog(4, 4), 1);
    EXPECT_EQ(HalfCellCalls(), (std::vector<CALL>{{4, 4, 2, false}, {4, 4, 1, false}}));
    // The refresh makes the tile be computed again from the value 1. It is the base as before,
    // since a lone visible half-cell and an explored one both have no mask bits.
    RefreshFog(map_);
    EXPECT_EQ(GetFogTile(map_, 4, 4), FogFullSprite);
}

// The return value tells whether the call counted. At 1 or 0 there is no viewer to take away, and
// lowering the count further would turn explored land back to unexplored or run below zero.
TEST_F(Fog, RemovalsAtRestAndViewersOffTheMapChangeNothing) {
    AddViewer(map_, 2, 1, 1, false);
    RemoveViewer(map_, 2, 1, 1, false);
    AddViewer(map_, 0, 6, 6, false);
    const std::vector<uint32_t> before = Layers();
    struct CASE {
        int player, row, column;
        bool detects;
    };
    const CASE removals[] = {
        {2, 1, 1, false},  // at 1
        {2, 1, 1, true},
        {0, 0, 0, false},  // at 0
        {5, 7, 7, true},
        {0, -1, 0, false}, {0, 0, -1, true}, {0, 8, 0, false}, {0, 0, 8, true},
        {-1, 1, 1, false}, {8, 1, 1, false}, {99, 1, 1, true},
    };
    for (const CASE& c : removals) {
        EXPECT_FALSE(RemoveViewer(map_, c.player, c.row, c.column, c.detects))
            << c.player << ": " << c.row << ", " << c.column;
    }
    // Half-rows and half-columns run from 0 to 7, so 8 is the first bad index; player 8 is refused
    // as well.
    const CASE additions[] = {
        {0, -1, 3, true}, {0, 3, -1, true}, {0, 8, 3, true}, {0, 3, 8, true},
        {0, 1000000, 0, true}, {-1, 2, 2, true}, {8, 2, 2, true},
    };
    for (const CASE& c : additions) {
        EXPECT_FALSE(AddViewer(map_, c.player, c.row, c.column, c.detects))
            << c.player << ": " << c.row << ", " << c.column;
    }
    EXPECT_EQ(Layers(), before);

    // The detection floor is 0: a detecting removal of a viewer that did not detect.
    AddViewer(map_, 0, 6, 6, false);
    // Visibility goes from 3 to 2 while detection stays at 0: the two counts are lowered
    // separately.
    EXPECT_TRUE(RemoveViewer(map_, 0, 6, 6, true));
    EXPECT_EQ(map_.Detection(0, 6, 6), 0);
    EXPECT_EQ(map_.Visibility(0, 6, 6), 2);
}

TEST_F(Fog, OtherPlayersCountButLeaveTheFogGridAlone) {
    AddViewer(map_, 1, 3, 3, true);
    EXPECT_EQ(map_.Visibility(1, 3, 3), 2);
    EXPECT_EQ(map_.Detection(1, 3, 3), 1);
    EXPECT_EQ(map_.Fog(3, 3), 0);
    // IsSeenByTeam takes cell coordinates and a mask with one bit per player. Cells 6 and 7 both
    // lie in half-cell 3, and 0x02 is player 1. 0x06 passes too, as one seeing player in the mask
    // is enough. Cell 8 is already in half-cell 4.
    EXPECT_TRUE(IsSeenByTeam(6, 0x02, 7, map_));
    EXPECT_TRUE(IsSeenByTeam(7, 0x06, 6, map_));
    EXPECT_FALSE(IsSeenByTeam(6, 0x01, 7, map_));
    EXPECT_FALSE(IsSeenByTeam(8, 0x02, 7, map_));
    EXPECT_FALSE(IsSeenByTeam(-1, 0xFF, 7, map_));
    RemoveViewer(map_, 1, 3, 3, true);
    EXPECT_FALSE(IsSeenByTeam(6, 0x02, 7, map_));
    EXPECT_TRUE(HalfCellCalls().empty());
}

// GetFogTile takes the column before the row, the reverse of AddViewer: (3, 1) below is column 3,
// row 1.
TEST_F(Fog, TilesAreCachedUntilTheRefresh) {
    // A block of 3 x 3 visible half-cells in the corner; the frame counts as unexplored.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) AddViewer(map_, 0, r, c, false);
    // Written straight into the fog grid, so no player's count changes with it.
    map_.Fog(5, 5) = 1;
    const uint16_t base = 2000;
    EXPECT_EQ(GetFogTile(map_, 1, 1), base + 0xFF);
    // Up and left lie in the frame. Up costs bits 0, 3 and 5, left costs 0, 1 and 2, which leaves
    // 4, 6 and 7: 0xD0.
    EXPECT_EQ(GetFogTile(map_, 0, 0), base + 0xD0) << "only down, right, down-right visible";
    EXPECT_EQ(GetFogTile(map_, 3, 1), base + 0x8000 + 0x1F)
        << "unexplored right of the block: up-left, left, down-left explored";
    EXPECT_EQ(GetFogTile(map_, 5, 4), base + 0x8000 + 0xD6) << "above an explored half-cell";
    EXPECT_EQ(GetFogTile(map_, 7, 7), base + 0x8000);
    EXPECT_EQ(GetFogTile(map_, 8, 0), base + 0x8000) << "off the map";

    // A change shows only after the refresh, which also asks the view to compare.
    RemoveViewer(map_, 0, 1, 1, false);
    EXPECT_EQ(GetFogTile(map_, 1, 1), base + 0xFF);
    RefreshFog(map_, true);
    EXPECT_EQ(InvalidateCount(), 0) << "the fog-only pass of a full redraw";
    EXPECT_EQ(GetFogTile(map_, 1, 1), base);
    // With (1, 1) hidden, bit 7 is missing as well as bit 5, and they take bit 6 along. Bit 4 for
    // down remains, 2000 + 0x10, which still reads as visible.
    EXPECT_EQ(GetFogTileState(GetFogTile(map_, 0, 0)), kFogVisible);
    AddViewer(map_, 0, 1, 1, false);
    RefreshFog(map_);
    EXPECT_EQ(InvalidateCount(), 1);
    EXPECT_EQ(GetFogTile(map_, 1, 1), base + 0xFF);

    // The map switch's reset: the next refresh wraps and nothing cached survives.
    RemoveViewer(map_, 0, 1, 1, false);
    FogCacheGeneration = kFogGenerationWrap;
    EXPECT_EQ(GetFogTile(map_, 1, 1), base) << "nothing matches the reset generation";
    RefreshFog(map_);
    EXPECT_EQ(FogCacheGeneration, 0);
    EXPECT_EQ(GetFogTile(map_, 1, 1), base);
}

// The one cache FogTiles serves maps of different sizes and is fitted again when a tile of a
// differently sized map is asked for. 2 x 520 cells make 1 x 260 half-cells.
TEST_F(Fog, CacheFollowsTheSizeOfTheMap) {
    MapGrid wide(2, 520, MAP_VIEW_SETUP{});
    AddViewer(wide, 0, 0, 258, false);
    AddViewer(wide, 0, 0, 259, false);
    // Bit 1 stays although bits 0 and 2 beside it are both gone; the rule that drops bit 6 has no
    // counterpart here.
    EXPECT_EQ(GetFogTile(wide, 259, 0), 2000 + 0x02) << "only the left neighbour is visible";
    EXPECT_EQ(FogTiles.HalfRows(), 1);
    EXPECT_EQ(FogTiles.HalfColumns(), 260);
    EXPECT_EQ(GetFogTile(map_, 0, 0), 2000 + 0x8000);
    EXPECT_EQ(FogTiles.HalfRows(), 8);
}

}  // namespace

namespace {

// These numbers are positions in the list that the FogReveal constructor gives to sprites_, so the
// two must keep the same order.
constexpr uint16_t kOldTree = 0;  // 2 x 2
constexpr uint16_t kNewTree = 1;  // 2 x 2
constexpr uint16_t kBush = 2;     // 1 x 1

class FogReveal : public Fog {
protected:
    FogReveal() : sprites_({{0x10, 2, 2}, {0x10, 2, 2}, {0x60, 1, 1}}) {}

    // Fills a footprint with what is remembered (seen_sprite), what really stands there
    // (object_sprite), or both. If only one is set, the two differ and the cells get kCellUnseen,
    // as a reveal expects.
    void Place(uint16_t sprite, int32_t row, int32_t column, int32_t rows, int32_t columns,
               bool seen, bool real) {
        for (int32_t r = row; r < row + rows; ++r)
            for (int32_t c = column; c < column + columns; ++c) {
                MAP_CELL& cell = map_.Cell(r, c);
                if (seen) cell.seen_sprite = sprite;
                if (real) cell.object_sprite = sprite;
                if (seen != real) cell.flags |= kCellUnseen;
            }
    }

    kl::test::ObjectSprites sprites_;
};

// A reveal handles whole objects. Only cell (3, 3) of the new tree lies in the half-cell that
// turns visible, yet its other three cells must be updated too, or a quarter of a tree would be
// remembered.
TEST_F(FogReveal, CutTreeGoesAndTheTreeOverlappingItComesWithIt) {
    // Remembered at (2, 2) but cut since; a new tree at (3, 3) overlaps where it stood.
    Place(kOldTree, 2, 2, 2, 2, true, false);
    Place(kNewTree, 3, 3, 2, 2, false, true);
    // A bush both remembered and there, in another half-cell: left alone.
    Place(kBush, 10, 10, 1, 1, true, true);

    AddViewer(map_, 0, 1, 1, false);  // cells 2..3 x 2..3
    for (int32_t r = 2; r <= 4; ++r)
        for (int32_t c = 2; c <= 4; ++c) {
            const MAP_CELL& cell = map_.Cell(r, c);
            EXPECT_EQ(cell.seen_sprite, cell.object_sprite) << r << ", " << c;
            EXPECT_EQ(cell.flags & kCellUnseen, 0) << r << ", " << c;
        }
    EXPECT_EQ(map_.Cell(2, 2).seen_sprite, kNoSprite);
    EXPECT_EQ(map_.Cell(4, 4).seen_sprite, kNewTree) << "revealed beyond the half-cell";
    // Each object is reported once, by its top-left cell, and the removal comes before the new
    // tree.
    EXPECT_EQ(ObjectCalls(), (std::vector<CALL>{{2, 2, kOldTree, false}, {3, 3, kNewTree, true}}));
    EXPECT_EQ(HalfCellCalls(), (std::vector<CALL>{{1, 1, 2, false}}));

    // Seen once, nothing more to reveal when it turns visible again.
    RemoveViewer(map_, 0, 1, 1, false);
    ObjectCalls().clear();
    AddViewer(map_, 0, 1, 1, false);
    EXPECT_TRUE(ObjectCalls().empty());
}

TEST_F(FogReveal, SpanModeBatchesTheRemovedObject) {
    Place(kOldTree, 2, 2, 2, 2, true, false);
    MINIMAP_MARK_BATCH batch;
    // With the graphics thread setting on and a batch present, the removal goes into the batch
    // instead of to the hook. Both globals are put back before the ASSERT, which could otherwise
    // leave the test with a pointer to the local batch.
    CURRENT_MINIMAP_MARKS = &batch;
    GAME_CONFIG.separateGraphicsThread = true;
    AddViewer(map_, 0, 1, 1, false);
    GAME_CONFIG.separateGraphicsThread = false;
    CURRENT_MINIMAP_MARKS = nullptr;
    ASSERT_EQ(batch.count, 1);
    EXPECT_EQ(batch.items[0].row, 2);
    EXPECT_EQ(batch.items[0].column, 2);
    EXPECT_EQ(batch.items[0].code, kMarkLandscapeRemoved);
    EXPECT_TRUE(ObjectCalls().empty()) << "the minimap waits for the batch";
    EXPECT_EQ(map_.Cell(2, 2).seen_sprite, kNoSprite);
}

TEST_F(FogReveal, UnseenCellWithoutObjectsOnlyLosesItsMark) {
    map_.Cell(6, 7).flags |= kCellUnseen;
    // The column comes first here as well: this is the cell at row 6, column 7.
    RevealObjectsAt(map_, 7, 6);
    EXPECT_EQ(map_.Cell(6, 7).flags & kCellUnseen, 0);
    EXPECT_TRUE(ObjectCalls().empty());
    RevealObjectsAt(map_, -1, 0);  // off the map: nothing
    RevealObjectsAt(map_, 0, 16);
}

// A footprint takes the best state among the half-cells it tests. The new tree at (1, 1) tests
// cells 1 to 2, which touch half-cells 0 and 1; (1, 1) is visible and decides the result, though
// the others are unexplored.
TEST_F(FogReveal, FootprintStatesTestTheirCellRange) {
    // Half-cell (1, 1) visible, (1, 2) explored; the rest unexplored.
    AddViewer(map_, 0, 1, 1, false);
    AddViewer(map_, 0, 1, 2, false);
    RemoveViewer(map_, 0, 1, 2, false);
    struct CASE {
        uint16_t sprite;
        int32_t row, column;
        int state;
    };
    const CASE cases[] = {
        {kBush, 2, 2, kFogVisible},
        {kBush, 3, 3, kFogVisible},
        {kBush, 2, 4, kFogExplored},
        {kBush, 2, 6, kFogUnexplored},
        {kNewTree, 2, 0, kFogUnexplored},  // columns 0 .. 0: half-column 0 only
        {kNewTree, 1, 1, kFogVisible},     // odd start: rows and columns 1 .. 2
        {kNewTree, 0, 4, kFogUnexplored},  // rows 0 .. 0
        {kNewTree, 3, 5, kFogExplored},    // odd column: 5 .. 6, half-columns 2 and 3
        {kNewTree, 15, 15, kFogUnexplored},
        {kNewTree, -5, -5, kFogUnexplored},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.sprite) + " at " + std::to_string(c.row) + ", " +
                     std::to_string(c.column));
        EXPECT_EQ(GetFootprintFogState(map_, c.sprite, c.row, c.column), c.state);
        // GetSeenObjectFogState is given no sprite, so the cell must hold it first; the clamp
        // keeps this write on the map for (-5, -5). For a remembered object, unexplored is
        // reported as explored.
        map_.Cell(std::clamp(c.row, 0, 15), std::clamp(c.column, 0, 15)).seen_sprite = c.sprite;
        EXPECT_EQ(GetSeenObjectFogState(map_, c.row, c.column),
                  c.state == kFogVisible ? kFogVisible : kFogExplored);
    }
    // Half the size is tested from the start cell. Size 4 from 1 tests cells 1 to 2 and touches
    // the visible half-cell; from 0 it tests 0 to 1 and misses it. An empty rectangle is not
    // visible.
    EXPECT_TRUE(IsRectVisible(map_, 2, 2, 2, 2));
    EXPECT_TRUE(IsRectVisible(map_, 4, 1, 1, 4)) << "cells 1 .. 2: half-cells 0 .. 1";
    EXPECT_FALSE(IsRectVisible(map_, 4, 0, 0, 4))
        << "cells 0 .. 1 only: the half-cell (1, 1) under the rest is not tested";
    EXPECT_FALSE(IsRectVisible(map_, 2, 0, 0, 2));
    EXPECT_FALSE(IsRectVisible(map_, 2, 2, 4, 2));
    EXPECT_FALSE(IsRectVisible(map_, 0, 2, 2, 0));
}

}  // namespace
