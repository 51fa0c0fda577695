#pragma once
// Decoding of image files held in memory (PNG, JPEG, BMP, TGA) into RGBA bytes.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kl {

struct RgbaFree {
    void operator()(uint8_t* pixels) const;
};
using RgbaPixels = std::unique_ptr<uint8_t[], RgbaFree>;

// width x height x 4 bytes (red, green, blue, alpha), rows top to bottom; null when the bytes
// cannot be decoded, the picture is larger than GSurface::IsAllowedPictureSize, or the data is
// shorter than the header promises (mostly seen from the header, before decoding).
RgbaPixels DecodeRgba(const void* bytes, size_t count, int& width, int& height);

}  // namespace kl
