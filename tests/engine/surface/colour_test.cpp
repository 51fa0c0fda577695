/*
 * Checks the conversions between 24-bit colours, float channels and 15-bit pixels with five bits a
 * channel, mostly against values worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/surface/surface16.h"

TEST(ColourTest, ConversionsOfTheByteAndFiveBitTables) {
    GSurface16 s;
    // 128 / 255 x 31 is 15.56, which must round to 16 in each field; truncation would give 15.
    EXPECT_EQ(ColourToPixel(0x808080, s), 0x4210);
    EXPECT_EQ(ColourToPixel(0xFFFFFF, s), 0x7FFF);
    EXPECT_EQ(ColourToPixel(0x000000, s), 0x0000);
    EXPECT_EQ(ByteToFloat[0], 0.0f);
    EXPECT_EQ(ByteToFloat[255], 1.0f);
    EXPECT_EQ(ByteToFloat[51], 51.0f / 255.0f);
    EXPECT_EQ(PixelToColour(0x7FFF), 0xFFFFFF);
    EXPECT_EQ(PixelToColour(0xFFFF), 0xFFFFFF);  // the transparency bit is not a colour
    EXPECT_EQ(PixelToColour(0x7C00), 0xFF0000);
    EXPECT_EQ(PixelColourTable[16 << 10 | 16 << 5 | 16],
              RgbToColour(16 / 31.0f, 16 / 31.0f, 16 / 31.0f));
}

TEST(ColourTest, RgbToPixelLimitsEveryChannelToZeroOne) {
    GSurface16 s;
    // Unlimited, a red of 2.0 would become 62, which needs six bits and would spill into bit 15.
    EXPECT_EQ(s.RgbToPixel({2.0f, 1.0f, 1.5f}), 0x7FFF);
    // A negative channel must not borrow from the neighbouring field.
    EXPECT_EQ(s.RgbToPixel({-0.5f, 1.0f, -3.0f}), 0x03E0);
    EXPECT_EQ(s.RgbToPixel({0.0f, -0.01f, 0.0f}), 0x0000);
    RGB_FLOAT rgb;
    s.PixelToRgb(0x8000 | 31 << 10, rgb);  // bit 15 ignored
    EXPECT_EQ(rgb.red, 1.0f);
    EXPECT_EQ(rgb.green, 0.0f);
}
