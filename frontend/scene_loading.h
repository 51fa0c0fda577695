#pragma once
// GSceneLoading, scene 0: the start-up loading screen. Loading runs without ticks: entering the
// scene stops the tick timer; leaving it starts the 17 ms tick of the menus and the game.
#include "engine/game/scene.h"

class GSceneLoading : public GScene {
public:
    GSceneLoading() = default;

    // Stops the game's tick timer (its record cleared) and hides the widget cursor.
    void OnEnter() override;
    // Mouse to the centre, widget cursor back, the music track drawn, tick period 17 ms.
    void OnLeave(int next_scene) override;
};

// The tick period from the moment the loading scene is left.
constexpr int kMenuTickPeriod = 17;
