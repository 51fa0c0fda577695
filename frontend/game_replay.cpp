#include "frontend/game_replay.h"

#include <string>

#include "data/error_log.h"
#include "data/player_profile.h"
#include "engine/game/game.h"
#include "engine/platform/platform.h"
#include "frontend/game_karvonia.h"
#include "frontend/scenes.h"
#include "frontend/session_globals.h"

namespace {

constexpr int32_t kDemoScreenMode = 11520864;

// Copies a whole file over another; false when the source cannot be read or the copy written.
bool CopyWholeFile(GPlatform* platform, const std::string& from, const std::string& to) {
    FILE_DATA data;
    if (from.empty() || !platform->ReadWholeFile(from.c_str(), data)) return false;
    return platform->WriteWholeFile(to.c_str(), data);
}

// The session's history files; before start-up named them, the data folder's.
std::string OrderHistory(GPlatform* platform) {
    return CommandLogPath.IsEmpty() ? NameInFolder(platform->GetDataFolder(), "keyboard.log") : CommandLogPath.c_str();
}
std::string FrameHistory(GPlatform* platform) {
    return FrameLogPath.IsEmpty() ? NameInFolder(platform->GetDataFolder(), "input.log") : FrameLogPath.c_str();
}

}  // namespace

void StartDemo(GGame* game) {
    GameMode = kGameModeReplay;
    GPlatform* platform = game ? game->GetPlatform() : nullptr;
    if (!platform) return;
    const std::string program = platform->GetProgramFolder();
    // A missing order history is not looked at: the frame history decides.
    CopyWholeFile(platform, program + "Demo/demo.hsr", OrderHistory(platform));
    if (CopyWholeFile(platform, program + "Demo/demo.inp", FrameHistory(platform))) {
        RUNNING_OPTIONS.screenMode = kDemoScreenMode;
        game->SwitchScene(kSceneStarting);
        return;
    }
    // No stale frame history may be replayed later.
    platform->RemoveFile(FrameHistory(platform).c_str());
    game->SwitchScene(kSceneMenuMain);
}

void StartHistoryReplay(GGame* game, const GAME_RESULT& result, int screen_mode) {
    GameMode = kGameModeReplay;
    RUNNING_OPTIONS.screenMode = screen_mode;
    GPlatform* platform = game ? game->GetPlatform() : nullptr;
    if (!platform) return;
    const std::string orders = GetHistoryHsrPath(result.map.view());
    if (orders.empty())
        WriteErrorLog(String(("The history of \"" + std::string(result.map.view()) + "\" has no file name").c_str()));
    CopyWholeFile(platform, orders, OrderHistory(platform));
    if (!CopyWholeFile(platform, GetHistoryInpPath(result.map.view()), FrameHistory(platform)))
        platform->RemoveFile(FrameHistory(platform).c_str());
    game->SwitchScene(kSceneStarting);
}
