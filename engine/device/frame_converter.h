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
    // keeps inside it). A scaled fit averages the source pixels each destination pixel covers,
    // by the share it covers, so a one-pixel line of the picture still shows when it is shown
    // smaller.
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
    // The source lines one destination line of a scaled fit covers, and their shares.
    struct FILTER_TAPS {
        int source_size = 0;
        int size = 0;
        int per_line = 0;             // room for the taps of a line
        std::vector<int> first;       // the first source line of each destination line
        std::vector<int> count;       // the source lines it covers
        std::vector<uint32_t> share;  // per_line shares a line, in 1/256, summing to 256
    };
    static void MakeTaps(FILTER_TAPS& taps, int source_size, int size);
    void ConvertScaled(const unsigned char* source, int source_pitch, int width, int height,
                       unsigned char* out_row, int destination_pitch, const FRAME_FIT& fit);

    // Kept between frames of one fit, so that a scaled frame allocates nothing.
    FILTER_TAPS columns_;
    FILTER_TAPS rows_;
    std::vector<uint64_t> spread_;    // a pixel's channels apart, for weighing them at once
    std::vector<uint64_t> row_sums_;  // a destination row's weighted source rows
};

// c x 255 / 31 truncated, for a five-bit channel.
constexpr uint32_t ExpandFiveBits(uint32_t c) { return c * 255 / 31; }
