#include "engine/surface/text_draw.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface16.h"
#include "tests/engine/surface/font_fixture.h"
#include "tests/engine/surface/surface_fixture.h"
#include "tests/harness/png_writer.h"

using kl::test::At;

namespace {

// A font list made current for the test's lifetime.
class TextDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = CurrentFontList;
        CurrentFontList = &list_;
    }
    void TearDown() override { CurrentFontList = previous_; }

    // Glyphs of the tiny picture: 'a' is one full-coverage column, 'b' one column of coverage
    // 0.2, 'c' a zero column and a full one, every other code the zero column 0.
    int RegisterTiny(int height = 2) {
        kl::test::TinyGlyph zero{0, 0, 1};
        std::map<int, kl::test::TinyGlyph> rows;
        for (int code = 32; code < 256; ++code) rows[code] = zero;
        rows['a'] = {15, 0, 1};
        rows['b'] = {3, 0, 1};
        rows['c'] = {14, 0, 2};
        rows['w'] = {14, 0, 2};
        return list_.RegisterFont(Picture(), kl::test::TinyDescription("t", height, "0", rows));
    }

    static FONT_PICTURE Picture() {
        FONT_PICTURE p;
        p.width = 16;
        p.height = 4;
        p.alpha.assign(16 * 4, 0);
        for (int y = 0; y < 4; ++y) {
            p.alpha[3 * 4 + y] = 51;  // 0.2
            p.alpha[15 * 4 + y] = 255;
        }
        return p;
    }

    GFontList list_;
    GFontList* previous_ = nullptr;
};

}  // namespace

TEST_F(TextDrawTest, GlyphsBlendOverOrOnTheBackground) {
    const int font = RegisterTiny();
    GSurface16 s;
    s.Allocate(4, 2);
    s.Clear(0x0000FF);
    s.SetDirty(false);
    EXPECT_TRUE(DrawText("ab", font, 0, &s, 0, 0xFF0000));
    EXPECT_TRUE(s.IsDirty());
    EXPECT_EQ(At(s, 0, 0), 0x7C00);  // full coverage: the text pixel
    // 0.2 of red over blue: red 0.2 x 31 + 0.5 = 6, blue 0.8 x 31 + 0.5 = 25.
    EXPECT_EQ(At(s, 1, 1), 6 << 10 | 25);
    EXPECT_EQ(At(s, 2, 0), 0x001F);

    s.Clear(0x00FF00);
    EXPECT_TRUE(DrawText("ca", font, 1, &s, 0, 0xFFFFFF, 0x000000));
    EXPECT_EQ(At(s, 0, 0), 0x03E0);
    EXPECT_EQ(At(s, 1, 0), 0x0000);  // zero coverage on a background: the background
    EXPECT_EQ(At(s, 2, 1), 0x7FFF);
    EXPECT_EQ(At(s, 3, 1), 0x7FFF);
}

TEST_F(TextDrawTest, ControlBytesDrawAndAdvanceNothing) {
    const int font = RegisterTiny();
    GSurface16 s;
    s.Allocate(3, 2);
    EXPECT_TRUE(
        DrawText("\x01\ta\n\x1f"
                 "a",
                 font, 0, &s, 0, 0xFFFFFF, 0x0000FF));
    EXPECT_EQ(At(s, 0, 0), 0x7FFF);
    EXPECT_EQ(At(s, 1, 0), 0x7FFF);
    EXPECT_EQ(At(s, 2, 0), 0);
}

TEST_F(TextDrawTest, DrawTextRefusesWhatIsNotAFont) {
    RegisterTiny();
    GSurface16 s;
    s.Allocate(3, 2);
    EXPECT_FALSE(DrawText("a", 1, 0, &s, 0, 0xFFFFFF));
    EXPECT_FALSE(DrawText("a", -1, 0, &s, 0, 0xFFFFFF));
    CurrentFontList = nullptr;
    EXPECT_FALSE(DrawText("a", 0, 0, &s, 0, 0xFFFFFF));
    EXPECT_EQ(At(s, 0, 0), 0);
}

