/*
 * Checks how SDL input becomes calls on a game object. Two table tests cover the key lookups, by
 * virtual key and by scancode, which have to agree on the letters. The fixture tests then
 * hand-build events, pass most of them straight to HandleWindowMessage without SDL's queue, and
 * compare the ordered call list that FakeGame records with an exact expected list, so an extra,
 * missing or reordered call fails. The game's keys and buttons fields show the state left behind
 * between calls. Input also depends on a live main window, and MainWindowProc on a living platform
 * that has a game.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/platform_windows.h"
#include "fake_game.h"
#include "sdl_test_env.h"

namespace {

// Every virtual key the game knows and its key number; every other key has none.
TEST(KeyNumbers, VirtualKeysHaveTheirDirectInputCodes) {
    struct Case {
        int virtual_key;
        int key;
    };
    const Case kCases[] = {
        {8, 14},    {9, 15},    {13, 28},   {16, 42},   {17, 29},   {18, 56},   {27, 1},    {32, 57},
        {35, 207},  {36, 199},  {37, 203},  {38, 200},  {39, 205},  {40, 208},  {44, 183},  {46, 211},
        {48, 11},   {49, 2},    {50, 3},    {51, 4},    {52, 5},    {53, 6},    {54, 7},    {55, 8},
        {56, 9},    {57, 10},   {'A', 30},  {'B', 48},  {'C', 46},  {'D', 32},  {'E', 18},  {'F', 33},
        {'G', 34},  {'H', 35},  {'I', 23},  {'J', 36},  {'K', 37},  {'L', 38},  {'M', 50},  {'N', 49},
        {'O', 24},  {'P', 25},  {'Q', 16},  {'R', 19},  {'S', 31},  {'T', 20},  {'U', 22},  {'V', 47},
        {'W', 17},  {'X', 45},  {'Y', 21},  {'Z', 44},  {112, 59},  {113, 60},  {114, 61},  {115, 62},
        {116, 63},  {117, 64},  {118, 65},  {119, 66},  {120, 67},  {121, 68},  {122, 87},  {123, 88},
        {187, 13},  {188, 51},  {189, 12},  {192, 41},
    };
    // The table proves the listed keys; the count proves the rest. If the scan over 0 to 255 finds
    // more numbered keys than the table has rows, some unlisted key has gained a number. This
    // works only while no virtual key appears twice in the table.
    int known = 0;
    for (const Case& c : kCases) {
        EXPECT_EQ(VirtualKeyToScanCode(c.virtual_key), c.key) << "virtual key " << c.virtual_key;
        ++known;
    }
    int with_number = 0;
    // A key without a number gives a negative result, and the comparison adds 0 or 1 to the count.
    for (int vk = 0; vk < 256; ++vk) with_number += VirtualKeyToScanCode(vk) >= 0;
    EXPECT_EQ(with_number, known);
}

TEST(KeyNumbers, ScancodesIncludingKeypadAndExtendedKeys) {
    struct Case {
        // Num Lock is part of the case because it changes the answer for keypad digits:
        // SDL_SCANCODE_KP_8 gives 200 without it and -1 with it.
        SDL_Scancode scancode;
        bool num_lock;
        int key;
    };
    const Case kCases[] = {
        {SDL_SCANCODE_ESCAPE, false, 1},      {SDL_SCANCODE_1, false, 2},         {SDL_SCANCODE_0, false, 11},
        {SDL_SCANCODE_MINUS, false, 12},      {SDL_SCANCODE_EQUALS, false, 13},   {SDL_SCANCODE_BACKSPACE, false, 14},
        {SDL_SCANCODE_TAB, false, 15},        {SDL_SCANCODE_Q, false, 16},        {SDL_SCANCODE_RETURN, false, 28},
        {SDL_SCANCODE_LCTRL, false, 29},      {SDL_SCANCODE_A, false, 30},        {SDL_SCANCODE_GRAVE, false, 41},
        {SDL_SCANCODE_LSHIFT, false, 42},     {SDL_SCANCODE_Z, false, 44},        {SDL_SCANCODE_COMMA, false, 51},
        {SDL_SCANCODE_LALT, false, 56},       {SDL_SCANCODE_SPACE, false, 57},    {SDL_SCANCODE_F1, false, 59},
        {SDL_SCANCODE_F10, false, 68},        {SDL_SCANCODE_F11, false, 87},      {SDL_SCANCODE_F12, false, 88},
        {SDL_SCANCODE_PRINTSCREEN, false, 183}, {SDL_SCANCODE_HOME, false, 199},  {SDL_SCANCODE_UP, false, 200},
        {SDL_SCANCODE_LEFT, false, 203},      {SDL_SCANCODE_RIGHT, false, 205},   {SDL_SCANCODE_END, false, 207},
        {SDL_SCANCODE_DOWN, false, 208},      {SDL_SCANCODE_DELETE, false, 211},
        // Both keys of a pair give the left one's number.
        {SDL_SCANCODE_RCTRL, false, 29},      {SDL_SCANCODE_RSHIFT, false, 42},   {SDL_SCANCODE_RALT, false, 56},
        // The keypad: Enter is Enter; without Num Lock the digits are the cursor keys.
        {SDL_SCANCODE_KP_ENTER, true, 28},    {SDL_SCANCODE_KP_8, false, 200},    {SDL_SCANCODE_KP_2, false, 208},
        {SDL_SCANCODE_KP_4, false, 203},      {SDL_SCANCODE_KP_6, false, 205},    {SDL_SCANCODE_KP_7, false, 199},
        {SDL_SCANCODE_KP_1, false, 207},      {SDL_SCANCODE_KP_PERIOD, false, 211},
        {SDL_SCANCODE_KP_8, true, -1},        {SDL_SCANCODE_KP_0, false, -1},     {SDL_SCANCODE_KP_5, false, -1},
        {SDL_SCANCODE_KP_MINUS, false, -1},   {SDL_SCANCODE_KP_PLUS, false, -1},
        // Keys without a number.
        {SDL_SCANCODE_INSERT, false, -1},     {SDL_SCANCODE_PAGEUP, false, -1},   {SDL_SCANCODE_PAGEDOWN, false, -1},
        {SDL_SCANCODE_PAUSE, false, -1},      {SDL_SCANCODE_LGUI, false, -1},     {SDL_SCANCODE_CAPSLOCK, false, -1},
        {SDL_SCANCODE_PERIOD, false, -1},     {SDL_SCANCODE_F13, false, -1},      {SDL_SCANCODE_UNKNOWN, false, -1},
    };
    // After the table, the letter loop ties both lookups together: for i = 0, SDL_SCANCODE_A and
    // 'A' must both give 30. It relies on SDL numbering its letter scancodes consecutively from A
    // to Z.
    for (const Case& c : kCases)
        EXPECT_EQ(ScancodeToKeyNumber(c.scancode, c.num_lock), c.key)
            << SDL_GetScancodeName(c.scancode) << " num lock " << c.num_lock;
    // Every letter's scancode reaches its letter's number.
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(ScancodeToKeyNumber(SDL_SCANCODE_A + i, false), VirtualKeyToScanCode('A' + i));
}

class WindowEventsTest : public WindowTest {
protected:
    FakeGame game;

    void Send(const SDL_Event& event) { HandleWindowMessage(game, event); }
    void Send(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& event : events) Send(event);
    }
};

// The last Button argument is the click count. A press with count 2 arrives as one double call in
// place of a down, and its release sends nothing, so the game sees four calls for four events, one
// of them the repeat reset after the first press.
TEST_F(WindowEventsTest, DoubleClickGivesDownUpDoubleAndNoSecondUp) {
    Send({Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2)});
    EXPECT_EQ(game.calls, (std::vector<std::string>{"left down 0", "reset repeat", "left up 0", "left double"}));
    // The silent second release must still clear the key entry and the button mask, or the left
    // button would look held after the double click.
    EXPECT_EQ(game.keys[238], 0);
    EXPECT_EQ(game.buttons, 0);
}

// While the left button is held, a right press makes no call and adds no bit to the mask, yet its
// key entry becomes 1. Its release is still reported.
TEST_F(WindowEventsTest, ASecondButtonWhileOneIsHeldOnlyMarksItsKey) {
    game.buttons = 0x10;  // Ctrl held
    Send({Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT)});
    EXPECT_EQ(game.keys[239], 1);
    // 0x11 is the Ctrl bit 0x10 plus the left button's bit 0x01; the right button has added
    // nothing.
    EXPECT_EQ(game.buttons, 0x11);
    Send(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT));
    Send(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    // The number after each button call is 16, the Ctrl bit alone, even for the right release that
    // happens while left is still held. That release is followed by a repeat reset, while the
    // final left release is not.
    EXPECT_EQ(game.calls, (std::vector<std::string>{"left down 16", "reset repeat", "right up 16", "reset repeat",
                                                    "left up 16"}));
    // Releasing the buttons must leave the Ctrl bit that was there before them.
    EXPECT_EQ(game.buttons, 0x10);
}

// A second middle press without a release between is swallowed, and the X1 button makes no call. A
// click count of 4 counts as a double just as 2 does.
TEST_F(WindowEventsTest, MiddleButtonAndOtherButtons) {
    Send({Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 4)});
    EXPECT_EQ(game.calls, (std::vector<std::string>{"middle down 0", "reset repeat", "middle up 0", "right double"}));
}

// A notch toward the user is -120 seen as an unsigned 16-bit number: 65536 - 120 = 65416. A
// flipped wheel has its sign reversed, so y = 1 also gives 65416, and purely sideways movement
// makes no call.
TEST_F(WindowEventsTest, WheelNotchesAre120AwayAnd65416Toward) {
    SDL_Event away{}, toward{}, flipped{}, sideways{};
    away.type = toward.type = flipped.type = sideways.type = SDL_MOUSEWHEEL;
    away.wheel.y = 1;
    toward.wheel.y = -1;
    flipped.wheel.y = 1;
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    sideways.wheel.x = 1;
    Send({away, toward, flipped, sideways});
    EXPECT_EQ(game.calls, (std::vector<std::string>{"wheel 120", "wheel 65416", "wheel 65416"}));
}

// Five events go in and six calls come out: the keypad 4 with Num Lock on sends nothing, and the
// text event splits into one call per character. Motion outside a grab reports the position 40 30
// and ignores the deltas.
TEST_F(WindowEventsTest, KeysMotionAndTextReachTheGame) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 40;
    motion.motion.y = 30;
    motion.motion.xrel = 5;
    motion.motion.yrel = -3;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Text arrives as UTF-8 and leaves as code page 1251 numbers: "a" is 97, the Cyrillic letter
    // 198 and the euro sign 136. A character the code page lacks is dropped without a substitute.
    std::strcpy(text.text.text, "aЖ€\xE2\x98\x83");  // the snowman is not in the code page
    Send({Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT), Key(SDL_KEYDOWN, SDL_SCANCODE_KP_4, KMOD_NUM),
          Key(SDL_KEYUP, SDL_SCANCODE_LEFT), motion, text});
    EXPECT_EQ(game.calls, (std::vector<std::string>{"key down 203 0", "key up 203", "point 40 30", "char 97 0 0",
                                                    "char 198 0 0", "char 136 0 0"}));
}

// Focus changes become activate calls, and an expose event makes no call. Closing the window and
// SDL's own quit event each ask the game to quit.
TEST_F(WindowEventsTest, ActivationAndClose) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Send({Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_EXPOSED),
          Window(SDL_WINDOWEVENT_CLOSE), quit});
    EXPECT_EQ(game.calls, (std::vector<std::string>{"activate 0 0", "activate 1 0", "quit", "quit"}));
}

// Without a window, events are dropped before they touch the game's state, so the left button's
// key entry stays 0 as well.
TEST_F(WindowEventsTest, NoInputWithoutAnActiveWindow) {
    DestroyMainWindow();
    EXPECT_FALSE(IsMainWindowActive());
    Send({Key(SDL_KEYDOWN, SDL_SCANCODE_A), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)});
    EXPECT_TRUE(game.calls.empty());
    EXPECT_EQ(game.keys[238], 0);
}

// MainWindowProc takes no game argument and reaches one through the living platform. The first key
// press therefore goes nowhere, and the same press arrives once the platform exists.
TEST_F(WindowEventsTest, MainWindowProcNeedsAPlatformWithAGame) {
    MainWindowProc(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
    EXPECT_TRUE(game.calls.empty());
    // Declared before the platform so that it is destroyed after it, since the platform is given
    // its address.
    GManualTickClock clock;
    GPlatformWindows platform(&game, "Karvonia", "/tmp", &clock);
    MainWindowProc(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
    EXPECT_EQ(game.calls, (std::vector<std::string>{"key down 30 0"}));
}

TEST_F(WindowEventsTest, TheWindowIsNamedKarvoniaAndCoversTheDesktop) {
    ASSERT_NE(MainWindowHandle, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(MainWindowHandle), "Karvonia");
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(MainWindowHandle, &w, &h);
    EXPECT_EQ(w, desktop.w);
    EXPECT_EQ(h, desktop.h);
    EXPECT_TRUE(SDL_GetWindowFlags(MainWindowHandle) & SDL_WINDOW_BORDERLESS);
    // Asking again while the window exists still reports success with 1.
    EXPECT_EQ(CreateMainWindow(), 1);  // one window only
}

// Absolute pointers (tablets, remote desktops, injected input) report positions only, which
// SDL's relative mode drops: the window never asks for it, and the pointer's position moves the
// cursor. Only a grabbed pointer's motion arrives as deltas.
TEST_F(WindowEventsTest, MotionGivesThePointersPositionAndAGrabbedPointersDeltas) {
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);  // the game draws its own
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 300;
    motion.motion.y = 200;
    motion.motion.xrel = 7;
    motion.motion.yrel = 0;
    SDL_Event still = motion;  // a grabbed pointer that did not move
    still.motion.xrel = 0;
    // The same motion is tried both ways: through the normal path it gives the point 300 200, and
    // as grabbed motion the delta 7 0. A grabbed motion with zero deltas makes no call, but an
    // ungrabbed one still reports its position, which accounts for three calls from four events.
    Send({motion});
    SendMouseMotion(game, motion.motion, true);
    SendMouseMotion(game, still.motion, true);
    SendMouseMotion(game, still.motion, false);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"point 300 200", "move 7 0", "point 300 200"}));
}

// With Num Lock on, keypad 8 has no number, so translating the release afresh would lose it and
// leave key 200 held. The release has to use the number remembered from the press.
TEST_F(WindowEventsTest, AKeypadKeyReleasedAfterNumLockChangedReleasesTheKeyItPressed) {
    Send({Key(SDL_KEYDOWN, SDL_SCANCODE_KP_8), Key(SDL_KEYUP, SDL_SCANCODE_KP_8, KMOD_NUM)});
    EXPECT_EQ(game.calls, (std::vector<std::string>{"key down 200 0", "key up 200"}));
    // Pressed as a key without a number, its release sends nothing either.
    game.calls.clear();
    // The opposite change: translated afresh, this release would give 200 for a key the game never
    // saw pressed. The keypad 4 pair then shows that later keys work normally.
    Send({Key(SDL_KEYDOWN, SDL_SCANCODE_KP_8, KMOD_NUM), Key(SDL_KEYUP, SDL_SCANCODE_KP_8),
          Key(SDL_KEYDOWN, SDL_SCANCODE_KP_4), Key(SDL_KEYUP, SDL_SCANCODE_KP_4)});
    EXPECT_EQ(game.calls, (std::vector<std::string>{"key down 203 0", "key up 203"}));
}

}  // namespace
