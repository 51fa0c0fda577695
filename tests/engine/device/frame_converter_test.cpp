#include "engine/device/frame_converter.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/surface/colour.h"

namespace {

// The surface library's own colour of a pixel.
uint32_t Expected(uint16_t pixel) { return uint32_t(PixelToColour(pixel)); }

TEST(FrameConverterTest, ExpandsEveryColourAndIgnoresTheTransparencyBit) {
    GFrameConverter converter;
    converter.SetFormat(16, 8, 0, 0xFF000000);
    for (uint32_t p = 0; p < 65536; ++p)
        ASSERT_EQ(converter.ConvertPixel(uint16_t(p)), 0xFF000000 | Expected(uint16_t(p))) << p;
    EXPECT_EQ(converter.ConvertPixel(0x7FFF), 0xFFFFFFFFu);
    EXPECT_EQ(converter.ConvertPixel(0x4210), 0xFF838383u);  // 16 -> 131
    EXPECT_EQ(converter.ConvertPixel(0x0C63), 0xFF181818u);  // 3 -> 24
}

TEST(FrameConverterTest, OtherChannelOrders) {
    GFrameConverter converter;
    converter.SetFormat(0, 8, 16, 0);  // 0xBBGGRR
    EXPECT_EQ(converter.ConvertPixel(0x7C00), 0x0000FFu);
    EXPECT_EQ(converter.ConvertPixel(0x001F), 0xFF0000u);
    EXPECT_TRUE(converter.HasFormat(0, 8, 16, 0));
    EXPECT_FALSE(converter.HasFormat(16, 8, 0, 0));
}

// A 4 x 2 source into a 6 x 4 destination, centred and scaled.
TEST(FrameConverterTest, PlacesOneToOneAndScaledPicturesInsideTheirRectangle) {
    GFrameConverter converter;
    converter.SetFormat(16, 8, 0, 0);
    const uint16_t source[8] = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x8000, 0x0001, 0x0400, 0xFFFF};
    const uint32_t fill = 0xDEADBEEF;

    std::vector<uint32_t> out(6 * 4, fill);
    const FRAME_FIT one = FitFrame(4, 2, 6, 4);
    converter.Convert(source, 8, 4, 2, out.data(), 6 * 4, one);
    converter.FillBorders(out.data(), 6 * 4, 6, 4, one);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x < 5 && y >= 1 && y < 3;
            const uint32_t want = inside ? Expected(source[(y - 1) * 4 + (x - 1)]) : 0;
            EXPECT_EQ(out[y * 6 + x], want) << x << "," << y;
        }

    std::vector<uint32_t> half(3 * 2, fill);
    const FRAME_FIT fit = FitFrame(4, 2, 2, 2);  // 2 x 1 at (0, 0)
    ASSERT_TRUE(fit.scaled);
    converter.Convert(source, 8, 4, 2, half.data(), 3 * 4, fit);
    EXPECT_EQ(half[0], Expected(source[0]));
    EXPECT_EQ(half[1], Expected(source[2]));
    EXPECT_EQ(half[2], fill);  // beyond the destination rectangle: untouched
    EXPECT_EQ(half[3], fill);
}

}  // namespace
