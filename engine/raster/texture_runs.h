#pragma once
// The run forms of sprites, shared by the encoders (engine/sprite) and the rasteriser.
//   shape runs: {u8 n (1..255), i32 offset}... ended by a 0 byte; where the opaque pixels are.
//   pixel runs: {u8 n (1..255), i32 offset, n x u16 pixels}... ended by a 0 byte.
// Offsets are bytes of the target. The first is (row - lift) * pitch + column * 2, measured
// from the sprite's row `lift` and column 0; each later one is
// (row - previous row) * pitch + (column - reference column) * 2, where the reference column is
// ReferenceColumnAfter the previous run.
#include <cstdint>

namespace kl {

// Where the next offset is measured from after a run of n pixels that started at column:
// the column just after it, less 1 when n is odd; after a 255-pixel shape run one lower still
// (that run is closed by its 255th pixel, and the next is measured from that pixel less 1).
constexpr int32_t ReferenceColumnAfter(int32_t column, int32_t n, bool shape) {
    int32_t ref = column + n - (n & 1);
    if (shape && n == 255) --ref;
    return ref;
}

// Splits an offset into whole rows and a column step, for a sprite of the given width encoded
// with the given pitch: the column step lies within two widths either side. The same rule
// rebases runs from one pitch to another.
struct RUN_STEP {
    int32_t rows = 0;
    int32_t columns = 0;  // pixels
};
constexpr RUN_STEP SplitRunOffset(int64_t offset, int32_t pitch, int32_t width) {
    RUN_STEP step;
    if (pitch <= 0) return step;
    int64_t q = offset / pitch;
    int64_t r = offset - static_cast<int64_t>(pitch) * q;
    if (r < 0 && r < -2 * static_cast<int64_t>(width)) {
        --q;
        r += pitch;
    } else if (r >= 0 && r > 2 * static_cast<int64_t>(width)) {
        ++q;
        r -= pitch;
    }
    step.rows = static_cast<int32_t>(q);
    step.columns = static_cast<int32_t>(r / 2);
    return step;
}

constexpr int kMaxRunLength = 255;

}  // namespace kl
