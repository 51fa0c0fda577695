/*
 * Checks how a font list turns a text description and an alpha picture into glyphs, and what it
 * answers when either is bad. The tests build their input with the fixture's TinyDescription and
 * TinyPicture, hand it to RegisterFont, or to AddFont when the picture is PNG data, and read the
 * outcome through GetFont, GetCount and MeasureText. Registering returns the new font's index, the
 * index of an equal font already held, or -1, so the expected numbers depend on the order of calls
 * within a test. Each test has its own list and shares no state with the others.
 */
#include "engine/surface/bitmap_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/surface/colour.h"
#include "tests/engine/surface/font_fixture.h"
#include "tests/harness/png_writer.h"

using kl::test::DefaultGlyph;
using kl::test::TinyDescription;
using kl::test::TinyPicture;

TEST(BitmapFontTest, RegisterReadsTheHeaderAndEveryGlyph) {
    GFontList list;
    const std::string d = TinyDescription("tiny", 3, "0", {{'A', {5, 1, 4}}});
    ASSERT_EQ(list.RegisterFont(TinyPicture(), d), 0);
    const BITMAP_FONT* font = list.GetFont(0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->name.view(), "tiny");
    EXPECT_EQ(font->height, 3);
    EXPECT_EQ(font->weight, 400);
    EXPECT_EQ(font->italic, 0);
    // The glyph array starts at code 32, so a code's index is the code less 32. This glyph begins
    // at column 5, row 1, which puts its pixel (3, 2) at column 8, row 3 of the picture: 8 x 17 =
    // 136.
    const SYMBOL& a = font->glyphs['A' - 32];
    EXPECT_EQ(a.GetWidth(), 4);
    EXPECT_EQ(a.GetHeight(), 3);
    EXPECT_EQ(a.GetCoverage(0, 0), 85.0f / 255.0f);  // column 5 holds alpha 85
    EXPECT_EQ(a.GetCoverage(3, 2), 136.0f / 255.0f);
    EXPECT_EQ(font->glyphs[255 - 32].GetWidth(), DefaultGlyph(255).width);
    EXPECT_EQ(list.GetFont(1), nullptr);
    EXPECT_EQ(list.GetFont(-1), nullptr);
}

TEST(BitmapFontTest, TheRowOfTheEqualsSignIsReadAfterTheSecondSign) {
    GFontList list;
    // The glyph covers columns 9 to 15, right up to the picture's edge, and column 9 holds 9 x 17
    // = 153.
    const std::string d = TinyDescription("tiny", 4, "0", {{'=', {9, 0, 7}}, {'>', {2, 0, 5}}});
    ASSERT_NE(d.find("==9,0,7\r\n"), std::string::npos);
    ASSERT_EQ(list.RegisterFont(TinyPicture(), d), 0);
    EXPECT_EQ(list.GetFont(0)->glyphs['=' - 32].GetWidth(), 7);
    EXPECT_EQ(list.GetFont(0)->glyphs['=' - 32].GetCoverage(0, 0), 153.0f / 255.0f);
    EXPECT_EQ(list.GetFont(0)->glyphs['>' - 32].GetWidth(), 5);  // the rows after it stay in step
}

