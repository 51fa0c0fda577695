#pragma once
// The input bridge: how the editor's panes and panels feed key and mouse events into the
// engine's input state (sim/session.h), which the map view's next frame reads and clears.
// Positions are the pane's own: the map view's picture starts at the pane's corner.
#include <cstdint>

// Keys by their virtual-key code; a key without a key number changes nothing.
void EditorKeyDown(int virtual_key);
void EditorKeyUp(int virtual_key);
// The engine's text-input line is never opened by the editor: characters go nowhere.
void EditorChar(int character);

// What the engine keeps of the presses besides SESSION_INPUT_STATE.
struct EDITOR_PRESS_STATE {
    int32_t leftX = 0, leftY = 0;    // at the last left press
    int32_t rightX = 0, rightY = 0;  // at the last right press
    uint32_t leftPressTime = 0, leftReleaseTime = 0;
};
extern EDITOR_PRESS_STATE EditorPresses;

void EditorLButtonDown(int x, int y, uint32_t time);
void EditorLButtonUp(int x, int y, uint32_t time);
void EditorRButtonDown(int x, int y);
void EditorRButtonUp(int x, int y);
void EditorMouseMove(int x, int y);

// True while the map view runs a drag-like mouse mode (anything but idle, building placement
// and an open menu): the right pane keeps the pointer then.
bool IsEngineSceneActive();

// The main window was activated or deactivated: the mouse state goes back to idle with no
// button held; on deactivation every held key is released as well, since its release will be
// seen by another window.
void EditorActivationChanged(bool active);
