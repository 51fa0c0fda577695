#include "tests/harness/ui_driver.h"

#include <algorithm>

#include "engine/surface/colour.h"
#include "engine/surface/surface16.h"

void GUiDriver::MoveTo(int x, int y) { MoveBy(x - game_.GetMouseX(), y - game_.GetMouseY()); }

void GUiDriver::MoveBy(int dx, int dy) { game_.OnRawMouseMove(dx, dy); }

void GUiDriver::Press(int button) {
    uint8_t* keys = game_.GetKeyTable();
    const int key = GPlatformClient::kKeyLeftButton + button;
    if (keys[key]) return;
    keys[key] = 1;
    // A second button pressed while another is held is marked but sends no down event.
    const int bits = game_.GetButtons();
    if (bits & GPlatformClient::kButtonBits) return;
    game_.SetButtons(bits | (1 << button));
    const int modifiers = game_.GetButtons() & GPlatformClient::kModifierBits;
    if (button == kLeft) game_.OnLeftDown(modifiers);
    if (button == kRight) game_.OnRightDown(modifiers);
    if (button == kMiddle) game_.OnMiddleDown(modifiers);
}

void GUiDriver::Release(int button) {
    uint8_t* keys = game_.GetKeyTable();
    const int key = GPlatformClient::kKeyLeftButton + button;
    if (!keys[key]) return;
    keys[key] = 0;
    game_.SetButtons(game_.GetButtons() & ~(1 << button));
    game_.ResetKeyRepeat();
    const int modifiers = game_.GetButtons() & GPlatformClient::kModifierBits;
    if (button == kLeft) game_.OnLeftUp(modifiers);
    if (button == kRight) game_.OnRightUp(modifiers);
    if (button == kMiddle) game_.OnMiddleUp(modifiers);
}

void GUiDriver::Click(int x, int y, int button) {
    MoveTo(x, y);
    Press(button);
    Release(button);
}

void GUiDriver::DoubleClick(int x, int y, int button) {
    Click(x, y, button);
    if (button == kLeft) game_.OnLeftDoubleClick();
    if (button == kRight) game_.OnRightDoubleClick();
    if (button == kMiddle) game_.OnMiddleDoubleClick();
    Release(button);  // the second release finds the button up: nothing
}

void GUiDriver::Type(const char* text) {
    for (const char* p = text; p && *p; ++p) game_.OnChar(static_cast<unsigned char>(*p), 0, 0);
}

void GUiDriver::Tick(uint32_t ms) {
    game_.GetClock().Advance(ms);
    game_.Tick();
}

void GUiDriver::TickAt(uint32_t time) {
    const uint32_t now = game_.GetClock().GetTime();
    if (static_cast<int32_t>(time - now) > 0) game_.GetClock().Advance(time - now);
    game_.Tick();
}

void GUiDriver::Activate(bool active, bool minimised) {
    GTestPlatform* platform = game_.GetTestPlatform();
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