TEST_F(TextDrawTest, GlyphsAreClippedOnEverySide) {
    const int font = RegisterTiny(4);
    GSurface16 s;
    s.Allocate(3, 3);
    DrawText("w", font, -1, &s, -2, 0xFFFFFF, 0x0000FF);  // columns 14 (zero) and 15 (full)
    EXPECT_EQ(At(s, 0, 0), 0x7FFF);
    EXPECT_EQ(At(s, 0, 1), 0x7FFF);
    EXPECT_EQ(At(s, 0, 2), 0);
    EXPECT_EQ(At(s, 1, 0), 0);
    DrawText("c", font, 2, &s, 2, 0xFFFFFF, 0xFF0000);
    EXPECT_EQ(At(s, 2, 2), 0x7C00);              // only the zero column is inside: background
    DrawText("aaaa", font, 3, &s, 3, 0xFFFFFF);  // wholly outside: nothing
    DrawText("aaaa", font, -9, &s, 0, 0xFFFFFF);
    EXPECT_EQ(At(s, 1, 1), 0);
}

TEST(DiscPointsTest, OffsetsAndSizes) {
    DISC_POINTS one(1);
    ASSERT_EQ(one.GetCount(), 9);
    const int expected[9][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0},
                                {0, 1},   {1, -1}, {1, 0},  {1, 1}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(one[i].dx, expected[i][0]) << i;
        EXPECT_EQ(one[i].dy, expected[i][1]) << i;
    }
    struct Size {
        int radius, count;
    };
    // Distances rounded half down: radius 3 keeps (1, 3) at 3.16 but not (2, 3) at 3.61.
    for (const Size& c : {Size{0, 1}, Size{2, 21}, Size{3, 37}, Size{17, 973}}) {
        DISC_POINTS d(c.radius);
        EXPECT_EQ(d.GetCount(), c.count) << c.radius;
        EXPECT_EQ(d.GetRadius(), c.radius);
    }
    // Past the old fixed capacity of 1000 points the disc is still whole and symmetric.
    DISC_POINTS big(25);
    EXPECT_GT(big.GetCount(), 1000);
    int sum_dx = 0;
    for (int i = 0; i < big.GetCount(); ++i) sum_dx += big[i].dx;
    EXPECT_EQ(sum_dx, 0);
    DISC_POINTS negative(-4);
    EXPECT_EQ(negative.GetCount(), 1);
    EXPECT_EQ(negative.GetRadius(), 0);
    big.Free();
    EXPECT_EQ(big.GetCount(), 0);
}

TEST_F(TextDrawTest, TextSurfaceIsASharpMaskWithAnOutline) {
    const int font = RegisterTiny(2);
    GSurface16 s;
    MakeTextSurface("ab", &s, font, 0xFF0000, DISC_POINTS(1), 0x00FF00, false);
    ASSERT_EQ(s.GetWidth(), 2 + 2);
    ASSERT_EQ(s.GetHeight(), 2 + 2);
    EXPECT_FALSE(s.GetOpaqueFlag());
    // Text at (1..2, 1..2); the 0.2 column of 'b' became exact red too.
    for (int y = 1; y <= 2; ++y) {
        EXPECT_EQ(At(s, 1, y), 0x7C00);
        EXPECT_EQ(At(s, 2, y), 0x7C00);
    }
    // Every other pixel is next to the text: the outline.
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(At(s, x, 0), 0x03E0) << x;
        EXPECT_EQ(At(s, x, 3), 0x03E0) << x;
    }
    EXPECT_EQ(At(s, 0, 1), 0x03E0);
    EXPECT_EQ(At(s, 3, 2), 0x03E0);
}

TEST_F(TextDrawTest, BlackTextGetsNoOutlineOverTheTransparentArea) {
    const int font = RegisterTiny(2);
    GSurface16 s;
    MakeTextSurface("a", &s, font, 0x000000, DISC_POINTS(2), 0xFFFFFF, false);
    ASSERT_EQ(s.GetWidth(), 5);
    EXPECT_EQ(At(s, 2, 2), 0x0000);
    EXPECT_EQ(At(s, 1, 2), 0x8000);  // still transparent
    EXPECT_FALSE(s.IsOpaque(0, 0));
}

