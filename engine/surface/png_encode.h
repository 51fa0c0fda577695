#pragma once
// The one PNG encoder: the tests' pictures and fixtures and the sample-data generator write PNG
// through it.
#include <cstdint>
#include <vector>

namespace kl {

// An 8-bit PNG of width x height pixels of `channels` bytes each (3 RGB, 4 RGBA), rows top to
// bottom without padding. Empty when it cannot be encoded.
std::vector<uint8_t> EncodePng(const uint8_t* pixels, int width, int height, int channels);

}  // namespace kl
