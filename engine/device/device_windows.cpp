/*
 * Connects the device to SDL's window and monitor modes. Init makes sure the main window exists
 * before the base Init runs, since both the display queries and ApplyMode depend on it. Modes read
 * from SDL pass through AddMode, which drops unsuitable ones and repeats. ApplyMode moves the
 * monitor to the screen size already stored in the device, and the destructor uses it to return to
 * the desktop.
 */
#include "engine/device/device_windows.h"

#include <SDL.h>

#include "engine/platform/main_window.h"
#include "engine/platform/platform.h"

namespace {

// Windows reports 32 for the usual 8:8:8 modes, which SDL calls 24 bits in 4 bytes.
int BitsOf(Uint32 format) { return SDL_BYTESPERPIXEL(format) * 8; }

}  // namespace

GDeviceWindows::GDeviceWindows(void* instance) : instance_(instance) {
    RegisterMainWindowClass();
}

// A desktop width of 0 means no desktop mode was recorded, so there is nothing to return to.
GDeviceWindows::~GDeviceWindows() {
    // Only the monitor is put back; a game size change would call into a game going away.
    if (desktop_.width == 0 ||
        (screen_width_ == desktop_.width && screen_height_ == desktop_.height))
        return;
    screen_width_ = desktop_.width;
    screen_height_ = desktop_.height;
    GDeviceWindows::ApplyMode(true, false);
}

bool GDeviceWindows::Init() {
    if (MainWindowHandle == nullptr && CreateMainWindow() == 0) return false;
    return GDevice::Init();
}

void GDeviceWindows::ShowCursor() { SDL_ShowCursor(SDL_ENABLE); }

void GDeviceWindows::HideCursor() { SDL_ShowCursor(SDL_DISABLE); }

int GDeviceWindows::GetDisplayIndex() {
    const int index = MainWindowHandle ? SDL_GetWindowDisplayIndex(MainWindowHandle) : 0;
    // SDL answers a negative index on failure; the first display is used then.
    return index < 0 ? 0 : index;
}

void GDeviceWindows::EnumerateModes() {
    // Runs only while the list is empty, so an enumeration that found nothing is repeated by the
    // next SetMode. A negative count from SDL skips the loop.
    if (mode_count_ != 0) return;
    const int display = GetDisplayIndex();
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) == 0)
            AddMode({mode.w, mode.h, BitsOf(mode.format)});
    }
}

void GDeviceWindows::GetDesktopMode(DISPLAY_MODE& mode) {
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(GetDisplayIndex(), &desktop) != 0) {
        mode = {};
        return;
    }
    mode = {desktop.w, desktop.h, BitsOf(desktop.format)};
}

void GDeviceWindows::ApplyMode(bool screen_changed, bool /*game_changed*/) {
    if (!screen_changed || MainWindowHandle == nullptr) return;
    const int display = GetDisplayIndex();
    SDL_DisplayMode current;
    // A monitor already at the wanted size is left alone, and so are the window's position and
    // size.
    if (SDL_GetCurrentDisplayMode(display, &current) == 0 && current.w == screen_width_ &&
        current.h == screen_height_)
        return;
    if (screen_width_ == desktop_.width && screen_height_ == desktop_.height) {
        // Back to the desktop: leaving the exclusive mode restores it.
        SDL_SetWindowFullscreen(MainWindowHandle, 0);
    } else {
        SDL_DisplayMode wanted{SDL_PIXELFORMAT_RGB888, screen_width_, screen_height_, 0, nullptr};
        SDL_DisplayMode closest;
        // Without a usable match the monitor stays as it is. Otherwise the mode is set before
        // fullscreen is entered, so that the window enters with it.
        if (SDL_GetClosestDisplayMode(display, &wanted, &closest) == nullptr) return;
        SDL_SetWindowDisplayMode(MainWindowHandle, &closest);
        SDL_SetWindowFullscreen(MainWindowHandle, SDL_WINDOW_FULLSCREEN);
    }
    if (CurrentPlatform == nullptr) return;
    if (CurrentPlatform->IsActive()) {
        SDL_SetWindowPosition(MainWindowHandle, 0, 0);
        SDL_SetWindowSize(MainWindowHandle, screen_width_, screen_height_);
        CurrentPlatform->ShowMaximised();
    } else {
        CurrentPlatform->Minimise();
    }
}
