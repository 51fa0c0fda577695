/*
 * Builds small RGBA pictures as PNG bytes, decodes them into a GSurface16 and checks where the
 * alpha ends up: as mark bits in the pixels, as a separate plane of floats, or nowhere for an
 * opaque image. Pixels have 16 bits, five for each colour (red 0x7C00, green 0x03E0, blue 0x001F),
 * and 0x8000 marks a transparent one. The way out is checked too, through the 32-bit buffer and
 * through a TGA file that is decoded again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "engine/base/file_io.h"
#include "engine/surface/surface16.h"
#include "tests/harness/png_writer.h"

namespace {

std::vector<uint8_t> Png(const std::vector<uint8_t>& rgba, int width, int height) {
    return kl::test::EncodePng(rgba.data(), width, height);
}

// The process id in the name keeps test programs that run at the same time out of each other's
// files.
std::filesystem::path TempFolder() {
    const auto path =
        std::filesystem::temp_directory_path() / ("surface_image_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
}

}  // namespace

TEST(SurfaceImageTest, AlphaOfOnlyZeroAndFullMarksPixels) {
    // 2 x 1: opaque red, then a fully transparent green.
    const auto png = Png({255, 0, 0, 255, 0, 255, 0, 0}, 2, 1);
    GSurface16 s;
    ASSERT_TRUE(s.LoadImage(png.data(), png.size()));
    EXPECT_EQ(s.GetWidth(), 2);
    EXPECT_FALSE(s.HasAlphaPlane());
    EXPECT_FALSE(s.GetOpaqueFlag());
    EXPECT_EQ(s.GetPixels()[0], 0x7C00);
    // The green stays in the pixel under the mark bit.
    EXPECT_EQ(s.GetPixels()[1], 0x03E0 | 0x8000);
}

TEST(SurfaceImageTest, OnePartialAlphaGivesAWholeAlphaPlane) {
    // The blue pixel's 128 is neither 0 nor 255, which rules out marks; the transparent black
    // pixel is then told only by its 0.0 in the plane.
    const auto png = Png({255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 128}, 3, 1);
    GSurface16 s;
    ASSERT_TRUE(s.LoadImage(png.data(), png.size()));
    ASSERT_TRUE(s.HasAlphaPlane());
    EXPECT_FALSE(s.GetOpaqueFlag());
    EXPECT_EQ(s.GetAlphaPlane()[0], 1.0f);
    EXPECT_EQ(s.GetAlphaPlane()[1], 0.0f);
    EXPECT_EQ(s.GetAlphaPlane()[2], 128.0f / 255.0f);
    EXPECT_EQ(s.GetPixels()[1] & 0x8000, 0);  // no marks
}

TEST(SurfaceImageTest, FullyOpaqueImageStaysOpaque) {
    const auto png = Png({10, 20, 30, 255}, 1, 1);
    GSurface16 s;
    ASSERT_TRUE(s.LoadImage(png.data(), png.size()));
    EXPECT_TRUE(s.GetOpaqueFlag());
    EXPECT_FALSE(s.HasAlphaPlane());
}

TEST(SurfaceImageTest, UndecodableBytesLeaveTheSurfaceAsItWas) {
    GSurface16 s;
    s.Allocate(3, 2);
    s.Clear(0xFFFFFF);
    const auto png = Png({1, 2, 3, 255, 4, 5, 6, 255}, 2, 1);
    // A PNG's signature (8 bytes) and header chunk (25 bytes) end at byte 33, so the 30 bytes kept
    // here break off inside the header chunk.
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
        std::vector<uint8_t>(png.begin(), png.begin() + 30),  // truncated
    };
    for (const auto& bytes : bad) {
        EXPECT_FALSE(s.LoadImage(bytes.data(), bytes.size()));
        EXPECT_EQ(s.GetWidth(), 3);
        // Pixel 5 is the last of the 3 x 2, still the white from Clear.
        EXPECT_EQ(s.GetPixels()[5], 0x7FFF);
    }
    EXPECT_FALSE(s.LoadImage(nullptr, 10));
}

TEST(SurfaceImageTest, RgbaBufferCarriesAlphaAndZeroForTransparent) {
    GSurface16 s;
    s.Allocate(3, 1);
    s.Clear(0xFF0000);
    s.MarkTransparent(2);
    const std::vector<uint32_t> v = s.ToRgbaBuffer();
    EXPECT_EQ(v, (std::vector<uint32_t>{0xFFFF0000, 0xFFFF0000, 0}));
    // Alpha falls from 1.0 to 0.5, while the colour bytes stay unscaled.
    s.FadeAlpha(-0.5f);
    EXPECT_EQ(s.ToRgbaBuffer()[0], 0x7FFF0000u);  // trunc(0.5 x 255) = 127
}

TEST(SurfaceImageTest, ScreenshotOfTwoByTwoIsThirtyFourBytesBottomRowFirst) {
    GSurface16 s;
    s.Allocate(2, 2);
    s.GetPixels()[0] = 0x7C00;  // top row: red, green
    s.GetPixels()[1] = 0x03E0;
    s.GetPixels()[2] = 0x001F;  // bottom row: blue, transparent
    s.MarkTransparent(3);
    const auto folder = TempFolder();
    const auto path = folder / "00000000.tga";
    ASSERT_TRUE(s.SaveTga(path.c_str()));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(kl::ReadWholeFile(path, bytes));
    // An 18-byte header and 4 pixels of 4 bytes make 34. Each pixel is stored as blue, green, red,
    // alpha, and the marked one as four zeros.
    const std::vector<uint8_t> expected = {
        0, 0, 2,    0,    0, 0,    0, 0,    0,    0, 0, 0, 2,
        0, 2, 0,    32,   8, 0xFF, 0, 0,    0xFF, 0, 0, 0, 0,  // bottom row: blue, transparent
        0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF,                    // top row: red, green
    };
    EXPECT_EQ(bytes, expected);
    // Written again over the old file; a folder that does not exist fails.
    EXPECT_TRUE(s.SaveTga(path.c_str()));
    EXPECT_FALSE(s.SaveTga((folder / "missing" / "x.tga").c_str()));
    // The TGA reads back through the image decoder.
    GSurface16 back;
    // Red at index 0 again shows that the decoder turns the bottom-up rows back.
    ASSERT_TRUE(back.LoadImage(bytes.data(), bytes.size()));
    EXPECT_EQ(back.GetPixels()[0], 0x7C00);
    EXPECT_EQ(back.GetPixels()[3] & 0x8000, 0x8000);
    std::filesystem::remove_all(folder);
}
