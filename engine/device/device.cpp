/*
 * Holds what display devices share: the game and screen sizes, the mode list, and the registries
 * of surfaces, cursors and fonts. A mode change writes the sizes first, then has ApplyMode fit the
 * monitor and presentation to them, and tells the client of a new game size last. Init publishes
 * the device through the global pointers that other code draws and allocates through.
 * SwitchToDesktopMode saves all four sizes, and RestoreGameMode rebuilds from them.
 */
#include "engine/device/device.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/device/frame_fit.h"

GDevice* CurrentDevice = nullptr;
GDeviceClient* CurrentDeviceClient = nullptr;

GDevice::GDevice() = default;

// Each global is cleared only if it still points here, so another device that has taken over stays
// current. The loop ends because each DeleteSurface call removes one entry. Cursor records are
// freed without touching their surfaces, which the registry has already deleted.
GDevice::~GDevice() {
    if (CurrentDevice == this) CurrentDevice = nullptr;
    if (CurrentSurfaceProvider == this) CurrentSurfaceProvider = nullptr;
    if (CurrentFontList == &fonts_) CurrentFontList = nullptr;
    while (!surfaces_.empty()) DeleteSurface(surfaces_.back());
    for (IMAGE_HOTSPOT* cursor : cursors_) delete cursor;
    cursors_.clear();
}

bool GDevice::Init() {
    // Read before Close, which zeroes both. If SetMode chose 800x600 on a 1920x1080 desktop,
    // another Init keeps 800x600; after a separate Close the kept size is 0, so the desktop size
    // is used again.
    const int kept_width = game_width_;
    const int kept_height = game_height_;
    const bool again = initialised_once_;
    Close();
    CurrentDevice = this;
    CurrentSurfaceProvider = this;
    CurrentFontList = &fonts_;
    DISPLAY_MODE current;
    GetDesktopMode(current);
    if (desktop_.width == 0) desktop_ = current;
    screen_width_ = current.width;
    screen_height_ = current.height;
    if (again && kept_width > 0 && kept_height > 0) {
        game_width_ = kept_width;
        game_height_ = kept_height;
    } else {
        game_width_ = current.width;
        game_height_ = current.height;
    }
    initialised_once_ = true;
    // Both flags are set because Close may have released the presentation although no size
    // changed. The return value does not reflect what ApplyMode met, so a derived Init must check
    // for failure itself.
    ApplyMode(true, true);
    return true;
}

bool GDevice::PresentSurface(GSurface* back) {
    if (!back) return false;
    FRAME_LOCK lock;
    if (!LockFrame(lock) || !lock.pixels) return false;
    const int width = std::min(lock.width, back->GetWidth());
    const int height = std::min(lock.height, back->GetHeight());
    // The pitch in bytes reveals the pixel size: an 800 pixel wide 16-bit frame has 1600, below 4
    // * 800 = 3200, and takes the 16-bit copy.
    if (lock.pitch < 4 * GetWidth()) {
        if (width == back->GetWidth() && height == back->GetHeight()) {
            back->CopyToBuffer(lock.pixels, lock.pitch);
        } else if (const uint16_t* source = back->GetPixels()) {
            // Sizes that disagree (between a lost device and the next resize): the common part.
            for (int row = 0; row < height; ++row) {
                std::memcpy(reinterpret_cast<uint8_t*>(lock.pixels) + size_t(row) * lock.pitch,
                            source + size_t(row) * back->GetWidth(),
                            size_t(width) * sizeof(uint16_t));
            }
        }
    } else {
        back->CopyToBuffer32(lock.pixels, lock.pitch);
    }
    UnlockFrame();
    Present();
    return true;
}

void GDevice::Close() {
    if (CurrentDevice == this) CurrentDevice = nullptr;
    game_width_ = 0;
    game_height_ = 0;
}

bool GDevice::SetMode(const DISPLAY_MODE& mode) {
    if (mode_count_ == 0) EnumerateModes();
    if (screen_switching_) {
        DISPLAY_MODE* end = modes_ + mode_count_;
        if (std::find(modes_, end, mode) == end) return false;
    }
    // Compared before the sizes are overwritten, or no change would be seen. Going from 1024x768
    // to 800x600 with switching off sets only game_changed, giving ApplyMode(false, true).
    const bool game_changed = mode.width != game_width_ || mode.height != game_height_;
    game_width_ = mode.width;
    game_height_ = mode.height;
    bool screen_changed = false;
    if (screen_switching_) {
        screen_changed = mode.width != screen_width_ || mode.height != screen_height_;
        screen_width_ = game_width_;
        screen_height_ = game_height_;
    }
    if (screen_changed || game_changed) {
        ApplyMode(screen_changed, game_changed);
        // Told after ApplyMode, so the client resizes its back surface when the device already has
        // the new size.
        if (game_changed && CurrentDeviceClient)
            CurrentDeviceClient->OnResize(game_width_, game_height_);
    }
    return true;
}

