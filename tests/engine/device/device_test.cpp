/*
 * Runs the base class GDevice on a subclass that answers system questions from plain fields and
 * records the calls that would change the system, so modes, sizes, surfaces and cursors are tested
 * without a display. A mode test fills the fields, calls Init, then sets a mode and compares the
 * sizes kept by the base class, the flags handed to ApplyMode and the resizes handed to the
 * client. Init publishes the device through process-wide pointers, so a test has one initialised
 * device at a time.
 */
#include "engine/device/device.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/surface/surface_kl.h"

namespace {

// The base device with a scripted system: a desktop, a list of modes as the system reports
// them (refresh rates included) and a record of the calls that reach the system.
class ScriptedDevice : public GDevice {
public:
    // The refresh rate stops here: EnumerateModes passes on the mode alone, so entries that differ
    // only in refresh reach AddMode as duplicates.
    struct SYSTEM_MODE {
        DISPLAY_MODE mode;
        int refresh;
    };

    DISPLAY_MODE desktop{1920, 1080, 32};
    std::vector<SYSTEM_MODE> system_modes;
    // One {screen_changed, game_changed} pair for each ApplyMode call. Init adds a pair too, so
    // tests that count later calls clear the list after it.
    std::vector<std::pair<bool, bool>> applied;
    int cursor_shown = 0;
    int cursor_hidden = 0;

