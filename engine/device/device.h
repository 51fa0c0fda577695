#pragma once
// GDevice, the display device, and GDeviceClient, what it asks of the game object. The device
// knows the game size (the picture the game draws) and the screen size (the monitor's mode),
// keeps the list of usable display modes and the desktop mode, and owns every software surface
// (the surface registry), the bitmap fonts and the cursor records. GDeviceWindows
// (device_windows.h) adds the window and the display modes, GDeviceKarvoniaDX9
// (device_karvonia_dx9.h) the presentation.
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/device/display_mode.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface.h"

// What the device asks of the game object: GGame::OnResize after the game size changed (the
// back surface must follow it). The game object sets CurrentDeviceClient while it exists and
// clears it before it deletes the device (the device cannot see the game layer).
class GDeviceClient {
public:
    virtual void OnResize(int width, int height) = 0;

protected:
    ~GDeviceClient() = default;
};
extern GDeviceClient* CurrentDeviceClient;

class GDevice : public GSurfaceProvider {
public:
    static constexpr int kMaxModes = 200;

    GDevice();
    GDevice(const GDevice&) = delete;
    GDevice& operator=(const GDevice&) = delete;
    virtual ~GDevice();

    // Records the desktop mode once, sets the game and screen size to the desktop and builds
    // the presentation. A later Init (after a lost presentation) keeps the game size, so the
    // back surface keeps matching the frame.
    virtual bool Init();
    virtual void Close();
    virtual void ShowCursor() = 0;
    virtual void HideCursor() = 0;
    // With the screen-switching flag set the mode must be listed and the screen follows; clear,
    // only the game size changes. Calls ApplyMode and the client's OnResize when needed.
    virtual bool SetMode(const DISPLAY_MODE& mode);
    // 32 bits and within GetMinModeSize .. GetMaxModeSize.
    virtual bool IsModeAllowed(const DISPLAY_MODE& mode);
    virtual void EnumerateModes() = 0;
    virtual void GetDesktopMode(DISPLAY_MODE& mode) = 0;
    virtual void GetDefaultMode(DISPLAY_MODE& mode) = 0;
    virtual void ApplyMode(bool screen_changed, bool game_changed) = 0;
    virtual void GetMinModeSize(int& width, int& height);
    virtual void GetMaxModeSize(int& width, int& height);
    virtual void GetScreenRect(G_RECT& rect);
    // The picture position under a window position (GetScreenRect's pixels), with the picture
    // fitted into the screen rectangle as it is shown; outside the picture it lies beyond its
    // edges.
    void ScreenToGame(int x, int y, float& game_x, float& game_y);
    virtual void Present() = 0;
    virtual GSurface* CreateSurface() = 0;
    // Shows the finished back surface as the next frame; false when there is no frame to show
    // it in. This one copies it (the part both share) into the locked frame and presents that; a
    // device that can show the surface's pixels as they are skips the copy.
    virtual bool PresentSurface(GSurface* back);
    // False (and an empty lock) when there is no frame to draw into.
    virtual bool LockFrame(FRAME_LOCK& lock) = 0;
    virtual void UnlockFrame() = 0;
    virtual bool IsDeviceLost() = 0;
    virtual void RestoreGameMode();
    virtual void SwitchToDesktopMode();

    // Surface registry: a new registered surface without pixels (GSurface::Allocate sizes it);
    // DeleteSurface frees a registered one and answers false for any other.
    GSurface* NewSurface() override;
    bool DeleteSurface(GSurface* surface) override;
    bool IsRegistered(const GSurface* surface) const;
    int GetSurfaceCount() const { return static_cast<int>(surfaces_.size()); }

    // A new cursor record {surface, 0, 0}; the device frees the record, the registry the surface.
    IMAGE_HOTSPOT* AddCursor(GSurface* surface);
    int GetCursorCount() const { return static_cast<int>(cursors_.size()); }

    // Fonts: forwarded to the device's font list, which DrawText uses once the device is
    // initialised (CurrentFontList).
    int AddFont(const void* picture, size_t picture_size, const char* description,
                size_t description_size);
    int RegisterFont(const FONT_PICTURE& picture, std::string_view description);
    void MeasureText(int font, const char* text, int& width, int& height) const;
    GFontList& GetFontList() { return fonts_; }

    // Display modes: appends an allowed mode that is not listed yet (refresh rates are not
    // part of a mode); false when refused, listed already or the list is full.
    bool AddMode(const DISPLAY_MODE& mode);
    int GetModeCount() const { return mode_count_; }
    const DISPLAY_MODE& GetMode(int index) const { return modes_[index]; }

    int GetWidth() const { return game_width_; }
    int GetHeight() const { return game_height_; }
    int GetScreenWidth() const { return screen_width_; }
    int GetScreenHeight() const { return screen_height_; }
    bool GetScreenSwitching() const { return screen_switching_ != 0; }
    void SetScreenSwitching(bool on) { screen_switching_ = on ? 1 : 0; }
    // The desktop mode recorded by the first Init (width 0 = none yet).
    const DISPLAY_MODE& GetRecordedDesktopMode() const { return desktop_; }

protected:
    int game_width_ = 0;
    int game_height_ = 0;
    int screen_width_ = 0;
    int screen_height_ = 0;
    uint8_t screen_switching_ = 1;
    int mode_count_ = 0;
    DISPLAY_MODE modes_[kMaxModes];
    DISPLAY_MODE desktop_;
    int saved_game_width_ = 0;
    int saved_game_height_ = 0;
    int saved_screen_width_ = 0;
    int saved_screen_height_ = 0;
    GFontList fonts_;
    std::vector<GSurface*> surfaces_;
    std::vector<IMAGE_HOTSPOT*> cursors_;
    // Set by Init, so that a later Init knows the game size to keep.
    bool initialised_once_ = false;
};

// The display device while it is initialised (set by GDevice::Init, cleared by Close and the
// destructor).
extern GDevice* CurrentDevice;
