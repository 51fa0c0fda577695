/*
 * Plugs the test device and platform into the game's creation hooks; the resources base is
 * constructed before GGame, so the folder and clock already exist when Start runs Init.
 */
#include "tests/harness/test_game.h"

GTestGame::GTestGame(const char* tag, const TEST_GAME_OPTIONS& options)
    : TestGameResources(tag, options.start_time), options_(options) {}

GDevice* GTestGame::CreateDevice(void*) {
    return new GTestDevice(options_.desktop_width, options_.desktop_height);
}

GPlatform* GTestGame::CreatePlatform(GGame* game, const CMagicString& program_name) {
    return new GTestPlatform(game, program_name.c_str(), folder.Path().c_str(), &clock);
}

bool GTestGame::Start() {
    if (!Init(nullptr)) return false;
    device_->SetScreenSwitching(false);
    return device_->SetMode({options_.game_width, options_.game_height, 32});
}
