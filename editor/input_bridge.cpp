/*
 * Turns window events into the key arrays and mouse state that the engine polls once a frame. Each
 * press or release sets a one-shot mark as well as the held state, so a click that begins and ends
 * between two frames is still seen. Mouse calls store the position first, so the marks go with the
 * place of the event.
 */
#include "editor/input_bridge.h"

#include "engine/platform/main_window.h"
#include "sim/session.h"

EDITOR_PRESS_STATE EditorPresses;

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 1;

// Both ends of the range are checked because the result indexes the key arrays directly; -1 makes
// the callers drop the key.
int KeyNumber(int virtual_key) {
    const int scan = VirtualKeyToScanCode(virtual_key);
    return scan >= 0 && scan < kKeyCount ? scan : -1;
}

void MoveTo(int x, int y) {
    SESSION_INPUT_STATE.mouseX = x;
    SESSION_INPUT_STATE.mouseY = y;
}

}  // namespace

void EditorKeyDown(int virtual_key) {
    const int scan = KeyNumber(virtual_key);
    if (scan < 0) return;
    KEY_HELD[scan] = 1;
    KEY_PRESSED[scan] = 1;
}

void EditorKeyUp(int virtual_key) {
    const int scan = KeyNumber(virtual_key);
    if (scan < 0) return;
    KEY_RELEASED[scan] = 1;
    KEY_HELD[scan] = 0;
}

void EditorChar(int) {}

void EditorLButtonDown(int x, int y, uint32_t time) {
    MoveTo(x, y);
    SESSION_INPUT_STATE.pressed[kLeft] = 1;
    SESSION_INPUT_STATE.held[kLeft] = 1;
    EditorPresses.leftX = x;
    EditorPresses.leftY = y;
    EditorPresses.leftPressTime = time;
}

void EditorLButtonUp(int x, int y, uint32_t time) {
    MoveTo(x, y);
    SESSION_INPUT_STATE.released[kLeft] = 1;
    SESSION_INPUT_STATE.held[kLeft] = 0;
    EditorPresses.leftReleaseTime = time;
}

void EditorRButtonDown(int x, int y) {
    MoveTo(x, y);
    SESSION_INPUT_STATE.pressed[kRight] = 1;
    SESSION_INPUT_STATE.held[kRight] = 1;
    EditorPresses.rightX = x;
    EditorPresses.rightY = y;
}

void EditorRButtonUp(int x, int y) {
    MoveTo(x, y);
    SESSION_INPUT_STATE.released[kRight] = 1;
    SESSION_INPUT_STATE.held[kRight] = 0;
}

void EditorMouseMove(int x, int y) { MoveTo(x, y); }

bool IsEngineSceneActive() { return MOUSE_MODE != 0 && MOUSE_MODE != 1 && MOUSE_MODE != 4; }

// The mouse reset runs for both directions, while the key loop runs only on deactivation. Keys
// that are not held get no release mark, so the frame sees releases only for keys that were down.
void EditorActivationChanged(bool active) {
    ResetSessionState();
    if (active) return;
    for (int scan = 0; scan < kKeyCount; ++scan) {
        if (!KEY_HELD[scan]) continue;
        KEY_HELD[scan] = 0;
        KEY_RELEASED[scan] = 1;
    }
}
