// Slope drawers, the slope builder and the slope textures, over a small archive of a ground
// diamond and slope sprites drawn in code.
#include "map/slope_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/sprite_binding.h"
#include "engine/raster/raster.h"
#include "engine/sprite/gia_writer.h"
#include "engine/sprite/sprite_manager.h"
#include "map/map_grid.h"
#include "map/texture_atlas.h"
#include "tests/engine/sprite/sprite_archive_fixture.h"
#include "tests/harness/test_folder.h"
#include "tests/map/slope_scene.h"

namespace kl::test {
namespace {

// A target of kTargetWidth x kTargetHeight with the raster state pointed at it.
struct Target {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(kTargetWidth) * kTargetHeight, kBackground);
    Target() {
        CSetVideoAdr(pixels.data());
        CSetWidthHeight(kPitch, kTargetHeight);
        CSetWindow(0, 0, kTargetWidth, kTargetHeight);
        CSetZ(nullptr);
    }
    uint16_t At(int x, int y) const { return pixels[size_t(y) * kTargetWidth + x]; }
};

// The map point (x, y) drawn at the target's (x + kOx, y + kOy).
constexpr int kOx = 40;
constexpr int kOy = 200;

// Draws the slope of every cell of the map (no ground), cell by cell as the view does.
void DrawSlopes(const MapGrid& map, const SPRITE_GEOMETRY* ground, uint8_t fog_state = 0) {
    for (int r = 0; r < map.rows(); ++r)
        for (int c = 0; c < map.cols(); ++c) {
            const SLOPE_DRAW_RECORD record =
                MakeSlopeDrawRecord(r, c, 16 * (r + c) + kOx, 8 * (c - r) + kOy, fog_state, ground);
            DrawSlopeCell(map, record);
        }
}

// Whether the map point lies on the diamond of a cell inside the map.
bool OnMap(const MapGrid& map, int x, int y) {
    for (int r = 0; r < map.rows(); ++r)
        for (int c = 0; c < map.cols(); ++c)
            if (InDiamond(x - 16 * (r + c), y - (8 * (c - r) - 8))) return true;
    return false;
}

int LayerCount(const MapGrid& map, int row, int column) {
    const uint16_t n = map.Cell(row, column).slope;
    const SlopeSystem* d = map.slope_drawers.Find(n);
    return d == nullptr ? 0 : d->LayerSlots();
}

TEST(SlopeTextures, FamiliesFillTheTableInOrderWithTheirCopies) {
    SlopeScene scene(std::vector<SLOPE_ART>(2));
    EXPECT_EQ(scene.Prepared(), 8);
    const SLOPE_TEXTURE* t = scene.Manager().slope_textures;
    const uint16_t words[8] = {1, 1, 0x8001, 0x8001, 2, 2, 0x8002, 0x8002};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(t[i].sprite, words[i]) << i;
        EXPECT_NE(t[i].pixels, nullptr) << i;
        EXPECT_EQ(t[i].width, 64);
        EXPECT_EQ(t[i].height, 32);
    }
    EXPECT_EQ(t[8].pixels, nullptr);
    EXPECT_EQ(SlopeTexturePitch, kPitch);
    EXPECT_EQ(FindSlopeTexture(scene.Manager(), 2), 4);
    EXPECT_EQ(FindSlopeTexture(scene.Manager(), 0x8002), 6);
    EXPECT_EQ(FindSlopeTexture(scene.Manager(), 0x4002), 4);  // the rising bit does not count
    EXPECT_EQ(FindSlopeTexture(scene.Manager(), 3), -1);
    // The mirrored copy is the plain one reversed.
    const int stride = SlopeTexturePitch / 2;
    for (int x = 0; x < 64; ++x) EXPECT_EQ(t[2].pixels[5 * stride + x], t[0].pixels[5 * stride + 63 - x]);
}

TEST(SlopeTextures, RisingFamiliesTakeTwoEntriesAndTheTableStopsAtItsEnd) {
    SlopeScene rising(std::vector<SLOPE_ART>(2), 6);
    EXPECT_EQ(rising.Prepared(), 4);
    EXPECT_EQ(rising.Manager().slope_textures[2].sprite, 2);
    EXPECT_EQ(FindSlopeTexture(rising.Manager(), 0x8001), -1);  // no mirrored copies

    // 26 sprites of four entries: 25 fit the 100 entries, the last gets none.
    SlopeScene full(std::vector<SLOPE_ART>(26, SLOPE_ART{1, 1}));
    EXPECT_EQ(full.Prepared(), 100);
    EXPECT_EQ(FindSlopeTexture(full.Manager(), 25), 96);
    EXPECT_EQ(FindSlopeTexture(full.Manager(), 26), -1);
}

