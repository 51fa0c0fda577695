// The whole present path under SDL's dummy video driver: the frame goes through the real SDL
// calls and is read back from the window.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/device/device_karvonia_dx9.h"
#include "engine/platform/main_window.h"
#include "engine/platform/platform_windows.h"

namespace {

// c x 255 / 31 truncated per channel: the colour the surface library gives the pixel.
uint32_t Expand(uint16_t pixel) {
    // 16 gives 4080 / 31 = 131 and 31 gives exactly 255. The masks below leave out bit 15, the
    // transparency mark.
    const auto expand = [](uint32_t c) { return c * 255 / 31; };
    return expand(pixel >> 10 & 31) << 16 | expand(pixel >> 5 & 31) << 8 | expand(pixel & 31);
}

// Red across, green down, blue in a diagonal ramp; every 7th pixel carries the transparency
// mark, which the screen must not show.
uint16_t Pattern(int x, int y) {
    // Red reaches 31 only in column 1023 and green only in row 767, so a lost last column or row
    // changes a colour that can be tested.
    const int red = x * 31 / 1023, green = y * 31 / 767, blue = (x + y) & 31;
    const uint16_t mark = (x + 3 * y) % 7 == 0 ? 0x8000 : 0;
    return uint16_t(mark | red << 10 | green << 5 | blue);
}

// One combination of present path and texture format. The name also becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct PATH_CASE {
    PresentPath path;
    FrameTexture texture;
    const char* name;
};

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const PATH_CASE& c, std::ostream* os) { *os << c.name; }

// Runs its tests once for each path and texture combination. SetUp builds a device with a sink and
// a back surface, and a test then draws, presents, calls ReadScreen and compares pixels with
// Screen or ExpectScreen. The options and the sink are declared before the device, so they outlive
// it.
class PresentTest : public ::testing::TestWithParam<PATH_CASE> {
protected:
    void SetUp() override {
        // The final 0 keeps a driver already chosen in the environment. This has to come before
        // SDL's video start, which reads the variable.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        options_.path = GetParam().path;
        options_.texture = GetParam().texture;
        options_.sink = &sink_;
        options_.retry_delay_ms = 1;
        device_ = std::make_unique<GDeviceKarvoniaDX9>(nullptr, options_);
        ASSERT_TRUE(device_->Init());
        // With switching off, SetMode takes sizes such as 800 x 600 that the dummy display does
        // not list.
        device_->SetScreenSwitching(false);
        // Without this check a device that had settled on another path could pass the tests under
        // the wrong name.
        ASSERT_EQ(device_->GetPresenter().GetActivePath(), GetParam().path);
        // Owned by the device's registry, so the fixture never deletes it. The pointer is dead
        // once the device is reset.
        back_ = device_->NewSurface();
    }
    void TearDown() override {
        // The device goes first because it presents into the window. The window is not destroyed
        // with the device and has to be removed separately, which gives the next test a new one.
        device_.reset();
        DestroyMainWindow();
    }

    // The game object's frame sequence: lock, copy the back surface, unlock, present.
    void PresentBackSurface() {
        FRAME_LOCK lock;
        ASSERT_TRUE(device_->LockFrame(lock));
        // The pitch counts bytes, at two bytes a pixel.
        ASSERT_EQ(lock.pitch, 2 * device_->GetWidth());
        // CopyToBuffer is told the pitch but not the size of the target, so a larger surface has
        // to be stopped here. A failed assertion leaves this helper only; the calling test goes
        // on.
        ASSERT_LE(back_->GetWidth(), lock.width);
        ASSERT_LE(back_->GetHeight(), lock.height);
        back_->SetDirty(true);
        back_->CopyToBuffer(lock.pixels, lock.pitch);
        device_->UnlockFrame();
        device_->Present();
    }

    // Refreshes the copy that Screen and ExpectScreen look at. Without a call after each present
    // they would compare the previous picture.
    void ReadScreen() {
        ASSERT_TRUE(device_->GetPresenter().ReadScreen(screen_, screen_width_, screen_height_));
        ASSERT_EQ(screen_width_, 1024);  // the dummy driver's desktop
        ASSERT_EQ(screen_height_, 768);
    }
    // Does no range check: x and y must lie inside the last picture read.
    uint32_t Screen(int x, int y) const { return screen_[size_t(y) * screen_width_ + x]; }
    struct SCREEN_POINT {
        int x, y;
        uint32_t colour;
    };
    void ExpectScreen(std::initializer_list<SCREEN_POINT> points) const {
        for (const SCREEN_POINT& p : points)
            EXPECT_EQ(Screen(p.x, p.y), p.colour) << p.x << "," << p.y;
    }

