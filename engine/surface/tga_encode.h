#pragma once
// The one TGA encoder: GSurface::SaveTga and the sample-data generator write their pictures
// through it, so both give the bytes the loaders read.
#include <cstdint>
#include <span>
#include <vector>

namespace kl {

// An uncompressed 32-bit TGA, bottom row first, of a width x height picture given as
// 0xAARRGGBB pixels, top row first. Empty when the size does not fit the format or the pixels.
std::vector<uint8_t> EncodeTga32(int width, int height, std::span<const uint32_t> argb);

}  // namespace kl
