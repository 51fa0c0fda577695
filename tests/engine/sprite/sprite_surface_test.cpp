#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/raster/raster.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/sprite/sprite_surface.h"
#include "tests/engine/sprite/sprite_draw_fixture.h"

namespace kl::sprite_test {
namespace {

class SpriteSurfaceTest : public SpriteDrawFixture {
protected:
    void SetUp() override {
        SpriteDrawFixture::SetUp();
        // Row 0, column 3 of the gradations: halve every channel.
        shade_.resize(kShadeTableSize);
        for (int c = 0; c < kShadeTableSize; ++c) shade_[c] = static_cast<uint16_t>((c >> 1) & 0x3DEF);
        SHADE_TABLE table[kGradationRows * kGradationColumns] = {};
        table[3] = shade_.data();
        CSetGradations(table);
    }
    void TearDown() override {
        const SHADE_TABLE none[kGradationRows * kGradationColumns] = {};
        CSetGradations(none);
        SpriteDrawFixture::TearDown();
    }

    SpriteSurface& CacheOf(Sprite& sprite) {
        if (!sprite.cache) sprite.cache = std::make_unique<SpriteSurface>();
        return *sprite.cache;
    }

    // The frame surface with every pixel set to a colour no sprite pixel has.
    GSurface& Frame() {
        if (!manager_->frame_surface) EXPECT_TRUE(manager_->InitScreenSurfaces());
        Fill(*manager_->frame_surface, 0x1111);
        return *manager_->frame_surface;
    }

    std::vector<uint16_t> shade_;
};

TEST_F(SpriteSurfaceTest, ShadedAfterNormalKeepsThePatchList) {
    Sprite& ring = SpriteAt(kRing);
    SpriteSurface& cache = CacheOf(ring);
    ASSERT_TRUE(cache.Build(ring, false));
    EXPECT_EQ(ring.state, 3);
    // The two team corners: the first pixel, then 63 pixels on.
    EXPECT_EQ(cache.patches, (std::vector<uint32_t>{0, 63}));
    ASSERT_TRUE(cache.Build(ring, true));
    EXPECT_EQ(cache.patches, (std::vector<uint32_t>{0, 63}));
    EXPECT_EQ(PixelOf(*cache.shaded_surface, 1, 0) & 0x7FFF, shade_[Expected(kRing, 1, 0)]);
    cache.SetTeamColour(0x03E0, false);
    cache.SetTeamColour(0x03E0, true);
    EXPECT_EQ(PixelOf(*cache.normal_surface, 7, 7), 0x03E0);
    EXPECT_EQ(PixelOf(*cache.shaded_surface, 0, 0), shade_[0x03E0]);
    EXPECT_EQ(PixelOf(*cache.normal_surface, 1, 0) & 0x7FFF, Expected(kRing, 1, 0));
}

TEST_F(SpriteSurfaceTest, GetPixelAnswersTheTransparentColourOffTheImage) {
    Sprite& ring = SpriteAt(kRing);
    SpriteSurface& cache = CacheOf(ring);
    ASSERT_TRUE(cache.Build(ring, false));
    // Anchor at (50, 40): the image's top-left lands at (47, 33).
    const struct {
        int x, y;
        uint16_t want;
    } points[] = {{47, 34, Expected(kRing, 0, 1)},
                  {50, 36, kTransparentColour},   // the hole
                  {46, 34, kTransparentColour},   // left of the image
                  {55, 41, kTransparentColour}};  // beyond its corner
    for (const auto& p : points)
        EXPECT_EQ(cache.GetPixel(ring, 50, 40, p.x, p.y, false), p.want) << p.x << "," << p.y;
    EXPECT_EQ(cache.GetPixel(ring, 50, 40, 47, 34, true), kTransparentColour);  // not built
}

TEST_F(SpriteSurfaceTest, BlockGridStartsAtTheAnchorPhase) {
    Sprite& ring = SpriteAt(kRing);  // anchor x 3, anchor y + lift 7
    SpriteSurface& cache = CacheOf(ring);
    ASSERT_TRUE(cache.Build(ring, false));
    EXPECT_EQ(cache.phase_x, -3);
    EXPECT_EQ(cache.phase_y, -7);
    // Block columns start at -3 and 5, rows at -7 and 1: all four hold ring pixels.
    ASSERT_EQ(cache.blocks.size(), 4u);
    EXPECT_EQ(cache.block_runs, (std::vector<uint16_t>{2, 2}));
    std::map<std::pair<int, int>, uint64_t> masks;
    for (const auto& b : cache.blocks) masks[{b.column, b.row}] = uint64_t(b.high) << 32 | b.low;
    auto bit = [](int x, int y) { return uint64_t(1) << (8 * y + x); };
    // Surface pixel (0, 0) is block (0, 0) at row 7, column 3; pixel (0, 1) starts block row 1.
    EXPECT_TRUE(masks[{0, 0}] & bit(3, 7));
    EXPECT_TRUE(masks[{0, 1}] & bit(3, 0));
    EXPECT_TRUE(masks[{1, 1}] & bit(2, 6));  // pixel (7, 7)
    // Block columns -3 .. -1 lie off the surface and count as empty.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_FALSE(masks[{0, 0}] & bit(x, y));
            EXPECT_FALSE(masks[{0, 1}] & bit(x, y));
        }
    // Rows -7 .. -1 too, and the hole.
    EXPECT_EQ(masks[{0, 0}] & ~(uint64_t(0xFF) << 56), 0u);
    EXPECT_FALSE(masks[{0, 1}] & bit(5, 2));  // pixel (2, 3)
}

TEST_F(SpriteSurfaceTest, DrawsIntoTheFrameMirroredAndClipped) {
    GSurface& frame = Frame();
    Sprite& team = SpriteAt(kTeam);  // anchor 0, 6 x 4
    SpriteSurface& team_cache = CacheOf(team);
    ASSERT_TRUE(team_cache.Build(team, false));
    team_cache.SetTeamColour(0x4210, false);
    manager_->SetClipWindow(0, 0, 160, 120);
    team_cache.Draw(team, 20, 50, false, false);
    team_cache.Draw(team, 30, 50, false, true);
    manager_->GetPalette(0)[0] = 0x4210;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) {
            const uint16_t want = Expected(kTeam, c, r) == kTransparentColour ? 0x1111 : Expected(kTeam, c, r);
            EXPECT_EQ(PixelOf(frame, 50 + c, 20 + r), want) << c << "," << r;
            // Mirrored with anchor 0: columns x - width .. x - 1, the first at x - 1.
            EXPECT_EQ(PixelOf(frame, 49 - c, 30 + r), want) << c << "," << r;
        }
    EXPECT_EQ(PixelOf(frame, 50, 30), 0x1111);

