/*
 * Checks how mode numbers are decoded into a pixel operation and four flags: mirror, hit test,
 * depth write and depth test. Sprite modes are built from bits, texture modes from ranges and
 * single numbers. Each table row is decoded and compared field by field, with the mode number in
 * the failure message.
 */
#include <gtest/gtest.h>

#include "engine/raster/draw_modes.h"

namespace {

// The flags default to false, so a row may name just the mode and its operation.
struct MODE_CASE {
    int mode;
    PIXEL_OP op;
    bool mirror = false, hit = false, write = false, test = false;
};

void ExpectMode(const DRAW_MODE& got, const MODE_CASE& c) {
    EXPECT_EQ(got.op, c.op) << c.mode;
    EXPECT_EQ(got.mirror, c.mirror) << c.mode;
    EXPECT_EQ(got.hit_test, c.hit) << c.mode;
    EXPECT_EQ(got.depth_write, c.write) << c.mode;
    EXPECT_EQ(got.depth_test, c.test) << c.mode;
}

// Bit 0 mirrors, 8 asks for the hit test, 0x10 writes depth and 0x20 tests it; the higher bits
// choose the operation. So 0x179 is 0x140, dark, with all four flags. In 112 and 0x0F0 the bits
// 0x10 and 0x20 belong to the operation itself and set no depth flag. Unknown operations fall back
// to plain but keep their low flags, as 0x209 shows.
TEST(RasterModesTest, SpriteModes) {
    const MODE_CASE cases[] = {
        {0x000, kOpPlain, false, false, false, false},
        {0x001, kOpPlain, true, false, false, false},
        {0x008, kOpPlain, false, true, false, false},
        {0x010, kOpPlain, false, false, true, false},
        {0x020, kOpPlain, false, false, false, true},
        {0x031, kOpPlain, true, false, true, true},
        {0x040, kOpDark, false, false, false, false},
        {0x050, kOpDark, false, false, true, false},
        {0x060, kOpDark, false, false, false, true},
        {112, kOpSingle, false, false, false, false},
        {0x0F0, kOpNone, false, true, false, false},
        {240 | 8, kOpNone, false, true, false, false},
        {0x100, kOpBlend, false, false, false, false},
        {0x110, kOpBlend, false, false, true, false},
        {0x121, kOpBlend, true, false, false, true},
        {0x130, kOpBlend, false, false, true, true},
        {0x140, kOpDark, false, false, false, false},
        {336, kOpDark, false, false, true, false},
        {0x160, kOpDark, false, false, false, true},
        {0x179, kOpDark, true, true, true, true},
        {0x080, kOpPlain, false, false, false, false},
        {0x200, kOpPlain, false, false, false, false},
        {-16, kOpPlain, false, false, false, false},
        {0x209, kOpPlain, true, true, false, false},
    };
    for (const MODE_CASE& c : cases) ExpectMode(DecodeSpriteMode(c.mode), c);
}

// Modes 8 to 23 give the texture operation and 24 to 39 the masked one, tried at both ends.
// Numbers that fit nothing, such as 42, 65 or -1, become plain without flags.
TEST(RasterModesTest, TextureModes) {
    const MODE_CASE cases[] = {
        {0, kOpBlack}, {4, kOpBlack}, {8, kOpTexture}, {15, kOpTexture}, {16, kOpTexture},
        {20, kOpTexture}, {21, kOpTexture}, {23, kOpTexture}, {24, kOpTextureMask},
        {31, kOpTextureMask}, {32, kOpTextureMask}, {39, kOpTextureMask},
        {40, kOpPlain, false, false, true, false}, {41, kOpPlain, false, false, true, true},
        {44, kOpDark, false, false, true, false}, {45, kOpDark, false, false, true, true},
        {48, kOpShadow}, {52, kOpNone, false, true, false, false}, {56, kOpPlain},
        {60, kOpSingle}, {64, kOpBlend}, {1, kOpPlain}, {42, kOpPlain}, {57, kOpPlain},
        {65, kOpPlain}, {-1, kOpPlain},
    };
    for (const MODE_CASE& c : cases) ExpectMode(DecodeTextureMode(c.mode), c);
}

}  // namespace
