// The one image loader: good pictures load with the decoder's own pixels, pictures whose data is
// shorter than their header promises are refused, and so are pictures beyond the size cap.
#include "engine/surface/image_decode.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/base/file_io.h"
#include "engine/surface/surface16.h"
#include "tests/harness/png_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The fields of a TGA header in file order, without the two origin values, which Tga writes as
// zero. The defaults describe an uncompressed 32-bit picture with 8 alpha bits, so a test names
// only what differs. Designated initialisers must follow the declaration order, so moving a field
// breaks the tests that name it.
struct TgaHeader {
    uint8_t id_length = 0;
    uint8_t palette_type = 0;
    uint8_t image_type = 2;
    uint16_t palette_first = 0;
    uint16_t palette_length = 0;
    uint8_t palette_bits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t bits = 32;
    uint8_t descriptor = 8;
};

// Low byte first whatever the machine's own order, as TGA and BMP need; bits above the sixteenth
// are dropped.
void Put16(Bytes& out, unsigned v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Written field by field because the struct has padding and its bytes are not the file's. The
// header always comes to 18 bytes, and the body follows unchecked, so a test can pair it with too
// little data or too much.
Bytes Tga(const TgaHeader& h, const Bytes& body) {
    Bytes out = {h.id_length, h.palette_type, h.image_type};
    Put16(out, h.palette_first);
    Put16(out, h.palette_length);
    out.push_back(h.palette_bits);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, h.width);
    Put16(out, h.height);
    out.push_back(h.bits);
    out.push_back(h.descriptor);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// n bytes of a fixed, varied pattern.
Bytes Pattern(size_t n, uint32_t seed = 7) {
    // The standard fixes the output of mt19937 for a given seed, so the bytes are the same on
    // every platform.
    std::mt19937 random(seed);
    Bytes out(n);
    for (uint8_t& b : out) b = uint8_t(random());
    return out;
}

// keep must not be larger than the size, or the range would run past the end.
Bytes Cut(const Bytes& bytes, size_t keep) { return Bytes(bytes.begin(), bytes.begin() + keep); }

// A bottom-up uncompressed BMP with a 40-byte header, rows padded to four bytes.
Bytes Bmp(int width, int height, int bits, const Bytes& pixels, int palette_entries = 0) {
    // Pixels start after the 14-byte file header, the 40-byte picture header and four bytes for
    // each palette entry. The caller pads the rows: three 24-bit pixels are 9 bytes and take 12.
    const uint32_t offset = 14 + 40 + 4 * palette_entries;
    Bytes out = {'B', 'M'};
    Put32(out, uint32_t(offset + pixels.size()));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height));
    Put16(out, 1);
    Put16(out, unsigned(bits));
    Put32(out, 0);  // no compression
    Put32(out, uint32_t(pixels.size()));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, uint32_t(palette_entries));
    Put32(out, 0);
    const Bytes palette = Pattern(4 * size_t(palette_entries), 11);
    out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

Bytes Jpeg(int width, int height, int channels, int quality) {
    const Bytes pixels = Pattern(size_t(width) * height * channels, 5);
    Bytes out;
    // The writer hands over its output in pieces, so each call appends to the vector passed as
    // context. The lambda captures nothing because the library takes a plain function pointer.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<Bytes*>(context);
            bytes->insert(bytes->end(), static_cast<uint8_t*>(data),
                          static_cast<uint8_t*>(data) + size);
        },
        &out, width, height, channels, pixels.data(), quality);
    return out;
}

Bytes Png(int width, int height) {
    const Bytes rgba = Pattern(size_t(width) * height * 4, 3);
    return kl::test::EncodePng(rgba.data(), width, height);
}

// The same JPEG with the frame header's size replaced.
Bytes WithJpegSize(Bytes jpeg, int width, int height) {
    // The search begins after the two-byte start marker and takes the first baseline (C0) or
    // progressive (C2) frame header. Behind the marker stand two length bytes and one precision
    // byte, then the height before the width, both high byte first. The scan data stays that of
    // the small picture, so the new size promises more than is there.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            return jpeg;
        }
    }
    // The failure is recorded without stopping, so the unchanged JPEG is still returned to the
    // caller.
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// The same JPEG with every code count of its first Huffman table set to `count`.
Bytes WithHuffmanCounts(Bytes jpeg, uint8_t count) {
    for (size_t i = 2; i + 21 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC4) {
            // The counts follow the marker, two length bytes and one table number, hence the
            // offset 5. With a count of 17 the table claims 16 x 17 = 272 codes, more than the 256
            // values a byte can tell apart.
            for (size_t c = 0; c < 16; ++c) jpeg[i + 5 + c] = count;
            return jpeg;
        }
    }
    ADD_FAILURE() << "no Huffman table";
    return jpeg;
}

