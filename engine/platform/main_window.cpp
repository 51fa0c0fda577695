/*
 * Creates the borderless window over the first display and turns SDL events into calls on the game
 * client. Events enter through MainWindowProc and go on to HandleWindowMessage, which deals with
 * focus, close and quit first and drops input while the window is inactive. A key goes from
 * scancode to virtual key to DirectInput number before the game hears of it; mouse buttons go
 * through the game's key table and button bits. A table of held keys, kept between events and
 * cleared with the window, gives a release the number its press had.
 */
#include "engine/platform/main_window.h"

#include <SDL2/SDL.h>
#include <cstring>
#include <string_view>

#include "engine/base/cp1251.h"
#include "engine/platform/key_numbers.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_client.h"

// Null while there is no window; CreateMainWindow sets it and DestroyMainWindow clears it.
SDL_Window* MainWindowHandle = nullptr;

namespace {

constexpr const char* kWindowName = "Karvonia";

// SDL names no driver before video starts, and that counts as not headless.
bool IsHeadlessDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// Ties one mouse button to its index in the game's key table, its bit in the button state and the
// two handlers, which receive the modifier bits.
struct ButtonInfo {
    int key;
    int bit;
    void (GPlatformClient::*down)(int);
    void (GPlatformClient::*up)(int);
};

// Indexed by button: 0 left, 1 right, 2 middle.
const ButtonInfo kButtons[3] = {
    {GPlatformClient::kKeyLeftButton, 1, &GPlatformClient::OnLeftDown,
     &GPlatformClient::OnLeftUp},
    {GPlatformClient::kKeyRightButton, 2, &GPlatformClient::OnRightDown,
     &GPlatformClient::OnRightUp},
    {GPlatformClient::kKeyMiddleButton, 4, &GPlatformClient::OnMiddleDown,
     &GPlatformClient::OnMiddleUp},
};

// Gives an index into kButtons, or -1 for other buttons, which the press, release and double-click
// functions ignore.
int FindButton(uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// Characters from text input reach the game as CP1251; those the code page lacks are dropped.
void SendText(GPlatformClient& game, std::string_view utf8) {
    // The loop has no step of its own: DecodeUtf8 moves i past the character it reads.
    for (size_t i = 0; i < utf8.size();) {
        const int c = kl::Cp1251FromCodePoint(kl::DecodeUtf8(utf8, i));
        if (c > 0) game.OnChar(c, 0, 0);
    }
}

// Differs from -1, which the table stores for a held key that has no key number.
constexpr int kKeyNotDown = -2;

// The key number each held key was pressed as (-1 for a key without one); kKeyNotDown for keys
// that are up or whose press the game did not see.
int* PressedKeyNumbers() {
    // Static storage starts as zeros, which would read as keys held under number 0, so the first
    // call marks each key as up.
    static int numbers[SDL_NUM_SCANCODES] = {};
    static bool filled = false;
    if (!filled) {
        for (int& number : numbers) number = kKeyNotDown;
        filled = true;
    }
    return numbers;
}

// Without this, a key held while the window goes would keep its old number, and a later repeat or
// release would be reported under it.
void ForgetPressedKeys() {
    int* numbers = PressedKeyNumbers();
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) numbers[i] = kKeyNotDown;
}

void HandleWindowEvent(GPlatformClient& game, const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: game.OnActivate(1, IsMainWindowMinimised() ? 1 : 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: game.OnActivate(0, IsMainWindowMinimised() ? 1 : 0); break;
        case SDL_WINDOWEVENT_CLOSE: game.QuitLoop(); break;
        default: break;  // the picture is presented every tick; nothing to paint here
    }
}

}  // namespace

