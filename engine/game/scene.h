#pragma once
// GScene: one full-screen screen of the game (loading, menus, the game itself, results), a
// dialog whose children are the screen's controls. The game object holds the scenes by index
// and shows exactly one at a time; SwitchScene calls the four operations below, the tick calls
// OnFrame.
#include "engine/gui/dialog.h"

class GScene : public GDialog {
public:
    // Invisible, at 0, 0, with the display device's game size when there is a device, with the
    // theme's dialog painter.
    GScene();

    // After the scene became current and visible.
    virtual void OnEnter() {}
    // On the old scene, before the new one is reset and entered.
    virtual void OnLeave(int) {}
    // Every tick while the scene is current, whether the window is active or not.
    virtual void OnFrame() {}
    // Before OnEnter; also used to bring a screen back to its first state.
    virtual void Reset() {}

    // The scene that was current before this one was entered; -1 until it is first entered.
    int GetPreviousSceneIndex() const { return previous_scene_index_; }
    void SetPreviousSceneIndex(int index) { previous_scene_index_ = index; }

private:
    int previous_scene_index_ = -1;
};