// The same PNG with the length of its image data chunk replaced.
Bytes WithIdatLength(Bytes png, uint32_t length) {
    // A chunk's length stands in the four bytes before its type. The signature takes 8 bytes and
    // the first length 4, so no type can begin before byte 12. The chunk's checksum does not cover
    // the length and needs no change.
    for (size_t i = 12; i + 4 <= png.size(); ++i) {
        if (std::memcmp(png.data() + i, "IDAT", 4) == 0) {
            for (int b = 0; b < 4; ++b) png[i - 4 + b] = uint8_t(length >> (24 - 8 * b));
            return png;
        }
    }
    ADD_FAILURE() << "no image data chunk";
    return png;
}

struct Case {
    const char* name;
    Bytes bytes;
};

// What the decoder library answers on its own, without our checks.
Bytes LibraryPixels(const Bytes& bytes, int& width, int& height) {
    int channels = 0;
    // Four channels are asked for whatever the picture holds, so the result compares directly with
    // RGBA output. An empty vector means that the library refused the picture.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height,
                                            &channels, 4);
    if (pixels == nullptr) return {};
    Bytes out(pixels, pixels + size_t(width) * height * 4);
    stbi_image_free(pixels);
    return out;
}

std::vector<Case> GoodPictures() {
    const TgaHeader tga32{.width = 5, .height = 3};
    const TgaHeader top_down{.width = 3, .height = 2, .bits = 24, .descriptor = 0x20};
    const TgaHeader grey{.image_type = 3, .width = 4, .height = 4, .bits = 8, .descriptor = 0};
    const TgaHeader rgb16{.width = 3, .height = 3, .bits = 16, .descriptor = 0};
    const TgaHeader paletted{.id_length = 3, .palette_type = 1, .image_type = 1,
                             .palette_length = 4, .palette_bits = 24, .width = 4, .height = 2,
                             .bits = 8, .descriptor = 0};
    // 6 x 2 = 12 pixels: a run of 5, then 7 literal pixels.
    Bytes run_body = {0x84, 1, 2, 3, 4, 0x06};
    // The low seven bits of a packet byte hold its pixel count less one, and the high bit marks a
    // run. So 0x84 repeats one pixel 5 times and 0x06 announces 7 separate ones.
    const Bytes literal = Pattern(7 * 4);
    run_body.insert(run_body.end(), literal.begin(), literal.end());
    const TgaHeader run_length{.image_type = 10, .width = 6, .height = 2};
    Bytes palette_body = {'a', 'b', 'c'};  // identification field
    const Bytes palette = Pattern(4 * 3);
    palette_body.insert(palette_body.end(), palette.begin(), palette.end());
    // The last index, 9, lies beyond the four palette entries. The picture still counts as good,
    // and the expected colour is the one the library gives.
    for (uint8_t index : {0, 1, 2, 3, 3, 2, 1, 9}) palette_body.push_back(index);
    // BMP bodies are given as rows x padded row size: five 8-bit pixels take 8 bytes, and nine
    // 1-bit pixels need 2 and take 4. Spare bytes after a complete TGA must not cause a refusal.
    return {
        {"tga 32 bit", Tga(tga32, Pattern(5 * 3 * 4))},
        {"tga 24 bit top down", Tga(top_down, Pattern(3 * 2 * 3))},
        {"tga grey", Tga(grey, Pattern(16))},
        {"tga 16 bit", Tga(rgb16, Pattern(9 * 2))},
        {"tga paletted with id", Tga(paletted, palette_body)},
        {"tga run length", Tga(run_length, run_body)},
        {"tga trailing bytes", Tga(tga32, Pattern(5 * 3 * 4 + 9))},
        {"bmp 24 bit", Bmp(3, 2, 24, Pattern(2 * 12))},
        {"bmp 32 bit", Bmp(2, 2, 32, Pattern(2 * 8))},
        {"bmp 8 bit", Bmp(5, 3, 8, Bytes(3 * 8, 2), 4)},
        {"bmp 1 bit", Bmp(9, 2, 1, Pattern(2 * 4), 2)},
        {"png", Png(17, 9)},
        {"jpeg colour", Jpeg(19, 13, 3, 90)},
        {"jpeg grey", Jpeg(8, 8, 1, 50)},
    };
}

}  // namespace