TEST(BitmapFontTest, EqualFontsAreShared) {
    GFontList list;
    const std::string d = TinyDescription();
    ASSERT_EQ(list.RegisterFont(TinyPicture(), d), 0);
    EXPECT_EQ(list.RegisterFont(TinyPicture(), d), 0);
    // Same header values, another picture and other rows: still the first font.
    EXPECT_EQ(list.RegisterFont(TinyPicture(20, 5, 3),
                                TinyDescription("tiny", 4, "0", {{'B', {0, 0, 9}}})),
              0);
    EXPECT_EQ(list.GetCount(), 1);
    // The second description asked for width 9; the kept glyph has 1 + 66 % 3 = 1, so nothing of
    // the later font was merged in.
    EXPECT_EQ(list.GetFont(0)->glyphs['B' - 32].GetWidth(), DefaultGlyph('B').width);
    // Any header difference makes a new font.
    EXPECT_EQ(list.RegisterFont(TinyPicture(), TinyDescription("tiny", 3)), 1);
    // Names are compared with their case, so this is a third font.
    EXPECT_EQ(list.RegisterFont(TinyPicture(), TinyDescription("Tiny")), 2);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(BitmapFontTest, AnyNonZeroItalicIsItalic) {
    GFontList list;
    EXPECT_EQ(list.RegisterFont(TinyPicture(), TinyDescription("tiny", 4, "2")), 0);
    // The stored flag is 1, not the 2 of the text, so a later "1" finds this same font.
    EXPECT_EQ(list.GetFont(0)->italic, 1);
    EXPECT_EQ(list.RegisterFont(TinyPicture(), TinyDescription("tiny", 4, "1")), 0);  // same as 2
    EXPECT_EQ(list.RegisterFont(TinyPicture(), TinyDescription("tiny", 4, "0")), 1);
    EXPECT_EQ(list.GetFont(1)->italic, 0);
}

TEST(BitmapFontTest, KeysAreFoundAnywhereAndValuesEndAtTheLine) {
    const std::string_view text = "junk\r\nItalic=1\r\nFont=My font\r\nHeight=12px\r\nWeight=\r\n";
    EXPECT_EQ(GetDescriptionValue(text, "Font").view(), "My font");
    EXPECT_EQ(GetDescriptionValue(text, "Height").view(), "12px");
    // An empty value and a missing key give the same empty string; a caller cannot tell them
    // apart.
    EXPECT_EQ(GetDescriptionValue(text, "Weight").view(), "");
    EXPECT_EQ(GetDescriptionValue(text, "Size").view(), "");
    EXPECT_EQ(GetDescriptionValue("", "Font").view(), "");
    EXPECT_EQ(GetDescriptionValue("Font=last", "Font").view(), "last");
    // The number is a character offset, not a line number: the result runs from there to the
    // line's end, and is empty when the offset lies past the text.
    EXPECT_EQ(GetDescriptionLine("ab\r\ncd", 1).view(), "b");
    EXPECT_EQ(GetDescriptionLine("ab", 9).view(), "");
    // Reordered header and trailing text after a number still register.
    GFontList list;
    std::string d = TinyDescription();
    d.replace(0, d.find("x,y,width"),
              "Weight=7\r\nItalic=0 (upright)\r\nHeight=4\r\nFont=tiny\r\n");
    ASSERT_EQ(list.RegisterFont(TinyPicture(), d), 0);
    EXPECT_EQ(list.GetFont(0)->weight, 7);
}

// Every bad description is refused with -1 and leaves the list as it was.
TEST(BitmapFontTest, BadDescriptionsAreRefusedWithoutAPartialFont) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string good = TinyDescription();
    auto without = [&](const std::string& piece) {
        std::string d = good;
        // If the piece is not in the text, find gives npos and erase throws, so a changed fixture
        // cannot leave a case holding the good description.
        d.erase(d.find(piece), piece.size());
        return d;
    };
    // The bounds are crossed by one: column 14 plus width 3 ends at 17 of 16, and row 1 plus
    // height 4 ends at 5 of 4. The huge width added to x = 1 does not fit an int, so a plain sum
    // of the two would overflow.
    const std::vector<Case> cases = {
        {"no font name", without("Font=tiny\r\n")},
        {"empty font name", TinyDescription("")},
        {"no height", without("Height=4\r\n")},
        {"no weight", without("Weight=400\r\n")},
        {"no italic", without("Italic=0\r\n")},
        {"negative height", TinyDescription("tiny", -2)},
        {"no table head", without("x,y,width\r\n")},
        {"rows missing", TinyDescription("tiny", 4, "0", {}, 200)},
        {"no rows", TinyDescription("tiny", 4, "0", {}, 0)},
        {"glyph right of the picture", TinyDescription("tiny", 4, "0", {{'z', {14, 0, 3}}})},
        {"glyph below the picture", TinyDescription("tiny", 4, "0", {{'z', {0, 1, 1}}})},
        {"font taller than the picture", TinyDescription("tiny", 5)},
        {"negative x", TinyDescription("tiny", 4, "0", {{'!', {-1, 0, 1}}})},
        {"negative width", TinyDescription("tiny", 4, "0", {{'!', {0, 0, -1}}})},
        {"huge width", TinyDescription("tiny", 4, "0", {{'!', {1, 0, 2147483647}}})},
    };
    std::string one_comma = good;
    // The seven characters come from the default glyph of 'A': 65 % 8 = 1 and 1 + 65 % 3 = 3. The
    // rows of 'B' and 'C' below are found in the same way.
    one_comma.replace(one_comma.find("A=1,0,3"), 7, "A=1;0,3");
    std::string empty_width = good;
    empty_width.replace(empty_width.find("B=2,0,1"), 7, "B=2,0,");
    std::string overflow = good;
    overflow.replace(overflow.find("C=3,0,2"), 7, "C=99999999999999999999,0,2");

    GFontList list;
    // A font registered first makes leftovers visible: the count must stay 1 and the next good
    // font must get index 1.
    ASSERT_EQ(list.RegisterFont(TinyPicture(), TinyDescription("other")), 0);
    for (const Case& c : cases) EXPECT_EQ(list.RegisterFont(TinyPicture(), c.text), -1) << c.name;
    EXPECT_EQ(list.RegisterFont(TinyPicture(), one_comma), -1);
    EXPECT_EQ(list.RegisterFont(TinyPicture(), empty_width), -1);
    EXPECT_EQ(list.RegisterFont(TinyPicture(), overflow), -1);
    FONT_PICTURE broken = TinyPicture();
    // The alpha is now one byte short of width x height.
    broken.alpha.pop_back();
    EXPECT_EQ(list.RegisterFont(broken, good), -1);
    EXPECT_EQ(list.GetCount(), 1);
    // After all that the good font still registers as the second.
    EXPECT_EQ(list.RegisterFont(TinyPicture(), good), 1);
}

