#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/platform/key_numbers.h"
#include "engine/platform/main_window.h"

namespace kl::test {
namespace {

// Every key number the widgets and the game react to is what the main window makes of the SDL
// scancode of that key, Num Lock on and off (the keypad's cursor keys only with it off).
TEST(KeyNumbers, EachNamedKeyComesFromItsScancode) {
    struct Case {
        const char* name;
        int key;
        SDL_Scancode scancode;
        bool num_lock;
    };
    const Case cases[] = {
        {"Escape", kKeyEscape, SDL_SCANCODE_ESCAPE, false},
        {"Minus", kKeyMinus, SDL_SCANCODE_MINUS, false},
        {"Equals", kKeyEquals, SDL_SCANCODE_EQUALS, false},
        {"Backspace", kKeyBackspace, SDL_SCANCODE_BACKSPACE, false},
        {"Tab", kKeyTab, SDL_SCANCODE_TAB, false},
        {"Enter", kKeyEnter, SDL_SCANCODE_RETURN, false},
        {"keypad Enter", kKeyEnter, SDL_SCANCODE_KP_ENTER, true},
        {"Ctrl", kKeyCtrl, SDL_SCANCODE_LCTRL, false},
        {"right Ctrl", kKeyCtrl, SDL_SCANCODE_RCTRL, false},
        {"A", kKeyA, SDL_SCANCODE_A, false},
        {"Grave", kKeyGrave, SDL_SCANCODE_GRAVE, false},
        {"Shift", kKeyShift, SDL_SCANCODE_LSHIFT, false},
        {"right Shift", kKeyShift, SDL_SCANCODE_RSHIFT, false},
        {"Comma", kKeyComma, SDL_SCANCODE_COMMA, false},
        {"Alt", kKeyAlt, SDL_SCANCODE_LALT, false},
        {"right Alt", kKeyAlt, SDL_SCANCODE_RALT, false},
        {"Space", kKeySpace, SDL_SCANCODE_SPACE, false},
        {"F1", kKeyF1, SDL_SCANCODE_F1, false},
        {"F11", kKeyF11, SDL_SCANCODE_F11, false},
        {"F12", kKeyF12, SDL_SCANCODE_F12, false},
        {"Print Screen", kKeyPrintScreen, SDL_SCANCODE_PRINTSCREEN, false},
        {"Home", kKeyHome, SDL_SCANCODE_HOME, false},
        {"keypad Home", kKeyHome, SDL_SCANCODE_KP_7, false},
        {"Up", kKeyUp, SDL_SCANCODE_UP, false},
        {"keypad Up", kKeyUp, SDL_SCANCODE_KP_8, false},
        {"Left", kKeyLeft, SDL_SCANCODE_LEFT, false},
        {"keypad Left", kKeyLeft, SDL_SCANCODE_KP_4, false},
        {"Right", kKeyRight, SDL_SCANCODE_RIGHT, false},
        {"keypad Right", kKeyRight, SDL_SCANCODE_KP_6, false},
        {"End", kKeyEnd, SDL_SCANCODE_END, false},
        {"keypad End", kKeyEnd, SDL_SCANCODE_KP_1, false},
        {"Down", kKeyDown, SDL_SCANCODE_DOWN, false},
        {"keypad Down", kKeyDown, SDL_SCANCODE_KP_2, false},
        {"Delete", kKeyDelete, SDL_SCANCODE_DELETE, false},
        {"keypad Delete", kKeyDelete, SDL_SCANCODE_KP_PERIOD, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScancodeToKeyNumber(c.scancode, c.num_lock), c.key) << c.name;
        if (c.scancode < SDL_SCANCODE_KP_DIVIDE || c.scancode > SDL_SCANCODE_KP_PERIOD) {
            EXPECT_EQ(ScancodeToKeyNumber(c.scancode, !c.num_lock), c.key) << c.name << ", Num Lock toggled";
        }
    }
    // With Num Lock on the keypad gives digits, not cursor keys.
    EXPECT_NE(ScancodeToKeyNumber(SDL_SCANCODE_KP_8, true), kKeyUp);
    // The right-hand modifier numbers and the buttons never come from a scancode.
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        for (bool num_lock : {false, true}) {
            const int key = ScancodeToKeyNumber(scancode, num_lock);
            EXPECT_NE(key, kKeyRightShift);
            EXPECT_LT(key, GPlatformClient::kKeyLeftButton);
        }
    }
}

}  // namespace
}  // namespace kl::test
