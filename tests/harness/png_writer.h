#pragma once
// PNG encoding for the tests (fixtures and pictures for a person to look at).
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/surface/surface.h"

namespace kl::test {

inline std::vector<uint8_t> EncodePng(const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<uint8_t*>(data),
                          static_cast<uint8_t*>(data) + size);
        },
        &out, width, height, 4, rgba, width * 4);
    return out;
}

// The surface as an RGBA PNG file (transparent pixels transparent).
inline bool WriteSurfacePng(GSurface& surface, const std::string& path) {
    const std::vector<uint32_t> values = surface.ToRgbaBuffer();
    std::vector<uint8_t> rgba(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) {
        rgba[i * 4 + 0] = uint8_t(values[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(values[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(values[i]);
        rgba[i * 4 + 3] = uint8_t(values[i] >> 24);
    }
    return stbi_write_png(path.c_str(), surface.GetWidth(), surface.GetHeight(), 4, rgba.data(),
                          surface.GetWidth() * 4) != 0;
}

}  // namespace kl::test
