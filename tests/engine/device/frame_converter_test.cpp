#include "engine/device/frame_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "engine/surface/colour.h"

namespace {

// The surface library's own colour of a pixel.
uint32_t Expected(uint16_t pixel) { return uint32_t(PixelToColour(pixel)); }

// The rounded mean of the pixels' colours, channel by channel.
uint32_t Mean(std::initializer_list<uint16_t> pixels) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        uint32_t sum = 0;
        for (uint16_t p : pixels) sum += Expected(p) >> shift & 0xFF;
        out |= (sum + uint32_t(pixels.size()) / 2) / uint32_t(pixels.size()) << shift;
    }
    return out;
}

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
    // Each screen pixel is the rounded mean of the 2 x 2 picture pixels it covers.
    EXPECT_EQ(half[0], Mean({source[0], source[1], source[4], source[5]}));
    EXPECT_EQ(half[1], Mean({source[2], source[3], source[6], source[7]}));
    EXPECT_EQ(half[2], fill);  // beyond the destination rectangle: untouched
    EXPECT_EQ(half[3], fill);
}

// The menu's button borders are one pixel wide: shown at 800 x 600 every line still shows,
// by the share of the screen pixel it covers, and plain areas keep their exact colour.
TEST(FrameConverterTest, AScaledPictureKeepsItsOnePixelLines) {
    constexpr int kW = 1024, kH = 768;
    std::vector<uint16_t> picture(size_t(kW) * kH, 0x7FFF);
    const int columns[] = {0, 1, 100, 101, 102, 513, 1023};
    const int rows[] = {0, 5, 6, 384, 767};
    for (int x : columns)
        for (int y = 0; y < kH; ++y) picture[size_t(y) * kW + x] = 0;
    for (int y : rows)
        for (int x = 0; x < kW; ++x) picture[size_t(y) * kW + x] = 0;
    GFrameConverter converter;
    converter.SetFormat(16, 8, 0, 0);
    const FRAME_FIT fit = FitFrame(kW, kH, 800, 600);
    ASSERT_TRUE(fit.scaled);
    ASSERT_EQ(fit.width, 800);
    std::vector<uint32_t> screen(800 * 600, 0xDEADBEEF);
    for (int pass = 0; pass < 2; ++pass)  // the second frame reuses the kept taps
        converter.Convert(picture.data(), kW * 2, kW, kH, screen.data(), 800 * 4, fit);
    const auto blue = [&](int x, int y) { return int(screen[size_t(y) * 800 + x] & 0xFF); };
    // A line covering a share s of a screen column darkens it to about 255 x (1 - s); at
    // 1024 -> 800 a line covers at least 1 / 1.28 of some column, or two columns in part.
    for (int x : columns) {
        const int at = x * 800 / kW;
        int darkest = 255;
        for (int c = std::max(0, at - 1); c <= std::min(799, at + 1); ++c) darkest = std::min(darkest, blue(c, 300));
        EXPECT_LE(darkest, 128) << "column " << x;
    }
    for (int y : rows) {
        const int at = y * 600 / kH;
        int darkest = 255;
        for (int r = std::max(0, at - 1); r <= std::min(599, at + 1); ++r) darkest = std::min(darkest, blue(300, r));
        EXPECT_LE(darkest, 128) << "row " << y;
    }
    EXPECT_EQ(screen[size_t(200) * 800 + 380], 0xFFFFFFu);  // inside a plain area
    for (uint32_t p : screen) ASSERT_NE(p, 0xDEADBEEFu);   // every screen pixel written
}

}  // namespace
