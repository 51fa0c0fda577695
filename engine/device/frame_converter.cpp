/*
 * Translates 16-bit pixels into 32-bit ones, through a 65536-entry table when the picture goes out
 * one to one and by area averaging otherwise. SetFormat must come first, since both ways and the
 * border colour take their channel positions from it. Convert checks its arguments and picks the
 * way; the averaging way takes its weights from MakeTaps, once for columns and once for rows, and
 * keeps them until a size changes. FillBorders writes only around the picture, so it may run
 * before or after Convert.
 */
#include "engine/device/frame_converter.h"

#include <algorithm>
#include <cstddef>

void GFrameConverter::SetFormat(int red_shift, int green_shift, int blue_shift,
                                uint32_t alpha_bits) {
    // Filling the table takes 65536 steps, so a caller may set the format before each frame and
    // normally pay for four comparisons. The shifts start at -1, which no real format has, so the
    // first call does fill it.
    if (HasFormat(red_shift, green_shift, blue_shift, alpha_bits)) return;
    red_shift_ = red_shift;
    green_shift_ = green_shift;
    blue_shift_ = blue_shift;
    alpha_bits_ = alpha_bits;
    // With shifts 16, 8 and 0, pixel 0x7C00 has red 31 and becomes 0xFF0000 plus the alpha bits;
    // 0xFC00 becomes the same, as no channel reads bit 15.
    for (uint32_t i = 0; i < 65536; ++i)
        table_[i] = ExpandFiveBits(i >> 10 & 31) << red_shift | ExpandFiveBits(i >> 5 & 31)
                    << green_shift | ExpandFiveBits(i & 31) << blue_shift | alpha_bits;
}

bool GFrameConverter::HasFormat(int red_shift, int green_shift, int blue_shift,
                                uint32_t alpha_bits) const {
    return red_shift == red_shift_ && green_shift == green_shift_ && blue_shift == blue_shift_ &&
           alpha_bits == alpha_bits_;
}

void GFrameConverter::Convert(const uint16_t* source, int source_pitch, int width, int height,
                              uint32_t* destination, int destination_pitch,
                              const FRAME_FIT& fit) {
    if (!source || !destination || width <= 0 || height <= 0 || fit.width <= 0 ||
        fit.height <= 0)
        return;
    const uint32_t* table = table_.data();
    // Pitches count bytes, so rows are stepped through byte pointers; the ptrdiff_t casts keep the
    // offset products out of int range trouble.
    auto* out_row = reinterpret_cast<unsigned char*>(destination) +
                    ptrdiff_t(fit.top) * destination_pitch + ptrdiff_t(fit.left) * 4;
    const auto* in = reinterpret_cast<const unsigned char*>(source);
    if (!fit.scaled && fit.width == width && fit.height == height) {
        for (int y = 0; y < height; ++y, out_row += destination_pitch, in += source_pitch) {
            const auto* s = reinterpret_cast<const uint16_t*>(in);
            auto* d = reinterpret_cast<uint32_t*>(out_row);
            for (int x = 0; x < width; ++x) d[x] = table[s[x]];
        }
        return;
    }
    ConvertScaled(in, source_pitch, width, height, out_row, destination_pitch, fit);
}

void GFrameConverter::MakeTaps(FILTER_TAPS& taps, int source_size, int size) {
    if (taps.source_size == source_size && taps.size == size) return;
    taps.source_size = source_size;
    taps.size = size;
    // Destination line i covers [i * S, (i + 1) * S) and source line j [j * D, (j + 1) * D),
    // in units of 1 / (S * D) of a source line.
    const int64_t s = source_size, d = size;
    // A line spans S / D source lines, rounded up, plus one because it may begin inside a source
    // line. From 5 to 3 that is 7 / 3 + 1 = 3, and the middle line does touch three.
    taps.per_line = int((s + d - 1) / d) + 1;
    taps.first.assign(size, 0);
    taps.count.assign(size, 0);
    taps.share.assign(size_t(size) * taps.per_line, 0);
    for (int i = 0; i < size; ++i) {
        const int64_t begin = i * s, end = (i + 1) * s;
        const int first = int(begin / d);
        uint32_t* share = &taps.share[size_t(i) * taps.per_line];
        uint32_t total = 0;
        int count = 0, widest = 0;
        int64_t widest_cover = 0;
        for (int64_t j = first; j < source_size && j * d < end && count < taps.per_line; ++j, ++count) {
            const int64_t covered = std::min(end, (j + 1) * d) - std::max(begin, j * d);
            share[count] = uint32_t(covered * 256 / s);
            total += share[count];
            if (covered > widest_cover) {
                widest_cover = covered;
                widest = count;
            }
        }
        share[widest] += 256 - total;  // what rounding left, so that every line sums to 256
        taps.first[i] = first;
        taps.count[i] = count;
    }
}