TEST(SlopeBuilder, CellsDrawTheSlopeExactlyAsTheSpriteLiesOnTheMap) {
    // padded: the textures in an atlas whose rows are longer than the target's.
    struct CASE {
        bool mirrored;
        int row, column;
        bool padded;
    };
    for (const CASE& k : {CASE{false, 3, 2, false}, CASE{true, 3, 2, false}, CASE{false, 0, 0, false},
                          CASE{false, 3, 2, true}, CASE{true, 3, 2, true}}) {
        SCOPED_TRACE(std::string(k.mirrored ? "mirrored" : "plain") + (k.padded ? ", padded" : ""));
        SlopeScene scene({{2, 3, 0, COVER::kAll}});
        std::unique_ptr<TextureAtlas> padded;
        if (k.padded) {
            padded = std::make_unique<TextureAtlas>(512, TextureAtlas::PagePitchFor(kPitch));
            ASSERT_EQ(PrepareSlopeTextures(scene.Manager(), *padded), scene.Prepared());
            ASSERT_NE(SlopeTexturePitch, kPitch);
        }
        const uint16_t word = static_cast<uint16_t>(1 | (k.mirrored ? kSlopeMirrored : 0));
        auto map = scene.Map(8, 8, {{uint16_t(k.row), uint16_t(k.column), word}});
        BuildSlopes(*map, scene.Manager());
        ASSERT_TRUE(map->slope_drawers.built);
        Target target;
        DrawSlopes(*map, scene.Ground());

        // Where the texture lies on the map: the sprite's anchor at the cell, or, mirrored,
        // from the far side of its footprint.
        const Sprite& s = *scene.Manager().GetSprite(1);
        int x = 16 * (k.row + k.column) - s.geometry.anchor_x;
        int e = k.row;
        if (k.mirrored) {
            e = k.row + s.footprint_columns - s.footprint_rows;
            x = 32 * s.footprint_rows + s.geometry.anchor_x + 16 * (k.column + e) - s.Width() - 2;
        }
        const int y = 8 * (k.column - e) - s.geometry.lift - s.geometry.anchor_y;
        const SLOPE_TEXTURE& t = scene.Manager().slope_textures[k.mirrored ? 2 : 0];
        int drawn = 0;
        for (int ty = 0; ty < kTargetHeight; ++ty)
            for (int tx = 0; tx < kTargetWidth; ++tx) {
                const int mx = tx - kOx, my = ty - kOy;
                const int u = mx - x, v = my - y;
                uint16_t expected = kBackground;
                if (u >= 0 && v >= 0 && u < t.width && v < t.height && OnMap(*map, mx, my)) {
                    const uint16_t texel = t.pixels[size_t(v) * (SlopeTexturePitch / 2) + u];
                    if (texel != kTransparentColour) expected = texel;
                }
                ASSERT_EQ(target.At(tx, ty), expected) << tx << ", " << ty;
                drawn += expected != kBackground;
            }
        EXPECT_GT(drawn, 1000);
    }
}

TEST(SlopeBuilder, TransparentTexelsMakeNoDrawer) {
    // The left half of the sprite is opaque: cells under the right half get nothing.
    SlopeScene scene({{2, 2, 0, COVER::kLeftHalf}, {2, 2, 0, COVER::kNothing}});
    auto map = scene.Map(8, 8, {{4, 2, 1}, {1, 5, 2}});
    BuildSlopes(*map, scene.Manager());
    // Sprite 1 at (4, 2): image x 96 .. 159; the left half ends at 127. Cell (4, 2) spans x 96 ..
    // 127, cell (5, 3) x 128 .. 159.
    EXPECT_NE(map->Cell(4, 2).slope, kNoSlope);
    EXPECT_EQ(map->Cell(5, 3).slope, kNoSlope);
    // Sprite 2 is empty: none of its cells has a drawer.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            if (map->Cell(r, c).slope == kNoSlope) continue;
            const int x = 16 * (r + c);
            EXPECT_LT(x, 128) << r << ", " << c;
        }
    // Every drawer number indexes the arrays.
    EXPECT_EQ(map->slope_drawers.Count(), map->slope_drawers.one.size());
}

