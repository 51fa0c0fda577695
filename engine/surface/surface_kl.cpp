/*
 * Marks the pixels that match the colour key transparent; all 16 bits are compared, bit 15
 * included.
 */
#include "engine/surface/surface_kl.h"

void GSurfaceKL::ApplyColourKey() {
    const SURFACE_LOCK& view = Lock();
    if (view.pixels != nullptr) {
        for (int y = 0; y < height_; ++y) {
            const uint16_t* row = kl::PixelRow(view, y);
            for (int x = 0; x < width_; ++x)
                if (row[x] == colour_key_) MarkTransparent(y * width_ + x);
        }
    }
    key_changed_ = 0;
}