TEST_F(TextDrawTest, OutlineInTheTextColourDoesNotFeedOnItself) {
    const int font = RegisterTiny(2);
    GSurface16 s;
    MakeTextSurface("a      ", &s, font, 0xFFFFFF, DISC_POINTS(1), 0xFFFFFF, false);
    ASSERT_EQ(s.GetWidth(), 9);
    EXPECT_EQ(At(s, 2, 1), 0x7FFF);
    EXPECT_EQ(At(s, 3, 1), 0x8000);  // two columns right of the text: untouched
}

TEST_F(TextDrawTest, VerticalTextStandsOneCharacterUnderTheOther) {
    const int font = RegisterTiny(4);  // lines of 4 - 5 = -1: characters overlap upwards
    GSurface16 s;
    MakeTextSurface("ac", &s, font, 0xFFFFFF, DISC_POINTS(0), 0, true);
    EXPECT_EQ(s.GetWidth(), 2);                 // the widest character
    EXPECT_EQ(s.GetHeight(), 2 * (4 - 5) + 5);  // 3
    // 'a' (1 column) is centred at x = (2 - 1) / 2 = 0.
    EXPECT_EQ(At(s, 0, 0), 0x7FFF);
    EXPECT_EQ(At(s, 1, 2), 0x7FFF);  // 'c' at y = -1: its full column lands at x 1
}

TEST_F(TextDrawTest, UnknownFontGivesAnEmptyTransparentSurface) {
    GSurface16 s;
    MakeTextSurface("abc", &s, 5, 0xFFFFFF, DISC_POINTS(3), 0, false);
    EXPECT_EQ(s.GetWidth(), 6);
    EXPECT_EQ(s.GetHeight(), 6);
    EXPECT_FALSE(s.IsOpaque(3, 3));
}

// The generated sample font drawing a Latin and a Cyrillic line; written to text.png for a person
// to look at.
TEST_F(TextDrawTest, GeneratedFontDrawsReadableText) {
    const std::filesystem::path folder = KL_PROGRAM_DIR;
    std::vector<uint8_t> picture;
    std::vector<uint8_t> description;
    ASSERT_TRUE(kl::ReadWholeFile(folder / "arial15.tga", picture) &&
                kl::ReadWholeFile(folder / "arial15.txt", description))
        << "arial15 is not generated in " << folder << " (the sample_data test writes it)";
    const int font =
        list_.AddFont(picture.data(), picture.size(),
                      reinterpret_cast<const char*>(description.data()), description.size());
    ASSERT_GE(font, 0);
    const char* latin = "FPS: 60";
    const char* cyrillic = "Главное меню"_cp;
    int w1 = 0;
    int w2 = 0;
    int h = 0;
    list_.MeasureText(font, latin, w1, h);
    list_.MeasureText(font, cyrillic, w2, h);
    ASSERT_GT(w1, 20);
    ASSERT_GT(w2, w1);
    EXPECT_GE(h, 12);

    GSurface16 s;
    s.Allocate(std::max(w1, w2) + 20, 3 * h + 30);
    s.Clear(0x203040);
    s.FillRect(0, 0, w1 + 20, h + 10, 0x000000);
    EXPECT_TRUE(DrawText(latin, font, 10, &s, 5, 0xFFFFFF, 0));
    EXPECT_TRUE(DrawText(cyrillic, font, 10, &s, h + 15, 0xFFFF00));
    GSurface16 outlined;
    MakeTextSurface(cyrillic, &outlined, font, 0x00FF00, DISC_POINTS(1), 0x303030, false);
    s.Blit(&outlined, 10 - 1, 2 * h + 25 - 1, 0, 0, 0, 0, true);

    std::filesystem::create_directories(KL_TEST_OUTPUT_DIR);
    EXPECT_TRUE(kl::test::WriteSurfacePng(s, KL_TEST_OUTPUT_DIR "/text.png"));

    // Each line leaves ink in its own band, and the Cyrillic glyphs are not the empty cells.
    auto ink = [&](int top, uint16_t paper) {
        int n = 0;
        for (int y = top; y < top + h; ++y)
            for (int x = 0; x < s.GetWidth(); ++x) n += At(s, x, y) != paper;
        return n;
    };
    const uint16_t paper = ColourToPixel(0x203040, s);
    EXPECT_GT(ink(5, 0), 60);
    EXPECT_GT(ink(h + 15, paper), 100);
    EXPECT_GT(ink(2 * h + 25, paper), 150);
}
