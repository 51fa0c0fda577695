#pragma once
// GDeviceKarvoniaDX9 (and its PRESENT_OPTIONS): the game's display device; no Direct3D, it runs
// on SDL's renderer (or the window surface). Each frame is drawn into the device's own 16-bit
// frame (LockFrame), which Present shows in the main window through GFramePresenter, fitted and
// centred, and hands to the frame sink when there is one.
#include <vector>

#include "engine/device/device_windows.h"
#include "engine/device/frame_presenter.h"
#include "engine/device/frame_sink.h"

struct PRESENT_OPTIONS {
    PresentPath path = PresentPath::Automatic;
    FrameTexture texture = FrameTexture::Automatic;  // the renderer path's texture
    // Receives every presented frame as well (not owned); with SinkOnly it is the only output.
    GFrameSink* sink = nullptr;
    // Building the presentation is tried this often, retry_delay_ms apart, before it gives up.
    int attempts = 5;
    int retry_delay_ms = 300;
};

class GDeviceKarvoniaDX9 : public GDeviceWindows {
public:
    explicit GDeviceKarvoniaDX9(void* instance = nullptr, const PRESENT_OPTIONS& options = {});
    ~GDeviceKarvoniaDX9() override;

    // False also when the presentation could not be built (after the "Ошибка программы"
    // message box).
    bool Init() override;
    void Close() override;
    void GetDefaultMode(DISPLAY_MODE& mode) override;
    // Rebuilds the presentation when the screen changed; a new game size gets a black frame.
    void ApplyMode(bool screen_changed, bool game_changed) override;
    void GetMinModeSize(int& width, int& height) override;
    // The main window's client rectangle.
    void GetScreenRect(G_RECT& rect) override;
    void Present() override;
    // A back surface of the game size goes to the sink and the screen as it is, without the
    // copy into the device's frame (which keeps what it held); any other through the frame.
    bool PresentSurface(GSurface* back) override;
    GSurface* CreateSurface() override;
    // The device's own frame: game width x height, pitch 2 x width.
    bool LockFrame(FRAME_LOCK& lock) override;
    void UnlockFrame() override;
    // True after the renderer reported lost textures or a lost device; GDevice::Init rebuilds.
    bool IsDeviceLost() override;
    void SwitchToDesktopMode() override;

    // Releases the presentation: SDL's renderer and its texture (or the window surface).
    void ReleaseDirect3D();
    bool IsPresentationFailed() const { return presentation_failed_; }
    GFramePresenter& GetPresenter() { return presenter_; }
    const PRESENT_OPTIONS& GetOptions() const { return options_; }

private:
    void ReportFailure();
    void KeepPointerOnPicture();

    PRESENT_OPTIONS options_;
    GFramePresenter presenter_;
    std::vector<uint16_t> frame_;
    bool presentation_failed_ = false;
};