// The hints come before SDL_InitSubSystem because SDL takes the window class name when its video
// driver starts. Video that is already running counts as success.
bool RegisterMainWindowClass() {
    SDL_SetHint("SDL_VIDEO_X11_WMCLASS", kWindowName);
    SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", kWindowName);
    SDL_SetHint(SDL_HINT_APP_NAME, kWindowName);
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Returns 1 also when the window already exists, and 0 when video or the window cannot be made,
// leaving the handle null.
int CreateMainWindow() {
    if (MainWindowHandle) return 1;
    if (!RegisterMainWindowClass()) return 0;
    // Size and position are queried separately, so either can fall back on its own. With display 0
    // at (1920, 0) running 2560 by 1440, the window gets exactly that place and size; if both
    // queries fail it is 1024 by 768 at (0, 0).
    SDL_Rect bounds{0, 0, 1024, 768};
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        bounds.w = desktop.w;
        bounds.h = desktop.h;
    }
    SDL_Rect display;
    if (SDL_GetDisplayBounds(0, &display) == 0) {
        bounds.x = display.x;
        bounds.y = display.y;
    }
    MainWindowHandle = SDL_CreateWindow(kWindowName, bounds.x, bounds.y, bounds.w, bounds.h,
                                        SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (!MainWindowHandle) return 0;
    SDL_RaiseWindow(MainWindowHandle);
    // Turns on the SDL_TEXTINPUT events that SendText passes to the game as characters.
    SDL_StartTextInput();
    // The game draws its own cursor where the pointer is. No relative mode: SDL's drops the
    // motion of absolute pointers (tablets of virtual machines, remote desktops, injected
    // input). The pointer stays inside the window, so a click never lands on another monitor
    // and takes the focus away; the device keeps it on the picture (SDL_SetWindowMouseRect).
    SDL_ShowCursor(SDL_DISABLE);
    SDL_SetWindowMouseGrab(MainWindowHandle, SDL_TRUE);
    return 1;
}

void DestroyMainWindow() {
    if (!MainWindowHandle) return;
    ForgetPressedKeys();
    SDL_DestroyWindow(MainWindowHandle);
    MainWindowHandle = nullptr;
}

bool IsMainWindowActive() {
    if (!MainWindowHandle) return false;
    // The headless drivers have no desktop to give focus, so the flag test below could drop input
    // there.
    if (IsHeadlessDriver()) return true;
    const Uint32 flags = SDL_GetWindowFlags(MainWindowHandle);
    return (flags & SDL_WINDOW_INPUT_FOCUS) && !(flags & SDL_WINDOW_MINIMIZED);
}

bool IsMainWindowMinimised() {
    return MainWindowHandle && (SDL_GetWindowFlags(MainWindowHandle) & SDL_WINDOW_MINIMIZED);
}

void MinimiseMainWindow() {
    if (MainWindowHandle) SDL_MinimizeWindow(MainWindowHandle);
}

// The window is created at the desktop's size, so bringing it back takes no resizing. A minimised
// window is restored first, then shown and raised.
void ShowMainWindowMaximised() {
    if (!MainWindowHandle) return;
    if (SDL_GetWindowFlags(MainWindowHandle) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(MainWindowHandle);
    SDL_ShowWindow(MainWindowHandle);
    SDL_RaiseWindow(MainWindowHandle);
}

void PressMouseButton(GPlatformClient& game, int button) {
    if (button < 0 || button > 2) return;
    const ButtonInfo& info = kButtons[button];
    uint8_t* keys = game.GetKeyTable();
    // A button the table already has as down sends nothing twice.
    if (keys[info.key]) return;
    keys[info.key] = 1;
    const int buttons = game.GetButtons();
    // One button at a time owns the button state. A press that finds a button bit set is noted in
    // the key table but sets no bit and calls no down handler.
    if (buttons & GPlatformClient::kButtonBits) return;
    // Set before the handler runs, so that the handler sees the button as down if it asks the
    // game.
    game.SetButtons(buttons | info.bit);
    (game.*info.down)(game.GetButtons() & GPlatformClient::kModifierBits);
}

void ReleaseMouseButton(GPlatformClient& game, int button) {
    if (button < 0 || button > 2) return;
    const ButtonInfo& info = kButtons[button];
    uint8_t* keys = game.GetKeyTable();
    // A release without a recorded press ends here, such as one whose press came while the window
    // was inactive.
    if (!keys[info.key]) return;
    keys[info.key] = 0;
    // The table entry and the bit are cleared before the up handler is called, so it finds the
    // button already up. Clearing a bit that was not set changes nothing.
    game.SetButtons(game.GetButtons() & ~info.bit);
    game.ResetKeyRepeat();
    (game.*info.up)(game.GetButtons() & GPlatformClient::kModifierBits);
}

void DoubleClickMouseButton(GPlatformClient& game, int button) {
    switch (button) {
        case 0: game.OnLeftDoubleClick(); break;
        case 1: game.OnRightDoubleClick(); break;
        case 2: game.OnMiddleDoubleClick(); break;
        default: break;
    }
}

// Here grabbed means SDL's relative mouse mode, not the window grab made in CreateMainWindow. In
// that mode the movement counts rather than the position, and an event without movement is
// dropped.
void SendMouseMotion(GPlatformClient& game, const SDL_MouseMotionEvent& motion, bool grabbed) {
    if (!grabbed) {
        game.OnMousePosition(motion.x, motion.y);
    } else if (motion.xrel != 0 || motion.yrel != 0) {
        game.OnRawMouseMove(motion.xrel, motion.yrel);
    }
}

// Events that arrive before the window, the platform and its game all exist are dropped.
void MainWindowProc(const SDL_Event& event) {
    if (!MainWindowHandle || !CurrentPlatform || !CurrentPlatform->GetGame()) return;
    HandleWindowMessage(*CurrentPlatform->GetGame(), event);
}

void HandleWindowMessage(GPlatformClient& game, const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT: HandleWindowEvent(game, event.window); return;
        case SDL_QUIT: game.QuitLoop(); return;
        default: break;
    }
    // Focus, close and quit are handled above this test, because a window that has just lost the
    // focus must still tell the game so.
    if (!IsMainWindowActive()) return;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int scancode = event.key.keysym.scancode;
            int key = ScancodeToKeyNumber(scancode, (event.key.keysym.mod & KMOD_NUM) != 0);
            // A keypad key released after Num Lock changed would report another number and
            // leave its own held (and repeating) for good: the release goes to the pressed one.
            if (scancode >= 0 && scancode < SDL_NUM_SCANCODES) {
                // Keypad 8 pressed with Num Lock off is virtual key 38, key number 200. If Num
                // Lock is then turned on, its release works out as virtual key 104, which has no
                // number; the stored 200 is sent instead.
                int& pressed = PressedKeyNumbers()[scancode];
                if (event.type == SDL_KEYDOWN) {
                    // A fresh press stores its number and auto-repeats reuse it. A repeat with
                    // nothing stored belongs to a press not seen here, so it counts as the press.
                    if (event.key.repeat == 0 || pressed == kKeyNotDown) pressed = key;
                    key = pressed;
                } else if (pressed != kKeyNotDown) {
                    // The entry is cleared on release, so the next press is worked out afresh. A
                    // release with nothing stored keeps the number worked out above.
                    key = pressed;
                    pressed = kKeyNotDown;
                }
            }
            if (key < 0) break;  // keys without a key number do not reach the game
            if (event.type == SDL_KEYDOWN)
                game.OnKeyPressed(key, 0);
            else
                game.OnKeyReleased(key);
            break;
        }
        case SDL_TEXTINPUT: SendText(game, event.text.text); break;
        case SDL_MOUSEMOTION: SendMouseMotion(game, event.motion, SDL_GetRelativeMouseMode() == SDL_TRUE); break;
        case SDL_MOUSEBUTTONDOWN:
            // The second press of a double click becomes the double click itself, so the
            // release after it finds the button up and sends nothing.
            if (event.button.clicks >= 2 && event.button.clicks % 2 == 0)
                DoubleClickMouseButton(game, FindButton(event.button.button));
            else
                PressMouseButton(game, FindButton(event.button.button));
            break;
        case SDL_MOUSEBUTTONUP: ReleaseMouseButton(game, FindButton(event.button.button)); break;
        case SDL_MOUSEWHEEL: {
            int notches = event.wheel.y;
            // SDL reports the sign reversed under flipped scrolling; negating it gives the game
            // the same sign for the same wheel direction.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // One notch is 120, as in Windows wheel messages, held in 16 bits: one notch the other
            // way is -120, which arrives as 65416.
            if (notches != 0) game.OnWheel(static_cast<uint16_t>(notches * 120));
            break;
        }
        default: break;
    }
}

