#pragma once
// The scenes of the game in their fixed order (the index is the order they are added in) and
// the front end's globals that choose what a game start does.
#include <cstdint>

#include "data/player_profile.h"
#include "engine/game/scene.h"
#include "frontend/scene_campaign.h"
#include "frontend/scene_map.h"
#include "frontend/session_globals.h"

class GGame;
class GComponent;
struct PLAYER_PROFILE;

enum SceneIndex : int {
    kSceneLoading = 0,
    kSceneMenuMain = 1,
    kSceneMap = 2,
    kSceneCampaign = 3,
    kSceneStarting = 4,
    kSceneGame = 5,
    kSceneResultsBest = 6,
    kSceneResultsOwn = 7,
    kSceneResultsAdvanced = 8,
    kSceneTest = 9,
    kSceneCount = 10,
};

// The lobby and the campaign choice live in frontend/scene_map.h and frontend/scene_campaign.h,
// the result screens in frontend/scene_results.h, the widget test screen in frontend/scene_test.h.

// Makes scenes 1 to 9 and adds them to the game in index order (the loading scene, 0, is
// added first by start-up on its own). The profile is the catalogue's current one.
void AddGameScenes(GGame* game, PLAYER_PROFILE* profile);

// The settings a running game reads.
struct RUNNING_OPTIONS_RECORD {
    int32_t digitalVolume = 3;
    int32_t musicVolume = 3;
    int32_t gameSpeed = 2;
    int32_t mouseSpeed = 3;
    int32_t mouseScroll = 2;
    int32_t keyScroll = 4;
    int32_t screenMode = 1;  // width * 10000 + height once a start sets it
};
extern RUNNING_OPTIONS_RECORD RUNNING_OPTIONS;

