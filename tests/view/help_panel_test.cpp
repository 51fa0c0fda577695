/*
 * Follows the key help panel from text to pixels: a line is split into key and description, pages
 * are read from the language texts, the lines are laid out in a two-column table, and the result
 * is drawn centred on a surface. The order matters: lines are added first, LayoutHelpPanel then
 * works out places and sizes, and DrawHelpPanel relies on them. Layout and drawing also depend on
 * shared state, namely the current font list, the text width function, the screen size and
 * BottomPanel, so the fixture sets these before each test and puts back or resets the globals
 * afterwards.
 */
#include "view/help_panel.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "data/text_layout.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface_kl.h"
#include "engine/text/language_texts.h"
#include "tests/engine/surface/font_fixture.h"
#include "view/interface_screens.h"

namespace {

// Every glyph is 2 px wide and 4 px high, so a text is twice its length wide.
class HelpPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::map<int, kl::test::TinyGlyph> rows;
        for (int code = 32; code < 256; ++code) rows[code] = {14, 0, 2};
        // The blank keeps the width of 2, so it counts in measured widths: " - " comes to 6 px.
        rows[' '] = {0, 0, 2};
        saved_fonts_ = CurrentFontList;
        CurrentFontList = &fonts_;
        font_ = fonts_.RegisterFont(kl::test::TinyPicture(),
                                    kl::test::TinyDescription("help", 4, "0", rows));
        ASSERT_GE(font_, 0);
        // CurrentFontList is looked up at each call, so the function measures with fonts_ only
        // while that list is installed; TearDown removes the function before it puts the old list
        // back.
        SetTextWidthFunction([](int font, const char* text) {
            int width = 0, height = 0;
            CurrentFontList->MeasureText(font, text, width, height);
            return width;
        });
        // LayoutHelpPanel and DrawHelpPanel without arguments are given no screen size; the
        // expected numbers below follow from this one.
        manager_->screen_width = 200;
        manager_->screen_height = 300;
        // A bottom panel left shown by another test could shift the help panel upwards, so each
        // test starts with a default one.
        BottomPanel = BOTTOM_PANEL{};
    }
    void TearDown() override {
        SetTextWidthFunction(nullptr);
        CurrentFontList = saved_fonts_;
        BottomPanel = BOTTOM_PANEL{};
    }

    // Texts kept alive for the panel's pointers.
    const char* Text(std::string text) { return texts_.emplace_back(std::move(text)).c_str(); }

    GFontList fonts_;
    GFontList* saved_fonts_ = nullptr;
    int font_ = -1;
    std::unique_ptr<SpriteManager> manager_ = std::make_unique<SpriteManager>();
    // A deque does not move its elements when it grows at the end, so pointers handed out by Text
    // stay valid; a vector could relocate short strings and leave the panel with dangling ones.
    std::deque<std::string> texts_;
};

// Joins count words of four letters with single blanks, 5 * count - 1 characters in all: 99 for 20
// words and 499 for 100.
std::string Words(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += i ? " abcd" : "abcd";
    return s;
}