    void ShowCursor() override { ++cursor_shown; }
    void HideCursor() override { ++cursor_hidden; }
    void EnumerateModes() override {
        // A filled list is left alone. If no mode was accepted the count stays 0 and the next call
        // tries again.
        if (GetModeCount() != 0) return;
        // The result of AddMode is ignored: a mode it refuses is dropped and the loop goes on.
        for (const SYSTEM_MODE& m : system_modes) AddMode(m.mode);
    }
    void GetDesktopMode(DISPLAY_MODE& mode) override { mode = desktop; }
    void GetDefaultMode(DISPLAY_MODE& mode) override { mode = {800, 600, 32}; }
    // Changes no size, so the sizes the tests read back are the base class's own bookkeeping.
    void ApplyMode(bool screen_changed, bool game_changed) override {
        applied.emplace_back(screen_changed, game_changed);
    }
    void GetMinModeSize(int& width, int& height) override {
        width = 800;
        height = 600;
    }
    void Present() override {}
    // Hands over a new object. NewSurface registers it with the device, which frees it in
    // DeleteSurface or at its own end.
    GSurface* CreateSurface() override { return new GSurfaceKL; }
    bool LockFrame(FRAME_LOCK& lock) override {
        // Resets the caller's lock before refusing, so nothing from an earlier lock stays in it.
        lock = {};
        return false;
    }
    void UnlockFrame() override {}
    bool IsDeviceLost() override { return false; }
    // The window's client rectangle; empty: the base device's answer (the game size).
    G_RECT window{};
    void GetScreenRect(G_RECT& rect) override {
        // Only the width decides: a zero or negative one counts as no window.
        if (window.right > window.left) rect = window;
        else GDevice::GetScreenRect(rect);
    }
};

// Registers itself as the process-wide client while it lives. The destructor clears the pointer
// without looking whose it is, so recorders must not overlap. Tests declare it before the device,
// which makes it outlive the device.
class ResizeRecorder : public GDeviceClient {
public:
    ResizeRecorder() { CurrentDeviceClient = this; }
    ~ResizeRecorder() { CurrentDeviceClient = nullptr; }
    void OnResize(int width, int height) override { calls.emplace_back(width, height); }
    std::vector<std::pair<int, int>> calls;
};

TEST(DeviceTest, ModesMustBe32BitsAndAtLeastTheMinimum) {
    ScriptedDevice device;
    // Each refused case breaks a single rule: a depth other than 32, width 799, height 599 or
    // width 100001. The limits themselves, 800 x 600 and 100000, are allowed. The list is empty
    // here, so being listed plays no part.
    struct {
        DISPLAY_MODE mode;
        bool allowed;
    } const cases[] = {
        {{800, 600, 32}, true},   {{800, 600, 16}, false},  {{799, 600, 32}, false},
        {{800, 599, 32}, false},  {{1920, 1080, 32}, true}, {{100000, 100000, 32}, true},
        {{100001, 768, 32}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(device.IsModeAllowed(c.mode), c.allowed)
            << c.mode.width << "x" << c.mode.height << "x" << c.mode.bits;
}

TEST(DeviceTest, ModeListHoldsEachModeOnceAndAtMost200) {
    ScriptedDevice device;
    // Six reported modes leave two. 1024 x 768 x 32 comes at 60, 75 and 85 and is kept once, the
    // 16-bit mode fails on depth and 640 x 480 is below the minimum. The kept ones stay in order
    // of first appearance.
    device.system_modes = {{{1024, 768, 32}, 60}, {{1024, 768, 32}, 75}, {{1024, 768, 16}, 60},
                           {{640, 480, 32}, 60},  {{1280, 1024, 32}, 60}, {{1024, 768, 32}, 85}};
    device.EnumerateModes();
    ASSERT_EQ(device.GetModeCount(), 2);
    EXPECT_EQ(device.GetMode(0), (DISPLAY_MODE{1024, 768, 32}));
    EXPECT_EQ(device.GetMode(1), (DISPLAY_MODE{1280, 1024, 32}));

    ScriptedDevice many;
    // The widths run from 800 to 1099, all allowed and all different, so only the limit can stop
    // the list.
    for (int i = 0; i < 300; ++i) many.system_modes.push_back({{800 + i, 600, 32}, 60});
    many.EnumerateModes();
    EXPECT_EQ(many.GetModeCount(), GDevice::kMaxModes);
    // This mode is allowed and new, so a full list is the only ground for refusing it.
    EXPECT_FALSE(many.AddMode({2000, 2000, 32}));
}

TEST(DeviceTest, InitRecordsTheDesktopOnceAndTakesItsSize) {
    ScriptedDevice device;
    ASSERT_TRUE(device.Init());
    EXPECT_EQ(CurrentDevice, &device);
    EXPECT_EQ(CurrentFontList, &device.GetFontList());
    EXPECT_EQ(CurrentSurfaceProvider, &device);
    EXPECT_EQ(device.GetWidth(), 1920);
    EXPECT_EQ(device.GetScreenHeight(), 1080);
    ASSERT_EQ(device.applied.size(), 1u);
    EXPECT_EQ(device.applied[0], std::make_pair(true, true));

    // The desktop changes while the device is closed. The recorded desktop mode stays at the first
    // 1920 x 1080, while the screen and game sizes follow the new 1600 x 900.
    device.desktop = {1600, 900, 32};
    device.Close();
    EXPECT_EQ(CurrentDevice, nullptr);
    // Close drops the game size to 0, and the next Init takes the desktop's size. Without Close,
    // Init keeps the size the game had, as the next test shows.
    EXPECT_EQ(device.GetWidth(), 0);
    device.Init();
    EXPECT_EQ(device.GetRecordedDesktopMode(), (DISPLAY_MODE{1920, 1080, 32}));
    EXPECT_EQ(device.GetWidth(), 1600);
    EXPECT_EQ(device.GetScreenWidth(), 1600);
}

// Init again after a lost presentation must not leave the back surface larger than the frame.
TEST(DeviceTest, InitAgainKeepsTheGameSize) {
    ScriptedDevice device;
    device.Init();
    device.SetScreenSwitching(false);
    ASSERT_TRUE(device.SetMode({1024, 768, 32}));
    // The desktop is now smaller than the game size. The second Init, with no Close before it,
    // moves the screen size to 800 and leaves the game at 1024 x 768.
    device.desktop = {800, 600, 32};
    device.Init();
    EXPECT_EQ(device.GetWidth(), 1024);
    EXPECT_EQ(device.GetHeight(), 768);
    EXPECT_EQ(device.GetScreenWidth(), 800);
}

TEST(DeviceTest, ClearedSwitchingFlagChangesTheGameSizeOnly) {
    ResizeRecorder client;
    ScriptedDevice device;
    device.Init();
    // Drops the pair left by Init, so the count below belongs to SetMode. The client's list needs
    // no clearing, because Init reports no resize.
    device.applied.clear();
    device.SetScreenSwitching(false);
    ASSERT_TRUE(device.SetMode({1024, 768, 32}));  // not listed: the list is not consulted
    EXPECT_EQ(device.GetWidth(), 1024);
    EXPECT_EQ(device.GetHeight(), 768);
    EXPECT_EQ(device.GetScreenWidth(), 1920);
    EXPECT_EQ(device.GetScreenHeight(), 1080);
    ASSERT_EQ(device.applied.size(), 1u);
    EXPECT_EQ(device.applied[0], std::make_pair(false, true));
    ASSERT_EQ(client.calls.size(), 1u);
    EXPECT_EQ(client.calls[0], std::make_pair(1024, 768));

    // The same size again: nothing is applied, no resize.
    ASSERT_TRUE(device.SetMode({1024, 768, 16}));
    // The repeated request names 16 bits, which IsModeAllowed refuses, yet it succeeds: with
    // switching off and an equal size the depth has no effect.
    EXPECT_EQ(device.applied.size(), 1u);
    EXPECT_EQ(client.calls.size(), 1u);
}

// An absolute pointer lands on the picture pixel under it, however the picture is fitted.
TEST(DeviceTest, AWindowPositionMapsToThePicturePixelUnderIt) {
    ScriptedDevice device;
    device.Init();
    device.SetScreenSwitching(false);
    ASSERT_TRUE(device.SetMode({1024, 768, 32}));
    // The columns are the window size, the pointer and the expected game position. At 1920 x 1080
    // the picture starts at (448, 156), so 1000 becomes 552, and 446 becomes -2 because positions
    // beside the picture are not clamped. At 800 x 600, 799 x 1024 / 800 = 1022.72 is cut to 1022.
    // At 1280 x 720 the picture starts at 160 and is 960 wide, so 640 becomes 480 x 1024 / 960 =
    // 512.
    const struct {
        int window_width, window_height, x, y, game_x, game_y;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},               {0, 0, 700, 500, 700, 500},  // no window: the picture itself
        {1920, 1080, 448, 156, 0, 0},     {1920, 1080, 1471, 923, 1023, 767},  // 1:1, centred
        {1920, 1080, 1000, 600, 552, 444}, {1920, 1080, 446, 1000, -2, 844},  // beside the picture
        {800, 600, 0, 0, 0, 0},           {800, 600, 400, 300, 512, 384},  // scaled down to fit
        {800, 600, 799, 599, 1022, 766},  {1280, 720, 160, 0, 0, 0},
        {1280, 720, 1119, 719, 1022, 766}, {1280, 720, 640, 360, 512, 384},
    };
    for (const auto& c : cases) {
        device.window = {0, 0, c.window_width, c.window_height};
        // No case expects -100, so an output left unwritten shows up as a failure.
        float x = -100, y = -100;
        device.ScreenToGame(c.x, c.y, x, y);
        EXPECT_EQ(x, float(c.game_x)) << c.window_width << "x" << c.window_height << " at " << c.x << "," << c.y;
        EXPECT_EQ(y, float(c.game_y)) << c.window_width << "x" << c.window_height << " at " << c.x << "," << c.y;
    }
}

TEST(DeviceTest, SwitchingFlagAcceptsListedModesOnlyAndMovesTheScreen) {
    ResizeRecorder client;
    ScriptedDevice device;
    // Filled before Init, since the test never calls EnumerateModes itself and the device has to
    // fill its list on its own.
    device.system_modes = {{{1024, 768, 32}, 60}, {{1920, 1080, 32}, 60}};
    device.Init();
    device.applied.clear();
    // The size is listed, but only at 32 bits. The next request is large enough and has the right
    // depth but is not listed. Both refusals must leave the sizes, the system and the client
    // untouched.
    EXPECT_FALSE(device.SetMode({1024, 768, 16}));
    EXPECT_FALSE(device.SetMode({1280, 720, 32}));
    EXPECT_EQ(device.GetWidth(), 1920);
    EXPECT_TRUE(device.applied.empty());
    EXPECT_TRUE(client.calls.empty());

    ASSERT_TRUE(device.SetMode({1024, 768, 32}));
    EXPECT_EQ(device.GetScreenWidth(), 1024);
    EXPECT_EQ(device.GetScreenHeight(), 768);
    ASSERT_EQ(device.applied.size(), 1u);
    EXPECT_EQ(device.applied[0], std::make_pair(true, true));
}

TEST(DeviceTest, DesktopSwitchAndRestore) {
    ResizeRecorder client;
    ScriptedDevice device;
    device.Init();

    device.RestoreGameMode();  // nothing saved yet: the cursor only
    EXPECT_EQ(device.cursor_hidden, 1);
    EXPECT_TRUE(client.calls.empty());

    device.SetScreenSwitching(false);
    device.SetMode({1024, 768, 32});
    client.calls.clear();
    // Remembers the game size of 1024 x 768, shows the cursor and gives the game the desktop's
    // size, which the client hears as a resize.
    device.SwitchToDesktopMode();
    EXPECT_EQ(device.cursor_shown, 1);
    EXPECT_EQ(device.GetWidth(), 1920);
    ASSERT_EQ(client.calls.size(), 1u);
    EXPECT_EQ(client.calls[0], std::make_pair(1920, 1080));

    device.applied.clear();
    device.RestoreGameMode();
    EXPECT_EQ(device.cursor_hidden, 2);
    EXPECT_EQ(device.GetWidth(), 1024);
    EXPECT_EQ(device.GetHeight(), 768);
    EXPECT_EQ(device.GetScreenWidth(), 1920);
    ASSERT_EQ(device.applied.size(), 1u);
    // Both flags are set although the screen stays 1920 wide: a restore applies the screen again
    // as well as the game size.
    EXPECT_EQ(device.applied[0], std::make_pair(true, true));
    EXPECT_EQ(client.calls.back(), std::make_pair(1024, 768));
}

TEST(DeviceTest, SurfaceRegistryFreesEachSurfaceOnce) {
    ScriptedDevice device;
    GSurface* a = device.NewSurface();
    GSurface* b = device.NewSurface();
    GSurface* c = device.NewSurface();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->GetWidth(), 0);  // no pixels until allocated
    ASSERT_TRUE(b->Allocate(8, 8));
    EXPECT_EQ(device.GetSurfaceCount(), 3);

    EXPECT_TRUE(device.DeleteSurface(b));
    EXPECT_FALSE(device.IsRegistered(b));
    // The pointer now dangles, so the registry may only compare its address and must not look into
    // the object.
    EXPECT_FALSE(device.DeleteSurface(b));
    EXPECT_FALSE(device.DeleteSurface(nullptr));
    // Lives on the stack, so deleting it would be an invalid free. Only registered addresses may
    // be deleted.
    GSurfaceKL stranger;
    EXPECT_FALSE(device.DeleteSurface(&stranger));
    EXPECT_EQ(device.GetSurfaceCount(), 2);
    EXPECT_TRUE(device.IsRegistered(a));
    EXPECT_TRUE(device.IsRegistered(c));
    // The rest go with the device (ASan reports a leak or a double free otherwise).
}

TEST(DeviceTest, CursorRecordsStartAtTheCorner) {
    // There is no Init here: surfaces and cursor records can be made before the device is started.
    ScriptedDevice device;
    GSurface* picture = device.NewSurface();
    IMAGE_HOTSPOT* cursor = device.AddCursor(picture);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->surface, picture);
    EXPECT_EQ(cursor->hot_x, 0);
    EXPECT_EQ(cursor->hot_y, 0);
    EXPECT_EQ(device.GetCursorCount(), 1);
}

TEST(DeviceTest, DestructionClearsTheProcessWidePointers) {
    {
        // The block ends without Close, so the destructor itself has to clear the pointers.
        // Otherwise they would point to a dead device.
        ScriptedDevice device;
        device.Init();
    }
    EXPECT_EQ(CurrentDevice, nullptr);
    EXPECT_EQ(CurrentFontList, nullptr);
    EXPECT_EQ(CurrentSurfaceProvider, nullptr);
}

TEST(DeviceTest, MeasuringWithoutFontsGivesZero) {
    ScriptedDevice device;
    int width = -1, height = -1;
    device.MeasureText(0, "abc", width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

}  // namespace
