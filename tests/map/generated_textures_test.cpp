// The terrain textures of the generated sample data, read as the session start reads them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/surface/surface_kl.h"
#include "map/texture_animation.h"
#include "tests/harness/png_writer.h"
#include "tests/harness/test_platform.h"

namespace {

struct TERRAIN {
    const char* name;
    int frames;
};
constexpr TERRAIN kTerrains[] = {{"Water", 4}, {"Ground", 1}, {"Sand", 1},
                                 {"Grass", 1}, {"RClay", 1},  {"Gravel", 1}};

uint16_t PixelOf(GSurface& surface, int x, int y) { return kl::PixelRow(surface.Lock(), y)[x]; }

class GeneratedTextures : public ::testing::Test {
protected:
    GManualTickClock clock_;
    GTestPlatform platform_{nullptr, "GameKL", KL_PROGRAM_DIR "/", &clock_};
    // The generated "game.cfg" sets both frame sizes to 96, the pictures' period.
    const TEXTURE_GEOMETRY geometry_ = TextureGeometryOf(96, 96);
};

TEST_F(GeneratedTextures, FramesLoadAndRepeatEveryPeriod) {
    for (const TERRAIN& terrain : kTerrains) {
        SCOPED_TRACE(terrain.name);
        TextureAnimation animation;
        ASSERT_TRUE(animation.Load(terrain.name, 0, geometry_.texture_width, geometry_.texture_height));
        ASSERT_EQ(animation.frame_count, terrain.frames);
        for (int i = 0; i < animation.frame_count; ++i) {
            GSurface& frame = *animation.frames[i];
            ASSERT_EQ(frame.GetWidth(), 256);
            ASSERT_EQ(frame.GetHeight(), 128);
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 256; ++x) {
                    const uint16_t p = PixelOf(frame, x, y);
                    ASSERT_EQ(p, PixelOf(frame, x % 96, y % 96)) << x << ", " << y;
                    // Opaque, and none of the colours the sprite engine and the atlas reserve.
                    ASSERT_EQ(p & 0x8000, 0);
                    ASSERT_NE(p, 0x09CE);
                    ASSERT_NE(p, 0x09CF);
                    ASSERT_NE(p, TextureAtlas::kFillColour);
                }
        }
        if (terrain.frames > 1) {
            int differing = 0;
            for (int x = 0; x < 96; ++x) differing += PixelOf(*animation.frames[0], x, 40) != PixelOf(*animation.frames[1], x, 40);
            EXPECT_GT(differing, 10);  // the waves move
        }
    }
}

// A picture to look at: each texture tiled 3 x 3 from its packed first frame, the six side by
// side (water, ground, sand; grass, red clay, gravel).
TEST_F(GeneratedTextures, TilingPicture) {
    constexpr int kTile = 3 * 96;
    GSurfaceKL picture;
    ASSERT_TRUE(picture.Allocate(3 * kTile, 2 * kTile));
    TextureAtlas atlas(geometry_.texture_height, 2048);
    for (int t = 0; t < 6; ++t) {
        TextureAnimation animation;
        ASSERT_TRUE(animation.Load(kTerrains[t].name, 0, geometry_.texture_width, geometry_.texture_height));
        animation.BuildFrameRects(atlas, geometry_, false);
        const ATLAS_PLACE& place = animation.places[0];
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) {
                // A row on a period's multiple reads another row: take the row above the next.
                const uint16_t* texel = y % 96 == 0
                                            ? GetAnimatedTexel(x, place, y + 1, geometry_) - place.pitch / 2
                                            : GetAnimatedTexel(x, place, y, geometry_);
                ASSERT_NE(texel, nullptr);
                kl::PixelRow(picture.Lock(), (t / 3) * kTile + y)[(t % 3) * kTile + x] = *texel;
            }
    }
    EXPECT_TRUE(kl::test::WriteSurfacePng(picture, KL_TEST_OUTPUT_DIR "/terrain_tiling.png"));
}

}  // namespace
