/*
 * Drives the panel layout and drawing code against a small sprite archive and font built for each
 * test, and checks the outcome by reading pixels, return values and window fields. The usual path
 * is to lay out a window, which creates its surface, then for each frame to set the mouse, add the
 * elements again and call DrawPanelWindow, which compares them with the previous frame. Mouse
 * position, font list, shading tables and draw timing are globals, so the fixture and one test put
 * back what they replace. Mouse positions are in screen coordinates while pixels are read in panel
 * coordinates, so with the panel at (100, 50) a mouse at (131, 71) is panel pixel (31, 21).
 */
#include "view/panel_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/shade_tables.h"
#include "engine/raster/raster.h"
#include "engine/sprite/gia_writer.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface_kl.h"
#include "engine/text/language_texts.h"
#include "sim/game_speed.h"
#include "tests/engine/surface/font_fixture.h"
#include "tests/harness/test_folder.h"

namespace {

constexpr uint16_t kRed = 0x7C00, kGreen = 0x03E0, kBlue = 0x001F, kWhite = 0x7FFF;
// BLOCK::index counts into this list, so index 1 is red, 2 green, 3 blue. Reordering it changes
// the colour of the sprites.
const std::vector<uint16_t> kPalette = {0x0000, kRed, kGreen, kBlue, kWhite};

// Sprite numbers of the fixture's archive: solid blocks of one palette colour.
enum : int { kRedBlock, kGreenBlock, kBlueBlock, kWideRed, kSpriteCount };

struct BLOCK {
    const char* name;
    int width, height;
    uint8_t index;
};
// Must stay in the order of the enum above, because the position in the archive becomes the sprite
// number.
constexpr BLOCK kBlocks[kSpriteCount] = {
    {"RedBlock", 8, 6, 1}, {"GreenBlock", 8, 6, 2}, {"BlueBlock", 8, 6, 3}, {"WideRed", 12, 4, 1}};

// A 15-bit background colour as the layout gives it (0x00BBGGRR).
int ColourRef(uint16_t pixel) { return ColourToColorRef(pixel); }

// Members are destroyed in reverse order, so the folder outlives the sprite manager that loaded
// from it.
class PanelLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        kl::GiaArchiveWriter writer(15);
        writer.AddPalette(kPalette);
        for (const BLOCK& b : kBlocks) {
            kl::CODE_IMAGE image;
            image.width = b.width;
            image.height = b.height;
            // Both planes hold one entry per pixel: palette number 0, the one palette added above,
            // and the block's colour index.
            image.palette.assign(size_t(b.width) * b.height, 0);
            image.index.assign(size_t(b.width) * b.height, b.index);
            kl::GIA_SPRITE_HEADER h;
            h.name = b.name;
            writer.AddImage(h, image);
        }
        ASSERT_TRUE(writer.WriteFile(folder_.Path() + "panel.gia"));
        manager_ = std::make_unique<SpriteManager>();
        manager_->SetArchiveFolder(folder_.Path());
        manager_->AllocateSpriteTables();
        manager_->LoadSpriteArchives();
        // With exactly the fixture's sprites loaded, the enum values can be used directly as
        // sprite numbers.
        ASSERT_EQ(manager_->GetSpriteCount(), kSpriteCount);
        // The screen is 240 high but the clip window only 200, so centring on one or the other
        // gives different y values and the geometry tests can tell them apart.
        manager_->screen_width = 320;
        manager_->screen_height = 240;
        manager_->SetClipWindow(0, 0, 320, 200);
        manager_->SaveClipWindow();

