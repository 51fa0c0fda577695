/*
 * Holds the tick timer still while the loading scene is current, then hands the menus a centred
 * mouse, a visible cursor, music and a running tick. Both methods do nothing without a current
 * game.
 */
#include "frontend/scene_loading.h"

#include "engine/base/random.h"
#include "engine/game/game.h"
#include "frontend/music.h"
#include "frontend/scenes.h"

void GSceneLoading::OnEnter() {
    GGame* game = CurrentGame;
    if (!game) return;
    TIMER_DATA& timer = game->GetTimer();
    if (timer.id != 0) {
        if (GPlatform* platform = game->GetPlatform()) platform->StopTimer(timer);
        // Cleared even when there is no platform to stop it, so the record's id no longer names
        // the old timer.
        timer = TIMER_DATA{};
    }
    game->SetCursorShown(false);
}

void GSceneLoading::OnLeave(int) {
    GGame* game = CurrentGame;
    if (!game) return;
    game->SetMousePosition(GetWidth() / 2, GetHeight() / 2);
    if (!game->IsCursorShown()) {
        game->SetCursorShown(true);
        game->OnMouseMove(game->GetButtons());
    }
    const int drawn = RandomInt(100, 0);
    AddRandomDraw(drawn);
    PlayMusic(drawn <= 50 ? 1 : 0);
    game->SetTickPeriod(kMenuTickPeriod);
}
