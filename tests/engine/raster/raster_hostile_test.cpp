// Damaged and hostile sprite data: whatever the bytes say, nothing is written outside the clip
// window and nothing is read past the data (the data sits in blocks of exactly its size).
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "engine/raster/raster.h"
#include "tests/engine/raster/raster_test_support.h"

namespace {

using namespace kl::raster_test;

// Outside the window a write is noticed only by its value, so this colour must differ from what
// the tests draw with, such as 0x2222, 0x1234 or the random palette's 0x0200 to 0x02FF.
constexpr uint16_t kBackground = 0x1357;
constexpr int kMax = std::numeric_limits<int32_t>::max();
constexpr int kMin = std::numeric_limits<int32_t>::min();

// Builds one record: a count byte, the offset as four little-endian bytes and, with pixels set, n
// copies of the colour 0x1234, low byte first. The count is cast to a byte, so n must stay within
// 1 to 255: 256 would become 0, the value that ends a run list. Without pixels the record suits
// the shape form; in the pixel form it announces n pixels that are not there.
std::vector<uint8_t> RunRecord(int n, int32_t offset, bool pixels) {
    std::vector<uint8_t> out{static_cast<uint8_t>(n)};
    PutI32(out, offset);
    if (pixels)
        for (int i = 0; i < n; ++i) {
            out.push_back(0x34);
            out.push_back(0x12);
        }
    return out;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Pixels that changed outside the window (10, 6, 20, 12) of a 40 x 24 canvas.
int ChangedOutside(const Canvas& canvas) {
    int changed = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            // Both ranges are half open: columns 10 to 29 and rows 6 to 17 are inside, which
            // matches CSetWindow(10, 6, 20, 12). Change the two together.
            const bool inside = x >= 10 && x < 30 && y >= 6 && y < 18;
            changed += !inside && canvas.At(x, y) != kBackground;
        }
    return changed;
}

// One damaged run list with the geometry it is drawn under. The run pitch is in bytes, so 80 is
// one row of the 40-pixel canvas, while 1 and 81 are not even a whole number of pixels.
struct HOSTILE_CASE {
    const char* name;
    std::vector<uint8_t> data;
    int form;  // RUN_FORM
    int width, height, run_pitch;
};

// Draws each case through both implementations, in six modes, cut short at many lengths, plain and
// mirrored. A truncated list ends in the middle of a count, an offset or a pixel, which is where a
// reader could run past its data.
TEST(RasterHostileTest, RunsStayInsideTheWindow) {
    const bool P = true;
    // The offsets are chosen to push the write position around: 80 * 5 moves five rows down, then
    // minus and plus two billion cancel out, so a position kept without overflow comes back near
    // the image. Odd offsets such as 81 start a run in the middle of a pixel. The cut pixel run
    // announces 200 pixels, 400 bytes, and supplies none.
    const std::vector<HOSTILE_CASE> cases = {
        {"huge offsets",
         Join({RunRecord(20, kMax, P), RunRecord(20, kMin, P), RunRecord(30, -1, P), {0}}),
         kFormPixelRuns, 16, 16, 80},
        {"offsets walking off and back",
         Join({RunRecord(255, 80 * 5, false),
               RunRecord(255, -2000000000, false),
               RunRecord(255, 2000000000, false),
               RunRecord(255, 4, false),
               {0}}),
         kFormShapeRuns, 16, 16, 80},
        {"odd offsets", Join({RunRecord(5, 81, P), RunRecord(5, 3, P), RunRecord(5, -79, P), {0}}),
         kFormPixelRuns, 16, 16, 80},
        {"pitch of one", Join({RunRecord(9, 7, P), RunRecord(9, 1000, P), {0}}), kFormPixelRuns, 16,
         16, 1},
        {"odd pitch", Join({RunRecord(9, 7, false), RunRecord(9, 1000, false), {0}}),
         kFormShapeRuns, 16, 16, 81},
        {"run longer than the image", Join({RunRecord(255, 0, P), RunRecord(255, 80, P), {0}}),
         kFormPixelRuns, 3, 2, 80},
        {"cut pixel run", Join({RunRecord(200, 0, false)}), kFormPixelRuns, 16, 16, 80},
        {"cut offset", {7, 1, 2}, kFormShapeRuns, 16, 16, 80},
        {"no end", Join({RunRecord(4, 80, false), RunRecord(4, 80, false)}), kFormShapeRuns, 16, 16,
         80},
        {"empty", {}, kFormShapeRuns, 16, 16, 80},
        {"huge image", Join({RunRecord(255, kMax, false), RunRecord(255, kMin, false), {0}}),
         kFormShapeRuns, kMax, kMax, 80},
    };
    std::vector<uint16_t> texture(16 * 16, 0x0777);
    for (const FORMS& forms : kForms) {
        for (const HOSTILE_CASE& c : cases) {
            // These numbers pick different pixel operations: 56 plain, 60 single colour, 16
            // texture, 41 plain with depth test and depth write, 48 shadow and 0 black.
            for (int mode : {56, 60, 16, 41, 48, 0}) {
                // Textures cover a 16 x 16 image only.
                if (mode == 16 && (c.width > 16 || c.height > 16)) continue;
                // Data of up to 40 bytes is cut at each length from nothing to the whole; longer
                // data is cut at multiples of 7 to keep the number of drawings down.
                for (int cut = 0; cut <= int(c.data.size()); cut += c.data.size() > 40 ? 7 : 1) {
                    ResetRasterState();
                    Canvas canvas(40, 24, 0, kBackground);
                    // The depth buffer has one 16-bit value per canvas pixel, hence a row of 80
                    // bytes below. It starts at zero, so a value other than zero outside the
                    // window betrays a stray depth write.
                    std::vector<uint16_t> depth(40 * 24, 0);
                    CSetZ(depth.data());
                    CSetWidthZ(80);
                    CSetWindow(10, 6, 20, 12);
                    CSetColor(0x2222);
                    // The geometry keeps only a pointer into this block, so the block has to
                    // outlive both drawings.
                    const ExactBytes data(
                        std::vector<uint8_t>(c.data.begin(), c.data.begin() + cut));
                    SPRITE_GEOMETRY g = Geometry(c.width, c.height, 0, 0, 0, data,
                                                 static_cast<RUN_FORM>(c.form), c.run_pitch);
                    for (int mirror = 0; mirror < 2; ++mirror) {
                        // The drawing call is given no position or image: it takes them from the
                        // placement stored here, so this call must come first. Both mirror passes
                        // draw on the same canvas, and the checks below cover them together.
                        IfOnWindow(mirror, &g, 12, 8, nullptr, 0);
                        forms.texture(mode, texture.data(), 32, 0);
                    }
                    ASSERT_EQ(ChangedOutside(canvas), 0)
                        << forms.name << " " << c.name << " mode " << mode << " cut " << cut;
                    ASSERT_TRUE(canvas.GuardsIntact()) << forms.name << " " << c.name;
                    int depth_changed = 0;
                    for (int y = 0; y < 24; ++y)
                        for (int x = 0; x < 40; ++x)
                            depth_changed +=
                                !(x >= 10 && x < 30 && y >= 6 && y < 18) && depth[y * 40 + x] != 0;
                    ASSERT_EQ(depth_changed, 0) << c.name;
                }
            }
        }
    }
}

TEST(RasterHostileTest, RandomBytesStayInsideTheWindow) {
    // The fixed seed lets a failing trial be repeated with the same build. Adding or removing a
    // call to rng changes the input of what follows it.
    std::mt19937 rng(99);
    uint16_t palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint16_t>(0x0200 + i);
    uint16_t* palettes[1] = {palette};
    const uint16_t sizes[1] = {256};
    for (int trial = 0; trial < 600; ++trial) {
        // Lengths run from 0 to 299, so empty data turns up as well.
        std::vector<uint8_t> bytes(rng() % 300);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        const ExactBytes data(bytes);
        const int form = int(rng() % 3);
        for (const FORMS& forms : kForms) {
            ResetRasterState();
            Canvas canvas(40, 24, 0, kBackground);
            CSetPalitra(palettes, sizes, 1);
            CSetWindow(10, 6, 20, 12);
            // Both implementations get the same bytes and form, but the geometry is drawn anew for
            // each, so their pictures cannot be compared here. The run pitch is even, from 2 to
            // 200 bytes.
            SPRITE_GEOMETRY g =
                Geometry(1 + int(rng() % 30), 1 + int(rng() % 30), 0, 0, int(rng() % 5), data,
                         static_cast<RUN_FORM>(form), 2 * (1 + int(rng() % 100)));
            IfOnWindow(int(rng() % 2), &g, int(rng() % 40), int(rng() % 24), nullptr, 0);
            // Pixel codes go through the sprite routine with modes 0 to 0x17F; the two run forms
            // go through the texture routine in mode 56, which is plain and needs no texture.
            if (form == kFormCodes)
                forms.sprite(int(rng() % 0x180), 0);
            else
                forms.texture(56, nullptr, 0, 0);
            ASSERT_EQ(ChangedOutside(canvas), 0) << forms.name << " trial " << trial;
            ASSERT_TRUE(canvas.GuardsIntact());
        }
    }
}

// A code stream of millions of skipped pixels and rows: the cursor must not overflow on its
// way, and nothing lands in the image.
TEST(RasterHostileTest, EndlessSkipsDrawNothing) {
    for (int rows = 0; rows < 2; ++rows) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 300000; ++i) {
            bytes.push_back(rows ? 0x5F : 0x1F);
            bytes.push_back(0xFF);
        }
        // After 600000 bytes of skips come codes that do carry pixels. If the cursor wrapped round
        // into the image, they would show as colour 0, since the whole palette is zero and the
        // background is not.
        bytes.insert(bytes.end(), {0x80, 0x00, 3, 1, 2, 3, 0x20, 0x00, 2, 4, 5, kl::kCodeEnd});
        const ExactBytes data(bytes);
        uint16_t palette[256] = {};
        uint16_t* palettes[1] = {palette};
        const uint16_t sizes[1] = {256};
        for (const FORMS& forms : kForms) {
            ResetRasterState();
            Canvas canvas(40, 24, 0, kBackground);
            CSetPalitra(palettes, sizes, 1);
            SPRITE_GEOMETRY g = Geometry(30, 20, 0, 0, 0, data, kFormCodes);
            IfOnWindow(0, &g, 2, 2, nullptr, 0);
            forms.sprite(0, 0);
            EXPECT_EQ(ChangedOutside(canvas), 0);
            // Building the comparison canvas also selects it as the drawing target, and it is gone
            // after this statement. Nothing may be drawn after it until the state is reset and a
            // new canvas is made.
            EXPECT_EQ(canvas.Pixels(), Canvas(40, 24, 0, kBackground).Pixels()) << forms.name;
        }
    }
}