// Translates SDL scancodes to Windows virtual key codes, with 0 for a key that has none. The
// ranges rely on SDL numbering those keys consecutively: F5 gives 112 + 4 = 116.
int ScancodeToVirtualKey(int scancode, bool num_lock) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    // SDL places 0 after 9, so 0 has its own case in the switch.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return 112 + (scancode - SDL_SCANCODE_F1);
    // F13 does not follow F12 in SDL's numbering, hence a second range.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) return 124 + (scancode - SDL_SCANCODE_F13);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD) {
        // With Num Lock on the keypad types digits; off, its keys are the cursor block's.
        static const int kNumbers[11] = {97, 98, 99, 100, 101, 102, 103, 104, 105, 96, 110};
        // Both tables follow SDL's keypad order: 1 to 9, then 0, then the period. The codes in
        // kNumbers have no key number in VirtualKeyToScanCode, so with Num Lock on these keys
        // reach the game as text input and not as key presses.
        static const int kCursor[11] = {35, 40, 34, 37, 12, 39, 36, 38, 33, 45, 46};
        const int index = scancode - SDL_SCANCODE_KP_1;
        return num_lock ? kNumbers[index] : kCursor[index];
    }
    switch (scancode) {
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_RETURN: return 13;
        case SDL_SCANCODE_KP_ENTER: return 13;
        case SDL_SCANCODE_ESCAPE: return 27;
        case SDL_SCANCODE_BACKSPACE: return 8;
        case SDL_SCANCODE_TAB: return 9;
        case SDL_SCANCODE_SPACE: return 32;
        case SDL_SCANCODE_MINUS: return 189;
        case SDL_SCANCODE_EQUALS: return 187;
        case SDL_SCANCODE_LEFTBRACKET: return 219;
        case SDL_SCANCODE_RIGHTBRACKET: return 221;
        case SDL_SCANCODE_BACKSLASH: return 220;
        case SDL_SCANCODE_NONUSHASH: return 220;
        case SDL_SCANCODE_SEMICOLON: return 186;
        case SDL_SCANCODE_APOSTROPHE: return 222;
        case SDL_SCANCODE_GRAVE: return 192;
        case SDL_SCANCODE_COMMA: return 188;
        case SDL_SCANCODE_PERIOD: return 190;
        case SDL_SCANCODE_SLASH: return 191;
        case SDL_SCANCODE_NONUSBACKSLASH: return 226;
        case SDL_SCANCODE_CAPSLOCK: return 20;
        case SDL_SCANCODE_PRINTSCREEN: return 44;
        case SDL_SCANCODE_SCROLLLOCK: return 145;
        case SDL_SCANCODE_PAUSE: return 19;
        case SDL_SCANCODE_INSERT: return 45;
        case SDL_SCANCODE_HOME: return 36;
        case SDL_SCANCODE_PAGEUP: return 33;
        case SDL_SCANCODE_DELETE: return 46;
        case SDL_SCANCODE_END: return 35;
        case SDL_SCANCODE_PAGEDOWN: return 34;
        case SDL_SCANCODE_RIGHT: return 39;
        case SDL_SCANCODE_LEFT: return 37;
        case SDL_SCANCODE_DOWN: return 40;
        case SDL_SCANCODE_UP: return 38;
        case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
        case SDL_SCANCODE_KP_DIVIDE: return 111;
        case SDL_SCANCODE_KP_MULTIPLY: return 106;
        case SDL_SCANCODE_KP_MINUS: return 109;
        case SDL_SCANCODE_KP_PLUS: return 107;
        case SDL_SCANCODE_APPLICATION: return 93;
        // Left and right modifiers share one code from here on, so the game cannot tell them
        // apart.
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL: return 17;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: return 16;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT: return 18;
        case SDL_SCANCODE_LGUI: return 91;
        case SDL_SCANCODE_RGUI: return 92;
        default: return 0;
    }
}

