/*
 * Runs a headless game through start, ticks, scene switches and screenshots, and reads the results
 * back from pixels, call logs, counters and files. The tests on GameTest and its two subclasses
 * get a started game with a scene and a button; the GameInit tests build their own game, and the
 * FrameRate tests need none. RepaintTest paints the scene white and supplies a tiny font and
 * cursor, so that a single pixel tells what was drawn over it. Where time matters, explicit times
 * are passed in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/error_sink.h"
#include "engine/base/random.h"
#include "engine/game/first_run.h"
#include "engine/game/frame_rate.h"
#include "engine/surface/surface_kl.h"
#include "tests/engine/game/game_fixture.h"

namespace {

constexpr int kWhite = 0xFFFFFF;
constexpr int kRed = 0xFF0000;

// The call at t0 belongs to the measured frames and the closing one does not: t0 plus the 60 of
// the loop make 61, and 61 * 1000 / 1016 rounds down to 60. Sixty frames would give 59. The loop
// ends at t0 + 960, so no figure is due yet.
TEST(FrameRate, SixtyOneFramesIn1016MsShowSixty) {
    GFrameRate rate;
    const uint32_t t0 = 50000;
    rate.CountFrame(t0);  // the first update only starts the count
    EXPECT_EQ(rate.GetFigure(), 0);
    for (int i = 1; i <= 60; ++i) rate.CountFrame(t0 + static_cast<uint32_t>(i * 16));
    EXPECT_EQ(rate.GetFigure(), 0);  // at most one update a second
    rate.CountFrame(t0 + 1016);
    EXPECT_EQ(rate.GetFigure(), 60);
    rate.CountFrame(t0 + 1500);
    EXPECT_EQ(rate.GetFigure(), 60);
}

// Exactly 1000 ms is not enough. At 1001 the two earlier frames count, and 2 * 1000 / 1001 rounds
// down to 1; with the closing frame included it would be 2.
TEST(FrameRate, TheFirstUpdateWaitsForMoreThanASecond) {
    GFrameRate rate;
    rate.CountFrame(500);
    rate.CountFrame(1000);
    EXPECT_EQ(rate.GetFigure(), 0);
    rate.CountFrame(1001);
    EXPECT_EQ(rate.GetFigure(), 1);  // 2 frames in 1001 ms
}

// Fills its content white, so that what the game draws over it shows.
void PaintWhite(ProbeOf<GScene>* self) {
    CurrentGame->GetBackSurface()->FillRect(0, 0, self->GetWidth(), self->GetHeight(), kWhite);
}

class RepaintTest : public GameTest {
protected:
    // The paint hook can be set only after the base SetUp, which creates the scene. The mouse is
    // parked at 900,700, away from the pixels that the frame and frame rate tests sample.
    void SetUp() override {
        GameTest::SetUp();
        scene->on_paint = PaintWhite;
        game.SetMousePosition(900, 700);
    }

    // A font of 224 glyphs two columns wide: the first fully covered, the second empty.
    int MakeFont() {
        FONT_PICTURE picture;
        picture.width = 2;
        picture.height = 3;
        // The coverage runs column by column: three values for the left column, then three for the
        // right. Read row by row, the top right pixel would be covered, and the frame rate test
        // expects it empty.
        picture.alpha = {255, 255, 255, 0, 0, 0};
        std::string description = "Font=t\r\nHeight=3\r\nWeight=400\r\nItalic=0\r\nx,y,width\r\n";
        for (int i = 0; i < kFontGlyphCount; ++i) description += "x=0,0,2\r\n";
        return game.GetDevice()->RegisterFont(picture, description);
    }

    // Two pixels square, drawn with its top left corner at the mouse: at 900,700 it covers x 900
    // and 901, and 902 still shows the scene.
    IMAGE_HOTSPOT* MakeCursor(int colour) {
        GSurface* surface = game.GetDevice()->NewSurface();
        surface->Allocate(2, 2);
        surface->Clear(colour);
        return game.GetDevice()->AddCursor(surface);
    }
};

TEST_F(RepaintTest, ATickPaintsTheDirtyComponentsAndPresentsTheFrame) {
    driver.Tick();
    EXPECT_EQ(driver.GetFrameCount(), 1);
    EXPECT_EQ(driver.Colour(500, 500), kWhite);
    EXPECT_EQ(game.GetRepaintCount(), 0);
    EXPECT_FALSE(game.GetBackSurface()->IsDirty());
    std::filesystem::create_directories(KL_TEST_OUTPUT_DIR);
    EXPECT_TRUE(driver.DumpPicture(std::string(KL_TEST_OUTPUT_DIR) + "/game_first_frame.tga"));
}

// Both counts are taken just before the ticks they are compared with, so paints caused by the
// start or by the click stay out of the difference.
TEST_F(RepaintTest, TheFocusedComponentIsRepaintedEveryTick) {
    driver.Tick();
    const int paints = scene->paints;
    driver.Tick();
    driver.Tick();
    EXPECT_EQ(scene->paints, paints + 2);  // the scene has the focus
    driver.Click(110, 110);
    const int button_paints = button->paints;
    driver.Tick();
    EXPECT_EQ(button->paints, button_paints + 1);
}

// The loop spreads its ticks by integer division, the last at 60 * 1016 / 61 = 999 ms, so the
// figure changes only in the tick at 1016. Starting 5000 ms ahead makes the first tick close
// whatever was measured since the game began.
TEST_F(RepaintTest, TheFrameRateStandsOnBlackBoxesAtItsPlace) {
    game.SetFpsFont(MakeFont());
    const uint32_t t0 = game.GetClock().GetTime() + 5000;
    driver.TickAt(t0);
    for (int i = 1; i <= 60; ++i) driver.TickAt(t0 + static_cast<uint32_t>(i * 1016 / 61));
    driver.TickAt(t0 + 1016);
    EXPECT_EQ(game.GetFpsFigure(), 60);
    EXPECT_EQ(driver.Colour(30, 100), kWhite);
    EXPECT_EQ(driver.Colour(31, 100), 0);  // the empty glyph column on its black box
    EXPECT_EQ(driver.Colour(31, 103), kWhite);
    EXPECT_EQ(driver.Colour(29, 100), kWhite);
}

TEST_F(RepaintTest, WithoutTheFrameRateNothingIsDrawnOrMeasured) {
    game.SetFpsFont(MakeFont());
    game.SetShowFps(false);
    // Measured, these three frames would show 2 frames in 1001 ms: 1.
    const uint32_t t0 = game.GetClock().GetTime();
    driver.TickAt(t0 + 1001);
    driver.TickAt(t0 + 1002);
    driver.TickAt(t0 + 2003);
    EXPECT_EQ(game.GetFpsFigure(), 0);
    EXPECT_EQ(driver.Colour(31, 100), kWhite);
}

TEST_F(RepaintTest, TheCursorIsDrawnIntoTheFrameOnlyAtTheMouse) {
    game.SetDefaultCursor(MakeCursor(kRed));
    driver.Tick();
    EXPECT_EQ(driver.Colour(900, 700), kRed);
    EXPECT_EQ(driver.Colour(901, 701), kRed);
    EXPECT_EQ(driver.Colour(902, 700), kWhite);
    // The back surface is 1024 pixels wide, so the index is row * 1024 + column. White here means
    // the cursor went only into the presented frame, not into the picture the components paint.
    const uint16_t* back = game.GetBackSurface()->GetPixels();
    EXPECT_EQ(PixelToColour(back[700 * 1024 + 900]), kWhite);

    driver.MoveTo(910, 700);
    driver.Tick();
    EXPECT_EQ(driver.Colour(900, 700), kWhite);  // no trace of the cursor left
    EXPECT_EQ(driver.Colour(910, 700), kRed);
    game.SetCursorShown(false);
    driver.Tick();
    EXPECT_EQ(driver.Colour(910, 700), kWhite);
}

class CursorProbe : public Probe {
public:
    IMAGE_HOTSPOT* GetCursor(int, int x, int y) override {
        asked_x = x;
        asked_y = y;
        return image;
    }
    IMAGE_HOTSPOT* image = nullptr;
    int asked_x = -1;
    int asked_y = -1;
};

TEST_F(RepaintTest, TheHoveredComponentChoosesTheCursorAndNoneMeansTheDefault) {
    IMAGE_HOTSPOT* fallback = MakeCursor(kRed);
    IMAGE_HOTSPOT* own = MakeCursor(0x00FF00);
    game.SetDefaultCursor(fallback);
    auto* area = new CursorProbe;
    area->Create(scene, STYLE_VISIBLE, 400, 400, 100, 100, 7);
    area->image = own;
    driver.MoveTo(420, 430);
    driver.Tick();
    EXPECT_EQ(game.GetCursorImage(), own);
    // The position arrives relative to the component at 400,400: 420 - 400 = 20 and 430 - 400 =
    // 30.
    EXPECT_EQ(area->asked_x, 20);
    EXPECT_EQ(area->asked_y, 30);
    EXPECT_EQ(driver.Colour(420, 430), 0x00FF00);

    area->image = nullptr;
    driver.Tick();
    EXPECT_EQ(game.GetCursorImage(), fallback);

    // Neither captured nor hovered: the current image stays.
    game.SetCursorImage(own);
    // With the hover kept, the area's null image would bring the default cursor back in the next
    // tick.
    game.ResetInput();
    driver.Tick();
    EXPECT_EQ(game.GetCursorImage(), own);
}

TEST_F(RepaintTest, ALostDeviceIsInitialisedAgainBeforeTheFrameIsLocked) {
    driver.Tick();
    const int inits = game.GetTestDevice()->GetInitCount();
    game.GetTestDevice()->SetLost(true);
    driver.Tick();
    EXPECT_EQ(game.GetTestDevice()->GetInitCount(), inits + 1);
    EXPECT_EQ(driver.GetFrameCount(), 2);
    EXPECT_EQ(game.GetDevice()->GetWidth(), 1024);
}

// The first scene added is the current one; the second stays hidden until it is switched to. With
// two scenes the valid indices are 0 and 1, so 2 and -1 are refused and change nothing.
TEST_F(GameTest, SwitchingToTheCurrentSceneDoesNothing) {
    auto* second = new ProbeScene;
    game.AddScene(second);
    EXPECT_EQ(game.GetCurrentScene(), scene);
    EXPECT_FALSE(second->IsVisible());
    scene->Clear();
    EXPECT_TRUE(game.SwitchScene(0));
    EXPECT_TRUE(scene->log.empty());
    EXPECT_FALSE(game.SwitchScene(2));
    EXPECT_FALSE(game.SwitchScene(-1));
    EXPECT_EQ(game.GetCurrentSceneIndex(), 0);

    driver.Click(110, 110);
    EXPECT_TRUE(game.SwitchScene(1));
    EXPECT_EQ(scene->Count("Leave scene 1"), 1);
    EXPECT_FALSE(scene->IsVisible());
    EXPECT_EQ(second->log[0], "Reset scene");
    EXPECT_EQ(second->Count("Enter scene"), 1);
    EXPECT_EQ(second->GetPreviousSceneIndex(), 0);
    EXPECT_EQ(game.GetFocus(), second);
    EXPECT_EQ(game.GetRepaintCount(), 1);
    EXPECT_EQ(game.GetRepaintEntry(0), second);
    driver.Click(110, 110);
    EXPECT_EQ(button->Count("Click"), 1);
    EXPECT_EQ(second->Count("Click"), 1);
}

// DoModal returns at once, so two components can be stacked here. The switch ends both but
// destroys neither, which is why the test deletes them itself.
TEST_F(GameTest, LeavingASceneEndsItsModalComponents) {
    auto* second = new ProbeScene;
    game.AddScene(second);
    auto* outer = new Probe;
    outer->Create(nullptr, STYLE_VISIBLE, 300, 300, 200, 100, 50);
    auto* inner = new Probe;
    inner->Create(nullptr, STYLE_VISIBLE, 350, 320, 50, 50, 51);
    outer->DoModal();
    inner->DoModal();
    game.SwitchScene(1);
    EXPECT_EQ(game.GetTopModal(), nullptr);
    driver.Click(600, 600);
    EXPECT_EQ(second->Count("Click"), 1);
    delete inner;
    delete outer;
}

TEST_F(GameTest, EveryTickRunsTheSceneFrame) {
    driver.Tick();
    driver.Tick();
    EXPECT_EQ(scene->frames, 2);
}

// The generator must still hold the start time when Start returns, so nothing in the start may
// draw from it after the seeding. The marker is already written by then, so CheckFirstRun answers
// false.
TEST(GameInit, SeedsTheGeneratorAndMarksTheFirstRun) {
    TEST_GAME_OPTIONS options;
    options.start_time = 123456;
    GTestGame game("init", options);
    ASSERT_TRUE(game.Start());
    EXPECT_EQ(RANDOM_STATE, 123456u);
    EXPECT_TRUE(std::filesystem::exists(game.GetFolder() + "nofirst.ctl"));
    EXPECT_FALSE(CheckFirstRun(game.GetPlatform()));
    ASSERT_NE(game.GetBackSurface(), nullptr);
    EXPECT_EQ(game.GetBackSurface()->GetWidth(), 1024);
    EXPECT_EQ(CurrentGame, &game);
}

// Stands at namespace scope because the sinks are lambdas without captures, which could not reach
// a local variable of the test.
std::vector<std::string> ReportedLines;

TEST(GameInit, AMarkerThatCannotBeWrittenIsReported) {
    GTestGame game("marker");
    ASSERT_TRUE(game.Start());
    // A folder in the marker's place: the marker can be neither read nor written.
    std::filesystem::remove(game.GetFolder() + "nofirst.ctl");
    std::filesystem::create_directory(game.GetFolder() + "nofirst.ctl");
    ReportedLines.clear();
    kl::SetErrorLineSink([](const char* line) { ReportedLines.emplace_back(line); });
    EXPECT_TRUE(CheckFirstRun(game.GetPlatform()));
    kl::SetErrorLineSink(nullptr);
    ASSERT_EQ(ReportedLines.size(), 1u);
    EXPECT_NE(ReportedLines[0].find("nofirst.ctl"), std::string::npos);
    // A marker written is not reported.
    std::filesystem::remove(game.GetFolder() + "nofirst.ctl");
    // The list is not cleared again, so a size still at 1 shows that these two calls reported
    // nothing. The first finds no marker and writes it, the second finds it.
    kl::SetErrorLineSink([](const char* line) { ReportedLines.emplace_back(line); });
    EXPECT_TRUE(CheckFirstRun(game.GetPlatform()));
    EXPECT_FALSE(CheckFirstRun(game.GetPlatform()));
    kl::SetErrorLineSink(nullptr);
    EXPECT_EQ(ReportedLines.size(), 1u);
}

// One running timer after the change means that the old one was stopped, not joined by a second.
TEST_F(GameTest, TheTickPeriodRestartsTheTimer) {
    EXPECT_EQ(game.GetTimer().period, 15u);
    EXPECT_NE(game.GetTimer().id, 0);
    EXPECT_EQ(game.GetClock().GetRunningTimerCount(), 1);
    game.SetTickPeriod(17);
    EXPECT_EQ(game.GetTimer().period, 17u);
    EXPECT_EQ(game.GetClock().GetRunningTimerCount(), 1);
}

class ScreenshotTest : public GameTest {
protected:
    ScreenshotTest() : GameTest(SmallPicture()) {}
    // Static, because it runs before the base class is constructed, when no member function may
    // yet be called on the object.
    static TEST_GAME_OPTIONS SmallPicture() {
        TEST_GAME_OPTIONS options;
        options.game_width = 64;
        options.game_height = 48;
        return options;
    }
    std::string UserFile(const char* name) { return game.GetFolder() + "Users/Player/" + name; }
};

TEST_F(ScreenshotTest, PrintScreenWritesTheFirstFreeNumberOnEveryPress) {
    driver.Key(GGame::kKeyPrintScreen);  // no user: nothing
    EXPECT_TRUE(game.TakeScreenshot().IsEmpty());
    game.GetPlatform()->SetUserName("Player");
    driver.Tick();
    scene->Clear();
    driver.KeyDown(GGame::kKeyPrintScreen);
    ASSERT_TRUE(std::filesystem::exists(UserFile("00000000.tga")));
    // An 18-byte TGA header and 4 bytes for each of the 64 * 48 pixels: 12306 bytes.
    EXPECT_EQ(std::filesystem::file_size(UserFile("00000000.tga")), 18u + 64u * 48u * 4u);
    driver.KeyUp(GGame::kKeyPrintScreen);
    EXPECT_TRUE(scene->log.empty());  // neither the press nor the release is a key event
    driver.KeyDown(GGame::kKeyPrintScreen);
    EXPECT_TRUE(std::filesystem::exists(UserFile("00000001.tga")));
    EXPECT_FALSE(game.IsKeyDown(GGame::kKeyPrintScreen));

    // The gap is filled first: number 0 is free again and is taken, then 2, because 1 still
    // exists.
    std::filesystem::remove(UserFile("00000000.tga"));
    const CMagicString name = game.TakeScreenshot();
    EXPECT_EQ(name.view(), game.GetFolder() + "Users/Player/00000000.tga");
    EXPECT_TRUE(std::filesystem::exists(UserFile("00000000.tga")));
    EXPECT_TRUE(game.TakeScreenshot().view().ends_with("00000002.tga"));
}

TEST_F(ScreenshotTest, APictureThatCannotBeWrittenAnswersEmpty) {
    game.GetPlatform()->SetUserName("Player");
    // A file where the user folder should be: no picture can be written inside it.
    std::filesystem::create_directories(game.GetFolder() + "Users");
    { std::ofstream(game.GetFolder() + "Users/Player") << "x"; }
    EXPECT_TRUE(game.TakeScreenshot().IsEmpty());
    // Another spelling of a taken name counts as taken.
    std::filesystem::remove(game.GetFolder() + "Users/Player");
    // The plain file has to go first, or the folder of the same name could not be created. The
    // picture in capitals must block number 0 even on file systems that tell case apart, and it
    // keeps the 3 bytes of its text.
    std::filesystem::create_directories(game.GetFolder() + "Users/Player");
    { std::ofstream(UserFile("00000000.TGA")) << "old"; }
    EXPECT_TRUE(game.TakeScreenshot().view().ends_with("00000001.tga"));
    EXPECT_EQ(std::filesystem::file_size(UserFile("00000000.TGA")), 3u);
}

TEST_F(GameTest, LoadFontReadsBothFilesOrAnswersMinusOne) {
    EXPECT_EQ(game.LoadFont("missing"), -1);
}

}  // namespace
