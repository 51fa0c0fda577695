/*
 * Checks the archive writer against bytes assembled separately. An archive is a depth byte, a
 * 32-bit sprite count and the sprites, then a 32-bit palette count and the palettes. A sprite is a
 * length byte and its name, eight 32-bit header fields, the size of its codes and the codes; a
 * palette is a size byte and 16-bit colours.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/byte_io.h"
#include "engine/sprite/gia_writer.h"

namespace {

using kl::GIA_SPRITE_HEADER;
using kl::GiaArchiveWriter;

TEST(GiaWriterTest, LaysOutDepthRecordsAndPalettes) {
    GiaArchiveWriter writer(16);
    GIA_SPRITE_HEADER h;
    h.name = "ab";
    h.footprint_rows = 1;
    h.footprint_columns = 2;
    h.anchor_x = 3;
    h.anchor_y = 4;
    h.lift = 5;
    h.width = 6;
    h.height = 7;
    h.extra = 8;
    EXPECT_EQ(writer.AddSprite(h, {0x80, 0x00, 0x01, 0x05, 0xC0}), 0);
    EXPECT_EQ(writer.AddPalette({0x1234, 0xFFFF}), 0);

    kl::ByteWriter expected;
    expected.U8(16);
    expected.I32(1);
    expected.U8(2);
    expected.Bytes("ab", 2);
    // The header fields were given the values 1 to 8 in the order they are stored, so two swapped
    // fields would show up.
    for (int v = 1; v <= 8; ++v) expected.I32(v);
    expected.I32(5);
    for (uint8_t b : {0x80, 0x00, 0x01, 0x05, 0xC0}) expected.U8(b);
    expected.I32(1);
    expected.U8(2);
    expected.U16(0x1234);
    expected.U16(0xFFFF);
    EXPECT_EQ(writer.Bytes(), expected.bytes());
}

// The default depth is 15; the eight zero bytes after it are the two counts.
TEST(GiaWriterTest, EmptyArchiveHasBothCounts) {
    EXPECT_EQ(GiaArchiveWriter().Bytes(), (std::vector<uint8_t>{15, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// A name may have 127 characters and a palette 255 colours. A refused item returns -1 and takes no
// number: the next accepted one still gets 0.
TEST(GiaWriterTest, RefusesWhatTheFormatCannotHold) {
    GiaArchiveWriter writer;
    GIA_SPRITE_HEADER h;
    h.name = std::string(128, 'x');
    EXPECT_EQ(writer.AddSprite(h, {0xC0}), -1);
    h.name = std::string(127, 'x');
    EXPECT_EQ(writer.AddSprite(h, {0xC0}), 0);
    EXPECT_EQ(writer.AddPalette(std::vector<uint16_t>(256, 1)), -1);
    EXPECT_EQ(writer.AddPalette(std::vector<uint16_t>(255, 1)), 0);
    EXPECT_EQ(writer.SpriteCount(), 1);
    EXPECT_EQ(writer.PaletteCount(), 1);
}

TEST(GiaWriterTest, ImageSpritesCarryTheImageSizeAndItsCodes) {
    kl::CODE_IMAGE image;
    image.width = 3;
    image.height = 2;
    image.palette = {-1, 0, 0, 1, -1, 1};
    image.index = {0, 1, 2, 3, 0, 4};
    GiaArchiveWriter writer;
    GIA_SPRITE_HEADER h;
    h.name = "img";
    // This width must be replaced by the image's own 3.
    h.width = 99;
    writer.AddImage(h, image);
    const std::vector<uint8_t> bytes = writer.Bytes();
    kl::ByteReader in(bytes);
    // Skips depth, sprite count, name length, the three letters and the five fields before the
    // width, 29 bytes in all.
    in.Skip(1 + 4 + 1 + 3 + 5 * 4);
    EXPECT_EQ(in.I32(), 3);
    EXPECT_EQ(in.I32(), 2);
    in.Skip(4);
    const std::vector<uint8_t> codes = kl::EncodePixelCodes(image);
    ASSERT_EQ(in.I32(), static_cast<int32_t>(codes.size()));
    EXPECT_EQ(std::vector<uint8_t>(in.Current(), in.Current() + codes.size()), codes);
}

}  // namespace