// Returns -1 for a virtual key without a key number. Some codes that ScancodeToVirtualKey produces
// end that way, such as Page Up (33) and the brackets (219, 221), so HandleWindowMessage does not
// pass those keys on.
int VirtualKeyToScanCode(int virtual_key) {
    // DirectInput codes of the letters A to Z.
    static const int kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    // The letter codes follow the keyboard's rows, not the alphabet, hence a table: 'W' is index
    // 22, which holds 17.
    if (virtual_key >= 'A' && virtual_key <= 'Z') return kLetters[virtual_key - 'A'];
    // '1' gives 2 and '9' gives 10; '0' comes after them as 11, in the switch.
    if (virtual_key >= '1' && virtual_key <= '9') return 2 + (virtual_key - '1');
    // Covers F1 to F10, numbers 59 to 68. F11 and F12 are 87 and 88, outside that run, so they are
    // separate cases.
    if (virtual_key >= 112 && virtual_key <= 121) return kKeyF1 + (virtual_key - 112);
    switch (virtual_key) {
        case 8: return kKeyBackspace;
        case 9: return kKeyTab;
        case 13: return kKeyEnter;
        case 16: return kKeyShift;  // both
        case 17: return kKeyCtrl;   // both
        case 18: return kKeyAlt;    // both
        case 27: return kKeyEscape;
        case 32: return kKeySpace;
        case 35: return kKeyEnd;
        case 36: return kKeyHome;
        case 37: return kKeyLeft;
        case 38: return kKeyUp;
        case 39: return kKeyRight;
        case 40: return kKeyDown;
        case 44: return kKeyPrintScreen;
        case 46: return kKeyDelete;
        case '0': return 11;
        case 122: return kKeyF11;
        case 123: return kKeyF12;
        case 187: return kKeyEquals;
        case 188: return kKeyComma;
        case 189: return kKeyMinus;
        case 192: return kKeyGrave;
        default: return -1;
    }
}

// Going through the virtual key is what merges left and right modifiers and applies Num Lock. F5
// becomes 116 and then 59 + 4 = 63; either Ctrl becomes 17 and then 29.
int ScancodeToKeyNumber(int scancode, bool num_lock) {
    const int virtual_key = ScancodeToVirtualKey(scancode, num_lock);
    return virtual_key == 0 ? -1 : VirtualKeyToScanCode(virtual_key);
}
