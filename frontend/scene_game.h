#pragma once
// GSceneGame, scene 5: the running game. Entering it makes the sprite manager's frame the surface
// the in-game dialogs paint into; every tick runs one game frame; leaving it records the game's
// result (unless it was a replay), frees the sprite surfaces and, unless a restart follows,
// returns the display to the desktop and the menus' music.
#include "engine/game/scene.h"

class GSurface;
struct PLAYER_PROFILE;

class GSceneGame : public GScene {
public:
    // The profile is the catalogue's current one; it outlives the scene.
    explicit GSceneGame(PLAYER_PROFILE* profile);

    void OnEnter() override;
    void OnFrame() override;
    void OnLeave(int next_scene) override;

    // The in-game dialog shown (-1 none).
    int GetOpenMenu() const { return open_menu_; }
    void SetOpenMenu(int menu) { open_menu_ = menu; }
    // The game object's own surface while the game paints into the frame; none otherwise.
    GSurface* GetSavedSurface() const { return saved_surface_; }
    // The program ends inside a game (its window closed): the session is freed and the game
    // object's surface given back, without a result.
    void AbandonGame();

private:
    void RestoreSurface();

    PLAYER_PROFILE* profile_;
    int open_menu_ = -1;
    GSurface* saved_surface_ = nullptr;
    // A mission was running at some frame of this visit: only then is there a result to keep.
    bool mission_seen_ = false;
};

// The game scene while it is current, else none.
extern GSceneGame* CurrentGameScene;