    // Ring mirrored at x 50 covers 45 .. 52; a window from 50 cuts the last 5 columns.
    Fill(frame, 0x1111);
    Sprite& ring = SpriteAt(kRing);
    SpriteSurface& ring_cache = CacheOf(ring);
    ASSERT_TRUE(ring_cache.Build(ring, false));
    manager_->SetClipWindow(50, 0, 110, 120);
    ring_cache.Draw(ring, 40, 50, false, true);
    const int top = 40 - 5 - 2;
    for (int r = 0; r < 8; ++r)
        for (int x = 44; x < 54; ++x) {
            const int c = 52 - x;
            uint16_t want = 0x1111;
            if (x >= 50 && c >= 0 && c < 8 && Expected(kRing, c, r) != kTransparentColour)
                want = PixelOf(*ring_cache.normal_surface, c, r);
            EXPECT_EQ(PixelOf(frame, x, top + r), want) << x << "," << r;
        }
}

TEST_F(SpriteSurfaceTest, SlopeTexturesMakeFourEntries) {
    Sprite& ring = SpriteAt(kRing);
    std::vector<std::vector<uint16_t>> atlas;
    auto allocate = [&](GSurface& image) {
        atlas.emplace_back(image.GetPixels(), image.GetPixels() + image.GetWidth() * image.GetHeight());
        return atlas.back().data();
    };
    SLOPE_TEXTURE entries[4];
    ring.RenderSlopeTexture(3, entries, allocate);
    ASSERT_EQ(atlas.size(), 4u);
    const uint16_t number = kRing;
    const uint16_t numbers[4] = {number, number, uint16_t(number | 0x8000), uint16_t(number | 0x8000)};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(entries[k].sprite, numbers[k]);
        EXPECT_EQ(entries[k].width, 8);
        EXPECT_EQ(entries[k].height, 8);
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint16_t plain = atlas[0][y * 8 + x];
            const bool empty = plain == kTransparentColour;
            EXPECT_EQ(atlas[1][y * 8 + x], empty ? plain : shade_[plain]);
            EXPECT_EQ(atlas[2][y * 8 + 7 - x], plain);
            EXPECT_EQ(atlas[3][y * 8 + 7 - x], atlas[1][y * 8 + x]);
        }
    // Drawn next time from the archive again.
    EXPECT_EQ(ring.surface, nullptr);
    EXPECT_EQ(ring.state, 0);
}

}  // namespace
}  // namespace kl::sprite_test
