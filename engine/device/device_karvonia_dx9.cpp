/*
 * Shows the game's 16-bit picture through the presenter and, if one is set, passes the same pixels
 * to a sink. ApplyMode rebuilds the presenter on a screen change and resets the device's own
 * frame, while the present calls only use what it left behind. A back surface of exactly the game
 * size bypasses that frame; other sizes are copied into it by the base class. Failure to build the
 * presenter is remembered in a flag, because ApplyMode returns nothing.
 */
#include "engine/device/device_karvonia_dx9.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "engine/base/cp1251.h"
#include "engine/platform/main_window.h"
#include "engine/platform/platform.h"
#include "engine/surface/surface_kl.h"

GDeviceKarvoniaDX9::GDeviceKarvoniaDX9(void* instance, const PRESENT_OPTIONS& options)
    : GDeviceWindows(instance), options_(options) {}

// The presentation is released here, while the window still has the mode it was built for; the
// base destructor may change the monitor's mode afterwards.
GDeviceKarvoniaDX9::~GDeviceKarvoniaDX9() {
    if (CurrentDevice == this) CurrentDevice = nullptr;
    game_width_ = 0;
    game_height_ = 0;
    ReleaseDirect3D();
}

bool GDeviceKarvoniaDX9::Init() {
    // The base Init calls this class's ApplyMode and answers true whatever happened there, so the
    // flag it leaves decides the result.
    const bool made = GDeviceWindows::Init();
    return made && !presentation_failed_;
}

void GDeviceKarvoniaDX9::Close() {
    GDevice::Close();
    ReleaseDirect3D();
}

void GDeviceKarvoniaDX9::ReleaseDirect3D() { presenter_.Release(); }

void GDeviceKarvoniaDX9::GetDefaultMode(DISPLAY_MODE& mode) { mode = {800, 600, 32}; }

void GDeviceKarvoniaDX9::GetMinModeSize(int& width, int& height) {
    width = 800;
    height = 600;
}

void GDeviceKarvoniaDX9::GetScreenRect(G_RECT& rect) {
    // Without a window the game size serves as the screen, so ScreenToGame still has a rectangle
    // to fit into.
    if (MainWindowHandle == nullptr) {
        GDevice::GetScreenRect(rect);
        return;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(MainWindowHandle, &width, &height);
    rect = {0, 0, width, height};
}

void GDeviceKarvoniaDX9::ApplyMode(bool screen_changed, bool game_changed) {
    // The monitor and window change first, so the presenter is created on the window in its final
    // mode.
    GDeviceWindows::ApplyMode(screen_changed, game_changed);
    if (screen_changed) {
        ReleaseDirect3D();
        presentation_failed_ = false;
        // With SinkOnly no presenter is created, and that does not count as a failure.
        if (options_.path != PresentPath::SinkOnly &&
            !presenter_.Create(MainWindowHandle, options_.path, options_.attempts,
                               options_.retry_delay_ms, options_.texture))
            ReportFailure();
    }
    if (!screen_changed && !game_changed) return;
    KeepPointerOnPicture();
    const size_t size = game_width_ > 0 && game_height_ > 0
                            ? size_t(game_width_) * size_t(game_height_)
                            : 0;
    // Zeroed on a screen change as well, even when the game size stays the same.
    frame_.assign(size, 0);
    presenter_.ClearScreen();
}

void GDeviceKarvoniaDX9::KeepPointerOnPicture() {
    if (MainWindowHandle == nullptr) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(MainWindowHandle, &width, &height);
    // The system pointer stops at the picture's edge, where the game's cursor stops.
    const FRAME_FIT fit = FitFrame(game_width_, game_height_, width, height);
    const SDL_Rect rect{fit.left, fit.top, fit.width, fit.height};
    // An empty fit passes null, which lifts the confinement instead of trapping the pointer in an
    // empty rectangle.
    SDL_SetWindowMouseRect(MainWindowHandle, fit.width > 0 && fit.height > 0 ? &rect : nullptr);
}

void GDeviceKarvoniaDX9::ReportFailure() {
    // Set first, so Init reports the failure even when the message box is skipped below.
    presentation_failed_ = true;
    // A game that cannot show anything ends instead of running blind.
    if (CurrentPlatform) CurrentPlatform->QuitLoop();
    const char* driver = SDL_GetCurrentVideoDriver();
    // Nobody could answer a message box without a display.
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return;
    const std::string title = kl::Cp1251ToUtf8("Ошибка программы"_cp.view());
    const std::string text =
        kl::Cp1251ToUtf8("Не удалось создать устройство вывода изображения"_cp.view());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), MainWindowHandle);
}

bool GDeviceKarvoniaDX9::LockFrame(FRAME_LOCK& lock) {
    lock = {};
    if (game_width_ <= 0 || game_height_ <= 0) return false;
    const size_t size = size_t(game_width_) * size_t(game_height_);
    // Pointers from an earlier lock do not survive this, as assign may move the pixels. The pitch
    // is in bytes: a width of 800 gives 1600, which the base PresentSurface recognises as 16-bit.
    if (frame_.size() != size) frame_.assign(size, 0);
    lock = {frame_.data(), game_width_ * 2, game_width_, game_height_};
    return true;
}

void GDeviceKarvoniaDX9::UnlockFrame() {}

void GDeviceKarvoniaDX9::Present() {
    // After Close the game size is 0, so a late call shows nothing.
    if (game_width_ <= 0 || game_height_ <= 0 ||
        frame_.size() != size_t(game_width_) * size_t(game_height_))
        return;
    if (options_.sink) options_.sink->OnFrame(frame_.data(), game_width_, game_height_,
                                              game_width_ * 2);
    presenter_.Present(frame_.data(), game_width_, game_height_, game_width_ * 2);
}

bool GDeviceKarvoniaDX9::PresentSurface(GSurface* back) {
    const uint16_t* pixels = back ? back->GetPixels() : nullptr;
    // A null surface, one without pixels or one of another size goes to the base version, which
    // copies the common part or answers false.
    if (!pixels || game_width_ <= 0 || back->GetWidth() != game_width_ ||
        back->GetHeight() != game_height_)
        return GDevice::PresentSurface(back);
    if (options_.sink) options_.sink->OnFrame(pixels, game_width_, game_height_, game_width_ * 2);
    presenter_.Present(pixels, game_width_, game_height_, game_width_ * 2);
    return true;
}

GSurface* GDeviceKarvoniaDX9::CreateSurface() { return new GSurfaceKL; }

bool GDeviceKarvoniaDX9::IsDeviceLost() { return presenter_.IsLost(); }

void GDeviceKarvoniaDX9::SwitchToDesktopMode() {
    // The release must come second: the base call can reach ApplyMode, which would build a new
    // presentation. RestoreGameMode builds it again through ApplyMode(true, true).
    GDevice::SwitchToDesktopMode();
    ReleaseDirect3D();
}
