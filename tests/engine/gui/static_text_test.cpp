/*
 * Lays out markup text in GStatic controls and checks the resulting runs, sizes, scroll range and
 * painted pixels. Make puts a control on the fixture's scene, and the tests read the layout back
 * run by run as text, colour, font and position. The block fonts have known glyph and blank
 * widths, so expected positions are plain sums. The MarkupValue tests need no scene and call the
 * value parser and the colour table directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/gui/dialog.h"
#include "engine/gui/static_text.h"
#include "tests/engine/theme/theme_fixture.h"

namespace kl::test {
namespace {

class StaticTextTest : public ThemeFixture {
protected:
    // A width or height of 0 leaves that side to be sized from the text; any other value fixes the
    // outer size, padding included.
    GStatic* Make(const char* text, int width = 0, int height = 0, uint32_t style = STYLE_VISIBLE) {
        auto* s = new GStatic;
        // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function that
        // returns void.
        EXPECT_TRUE(s->Create(scene_, style, 10, 10, width, height, 1, text));
        return s;
    }
    // Blanks are narrower than glyphs and must be counted apart: with glyphs of 4 pixels and
    // blanks of 3, Width(12, 2) is 48 + 6 = 54.
    static int Width(int chars, int blanks = 0) { return chars * kTextGlyph + blanks * kTextBlank; }
};

TEST_F(StaticTextTest, MarkupExampleGivesItsRuns) {
    GStatic* s = Make(
        "Static Test #1<color=0xff> Continue <default>Repeat this action two times.\n\n"
        "<color=\"blue\">1234567890");
    // ASSERT, since the loop below indexes four runs and must not go on with fewer.
    ASSERT_EQ(s->GetRunCount(), 4);
    struct Expected {
        const char* text;
        int colour;
        int x;
        int y;
    };
    // Blanks beside a tag belong to the run they stand in, so " Continue " counts two of them. It
    // starts at 54 and is 8 * 4 + 2 * 3 = 38 wide, which puts the third run at 92.
    const Expected expected[] = {
        {"Static Test #1", 0x000000, 0, 0},
        {" Continue ", 0x0000FF, Width(12, 2), 0},
        {"Repeat this action two times.", 0x000000, Width(12, 2) + Width(8, 2), 0},
        {"1234567890", 0x0000FF, 0, kTextFontHeight},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(s->GetRun(i).text.c_str(), expected[i].text);
        EXPECT_EQ(s->GetRun(i).colour, expected[i].colour);
        EXPECT_EQ(s->GetRun(i).font, text_font_);
        EXPECT_EQ(s->GetRun(i).x, expected[i].x);
        EXPECT_EQ(s->GetRun(i).y, expected[i].y);
    }
    // The empty line between takes no height.
    EXPECT_EQ(s->GetLaidOutHeight(), 2 * kTextFontHeight);
    EXPECT_EQ(s->GetLaidOutWidth(), Width(12, 2) + Width(8, 2) + Width(25, 4));
}

TEST_F(StaticTextTest, TagCases) {
    struct Case {
        const char* text;
        int colour;  // -1: the painter's
        int font;    // -1: the painter's
    };
    // Attributes apply from left to right, and one that is refused ends the tag but keeps what was
    // set before it: "color=0xff00 size=1 font=1" gives the colour and not the font. A value that
    // parses but has the wrong type is different: "color=1.5f font=1" leaves the colour alone and
    // still sets the font, while the plain double 1.5 is refused and stops the tag. A font's sign
    // is ignored, so -2 selects font 2.
    const Case cases[] = {
        {"<COLOR=\"Red\">a", 0xFF0000, -1},
        {"<color=\"orange\">a", -1, -1},
        {"<color=\"\">a", -1, -1},
        {"<size=2 color=0xff>a", -1, -1},
        {"<color 0xff>a", -1, -1},
        {"<color=>a", -1, -1},
        {"<color=0xff00 size=1 font=1>a", 0x00FF00, -1},
        {"<font=2>a", -1, 2},
        {"<font=-2>a", -1, 2},
        {"<font=+3>a", -1, 3},
        {"<font=\"big\">a", -1, -1},
        {"<font=1.5f>a", -1, -1},
        {"<color=1.5 font=1>a", -1, -1},
        {"<color=1.5f font=1>a", -1, 1},
        {"<color=true>a", 1, -1},
        {"<color='x' font=1>a", 0, 1},
        {"<font=1 default>a", -1, -1},
        {"<font=NULL>a", -1, 0},
        {"<color=0x12AbCd>a", 0x12ABCD, -1},
        {"<color=-0xff>a", -1, -1},
        {"<color=12x>a", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GStatic* s = Make(c.text);
        ASSERT_EQ(s->GetRunCount(), 1);
        EXPECT_STREQ(s->GetRun(0).text.c_str(), "a");
        // The painter's colour is black here, so a row expecting 0, such as the 'x' one, looks the
        // same as a row whose colour was left alone.
        EXPECT_EQ(s->GetRun(0).colour, c.colour < 0 ? 0x000000 : c.colour);
        EXPECT_EQ(s->GetRun(0).font, c.font < 0 ? text_font_ : c.font);
        delete s;
    }
}

TEST_F(StaticTextTest, AnUnclosedTagIsShownAsText) {
    GStatic* s = Make("ab<color=0xff");
    ASSERT_EQ(s->GetRunCount(), 2);
    EXPECT_STREQ(s->GetRun(0).text.c_str(), "ab");
    // The rest was tried as a tag (it set the colour) and is shown after the "<".
    EXPECT_STREQ(s->GetRun(1).text.c_str(), "color=0xff");
    EXPECT_EQ(s->GetRun(1).colour, 0x0000FF);
    // The "<" is in neither run and takes no width: the second run starts right behind the two
    // glyphs of "ab".
    EXPECT_EQ(s->GetRun(1).x, Width(2));
}

TEST(MarkupValue, Parses) {
    struct Case {
        const char* token;
        bool answer;
        int kind;
        int integer;
        int sign;
    };
    // The integer holds the magnitude and the sign is kept apart: 0 for none, 1 for minus, 2 for
    // plus, so "-42" gives 42 and 1. The sign is recorded even when the token is then refused, as
    // in "+0x10" and "-". "1.25" is refused too, yet its kind says double.
    const Case cases[] = {
        {"true", true, MARKUP_BOOLEAN, 1, 0},
        {"false", true, MARKUP_BOOLEAN, 0, 0},
        {"True", false, MARKUP_NONE, 0, 0},
        {"NULL", true, MARKUP_INTEGER, 0, 0},
        {"\"blue\"", true, MARKUP_STRING, 0, 0},
        {"'a'", true, MARKUP_CHARACTER, 0, 0},
        {"'\\n'", true, MARKUP_CHARACTER, 0, 0},
        {"'ab'", false, MARKUP_NONE, 0, 0},
        {"42", true, MARKUP_INTEGER, 42, 0},
        {"-42", true, MARKUP_INTEGER, 42, 1},
        {"+7", true, MARKUP_INTEGER, 7, 2},
        {"0xFf", true, MARKUP_INTEGER, 255, 0},
        {"+0x10", false, MARKUP_NONE, 0, 2},
        {"0xg", false, MARKUP_NONE, 0, 0},
        {"1.25f", true, MARKUP_FLOAT, 0, 0},
        {"1.25", false, MARKUP_DOUBLE, 0, 0},
        {"1.2.3", false, MARKUP_NONE, 0, 0},
        {"-", false, MARKUP_NONE, 0, 1},
        {"", false, MARKUP_NONE, 0, 0},
        {"abc", false, MARKUP_NONE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        MARKUP_VALUE value;
        EXPECT_EQ(ParseMarkupValue(value, CMagicString(c.token)), c.answer);
        EXPECT_EQ(value.kind, c.kind);
        EXPECT_EQ(value.integer, c.integer);
        EXPECT_EQ(value.sign, c.sign);
    }
    // One value serves three parses on purpose: the empty string must clear the has_string flag
    // that "blue" set.
    MARKUP_VALUE value;
    ASSERT_TRUE(ParseMarkupValue(value, CMagicString("\"blue\"")));
    EXPECT_TRUE(value.has_string);
    EXPECT_STREQ(value.string.c_str(), "blue");
    ASSERT_TRUE(ParseMarkupValue(value, CMagicString("\"\"")));
    EXPECT_FALSE(value.has_string);
    ASSERT_TRUE(ParseMarkupValue(value, CMagicString("3.125f")));
    EXPECT_EQ(value.fraction_digits, 3);
}

// Names match in any letter case. HTML_COLOR_NAMES and HTML_COLOR_VALUES run in parallel, so an
// entry's name and value must keep the same index.
TEST(MarkupValue, ColourNames) {
    int colour = 0;
    EXPECT_TRUE(FindHtmlColor("Fuchsia", colour));
    EXPECT_EQ(colour, 0xFF00FF);
    EXPECT_TRUE(FindHtmlColor("NAVY", colour));
    EXPECT_EQ(colour, 0x000080);
    EXPECT_FALSE(FindHtmlColor("orange", colour));
    EXPECT_STREQ(HTML_COLOR_NAMES[0], "black");
    EXPECT_STREQ(HTML_COLOR_NAMES[15], "aqua");
    EXPECT_EQ(HTML_COLOR_VALUES[15], 0x00FFFF);
}

// The first line is 20 glyphs and 4 blanks, 80 + 12 = 92 pixels. The next blank and "ff" would
// make 103, so the line breaks at that blank, which then belongs to neither run.
TEST_F(StaticTextTest, WrapsAtTheLastBlankThatKeepsTheLineBelowTheWidth) {
    // Content width 100 (the padding takes 3 of the 103).
    GStatic* s = Make("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk", 103);
    EXPECT_EQ(s->GetFixedWidth(), 100);
    EXPECT_EQ(s->GetWidth(), 103);
    ASSERT_EQ(s->GetRunCount(), 3);
    EXPECT_STREQ(s->GetRun(0).text.c_str(), "aaaa bbbb cccc dddd eeee");
    EXPECT_STREQ(s->GetRun(1).text.c_str(), "ffff gggg hhhh iiii jjjj");
    EXPECT_STREQ(s->GetRun(2).text.c_str(), "kkkk");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s->GetRun(i).x, 0);
        EXPECT_EQ(s->GetRun(i).y, i * kTextFontHeight);
    }
    EXPECT_EQ(s->GetHeight(), 3 * kTextFontHeight + 3);
}

// The long word does not fill up the rest of the line after "ab"; it starts on a line of its own
// and is cut there. The limit is strict, so a line must stay below 100 pixels, and the 6
// characters left over go on the third line.
TEST_F(StaticTextTest, AWordWiderThanTheLineIsCut) {
    const std::string word(30, 'x');  // 120 pixels
    GStatic* s = Make(("ab " + word).c_str(), 103);
    ASSERT_EQ(s->GetRunCount(), 3);
    EXPECT_STREQ(s->GetRun(0).text.c_str(), "ab");
    EXPECT_EQ(s->GetRun(1).text.Length(), 24);  // 96 pixels; the 25th would reach 100
    EXPECT_EQ(s->GetRun(2).text.Length(), 6);
    EXPECT_EQ(s->GetRun(2).x, 0);
    EXPECT_EQ(s->GetRun(2).y, 2 * kTextFontHeight);
}

// The first run takes 80 pixels and the second needs 32, together 112. As the second fits a line
// by itself, it moves down whole instead of being cut.
TEST_F(StaticTextTest, AWordAfterTextOnTheLineMovesToTheNextLine) {
    // "<color>" splits the text into runs; the second run's word does not fit behind the first.
    GStatic* s = Make("aaaaaaaaaaaaaaaaaaaa<color=0xff>bbbbbbbb", 103);
    ASSERT_EQ(s->GetRunCount(), 2);
    EXPECT_EQ(s->GetRun(0).x, 0);
    EXPECT_STREQ(s->GetRun(1).text.c_str(), "bbbbbbbb");
    EXPECT_EQ(s->GetRun(1).x, 0);
    EXPECT_EQ(s->GetRun(1).y, kTextFontHeight);
}

// Each line takes at least one character even if that is too wide; otherwise the layout could not
// move forward through the text.
TEST_F(StaticTextTest, ACharacterWiderThanTheLineStaysAloneOnItsLine) {
    GStatic* s = Make("abc", 5);  // content width 2, every character 4
    ASSERT_EQ(s->GetRunCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s->GetRun(i).text.Length(), 1);
        EXPECT_EQ(s->GetRun(i).y, i * kTextFontHeight);
    }
}

TEST_F(StaticTextTest, RunsOfOneLineLieSideBySide) {
    GStatic* s = Make("<color=0xff>aa<color=0xff00>bb<default>cc");
    ASSERT_EQ(s->GetRunCount(), 3);
    EXPECT_EQ(s->GetRun(0).x, 0);
    EXPECT_EQ(s->GetRun(1).x, Width(2));
    EXPECT_EQ(s->GetRun(2).x, Width(4));
    EXPECT_EQ(s->GetRun(2).colour, 0x000000);
}

// The tallest font sets the height of the line, and a smaller run is pushed down by the difference
// in font height.
TEST_F(StaticTextTest, RunsOfALineShareTheirBottomEdge) {
    GStatic* s = Make("a<font=1>b");
    ASSERT_EQ(s->GetRunCount(), 2);
    EXPECT_EQ(s->GetRun(0).y, kCaptionFontHeight - kTextFontHeight);
    EXPECT_EQ(s->GetRun(1).y, 0);
    EXPECT_EQ(s->GetLaidOutHeight(), kCaptionFontHeight);
}

TEST_F(StaticTextTest, AlignmentMovesEachLine) {
    // Line one is 103 wide (25 characters and a blank), line two 40.
    const std::string text = std::string(25, 'x') + " \n" + std::string(10, 'y');
    GStatic* s = Make(text.c_str());
    EXPECT_EQ(s->GetLaidOutWidth(), 103);
    // 1 centres and 2 aligns right. ParseText has to follow, as it lays out the runs with the new
    // alignment.
    s->SetAlign(1);
    s->ParseText();
    ASSERT_EQ(s->GetRunCount(), 2);
    // The 40 pixel line is placed in 100 pixels, 3 less than the laid-out width: (100 - 40) / 2 =
    // 30 when centred and 100 - 40 = 60 at the right.
    EXPECT_EQ(s->GetRun(1).x, 30);
    EXPECT_EQ(s->GetRun(0).x, 0);  // the widest line is not pushed left of the origin
    s->SetAlign(2);
    s->ParseText();
    EXPECT_EQ(s->GetRun(1).x, 60);
    // With a fixed width the lines align in that width, not in the widest line's.
    GStatic* fixed = Make(std::string(10, 'y').c_str(), 3 + 100, 0);
    fixed->SetAlign(1);
    fixed->ParseText();
    EXPECT_EQ(fixed->GetRun(0).x, 30);
}

// Padding adds 3 to each dimension and a border 2 more, so "abc" is 12 + 3 = 15 wide, or 17 with a
// border. SetText lays out and resizes at once, without a call to ParseText.
TEST_F(StaticTextTest, SizesToItsTextWithoutFixedSize) {
    GStatic* s = Make("abc");
    EXPECT_EQ(s->GetWidth(), Width(3) + 3);
    EXPECT_EQ(s->GetHeight(), kTextFontHeight + 3);
    GStatic* bordered = Make("abc", 0, 0, STYLE_VISIBLE | STYLE_BORDER);
    EXPECT_EQ(bordered->GetWidth(), Width(3) + 3 + 2);
    EXPECT_EQ(bordered->GetHeight(), kTextFontHeight + 3 + 2);
    s->SetText("abcdef\nx");
    EXPECT_EQ(s->GetWidth(), Width(6) + 3);
    EXPECT_EQ(s->GetHeight(), 2 * kTextFontHeight + 3);
}

TEST_F(StaticTextTest, AFixedHeightSmallerThanTheTextScrolls) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "line\n";
    GStatic* s = Make(text.c_str(), 60, 3 + 100);
    // The newline at the end of the text opens no further line, so 20 lines are counted and not
    // 21.
    EXPECT_EQ(s->GetLaidOutHeight(), 20 * kTextFontHeight);
    EXPECT_TRUE(s->HasVBar());
    EXPECT_FALSE(s->HasHBar());
    // The scroll range is the part of the text that does not fit: its full height less the 100
    // pixels of content height.
    EXPECT_EQ(s->GetVMaximum(), 20 * kTextFontHeight - 100);
    EXPECT_EQ(s->GetHeight(), 103);
    // Too short for both arrows and a thumb: no bar.
    GStatic* short_one = Make(text.c_str(), 60, 3 + 3 * kTextFontHeight);
    EXPECT_FALSE(short_one->HasVBar());
    EXPECT_EQ(short_one->GetVPosition(), 0);
}

// Control bytes are dropped and not turned into blanks, so a tab joins its neighbours. The newline
// is the exception, as it still ends a line.
TEST_F(StaticTextTest, ControlBytesAreNotText) {
    GStatic* s = Make("a\tb\rc\x01");
    ASSERT_EQ(s->GetRunCount(), 1);
    EXPECT_STREQ(s->GetRun(0).text.c_str(), "abc");
    EXPECT_STREQ(s->GetCaption().c_str(), "abc");
    s->SetText("x\r\ny\x7");  // a caption set later is filtered when laid out
    ASSERT_EQ(s->GetRunCount(), 2);
    EXPECT_STREQ(s->GetRun(0).text.c_str(), "x");
    EXPECT_STREQ(s->GetRun(1).text.c_str(), "y");
}

TEST_F(StaticTextTest, PaintsItsRunsOnItsParentsBackground) {
    auto* dialog = new GDialog;
    ASSERT_TRUE(dialog->Create(scene_, STYLE_VISIBLE, 0, 0, 200, 100, 1));
    auto* s = new GStatic;
    ASSERT_TRUE(s->Create(dialog, STYLE_VISIBLE, 10, 10, 0, 0, 2, "a<color=0xff0000>b"));
    dialog->MarkDirty();
    Paint();
    // Content origin at (13, 13): "a" black, "b" red, the rest the dialog's grey.
    EXPECT_EQ(At(13, 13), Q(0x000000));
    // "b" starts one glyph cell of 4 pixels after "a", at 13 + 4; the last column of each cell is
    // the gap.
    EXPECT_EQ(At(17, 13), Q(0xFF0000));
    EXPECT_EQ(At(16, 13), Q(0xF0F0F0));  // the gap of the glyph
    EXPECT_EQ(At(11, 11), Q(0xF0F0F0));  // the padding
    // Disabling replaces the colours of the tags too, so both runs turn the same grey. The change
    // shows at the next Paint without a MarkDirty.
    s->SetEnabled(false);
    Paint();
    EXPECT_EQ(At(13, 13), Q(0x838383));
    EXPECT_EQ(At(17, 13), Q(0x838383));
}

}  // namespace
}  // namespace kl::test
