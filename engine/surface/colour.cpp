#include "engine/surface/colour.h"

namespace {

// RgbToColour works channel by channel, so the table is built from the 32 channel bytes (a
// small constant evaluation that every compiler accepts).
constexpr std::array<int, 32> MakeFiveBitToByte() {
    std::array<int, 32> t{};
    for (int i = 0; i < 32; ++i) t[i] = RgbToColour(0, 0, FiveBitToFloat[i]);
    return t;
}

constexpr std::array<int, 32768> MakePixelColourTable() {
    constexpr std::array<int, 32> byte = MakeFiveBitToByte();
    std::array<int, 32768> t{};
    for (int i = 0; i < 32768; ++i)
        t[i] = byte[i >> 10 & 31] << 16 | byte[i >> 5 & 31] << 8 | byte[i & 31];
    return t;
}

}  // namespace

constinit const std::array<int, 32768> PixelColourTable = MakePixelColourTable();
