/*
 * Checks the bottom panel, the radar, the menu caption and the game menu pages on a 1024 x 768
 * screen. The panel tests write their art into a temporary program folder, choose a race for the
 * local player and call CreateInterfacePanels, then read the outcome from globals such as
 * BottomPanel, PanelWindows and GAME_RADAR and from the manager's saved clip window. The menu test
 * builds the layouts and draws page after page by changing OPEN_MENU and the mouse globals. These
 * globals outlive a test, so SetUp gives them known values and TearDown releases the panels.
 */
#include "view/interface_screens.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/platform/tick_clock.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface_kl.h"
#include "engine/text/language_texts.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "view/radar.h"
#include "tests/engine/surface/font_fixture.h"
#include "tests/harness/test_folder.h"
#include "tests/harness/test_platform.h"

namespace {

constexpr uint16_t kKey = 0x7C1F, kArt = 0x4210;
constexpr int kPictureWidth = 814, kPictureHeight = 12;


class InterfaceScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform_ = std::make_unique<GTestPlatform>(nullptr, "GameKL", program_.Path().c_str(),
                                                    &clock_);
        std::filesystem::create_directories(program_.Path() + "Image");
        manager_->SetArchiveFolder(program_.Path());
        manager_->AllocateSpriteTables();
        manager_->LoadSpriteArchives();
        // The screen size is set by hand, and the expected positions follow from it: a picture 12
        // rows high starts at row 768 - 12 = 756.
        manager_->screen_width = 1024;
        manager_->screen_height = 768;
        manager_->SetClipWindow(0, 0, 1024, 768);
        manager_->SaveClipWindow();
        std::map<int, kl::test::TinyGlyph> rows;
        // Every character gets the same glyph, 2 pixels wide, so the width of a text follows from
        // its length alone.
        for (int code = 32; code < 256; ++code) rows[code] = {14, 0, 2};
        // Saved before the first assertion, because TearDown runs even when SetUp fails and would
        // otherwise put back a null list.
        saved_fonts_ = CurrentFontList;
        CurrentFontList = &fonts_;
        ASSERT_EQ(fonts_.RegisterFont(kl::test::TinyPicture(),
                                      kl::test::TinyDescription("menu", 4, "0", rows)),
                  0);  // the font of no theme
        CreatePanelWindows();
        LOCAL_PLAYER = 0;
        PLAYERS[0].race = 1;
        OPEN_MENU = -1;
    }
    void TearDown() override {
        ReleaseInterfacePanels();
        FreePanelWindows();
        // fonts_ dies with the fixture, so the global must stop pointing at it here.
        CurrentFontList = saved_fonts_;
        OPEN_MENU = -1;
        PanelLeftButton = 0;
        PLAYERS[0].race = 1;
    }

    // Background above the art (rows 0-2), a deeper notch in column 5 with a pocket beside
    // it, a key pixel enclosed by art and one right of the art columns.
    void WritePicture(const char* name) {
        // The art is filled first and the key pixels are cut into it afterwards; the other way
        // round the art would cover them.
        GSurfaceKL picture;
        ASSERT_TRUE(picture.Allocate(kPictureWidth, kPictureHeight));
        picture.FillRect(0, 0, kPictureWidth, kPictureHeight, PixelToColour(kArt));
        picture.FillRect(0, 0, kPictureWidth, 3, PixelToColour(kKey));
        picture.FillRect(5, 3, 1, 3, PixelToColour(kKey));
        picture.FillRect(6, 4, 3, 1, PixelToColour(kKey));
        picture.FillRect(100, 8, 1, 1, PixelToColour(kKey));
        picture.FillRect(812, 9, 1, 1, PixelToColour(kKey));
        ASSERT_TRUE(picture.SaveTga((program_.Path() + "Image/" + name).c_str()));
    }
    // Takes the surface width as the row pitch and needs a panel that was really made:
    // panelSurface is null when the picture is missing.
    static uint16_t PanelPixel(int x, int y) {
        const GSurface* s = PanelWindows[kMainPanelWindow].panelSurface;
        return s->GetPixels()[y * s->GetWidth() + x];
    }

    kl::TestFolder program_{"interface_screens"};
    // Members are destroyed in reverse order, so the platform goes before the clock whose address
    // it was given.
    GManualTickClock clock_;
    std::unique_ptr<GTestPlatform> platform_;
    std::unique_ptr<SpriteManager> manager_ = std::make_unique<SpriteManager>();
    GFontList fonts_;
    GFontList* saved_fonts_ = nullptr;
};