TEST(SlopeBuilder, ACellCoveredByFiveSlopesKeepsTheLastFour) {
    // Five 3 x 3 slopes, each opaque over its whole rectangle, all covering cell (4, 4).
    std::vector<SLOPE_ART> arts;
    for (int i = 0; i < 5; ++i) arts.push_back({3, 3, 0, COVER::kAll, 1 + i});
    SlopeScene scene(arts);
    // Collected rows from the last, columns from the first: the order below.
    const std::vector<SLOPE_CELL> slopes = {{4, 3, 1}, {4, 4, 2}, {3, 3, 3}, {3, 4, 4}, {2, 4, 5}};
    auto map = scene.Map(10, 10, slopes);
    BuildSlopes(*map, scene.Manager());
    const MAP_CELL& cell = map->Cell(4, 4);
    ASSERT_EQ(LayerCount(*map, 4, 4), 4);
    const SlopeSystem* d = map->slope_drawers.Find(cell.slope);
    const uint8_t expected[4] = {4, 8, 12, 16};  // sprites 2 .. 5, four entries each
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d->Layer(i)->layer, expected[i]) << i;
    EXPECT_EQ(cell.ground & kGroundCovered, kGroundCovered);
    // Numbers: one-layer drawers first, then two, three and four layers.
    const size_t before = map->slope_drawers.one.size() + map->slope_drawers.two.size() + map->slope_drawers.three.size();
    EXPECT_GE(cell.slope, before);
    EXPECT_LT(cell.slope, map->slope_drawers.Count());
}

TEST(SlopeBuilder, HiddenGroundIsMarkedAndItsSingleLayerDrawnInPlaceOfIt) {
    SlopeScene scene({{3, 3, 0, COVER::kAll}});
    auto map = scene.Map(8, 8, {{2, 2, 1}});
    BuildSlopes(*map, scene.Manager());
    // Inside the rectangle the ground is hidden; at the texture's edge it still shows.
    EXPECT_EQ(map->Cell(2, 2).ground, kGroundCovered);
    ASSERT_EQ(LayerCount(*map, 2, 2), 1);
    EXPECT_EQ(map->Cell(4, 4).ground, kGroundCovered);
    // Cell (1, 2) lies half outside the rectangle's left edge.
    EXPECT_EQ(map->Cell(1, 2).ground & kGroundCovered, 0);
    EXPECT_NE(map->Cell(1, 2).slope, kNoSlope);

    // The covered cell's layer is handed over as a ground (no clip), the texel under the
    // ground image's corner for the fog state: the darkened entry outside state 0.
    struct CALL {
        const uint16_t* source = nullptr;
        bool clipped = true;
        int calls = 0;
    } call;
    for (uint8_t fog : {uint8_t{0}, uint8_t{2}}) {
        call = CALL{};
        SLOPE_DRAW_RECORD record = MakeSlopeDrawRecord(2, 2, 100, 100, fog, scene.Ground());
        record.context = &call;
        record.draw_layer = [](const SLOPE_DRAW_RECORD& r, const uint16_t* source, const CLIP_RECT* clip) {
            auto* c = static_cast<CALL*>(r.context);
            c->source = source;
            c->clipped = clip != nullptr;
            ++c->calls;
        };
        EXPECT_TRUE(DrawSlopeCell(*map, record));
        EXPECT_EQ(call.calls, 1);
        EXPECT_FALSE(call.clipped);
        const SlopeSystem& d = *map->slope_drawers.Find(map->Cell(2, 2).slope);
        const SLOPE_TEXTURE& t = scene.Manager().slope_textures[fog == 0 ? 0 : 1];
        EXPECT_EQ(call.source, t.pixels + d.layer1.dy * (SlopeTexturePitch / 2) + d.layer1.dx);
        // Texture top-left on the map (64, -24); the ground image of cell (2, 2) at (64, -8).
        EXPECT_EQ(d.layer1.dx, 0);
        EXPECT_EQ(d.layer1.dy, 16);
        CLIP_RECT rect;
        EXPECT_EQ(d.GetSource(record, rect), call.source);
        EXPECT_EQ(rect.x, record.image_x);
        EXPECT_EQ(rect.y, record.image_y - 16);
        EXPECT_EQ(rect.width, 96);
        EXPECT_EQ(rect.height, 48);
    }
}

