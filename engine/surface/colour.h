#pragma once
// Colour conversion tables and helpers. Colours cross interfaces as 0xRRGGBB, the drawing code
// works in float RGB 0..1, pixels are 1:5:5:5. The tables are constant, so no one has to fill
// them before drawing.
#include <array>
#include <cstdint>

struct RGB_FLOAT {
    float red = 0;
    float green = 0;
    float blue = 0;
};

namespace kl::detail {

constexpr std::array<float, 256> MakeByteToFloat() {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(i) / 255.0f;
    return t;
}

constexpr std::array<float, 32> MakeFiveBitToFloat() {
    std::array<float, 32> t{};
    for (int i = 0; i < 32; ++i) t[i] = static_cast<float>(i) / 31.0f;
    return t;
}

}  // namespace kl::detail

// Entry i = i / 255: every colour argument is converted through it.
inline constexpr std::array<float, 256> ByteToFloat = kl::detail::MakeByteToFloat();
// Entry i = i / 31.
inline constexpr std::array<float, 32> FiveBitToFloat = kl::detail::MakeFiveBitToFloat();

// Each channel x 255, truncated (channels outside 0..1 are limited first).
constexpr int RgbToColour(float red, float green, float blue) {
    auto byte = [](float v) {
        const float scaled = v * 255.0f;
        return scaled <= 0 ? 0 : scaled >= 255.0f ? 255 : static_cast<int>(scaled);
    };
    return byte(red) << 16 | byte(green) << 8 | byte(blue);
}
inline int RgbToColour(const RGB_FLOAT& rgb) { return RgbToColour(rgb.red, rgb.green, rgb.blue); }

// 15-bit colour (bit 15 ignored by masking before lookup) to 0xRRGGBB.
extern const std::array<int, 32768> PixelColourTable;
inline int PixelToColour(uint16_t pixel) { return PixelColourTable[pixel & 0x7FFF]; }
