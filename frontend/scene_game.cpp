/*
 * Runs the game one frame per tick and handles the passage between the menus' display state and
 * the game's. OnEnter swaps the game object's back surface for the sprite frame and publishes the
 * scene; OnLeave undoes this, records the result, then rebuilds surfaces, display mode and music
 * in that order. AbandonGame is the short way out, which records nothing. The saved surface
 * pointer tells whether a swap is in force.
 */
#include "frontend/scene_game.h"

#include "data/catalogue.h"
#include "data/game_config.h"
#include "data/player_profile.h"
#include "engine/base/random.h"
#include "engine/device/device.h"
#include "engine/game/game.h"
#include "engine/platform/platform.h"
#include "engine/platform/tick_clock.h"
#include "engine/sprite/sprite_manager.h"
#include "frontend/game_karvonia.h"
#include "frontend/game_results.h"
#include "frontend/music.h"
#include "frontend/scene_results.h"
#include "frontend/scenes.h"
#include "frontend/session_globals.h"
#include "map/game_resources.h"
#include "sim/game_speed.h"
#include "sim/game_step.h"
#include "sim/player_state.h"
#include "sim/session_mission.h"

GSceneGame* CurrentGameScene = nullptr;

namespace {

SpriteManager* Sprites() { return GetGameResources().sprites.get(); }

// The local player's record has its network flag and no replay runs.
bool LocalPlayerOnNetwork() {
    const int local = LOCAL_PLAYER >= 0 && LOCAL_PLAYER < kPlayerCount ? LOCAL_PLAYER : 0;
    return PLAYERS[local].isRemote && !DEMO_SESSION;
}

}  // namespace

GSceneGame::GSceneGame(PLAYER_PROFILE* profile) : profile_(profile) {}

void GSceneGame::OnEnter() {
    open_menu_ = -1;
    mission_seen_ = false;
    GGame* game = CurrentGame;
    SpriteManager* sprites = Sprites();
    // The in-game dialogs paint into the game's frame. A session without its screen surfaces
    // (no game view yet) keeps the game object's own.
    if (game && sprites && sprites->frame_surface && !saved_surface_) {
        // Saved only when nothing is saved yet; a second entry would otherwise keep the sprite
        // frame as the game's own surface.
        saved_surface_ = game->GetBackSurface();
        game->SetBackSurface(sprites->frame_surface);
    }
    CurrentGameScene = this;
}

void GSceneGame::OnFrame() {
    // Tested before and after the frame, so a mission that ends within it or starts within it is
    // noticed either way.
    if (CURRENT_MISSION) mission_seen_ = true;
    GGame* game = CurrentGame;
    GPlatform* platform = game ? game->GetPlatform() : nullptr;
    // An inactive program runs no frames, except for a local player on the network outside a
    // replay.
    if ((!platform || !platform->IsActive()) && !LocalPlayerOnNetwork()) return;
    GDevice* device = game->GetDevice();
    const VIEW_RECT rect{0, 0, device ? device->GetWidth() : GetWidth(), device ? device->GetHeight() : GetHeight()};
    RunGameFrame(rect);
    if (CURRENT_MISSION) mission_seen_ = true;
}

// Clearing the pointer makes a second call harmless and lets the next entry save again.
void GSceneGame::RestoreSurface() {
    if (saved_surface_ && CurrentGame) CurrentGame->SetBackSurface(saved_surface_);
    saved_surface_ = nullptr;
}

void GSceneGame::OnLeave(int next_scene) {
    GGame* game = CurrentGame;
    // Comes before FreeSurfaces below, so the game object no longer points at the sprite frame
    // when the sprite surfaces are freed.
    RestoreSurface();
    if (game) {
        if (!game->IsCursorShown()) {
            game->SetCursorShown(true);
            game->OnMouseMove(game->GetButtons());
        }
        game->SetMouseSpeed(1.0f);
    }
    CurrentGameScene = nullptr;

    // A replay records nothing, and a session that never had a mission has nothing to record.
    if (GameMode != kGameModeReplay && !DEMO_SESSION && mission_seen_ && profile_ && game) {
        auto* results = dynamic_cast<GSceneResultsAdvanced*>(game->GetScene(kSceneResultsAdvanced));
        GAME_RESULT scratch;
        const uint32_t now = GetSessionClock().GetTime();
        // The result goes into the statistics scene's own record when that scene exists; otherwise
        // the local one takes it and the recording still runs.
        RecordGameResults(results ? results->HeldResult() : scratch, *profile_, RUNNING_OPTIONS, CurrentDocument,
                          SessionStartTime, now);
    }
    mission_seen_ = false;

    SpriteManager* sprites = Sprites();
    if (sprites) {
        sprites->FreeSurfaces(GAME_CONFIG.fullScreen);
        // Released before the display mode changes and created again at the end, after the new
        // mode is set. A restart skips the mode change but still gets a new one.
        if (ConversionSurface) FreeConversionSurface(*sprites);
    }
    if (next_scene != kSceneStarting && game) {
        if (GDevice* device = game->GetDevice()) {
            device->SetScreenSwitching(true);
            device->SetMode(device->GetRecordedDesktopMode());
            device->SetScreenSwitching(false);
            const auto* karvonia = dynamic_cast<GGameKarvonia*>(game);
            // The desktop mode is set first, then the mode the game requested, or 1024 by 768 at
            // 32 bits for another game class.
            device->SetMode(karvonia ? karvonia->GetRequestedMode() : DISPLAY_MODE{1024, 768, 32});
        }
        const int drawn = RandomInt(100, 0);
        AddRandomDraw(drawn);
        // A draw of 50 or less plays track 1, a higher one track 0: 37 gives 1, 51 gives 0.
        PlayMusic(drawn <= 50 ? 1 : 0);
    }
    if (sprites && !ConversionSurface) CreateConversionSurface(*sprites);
}

void GSceneGame::AbandonGame() {
    FreeSession();
    RestoreSurface();
    CurrentGameScene = nullptr;
}
