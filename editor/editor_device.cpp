#include "editor/editor_device.h"

#include <SDL.h>

#include "engine/platform/platform.h"

namespace {

G_RECT render_window;

// The editor shows its frames through the window toolkit: SDL's video subsystem, which the
// device's base starts, must not open a display of its own (an environment setting still wins).
PRESENT_OPTIONS SinkOnlyOptions(GFrameSink* sink) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    PRESENT_OPTIONS options;
    options.path = PresentPath::SinkOnly;
    options.sink = sink;
    return options;
}

}  // namespace

void SetEditorRenderWindow(const G_RECT& rect) { render_window = rect; }

const G_RECT& GetEditorRenderWindow() { return render_window; }

GDeviceKarvoniaEditorDX9::GDeviceKarvoniaEditorDX9(void* instance, int display_width, int display_height,
                                                   GFrameSink* sink)
    : GDeviceKarvoniaDX9(instance, SinkOnlyOptions(sink)), display_{display_width, display_height, 32} {
    SetScreenSwitching(false);
}

bool GDeviceKarvoniaEditorDX9::Init() {
    // GDeviceWindows::Init would make the game's window first.
    GDevice::Init();
    arial_font_ = -1;
    FILE_DATA picture;
    FILE_DATA description;
    if (CurrentPlatform && CurrentPlatform->ReadWholeFile("arial15.tga", picture) &&
        CurrentPlatform->ReadWholeFile("arial15.txt", description))
        arial_font_ = AddFont(picture.data, size_t(picture.length), reinterpret_cast<const char*>(description.data),
                              size_t(description.length));
    return true;
}

void GDeviceKarvoniaEditorDX9::GetScreenRect(G_RECT& rect) { rect = render_window; }

void GDeviceKarvoniaEditorDX9::GetDesktopMode(DISPLAY_MODE& mode) { mode = display_; }

void GDeviceKarvoniaEditorDX9::EnumerateModes() {
    if (mode_count_ == 0) AddMode(display_);
}