void GFrameConverter::ConvertScaled(const unsigned char* in, int source_pitch, int width, int height,
                                    unsigned char* out_row, int destination_pitch, const FRAME_FIT& fit) {
    // A pixel's three 8-bit channels 21 bits apart, so that one multiplication weighs all three:
    // a weighted sum of a column keeps each channel below 255 x 256, well inside its field.
    constexpr int kField = 21;
    constexpr uint64_t kMask = (uint64_t(1) << kField) - 1;
    // The channels are spread in a fixed layout and moved to the destination's shifts only on
    // output, so this table is filled once and survives a change of format.
    if (spread_.empty()) {
        spread_.resize(32768);
        for (uint32_t p = 0; p < 32768; ++p)
            spread_[p] = uint64_t(ExpandFiveBits(p >> 10 & 31)) << (2 * kField) |
                         uint64_t(ExpandFiveBits(p >> 5 & 31)) << kField | ExpandFiveBits(p & 31);
    }
    MakeTaps(columns_, width, fit.width);
    MakeTaps(rows_, height, fit.height);
    row_sums_.resize(size_t(width));
    uint64_t* sums = row_sums_.data();
    const uint64_t* spread = spread_.data();
    for (int y = 0; y < fit.height; ++y, out_row += destination_pitch) {
        // Rows are weighed first, into one sum per source column, and the columns after that; each
        // source pixel is thus looked up once per destination row it touches, however many columns
        // share it.
        std::fill(row_sums_.begin(), row_sums_.end(), uint64_t(0));
        const uint32_t* row_share = &rows_.share[size_t(y) * rows_.per_line];
        for (int k = 0; k < rows_.count[y]; ++k) {
            const uint64_t w = row_share[k];
            const auto* s = reinterpret_cast<const uint16_t*>(in + ptrdiff_t(rows_.first[y] + k) * source_pitch);
            for (int x = 0; x < width; ++x) sums[x] += w * spread[s[x] & 0x7FFF];
        }
        // Each channel's sum is at most 255 x 256 x 256, so it keeps to 32 bits.
        auto* d = reinterpret_cast<uint32_t*>(out_row);
        for (int x = 0; x < fit.width; ++x) {
            const uint32_t* share = &columns_.share[size_t(x) * columns_.per_line];
            const uint64_t* column = sums + columns_.first[x];
            // Half of 65536 to start with makes the final shift round to nearest. Full white
            // reaches 255 x 65536 + 32768, which still shifts down to 255 and cannot spill into
            // the next channel.
            uint32_t r = 1u << 15, g = 1u << 15, b = 1u << 15;
            for (int k = 0; k < columns_.count[x]; ++k) {
                const uint64_t v = column[k];
                r += share[k] * uint32_t(v >> (2 * kField));
                g += share[k] * uint32_t(v >> kField & kMask);
                b += share[k] * uint32_t(v & kMask);
            }
            d[x] = (r >> 16) << red_shift_ | (g >> 16) << green_shift_ | (b >> 16) << blue_shift_ | alpha_bits_;
        }
    }
}

void GFrameConverter::FillBorders(uint32_t* destination, int destination_pitch,
                                  int screen_width, int screen_height,
                                  const FRAME_FIT& fit) const {
    if (!destination) return;
    // The converted black carries the alpha bits too, so the borders match the picture's own black
    // pixels.
    const uint32_t black = table_[0];
    auto* row = reinterpret_cast<unsigned char*>(destination);
    for (int y = 0; y < screen_height; ++y, row += destination_pitch) {
        auto* d = reinterpret_cast<uint32_t*>(row);
        if (y < fit.top || y >= fit.top + fit.height) {
            std::fill(d, d + screen_width, black);
            continue;
        }
        // Clamping keeps both fills inside the row even for a fit that reaches past the screen's
        // sides.
        std::fill(d, d + std::clamp(fit.left, 0, screen_width), black);
        std::fill(d + std::clamp(fit.left + fit.width, 0, screen_width), d + screen_width, black);
    }
}
