#include "engine/surface/image_decode.h"

#include <stb/stb_image.h>

#include <climits>

#include "engine/surface/surface.h"

namespace kl {

void RgbaFree::operator()(uint8_t* pixels) const { stbi_image_free(pixels); }

RgbaPixels DecodeRgba(const void* bytes, size_t count, int& width, int& height) {
    width = 0;
    height = 0;
    if (bytes == nullptr || count == 0 || count > size_t(INT_MAX)) return nullptr;
    const auto* data = static_cast<const stbi_uc*>(bytes);
    const int length = static_cast<int>(count);
    int w = 0;
    int h = 0;
    int channels = 0;
    // Refuse oversized pictures before decoding them.
    if (!stbi_info_from_memory(data, length, &w, &h, &channels) || !GSurface::IsAllowedSize(w, h))
        return nullptr;
    RgbaPixels pixels(stbi_load_from_memory(data, length, &w, &h, &channels, 4));
    if (!pixels || !GSurface::IsAllowedSize(w, h)) return nullptr;
    width = w;
    height = h;
    return pixels;
}

}  // namespace kl