TEST(ImageDecodeTest, GoodPicturesGiveTheDecodersOwnPixels) {
    for (const Case& c : GoodPictures()) {
        SCOPED_TRACE(c.name);
        int expected_width = 0;
        int expected_height = 0;
        const Bytes expected = LibraryPixels(c.bytes, expected_width, expected_height);
        // Guards the builders above: a picture the library itself cannot read would prove nothing
        // about the loader.
        ASSERT_FALSE(expected.empty());
        int width = 0;
        int height = 0;
        const kl::RgbaPixels pixels = kl::DecodeRgba(c.bytes.data(), c.bytes.size(), width, height);
        ASSERT_TRUE(pixels);
        // The sizes must agree before the pixels are compared, because the returned pointer
        // carries no length and the comparison reads expected.size() bytes from it.
        ASSERT_EQ(width, expected_width);
        ASSERT_EQ(height, expected_height);
        EXPECT_EQ(Bytes(pixels.get(), pixels.get() + expected.size()), expected);
    }
}

TEST(ImageDecodeTest, SeedPicturesLoadAsBefore) {
    // The seeds named "truncated_..." and "hostile_..." must be refused; the others are
    // pictures the programs read.
    const std::filesystem::path folder = std::filesystem::path(KL_SOURCE_DIR) / "fuzz/seeds/image";
    int loaded = 0;
    int refused = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        Bytes bytes;
        ASSERT_TRUE(kl::ReadWholeFile(entry.path(), bytes));
        int width = 0;
        int height = 0;
        const kl::RgbaPixels pixels = kl::DecodeRgba(bytes.data(), bytes.size(), width, height);
        const std::string name = entry.path().filename().string();
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        if (name.rfind("truncated_", 0) == 0 || name.rfind("hostile_", 0) == 0) {
            EXPECT_FALSE(pixels);
            ++refused;
            continue;
        }
        int expected_width = 0;
        int expected_height = 0;
        const Bytes expected = LibraryPixels(bytes, expected_width, expected_height);
        ASSERT_TRUE(pixels);
        ++loaded;
        ASSERT_EQ(width, expected_width);
        ASSERT_EQ(height, expected_height);
        EXPECT_EQ(Bytes(pixels.get(), pixels.get() + expected.size()), expected);
    }
    // The minimums keep the test from passing on an emptied or renamed set of seeds, yet let new
    // ones be added.
    EXPECT_GE(loaded, 3);
    EXPECT_GE(refused, 7);
}