        // Glyph 'A' is a solid column pair, every other glyph one empty column.
        std::map<int, kl::test::TinyGlyph> rows;
        for (int code = 32; code < 256; ++code) rows[code] = {0, 0, 1};
        rows['A'] = {14, 0, 2};
        // '0' is made as solid as 'A' so that a caption "0" would leave a visible mark if it were
        // drawn.
        rows['0'] = {14, 0, 2};
        saved_fonts_ = CurrentFontList;
        CurrentFontList = &fonts_;
        FONT_PICTURE picture = kl::test::TinyPicture();
        // Starts at the same 14 that the 'A' and '0' entries above refer to, which is what makes
        // those two glyphs opaque.
        std::fill(picture.alpha.begin() + 14 * 4, picture.alpha.end(), 255);  // solid glyphs
        font_ = fonts_.RegisterFont(picture,
                                    kl::test::TinyDescription("panel", 4, "0", rows));
        ASSERT_GE(font_, 0);
        // Left of and above the panels used here, so a test that does not place the mouse gets no
        // hover. The position is global and would otherwise carry over from the previous test.
        PanelMouseX = PanelMouseY = -100;
    }
    // The window goes first, while the sprite manager and fonts still exist. CurrentFontList must
    // stop pointing at fonts_ before the fixture is destroyed, and the gradations are reset
    // because the sweep test registers a table that lives on its own stack.
    void TearDown() override {
        window_.reset();
        CurrentFontList = saved_fonts_;
        CSetGradations(nullptr);
    }

    // A 60 x 40 panel at (100, 50), filled with the background colour.
    PANEL_LAYOUT PlainLayout(uint32_t flags = kPanelFillBackground) {
        PANEL_LAYOUT layout;
        layout.flags = flags;
        // 0x0421 sets the lowest bit of each 5-bit channel, a near black that differs from every
        // palette colour, so a background pixel cannot be mistaken for a sprite pixel.
        layout.backgroundColour = static_cast<uint32_t>(ColourRef(0x0421));
        layout.font = font_;
        return layout;
    }
    PANEL_WINDOW& Window() { return *window_; }
    void Layout(const PANEL_LAYOUT& layout, int x = 100, int y = 50, int w = 60, int h = 40) {
        LayoutPanel(*window_, x, y, w, h, layout);
    }
    // Reads the panel's own surface, so (0, 0) is the panel's corner wherever it lies on screen.
    // Bit 15 is masked off to leave the 15 colour bits. Needs a laid out window and coordinates
    // inside it, as neither is checked.
    uint16_t Pixel(int x, int y) const {
        const GSurface* s = window_->panelSurface;
        return s->GetPixels()[y * s->GetWidth() + x] & 0x7FFF;
    }
    // The default id equals the plain "mouse is inside" answer, so tests that care about clicks on
    // a picture must pass an id of their own.
    static PANEL_PICTURE Picture(int x, int y, int sprite, int id = kPanelInside) {
        PANEL_PICTURE p;
        p.x = x;
        p.y = y;
        p.sprite = sprite;
        p.alternativeSprite = kBlueBlock;
        p.id = id;
        return p;
    }
    // Normal, pressed and disabled get red, green and blue, so a single pixel tells which sprite
    // was chosen.
    static PANEL_BUTTON Button(int x, int y, int id) {
        PANEL_BUTTON b;
        b.x = x;
        b.y = y;
        b.sprite = kRedBlock;
        b.pressedSprite = kGreenBlock;
        b.disabledSprite = kBlueBlock;
        b.id = id;
        return b;
    }
    void MouseAt(int x, int y) {
        PanelMouseX = x;
        PanelMouseY = y;
    }

    kl::TestFolder folder_{"panel_layout"};
    std::unique_ptr<SpriteManager> manager_;
    GFontList fonts_;
    GFontList* saved_fonts_ = nullptr;
    int font_ = -1;
    std::unique_ptr<PANEL_WINDOW> window_ = std::make_unique<PANEL_WINDOW>();
};

