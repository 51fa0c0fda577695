/*
 * Copies each presented frame into a tightly packed buffer, so a pixel is found at y * width + x
 * whatever row spacing the device used.
 */
#include "engine/device/frame_sink.h"

#include <cstring>

void GMemoryFrameSink::OnFrame(const uint16_t* pixels, int width, int height, int pitch) {
    ++frame_count_;
    // pitch is in bytes and a pixel takes two, so a 640-pixel row needs a pitch of at least 1280.
    // Bad input empties the stored frame but still counts.
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 2) {
        width_ = height_ = 0;
        pixels_.clear();
        return;
    }
    width_ = width;
    height_ = height;
    pixels_.resize(size_t(width) * height);
    const auto* row = reinterpret_cast<const unsigned char*>(pixels);
    for (int y = 0; y < height; ++y, row += pitch)
        std::memcpy(pixels_.data() + size_t(y) * width, row, size_t(width) * 2);
}

uint16_t GMemoryFrameSink::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[size_t(y) * width_ + x];
}
