#pragma once
// A game object for headless tests: GTestPlatform on a manual clock with a program folder of
// its own (a fresh temporary folder), and GTestDevice. Start() runs GGame::Init and sets the
// picture to the game size as the game's start-up does (screen switching off).
#include <string>

#include "engine/game/game.h"
#include "tests/harness/test_device.h"
#include "tests/harness/test_folder.h"
#include "tests/harness/test_platform.h"

struct TEST_GAME_OPTIONS {
    int desktop_width = 1024;
    int desktop_height = 768;
    int game_width = 1024;
    int game_height = 768;
    uint32_t start_time = 1000;  // the manual clock's time at construction
};

// Outlives the game object's own destruction, which still uses the clock and the folder.
struct TestGameResources {
    TestGameResources(const char* tag, uint32_t start_time) : folder(tag), clock(start_time) {}
    kl::TestFolder folder;
    GManualTickClock clock;
};

class GTestGame : private TestGameResources, public GGame {
public:
    explicit GTestGame(const char* tag = "game", const TEST_GAME_OPTIONS& options = {});

    GDevice* CreateDevice(void* instance) override;
    GPlatform* CreatePlatform(GGame* game, const CMagicString& program_name) override;
    IMAGE_HOTSPOT* GetDefaultCursor() override { return default_cursor_; }

    bool Start();

    void SetDefaultCursor(IMAGE_HOTSPOT* cursor) { default_cursor_ = cursor; }
    GTestPlatform* GetTestPlatform() const { return static_cast<GTestPlatform*>(platform_); }
    GTestDevice* GetTestDevice() const { return static_cast<GTestDevice*>(device_); }
    GManualTickClock& GetClock() { return clock; }
    // The program folder (also the data and settings folder), with a trailing "/".
    const std::string& GetFolder() const { return folder.Path(); }

private:
    TEST_GAME_OPTIONS options_;
    IMAGE_HOTSPOT* default_cursor_ = nullptr;
};
