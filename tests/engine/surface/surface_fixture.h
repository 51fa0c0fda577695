#pragma once
// Small helpers for pixel tests.
#include <string>

#include "engine/surface/surface.h"

namespace kl::test {

inline uint16_t At(const GSurface& s, int x, int y) { return s.GetPixels()[y * s.GetWidth() + x]; }

// Pixel (x, y) holds x + 16 y + 1, so each pixel can be told apart.
inline void Number(GSurface& s) {
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
            s.GetPixels()[y * s.GetWidth() + x] = uint16_t(x + 16 * y + 1);
}

// The surface as rows of '#' (the ink pixel) and '.' (anything else).
inline std::string Picture(const GSurface& s, uint16_t ink = 0x7FFF) {
    std::string out;
    for (int y = 0; y < s.GetHeight(); ++y) {
        for (int x = 0; x < s.GetWidth(); ++x) out += At(s, x, y) == ink ? '#' : '.';
        out += '\n';
    }
    return out;
}

}  // namespace kl::test