TEST_F(PanelLayoutTest, UnchangedElementsAreDrawnOnceAndMovedOnesAreErased) {
    Layout(PlainLayout());
    ASSERT_NE(Window().panelSurface, nullptr);
    EXPECT_EQ(Pixel(0, 0), 0x0421);
    // Adds the same two elements anew each time, since a draw without fresh additions erases what
    // was shown. Returns the dirty flag, which is 1 when the frame had to draw and 0 when it
    // matched the last one.
    auto frame = [&](int picture_x) {
        AddPanelPicture(Window(), Picture(picture_x, 2, kRedBlock));
        AddPanelButton(Window(), Button(30, 20, 201));
        DrawPanelWindow(Window(), nullptr, false);
        return Window().dirty;
    };
    EXPECT_EQ(frame(2), 1);
    EXPECT_EQ(Pixel(2, 2), kRed);
    EXPECT_EQ(Pixel(30, 20), kRed);
    EXPECT_EQ(frame(2), 0);  // nothing changed, nothing drawn
    EXPECT_EQ(frame(2), 0);

    EXPECT_EQ(frame(20), 1);  // moved: erased at the old place, drawn at the new
    EXPECT_EQ(Pixel(2, 2), 0x0421);
    // The last pixel of the 8 x 6 block at (2, 2): 2 + 8 - 1 = 9 and 2 + 6 - 1 = 7. With the first
    // corner it shows that the whole rectangle was erased.
    EXPECT_EQ(Pixel(9, 7), 0x0421);
    EXPECT_EQ(Pixel(20, 2), kRed);
    EXPECT_EQ(Pixel(30, 20), kRed);  // the button stayed

    DrawPanelWindow(Window(), nullptr, false);  // everything vanished
    EXPECT_EQ(Window().dirty, 1);
    EXPECT_EQ(Pixel(20, 2), 0x0421);
    EXPECT_EQ(Pixel(30, 20), 0x0421);
}

TEST_F(PanelLayoutTest, ErasingRestoresTheOverlayAndTheUnfilledBackground) {
    GSurfaceKL overlay;
    ASSERT_TRUE(overlay.Allocate(60, 40));
    // Filled with the key colour, so apart from the white square added next the overlay lets the
    // panel show through.
    overlay.FillRect(0, 0, 60, 40, PixelToColour(kTransparentColour));
    overlay.FillRect(4, 4, 2, 2, PixelToColour(kWhite));  // over the picture's corner
    overlay.SetColourKey(kTransparentColour);
    overlay.SetKeyChanged(true);

    PANEL_LAYOUT layout = PlainLayout(kPanelDrawOverlay);  // no fill: transparent under it
    layout.overlay = &overlay;
    Layout(layout);
    EXPECT_EQ(Pixel(0, 0), kTransparentColour);
    EXPECT_EQ(Pixel(4, 4), kWhite);

    AddPanelPicture(Window(), Picture(2, 2, kRedBlock));
    DrawPanelWindow(Window(), nullptr, false);
    EXPECT_EQ(Pixel(2, 2), kRed);
    EXPECT_EQ(Pixel(4, 4), kWhite);  // the overlay lies over the elements
    // Nothing was added, so the picture is erased. The area must return to the transparent colour,
    // not to layout.backgroundColour, and the overlay square within it must still be there.
    DrawPanelWindow(Window(), nullptr, false);
    EXPECT_EQ(Pixel(2, 2), kTransparentColour);
    EXPECT_EQ(Pixel(4, 4), kWhite);
}

TEST_F(PanelLayoutTest, ClickResults) {
    // Panel at (100, 50): picture 120 at (2, 2), button 201 at (30, 20), disabled button 202
    // at (44, 20), text line 64 at (2, 30).
    struct Case {
        const char* what;
        int press_x, press_y, release_x, release_y;
        // A press reports just inside or outside. The id comes on release, and only if that
        // happens over the element that was pressed.
        int32_t held, released;  // results of the pressed frame and the release frame
        // Independent of the click result: the disabled button is hovered although it answers no
        // click, while a text line answers its id but leaves this at 0.
        int32_t hover_id;        // after the release frame
    } cases[] = {
        {"button", 131, 71, 132, 72, kPanelInside, 201, 201},
        {"picture", 103, 53, 103, 53, kPanelInside, 120, 120},
        {"text", 102, 81, 102, 81, kPanelInside, 64, 0},
        {"released beside the button", 131, 71, 125, 85, kPanelInside, kPanelInside, 0},
        {"disabled button", 145, 71, 145, 71, kPanelInside, kPanelInside, 202},
        {"outside", 10, 10, 10, 10, kPanelOutside, kPanelOutside, 0},
    };
    for (const Case& c : cases) {
        // A new window for each case, so no held press or hover carries over from the one before.
        window_ = std::make_unique<PANEL_WINDOW>();
        Layout(PlainLayout());
        // One frame with all four elements. The order is fixed: mouse first, then the additions,
        // then the draw that evaluates both.
        auto frame = [&](int x, int y, bool pressed) {
            MouseAt(x, y);
            AddPanelPicture(Window(), Picture(2, 2, kRedBlock, 120));
            AddPanelButton(Window(), Button(30, 20, 201));
            PANEL_BUTTON disabled = Button(44, 20, 202);
            // State 2 is disabled; 0 is normal and 1 selected, as the hover test below shows.
            disabled.state = 2;
            AddPanelButton(Window(), disabled);
            PANEL_TEXT_LINE line;
            line.x = 2;
            line.y = 30;
            line.text = "AAA";
            line.id = 64;
            AddPanelTextLine(line, Window());
            return DrawPanelWindow(Window(), nullptr, pressed);
        };
        EXPECT_EQ(frame(c.press_x, c.press_y, true), c.held) << c.what;
        EXPECT_EQ(frame(c.release_x, c.release_y, false), c.released) << c.what;
        EXPECT_EQ(Window().hoverId, c.hover_id) << c.what;
        // Only the release frame answers the id.
        EXPECT_EQ(frame(c.release_x, c.release_y, false),
                  c.held == kPanelOutside ? kPanelOutside : kPanelInside)
            << c.what;
    }
}

