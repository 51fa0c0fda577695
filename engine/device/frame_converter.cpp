#include "engine/device/frame_converter.h"

#include <algorithm>
#include <cstddef>

void GFrameConverter::SetFormat(int red_shift, int green_shift, int blue_shift,
                                uint32_t alpha_bits) {
    if (HasFormat(red_shift, green_shift, blue_shift, alpha_bits)) return;
    red_shift_ = red_shift;
    green_shift_ = green_shift;
    blue_shift_ = blue_shift;
    alpha_bits_ = alpha_bits;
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
    if (int(columns_.size()) != fit.width || columns_source_width_ != width) {
        columns_.resize(fit.width);
        columns_source_width_ = width;
        for (int x = 0; x < fit.width; ++x)
            columns_[x] = std::min(width - 1, int(int64_t(x) * width / fit.width));
    }
    const int* columns = columns_.data();
    for (int y = 0; y < fit.height; ++y, out_row += destination_pitch) {
        const int sy = std::min(height - 1, int(int64_t(y) * height / fit.height));
        const auto* s = reinterpret_cast<const uint16_t*>(in + ptrdiff_t(sy) * source_pitch);
        auto* d = reinterpret_cast<uint32_t*>(out_row);
        for (int x = 0; x < fit.width; ++x) d[x] = table[s[columns[x]]];
    }
}

void GFrameConverter::FillBorders(uint32_t* destination, int destination_pitch,
                                  int screen_width, int screen_height,
                                  const FRAME_FIT& fit) const {
    if (!destination) return;
    const uint32_t black = table_[0];
    auto* row = reinterpret_cast<unsigned char*>(destination);
    for (int y = 0; y < screen_height; ++y, row += destination_pitch) {
        auto* d = reinterpret_cast<uint32_t*>(row);
        if (y < fit.top || y >= fit.top + fit.height) {
            std::fill(d, d + screen_width, black);
            continue;
        }
        std::fill(d, d + std::clamp(fit.left, 0, screen_width), black);
        std::fill(d + std::clamp(fit.left + fit.width, 0, screen_width), d + screen_width, black);
    }
}