TEST_F(InterfaceScreensTest, BottomPanelClearsItsBackgroundAndSetsTheViewClip) {
    WritePicture("panel1.bmp");
    CurrentFontList = nullptr;  // the tiny font's caption would climb into this short picture
    CreateInterfacePanels();
    ASSERT_EQ(BottomPanel.shown, 1);
    EXPECT_EQ(BottomPanel.width, kPictureWidth);
    EXPECT_EQ(BottomPanel.keyColour, static_cast<int16_t>(kKey));
    // The notch reaches down to row 5, which makes the band rows 0 to 5, six in all. The enclosed
    // key pixel in row 8 does not deepen it.
    EXPECT_EQ(BottomPanel.band, 6);
    // (1024 - 814) / 2 = 105, so the panel is centred.
    EXPECT_EQ(BottomPanel.x, (1024 - kPictureWidth) / 2);
    EXPECT_EQ(BottomPanel.y, 768 - kPictureHeight);
    EXPECT_EQ(GAME_RADAR, nullptr);  // race 1 has no radar

    const PANEL_WINDOW& window = PanelWindows[kMainPanelWindow];
    EXPECT_EQ(window.y, 768 - kPictureHeight);
    EXPECT_EQ(window.addX, 25);
    EXPECT_EQ(window.addY, 369 - (768 - kPictureHeight));
    // Cleared background reads 0x8000, the top bit set over fifteen zero colour bits. Key pixels
    // that the background cannot reach through other key pixels turn into plain black, 0x0000,
    // unless they lie beyond the art columns.
    struct Case {
        int x, y;
        uint16_t pixel;
    } cases[] = {
        {0, 0, 0x8000},   {813, 2, 0x8000}, {5, 5, 0x8000},  // the band and the notch
        {7, 4, 0x8000},                                       // the pocket joined to the notch
        {10, 3, kArt},    {5, 6, kArt},                       // the art
        {100, 8, 0x0000},                                     // enclosed: black
        {812, 9, 0x8000},                                     // right of the art columns
    };
    for (const Case& c : cases) EXPECT_EQ(PanelPixel(c.x, c.y), c.pixel) << c.x << "," << c.y;

    EXPECT_EQ(manager_->saved_clip_x, 2);
    EXPECT_EQ(manager_->saved_clip_width, 1020);
    // 756 + 6 - 2 = 760: the view runs on behind the six rows of the band, so the map shows
    // through the cleared pixels.
    EXPECT_EQ(manager_->saved_clip_height, 768 - kPictureHeight + 6 - 2);
}

TEST_F(InterfaceScreensTest, SecondRaceMakesTheRadarAndAMissingPictureLeavesNoPanel) {
    PLAYERS[0].race = 2;
    CreateInterfacePanels();  // no "panel1b.bmp"
    ASSERT_NE(GAME_RADAR, nullptr);
    EXPECT_EQ(GAME_RADAR->y, 768 - 207);
    EXPECT_EQ(BottomPanel.shown, 0);
    EXPECT_EQ(BottomPanel.band, 0);
    // Without a panel only the margin of 2 is taken off, which leaves 766.
    EXPECT_EQ(manager_->saved_clip_height, 768 - 2);
    EXPECT_EQ(PanelWindows[kMainPanelWindow].panelSurface, nullptr);

    WritePicture("panel1b.bmp");
    // Called again with no release in between: a panel that failed for want of its picture must
    // appear once the file exists.
    CreateInterfacePanels();
    EXPECT_EQ(BottomPanel.shown, 1);
    EXPECT_EQ(manager_->saved_clip_height, 768 - kPictureHeight + 6 - 2);
}