TEST_F(PanelLayoutTest, HoverAndPressChangeWhatIsShown) {
    Layout(PlainLayout());
    auto frame = [&](int x, int y, bool pressed, int state = 0) {
        MouseAt(x, y);
        PANEL_BUTTON b = Button(30, 20, 201);
        b.state = state;
        AddPanelButton(Window(), b);
        DrawPanelWindow(Window(), nullptr, pressed);
    };
    frame(131, 71, true);
    EXPECT_EQ(Pixel(30, 20), kGreen);  // pressed sprite while held
    // The hover position is the button's corner on the screen, 100 + 30 and 50 + 20, not the mouse
    // position.
    EXPECT_EQ(Window().hoverX, 130);
    EXPECT_EQ(Window().hoverY, 70);
    frame(131, 71, false);
    EXPECT_EQ(Pixel(30, 20), kRed);  // back to normal after the release
    // The mouse is off the panel from here on, so the state alone decides which sprite appears.
    frame(0, 0, false, 1);
    EXPECT_EQ(Pixel(30, 20), kGreen);  // selected
    frame(0, 0, false, 0);
    EXPECT_EQ(Pixel(30, 20), kRed);
    frame(0, 0, false, 2);
    EXPECT_EQ(Pixel(30, 20), kBlue);  // disabled
    frame(131, 71, true, 2);
    EXPECT_EQ(Pixel(30, 20), kBlue);  // a disabled button is not pressed
    // A disabled button still counts as hovered, although it ignores the press.
    EXPECT_EQ(Window().hoverId, 201);

    PANEL_BUTTON tinted = Button(30, 20, 201);
    // Given as a 15-bit pixel value. It replaces the sprite's colours, so the red block turns
    // white instead of being blended.
    tinted.tint = kWhite;
    AddPanelButton(Window(), tinted);
    DrawPanelWindow(Window(), nullptr, false);
    EXPECT_EQ(Pixel(30, 20), kWhite);  // every opaque pixel in the tint
}

TEST_F(PanelLayoutTest, TextLinesTakeTheirHoverColourAndShowTheDefaultTextForNoLabel) {
    Layout(PlainLayout());
    auto frame = [&](int mouse_x) {
        // Screen y 81 is panel row 31, one row into the text line at y 30, so the x position alone
        // decides about hovering.
        MouseAt(mouse_x, 81);
        PANEL_TEXT_LINE line;
        line.x = 2;
        line.y = 30;
        line.text = "AA";
        // Text colours carry red in the high byte: 0xFF0000 must come out as kRed. The layout's
        // background colour uses the opposite order.
        line.colour = 0xFF0000;
        line.hoverColour = 0x00FF00;
        line.id = 64;
        AddPanelTextLine(line, Window());
        return DrawPanelWindow(Window(), nullptr, false);
    };
    EXPECT_EQ(frame(0), kPanelOutside);
    EXPECT_EQ(Pixel(2, 30), kRed);
    EXPECT_EQ(frame(103), kPanelInside);
    EXPECT_EQ(Pixel(2, 30), kGreen);
    EXPECT_EQ(frame(0), kPanelOutside);
    EXPECT_EQ(Pixel(2, 30), kRed);

    // A label missing in the language table: the default text, which fitting measures.
    window_ = std::make_unique<PANEL_WINDOW>();
    PANEL_LAYOUT layout = PlainLayout(kPanelFitToContent);
    // Without margins the fitted window must be exactly as wide as the measured text.
    layout.marginX = layout.marginY = 0;
    PANEL_TEXT_LINE line;
    // Added before the layout, because fitting measures the elements already waiting in the
    // window.
    AddLabelLine("No such label", Window(), line, 64);
    EXPECT_EQ(Window().textLines[0].label, nullptr);
    Layout(layout);
    int width = 0, height = 0;
    fonts_.MeasureText(font_, GetLanguageTexts()->TextOrDefault(nullptr), width, height);
    EXPECT_EQ(Window().width, width);
}