TEST(BitmapFontTest, MeasureTextSumsGlyphWidths) {
    GFontList list;
    ASSERT_EQ(
        list.RegisterFont(TinyPicture(),
                          TinyDescription("tiny", 4, "0", {{'a', {0, 0, 3}}, {'b', {0, 0, 5}}})),
        0);
    int w = -1;
    int h = -1;
    // 3 + 5 + 5 + 3 = 16.
    list.MeasureText(0, "abba", w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 4);
    list.MeasureText(0, "", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 4);
    list.MeasureText(0, "a\tb\n\x01", w, h);  // control bytes have no glyph: nothing
    EXPECT_EQ(w, 8);
    // Null text and an unknown font give 0 x 0, while the empty text above keeps the font's
    // height.
    list.MeasureText(0, nullptr, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    list.MeasureText(3, "a", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(BitmapFontTest, AddFontDecodesThePictureAlpha) {
    // An RGBA PNG of 16 x 4 whose alpha matches the tiny picture; its colours are ignored.
    std::vector<uint8_t> rgba(16 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &rgba[(y * 16 + x) * 4];
            p[0] = 200;
            p[1] = uint8_t(x);
            p[2] = 7;
            p[3] = uint8_t(x * 17);
        }
    const std::vector<uint8_t> png = kl::test::EncodePng(rgba.data(), 16, 4);
    ASSERT_FALSE(png.empty());
    const int size = static_cast<int>(png.size());
    const std::string d = TinyDescription();
    GFontList list;
    EXPECT_EQ(list.AddFont(png.data(), size, d.data(), d.size()), 0);
    // '#' is 35, so its glyph starts at column 35 % 8 = 3, where the alpha is 51.
    EXPECT_EQ(list.GetFont(0)->glyphs['#' - 32].GetCoverage(0, 0), ByteToFloat[('#' % 8) * 17]);
    // A name not yet in the list, so that a refusal cannot be hidden by the index of an equal
    // font.
    const std::string other = TinyDescription("second");
    EXPECT_EQ(list.AddFont(png.data(), 10, other.data(), other.size()), -1);  // truncated picture
    EXPECT_EQ(list.AddFont("not a picture", 13, other.data(), other.size()), -1);
    EXPECT_EQ(list.AddFont(nullptr, 0, other.data(), other.size()), -1);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(BitmapFontTest, GlyphPlanesOfAbsurdSizeAreRefused) {
    // A small run-length picture can decode this large; 224 glyphs of it would be gigabytes.
    FONT_PICTURE picture;
    picture.width = 1024;
    picture.height = 1024;
    picture.alpha.assign(size_t(picture.width) * picture.height, 255);
    std::string huge = "Font=huge\r\nHeight=1024\r\nWeight=400\r\nItalic=0\r\nx,y,width\r\n";
    // Rows belong to codes by position, so the same leading 'a' serves for all 224. Together they
    // would need 1024 x 1024 x 224, about 235 million coverage values; the 64 x 64 font below
    // needs 917,504.
    for (int i = 0; i < 224; ++i) huge += "a=0,0,1024\r\n";
    GFontList list;
    EXPECT_EQ(list.RegisterFont(picture, huge), -1);
    EXPECT_EQ(list.GetCount(), 0);
    // A generous font of the same picture still registers.
    std::string big = "Font=big\r\nHeight=64\r\nWeight=400\r\nItalic=0\r\nx,y,width\r\n";
    for (int i = 0; i < 224; ++i) big += "a=0,0,64\r\n";
    EXPECT_EQ(list.RegisterFont(picture, big), 0);
    EXPECT_EQ(list.GetFont(0)->glyphs[100].GetCoverage(63, 63), 1.0f);
}