bool GDevice::IsModeAllowed(const DISPLAY_MODE& mode) {
    // The limits come from virtual calls, so a derived minimum also filters what AddMode lists:
    // with 800x600 as the minimum, 640x480 is refused.
    int min_width = 0, min_height = 0, max_width = 0, max_height = 0;
    GetMinModeSize(min_width, min_height);
    GetMaxModeSize(max_width, max_height);
    return mode.bits == 32 && mode.width >= min_width && mode.width <= max_width &&
           mode.height >= min_height && mode.height <= max_height;
}

void GDevice::GetMinModeSize(int& width, int& height) {
    width = 0;
    height = 0;
}

void GDevice::GetMaxModeSize(int& width, int& height) {
    width = 100000;
    height = 100000;
}

void GDevice::GetScreenRect(G_RECT& rect) { rect = {0, 0, game_width_, game_height_}; }

void GDevice::ScreenToGame(int x, int y, float& game_x, float& game_y) {
    G_RECT screen{};
    GetScreenRect(screen);
    // With fit.left 240, fit.width 1440 and a game width of 800, x = 960 gives (960 - 240) * 800 /
    // 1440 = 400. An empty fit would divide by zero, so the position is then passed through
    // unscaled.
    const FRAME_FIT fit = FitFrame(game_width_, game_height_, screen.right - screen.left, screen.bottom - screen.top);
    if (fit.width <= 0 || fit.height <= 0) {
        game_x = static_cast<float>(x);
        game_y = static_cast<float>(y);
        return;
    }
    // The game pixel whose screen area holds the position: exact for a picture shown 1:1.
    game_x = static_cast<float>(int64_t(x - screen.left - fit.left) * game_width_ / fit.width);
    game_y = static_cast<float>(int64_t(y - screen.top - fit.top) * game_height_ / fit.height);
}

// Writes the saved sizes back without SetMode, so the mode list is not consulted, and sets both
// flags so that a released presentation is rebuilt even at an unchanged size. A saved screen width
// of 0 means there is nothing to restore, and only the cursor is hidden.
void GDevice::RestoreGameMode() {
    HideCursor();
    if (saved_screen_width_ == 0) return;
    game_width_ = saved_game_width_;
    game_height_ = saved_game_height_;
    screen_width_ = saved_screen_width_;
    screen_height_ = saved_screen_height_;
    ApplyMode(true, true);
    if (CurrentDeviceClient) CurrentDeviceClient->OnResize(game_width_, game_height_);
}

void GDevice::SwitchToDesktopMode() {
    ShowCursor();
    // Saved before SetMode overwrites them. A second call without a restore in between replaces
    // the game's sizes with whatever is current by then.
    saved_game_width_ = game_width_;
    saved_game_height_ = game_height_;
    saved_screen_width_ = screen_width_;
    saved_screen_height_ = screen_height_;
    SetMode(desktop_);
}

GSurface* GDevice::NewSurface() {
    GSurface* surface = CreateSurface();
    if (surface) surfaces_.push_back(surface);
    return surface;
}

bool GDevice::DeleteSurface(GSurface* surface) {
    // The pointer is only compared until it is found, so an unregistered one is refused without
    // being dereferenced.
    const auto it = std::find(surfaces_.begin(), surfaces_.end(), surface);
    if (surface == nullptr || it == surfaces_.end()) return false;
    surfaces_.erase(it);
    surface->Free();
    delete surface;
    return true;
}

bool GDevice::IsRegistered(const GSurface* surface) const {
    return surface && std::find(surfaces_.begin(), surfaces_.end(), surface) != surfaces_.end();
}

IMAGE_HOTSPOT* GDevice::AddCursor(GSurface* surface) {
    // Records are allocated one by one, so pointers handed out earlier stay valid when the vector
    // grows.
    cursors_.push_back(new IMAGE_HOTSPOT{surface, 0, 0});
    return cursors_.back();
}

int GDevice::AddFont(const void* picture, size_t picture_size, const char* description,
                     size_t description_size) {
    return fonts_.AddFont(picture, picture_size, description, description_size);
}

int GDevice::RegisterFont(const FONT_PICTURE& picture, std::string_view description) {
    return fonts_.RegisterFont(picture, description);
}

void GDevice::MeasureText(int font, const char* text, int& width, int& height) const {
    fonts_.MeasureText(font, text, width, height);
}

bool GDevice::AddMode(const DISPLAY_MODE& mode) {
    if (mode_count_ >= kMaxModes || !IsModeAllowed(mode)) return false;
    DISPLAY_MODE* end = modes_ + mode_count_;
    if (std::find(modes_, end, mode) != end) return false;
    modes_[mode_count_++] = mode;
    return true;
}
