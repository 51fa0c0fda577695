/*
 * Checks the bytes EncodeTga32 gives for a 2 x 2 picture, then the sizes for which it returns an
 * empty vector.
 */
#include "engine/surface/tga_encode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(TgaEncode, HeaderThenBottomRowFirstInLittleEndianArgb) {
    const std::vector<uint32_t> argb = {0x11223344, 0x55667788,   // top row
                                        0x99AABBCC, 0xDDEEFF00};  // bottom row
    const std::vector<uint8_t> expected = {
        0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8,
        0xCC, 0xBB, 0xAA, 0x99, 0x00, 0xFF, 0xEE, 0xDD,
        0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55};
    EXPECT_EQ(kl::EncodeTga32(2, 2, argb), expected);
}

TEST(TgaEncode, SizesOutsideTheFormatOrThePixelsGiveNothing) {
    const std::vector<uint32_t> four(4, 0);
    struct Case {
        int width;
        int height;
        size_t bytes;
    };
    // 0 x 0 is valid and gives the bare 18-byte header, though four pixels are passed. 3 x 2 would
    // need six pixels. 0x10000 does not fit the header's 16-bit width, so it is refused even with
    // no rows.
    for (const Case c : {Case{0, 0, 18}, Case{2, 2, 18 + 16}, Case{3, 2, 0}, Case{-1, 1, 0},
                         Case{1, -1, 0}, Case{0x10000, 0, 0}}) {
        EXPECT_EQ(kl::EncodeTga32(c.width, c.height, four).size(), c.bytes)
            << c.width << " x " << c.height;
    }
}

}  // namespace
