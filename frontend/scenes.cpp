/*
 * Holds the one set of running options and creates the front end's scenes, whose indexes follow
 * purely from the order of the AddScene calls.
 */
#include "frontend/scenes.h"

#include "engine/game/game.h"
#include "frontend/scene_game.h"
#include "frontend/scene_menu_main.h"
#include "frontend/scene_results.h"
#include "frontend/scene_starting.h"
#include "frontend/scene_test.h"

RUNNING_OPTIONS_RECORD RUNNING_OPTIONS;

void AddGameScenes(GGame* game, PLAYER_PROFILE* profile) {
    // Takes index 1, kSceneMenuMain, provided the loading scene is already in place.
    game->AddScene(new GSceneMenuMain(profile));
    game->AddScene(new GSceneMap);
    game->AddScene(new GSceneCampaign);
    game->AddScene(new GSceneStarting(profile));
    game->AddScene(new GSceneGame(profile));
    game->AddScene(new GSceneResultsBest(profile));
    game->AddScene(new GSceneResultsOwn(profile));
    game->AddScene(new GSceneResultsAdvanced(profile));
    game->AddScene(new GSceneTest);
}
