#include "frontend/scenes.h"

#include "engine/game/game.h"
#include "engine/platform/platform.h"
#include "frontend/scene_menu_main.h"

int32_t GameMode = 1;
RUNNING_OPTIONS_RECORD RUNNING_OPTIONS;

void AddGameScenes(GGame* game, PLAYER_PROFILE* profile) {
    game->AddScene(new GSceneMenuMain(profile));
    game->AddScene(new GSceneMap);
    game->AddScene(new GSceneCampaign);
    game->AddScene(new GSceneStarting);
    game->AddScene(new GSceneGame);
    game->AddScene(new GSceneResultsBest);
    game->AddScene(new GSceneResultsOwn);
    game->AddScene(new GSceneResultsAdvanced);
    game->AddScene(new GSceneTest);
}

namespace {

// Copies a whole file over another; false when the source cannot be read or the copy written.
bool CopyWholeFile(GPlatform* platform, const CMagicString& from, const CMagicString& to) {
    FILE_DATA data;
    if (!platform->ReadWholeFile(from.c_str(), data)) return false;
    return platform->WriteWholeFile(to.c_str(), data);
}

}  // namespace

void StartDemo(GGame* game) {
    GameMode = 5;
    GPlatform* platform = game ? game->GetPlatform() : nullptr;
    if (!platform) return;
    const CMagicString program = platform->GetProgramFolder();
    const CMagicString data = platform->GetDataFolder();
    const CMagicString command_log = data + CMagicString("keyboard.log");
    const CMagicString frame_log = data + CMagicString("input.log");
    // A missing order history is not looked at: the frame history decides.
    CopyWholeFile(platform, program + CMagicString("Demo/demo.hsr"), command_log);
    if (CopyWholeFile(platform, program + CMagicString("Demo/demo.inp"), frame_log)) {
        RUNNING_OPTIONS.screenMode = 11520864;
        game->SwitchScene(kSceneStarting);
        return;
    }
    // No stale frame history may be replayed later.
    platform->RemoveFile(frame_log.c_str());
    game->SwitchScene(kSceneMenuMain);
}