// A text without "-" is all description with an empty key, while a leading "-" gives an empty key
// and loses its blank. Neither case is an error.
TEST(HelpTextTest, KeyAndDescription) {
    struct Case {
        const char* text;
        const char* key;
        const char* description;
    } cases[] = {
        {"F1 - help", "F1", "help"},
        {"Ctrl+1-9 - groups", "Ctrl+1", "9 - groups"},  // the first "-" divides
        {"A-b", "A", "b"},
        {"A  -  b", "A ", " b"},  // one blank taken on each side
        {"no dash", "", "no dash"},
        {"- lead", "", "lead"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const HELP_TEXT_PARTS parts = SplitHelpText(c.text);
        // Both parts are read as pointer and length, so the check does not depend on a terminating
        // zero after the key.
        EXPECT_EQ(std::string(parts.key, parts.keyLength), c.key) << c.text;
        EXPECT_EQ(std::string(parts.description, parts.descriptionLength), c.description)
            << c.text;
    }
}

TEST(HelpTextTest, LoadingStopsAtTheFirstMissingLineAndPage) {
    LNG_FILES files;
    const std::string lng =
        "LANG_DEFAULT=RUSSIAN\r\n[LANGUAGE]\r\nNAME=RUSSIAN\r\nLABEL=ru\r\n"
        "[Help_0_0]\r\nru: F1 - help\r\n[Help_0_1]\r\nru: F2 - save\r\n"
        "[Help_0_3]\r\nru: skipped after a gap\r\n"
        "[Help_1_0]\r\nru: F3 - load\r\n"
        "[Help_2_1]\r\nru: a page without line 0\r\n"
        "[Help_3_0]\r\nru: after the end\r\n";
    ASSERT_TRUE(files.AddFile({reinterpret_cast<const uint8_t*>(lng.data()), lng.size()}));
    LANGUAGE_TEXTS texts;
    texts.Load(files, String("RUSSIAN"));
    ASSERT_TRUE(texts.IsLoaded());
    auto panel = std::make_unique<HELP_PANEL>();
    panel->LoadHelpTexts(texts);
    EXPECT_EQ(panel->pages[0].count, 2);
    EXPECT_STREQ(panel->pages[0].lines[1].text, "F2 - save");
    // Loading does not place lines; x stays -1 until a layout gives it a column.
    EXPECT_EQ(panel->pages[0].lines[1].x, -1);
    EXPECT_EQ(panel->pages[1].count, 1);
    EXPECT_EQ(panel->pages[2].count, 0);
    EXPECT_EQ(panel->pages[3].count, 0);
}

// A description that fits beside its key in one column of 81 px shares the row, one that fits the
// 150 px text room takes a row of its own, and a longer one is wrapped.
TEST_F(HelpPanelTest, ShortLinesShareRowsAndWideOnesWrapIntoFiveLines) {
    auto panel = std::make_unique<HELP_PANEL>();
    panel->AddHelpLine(0, Text("F1 - help"));
    panel->AddHelpLine(0, Text("F2 - save"));
    panel->AddHelpLine(0, Text("F3 - " + std::string(40, 'x')));  // 12 + 80: two columns
    panel->AddHelpLine(0, Text("F4 - " + Words(20)));              // wider than a row: wrapped
    panel->AddHelpLine(0, Text("F5 - " + Words(100)));             // more than five lines
    panel->AddHelpLine(0, Text("F6 - end"));
    panel->AddHelpLine(1, Text("F7 - next page"));
    // Valid pages are 0 to kHelpPageCount - 1; this line must add nothing, or the panel height
    // below would grow.
    panel->AddHelpLine(kHelpPageCount, Text("ignored"));
    panel->LayoutHelpPanel(font_);

    // Keys "F1": 4 x 4 px, plus padding; " - " is 6 px; the table (200 - 20) x 0.9 wide.
    EXPECT_EQ(panel->keyCellWidth, 6);
    EXPECT_EQ(panel->keyCellHeight, 6);
    EXPECT_EQ(panel->lineHeight, 10);
    EXPECT_EQ(panel->dashWidth, 6);
    EXPECT_EQ(panel->tableWidth, 162);
    // What the 6 px key cell and the 6 px dash leave of the 162 px table.
    EXPECT_EQ(panel->textRoom, 150);
    EXPECT_DOUBLE_EQ(panel->columnWidth, 81.0);

    // F1 and F2 fill both columns of row 0. F3 needs 92 px, so it starts a new row at y 10; F4
    // starts at 20 and takes two rows, F5 starts at 40 and takes five, which puts F6 at 90.
    const std::vector<HELP_LINE>& lines = panel->pages[0].lines;
    struct Place {
        int x, y, first_length;
    } places[] = {{0, 0, 4}, {81, 0, 4}, {0, 10, 40}, {0, 20, -1}, {0, 40, -1}, {0, 90, 3}};
    for (size_t i = 0; i < std::size(places); ++i) {
        EXPECT_EQ(lines[i].x, places[i].x) << i;
        EXPECT_EQ(lines[i].y, places[i].y) << i;
        // -1 marks the wrapped lines, whose lengths are checked separately below. An unwrapped
        // line has its whole description in entry 0 and a zero after it.
        if (places[i].first_length >= 0) {
            EXPECT_EQ(lines[i].lineLengths[0], places[i].first_length) << i;
            EXPECT_EQ(lines[i].lineLengths[1], 0) << i;
        }
    }
    // F4 takes two rows, F5 five of its seven, each no wider than the text room.
    for (const auto& [i, rows] : {std::pair{3, 2}, std::pair{4, kHelpWrappedLines}}) {
        int total = 0;
        // One entry past the row limit is read too: it must be 0 even for F5, whose text would go
        // on.
        for (int k = 0; k < kHelpWrappedLines + 1; ++k) {
            EXPECT_EQ(lines[i].lineLengths[k] > 0, k < rows) << i << " " << k;
            EXPECT_LE(2 * lines[i].lineLengths[k], panel->textRoom) << i << " " << k;
            total += lines[i].lineLengths[k];
        }
        if (i == 3) {
            // All 99 characters are accounted for, so the blank at the wrap is counted in one of
            // the rows.
            EXPECT_EQ(total, 99);
        } else {
            EXPECT_LT(total, 499);  // the rest is not shown
        }
    }
    // Page 0 ends at 100 (+ 6), page 1 takes one row.
    EXPECT_EQ(panel->pages[1].lines[0].y, 106);
    // Page 1 starts at 106 and adds its row of 10 and the page gap of 6; the margins add 20 and 8
    // is taken off, 134 in all.
    EXPECT_EQ(panel->panelHeight, 106 + 10 + 6 + 20 - 8);
    EXPECT_EQ(panel->panelWidth, 182);
}

TEST_F(HelpPanelTest, EmptyPanelHasTheMarginsSize) {
    auto panel = std::make_unique<HELP_PANEL>();
    panel->LayoutHelpPanel(font_);
    // Without lines only 20 - 8 is left, while the width still comes from the screen: 162 + 20.
    EXPECT_EQ(panel->panelHeight, 12);
    EXPECT_EQ(panel->panelWidth, 182);
}

TEST_F(HelpPanelTest, DrawingSeparatesPagesAndFramesThePanel) {
    auto panel = std::make_unique<HELP_PANEL>();
    panel->AddHelpLine(0, Text("F1 - help"));
    panel->AddHelpLine(1, Text("F2 - save"));
    panel->LayoutHelpPanel(font_);
    ASSERT_EQ(panel->panelHeight, 16 + 16 + 20 - 8);  // two pages of one row and 6 px each

    GSurfaceKL frame;
    ASSERT_TRUE(frame.Allocate(200, 300));
    frame.FillRect(0, 0, 200, 300, 0x0000FF);
    // The call without arguments draws on the manager's frame surface. The pointer is cleared
    // afterwards because frame is a local that ends before the manager does.
    manager_->frame_surface = &frame;
    panel->DrawHelpPanel();
    manager_->frame_surface = nullptr;
    // The top bit of a pixel is masked off, so only the 15 colour bits are compared.
    auto pixel = [&](int x, int y) { return frame.GetPixels()[y * 200 + x] & 0x7FFF; };
    const int x = (200 - 182) / 2;
    const int y = (300 - 44) / 2;
    EXPECT_EQ(pixel(x, y), 0x7FFF);           // the frame around the panel
    EXPECT_EQ(pixel(x + 181, y + 43), 0x7FFF);
    EXPECT_EQ(pixel(x + 1, y + 1), 0x0000);   // black inside
    EXPECT_EQ(pixel(x - 1, y), 0x001F);       // outside untouched
    EXPECT_EQ(pixel(x + 10, y + 10), 0x7FFF);  // the key cell of the first line
    EXPECT_EQ(pixel(x + 15, y + 15), 0x7FFF);
    // The separator lies one row above the next line height.
    EXPECT_EQ(pixel(x + 90, y + 10 + 9), 0x7FFF);
    EXPECT_EQ(pixel(x + 90, y + 10 + 8), 0x0000);

    // On a screen 1024 px wide the panel stands above the bottom panel, at 30 at the least.
    GSurfaceKL wide;
    ASSERT_TRUE(wide.Allocate(1024, 300));
    struct Case {
        int shown, height, screen_width, top;
    } cases[] = {{1, 100, 1024, (300 - 44 - 100) / 2},
                 {1, 280, 1024, 30},
                 {0, 100, 1024, (300 - 44) / 2},
                 {1, 100, 1000, (300 - 44) / 2}};
    // The height of 100 moves the top from 128 to 78. With 280 the formula gives -12, so the
    // minimum of 30 applies. A hidden bottom panel or a screen only 1000 px wide leaves the panel
    // centred at 128.
    for (const Case& c : cases) {
        BottomPanel.shown = static_cast<uint8_t>(c.shown);
        BottomPanel.height = c.height;
        wide.FillRect(0, 0, 1024, 300, 0x0000FF);
        panel->DrawHelpPanel(&wide, c.screen_width, 300);
        const int left = (c.screen_width - 182) / 2;
        // The surface stays 1024 px wide for each case, so rows are stepped by 1024 even when the
        // screen width passed in is 1000.
        EXPECT_EQ(wide.GetPixels()[c.top * 1024 + left + 5] & 0x7FFF, 0x7FFF) << c.height;
        EXPECT_EQ(wide.GetPixels()[(c.top - 1) * 1024 + left + 5] & 0x7FFF, 0x001F) << c.height;
    }
}

}  // namespace
