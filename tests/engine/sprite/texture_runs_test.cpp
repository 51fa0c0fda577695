/*
 * Converts sprites to their run forms, draws them off screen and compares the result with the
 * fixture's pictures. Tests of the encoding itself can decode the bytes with ReadRuns; drawing
 * tests can pair DrawAt, which clears the target and draws, with ExpectImage, which checks the
 * whole target. Run offsets hold for one screen pitch only, so LandscapePitch, target_ and the
 * drawing calls must agree on it; the rebasing test covers the change to another pitch.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/raster/raster.h"
#include "engine/raster/texture_runs.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface_kl.h"
#include "tests/engine/sprite/sprite_draw_fixture.h"

namespace kl::sprite_test {
namespace {

constexpr int kPitch = 1024;  // the screen pitch the runs are measured with

struct RUN {
    int n;
    int32_t offset;
};

// A run is a count byte, a signed four-byte offset stored low byte first and, unless only the
// shape is kept, two bytes per pixel. A count of 0 ends the list. Three pixels thus take 5 + 6 =
// 11 bytes as pixel runs and 5 as a shape.
std::vector<RUN> ReadRuns(const std::vector<uint8_t>& data, bool shape) {
    std::vector<RUN> runs;
    size_t pos = 0;
    while (pos + 5 <= data.size() && data[pos] != 0) {
        const int32_t offset = static_cast<int32_t>(uint32_t(data[pos + 1]) | uint32_t(data[pos + 2]) << 8 |
                                                    uint32_t(data[pos + 3]) << 16 |
                                                    uint32_t(data[pos + 4]) << 24);
        runs.push_back({data[pos], offset});
        pos += 5 + (shape ? 0 : 2 * size_t(data[pos]));
    }
    return runs;
}

class TextureRunsTest : public SpriteDrawFixture {
protected:
    void SetUp() override {
        SpriteDrawFixture::SetUp();
        LandscapePitch = kPitch;
        // kPitch counts bytes and a pixel has two, so the target is 512 pixels wide.
        ASSERT_TRUE(target_.Allocate(kPitch / 2, 64));
    }

    // Draws the sprite's anchor at (x, y) of the target, the clip window given, after filling
    // the target with the transparent colour.
    void DrawAt(Sprite& sprite, int mode, int x, int y, int clip_x = 0, int clip_width = kPitch / 2) {
        Fill(target_, kTransparentColour);
        CSetVideoAdr(target_.GetPixels());
        CSetWidthHeight(kPitch, target_.GetHeight());
        CSetWindow(clip_x, 0, clip_width, target_.GetHeight());
        // Modes 0 and 1 draw pixel runs plain and mirrored; 112 and 113 draw the shape plain and
        // mirrored in the colour set by CSetColor, which has to be called first.
        sprite.Draw(mode, x, y, 0);
    }

    // The target shows the sprite n with its top-left corner at (left, top), mirrored or not,
    // in the single colour when single is not 0, with nothing else drawn.
    void ExpectImage(int n, int left, int top, bool mirrored, uint16_t single = 0,
                     int clip_x = 0) {
        const PICTURE& p = pictures_[n];
        for (int y = 0; y < target_.GetHeight(); ++y)
            for (int x = 0; x < target_.GetWidth(); ++x) {
                // Mirrored, the rightmost screen column shows picture column 0: with width 8 and
                // left 35, x 42 gives 35 + 8 - 1 - 42 = 0 and x 35 gives 7.
                const int c = mirrored ? left + p.header.width - 1 - x : x - left;
                const int r = y - top;
                uint16_t want = kTransparentColour;
                // Only the left clip edge is modelled, so a clip window must reach past the right
                // side of the image.
                if (x >= clip_x && c >= 0 && r >= 0 && c < p.header.width && r < p.header.height) {
                    want = Expected(n, c, r);
                    if (single && want != kTransparentColour) want = single;
                }
                ASSERT_EQ(PixelOf(target_, x, y), want) << n << " at " << x << "," << y;
            }
    }

    GSurfaceKL target_;
};

TEST_F(TextureRunsTest, LongRowsSplitAt255WithoutAGap) {
    Sprite& wide = SpriteAt(kWide);
    wide.ConvertToPixelRuns(false);
    const std::vector<RUN> pixel = ReadRuns(wide.pixel_data, false);
    // Four runs are two rows of two: a count byte holds 255 at most, so 300 pixels become 255 +
    // 45.
    ASSERT_EQ(pixel.size(), 4u);
    EXPECT_EQ(pixel[0].n, 255);
    EXPECT_EQ(pixel[1].n, 45);
    // The 256th pixel starts the next run, measured from the column after an odd run less 1.
    EXPECT_EQ(pixel[1].offset, (255 - ReferenceColumnAfter(0, 255, false)) * 2);
    EXPECT_EQ(wide.geometry.form, kFormPixelRuns);
    EXPECT_EQ(wide.geometry.run_pitch, kPitch);
    DrawAt(wide, 0, 0, 0);
    ExpectImage(kWide, 0, 0, false);

    wide.ConvertToTexture(false, false);
    const std::vector<RUN> shape = ReadRuns(wide.pixel_data, true);
    ASSERT_EQ(shape.size(), 4u);
    EXPECT_EQ(shape[0].n, 255);
    EXPECT_EQ(shape[1].n, 45);
    EXPECT_EQ(shape[1].offset, (255 - ReferenceColumnAfter(0, 255, true)) * 2);
    CSetColor(0x7FFF);
    DrawAt(wide, 112, 0, 0);
    ExpectImage(kWide, 0, 0, false, 0x7FFF);
}

TEST_F(TextureRunsTest, BothRunFormsDrawTheRenderedImage) {
    for (int n : {kRing, kStone, kTeam}) {
        Sprite& sprite = SpriteAt(n);
        // A reference, so the expected position follows any change the conversion makes to the
        // geometry.
        const SPRITE_GEOMETRY& g = sprite.geometry;
        sprite.ConvertToPixelRuns(false);
        ASSERT_EQ(sprite.state, 2);
        DrawAt(sprite, 0, 40, 30);
        ExpectImage(n, 40 - g.anchor_x, 30 - g.anchor_y - g.lift, false);

        sprite.ConvertToTexture(false, false);
        CSetColor(0x001F);
        DrawAt(sprite, 112, 40, 30);
        ExpectImage(n, 40 - g.anchor_x, 30 - g.anchor_y - g.lift, false, 0x001F);
    }
}

TEST_F(TextureRunsTest, MirroredRunsDrawTheMirroredImageAndClip) {
    Sprite& ring = SpriteAt(kRing);
    ring.ConvertToPixelRuns(true);
    ASSERT_FALSE(ring.mirrored_runs.empty());
    const SPRITE_GEOMETRY& g = ring.geometry;
    // Mirrored, the image covers x + anchor x - width .. x + anchor x - 1.
    const int left = 40 + g.anchor_x - g.width;
    const int top = 30 - g.anchor_y - g.lift;
    DrawAt(ring, 1, 40, 30);
    ExpectImage(kRing, left, top, true);
    // Cuts the three leftmost screen columns, which are the last three picture columns when
    // mirrored.
    DrawAt(ring, 1, 40, 30, left + 3, 100);
    ExpectImage(kRing, left, top, true, 0, left + 3);

    ring.ConvertToTexture(false, true);
    CSetColor(0x7FFF);
    DrawAt(ring, 113, 40, 30, left + 5, 100);
    ExpectImage(kRing, left, top, true, 0x7FFF, left + 5);
}

TEST_F(TextureRunsTest, EdgeGivesEverySpanADarkPixelOnItsRight) {
    Sprite& team = SpriteAt(kTeam);
    team.ConvertToTexture(true, false);
    // The shape drawn in white: the gap at column 2 is part of it where a span ended there.
    GSurfaceKL surface;
    ASSERT_TRUE(surface.Allocate(6, 4));
    DrawSpriteOnSurface(ColourToColorRef(kTransparentColour), &surface, &team, 0, 0,
                        ColourToColorRef(0x7FFF), kNoColourRef);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // An index of 0 or more is an opaque picture pixel. Column 2 is the added edge, except
            // in row 3, where no span ends just before it.
            const bool opaque = pictures_[kTeam].At(x, y) >= 0 || (x == 2 && y != 3);
            EXPECT_EQ(PixelOf(surface, x, y), opaque ? 0x7FFF : kTransparentColour) << x << "," << y;
        }
}

TEST_F(TextureRunsTest, StageCopiesAreShorterAndSitLower) {
    Sprite& stone = SpriteAt(kStone);
    stone.landscape_kind = 0x20;
    stone.capacity = 100;
    manager_->LinkSpriteStages();
    ASSERT_EQ(manager_->GetSpriteCount(), kSpriteCount + 3);
    // Converting a copy converts the full-size entry and every copy with it.
    manager_->GetSprite(kSpriteCount + 1)->ConvertToPixelRuns(false);
    // Looked up again: linking added entries and may have moved the table, so stone is no longer
    // used.
    Sprite& full = SpriteAt(kStone);
    EXPECT_EQ(full.state, 2);
    const struct {
        int rows, anchor_y;
    } stages[] = {{14, 14}, {10, 11}, {6, 9}};  // 70, 50 and 30 percent of 20 rows
    for (int k = 0; k < 3; ++k) {
        Sprite& copy = *manager_->GetSprite(kSpriteCount + k);
        EXPECT_EQ(copy.state, 2);
        EXPECT_EQ(copy.geometry.anchor_y, stages[k].anchor_y);
        DrawAt(copy, 0, 40, 30);
        // The tops are 30 - 14 = 16, 19 and 21, so the copies fill rows 16 to 29, 19 to 28 and 21
        // to 26.
        const int top = 30 - copy.geometry.anchor_y;
        for (int y = 0; y < target_.GetHeight(); ++y) {
            const bool inside = y >= top && y < top + stages[k].rows;
            EXPECT_EQ(PixelOf(target_, 35, y) != kTransparentColour, inside) << k << " row " << y;
        }
    }
}

TEST_F(TextureRunsTest, TeamColourPatchesRewriteTheTeamPixels) {
    Sprite& team = SpriteAt(kTeam);
    // No conversion comes first, so this call makes both the plain and the mirrored runs, each
    // with its own patch list.
    team.BuildMirroredTexture(true);
    ASSERT_TRUE(team.patches);
    ASSERT_TRUE(team.mirrored_patches);
    int team_pixels = 0;
    for (int i : pictures_[kTeam].index) team_pixels += i == 0;
    EXPECT_EQ(team.patches->distances.size(), size_t(team_pixels));
    EXPECT_EQ(team.mirrored_patches->distances.size(), size_t(team_pixels));

    team.SetTextureTeamColour(false, 0x1234);
    // Two different colours show that each side is patched without touching the other.
    team.SetTextureTeamColour(true, 0x0421);
    EXPECT_EQ(team.patches->last_colour, 0x1234);
    manager_->GetPalette(0)[0] = 0x1234;  // what Expected shows for team pixels
    DrawAt(team, 0, 40, 30);
    ExpectImage(kTeam, 40, 30, false);
    manager_->GetPalette(0)[0] = 0x0421;
    DrawAt(team, 1, 40, 30);
    ExpectImage(kTeam, 40 - 6, 30, true);
}

TEST_F(TextureRunsTest, PatchDistancesGoBeyondSixteenBits) {
    GSurfaceKL surface;
    ASSERT_TRUE(surface.Allocate(256, 160));
    // The fill is opaque, so runs cover the whole surface: 40960 pixels of two bytes are 81920
    // bytes, already past 65535 without the run headers.
    Fill(surface, 0x0001);
    surface.GetPixels()[0] = kTeamColourMarker;
    surface.GetPixels()[256 * 160 - 1] = kTeamColourMarker;
    Sprite sprite;
    sprite.geometry.width = 256;
    sprite.geometry.height = 160;
    std::vector<uint32_t> distances;
    ASSERT_EQ(FindTeamColourPatches(EncodePixelRuns(surface, sprite), distances), 2);
    EXPECT_EQ(distances[0], 5u);  // the first pixel of the first run
    EXPECT_GT(distances[1], 65535u);
}

TEST_F(TextureRunsTest, RebasingThereAndBackRestoresTheRuns) {
    Sprite& ring = SpriteAt(kRing);
    ring.ConvertToPixelRuns(false);
    const std::vector<uint8_t> runs = ring.pixel_data;
    // The new pitch comes first and the current one last. With both equal no byte may change.
    RebaseTextureRuns(kPitch, ring, kPitch);
    EXPECT_EQ(ring.pixel_data, runs);
    // An offset that leads down one row shrinks by 1024 - 640 = 384.
    RebaseTextureRuns(640, ring, kPitch);
    EXPECT_NE(ring.pixel_data, runs);
    EXPECT_EQ(ring.geometry.run_pitch, 640);
    // Drawn into a target of the new pitch the image is the same.
    GSurfaceKL narrow;
    // 320 pixels of two bytes give the pitch of 640.
    ASSERT_TRUE(narrow.Allocate(320, 40));
    DrawSpriteOnSurface(ColourToColorRef(kTransparentColour), &narrow, &ring, 0, 0, kNoColourRef,
                        kNoColourRef);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(PixelOf(narrow, x, y), Expected(kRing, x, y));
    RebaseTextureRuns(kPitch, ring, 640);
    EXPECT_EQ(ring.pixel_data, runs);
}

TEST_F(TextureRunsTest, MirroredRunsOfARunSpriteLeaveTheWorkSurfaceAlone) {
    ASSERT_TRUE(manager_->InitScreenSurfaces());
    manager_->CreateDepthSurface();
    Fill(*manager_->work_surface, 0x1234);  // depth values of the scene being drawn
    Sprite& ring = SpriteAt(kRing);
    ring.ConvertToPixelRuns(true);
    // These mirrored runs serve as the reference. The next conversion drops them, so
    // BuildMirroredTexture has to make them anew for a sprite already in run form.
    const std::vector<uint8_t> expected = ring.mirrored_runs;
    ring.ConvertToPixelRuns(false);
    ASSERT_TRUE(ring.mirrored_runs.empty());
    ring.BuildMirroredTexture(true);
    EXPECT_EQ(ring.mirrored_runs, expected);
    const GSurface& work = *manager_->work_surface;
    // Checks every pixel, since using even a corner of the surface as scratch space would spoil
    // the depth values.
    for (int i = 0; i < work.GetWidth() * work.GetHeight(); ++i)
        ASSERT_EQ(work.GetPixels()[i], 0x1234) << i;
    EXPECT_TRUE(ring.patches);  // the two team corners
}

}  // namespace
}  // namespace kl::sprite_test
