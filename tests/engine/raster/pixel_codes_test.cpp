/*
 * Checks the pixel code encoder and reader against each other: images are encoded, read back span
 * by span into palette and index planes, and compared with the source. Streams cut short at each
 * possible length must stop the reader inside the buffer and be reported as not cleanly ended.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/raster/pixel_codes.h"

namespace {

// Decodes a stream back into palette / index planes.
kl::CODE_IMAGE Decode(const std::vector<uint8_t>& codes, int w, int h) {
    kl::CODE_IMAGE out;
    out.width = w;
    out.height = h;
    // Pixels that no span covers keep -1, the value that marks a transparent pixel in the source,
    // so gaps show up in the comparison.
    out.palette.assign(size_t(w) * h, -1);
    out.index.assign(size_t(w) * h, 0);
    kl::PixelCodeReader reader(codes.data(), codes.size());
    kl::PIXEL_SPAN span;
    while (reader.Next(span)) {
        for (int i = 0; i < span.count; ++i) {
            const int x = span.column + i;
            // A span that strays outside the image is skipped here rather than written past the
            // planes.
            if (x < 0 || x >= w || span.row < 0 || span.row >= h) continue;
            out.palette[size_t(span.row) * w + x] = static_cast<int16_t>(span.palette);
            out.index[size_t(span.row) * w + x] = span.bytes[i];
        }
    }
    EXPECT_TRUE(reader.EndedCleanly());
    return out;
}

TEST(PixelCodesTest, RandomImagesRoundTrip) {
    std::mt19937 rng(7);
    // Widths around the 255-pixel span limit, and palettes past one byte.
    for (int w : {1, 3, 254, 255, 256, 300, 511}) {
        for (int trial = 0; trial < 4; ++trial) {
            const int h = 1 + int(rng() % 9);
            kl::CODE_IMAGE image;
            image.width = w;
            image.height = h;
            for (int i = 0; i < w * h; ++i) {
                const int r = int(rng() % 10);
                // Of the ten values, 0 to 2 give a transparent pixel, 3 to 7 palette 0, and 8 and
                // 9 palettes 308 and 309.
                image.palette.push_back(static_cast<int16_t>(r < 3 ? -1 : r < 8 ? 0 : 300 + r));
                image.index.push_back(static_cast<uint8_t>(rng()));
            }
            const auto codes = kl::EncodePixelCodes(image);
            const auto back = Decode(codes, w, h);
            EXPECT_EQ(back.palette, image.palette) << w << "x" << h;
            for (int i = 0; i < w * h; ++i) {
                // Transparent pixels also got a random index, which the decoded plane leaves at 0,
                // so only opaque ones are compared.
                if (image.palette[i] >= 0) {
                    ASSERT_EQ(back.index[i], image.index[i]) << i;
                }
            }
        }
    }
}

TEST(PixelCodesTest, LongOpaqueRowHasNoGap) {
    kl::CODE_IMAGE image;
    // At 255 pixels a span, 600 needs at least three, such as 255 + 255 + 90.
    image.width = 600;
    image.height = 1;
    image.palette.assign(600, 2);
    image.index.assign(600, 5);
    const auto back = Decode(kl::EncodePixelCodes(image), 600, 1);
    EXPECT_EQ(back.palette, image.palette);
}

TEST(PixelCodesTest, CutStreamsStopWithoutReadingPast) {
    kl::CODE_IMAGE image;
    image.width = 20;
    image.height = 3;
    image.palette.assign(60, 1);
    image.index.assign(60, 9);
    const auto codes = kl::EncodePixelCodes(image);
    // The loop runs from an empty stream to one byte short of the whole.
    for (size_t cut = 0; cut < codes.size(); ++cut) {
        std::vector<uint8_t> part(codes.begin(), codes.begin() + cut);
        kl::PixelCodeReader reader(part.data(), part.size());
        kl::PIXEL_SPAN span;
        int spans = 0;
        while (reader.Next(span)) {
            ASSERT_LE(span.bytes + span.count, part.data() + part.size());
            ++spans;
        }
        EXPECT_FALSE(reader.EndedCleanly());
        // Each 20-pixel row fits in one span, so three rows give three at most.
        EXPECT_LE(spans, 3);
    }
    // Palette switches are reported once each, in order.
    std::vector<int> seen;
    kl::ForEachPaletteSwitch(codes.data(), codes.size(), [&](int p) { seen.push_back(p); });
    EXPECT_EQ(seen, std::vector<int>{1});
}

}  // namespace
