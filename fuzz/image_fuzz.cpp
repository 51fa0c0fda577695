// Pictures, cursors, fonts and theme pictures all come through the one image loader.
#include <cstddef>
#include <cstdint>

#include "engine/surface/surface16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GSurface16 surface;
    if (!surface.LoadImage(data, size)) return 0;
    // Whatever loads keeps within the picture cap.
    if (!GSurface::IsAllowedPictureSize(surface.GetWidth(), surface.GetHeight())) __builtin_trap();
    const auto rgba = surface.ToRgbaBuffer();
    if (rgba.size() != size_t(surface.GetWidth()) * size_t(surface.GetHeight())) __builtin_trap();
    return 0;
}