TEST_F(PanelLayoutTest, FlashOnPressDrawsASilhouetteForTheHeldFrames) {
    Layout(PlainLayout());
    auto frame = [&](bool pressed) {
        MouseAt(131, 71);
        PANEL_BUTTON b = Button(30, 20, 201);
        b.flashOnPress = 1;
        AddPanelButton(Window(), b);
        return DrawPanelWindow(Window(), nullptr, pressed);
    };
    frame(true);
    // The silhouette is black and takes the place of the green pressed sprite that a button
    // without flashOnPress shows.
    EXPECT_EQ(Pixel(30, 20), 0x0000);
    frame(true);
    EXPECT_EQ(Pixel(30, 20), 0x0000);
    // The second held frame is drawn again although nothing about the button changed.
    EXPECT_EQ(Window().dirty, 1);
    EXPECT_EQ(frame(false), 201);
    EXPECT_EQ(Pixel(30, 20), kRed);
}

TEST_F(PanelLayoutTest, CheckBoxToggleIsWrittenBackIntoTheSource) {
    PANEL_LAYOUT page = PlainLayout();
    PANEL_PICTURE box = Picture(2, 2, kRedBlock);
    box.alternativeSprite = kGreenBlock;
    const uint8_t checked[2] = {0, 1};
    const uint8_t enabled[2] = {1, 0};
    // Places two boxes 20 pixels apart, at x 2 and 22. The first is unchecked and can be toggled,
    // the second is checked and cannot.
    AddCheckBoxGrid(page, box, 2, 20, checked, enabled, 1);
    ASSERT_EQ(page.pictureCount, 2);
    Layout(page);
    auto frame = [&](int x, bool pressed) {
        MouseAt(x, 53);
        // Each frame copies the pictures out of page, and the draw gets page as the source to
        // write a toggle back to. Without that write-back the next frame would show the old state
        // again.
        for (int i = 0; i < page.pictureCount; ++i) AddPanelPicture(Window(), page.pictures[i]);
        DrawPanelWindow(Window(), &page, pressed);
    };
    frame(103, false);
    EXPECT_EQ(Pixel(2, 2), kRed);
    EXPECT_EQ(Pixel(22, 2), kGreen);  // checked shows the alternative
    frame(103, true);
    frame(103, false);
    EXPECT_EQ(page.pictures[0].checked, 1);
    EXPECT_EQ(Pixel(2, 2), kGreen);  // shown at once on the release frame
    frame(123, true);
    frame(123, false);
    // Its enabled entry is 0, so the click on it must not clear the mark it started with.
    EXPECT_EQ(page.pictures[1].checked, 1);  // not a check box: left alone
    frame(103, true);
    frame(103, false);
    EXPECT_EQ(page.pictures[0].checked, 0);
    frame(0, false);
    EXPECT_EQ(Pixel(2, 2), kRed);
}

TEST_F(PanelLayoutTest, CaptionsZeroAndEmptyAreNotDrawn) {
    struct Case {
        // Only the exact caption "0" is suppressed, not text that begins with it: "00" must
        // appear.
        const char* caption;
        bool drawn;
    } cases[] = {{"", false}, {"0", false}, {"A", true}, {"00", true}};
    for (const Case& c : cases) {
        window_ = std::make_unique<PANEL_WINDOW>();
        Layout(PlainLayout());
        PANEL_BUTTON b = Button(30, 20, 201);
        b.caption = c.caption;
        b.captionColour = 0xFFFFFF;
        AddPanelButton(Window(), b);
        DrawPanelWindow(Window(), nullptr, false);
        // At (1, 1) inside the button: the glyph's first column is white when drawn.
        EXPECT_EQ(Pixel(31, 21) == kWhite, c.drawn) << '"' << c.caption << '"';
    }
}

