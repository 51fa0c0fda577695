#pragma once
// GDeviceKarvoniaEditorDX9: the editor's display device. The game's device without a window of
// its own: its frame (the size of the display) goes only to a frame sink, from which the right
// pane shows the part under it; its screen rectangle is the pane's.
#include "engine/device/device_karvonia_dx9.h"

class GDeviceKarvoniaEditorDX9 : public GDeviceKarvoniaDX9 {
public:
    // display_width x display_height: the display's resolution, the size of the picture. The
    // sink (not owned) receives every presented frame.
    GDeviceKarvoniaEditorDX9(void* instance, int display_width, int display_height, GFrameSink* sink);

    // The device becomes the current one with the picture's size, and the font "arial15" of
    // the current folder is registered when both its files can be read. No window is made and
    // the display mode is never changed. True.
    bool Init() override;
    // The render pane's rectangle on the screen (SetEditorRenderWindow).
    void GetScreenRect(G_RECT& rect) override;
    void GetDesktopMode(DISPLAY_MODE& mode) override;
    // The display's own mode only.
    void EnumerateModes() override;
    // The window toolkit shows and hides the pointer.
    void ShowCursor() override {}
    void HideCursor() override {}

    int GetArialFont() const { return arial_font_; }

private:
    DISPLAY_MODE display_;
    int arial_font_ = -1;
};

// The screen rectangle of the window the device renders into: the frame window while the
// engine starts, the right pane afterwards.
void SetEditorRenderWindow(const G_RECT& rect);
const G_RECT& GetEditorRenderWindow();
