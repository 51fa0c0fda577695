/*
 * Tests the image files around the sprite manager: numbered screenshots, pictures loaded from the
 * program's Image folder, and a sprite drawn by number onto a separate surface. The fixture runs a
 * test platform over a temporary program folder, which also decides where the user's folder lies.
 * Hooks collect status and error lines, so the tests can check what was announced as well as what
 * was written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/raster/raster.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface_kl.h"
#include "tests/engine/sprite/sprite_draw_fixture.h"
#include "tests/harness/test_platform.h"

namespace kl::sprite_test {
namespace {

namespace fs = std::filesystem;

// These stand outside the fixture because the hook lambdas capture nothing. SetUp clears them, or
// lines from an earlier test would be counted.
std::vector<std::string> status_lines;
std::vector<std::string> error_lines;

class ImageFilesTest : public SpriteDrawFixture {
protected:
    void SetUp() override {
        SpriteDrawFixture::SetUp();
        status_lines.clear();
        error_lines.clear();
        SetScreenshotStatusHook([](const char* text) { status_lines.push_back(text); });
        SetErrorLineSink([](const char* line) { error_lines.push_back(line); });
        platform_ = std::make_unique<GTestPlatform>(nullptr, "GameKL", program_.Path().c_str(), &clock_);
        platform_->SetUserName("Player");
    }
    // Undoes SetUp in reverse: the hooks go first, then the platform, and the base fixture last.
    void TearDown() override {
        SetScreenshotStatusHook(nullptr);
        SetErrorLineSink(nullptr);
        platform_.reset();
        SpriteDrawFixture::TearDown();
    }

    std::string UserFolder() { return platform_->GetUserFolder(); }

    // The platform is given the address of the clock, so the clock is declared before it and is
    // destroyed after it.
    TestFolder program_{"spritedraw-program"};
    GManualTickClock clock_;
    std::unique_ptr<GTestPlatform> platform_;
};

TEST_F(ImageFilesTest, ScreenshotTakesTheFirstFreeNumber) {
    ASSERT_TRUE(manager_->InitScreenSurfaces());
    fs::create_directories(UserFolder());
    // Numbers 0 and 2 are taken, so the first screenshot gets 1 and the next one 3. The existing
    // files hold just an x: it is the name that counts, not the content.
    for (const char* name : {"00000000.tga", "00000002.tga"}) std::ofstream(UserFolder() + name) << "x";
    const std::string path = SaveScreenshot(true);
    EXPECT_EQ(path, UserFolder() + "00000001.tga");
    EXPECT_TRUE(fs::is_regular_file(path));
    ASSERT_EQ(status_lines.size(), 1u);
    EXPECT_EQ(status_lines[0], std::string("Снимок экрана сохранён: "_cp.text) + path);
    // With false the screenshot is still saved, but no status line is added.
    EXPECT_EQ(SaveScreenshot(false), UserFolder() + "00000003.tga");
    EXPECT_EQ(status_lines.size(), 1u);
}

TEST_F(ImageFilesTest, ScreenshotThatCannotBeWrittenIsAnnounced) {
    ASSERT_TRUE(manager_->InitScreenSurfaces());
    // The players' folder is a plain file: nothing can be made or written below it.
    std::ofstream(program_.Path() + "Users") << "x";
    EXPECT_EQ(SaveScreenshot(true), "");
    ASSERT_EQ(status_lines.size(), 1u);
    // The result is empty, yet the message names the path that was tried, and the error sink gets
    // one line of its own.
    EXPECT_EQ(status_lines[0],
              std::string("Не удалось сохранить снимок экрана: "_cp.text) + UserFolder() + "00000000.tga");
    ASSERT_EQ(error_lines.size(), 1u);
    EXPECT_NE(error_lines[0].find("00000000.tga"), std::string::npos);
}

TEST_F(ImageFilesTest, ImagesLoadFromTheImageFolder) {
    GSurfaceKL picture;
    ASSERT_TRUE(picture.Allocate(3, 2));
    picture.FillRect(0, 0, 3, 2, 0xFF0000);
    fs::create_directories(program_.Path() + "Image");
    ASSERT_TRUE(picture.SaveTga((program_.Path() + "Image/red.tga").c_str()));

    GSurfaceKL surface;
    ASSERT_TRUE(surface.Allocate(4, 4));
    surface.FillRect(0, 0, 4, 4, 0x00FF00);
    const uint16_t green = PixelOf(surface, 0, 0);
    // A failed load must leave the surface as it was, so each of its pixels is checked for the old
    // green.
    EXPECT_FALSE(LoadImageToSurface("missing.tga", &surface));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(PixelOf(surface, x, y), green);
    ASSERT_TRUE(LoadImageToSurface("red.tga", &surface));
    // The picture is 3 x 2, so (2, 1) is its last pixel, and it must have replaced the green.
    EXPECT_EQ(PixelOf(surface, 2, 1), PixelOf(picture, 0, 0));

    GSurface* loaded = LoadImageSurface("red.tga");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetWidth(), 3);
    EXPECT_TRUE(device_.DeleteSurface(loaded));
    // A missing file gives an empty surface of width 0, not null, and it has to be deleted like a
    // loaded one.
    GSurface* none = LoadImageSurface("missing.tga");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetWidth(), 0);
    EXPECT_TRUE(device_.DeleteSurface(none));
}

TEST_F(ImageFilesTest, SpriteByNumberLeavesTheScreenTargetAsItWas) {
    ASSERT_TRUE(manager_->InitScreenSurfaces());
    manager_->SelectFrameSurface();
    manager_->SetClipWindow(10, 10, 50, 40);  // the view window, not the saved one
    // A copy, not a reference: the drawing below works through the same global state and must put
    // the target, pitch, height and window back.
    const RASTER_STATE before = GetRasterState();
    GSurfaceKL surface;
    ASSERT_TRUE(surface.Allocate(12, 12));
    Fill(surface, kTransparentColour);
    EXPECT_TRUE(DrawSpriteIndexToSurface(kRing, &surface, 9));
    // Anchor at (0, 9): the image's top-left at (-3, 2).
    EXPECT_EQ(PixelOf(surface, 0, 2), Expected(kRing, 3, 0));
    EXPECT_EQ(PixelOf(surface, 0, 4), kTransparentColour);  // the hole
    const RASTER_STATE& after = GetRasterState();
    EXPECT_EQ(after.target, before.target);
    EXPECT_EQ(after.pitch, before.pitch);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(after.clip_x, 10);
    EXPECT_EQ(after.clip_width, 50);
    EXPECT_EQ(manager_->clip_height, 40);
    // A sprite number that does not exist is refused with false.
    EXPECT_FALSE(DrawSpriteIndexToSurface(999, &surface, 0));
}

}  // namespace
}  // namespace kl::sprite_test
