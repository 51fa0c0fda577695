// Image files and screenshots of GSurface.
#include "engine/base/byte_io.h"
#include "engine/base/file_io.h"
#include "engine/surface/image_decode.h"
#include "engine/surface/surface.h"
#include "engine/surface/tga_encode.h"

// A failed decode returns before Allocate, so the surface still holds its old picture. The decoded
// alpha then picks the form kept: an alpha array when a value lies between 0 and 255, bit 15 marks
// when there are only 0 and 255, nothing extra when all are 255.
bool GSurface::LoadImage(const void* bytes, size_t count) {
    int width = 0;
    int height = 0;
    const kl::RgbaPixels decoded = kl::DecodeRgba(bytes, count, width, height);
    if (!decoded || !Allocate(width, height)) return false;
    const uint8_t* rgba = decoded.get();

    const size_t n = size_t(width) * height;
    uint16_t* pixels = pixels_.data();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = rgba + i * 4;
        pixels[i] = RgbToPixel({ByteToFloat[p[0]], ByteToFloat[p[1]], ByteToFloat[p[2]]});
    }
    // The scan may stop at the first partial alpha with any_clear incomplete, because the partial
    // branch is tested first and never reads it.
    bool partial = false;
    bool any_clear = false;
    for (size_t i = 0; i < n && !partial; ++i) {
        const uint8_t a = rgba[i * 4 + 3];
        partial = a > 0 && a < 255;
        any_clear = any_clear || a == 0;
    }
    if (partial) {
        opaque_ = 0;
        alpha_.resize(n);
        for (size_t i = 0; i < n; ++i) alpha_[i] = ByteToFloat[rgba[i * 4 + 3]];
    } else if (any_clear) {
        // The marks go in after the colour pass, since RgbToPixel writes each pixel with bit 15
        // clear.
        opaque_ = 0;
        for (size_t i = 0; i < n; ++i)
            if (rgba[i * 4 + 3] == 0) pixels[i] |= 0x8000;
    }
    return true;
}

std::vector<uint32_t> GSurface::ToRgbaBuffer() {
    std::vector<uint32_t> out(size_t(width_) * height_);
    const SURFACE_LOCK& view = Lock();
    // A failed lock gives a buffer of full size filled with zeros, not an empty one.
    if (view.pixels == nullptr) return out;
    // One lock for the whole picture; the alpha is what GetAlpha answers for each pixel.
    const bool marks_count = opaque_ == 0;
    for (int y = 0; y < height_; ++y) {
        const uint16_t* row = kl::PixelRow(view, y);
        const float* alpha_row = view.alpha != nullptr ? kl::AlphaRow(view, y) : nullptr;
        uint32_t* target = out.data() + size_t(y) * width_;
        for (int x = 0; x < width_; ++x) {
            uint32_t alpha = 255;
            // The product is truncated: 0.5 gives 127.5 and is stored as 127.
            if (alpha_row != nullptr)
                alpha = static_cast<uint32_t>(alpha_row[x] * 255.0f);
            else if (marks_count && (row[x] & 0x8000) != 0)
                alpha = 0;
            target[x] = alpha == 0 ? 0 : static_cast<uint32_t>(PixelToColour(row[x])) | alpha << 24;
        }
    }
    return out;
}

bool GSurface::SaveTga(const char* path) {
    if (path == nullptr) return false;
    // A side above 65535 makes the encoder return nothing, and no file is written then.
    const std::vector<uint8_t> file = kl::EncodeTga32(width_, height_, ToRgbaBuffer());
    if (file.empty()) return false;
    return kl::WriteFileReplacing(path, file.data(), file.size());
}