// Placements far beyond the 32-bit range of their sums.
TEST(RasterHostileTest, ExtremeGeometryIsClipped) {
    static const uint8_t codes[] = {0x80, 0x00, 2, 1, 1, kl::kCodeEnd};
    uint16_t palette[2] = {0x0AAA, 0x0BBB};
    uint16_t* palettes[1] = {palette};
    const uint16_t sizes[1] = {2};
    // The top of an image is y - anchor_y - lift. With y at the minimum and the other two at the
    // maximum that is -6442450942, far below what 32 bits hold; a wrapped sum could land back in
    // the window.
    const int values[] = {kMin, -1, 0, 1, kMax};
    for (const FORMS& forms : kForms) {
        for (int anchor : values) {
            for (int lift : values) {
                for (int x : {kMin, 12, kMax}) {
                    ResetRasterState();
                    Canvas canvas(40, 24, 0, kBackground);
                    CSetPalitra(palettes, sizes, 1);
                    CSetWindow(10, 6, 20, 12);
                    SPRITE_GEOMETRY g;
                    g.width = kMax;
                    g.height = kMax;
                    g.anchor_x = anchor;
                    g.anchor_y = anchor;
                    g.lift = lift;
                    g.pixels = codes;
                    g.data_size = sizeof codes;
                    // The same value serves as the mode of both calls, 0 for plain and 1 for
                    // mirrored, so the placement and the drawing agree on the direction.
                    for (int mirror = 0; mirror < 2; ++mirror) {
                        IfOnWindow(mirror, &g, x, x, nullptr, 0);
                        forms.sprite(mirror, 0);
                    }
                    ASSERT_EQ(ChangedOutside(canvas), 0) << forms.name;
                }
            }
        }
    }
}

}  // namespace
