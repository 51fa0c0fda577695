#pragma once
// Turns the game's 1:5:5:5 frame into 32-bit screen pixels through one table (bit 15, the
// transparency mark, is ignored), placing it into a fitted rectangle of the destination. Each
// five-bit channel becomes c x 255 / 31 truncated: the colour PixelToColour gives for a pixel
// (so screenshots and the screen agree) and what SDL's own conversion gives.
#include <cstdint>
#include <vector>

#include "engine/device/frame_fit.h"

class GFrameConverter {
public:
    // A destination with 8-bit channels at these bit shifts; alpha_bits are set in every pixel.
    void SetFormat(int red_shift, int green_shift, int blue_shift, uint32_t alpha_bits);
    bool HasFormat(int red_shift, int green_shift, int blue_shift, uint32_t alpha_bits) const;

    uint32_t ConvertPixel(uint16_t pixel) const { return table_[pixel]; }

    // The width x height source into the fit rectangle of the destination (which the caller
    // keeps inside it); a scaled fit samples the nearest source pixel.
    void Convert(const uint16_t* source, int source_pitch, int width, int height,
                 uint32_t* destination, int destination_pitch, const FRAME_FIT& fit);

    // Paints everything of a screen_width x screen_height destination outside the fit with
    // the converted black.
    void FillBorders(uint32_t* destination, int destination_pitch, int screen_width,
                     int screen_height, const FRAME_FIT& fit) const;

private:
    // Indexed by the whole pixel, both halves alike: cheaper per pixel than masking bit 15.
    std::vector<uint32_t> table_ = std::vector<uint32_t>(65536);
    int red_shift_ = -1;
    int green_shift_ = -1;
    int blue_shift_ = -1;
    uint32_t alpha_bits_ = 0;
    // Source column of each destination column of a scaled fit, kept between frames.
    std::vector<int> columns_;
    int columns_source_width_ = 0;
};

// c x 255 / 31 truncated, for a five-bit channel.
constexpr uint32_t ExpandFiveBits(uint32_t c) { return c * 255 / 31; }