TEST_F(InterfaceScreensTest, MenuCaptionIsWrittenLetterUnderLetter) {
    // Letters of the tiny font are 4 x 6 px with their outline; the caption is the default
    // text (no language table here), longer than four letters.
    struct Case {
        int race;
        const char* file;
        int colour;
        // Top left corners of the first six letters. For race 1 each letter stands 5 rows above
        // the one before, with its own x for the first four and 406 from then on; for race 2 each
        // steps 5 to the right and 1 up.
        int x[6], y[6];
    } cases[] = {
        {1, "panel1.bmp", 0x737B7B, {406, 418, 408, 417, 406, 406}, {75, 70, 65, 60, 55, 50}},
        {2, "panel1b.bmp", 0xADADB3, {412, 417, 422, 427, 432, 437}, {63, 62, 61, 60, 59, 58}},
    };
    for (const Case& c : cases) {
        GSurfaceKL art;
        ASSERT_TRUE(art.Allocate(820, 120));
        art.FillRect(0, 0, 820, 120, PixelToColour(kArt));
        ASSERT_TRUE(art.SaveTga((program_.Path() + "Image/" + c.file).c_str()));
        PLAYERS[0].race = c.race;
        CreateInterfacePanels();
        ASSERT_EQ(BottomPanel.shown, 1);
        GSurface& picture = *BottomPanel.surface;
        const uint16_t letter = ColourToPixel(c.colour, picture);
        for (int i = 0; i < 6; ++i) {
            // Second letter of race 1: x = 418 + 2 = 420 and y = 70 + 2 = 72, so the pixel is
            // number 72 * 820 + 420 = 59460. The top bit is masked off since only the colour is
            // compared.
            const int x = c.x[i] + 2, y = c.y[i] + 2;  // the glyph's full column
            EXPECT_EQ(picture.GetPixels()[y * 820 + x] & 0x7FFF, letter) << c.race << " " << i;
        }
    }
}

TEST_F(InterfaceScreensTest, MenuPagesAreLaidOutWhenOpenedAndAnswerTheirIds) {
    BuildMenuLayouts();
    for (const int page : {0, 1, 4, 5}) {
        const PANEL_LAYOUT& layout = MENU_LAYOUTS[page];
        EXPECT_EQ(layout.flags, kPanelCentreInView | kPanelFitToContent) << page;
        EXPECT_EQ(layout.textLineCount, 1) << page;
        EXPECT_EQ(layout.textLines[0].id, page == 5 ? 64 : 65) << page;
        EXPECT_EQ(layout.textureSprite, -1) << page;
    }
    EXPECT_EQ(MENU_LAYOUTS[2].textLineCount, 0);

    GSurfaceKL frame;
    ASSERT_TRUE(frame.Allocate(1024, 768));
    manager_->frame_surface = &frame;
    EXPECT_EQ(DrawGameMenuPanel(), kPanelOutside);  // no page open
    OPEN_MENU = 5;
    // The page's one line (the default text: no language table here) is fitted and centred.
    const std::string text = GetLanguageTexts()->TextOrDefault(nullptr);
    // Two pixels for each character and a margin of 5 on either side; the height of 14 is likewise
    // a 4 pixel line and two margins.
    const int width = 2 * static_cast<int>(text.size()) + 10;
    PanelMouseX = PanelMouseY = 0;
    EXPECT_EQ(DrawGameMenuPanel(), kPanelOutside);
    const PANEL_WINDOW& window = PanelWindows[kPanelMenuWindow];
    EXPECT_EQ(window.width, width);
    EXPECT_EQ(window.height, 4 + 10);
    EXPECT_EQ(window.x, (1024 - width) / 2);
    EXPECT_EQ(DrawnMenuPage, 5);
    EXPECT_EQ(frame.GetPixels()[(window.y + 5) * 1024 + window.x + 6] & 0x7FFF, 0x7FFF);

    PanelMouseX = window.x + 6;
    PanelMouseY = window.y + 6;
    // A press alone only reports that the mouse is inside. The id of the line comes back on the
    // draw that finds the button released.
    PanelLeftButton = 1;
    EXPECT_EQ(DrawGameMenuPanel(), kPanelInside);
    PanelLeftButton = 0;
    EXPECT_EQ(DrawGameMenuPanel(), 64);

    // Closing the page must also reset DrawnMenuPage, so that opening the same page later lays it
    // out afresh.
    OPEN_MENU = -1;
    EXPECT_EQ(DrawGameMenuPanel(), kPanelOutside);
    EXPECT_EQ(DrawnMenuPage, -1);
    OPEN_MENU = 5;
    EXPECT_EQ(DrawGameMenuPanel(), kPanelInside);  // laid out again, still under the mouse
    EXPECT_EQ(DrawnMenuPage, 5);
    // The frame is a local of this test while the manager lives on in the fixture, so the pointer
    // is dropped before it dangles.
    manager_->frame_surface = nullptr;
}

}  // namespace