    PRESENT_OPTIONS options_;
    GMemoryFrameSink sink_;
    std::unique_ptr<GDeviceKarvoniaDX9> device_;
    GSurface* back_ = nullptr;
    std::vector<uint32_t> screen_;
    int screen_width_ = 0;
    int screen_height_ = 0;
};

TEST_P(PresentTest, ShowsTheFramePixelForPixelWithItsColoursExpanded) {
    ASSERT_EQ(device_->GetWidth(), 1024);
    ASSERT_TRUE(device_->SetMode({1024, 768, 32}));
    ASSERT_TRUE(back_->Allocate(1024, 768));
    uint16_t* pixels = back_->GetPixels();
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) pixels[y * 1024 + x] = Pattern(x, y);
    PresentBackSurface();
    ReadScreen();
    // Only the renderer path has its texture format checked; the window-surface case passes by
    // both branches.
    if (GetParam().texture == FrameTexture::Rgb555) {
        EXPECT_EQ(device_->GetPresenter().GetTextureFormat(), uint32_t(SDL_PIXELFORMAT_RGB555));
    } else if (GetParam().path == PresentPath::Renderer) {  // the software renderer: converted
        EXPECT_EQ(SDL_BYTESPERPIXEL(device_->GetPresenter().GetTextureFormat()), 4);
    }

    // The corners catch a shift or a lost edge, and the pair (700, 3) and (3, 700) catches swapped
    // axes. Of these points only (0, 0) carries the transparency mark.
    const int points[][2] = {{0, 0},     {1023, 0},  {0, 767},   {1023, 767}, {512, 384},
                             {1, 1},     {700, 3},   {3, 700},   {1022, 766}, {333, 444}};
    for (const auto& p : points) {
        const uint16_t source = Pattern(p[0], p[1]);
        EXPECT_EQ(Screen(p[0], p[1]), Expand(source))
            << p[0] << "," << p[1] << " source " << std::hex << source;
    }
    // The last column and row are shown, and a marked pixel shows its colour.
    EXPECT_EQ(Screen(1023, 767), 0xFFFFFFu & Expand(Pattern(1023, 767)));
    ASSERT_EQ(Pattern(0, 0) & 0x8000, 0x8000);
    EXPECT_EQ(Screen(1023, 767) >> 16, 255u);
    // x = 528: red 16 -> 131.
    EXPECT_EQ(Screen(528, 0) >> 16, 131u);

    ASSERT_EQ(sink_.GetFrameCount(), 1);
    ASSERT_EQ(sink_.GetWidth(), 1024);
    EXPECT_EQ(sink_.GetPixel(700, 3), Pattern(700, 3));
    // The sink receives the 16-bit pixels as they were drawn, transparency mark included, while
    // the screen shows them without it.
    EXPECT_EQ(sink_.GetPixel(0, 0), Pattern(0, 0));
}

TEST_P(PresentTest, CentresASmallerPictureOnBlack) {
    ASSERT_TRUE(device_->SetMode({800, 600, 32}));
    ASSERT_TRUE(back_->Allocate(800, 600));
    back_->Clear(0xFFFFFF);
    // Single coloured pixels in two opposite corners show a placement that is off by one in either
    // direction.
    back_->FillRect(0, 0, 1, 1, 0xFF0000);
    back_->FillRect(799, 599, 1, 1, 0x0000FF);
    PresentBackSurface();
    ReadScreen();
    // 800 x 600 in 1024 x 768: from (112, 84) to (911, 683), all 800 columns and 600 rows.
    ExpectScreen({{112, 84, 0xFF0000},
                  {911, 683, 0x0000FF},
                  {911, 84, 0xFFFFFF},
                  {112, 683, 0xFFFFFF},
                  {111, 84, 0},
                  {912, 683, 0},
                  {500, 83, 0},
                  {500, 684, 0},
                  {0, 0, 0},
                  {1023, 767, 0}});
}

