/*
 * Estimates whether a window can get an accelerated renderer, without creating one. The
 * environment is checked first, then the video driver selects a test of the X server or of the
 * device files. Cases it cannot judge, such as a missing window or another driver, count as
 * accelerated.
 */
#include "engine/device/direct_rendering.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The X server of the window offers direct rendering: without it GLX draws in software.
bool XServerOffersDirectRendering(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL needs the caller's version filled in before it will fill the structure.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    // SDL holds the X library already; asking through it keeps it out of the link.
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return true;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    const auto query = reinterpret_cast<QueryExtension>(dlsym(library, "XQueryExtension"));
    // If the lookup fails the answer stays true; otherwise one of the three extensions is enough.
    bool offered = query == nullptr;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (query && query(info.info.x11.display, name, &opcode, &event, &error)) offered = true;
    }
    // Balances the dlopen above, which adds a reference even with RTLD_NOLOAD.
    dlclose(library);
    return offered;
}

bool HasGraphicsDevice() {
    if (access("/dev/nvidiactl", R_OK | W_OK) == 0) return true;
    // With the error code, an unreadable or absent directory gives an empty loop instead of an
    // exception. A name like renderD128 passes the prefix test, card0 does not.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().rfind("renderD", 0) == 0 &&
            access(entry.path().c_str(), R_OK | W_OK) == 0)
            return true;
    return false;
}

}  // namespace

bool MayHaveAcceleratedRenderer(SDL_Window* window) {
    const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    // Unset, empty and "0" let the checks go on; any other text, even "false", answers false.
    if (software && *software && std::strcmp(software, "0") != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window || !driver) return true;
    if (std::strcmp(driver, "x11") == 0) return XServerOffersDirectRendering(window);
    if (std::strcmp(driver, "wayland") == 0) return HasGraphicsDevice();
    return true;
}
