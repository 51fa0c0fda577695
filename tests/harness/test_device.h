#pragma once
// The display device of headless game tests: no window and no screen. The frame lives in
// memory; every Present hands it to a memory frame sink, so tests read back exactly what
// would have been shown, cursor included.
#include <functional>
#include <vector>

#include "engine/device/device.h"
#include "engine/device/frame_sink.h"

class GTestDevice : public GDevice {
public:
    explicit GTestDevice(int desktop_width = 1024, int desktop_height = 768)
        : desktop_width_(desktop_width), desktop_height_(desktop_height) {}
    ~GTestDevice() override;

    bool Init() override;
    void ShowCursor() override { cursor_visible_ = true; }
    void HideCursor() override { cursor_visible_ = false; }
    void EnumerateModes() override;
    void GetDesktopMode(DISPLAY_MODE& mode) override {
        mode = {desktop_width_, desktop_height_, 32};
    }
    void GetDefaultMode(DISPLAY_MODE& mode) override { mode = {800, 600, 32}; }
    void ApplyMode(bool screen_changed, bool game_changed) override;
    void Present() override;
    GSurface* CreateSurface() override;
    bool LockFrame(FRAME_LOCK& lock) override;
    void UnlockFrame() override { locked_ = false; }
    bool IsDeviceLost() override { return lost_; }

    // A lost device stays lost until the next Init.
    void SetLost(bool lost) { lost_ = lost; }
    bool IsCursorVisible() const { return cursor_visible_; }
    int GetInitCount() const { return init_count_; }
    int GetPresentCount() const { return present_count_; }
    bool IsLocked() const { return locked_; }
    const GMemoryFrameSink& GetSink() const { return sink_; }
    // Called after every presented frame (a test's look at frames shown inside one call).
    void SetPresentObserver(std::function<void(const GMemoryFrameSink&)> observer) { observer_ = std::move(observer); }

private:
    int desktop_width_;
    int desktop_height_;
    std::vector<uint16_t> frame_;
    GMemoryFrameSink sink_;
    std::function<void(const GMemoryFrameSink&)> observer_;
    bool cursor_visible_ = true;
    bool lost_ = false;
    bool locked_ = false;
    int init_count_ = 0;
    int present_count_ = 0;
};