TEST(ImageDecodeTest, PicturesShorterThanTheirHeaderAreRefused) {
    const TgaHeader tga32{.width = 5, .height = 3};
    // The palette takes 200 x 4 = 800 bytes. A body of 100 ends inside it; one of 803 completes it
    // but holds only 3 of the 4 pixel indices.
    const TgaHeader paletted{.palette_type = 1, .image_type = 1, .palette_length = 200,
                             .palette_bits = 32, .width = 2, .height = 2, .bits = 8};
    const TgaHeader run_length{.image_type = 10, .width = 16, .height = 16};
    // A grey run packet gives at most 128 pixels for two bytes, so 217 bytes cannot come near the
    // 4,194,304 pixels promised here.
    const TgaHeader grey_runs{.image_type = 11, .width = 2048, .height = 2048, .bits = 8};
    const TgaHeader header_only{.width = 2048, .height = 2048};
    const Bytes tga = Tga(tga32, Pattern(5 * 3 * 4));
    const Bytes bmp = Bmp(3, 2, 24, Pattern(2 * 12));
    const Bytes png = Png(17, 9);
    const Bytes jpeg = Jpeg(19, 13, 3, 90);
    // 4 literal pixels announced, 2 present: enough bytes for the packet count, too few pixels.
    const Bytes short_packet = Tga(TgaHeader{.image_type = 10, .width = 4, .height = 1},
                                   Bytes{0x03, 1, 2, 3, 4, 5, 6, 7, 8});
    // The cuts fall on format boundaries: a TGA header is 18 bytes, a PNG's end chunk 12 and a
    // JPEG's end marker 2. Byte 40 of the PNG is past the signature and header chunk (8 + 25 =
    // 33), within the type of the next chunk.
    const std::vector<Case> cases = {
        {"tga one byte short", Cut(tga, tga.size() - 1)},
        {"tga one row short", Cut(tga, tga.size() - 5 * 4)},
        {"tga header only", Tga(header_only, {})},
        {"tga header cut short", Cut(Tga(TgaHeader{.image_type = 3, .width = 2048, .height = 2048,
                                                   .bits = 8},
                                         {}),
                                     17)},
        {"tga palette cut", Tga(paletted, Pattern(100))},
        {"tga pixels after palette cut", Tga(paletted, Pattern(200 * 4 + 3))},
        {"tga identification field beyond the end", [&] {
             // The field would now take 255 bytes, while only 60 follow the header.
             Bytes b = tga;
             b[0] = 255;
             return b;
         }()},
        {"tga run length too few packets", Tga(run_length, Bytes{0xFF, 1, 2, 3, 4})},
        {"tga run length short literal packet", short_packet},
        {"tga run length 2048 x 2048 in 235 bytes", Tga(grey_runs, Pattern(217))},
        {"bmp last row short", Cut(bmp, bmp.size() - 4)},  // its padding and one byte
        {"bmp one row missing", Cut(bmp, bmp.size() - 12)},
        {"bmp header promising 2000 x 2000", Bmp(2000, 2000, 24, Pattern(64))},
        {"png without its end chunk", Cut(png, png.size() - 12)},
        {"png cut in the image data", Cut(png, png.size() / 2)},
        {"png cut after the header", Cut(png, 40)},
        {"jpeg without its end marker", Cut(jpeg, jpeg.size() - 2)},
        {"jpeg cut in the scan", Cut(jpeg, jpeg.size() * 2 / 3)},
        {"jpeg frame of 2048 x 2048", WithJpegSize(jpeg, 2048, 2048)},
        {"jpeg huffman table of 272 codes", WithHuffmanCounts(jpeg, 17)},
        {"jpeg huffman table of 272 codes before the frame", [&] {
             // The length 0x0123 is 291: the 289 bytes of the table and the two of the length
             // itself. The bad table stands right after the start marker, so it is met before any
             // picture size is known.
             Bytes b = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x23, 0x00};  // 1 + 16 + 272 bytes
             b.insert(b.end(), 16, 17);
             b.insert(b.end(), 272, 0);
             // The start marker was already written above, so the copy leaves out the original's
             // first two bytes.
             b.insert(b.end(), jpeg.begin() + 2, jpeg.end());
             return b;
         }()},
        {"jpeg scan using a table never defined", [&] {
             Bytes b = jpeg;
             for (size_t i = 2; i + 6 < b.size(); ++i)
                 if (b[i] == 0xFF && b[i + 1] == 0xDA) {
                     // Behind the scan marker stand two length bytes, the component count and the
                     // first component's number, then its table byte: DC in the high half, AC in
                     // the low.
                     b[i + 6] = 0x33;  // first component: DC and AC table 3
                     return b;
                 }
             ADD_FAILURE() << "no scan";
             return b;
         }()},
        {"png image data chunk of a gigabyte", WithIdatLength(png, 0x3FFFFFFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from -1 shows that a refusal itself sets both sizes to 0.
        int width = -1;
        int height = -1;
        EXPECT_FALSE(kl::DecodeRgba(c.bytes.data(), c.bytes.size(), width, height));
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        // A failed load must leave the surface as it was, with its old size and its white pixels.
        GSurface16 surface;
        ASSERT_TRUE(surface.Allocate(3, 2));
        surface.Clear(0xFFFFFF);
        EXPECT_FALSE(surface.LoadImage(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(surface.GetWidth(), 3);
        EXPECT_EQ(surface.GetHeight(), 2);
        // The size checks above do not stop the test, so this keeps the read of the last pixel,
        // index 5, inside the buffer.
        if (surface.GetWidth() * surface.GetHeight() == 6) {
            EXPECT_EQ(surface.GetPixels()[5], 0x7FFF);
        }
    }
}

TEST(ImageDecodeTest, HugeTgaHeadersWithLittleDataAreRefused) {
    // Uncompressed 8964 x 1792 in 235 bytes, and a bare 18-byte header of 5792 x 5792.
    const Bytes wide = Tga(TgaHeader{.width = 8964, .height = 1792}, Pattern(235 - 18));
    const Bytes square = Tga(TgaHeader{.width = 5792, .height = 5792}, {});
    // Pins the inputs to the sizes meant: 18 header bytes plus 217, and the header alone.
    ASSERT_EQ(wide.size(), 235u);
    ASSERT_EQ(square.size(), 18u);
    for (const Bytes* bytes : {&wide, &square}) {
        int width = 0;
        int height = 0;
        EXPECT_FALSE(kl::DecodeRgba(bytes->data(), bytes->size(), width, height));
    }
}

TEST(ImageDecodeTest, PictureCapIsTheLargestScreenPictureWithMargin) {
    struct Size {
        int width;
        int height;
        bool allowed;
    };
    // The entries fit two limits, 8192 on a side and 2048 x 2048 pixels in all. 2560 x 1600 is
    // 4,096,000 pixels and passes; 2049 x 2048 is 2048 pixels too many; 8193 x 1 fails by its side
    // alone.
    const Size sizes[] = {
        {1, 1, true},          {1024, 768, true},     {1280, 1024, true}, {2560, 1600, true},
        {2048, 2048, true},    {8192, 512, true},     {2049, 2048, false}, {8193, 1, false},
        {5792, 5792, false},   {8964, 1792, false},   {0, 5, false},       {5, -1, false},
    };
    for (const Size& s : sizes)
        EXPECT_EQ(GSurface::IsAllowedPictureSize(s.width, s.height), s.allowed)
            << s.width << " x " << s.height;
    // Refused before decoding even with all its data: 2049 x 2048 grey in runs of 128 pixels.
    const TgaHeader over{.image_type = 11, .width = 2049, .height = 2048, .bits = 8};
    Bytes runs;
    // The division rounds up so that the runs cover every pixel; here it is exact, 4,196,352 / 128
    // = 32,784 packets. With no data lacking, the size is the reason left for a refusal.
    for (int i = 0; i < (2049 * 2048 + 127) / 128; ++i) runs.insert(runs.end(), {0xFF, 0x40});
    const Bytes bytes = Tga(over, runs);
    int width = 0;
    int height = 0;
    EXPECT_FALSE(kl::DecodeRgba(bytes.data(), bytes.size(), width, height));
    // Surfaces keep their own, larger cap: the back surface takes the desktop's size.
    EXPECT_TRUE(GSurface::IsAllowedSize(3840, 2160));
}

TEST(ImageDecodeTest, OtherImageKindsAreRefused) {
    // A GIF and a PNM that the full decoder library would read.
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF,
                       0xFF, 0xFF, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, ';'};
    const Bytes pnm = {'P', '5', ' ', '1', ' ', '1', ' ', '2', '5', '5', '\n', 0x80};
    for (const Bytes* bytes : {&gif, &pnm}) {
        int width = 0;
        int height = 0;
        // The library must read both pictures, so the refusal that follows comes from the loader's
        // own choice of formats.
        ASSERT_FALSE(LibraryPixels(*bytes, width, height).empty());
        EXPECT_FALSE(kl::DecodeRgba(bytes->data(), bytes->size(), width, height));
    }
}

// ToRgbaBuffer against the per-pixel form it replaces.
TEST(ImageDecodeTest, RgbaBufferMatchesGetAlphaOnRandomSurfaces) {
    std::mt19937 random(1234);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        GSurface16 s;
        const int width = 1 + int(random() % 23);
        const int height = 1 + int(random() % 17);
        ASSERT_TRUE(s.Allocate(width, height));
        for (int i = 0; i < width * height; ++i) s.GetPixels()[i] = uint16_t(random());
        // Rounds 0, 3, 6 and 9 set the opaque flag and the odd rounds add an alpha plane, so 3 and
        // 9 do both and 2, 4, 8 and 10 neither.
        s.SetOpaqueFlag(round % 3 == 0);
        if (round % 2 == 1) {
            s.MakeAlphaPlane(1.0f);
            for (int i = 0; i < width * height; ++i)
                s.GetAlphaPlane()[i] = random() % 4 == 0 ? 0.0f : float(random() % 256) / 255.0f;
        }
        std::vector<uint32_t> expected;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The alpha is truncated, not rounded, and the buffer must do the same or differ
                // by one on some values.
                const uint32_t alpha = static_cast<uint32_t>(s.GetAlpha(x, y) * 255.0f);
                const uint16_t pixel = s.GetPixels()[y * width + x];
                // A pixel whose alpha comes to 0 is a zero word without its colour. The others
                // hold the colour in the low 24 bits and the alpha above it.
                expected.push_back(
                    alpha == 0 ? 0 : static_cast<uint32_t>(PixelToColour(pixel)) | alpha << 24);
            }
        EXPECT_EQ(s.ToRgbaBuffer(), expected);
    }
}
