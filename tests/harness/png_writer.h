#pragma once
// PNG encoding for the tests (fixtures and pictures for a person to look at).
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/surface/png_encode.h"
#include "engine/surface/surface.h"

namespace kl::test {

inline std::vector<uint8_t> EncodePng(const uint8_t* rgba, int width, int height) {
    return kl::EncodePng(rgba, width, height, 4);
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