TEST_P(PresentTest, ScalesALargerPictureDown) {
    ASSERT_TRUE(device_->SetMode({1280, 960, 32}));
    EXPECT_EQ(device_->GetScreenWidth(), 1024);
    ASSERT_TRUE(back_->Allocate(1280, 960));
    // Four coloured quarters of a picture with the screen's proportions, so 1280 x 960 fills 1024
    // x 768 without borders. The points tested lie far from the seams at 512 and 384, where
    // scaling may mix colours. Channels of 0 and 255 survive the 16-bit format unchanged.
    back_->FillRect(0, 0, 640, 480, 0xFF0000);
    back_->FillRect(640, 0, 640, 480, 0x00FF00);
    back_->FillRect(0, 480, 640, 480, 0x0000FF);
    back_->FillRect(640, 480, 640, 480, 0xFFFFFF);
    PresentBackSurface();
    ReadScreen();
    EXPECT_TRUE(device_->GetPresenter().GetLastFit().scaled);
    ExpectScreen({{10, 10, 0xFF0000},
                  {1013, 10, 0x00FF00},
                  {10, 757, 0x0000FF},
                  {1013, 757, 0xFFFFFF},
                  {1023, 767, 0xFFFFFF}});
}

TEST_P(PresentTest, RebuildsAfterALostDeviceAndKeepsTheGameSize) {
    ASSERT_TRUE(device_->SetMode({800, 600, 32}));
    ASSERT_TRUE(back_->Allocate(800, 600));
    back_->Clear(0x00FF00);
    EXPECT_FALSE(device_->IsDeviceLost());

    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    // SDL calls its event watches during the push, before anything reads the queue. The flush then
    // removes the event, so the renderer path must have noticed the reset during the push itself.
    SDL_PushEvent(&reset);
    SDL_FlushEvent(SDL_RENDER_DEVICE_RESET);
    // Only the renderer path counts the reset as a loss. The window-surface path must carry on
    // without a second Init.
    if (GetParam().path == PresentPath::Renderer) {
        ASSERT_TRUE(device_->IsDeviceLost());
        ASSERT_TRUE(device_->Init());  // what the game's repaint does
    }
    EXPECT_FALSE(device_->IsDeviceLost());
    // A second Init without Close keeps 800 x 600 and does not fall back to the desktop's 1024 x
    // 768.
    EXPECT_EQ(device_->GetWidth(), 800);
    EXPECT_EQ(device_->GetHeight(), 600);
    PresentBackSurface();
    ReadScreen();
    EXPECT_EQ(Screen(512, 384), 0x00FF00u);
    EXPECT_EQ(Screen(0, 0), 0u);
}

// The game's way: the back surface itself goes to the sink and the screen, the device's frame
// is not written; a back surface of another size goes through the frame (the part both share).
TEST_P(PresentTest, PresentSurfaceShowsTheBackSurfaceWithoutTheFrame) {
    ASSERT_TRUE(device_->SetMode({1024, 768, 32}));
    ASSERT_TRUE(back_->Allocate(1024, 768));
    uint16_t* pixels = back_->GetPixels();
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) pixels[y * 1024 + x] = Pattern(x, y);
    // The surface has exactly the size of the frame, which is the condition for going out
    // directly.
    ASSERT_TRUE(device_->PresentSurface(back_));
    ReadScreen();
    for (const auto& p : {std::pair{0, 0}, {1023, 767}, {700, 3}, {333, 444}})
        EXPECT_EQ(Screen(p.first, p.second), Expand(Pattern(p.first, p.second)))
            << p.first << "," << p.second;
    ASSERT_EQ(sink_.GetFrameCount(), 1);
    // Compares the whole picture, marks included, so the sink got the surface's own pixels.
    EXPECT_EQ(sink_.GetPixels(), std::vector<uint16_t>(pixels, pixels + 1024 * 768));
    FRAME_LOCK lock;
    ASSERT_TRUE(device_->LockFrame(lock));
    // Pattern(3, 700) is 0x039F, so a 0 here means that the surface was not copied into the frame.
    EXPECT_EQ(lock.pixels[700 * 1024 + 3], 0);  // untouched
    device_->UnlockFrame();

    GSurface* small = device_->NewSurface();
    ASSERT_TRUE(small->Allocate(800, 600));
    small->Clear(0x0000FF);
    ASSERT_TRUE(device_->PresentSurface(small));
    ReadScreen();
    // The game size is still 1024 x 768, so the small picture sits in the frame's top left corner
    // and is not centred. What it does not cover is black.
    ExpectScreen({{799, 599, 0x0000FF}, {800, 599, 0}, {0, 0, 0x0000FF}, {1023, 767, 0}});
    ASSERT_TRUE(device_->LockFrame(lock));
    // The last pixel of the small surface, now blue in the frame, shows that this present did go
    // through it.
    EXPECT_EQ(lock.pixels[599 * 1024 + 799], 0x001F);
    device_->UnlockFrame();
    EXPECT_EQ(sink_.GetFrameCount(), 2);
}

