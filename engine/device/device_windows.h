#pragma once
// GDeviceWindows: the display device's window and display-mode side, on SDL's video subsystem:
// the main window (engine/platform/main_window.h), the list of display modes, the desktop mode
// and, only with the screen-switching flag set, changing the monitor's mode.
#include "engine/device/device.h"

class GDeviceWindows : public GDevice {
public:
    // The instance is kept for the interface's sake; nothing here needs one.
    explicit GDeviceWindows(void* instance = nullptr);
    ~GDeviceWindows() override;

    // Makes the main window first when there is none; false when it cannot be made.
    bool Init() override;
    void ShowCursor() override;
    void HideCursor() override;
    // The modes of the window's display, 32 bits and at least the minimum size, each once.
    void EnumerateModes() override;
    void GetDesktopMode(DISPLAY_MODE& mode) override;
    // Changes the monitor's mode when the screen size changed and differs from the current one.
    void ApplyMode(bool screen_changed, bool game_changed) override;

    void* GetInstance() const { return instance_; }

protected:
    // The display the main window is on (0 without a window).
    static int GetDisplayIndex();

private:
    void* instance_ = nullptr;
};
