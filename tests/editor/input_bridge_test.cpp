// The input bridge into the engine's input state.
#include "editor/input_bridge.h"

#include <gtest/gtest.h>

#include "engine/platform/key_numbers.h"
#include "engine/platform/main_window.h"
#include "sim/session.h"

namespace {

// Feeds key, mouse and activation events to the input bridge and reads the results from the
// engine's global input state. Key events go through a translation to the engine's key numbers,
// while mouse events update the session input and the editor's own record of presses. Since this
// state outlives a test, the fixture clears it before and after each one.
class InputBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        KEY_HELD.fill(0);
        KEY_PRESSED.fill(0);
        KEY_RELEASED.fill(0);
        SESSION_INPUT_STATE = SESSION_INPUT{};
        MOUSE_MODE = 0;
    }
    // Sums the three key tables, so a result of zero shows that no entry was set in any of them.
    static int KeyEntries() {
        int set = 0;
        for (int i = 0; i < kKeyCount; ++i) set += KEY_HELD[i] + KEY_PRESSED[i] + KEY_RELEASED[i];
        return set;
    }
};

TEST_F(InputBridgeTest, KeysReachTheKeyTableByTheirKeyNumber) {
    // The bridge takes virtual key codes, whereas the tables are indexed by the engine's own key
    // numbers, hence 'A' going in and kKeyA being read.
    EditorKeyDown('A');
    EXPECT_EQ(KEY_HELD[kKeyA], 1);
    EXPECT_EQ(KEY_PRESSED[kKeyA], 1);
    EditorKeyUp('A');
    EXPECT_EQ(KEY_HELD[kKeyA], 0);
    EXPECT_EQ(KEY_RELEASED[kKeyA], 1);
    EditorKeyDown(46);  // Delete
    EXPECT_EQ(KEY_HELD[kKeyDelete], 1);

    Clear();
    // Keys without a key number: the right Ctrl's own code, Caps Lock, none at all.
    for (int key : {163, 20, 0, -1, 255, 100000}) {
        EditorKeyDown(key);
        EditorKeyUp(key);
        EditorChar(key);
    }
    EXPECT_EQ(KeyEntries(), 0);
}

TEST_F(InputBridgeTest, ButtonsTakeThePanePositionAndTheirTimes) {
    EditorLButtonDown(10, 20, 1000);
    EXPECT_EQ(SESSION_INPUT_STATE.pressed[0], 1);
    EXPECT_EQ(SESSION_INPUT_STATE.held[0], 1);
    EXPECT_EQ(SESSION_INPUT_STATE.mouseX, 10);
    EXPECT_EQ(SESSION_INPUT_STATE.mouseY, 20);
    EXPECT_EQ(EditorPresses.leftX, 10);
    EXPECT_EQ(EditorPresses.leftPressTime, 1000u);
    EditorMouseMove(30, 40);
    // The release comes at a different point from the press, which separates the current mouse
    // position from the stored press position: leftX has to stay 10.
    EditorLButtonUp(30, 40, 1250);
    EXPECT_EQ(SESSION_INPUT_STATE.released[0], 1);
    EXPECT_EQ(SESSION_INPUT_STATE.held[0], 0);
    EXPECT_EQ(EditorPresses.leftReleaseTime, 1250u);
    EXPECT_EQ(EditorPresses.leftX, 10) << "the press position stays";

    EditorRButtonDown(5, 6);
    EXPECT_EQ(SESSION_INPUT_STATE.held[1], 1);
    EXPECT_EQ(EditorPresses.rightY, 6);
    EditorRButtonUp(7, 8);
    EXPECT_EQ(SESSION_INPUT_STATE.held[1], 0);
    EXPECT_EQ(SESSION_INPUT_STATE.released[1], 1);
    // Releasing a button moves the mouse position too, here from 5 to 7 without a move event in
    // between.
    EXPECT_EQ(SESSION_INPUT_STATE.mouseX, 7);
}

TEST_F(InputBridgeTest, EngineSceneIsActiveOnlyInDragLikeModes) {
    // Indexed by MOUSE_MODE: modes 2, 3, 5, 6 and 7 make the scene active, while 0, 1 and 4 do
    // not.
    const bool active[8] = {false, false, true, true, false, true, true, true};
    for (int mode = 0; mode < 8; ++mode) {
        MOUSE_MODE = mode;
        EXPECT_EQ(IsEngineSceneActive(), active[mode]) << mode;
    }
}

TEST_F(InputBridgeTest, DeactivationMidDragLeavesNothingHeld) {
    // Mode 5 is one of the active modes, so the check after deactivation shows a real change from
    // active to inactive.
    MOUSE_MODE = 5;
    EditorLButtonDown(10, 10, 0);
    EditorRButtonDown(10, 10);
    EditorKeyDown(17);
    EditorActivationChanged(false);
    EXPECT_EQ(MOUSE_MODE, 0);
    EXPECT_FALSE(IsEngineSceneActive());
    EXPECT_EQ(SESSION_INPUT_STATE.held[0] + SESSION_INPUT_STATE.held[1], 0);
    EXPECT_EQ(KEY_HELD[kKeyCtrl], 0);
    // Clearing the held entry alone would not be enough: code that waits for the release entry
    // would miss the key going up.
    EXPECT_EQ(KEY_RELEASED[kKeyCtrl], 1) << "the engine sees the key go up";

    // Activation resets the mouse but keeps held keys: they are still down.
    EditorKeyDown('W');
    MOUSE_MODE = 2;
    EditorActivationChanged(true);
    EXPECT_EQ(MOUSE_MODE, 0);
    EXPECT_EQ(KEY_HELD[VirtualKeyToScanCode('W')], 1);
}

}  // namespace