TEST_F(PanelLayoutTest, ProgressSweepGrowsAndShrinksFrameByFrame) {
    SHADE_TABLE_ENTRY shade;
    BuildShadeTable(shade, 50, 15);
    SHADE_TABLE gradations[kGradationRows][kGradationColumns] = {};
    // Only this cell is filled; the rest of the table stays null. Both it and the shade entry are
    // locals, so they must outlive the draws below.
    gradations[0][3] = shade.colours.get();
    CSetGradations(&gradations[0][0]);
    const uint16_t dark = shade.colours[kRed];
    // If shading left red unchanged, the pixel comparisons below could not tell shaded from
    // unshaded.
    ASSERT_NE(dark, kRed);

    const int32_t saved_turn_length = TURN_LENGTH;
    const SPEED_PATTERN saved_pattern = DRAW_PATTERN;
    // Restores the timing globals in its destructor, because a failing ASSERT returns from the
    // test early and would skip a plain assignment at the end.
    struct Restore {
        int32_t turn_length;
        SPEED_PATTERN pattern;
        ~Restore() {
            TURN_LENGTH = turn_length;
            DRAW_PATTERN = pattern;
        }
    } restore{saved_turn_length, saved_pattern};
    TURN_LENGTH = 4;
    DRAW_PATTERN.length = 4;  // two frames of four drawn: 2 px a frame
    DRAW_PATTERN.slots[0] = DRAW_PATTERN.slots[1] = 1;
    DRAW_PATTERN.slots[2] = DRAW_PATTERN.slots[3] = 0;
    Layout(PlainLayout());
    // Border pixels of the 8 x 6 button with each corner counted once: 2 * 14 - 4 = 24. The sweep
    // length is measured in these pixels.
    const int perimeter = 2 * (8 + 6) - 4;
    auto frame = [&](int progress) {
        PANEL_BUTTON b = Button(30, 20, 201);
        b.progress = progress;
        AddPanelButton(Window(), b);
        DrawPanelWindow(Window(), nullptr, false);
        // The window keeps the sweep's current length with the button of the last drawn frame, and
        // the next frame continues from it. That is why the caller can pass the same target again
        // and see it grow.
        return Window().lastButtons[0].shownProgress;
    };
    EXPECT_EQ(frame(100), 2);
    EXPECT_EQ(frame(100), 4);
    int shown = 4;
    while (shown < perimeter) shown = frame(100);
    EXPECT_EQ(shown, perimeter);
    frame(100);
    EXPECT_EQ(Window().dirty, 0);  // the sweep has arrived: nothing to redraw
    int darkened = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) darkened += Pixel(30 + x, 20 + y) != kRed;
    // 8 * 6 = 48, so no pixel keeps its plain red once the sweep is complete.
    EXPECT_EQ(darkened, 48);  // the whole button (shaded or under the lines)
    EXPECT_EQ(Pixel(30, 20), dark);

    // The target for 50 is 12 of 24 pixels. The sweep does not jump there but steps back by 2 a
    // frame: 22, then 20.
    EXPECT_EQ(frame(50), perimeter - 2);  // a lower progress shrinks the sweep
    EXPECT_EQ(frame(50), perimeter - 4);
    while (shown > perimeter / 2) shown = frame(50);
    // shown still held 24 when the loop above began, since the two frames before it were not
    // stored, so the loop does run and steps down to 12.
    EXPECT_EQ(shown, perimeter / 2);
    // Half way the sweep has gone from the top centre round the left to the bottom centre.
    for (int y = 1; y < 5; ++y) {
        // Rows 1 to 4 leave out the top and bottom edges. Column 1 lies in the swept left half,
        // column 6 in the untouched right half.
        EXPECT_EQ(Pixel(30 + 1, 20 + y), shade.colours[kRed]) << y;
        EXPECT_EQ(Pixel(30 + 6, 20 + y), kRed) << y;
    }
    EXPECT_EQ(frame(100), perimeter / 2 + 2);
    while (shown < perimeter) shown = frame(100);
    EXPECT_EQ(frame(0), perimeter - 2);
    while (shown > 0) shown = frame(0);
    // At length 0 the button must look as if it had never been swept, with no shaded pixel or line
    // left behind.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(Pixel(30 + x, 20 + y), kRed) << x << "," << y;
}

