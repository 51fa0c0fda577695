/*
 * Moves pairs of recorded game files, orders and frames, between the session's history files, the
 * player's folder and the program's demo folder. A replay puts its files over the session's first
 * and switches to the starting scene last, so whatever the session files hold at the switch is
 * what plays. Both halves must come from the same game: wherever a frame file cannot be copied,
 * the one at its destination is removed. Map texts become paths only after the plain-name check.
 */
#include "frontend/game_replay.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/error_log.h"
#include "data/law_run.h"
#include "data/player_profile.h"
#include "engine/game/game.h"
#include "engine/platform/platform.h"
#include "frontend/game_karvonia.h"
#include "frontend/scenes.h"
#include "frontend/session_globals.h"

namespace {

// Width times 10000 plus height: 1152 * 10000 + 864.
constexpr int32_t kDemoScreenMode = 11520864;

}  // namespace

bool CopyWholeFile(GPlatform* platform, const std::string& from, const std::string& to) {
    FILE_DATA data;
    // An empty path counts as a file that is not there. StartHistoryReplay relies on this: a map
    // text that is no history name gives an empty source and fails here.
    if (!platform || from.empty() || to.empty() || !platform->ReadWholeFile(from.c_str(), data)) return false;
    return platform->WriteWholeFile(to.c_str(), data);
}

std::string OrderHistoryPath(GPlatform* platform) {
    return CommandLogPath.IsEmpty() ? NameInFolder(platform->GetDataFolder(), "keyboard.log") : CommandLogPath.c_str();
}

std::string FrameHistoryPath(GPlatform* platform) {
    return FrameLogPath.IsEmpty() ? NameInFolder(platform->GetDataFolder(), "input.log") : FrameLogPath.c_str();
}

bool IsHistoryName(std::string_view map) { return IsPlainFileName(map); }

bool HasHistoryCopy(std::string_view map) {
    if (!IsHistoryName(map) || !CurrentPlatform) return false;
    const std::string path = GetHistoryHsrPath(map);
    if (path.empty()) return false;
    std::error_code error;
    const std::filesystem::path os_path(CurrentPlatform->GetOsPath(path.c_str()));
    // With the error_code argument a failed lookup answers false instead of throwing. The test
    // comes before the open because some systems let a folder be opened for reading.
    if (!std::filesystem::is_regular_file(os_path, error)) return false;
    // Opening the file shows that it can be read, which its presence alone does not.
    std::FILE* file = std::fopen(os_path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

void KeepHistoryCopies(GPlatform* platform, std::string_view map, bool frame_history) {
    if (!platform || !IsHistoryName(map)) return;
    CopyWholeFile(platform, OrderHistoryPath(platform), GetHistoryHsrPath(map));
    const std::string frames = GetHistoryInpPath(map);
    if (frames.empty()) return;
    // With frame_history false the copy is not even tried, so a frame file still lying in the
    // session's place is not taken for this game's.
    if (!frame_history || !CopyWholeFile(platform, FrameHistoryPath(platform), frames))
        platform->RemoveFile(frames.c_str());
}

void RemoveHistoryCopies(GPlatform* platform, std::string_view map) {
    if (!platform || !IsHistoryName(map)) return;
    for (const std::string& path : {GetHistoryHsrPath(map), GetHistoryInpPath(map)})
        if (!path.empty()) platform->RemoveFile(path.c_str());
}

void StartDemo(GGame* game) {
    GameMode = kGameModeReplay;
    GPlatform* platform = game ? game->GetPlatform() : nullptr;
    if (!platform) return;
    const std::string program = platform->GetProgramFolder();
    // A missing order history is not looked at: the frame history decides.
    CopyWholeFile(platform, program + "Demo/demo.hsr", OrderHistoryPath(platform));
    if (CopyWholeFile(platform, program + "Demo/demo.inp", FrameHistoryPath(platform))) {
        RUNNING_OPTIONS.screenMode = kDemoScreenMode;
        game->SwitchScene(kSceneStarting);
        return;
    }
    // No stale frame history may be replayed later.
    platform->RemoveFile(FrameHistoryPath(platform).c_str());
    game->SwitchScene(kSceneMenuMain);
}

void StartHistoryReplay(GGame* game, const GAME_RESULT& result, int screen_mode) {
    GPlatform* platform = game ? game->GetPlatform() : nullptr;
    if (!platform) return;
    // Without its own history a replay would play whatever game was recorded last.
    const std::string orders = IsHistoryName(result.map.view()) ? GetHistoryHsrPath(result.map.view()) : std::string();
    // Copied before the mode and the screen mode are set, so a failure leaves both as they were
    // and the scene unchanged.
    if (!CopyWholeFile(platform, orders, OrderHistoryPath(platform))) {
        WriteErrorLog(String(("No history of \"" + std::string(result.map.view()) + "\" to replay").c_str()));
        return;
    }
    GameMode = kGameModeReplay;
    RUNNING_OPTIONS.screenMode = screen_mode;
    // The map text has passed the name check by now, because any other would have returned above.
    if (!CopyWholeFile(platform, GetHistoryInpPath(result.map.view()), FrameHistoryPath(platform)))
        platform->RemoveFile(FrameHistoryPath(platform).c_str());
    game->SwitchScene(kSceneStarting);
}
