/*
 * Draws small made-up images through every entry of kForms and compares the resulting pixels,
 * depth values and return codes with answers worked out separately in plain C++. Images are
 * encoded either as palette codes, drawn by forms.sprite, or as runs, drawn by forms.texture. The
 * raster settings live outside the tests, so a case first calls ResetRasterState, then sets up
 * canvas, palettes, window and tables, then calls IfOnWindow, and only then draws. The draw call
 * receives neither sprite nor position, so it relies on that preceding IfOnWindow. Buffers handed
 * to the setters must outlive the draws that use them.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/raster/raster.h"
#include "tests/engine/raster/raster_test_support.h"

namespace {

using namespace kl::raster_test;

// Lies outside the 0x0100..0x01FF range that Palettes fills in, so a pixel drawn from the
// unmodified palette can't be mistaken for an untouched one.
constexpr uint16_t kBackground = 0x4321;
constexpr int kPalette = 3;

// Palette kPalette of a table of five: index i is 0x0100 + i.
struct Palettes {
    // Only entry kPalette gets colours; the other four keep the null pointer and zero size from
    // their initialisers, so a sprite that resolves to the wrong palette number has nothing to
    // draw with. Code 5, for example, comes out as 0x0105.
    Palettes() {
        for (int i = 0; i < 256; ++i) colours[i] = static_cast<uint16_t>(0x0100 + i);
        table[kPalette] = colours;
        sizes[kPalette] = 256;
        // Hands over pointers to this object's own arrays, so it has to stay in scope while
        // sprites are drawn. Later edits to the arrays are expected to show without a second call,
        // which TeamColourIsPaletteEntryZero relies on.
        CSetPalitra(table, sizes, 5);
    }
    uint16_t colours[256];
    uint16_t* table[5] = {};
    uint16_t sizes[5] = {};
};

// width x height with about a third of the pixels transparent; opaque pixels are 1..255.
IMAGE RandomImage(int width, int height, uint32_t seed) {
    // The standard fixes the sequence of mt19937, so a seed gives the same image on each run and a
    // failure can be repeated. An opaque pixel uses two numbers and a transparent one a single
    // number; changing that order changes the image.
    std::mt19937 rng(seed);
    IMAGE image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i)
        image.pixels.push_back(rng() % 3 == 0 ? kEmpty : static_cast<uint16_t>(1 + rng() % 255));
    return image;
}

// The windows are chosen for a 13 x 9 image with anchor (4, 6) and lift 1. At (20, 15) it covers
// columns 16..28 and rows 8..16, or columns 11..23 when mirrored. The window {18, 10, 5, 3}
// therefore leaves only columns 18..22 and rows 10..12.
struct CLIP_CASE {
    int x, y;  // anchor position
    int clip_x, clip_y, clip_w, clip_h;
};

// Positions and windows cutting the image at each edge, at all of them, and at the target's.
const CLIP_CASE kClipCases[] = {
    {20, 15, 0, 0, 40, 30},     // whole image inside
    {20, 15, 18, 0, 40, 30},    // left edge
    {20, 15, 0, 0, 25, 30},     // right edge
    {20, 15, 0, 10, 40, 30},    // top edge
    {20, 15, 0, 0, 40, 13},     // bottom edge
    {20, 15, 18, 10, 5, 3},     // all four
    {2, 3, -5, -5, 200, 200},   // off the target's top-left, window larger than the target
    {38, 33, -5, -5, 200, 200}, // off the target's bottom-right
};

// What the target shows after drawing `image` at (x, y) with anchor (4, 6), lift 1.
std::vector<uint16_t> Expected(const Canvas& canvas, const IMAGE& image, const CLIP_CASE& c,
                               bool mirror, uint16_t (*colour)(uint16_t, int, int)) {
    // Filled row by row from the top left, the order in which the result is compared with
    // canvas.Pixels().
    std::vector<uint16_t> out;
    // The anchor numbers are written out here and must agree with the Geometry call of the tests
    // using this function. Mirroring turns the image about the anchor: at x = 20 the left edge is
    // 20 - 4 = 16 unmirrored and 20 + 4 - 13 = 11 mirrored.
    const int left = mirror ? c.x + 4 - image.width : c.x - 4;
    const int top = c.y - 6 - 1;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            uint16_t v = kBackground;
            const bool in_clip = x >= c.clip_x && x < c.clip_x + c.clip_w && y >= c.clip_y &&
                                 y < c.clip_y + c.clip_h;
            // Converts a screen column back to an image column. Mirrored with left = 11, screen
            // column 23 gives column 0 and screen column 11 gives column 12. Values outside the
            // image are rejected below, before At is called.
            const int col = mirror ? left + image.width - 1 - x : x - left;
            const int row = y - top;
            if (in_clip && col >= 0 && col < image.width && row >= 0 && row < image.height &&
                image.At(col, row) != kEmpty)
                v = colour(image.At(col, row), col, row);
            out.push_back(v);
        }
    }
    return out;
}

TEST(RasterDrawTest, CodesMirroredAndClippedAtEachEdge) {
    const IMAGE image = RandomImage(13, 9, 11);
    // The codes name palette 2 and palette_base adds 1 below, which together reach kPalette. If
    // the base were ignored, palette 2 would be used, which is null, and the sprite would be
    // absent.
    const ExactBytes codes(EncodeCodes(image, kPalette - 1));
    for (const FORMS& forms : kForms) {
        for (const CLIP_CASE& c : kClipCases) {
            for (int mirror = 0; mirror < 2; ++mirror) {
                ResetRasterState();
                Palettes palettes;
                Canvas canvas(40, 30, 6, kBackground);
                SPRITE_GEOMETRY g = Geometry(13, 9, 4, 6, 1, codes, kFormCodes);
                g.palette_base = 1;
                CSetWindow(c.clip_x, c.clip_y, c.clip_w, c.clip_h);
                IfOnWindow(mirror, &g, c.x, c.y, nullptr, 0);
                // For code sprites bit 0 of the mode selects mirroring, so the loop variable
                // serves as the whole mode. The result is 0 because bit 3, which asks for a hit
                // answer, is not set.
                EXPECT_EQ(forms.sprite(mirror, 0), 0);
                const auto expected = Expected(canvas, image, c, mirror,
                                               [](uint16_t v, int, int) {
                                                   return static_cast<uint16_t>(0x0100 + v);
                                               });
                EXPECT_EQ(canvas.Pixels(), expected)
                    << forms.name << " clip " << c.clip_x << "," << c.clip_y << " mirror "
                    << mirror;
                EXPECT_TRUE(canvas.GuardsIntact());
            }
        }
    }
}

// Run colours: 15-bit, none of them the transparent colour.
uint16_t RunColour(uint16_t v, int col, int row) {
    // The result lies in 0x4000..0x7FFF. One step in column adds 5 and one step in row adds 1
    // before masking, so a run read from a neighbouring pixel gives a different colour. For v = 7
    // at (0, 0) the sum is 259, giving 0x4103.
    return static_cast<uint16_t>(((v * 37 + col * 5 + row) & 0x3FFF) | 0x4000);
}

// Works on a copy and leaves transparent pixels alone, so the result has exactly the outline of
// the given shape.
IMAGE ColourImage(const IMAGE& shape) {
    IMAGE image = shape;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint16_t& v = image.pixels[size_t(y) * image.width + x];
            if (v != kEmpty) v = RunColour(v, x, y);
        }
    return image;
}

TEST(RasterDrawTest, RunsMirroredAndClippedAtEachEdge) {
    const IMAGE shape = RandomImage(13, 9, 12);
    const IMAGE image = ColourImage(shape);
    for (const FORMS& forms : kForms) {
        for (int pixel_form = 0; pixel_form < 2; ++pixel_form) {
            // Runs encoded for this target's pitch, and for another that they are split by.
            for (int run_pitch : {92, 4096}) {
                for (const CLIP_CASE& c : kClipCases) {
                    for (int mirror = 0; mirror < 2; ++mirror) {
                        ResetRasterState();
                        Canvas canvas(40, 30, 12, kBackground);
                        // 40 pixels of two bytes plus 12 extra bytes per row. The first run_pitch
                        // in the loop is this number written out, so a change to the canvas must
                        // be carried over there.
                        ASSERT_EQ(canvas.pitch(), 92);
                        // Mirroring is encoded into the runs themselves, unlike code sprites,
                        // where the mode asks for it. That is why the draw below uses the same
                        // mode 56 both ways, while IfOnWindow still needs the flag to place the
                        // rectangle.
                        const ExactBytes runs(
                            EncodeRuns(image, 1, run_pitch, !pixel_form, mirror));
                        // Must name the same form and pitch that the runs were encoded with, since
                        // both are chosen anew for each case.
                        SPRITE_GEOMETRY g =
                            Geometry(13, 9, 4, 6, 1, runs,
                                     pixel_form ? kFormPixelRuns : kFormShapeRuns, run_pitch);
                        CSetColor(0x2222);
                        CSetWindow(c.clip_x, c.clip_y, c.clip_w, c.clip_h);
                        IfOnWindow(mirror, &g, c.x, c.y, nullptr, 0);
                        EXPECT_EQ(forms.texture(56, nullptr, 0, 0), 0);
                        // Takes the uncoloured shape because Expected applies RunColour itself;
                        // passing the coloured image would apply it twice. Shape runs hold no
                        // colours and, with no texture given, come out in the CSetColor value.
                        const auto expected =
                            pixel_form ? Expected(canvas, shape, c, mirror, RunColour)
                                       : Expected(canvas, shape, c, mirror,
                                                  [](uint16_t, int, int) {
                                                      return uint16_t(0x2222);
                                                  });
                        EXPECT_EQ(canvas.Pixels(), expected)
                            << forms.name << " pixels " << pixel_form << " pitch " << run_pitch
                            << " clip " << c.clip_x << "," << c.clip_y << " mirror " << mirror;
                        EXPECT_TRUE(canvas.GuardsIntact());
                    }
                }
            }
        }
    }
}

// Long opaque rows around the 255-pixel run limit: a whole row, a row with one gap, half a row.
TEST(RasterDrawTest, LongRunsDecodeRight) {
    // 510 is twice the limit and 256 is one pixel over it. At width 510 the gap in row 1 falls at
    // column 255, right after a full run, and row 2 ends after exactly 255 pixels.
    for (int width : {254, 255, 256, 300, 510}) {
        IMAGE image;
        image.width = width;
        image.height = 3;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                const bool empty = (y == 1 && x == width / 2) || (y == 2 && x >= width / 2);
                // x * 3 + y + 1 differs for every pixel of the image, so a run continued at the
                // wrong pixel shows up in the pixel form.
                image.pixels.push_back(empty ? kEmpty : static_cast<uint16_t>(x * 3 + y + 1));
            }
        for (const FORMS& forms : kForms) {
            for (int pixel_form = 0; pixel_form < 2; ++pixel_form) {
                for (int mirror = 0; mirror < 2; ++mirror) {
                    ResetRasterState();
                    Canvas canvas(1100, 5, 0, kBackground);
                    const ExactBytes runs(
                        EncodeRuns(image, 0, canvas.pitch(), !pixel_form, mirror));
                    SPRITE_GEOMETRY g =
                        Geometry(width, 3, 0, 0, 0, runs,
                                 pixel_form ? kFormPixelRuns : kFormShapeRuns, canvas.pitch());
                    CSetColor(0x7777);
                    // Mirrored, the anchor is the right edge: image column 0 lands at x - 1.
                    IfOnWindow(mirror, &g, mirror ? 10 + width : 10, 1, nullptr, 0);
                    forms.texture(pixel_form ? 56 : 60, nullptr, 0, 0);
                    // Counting mismatches gives one message per picture instead of up to 5500.
                    int wrong = 0;
                    for (int y = 0; y < 5; ++y)
                        for (int x = 0; x < 1100; ++x) {
                            // Both directions cover screen columns 10 to 10 + width - 1. For width
                            // 300 mirrored, column 309 shows image column 0 and column 10 shows
                            // image column 299.
                            const int col = mirror ? 10 + width - 1 - x : x - 10;
                            uint16_t want = kBackground;
                            if (y >= 1 && y < 4 && col >= 0 && col < width &&
                                image.At(col, y - 1) != kEmpty)
                                want = pixel_form ? image.At(col, y - 1) : 0x7777;
                            wrong += canvas.At(x, y) != want;
                        }
                    EXPECT_EQ(wrong, 0) << forms.name << " width " << width << " pixels "
                                        << pixel_form << " mirror " << mirror;
                }
            }
        }
    }
}

TEST(RasterDrawTest, TeamColourIsPaletteEntryZero) {
    IMAGE image;
    image.width = 3;
    image.height = 1;
    image.pixels = {0, 5, 0};
    const ExactBytes codes(EncodeCodes(image, kPalette));
    for (const FORMS& forms : kForms) {
        ResetRasterState();
        Palettes palettes;
        Canvas canvas(8, 3, 0, kBackground);
        SPRITE_GEOMETRY g = Geometry(3, 1, 0, 0, 0, codes, kFormCodes);
        palettes.colours[0] = 0x7C00;
        IfOnWindow(0, &g, 2, 1, nullptr, 0);
        forms.sprite(0, 0);
        EXPECT_EQ(canvas.At(2, 1), 0x7C00);
        EXPECT_EQ(canvas.At(3, 1), 0x0105);
        EXPECT_EQ(canvas.At(4, 1), 0x7C00);
        // Changes the palette in place and draws again without repeating CSetPalitra or
        // IfOnWindow, so the colour has to be read at draw time and the sprite's placement has to
        // persist between draws.
        palettes.colours[0] = 0x03E0;
        forms.sprite(0, 0);
        EXPECT_EQ(canvas.At(2, 1), 0x03E0);
        // Indices past the palette's size and missing palettes draw nothing.
        canvas.Set(3, 1, kBackground);
        // A size of 5 admits indices 0..4, which makes index 5 the first one refused. Its pixel
        // was put back to the background beforehand, otherwise the earlier drawing would still be
        // there.
        palettes.sizes[kPalette] = 5;
        forms.sprite(0, 0);
        EXPECT_EQ(canvas.At(3, 1), kBackground);
        palettes.table[kPalette] = nullptr;
        canvas.Set(2, 1, kBackground);
        forms.sprite(0, 0);
        EXPECT_EQ(canvas.At(2, 1), kBackground);
    }
}

// A 4 x 1 opaque sprite over depth values {3, 6, 5, 7}, key 5 (stores and tests 6).
struct DEPTH_CASE {
    bool runs;
    // Code modes are written in hex as bits: 0x10 stores depth, 0x20 tests it, 0x01 mirrors. Run
    // modes are plain numbers: 56 leaves depth alone, 40 stores, 41 and 45 test and store.
    int mode;
    // With a test, a pixel is drawn if the stored depth is at most key + 1 = 6. Thus 6 itself
    // still passes and only 7 hides the sprite. Without a test, 7 is overwritten like the rest.
    bool drawn[4];
    uint16_t depth[4];
};

TEST(RasterDrawTest, DepthWriteStoresKeyPlusOneAndTestSkipsNearer) {
    const DEPTH_CASE cases[] = {
        {false, 0x00, {1, 1, 1, 1}, {3, 6, 5, 7}},
        {false, 0x10, {1, 1, 1, 1}, {6, 6, 6, 6}},
        {false, 0x20, {1, 1, 1, 0}, {3, 6, 5, 7}},
        {false, 0x30, {1, 1, 1, 0}, {6, 6, 6, 7}},
        {false, 0x31, {1, 1, 1, 0}, {6, 6, 6, 7}},  // mirrored: the same columns
        {false, 0x170, {1, 1, 1, 0}, {6, 6, 6, 7}},
        {true, 56, {1, 1, 1, 1}, {3, 6, 5, 7}},
        {true, 40, {1, 1, 1, 1}, {6, 6, 6, 6}},
        {true, 41, {1, 1, 1, 0}, {6, 6, 6, 7}},
        {true, 45, {1, 1, 1, 0}, {6, 6, 6, 7}},
    };
    IMAGE image;
    image.width = 4;
    image.height = 1;
    image.pixels = {1, 1, 1, 1};
    const ExactBytes codes(EncodeCodes(image, kPalette));
    const ExactBytes runs(EncodeRuns(image, 0, 40, false));
    for (const FORMS& forms : kForms) {
        for (const DEPTH_CASE& c : cases) {
            ResetRasterState();
            Palettes palettes;
            Canvas canvas(20, 10, 0, kBackground);
            std::vector<uint16_t> depth(20 * 10, 0);
            const uint16_t before[4] = {3, 6, 5, 7};
            for (int i = 0; i < 4; ++i) depth[20 * 2 + 5 + i] = before[i];
            CSetZ(depth.data());
            // The row width of the depth buffer is given in bytes: 20 entries of two bytes. Entry
            // 20 * 2 + 5 is therefore the one under pixel (5, 2).
            CSetWidthZ(40);
            SPRITE_GEOMETRY g = c.runs ? Geometry(4, 1, 0, 0, 0, runs, kFormPixelRuns, 40)
                                       : Geometry(4, 1, 0, 0, 0, codes, kFormCodes);
            // Bit 0 means mirroring for code sprites only. The run modes 41 and 45 are odd too,
            // and their runs were encoded unmirrored. A mirrored sprite is anchored at 9 so that
            // it covers columns 5..8 again.
            const int mirror = !c.runs && (c.mode & 1);
            IfOnWindow(mirror, &g, mirror ? 5 + 4 : 5, 2, nullptr, 0);
            if (c.runs)
                forms.texture(c.mode, nullptr, 0, 5);
            else
                forms.sprite(c.mode, 5);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(canvas.At(5 + i, 2) != kBackground, c.drawn[i])
                    << forms.name << " mode " << c.mode << " column " << i;
                EXPECT_EQ(depth[20 * 2 + 5 + i], c.depth[i])
                    << forms.name << " mode " << c.mode << " column " << i;
            }
        }
    }
}

// A 3 x 3 ring: the centre is transparent although it lies inside the bounding box.
TEST(RasterDrawTest, HitTestAnswersFromPixels) {
    IMAGE image;
    image.width = 3;
    image.height = 3;
    image.pixels = {1, 1, 1, 1, kEmpty, 1, 1, 1, 1};
    const ExactBytes codes(EncodeCodes(image, kPalette));
    const ExactBytes runs(EncodeRuns(image, 0, 40, true));
    struct HIT_CASE {
        int x, y;
        // Key 0 answers from the pixels without regard to depth. Any other key in these cases also
        // needs a stored depth of exactly key + 1: at (10, 4), which holds 8, key 7 hits and key 6
        // misses, and key 7 misses at (12, 6), where the depth is 0.
        int key;
        // A width of 10 ends the window at column 9, so the opaque pixel at (10, 4) no longer
        // answers.
        int clip_w;
        int answer;
    };
    // The sprite covers (10..12, 4..6); the depth buffer holds 8 at (10, 4).
    const HIT_CASE cases[] = {
        {10, 4, 0, 20, 1}, {12, 6, 0, 20, 1}, {11, 5, 0, 20, 0}, {13, 5, 0, 20, 0},
        {10, 4, 7, 20, 1}, {10, 4, 6, 20, 0}, {12, 6, 7, 20, 0}, {10, 4, 0, 10, 0},
    };
    for (const FORMS& forms : kForms) {
        for (int use_runs = 0; use_runs < 2; ++use_runs) {
            for (const HIT_CASE& c : cases) {
                ResetRasterState();
                Palettes palettes;
                Canvas canvas(20, 10, 0, kBackground);
                std::vector<uint16_t> depth(20 * 10, 0);
                depth[20 * 4 + 10] = 8;
                CSetZ(depth.data());
                CSetWidthZ(40);
                CSetWindow(0, 0, c.clip_w, 10);
                SPRITE_GEOMETRY g = use_runs ? Geometry(3, 3, 0, 0, 0, runs, kFormShapeRuns, 40)
                                             : Geometry(3, 3, 0, 0, 0, codes, kFormCodes);
                CSetIfKrd(c.x, c.y);
                IfOnWindow(240 | 8, &g, 10, 4, nullptr, 0);
                const int answer = use_runs ? forms.texture(52, nullptr, 0, c.key)
                                            : forms.sprite(240 | 8, c.key);
                // Only the low byte is compared for the pure hit-test modes; the drawing mode
                // further down is checked on the whole return value.
                EXPECT_EQ(answer & 0xFF, c.answer)
                    << forms.name << " runs " << use_runs << " at " << c.x << "," << c.y
                    << " key " << c.key;
                EXPECT_EQ(canvas.At(10, 4), kBackground);  // a hit test draws nothing
            }
        }
        // Bit 3 added to a drawing mode draws and answers.
        ResetRasterState();
        Palettes palettes;
        Canvas canvas(20, 10, 0, kBackground);
        SPRITE_GEOMETRY g = Geometry(3, 3, 0, 0, 0, codes, kFormCodes);
        CSetIfKrd(11, 4);
        IfOnWindow(8, &g, 10, 4, nullptr, 0);
        EXPECT_EQ(forms.sprite(8, 0), 1) << forms.name;
        EXPECT_EQ(canvas.At(11, 4), 0x0101);
        // Only the queried point moves, to the transparent centre; the sprite placed by IfOnWindow
        // stays in force.
        CSetIfKrd(11, 5);
        EXPECT_EQ(forms.sprite(8, 0), 0) << forms.name;
    }
}

// A full 32768-entry shade table f.
template <typename F>
std::vector<uint16_t> Table(F f) {
    // Indexed directly by a 15-bit colour, so f is called for every value from 0 to 32767. Callers
    // pass on data(), and the returned vector has to be kept for as long as the raster code uses
    // it.
    std::vector<uint16_t> table(kShadeTableSize);
    for (int c = 0; c < kShadeTableSize; ++c) table[c] = static_cast<uint16_t>(f(c));
    return table;
}

// Shapes a 4 x 3 sprite from runs, colours it from a 16 x 8 texture at (2, 3) of its pitch.
TEST(RasterDrawTest, TextureAndMaskedTextureModes) {
    IMAGE image;
    image.width = 4;
    image.height = 3;
    image.pixels = {1, 1, 1, 1, 1, kEmpty, 1, 1, 1, 1, 1, 1};
    std::vector<uint16_t> texture(16 * 8);
    std::vector<uint16_t> mask(16 * 8, 0);
    for (int i = 0; i < 16 * 8; ++i) {
        texture[i] = static_cast<uint16_t>(0x1000 + i);
        // Below the sprite's second row the mask holds 6, 7, 8 and kEmpty, so that row meets both
        // sides of the limit: 6 and 7 pick a shade table, the other two leave the texel as it is.
        mask[i] = static_cast<uint16_t>(i % 10 == 9 ? kEmpty : i % 10);
    }
    texture[16 * 3 + 2 + 1] = 0x0444;  // the texturing colour: not drawn
    std::vector<std::vector<uint16_t>> shades;
    SHADE_TABLE list[kGradationRows * kGradationColumns] = {};
    for (int m = 0; m < kGradationColumns; ++m) {
        shades.push_back(Table([m](int c) { return (c + 100 * (m + 1)) & 0x7FFF; }));
        // The pointer survives later push_back calls: when the outer vector grows, the inner
        // vectors are moved and keep their buffers.
        list[m] = shades.back().data();
    }
    // Entry 50 of the texture, at row 3 and column 2, lies under the sprite's top left pixel, so
    // texel (0, 0) is 0x1032. The entry set to 0x0444 above is the next one to the right.
    const uint16_t* origin = texture.data() + 16 * 3 + 2;
    const uint16_t* mask_origin = mask.data() + 16 * 3 + 2;
    for (const FORMS& forms : kForms) {
        for (int pixel_form = 0; pixel_form < 2; ++pixel_form) {
            for (int mirror = 0; mirror < 2; ++mirror) {
                for (int mode : {16, 21, 24, 0, 60, 56}) {
                    ResetRasterState();
                    Canvas canvas(12, 8, 0, kBackground);
                    CSetTexturingColor(0x0444);
                    CSetColor(0x5555);
                    CSetGradations(list);
                    const ExactBytes runs(EncodeRuns(ColourImage(image), 0, canvas.pitch(),
                                                     !pixel_form, mirror));
                    SPRITE_GEOMETRY g =
                        Geometry(4, 3, 0, 0, 0, runs,
                                 pixel_form ? kFormPixelRuns : kFormShapeRuns, canvas.pitch());
                    IfOnWindow(mirror, &g, mirror ? 6 : 2, 1, nullptr, 0);
                    // In mode 24 the last argument carries the address of the mask instead of a
                    // depth key. No separate row width is passed for it, so the mask must have the
                    // same layout as the texture.
                    const intptr_t key = mode == 24 ? reinterpret_cast<intptr_t>(mask_origin) : 0;
                    // 32 is the texture's row width in bytes, 16 texels of two bytes.
                    forms.texture(mode, origin, 32, key);
                    for (int r = 0; r < 3; ++r) {
                        for (int c = 0; c < 4; ++c) {
                            const uint16_t texel = origin[r * 16 + c];
                            const uint16_t m = mask_origin[r * 16 + c];
                            // Mirrored runs draw the mirrored image over the same rectangle;
                            // the texture lies on the rectangle as it is.
                            const int col = mirror ? 3 - c : c;
                            uint16_t want = kBackground;
                            if (image.At(col, r) != kEmpty) {
                                switch (mode) {
                                    case 0: want = 0; break;
                                    case 60: want = 0x5555; break;
                                    case 24:
                                        // The texturing colour is checked before the mask, so such
                                        // a texel stays undrawn whatever the mask says. Otherwise
                                        // mask value 6 over texel 0x1042 adds 700 and gives
                                        // 0x12FE.
                                        want = texel == 0x0444 ? kBackground
                                               : m < 8          ? shades[m][texel]
                                                                : texel;
                                        break;
                                    case 56:
                                        // Pixel runs bring their own colours, so mode 56 ignores
                                        // the texture for them. Shape runs have none and take the
                                        // texel, as in the default case.
                                        if (pixel_form) {
                                            want = RunColour(1, col, r);
                                            break;
                                        }
                                        [[fallthrough]];
                                    default: want = texel == 0x0444 ? kBackground : texel;
                                }
                            }
                            EXPECT_EQ(canvas.At(2 + c, 1 + r), want)
                                << forms.name << " mode " << mode << " pixels " << pixel_form
                                << " mirror " << mirror << " at " << c << "," << r;
                        }
                    }
                }
            }
        }
    }
}

// Dark, shadow and blend through the shade tables; a missing table leaves the colour.
TEST(RasterDrawTest, ShadeModes) {
    const auto dark = Table([](int c) { return c ^ 0x0F0F; });
    const auto shadow = Table([](int c) { return (c & 0x7BDE) >> 1; });
    // Masking with 0x7BDE clears the lowest bit of each 5-bit channel, so the shift can't push a
    // bit into the channel below; 0x739C does the same for two bits. Half plus quarter is at most
    // 15 + 7 = 22 per channel, so the blended sum never carries over.
    const auto half = Table([](int c) { return (c & 0x7BDE) >> 1; });
    const auto quarter = Table([](int c) { return (c & 0x739C) >> 2; });
    SHADE_TABLE list[kGradationRows * kGradationColumns] = {};
    // The shadow modes are expected to use slot 0 and the dark modes slot 1. The two tables
    // differ, so a mix-up of the slots changes the result.
    list[0] = shadow.data();
    list[1] = dark.data();
    IMAGE image;
    image.width = 1;
    image.height = 1;
    image.pixels = {7};
    const ExactBytes codes(EncodeCodes(image, kPalette));
    const ExactBytes shape(EncodeRuns(image, 0, 16, true));
    const ExactBytes pixels(EncodeRuns(ColourImage(image), 0, 16, false));
    const uint16_t own = 0x0107;
    const uint16_t run_own = RunColour(7, 0, 0);
    struct SHADE_CASE {
        int routine;  // 0 codes, 1 shape runs, 2 pixel runs
        int mode;
        bool tables;
        uint16_t want;
    };
    const SHADE_CASE cases[] = {
        {0, 0x40, true, uint16_t(own ^ 0x0F0F)},
        {0, 0x140, true, uint16_t(own ^ 0x0F0F)},
        {0, 0x40, false, own},
        {0, 0x100, true, uint16_t(half[own] + quarter[kBackground])},
        {0, 0x100, false, own},
        {0, 112, true, 0x2468},
        {1, 48, true, shadow[kBackground]},
        {1, 48, false, kBackground},
        {1, 60, true, 0x2468},
        {1, 44, true, uint16_t(0x2468 ^ 0x0F0F)},
        {2, 44, true, uint16_t(run_own ^ 0x0F0F)},
        {2, 64, true, uint16_t(half[run_own] + quarter[kBackground])},
        {2, 64, false, run_own},
        {2, 48, true, shadow[kBackground]},
    };
    for (const FORMS& forms : kForms) {
        for (const SHADE_CASE& c : cases) {
            ResetRasterState();
            Palettes palettes;
            Canvas canvas(8, 4, 0, kBackground);
            CSetColor(0x2468);
            if (c.tables) {
                CSetGradations(list);
                CSetTransparents(half.data(), quarter.data());
            } else {
                // Blending needs both tables; with just the first one present the sprite's own
                // colour is expected unblended.
                CSetTransparents(half.data(), nullptr);
            }
            const ExactBytes& data = c.routine == 0 ? codes : c.routine == 1 ? shape : pixels;
            SPRITE_GEOMETRY g = Geometry(1, 1, 0, 0, 0, data,
                                         c.routine == 0   ? kFormCodes
                                         : c.routine == 1 ? kFormShapeRuns
                                                          : kFormPixelRuns,
                                         16);
            IfOnWindow(0, &g, 3, 2, nullptr, 0);
            if (c.routine == 0)
                forms.sprite(c.mode, 0);
            else
                forms.texture(c.mode, nullptr, 0, 0);
            EXPECT_EQ(canvas.At(3, 2), c.want)
                << forms.name << " routine " << c.routine << " mode " << c.mode;
        }
    }
}

}  // namespace