TEST_F(PanelLayoutTest, LayoutGeometry) {
    struct Case {
        const char* what;
        uint32_t flags;
        int x, y, width, height;  // expected window rectangle
        // Worked values: a border adds 3 on each side, 60 + 6 = 66. Fitting gives 38 + 2 * 5 = 48
        // by 26 + 2 * 5 = 36, and with a border 54 by 42. Only fitting with a border also adds the
        // border to the margin, 5 + 3 = 8. Centred in the 320 x 200 view: (320 - 48) / 2 = 136 and
        // (200 - 36) / 2 = 82.
        int margin_x;             // expected margin after the layout
    } cases[] = {
        // Elements reach to (30 + 8, 20 + 6); margins 5, border 3.
        {"given", kPanelFillBackground, 100, 50, 60, 40, 5},
        {"bordered", kPanelDrawBorder, 100, 50, 66, 46, 5},
        {"fitted", kPanelFitToContent, 100, 50, 48, 36, 5},
        {"fitted and bordered", kPanelFitToContent | kPanelDrawBorder, 100, 50, 54, 42, 8},
        {"centred in the view", kPanelFitToContent | kPanelCentreInView, 136, 82, 48, 36, 5},
    };
    for (const Case& c : cases) {
        window_ = std::make_unique<PANEL_WINDOW>();
        PANEL_LAYOUT layout = PlainLayout(c.flags);
        layout.marginX = layout.marginY = 5;
        layout.borderWidth = 3;
        AddPanelPicture(Window(), Picture(2, 2, kRedBlock));
        AddPanelButton(Window(), Button(30, 20, 201));
        Layout(layout);
        EXPECT_EQ(Window().x, c.x) << c.what;
        EXPECT_EQ(Window().y, c.y) << c.what;
        EXPECT_EQ(Window().width, c.width) << c.what;
        EXPECT_EQ(Window().height, c.height) << c.what;
        EXPECT_EQ(Window().marginX, c.margin_x) << c.what;
        // The layout empties the lists after measuring, so elements must be added again before the
        // first draw.
        EXPECT_EQ(Window().pictureCount + Window().buttonCount, 0) << c.what;
        ASSERT_NE(Window().panelSurface, nullptr);
        EXPECT_EQ(Window().panelSurface->GetWidth(), c.width) << c.what;
    }
}

TEST_F(PanelLayoutTest, CentredPanelLargerThanTheViewIsCentredOnTheScreen) {
    // The view starts at (10, 20) and is 100 wide and 80 high.
    manager_->SetClipWindow(10, 20, 100, 80);
    PANEL_LAYOUT layout = PlainLayout(kPanelCentreInView);
    Layout(layout, 0, 0, 120, 60);  // wider than the view
    EXPECT_EQ(Window().x, 10 + (320 - 120) / 2);
    // The height of 60 would fit the view, but the excess width switches both axes to the screen
    // size. The view's origin is still added, giving (110, 110).
    EXPECT_EQ(Window().y, 20 + (240 - 60) / 2);
    Layout(layout, 0, 0, 60, 40);
    // Fits again, so the view is used: (100 - 60) / 2 = 20, and likewise (80 - 40) / 2 = 20 for y.
    EXPECT_EQ(Window().x, 10 + 20);
    EXPECT_EQ(Window().y, 20 + 20);
}

