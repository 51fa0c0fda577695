/*
 * Turns scripted mouse, text, clock and window actions into calls on the game object, and reads
 * back what the test device last presented. Tick and TickAt move the manual clock first, so the
 * game step that follows sees the new time. The reading methods accept a missing device.
 */
#include "tests/harness/ui_driver.h"

#include <algorithm>

#include "engine/platform/main_window.h"
#include "engine/surface/colour.h"
#include "engine/surface/surface16.h"

// The game takes motion, so the target becomes a difference: from (10, 20), MoveTo(15, 18) sends
// (5, -2).
void GUiDriver::MoveTo(int x, int y) { MoveBy(x - game_.GetMouseX(), y - game_.GetMouseY()); }

void GUiDriver::MoveBy(int dx, int dy) { game_.OnRawMouseMove(dx, dy); }

void GUiDriver::Press(int button) { PressMouseButton(game_, button); }

void GUiDriver::Release(int button) { ReleaseMouseButton(game_, button); }

void GUiDriver::Click(int x, int y, int button) {
    MoveTo(x, y);
    Press(button);
    Release(button);
}

void GUiDriver::DoubleClick(int x, int y, int button) {
    Click(x, y, button);
    DoubleClickMouseButton(game_, button);
    Release(button);  // the second release finds the button up: nothing
}

void GUiDriver::Type(const char* text) {
    // The cast keeps CP1251 letters positive where char is signed: byte 0xC0 arrives as 192, not
    // -64.
    for (const char* p = text; p && *p; ++p) game_.OnChar(static_cast<unsigned char>(*p), 0, 0);
}

void GUiDriver::Tick(uint32_t ms) {
    game_.GetClock().Advance(ms);
    game_.Tick();
}

void GUiDriver::TickAt(uint32_t time) {
    const uint32_t now = game_.GetClock().GetTime();
    // The signed difference orders times across the 32-bit wrap: from 0xFFFFFFF0 to 0x10 is +32.
    // For an earlier time the clock stays put, but the game still ticks.
    if (static_cast<int32_t>(time - now) > 0) game_.GetClock().Advance(time - now);
    game_.Tick();
}

void GUiDriver::Activate(bool active, bool minimised) {
    GTestPlatform* platform = game_.GetTestPlatform();
    // The platform changes before the message, so a handler asking IsActive or IsMinimised gets
    // the new state.
    platform->SetActive(active);
    platform->SetMinimised(minimised);
    game_.OnActivate(active ? 1 : 0, minimised ? 1 : 0);
}

uint16_t GUiDriver::Pixel(int x, int y) const {
    const GTestDevice* device = game_.GetTestDevice();
    return device ? device->GetSink().GetPixel(x, y) : 0;
}

int GUiDriver::Colour(int x, int y) const { return PixelToColour(Pixel(x, y)); }

int GUiDriver::GetFrameCount() const {
    const GTestDevice* device = game_.GetTestDevice();
    return device ? device->GetSink().GetFrameCount() : 0;
}

bool GUiDriver::DumpPicture(const std::string& path) const {
    const GTestDevice* device = game_.GetTestDevice();
    if (!device || device->GetSink().GetFrameCount() == 0) return false;
    const GMemoryFrameSink& sink = device->GetSink();
    GSurface16 picture;
    if (!picture.Allocate(sink.GetWidth(), sink.GetHeight())) return false;
    const std::vector<uint16_t>& pixels = sink.GetPixels();
    std::copy(pixels.begin(), pixels.end(), picture.GetPixels());
    return picture.SaveTga(path.c_str());
}