TEST_P(PresentTest, ListsTheDummyDisplayMode) {
    device_->EnumerateModes();
    ASSERT_EQ(device_->GetModeCount(), 1);
    EXPECT_EQ(device_->GetMode(0), (DISPLAY_MODE{1024, 768, 32}));
    EXPECT_EQ(device_->GetRecordedDesktopMode(), (DISPLAY_MODE{1024, 768, 32}));
    G_RECT rect;
    device_->GetScreenRect(rect);
    EXPECT_EQ(rect.right, 1024);
    EXPECT_EQ(rect.bottom, 768);
}

TEST_P(PresentTest, AnUnchangedFrameIsShownOnceUntilTheWindowNeedsIt) {
    ASSERT_TRUE(device_->SetMode({1024, 768, 32}));
    ASSERT_TRUE(back_->Allocate(1024, 768));
    back_->Clear(0x0000FF);
    const GFramePresenter& presenter = device_->GetPresenter();
    // Shown frames are counted from here, because the count need not be 0 after the set-up.
    uint64_t shown = presenter.GetShownCount();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(device_->PresentSurface(back_));
    EXPECT_EQ(presenter.GetShownCount(), shown + 1);
    EXPECT_EQ(presenter.GetSkippedCount(), 2u);
    EXPECT_EQ(sink_.GetFrameCount(), 3);  // the sink still sees every frame

    // One pixel differs (a cursor moved): shown.
    back_->GetPixels()[767 * 1024 + 1023] = 0x7C00;
    // The change is in the very last pixel, so a comparison that stops early would miss it.
    ASSERT_TRUE(device_->PresentSurface(back_));
    EXPECT_EQ(presenter.GetShownCount(), shown + 2);
    ReadScreen();
    ExpectScreen({{1023, 767, 0xFF0000}, {0, 0, 0x0000FF}});
    // The changed frame is the one kept: again it is not shown, a change on the top row is.
    ASSERT_TRUE(device_->PresentSurface(back_));
    EXPECT_EQ(presenter.GetShownCount(), shown + 2);
    back_->GetPixels()[5] = 0x7C00;
    ASSERT_TRUE(device_->PresentSurface(back_));
    // The second present of the same pixels adds nothing: the two calls together raise the count
    // by one.
    ASSERT_TRUE(device_->PresentSurface(back_));
    EXPECT_EQ(presenter.GetShownCount(), shown + 3);
    back_->GetPixels()[5] = 0x001F;
    // The pixel returns to the blue it had at first. Frames are compared with the last one shown,
    // so going back to older content is a change too.
    ASSERT_TRUE(device_->PresentSurface(back_));
    EXPECT_EQ(presenter.GetShownCount(), shown + 4);
    // Moves the base: the count was at the old base + 4, which is the new base + 2, so the next
    // shown frame makes + 3.
    shown += 2;

    // A cleared or exposed window is painted again with the same frame.
    device_->GetPresenter().ClearScreen();
    // The pixels are the same as before, so only the cleared screen can make this present count as
    // shown.
    ASSERT_TRUE(device_->PresentSurface(back_));
    EXPECT_EQ(presenter.GetShownCount(), shown + 3);
    ReadScreen();
    ExpectScreen({{1023, 767, 0xFF0000}, {0, 0, 0x0000FF}});
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    ASSERT_TRUE(device_->PresentSurface(back_));
    EXPECT_EQ(presenter.GetShownCount(), shown + 4);
    // One exposure pays for one repaint; the next present of the same frame is skipped again.
    ASSERT_TRUE(device_->PresentSurface(back_));
    EXPECT_EQ(presenter.GetShownCount(), shown + 4);
    // Leaves the queue empty, so that no event from here reaches a later test in the same process.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Under the dummy driver the renderer is SDL's software one.
INSTANTIATE_TEST_SUITE_P(
    Paths, PresentTest,
    ::testing::Values(
        PATH_CASE{PresentPath::Renderer, FrameTexture::Rgb555, "RendererRgb555"},
        PATH_CASE{PresentPath::Renderer, FrameTexture::Converted32, "RendererConverted"},
        PATH_CASE{PresentPath::Renderer, FrameTexture::Automatic, "RendererAutomatic"},
        PATH_CASE{PresentPath::WindowSurface, FrameTexture::Automatic, "WindowSurface"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PresentFailureTest, GivesUpAfterBoundedAttemptsAndSaysSo) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // Must be a writable array: mkdtemp puts the real name in place of the X's, and rmdir below
    // needs that name.
    char folder[] = "/tmp/device_tests_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    GMemoryFrameSink sink;
    PRESENT_OPTIONS options;
    options.path = PresentPath::Renderer;
    options.sink = &sink;
    options.attempts = 0;  // nothing may be built
    {
        // Declared before the device, so it is destroyed after it and is still there for the
        // device's whole life.
        GPlatformWindows platform(nullptr, "Karvonia", folder);
        GDeviceKarvoniaDX9 device(nullptr, options);
        EXPECT_FALSE(device.Init());
        EXPECT_TRUE(device.IsPresentationFailed());
        EXPECT_FALSE(platform.IsRunning());  // the main loop is asked to end
        // A failed device does not report itself lost. The game answers a loss with another Init,
        // so it would otherwise keep trying.
        EXPECT_FALSE(device.IsDeviceLost());
        // The frame still exists and reaches the sink; nothing else happens.
        FRAME_LOCK lock;
        ASSERT_TRUE(device.LockFrame(lock));
        lock.pixels[0] = 0x7C00;
        device.UnlockFrame();
        device.Present();
        EXPECT_EQ(sink.GetFrameCount(), 1);
        EXPECT_EQ(sink.GetPixel(0, 0), 0x7C00);
    }
    // Comes after the block, when the device and the platform are gone.
    DestroyMainWindow();
    rmdir(folder);

    GFramePresenter presenter;
    // Create has to report the failure by its result and leave the presenter not ready, even with
    // the path left to it.
    EXPECT_FALSE(presenter.Create(nullptr, PresentPath::Automatic, 3, 1));
    EXPECT_FALSE(presenter.IsReady());
}

TEST(PresentFailureTest, SinkOnlyNeedsNoScreen) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    GMemoryFrameSink sink;
    PRESENT_OPTIONS options;
    options.path = PresentPath::SinkOnly;
    options.sink = &sink;
    {
        GDeviceKarvoniaDX9 device(nullptr, options);
        // Init succeeds although no presenter is ready: on this path the missing screen is no
        // failure.
        ASSERT_TRUE(device.Init());
        EXPECT_FALSE(device.GetPresenter().IsReady());
        device.SetScreenSwitching(false);
        ASSERT_TRUE(device.SetMode({800, 600, 32}));
        FRAME_LOCK lock;
        ASSERT_TRUE(device.LockFrame(lock));
        EXPECT_EQ(lock.width, 800);
        EXPECT_EQ(lock.height, 600);
        // The last pixel of the 800 x 600 frame, at index 479999, so a sink that got a shorter
        // frame would not hold it.
        lock.pixels[599 * 800 + 799] = 0x1234;
        device.Present();
        EXPECT_EQ(sink.GetWidth(), 800);
        EXPECT_EQ(sink.GetPixel(799, 599), 0x1234);
        device.Close();
        // After Close there is no frame to lock. The call must also clear the pointer, which still
        // holds the address from the lock above.
        EXPECT_FALSE(device.LockFrame(lock));
        EXPECT_EQ(lock.pixels, nullptr);
    }
    DestroyMainWindow();
}


TEST(SoftwareGlTest, TellsSoftwareOpenGlFromGraphicsCards) {
    // One hardware name also contains "LLVM", so that word alone must not decide. An empty or null
    // name counts as not software.
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSoftwareGlRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "null");
}

// SDL may otherwise draw the window surface through an OpenGL renderer of its own, which on a
// machine without graphics card costs what the window-surface path is there to save.
TEST(WindowSurfaceTest, UsesTheWindowsOwnBufferWithoutARenderer) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // SDL lets this environment variable win over a hint set at normal priority, so the value
    // expected below could not be relied on.
    if (std::getenv("SDL_FRAMEBUFFER_ACCELERATION")) GTEST_SKIP() << "set by the environment";
    PRESENT_OPTIONS options;
    options.path = PresentPath::WindowSurface;
    {
        GDeviceKarvoniaDX9 device(nullptr, options);
        ASSERT_TRUE(device.Init());
        ASSERT_EQ(device.GetPresenter().GetActivePath(), PresentPath::WindowSurface);
        const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        ASSERT_NE(hint, nullptr);
        EXPECT_STREQ(hint, "0");
        // Asked while the device is alive: SDL returns the renderer attached to the window, and
        // null means that none was made for it.
        EXPECT_EQ(SDL_GetRenderer(MainWindowHandle), nullptr);
    }
    DestroyMainWindow();
}

}  // namespace