TEST_F(PanelLayoutTest, FittedElementsSitInsideTheMarginsAndTheBorder) {
    PANEL_LAYOUT layout = PlainLayout(kPanelFillBackground | kPanelDrawBorder | kPanelFitToContent);
    layout.marginX = layout.marginY = 2;
    layout.borderWidth = 1;
    layout.borderColour = static_cast<uint32_t>(ColourRef(kWhite));
    AddPanelPicture(Window(), Picture(0, 0, kRedBlock));
    Layout(layout);
    // Picture, two margins of 2 and two borders of 1: 8 + 4 + 2 = 14 wide, and 12 high.
    ASSERT_EQ(Window().width, 8 + 4 + 2);
    ASSERT_EQ(Window().height, 6 + 4 + 2);
    AddPanelPicture(Window(), Picture(0, 0, kRedBlock));
    DrawPanelWindow(Window(), nullptr, false);
    EXPECT_EQ(Pixel(0, 0), kWhite);
    EXPECT_EQ(Pixel(2, 2), 0x0421);
    // Element position (0, 0) starts after border and margin, at 1 + 2 = 3. The block then ends at
    // (10, 8), the margin follows from (11, 9), and the border's last pixel is (13, 11).
    EXPECT_EQ(Pixel(3, 3), kRed);
    EXPECT_EQ(Pixel(10, 8), kRed);
    EXPECT_EQ(Pixel(11, 9), 0x0421);
    EXPECT_EQ(Pixel(13, 11), kWhite);
}

TEST_F(PanelLayoutTest, AddersMoveByTheAddOffsetAndFullListsKeepWhatTheyHave) {
    PANEL_LAYOUT layout;
    layout.addX = 25;
    layout.addY = 7;
    PANEL_TEXT_LINE line;
    line.x = 1;
    line.y = 2;
    // AddLabelLine moves line.y down by 20 on each call, so one line object serves as a running
    // cursor. Three calls more than the list can hold test the overflow.
    for (int i = 0; i < kPanelTextLineCapacity + 3; ++i) AddLabelLine("Help_0_0", layout, line, i);
    EXPECT_EQ(layout.textLineCount, kPanelTextLineCapacity);
    EXPECT_EQ(layout.textLines[0].x, 26);
    EXPECT_EQ(layout.textLines[0].y, 9);
    EXPECT_EQ(layout.textLines[1].y, 29);
    EXPECT_EQ(layout.textLines[19].id, 19);
    // The cursor advances even for lines that were dropped, and it stays free of the add offset,
    // which goes into the stored copies alone.
    EXPECT_EQ(line.y, 2 + 20 * (kPanelTextLineCapacity + 3));
    for (int i = 0; i < kPanelPictureCapacity + 1; ++i) AddPanelPicture(layout, PANEL_PICTURE{});
    for (int i = 0; i < kPanelButtonCapacity + 1; ++i) AddPanelButton(layout, PANEL_BUTTON{});
    EXPECT_EQ(layout.pictureCount, kPanelPictureCapacity);
    EXPECT_EQ(layout.buttonCount, kPanelButtonCapacity);
    EXPECT_EQ(layout.buttons[49].x, 25);

    PANEL_LAYOUT rows;
    const String texts[2] = {"one", "two"};
    const int32_t ids[2] = {300, 301};
    const int32_t colours[2] = {0x112233, 0x445566};
    PANEL_TEXT_LINE first;
    first.y = 25;
    // Ids and hover colours are taken by index from the parallel arrays, so both need at least as
    // many entries as the count passed last.
    AddTextLines(texts, first, rows, ids, colours, 2);
    ASSERT_EQ(rows.textLineCount, 2);
    EXPECT_EQ(rows.textLines[1].y, 45);
    EXPECT_EQ(rows.textLines[1].id, 301);
    EXPECT_EQ(rows.textLines[1].hoverColour, 0x445566);
    EXPECT_TRUE(rows.textLines[0].text == String("one"));
}

TEST_F(PanelLayoutTest, ReleaseSurfacesKeepsTheSharedOnes) {
    Layout(PlainLayout());
    Window().ReleaseSurfaces();
    EXPECT_EQ(Window().panelSurface, nullptr);

    GSurfaceKL shared;
    ASSERT_TRUE(shared.Allocate(4, 4));
    // Registering the surface with the sprite manager is what marks it as shared, so
    // ReleaseSurfaces must drop the window's pointer without deleting it.
    manager_->landscape_surface = &shared;
    Window().panelSurface = &shared;
    Window().ReleaseSurfaces();  // not deleted: the test owns it
    EXPECT_EQ(Window().panelSurface, nullptr);
    // shared is a local, so the manager must not keep its address beyond this test.
    manager_->landscape_surface = nullptr;
    EXPECT_EQ(shared.GetWidth(), 4);
}

}  // namespace
