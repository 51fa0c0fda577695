#include "engine/platform/message_box.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/cp1251.h"
#include "engine/platform/main_window.h"

namespace {

bool IsHeadlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

bool HasDisplay() {
    if (const char* driver = SDL_GetCurrentVideoDriver()) return !IsHeadlessDriver(driver);
    // Video not started yet: decide from what SDL would pick.
    if (IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER"))) return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

void ShowSystemMessageBox(const char* title, const char* text) {
    if (!HasDisplay()) return;
    const std::string utf8_title = kl::Cp1251ToUtf8(title ? title : "");
    const std::string utf8_text = kl::Cp1251ToUtf8(text ? text : "");
    // A failure to show it has no one to report to.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, utf8_title.c_str(), utf8_text.c_str(),
                             MainWindowHandle);
}
