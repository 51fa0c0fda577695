#pragma once
// The game's one window: borderless, covering the desktop, class and title "Karvonia". The
// display device makes it (CreateMainWindow); the platform's main loop hands every SDL event to
// MainWindowProc, which turns it into calls on the game object (GPlatformClient).
#include <cstdint>

struct SDL_Window;
union SDL_Event;
struct SDL_MouseMotionEvent;
class GPlatformClient;

// The main window; none until CreateMainWindow succeeds.
extern SDL_Window* MainWindowHandle;

// Names the window class (the X11 class and the application name are "Karvonia") and starts
// SDL's video subsystem, so that display modes can be read before the window exists. Safe to
// call more than once; false when the video subsystem cannot start.
bool RegisterMainWindowClass();

// Makes the main window when there is none: title "Karvonia", borderless, at 0, 0 with the
// desktop size, shown and raised. 1 on success (or when it exists already), 0 on failure.
int CreateMainWindow();
// Destroys the main window (program tear-down and tests); MainWindowHandle becomes none.
void DestroyMainWindow();

// Window state for the platform. Under the dummy or offscreen video driver an existing window
// counts as active, so headless ticks paint. No window: not active, not minimised.
bool IsMainWindowActive();
bool IsMainWindowMinimised();
void MinimiseMainWindow();
// Restores, shows and raises the window (it already has the screen size).
void ShowMainWindowMaximised();

// One SDL event from the main loop: handled only while there is a main window and the
// platform has a game object; otherwise dropped.
void MainWindowProc(const SDL_Event& event);
// The event table: activation, close, keys, characters, mouse motion, buttons and wheel.
// Input events are taken only while the window is active.
void HandleWindowMessage(GPlatformClient& game, const SDL_Event& event);

// The button messages' bookkeeping, also for scripted input; button 0 left, 1 right, 2 middle,
// others nothing. A press of a button already down, or while another is held, marks the
// button's key-table entry but sends no down event; a release of a button that is up sends
// nothing.
void PressMouseButton(GPlatformClient& game, int button);
void ReleaseMouseButton(GPlatformClient& game, int button);
void DoubleClickMouseButton(GPlatformClient& game, int button);
// Mouse motion: the pointer's position in the window; only a grabbed pointer (SDL's relative
// mode, which reports no position of its own) moves the cursor by its deltas.
void SendMouseMotion(GPlatformClient& game, const SDL_MouseMotionEvent& motion, bool grabbed);

// The Windows virtual-key code that an SDL scancode's key reports, keypad keys included: with
// Num Lock off the keypad digits are the cursor keys, keypad Enter is Enter; 0 for none.
int ScancodeToVirtualKey(int scancode, bool num_lock);
// The key number (DirectInput key code) of a virtual key; -1 for keys without one.
int VirtualKeyToScanCode(int virtual_key);
// Both steps; -1 for keys without a key number.
int ScancodeToKeyNumber(int scancode, bool num_lock);
