/*
 * Draws into small surfaces and compares the stored 16-bit pixels with exact expected values or
 * with text pictures. Each test builds its own surfaces, so no state passes between tests and
 * their order does not matter. The usual path is Allocate, an optional clip, origin or mark, one
 * drawing call, then At or Picture. Pixels use five bits per channel, and the top bit marks a
 * pixel as transparent. Where Number fills a surface, the pixel at (x, y) holds 16 * y + x + 1, so
 * a copied value tells where it came from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/surface/surface_kl.h"
#include "tests/engine/surface/surface_fixture.h"

using kl::test::At;
using kl::test::Number;
using kl::test::Picture;

namespace {

// Drawing calls take 24-bit colours like this one, while direct pixel access uses the 16-bit form
// below.
constexpr int kWhite = 0xFFFFFF;
// The transparent bit is clear here, so a white pixel that has been marked reads 0xFFFF and does
// not equal this value.
constexpr uint16_t kWhitePixel = 0x7FFF;

}  // namespace

// A surface without pixels already counts as opaque but is not dirty; allocating is what sets the
// dirty flag.
TEST(Surface16Test, AllocateGivesBlackOpaqueDirtyWholeClip) {
    GSurface16 s;
    EXPECT_TRUE(s.GetOpaqueFlag());
    EXPECT_FALSE(s.IsDirty());
    ASSERT_TRUE(s.Allocate(5, 3));
    EXPECT_EQ(s.GetWidth(), 5);
    EXPECT_TRUE(s.IsDirty());
    EXPECT_TRUE(s.GetOpaqueFlag());
    EXPECT_FALSE(s.HasAlphaPlane());
    EXPECT_EQ(s.GetClipRect().width, 5);
    EXPECT_EQ(s.GetClipRect().height, 3);
    // With 0 as second argument the picture shows '#' where a pixel is 0, so a full picture means
    // an all-black surface.
    EXPECT_EQ(Picture(s, 0), "#####\n#####\n#####\n");
    // A failed Allocate does not keep the earlier 5 x 3 size: the width drops to 0.
    EXPECT_FALSE(s.Allocate(-1, 4));
    EXPECT_EQ(s.GetWidth(), 0);
    // Each side fits an int, but the product is 2^40 pixels, which a 32-bit int cannot hold. The
    // size must be refused, not wrapped round to something small.
    EXPECT_FALSE(s.Allocate(1 << 20, 1 << 20));
}

// The sign of a length gives the direction, and the start point is always part of the line. From x
// = 10 a length of -3 covers 10, 9 and 8; a length of 0 draws nothing.
TEST(Surface16Test, HorizontalAndVerticalLinesWithSignedLengths) {
    GSurface16 s;
    s.Allocate(12, 12);
    s.DrawHLine(10, 0, -3, kWhite);
    s.DrawHLine(10, 1, 0, kWhite);
    s.DrawVLine(0, 10, -3, kWhite);
    // A positive length counts pixels, not distance: 2 from y = 4 covers rows 4 and 5, not 6.
    s.DrawVLine(1, 4, 2, kWhite);
    for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(At(s, x, 0) == kWhitePixel, x >= 8 && x <= 10) << x;
        EXPECT_EQ(At(s, x, 1), 0) << x;
    }
    for (int y = 0; y < 12; ++y) {
        EXPECT_EQ(At(s, 0, y) == kWhitePixel, y >= 8 && y <= 10) << y;
        EXPECT_EQ(At(s, 1, y) == kWhitePixel, y == 4 || y == 5) << y;
    }
}

// The longer axis moves one pixel at a time and the offset on the other axis is truncated towards
// zero, measured from the first point. Swapping the end points can therefore give different
// pixels.
TEST(Surface16Test, LinesFollowTheTruncatedSlope) {
    GSurface16 s;
    s.Allocate(4, 3);
    s.DrawLine(2, 2, 2, 2, kWhite);  // equal points draw nothing
    EXPECT_EQ(Picture(s), "....\n....\n....\n");
    // The row is 0 + trunc(x / 3), so x = 0, 1, 2 stay on row 0 and only x = 3 reaches row 1.
    s.DrawLine(0, 0, 3, 1, kWhite);
    EXPECT_EQ(Picture(s), "###.\n...#\n....\n");
    s.Clear(0);
    // Going back, the offsets from row 1 are -1/3 and -2/3 at x = 2 and x = 1. Both truncate to 0,
    // so those points stay on row 1.
    s.DrawLine(3, 1, 0, 0, kWhite);  // the other way round: truncation from the first point
    EXPECT_EQ(Picture(s), "#...\n.###\n....\n");
    s.Clear(0);
    // Here y is the longer axis: x is trunc(y / 2), giving 0, 0, 1.
    s.DrawLine(0, 0, 1, 2, kWhite);  // steep
    EXPECT_EQ(Picture(s), "#...\n#...\n.#..\n");
    s.Clear(0);
    s.DrawLine(1, 2, 1, 0, kWhite);  // vertical upwards covers both ends
    EXPECT_EQ(Picture(s), ".#..\n.#..\n.#..\n");
}

TEST(Surface16Test, LineWhollyOutsideDrawsNothing) {
    GSurface16 s;
    s.Allocate(4, 4);
    s.DrawLine(10, 10, 20, 13, kWhite);
    // This line ends at row 1, which is inside, but its columns stop at -2, so overlapping on one
    // axis is not enough to draw.
    s.DrawLine(-20, -5, -2, 1, kWhite);
    EXPECT_EQ(Picture(s), "....\n....\n....\n....\n");
    s.DrawLine(-2, -2, 5, 5, kWhite);  // partly inside: only the inside points
    EXPECT_EQ(Picture(s), "#...\n.#..\n..#.\n...#\n");
}

TEST(Surface16Test, RectangleOutlineCoversEveryBorderPixel) {
    GSurface16 s;
    s.Allocate(6, 5);
    // The last two numbers are a size, not a corner: the right column is 1 + 4 - 1 = 4 and the
    // bottom row 1 + 3 - 1 = 3.
    s.DrawRect(1, 1, 4, 3, kWhite);
    EXPECT_EQ(Picture(s), "......\n.####.\n.#..#.\n.####.\n......\n");
}

// Each case fills a 3 x 3 square that sticks out of the 4 x 4 surface (or its clip) on one side.
struct ClipCase {
    // Serves both as the failure message and, with spaces replaced, as the suffix of the test
    // name, so it must be unique among the cases.
    const char* name;
    int x, y;
    bool clip;  // clip rectangle (1, 1, 2, 2) instead of the whole surface
    // Four rows of four characters, each ended by a newline, as Picture returns them.
    const char* picture;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay in the same one
// as ClipCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

// Both tests below run over the same cases, so filling and blitting have to clip to identical
// pixels.
class ClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTest, FillRectStaysInsideTheClip) {
    const ClipCase& c = GetParam();
    GSurface16 s;
    s.Allocate(4, 4);
    if (c.clip) {
        ASSERT_TRUE(s.SetClipRect(1, 1, 2, 2));
    }
    // In the "left" case x = -2 covers columns -2 to 0, leaving column 0 only. In "clip bottom
    // right" the square spans 2 to 4 and the clip 1 to 2, leaving the single pixel (2, 2).
    s.FillRect(c.x, c.y, 3, 3, kWhite);
    EXPECT_EQ(Picture(s), c.picture) << c.name;
}

TEST_P(ClipTest, BlitStaysInsideTheClip) {
    const ClipCase& c = GetParam();
    GSurface16 source;
    source.Allocate(3, 3);
    source.Clear(kWhite);
    GSurface16 s;
    s.Allocate(4, 4);
    if (c.clip) {
        ASSERT_TRUE(s.SetClipRect(1, 1, 2, 2));
    }
    // The last two zeros are the width and height, and zero means the whole source, here 3 x 3.
    s.Blit(&source, c.x, c.y, 0, 0, 0, 0, false);
    EXPECT_EQ(Picture(s), c.picture) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    EverySide, ClipTest,
    ::testing::Values(ClipCase{"left", -2, 0, false, "#...\n#...\n#...\n....\n"},
                      ClipCase{"right", 3, 1, false, "....\n...#\n...#\n...#\n"},
                      ClipCase{"top", 1, -2, false, ".###\n....\n....\n....\n"},
                      ClipCase{"bottom", 0, 3, false, "....\n....\n....\n###.\n"},
                      ClipCase{"outside", 4, 0, false, "....\n....\n....\n....\n"},
                      ClipCase{"clip top left", 0, 0, true, "....\n.##.\n.##.\n....\n"},
                      ClipCase{"clip bottom right", 2, 2, true, "....\n....\n..#.\n....\n"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameterised test name,
        // hence the replacement of spaces.
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

// Colours whose pixel has two equal bytes (0x0000, 0x4242, 0x7F7F) and colours without, over the
// whole surface and over a part of it: every pixel of the rectangle and none beside it.
TEST(Surface16Test, FillRectWritesExactlyItsRectangleInEveryColour) {
    struct Rect {
        int x, y, width, height;
    };
    // In turn: the whole surface, a band of full-width rows, a block with space on every side, and
    // the last pixel alone. The odd width of 13 leaves a pixel over if a fill writes them in
    // pairs.
    const Rect rects[] = {{0, 0, 13, 7}, {0, 2, 13, 3}, {3, 1, 5, 4}, {12, 6, 1, 1}};
    for (const int colour : {0x000000, 0x849410, 0xFFDEFF, 0xFFFFFF, 0x102030}) {
        for (const Rect& r : rects) {
            GSurface16 s;
            s.Allocate(13, 7);
            // Green differs from all five fill colours, black included, so both a missed pixel and
            // a stray one show up.
            s.Clear(0x00FF00);
            const uint16_t before = At(s, 0, 0);
            const uint16_t pixel = ColourToPixel(colour, s);
            s.FillRect(r.x, r.y, r.width, r.height, colour);
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 13; ++x) {
                    const bool inside =
                        x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                    ASSERT_EQ(At(s, x, y), inside ? pixel : before)
                        << std::hex << colour << std::dec << " at " << x << "," << y;
                }
        }
    }
}

TEST(Surface16Test, SetClipRectOutsideKeepsTheWholeSurface) {
    GSurface16 s;
    s.Allocate(4, 4);
    EXPECT_FALSE(s.SetClipRect(5, 0, 2, 2));
    EXPECT_EQ(s.GetClipRect().width, 4);
    // Columns -1 to 1 are cut to 0 and 1, and rows 2 to 10 to 2 and 3, so a partly outside
    // rectangle is accepted as its visible part.
    EXPECT_TRUE(s.SetClipRect(-1, 2, 3, 9));
    EXPECT_EQ(s.GetClipRect().x, 0);
    EXPECT_EQ(s.GetClipRect().y, 2);
    EXPECT_EQ(s.GetClipRect().width, 2);
    EXPECT_EQ(s.GetClipRect().height, 2);
}

TEST(Surface16Test, OriginMovesDrawingButNotTheClip) {
    GSurface16 s;
    s.Allocate(4, 4);
    // The fill starts at (2, 1) and its five columns are cut at the surface edge. The line at (-2,
    // 2) lands on (0, 3), left of the origin yet still drawn, because the clip stays in surface
    // coordinates.
    s.SetOrigin(2, 1);
    s.FillRect(0, 0, 5, 1, kWhite);
    s.DrawHLine(-2, 2, 1, kWhite);
    EXPECT_EQ(Picture(s), "....\n..##\n....\n#...\n");
}

TEST(Surface16Test, SelfBlitMovedRightAndDownCopiesCorrectly) {
    GSurface16 s;
    s.Allocate(4, 4);
    Number(s);
    // The expected values need a snapshot, since the blit overwrites its own source. Copying rows
    // from the top down would read row 1 after it had been replaced.
    std::vector<uint16_t> before(s.GetPixels(), s.GetPixels() + 16);
    s.Blit(&s, 1, 1, 0, 0, 3, 3, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint16_t expected =
                (x >= 1 && y >= 1) ? before[(y - 1) * 4 + x - 1] : before[y * 4 + x];
            EXPECT_EQ(At(s, x, y), expected) << x << "," << y;
        }
    // And back up-left, plus the keyed path through the reversed row copy.
    Number(s);
    // Index 5 is pixel (1, 1) in a surface four wide, the first pixel the next blit reads.
    s.MarkTransparent(5);
    s.Blit(&s, 0, 0, 1, 1, 3, 3, true);
    EXPECT_EQ(At(s, 0, 0), 1);  // (1, 1) was marked: skipped
    EXPECT_EQ(At(s, 1, 0), 16 + 2 + 1);
    Number(s);
    s.MarkTransparent(0);
    s.Blit(&s, 1, 0, 0, 0, 3, 1, true);  // same row, rightwards, keyed
    EXPECT_EQ(At(s, 1, 0), 2);           // (0, 0) was marked: (1, 0) kept
    EXPECT_EQ(At(s, 2, 0), 2);
    // This is the pixel that shows the copying order: going left to right, (2, 0) would already
    // hold 2 when it is read for (3, 0).
    EXPECT_EQ(At(s, 3, 0), 3);
}

TEST(Surface16Test, WholeSurfaceBlitCopiesEverythingAndSetsDirty) {
    GSurface16 source;
    source.Allocate(8, 4);
    Number(source);
    GSurface16 s;
    s.Allocate(8, 4);
    // Cleared first, so that the dirty flag seen afterwards can only come from the blit.
    s.SetDirty(false);
    EXPECT_TRUE(s.Blit(&source, 0, 0, 0, 0, 0, 0, true));  // opaque source: plain copy
    EXPECT_TRUE(s.IsDirty());
    EXPECT_EQ(std::vector<uint16_t>(s.GetPixels(), s.GetPixels() + 32),
              std::vector<uint16_t>(source.GetPixels(), source.GetPixels() + 32));
}

TEST(Surface16Test, BlitSourceRectangleBeyondTheSourceIsCut) {
    GSurface16 source;
    source.Allocate(2, 2);
    source.Clear(kWhite);
    GSurface16 s;
    s.Allocate(4, 4);
    // Source columns -1 to 2 overlap the source only at 0 and 1, and rows 1 to 4 only at row 1.
    // Cutting one column on the left moves the destination right by one, so the pixels land at x =
    // 1 and 2.
    s.Blit(&source, 0, 0, -1, 1, 4, 4, false);
    EXPECT_EQ(Picture(s), ".##.\n....\n....\n....\n");
    s.Clear(0);
    s.Blit(&source, 0, 0, 5, 0, 2, 2, false);  // wholly beyond
    EXPECT_EQ(Picture(s), "....\n....\n....\n....\n");
    s.Clear(0);
    // A width equal to the destination's must not take the whole-buffer path for a small source.
    s.Blit(&source, 0, 0, 0, 0, 4, 4, false);
    EXPECT_EQ(Picture(s), "##..\n##..\n....\n....\n");
}

TEST(Surface16Test, KeySkipAndAlphaBlits) {
    GSurface16 source;
    source.Allocate(3, 1);
    source.Clear(kWhite);
    source.MarkTransparent(1);
    GSurface16 s;
    s.Allocate(3, 1);
    s.Clear(0x0000FF);
    s.Blit(&source, 0, 0, 0, 0, 0, 0, true);
    EXPECT_EQ(At(s, 0, 0), kWhitePixel);
    EXPECT_EQ(At(s, 1, 0), 0x001F);
    s.Blit(&source, 0, 0, 0, 0, 0, 0, false);  // plain: the marked pixel is copied as it is
    EXPECT_EQ(At(s, 1, 0), kWhitePixel | 0x8000);

    GSurface16 faded;
    faded.Allocate(3, 1);
    faded.Clear(kWhite);
    faded.FadeAlpha(0);  // opaque surface: alpha 1 everywhere
    ASSERT_TRUE(faded.HasAlphaPlane());
    // The flag has to drop even though every alpha is 1, because a keyed blit from an opaque
    // source is a plain copy and would ignore later changes to the plane.
    EXPECT_FALSE(faded.GetOpaqueFlag());
    faded.GetAlphaPlane()[0] = 0;
    faded.GetAlphaPlane()[1] = 0.5f;
    s.Clear(0);
    s.Blit(&faded, 0, 0, 0, 0, 0, 0, true);
    EXPECT_EQ(At(s, 0, 0), 0);
    EXPECT_EQ(At(s, 1, 0), 16 << 10 | 16 << 5 | 16);  // half way: 15.5 + 0.5 = 16
    EXPECT_EQ(At(s, 2, 0), kWhitePixel);
}

TEST(Surface16Test, OpacityAndAlphaQueries) {
    GSurface16 s;
    s.Allocate(2, 1);
    EXPECT_FALSE(s.IsOpaque(-1, 0));
    EXPECT_FALSE(s.IsOpaque(2, 0));
    EXPECT_TRUE(s.IsOpaque(0, 0));
    s.MarkTransparent(1);
    EXPECT_FALSE(s.GetOpaqueFlag());
    EXPECT_FALSE(s.IsOpaque(1, 0));
    EXPECT_EQ(s.GetAlpha(1, 0), 0.0f);
    EXPECT_EQ(s.GetAlpha(0, 0), 1.0f);
    s.FadeAlpha(0);  // not opaque: 1 where opaque, 0 elsewhere
    EXPECT_EQ(s.GetAlphaPlane()[0], 1.0f);
    EXPECT_EQ(s.GetAlphaPlane()[1], 0.0f);
    // The limit for opacity lies just above this value: 0.1 still counts as transparent, 0.11 as
    // opaque.
    s.GetAlphaPlane()[0] = 0.1f;
    EXPECT_FALSE(s.IsOpaque(0, 0));
    s.GetAlphaPlane()[0] = 0.11f;
    EXPECT_TRUE(s.IsOpaque(0, 0));
    // The amount is added to each non-zero alpha and the result is held within 0 to 1: 0.11 - 0.5
    // gives 0, and 0.75 + 0.5 below gives 1.
    s.FadeAlpha(-0.5f);
    EXPECT_EQ(s.GetAlphaPlane()[0], 0.0f);
    // Set by hand, because an alpha that has reached zero is not raised by a fade.
    s.GetAlphaPlane()[0] = 0.75f;
    s.FadeAlpha(0.5f);
    EXPECT_EQ(s.GetAlphaPlane()[0], 1.0f);
    EXPECT_EQ(s.GetAlphaPlane()[1], 0.0f);  // zero alphas stay zero
}

TEST(Surface16Test, PixelAccessorsIgnoreOutsideIndexes) {
    GSurface16 s;
    s.Allocate(2, 2);
    s.SetPixelRgb(1, 1, {1, 0, 0});
    EXPECT_EQ(At(s, 1, 1), 0x7C00);
    // In a flat array x = 2 on row 0 would be the first pixel of row 1, so each coordinate needs
    // its own range check.
    s.SetPixelRgb(2, 0, {1, 1, 1});
    s.SetPixelRgb(0, -1, {1, 1, 1});
    // Index 4 is one past the last pixel. Ignoring it also means leaving the opaque flag set, as
    // checked below.
    s.MarkTransparent(4);
    s.MarkTransparent(-1);
    EXPECT_TRUE(s.GetOpaqueFlag());
    // Starts at non-zero values, so a zero afterwards shows that an outside read writes black and
    // does not leave the argument alone.
    RGB_FLOAT rgb{0.5f, 0.5f, 0.5f};
    s.GetPixelRgb(7, 7, rgb);
    EXPECT_EQ(rgb.red, 0.0f);
    s.MarkTransparent(3);
    s.GetPixelRgb(1, 1, rgb);  // marked pixels read black
    EXPECT_EQ(rgb.red, 0.0f);
}

// The fill spreads through shared edges only. With a step across corners it would slip between two
// wall pixels and colour the lower right half.
TEST(Surface16Test, FloodFillStopsAtBordersAndNeverCrossesDiagonalGaps) {
    GSurface16 s;
    s.Allocate(5, 5);
    // A diagonal wall of white: the fill from the top-left must not pass between its pixels.
    for (int i = 0; i < 5; ++i) s.GetPixels()[i * 5 + (4 - i)] = kWhitePixel;
    s.FloodFill(0, 0, 0xFF0000, kWhite);
    const uint16_t red = 0x7C00;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint16_t expected = x + y < 4 ? red : x + y == 4 ? kWhitePixel : 0;
            EXPECT_EQ(At(s, x, y), expected) << x << "," << y;
        }
    // Started on the border colour: nothing changes.
    std::vector<uint16_t> before(s.GetPixels(), s.GetPixels() + 25);
    // (4, 0) is itself a wall pixel.
    s.FloodFill(4, 0, 0x00FF00, kWhite);
    EXPECT_EQ(std::vector<uint16_t>(s.GetPixels(), s.GetPixels() + 25), before);
    // The clip bounds the fill too.
    s.SetClipRect(3, 3, 2, 1);
    s.FloodFill(1, 4, 0x00FF00, kWhite);  // start outside the clip: nothing
    EXPECT_EQ(At(s, 4, 4), 0);
    // The clip is columns 3 and 4 of row 3, so the fill must not reach (4, 4) directly below the
    // start.
    s.FloodFill(4, 3, 0x00FF00, kWhite);
    EXPECT_EQ(At(s, 4, 3), 0x03E0);
    EXPECT_EQ(At(s, 4, 4), 0);
}

TEST(Surface16Test, FloodFillOfALargeAreaGrowsTheFrontiers) {
    GSurface16 s;
    s.Allocate(200, 150);
    // The border colour does not occur on this surface, so only the edges stop the fill and all
    // 30000 pixels must change.
    s.FloodFill(100, 70, kWhite, 0xFF0000);
    for (int i = 0; i < 200 * 150; ++i) ASSERT_EQ(s.GetPixels()[i], kWhitePixel);
}

TEST(Surface16Test, PointListGrowsByAQuarter) {
    GPointList list(10);
    for (int i = 0; i < 11; ++i) list.Add(i, -i);
    // A quarter of 10 is only 2 and a quarter of 0 is nothing, yet both lists here gain four
    // places. That is what lets a list made with capacity 0 take its first point.
    EXPECT_EQ(list.GetCapacity(), 14);
    EXPECT_EQ(list.GetCount(), 11);
    EXPECT_EQ(list[10].y, -10);
    GPointList small(0);
    small.Add(1, 1);
    EXPECT_EQ(small.GetCapacity(), 4);
}

// The pitch is given in bytes, and pixels beyond the surface width in each row are left as they
// were.
TEST(Surface16Test, CopyToBufferOnlyWhenDirtyAndWithAnyPitch) {
    GSurface16 s;
    s.Allocate(3, 2);
    Number(s);
    s.SetDirty(false);
    std::vector<uint16_t> buffer(8, 0xABCD);
    s.CopyToBuffer(buffer.data(), 8);
    EXPECT_EQ(buffer, std::vector<uint16_t>(8, 0xABCD));
    s.SetDirty(true);
    s.CopyToBuffer(buffer.data(), 8);  // pitch of four pixels
    EXPECT_EQ(buffer, (std::vector<uint16_t>{1, 2, 3, 0xABCD, 17, 18, 19, 0xABCD}));
    // Copying does not clear the flag, so without SetDirty(false) the next call copies again.
    EXPECT_TRUE(s.IsDirty());
    std::vector<uint16_t> exact(6);
    s.CopyToBuffer(exact.data(), 6);
    EXPECT_EQ(exact, (std::vector<uint16_t>{1, 2, 3, 17, 18, 19}));
}

TEST(Surface16Test, BlitIntoAnExternalViewUsesItsPitch) {
    // The cursor is drawn straight into the locked frame texture, whose rows may be wider.
    GSurface16 back;
    back.Allocate(4, 2);
    // Rows are six pixels, or 12 bytes, although the surface is four wide. The cursor's second row
    // must land at 6 + 2 = 8; a stride of four would put it at index 6.
    std::vector<uint16_t> texture(6 * 2, 0);
    SURFACE_LOCK view;
    view.pixels = texture.data();
    view.pitch = 12;
    // From here until DropLock, drawing goes to the texture and not to the surface's own pixels.
    back.SetLock(view);
    GSurface16 cursor;
    cursor.Allocate(2, 2);
    cursor.Clear(kWhite);
    cursor.MarkTransparent(0);
    back.Blit(&cursor, 2, 0, 0, 0, 0, 0, true);
    back.DropLock();
    EXPECT_EQ(texture, (std::vector<uint16_t>{0, 0, 0, kWhitePixel, 0, 0, 0, 0, kWhitePixel,
                                              kWhitePixel, 0, 0}));
    EXPECT_EQ(Picture(back, 0), "####\n####\n");  // the surface's own pixels untouched
}

TEST(Surface16Test, CopyFromCarriesMarksOrAlpha) {
    GSurface16 marked;
    marked.Allocate(2, 2);
    marked.Clear(kWhite);
    marked.MarkTransparent(3);
    GSurfaceKL s;
    s.Allocate(4, 4);
    // Pixels the 2 x 2 image does not cover become black and marked, so the copy appears
    // transparent around it.
    EXPECT_TRUE(s.CopyFrom(&marked, 1, 1));
    EXPECT_FALSE(s.GetOpaqueFlag());
    EXPECT_EQ(At(s, 0, 0), 0x8000);
    EXPECT_EQ(At(s, 1, 1), kWhitePixel);
    EXPECT_EQ(At(s, 2, 2), kWhitePixel | 0x8000);
    EXPECT_FALSE(s.CopyFrom(&marked, 4, 0));

    GSurface16 alpha;
    alpha.Allocate(1, 1);
    // On an opaque surface the plane starts at 1, so this leaves an alpha of 0.75.
    alpha.FadeAlpha(-0.25f);
    GSurface16 t;
    t.Allocate(3, 1);
    EXPECT_TRUE(t.CopyFrom(&alpha, 1, 0));
    ASSERT_TRUE(t.HasAlphaPlane());
    EXPECT_FALSE(t.GetOpaqueFlag());  // the alpha must be honoured by later blits
    // With an alpha plane, uncovered pixels get alpha 0, which plays the part of the mark.
    EXPECT_EQ(t.GetAlphaPlane()[0], 0.0f);
    EXPECT_EQ(t.GetAlphaPlane()[1], 0.75f);
}

TEST(Surface16Test, ColourKeyMarksMatchingPixels) {
    GSurfaceKL s;
    s.Allocate(3, 1);
    s.GetPixels()[1] = 0x09CE;
    s.SetColourKey(0x09CE);
    s.SetKeyChanged(true);
    s.ApplyColourKey();
    EXPECT_FALSE(s.IsKeyChanged());
    EXPECT_FALSE(s.GetOpaqueFlag());
    // Marking only sets the top bit; the colour bits stay underneath.
    EXPECT_EQ(At(s, 1, 0), 0x09CE | 0x8000);
    EXPECT_EQ(At(s, 0, 0), 0);
}

TEST(Surface16Test, FreeReturnsToEmpty) {
    GSurface16 s;
    s.Allocate(3, 3);
    s.Free();
    EXPECT_EQ(s.GetWidth(), 0);
    EXPECT_EQ(s.GetPixels(), nullptr);
    EXPECT_FALSE(s.IsDirty());
    // A size of zero leaves nothing to clip against, so these calls must return without touching
    // the null pixel pointer.
    s.FillRect(0, 0, 3, 3, kWhite);  // nothing to draw into, nothing breaks
    s.DrawLine(0, 0, 2, 1, kWhite);
    s.FloodFill(0, 0, kWhite, 0);
    // A freed surface can be allocated again.
    EXPECT_TRUE(s.Allocate(2, 2));
}