TEST(SlopeBuilder, CellsWithoutDrawersAndUnbuiltMapsDrawNothing) {
    SlopeScene scene({{2, 2}});
    auto map = scene.Map(8, 8, {{2, 2, 1}});
    Target target;
    // Before building the slope fields hold words, not drawer numbers.
    const SLOPE_DRAW_RECORD record = MakeSlopeDrawRecord(2, 2, 100, 100, 0, scene.Ground());
    EXPECT_FALSE(DrawSlopeCell(*map, record));
    BuildSlopes(*map, scene.Manager());
    EXPECT_FALSE(DrawSlopeCell(*map, MakeSlopeDrawRecord(7, 0, 100, 100, 0, scene.Ground())));
    EXPECT_FALSE(DrawSlopeCell(*map, MakeSlopeDrawRecord(-1, 0, 100, 100, 0, scene.Ground())));
    for (uint16_t p : target.pixels) ASSERT_EQ(p, kBackground);
    EXPECT_TRUE(DrawSlopeCell(*map, record));
}

TEST(SlopeBuilder, SlopesWithoutTexturesAreNoSlopes) {
    // Sprite 2 is bound to family 3, which gets no entries; a word past the sprites has none.
    SlopeScene scene({{2, 2}, {2, 2}});
    SlopeFamilies[0] = {1, 1};
    SlopeFamilies[3] = {2, 1};
    TextureAtlas atlas(512, kPitch);
    PrepareSlopeTextures(scene.Manager(), atlas);
    auto map = scene.Map(8, 8, {{2, 2, 2}, {5, 5, 0x3000}, {6, 1, 0x4002}});
    BuildSlopes(*map, scene.Manager());
    EXPECT_EQ(map->slope_drawers.Count(), 0u);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(map->Cell(r, c).slope, kNoSlope);
            EXPECT_EQ(map->Cell(r, c).ground, 0);
        }
}

TEST(SlopeBuilder, MoreSlopedCellsThanTheListHoldsAreLeftOutWithALine) {
    SlopeScene scene({{1, 1}});
    std::vector<SLOPE_CELL> slopes;
    for (int r = 0; r < 72; ++r)
        for (int c = 0; c < 70; ++c) slopes.push_back({uint16_t(r), uint16_t(c), 1});
    auto map = scene.Map(72, 70, slopes);
    ErrorLines lines;
    BuildSlopes(*map, scene.Manager());
    ASSERT_EQ(lines.Count(), 1u);
    EXPECT_NE(ErrorLines::Lines()[0].find(" 40 "), std::string::npos);
    // Rows are collected from the last: the 40 cells left out are the first ones of row 0.
    int with = 0;
    for (int r = 0; r < 72; ++r)
        for (int c = 0; c < 70; ++c) with += map->Cell(r, c).slope != kNoSlope;
    EXPECT_GE(with, kMaxSlopeCells);
    // A cell left out keeps only the layer its collected neighbour spreads over it.
    EXPECT_EQ(LayerCount(*map, 0, 69), 1);
    EXPECT_EQ(map->Cell(0, 69).ground & kGroundCovered, 0);
    EXPECT_GE(LayerCount(*map, 0, 0), 3);
}

TEST(SlopeBuilder, BuildingAgainGivesTheSameDrawers) {
    std::vector<SLOPE_ART> arts;
    for (int i = 0; i < 3; ++i) arts.push_back({2 + i % 2, 2, 8 * i, COVER::kAll, 1 + i});
    SlopeScene scene(arts);
    auto map = scene.Map(12, 12, {{3, 3, 1}, {4, 4, 0x8002}, {5, 3, 3}, {8, 8, 0x4001}});
    BuildSlopes(*map, scene.Manager());
    std::vector<MAP_CELL> first;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) first.push_back(map->Cell(r, c));
    const size_t counts[4] = {map->slope_drawers.one.size(), map->slope_drawers.two.size(),
                              map->slope_drawers.three.size(), map->slope_drawers.four.size()};
    EXPECT_GT(counts[1], 0u);
    BuildSlopes(*map, scene.Manager());
    size_t i = 0;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) EXPECT_EQ(map->Cell(r, c), first[i++]) << r << ", " << c;
    EXPECT_EQ(map->slope_drawers.two.size(), counts[1]);
    EXPECT_EQ(map->slope_pool, nullptr);
}

}  // namespace
}  // namespace kl::test
