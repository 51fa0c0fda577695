#pragma once
// What the rasteriser tests share: a target with guard bytes around it, images encoded in the
// test itself (run forms by the rules of texture_runs.h, codes through EncodePixelCodes), and
// the two forms of the drawing routines side by side.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/raster/pixel_codes.h"
#include "engine/raster/raster.h"
#include "engine/raster/texture_runs.h"

namespace kl::raster_test {

constexpr uint16_t kEmpty = 0x09CE;  // a transparent pixel of a test image

// A fresh drawing state.
inline void ResetRasterState() { GetRasterState() = RASTER_STATE{}; }

// width x height pixels with `spare` extra bytes a row and guard bytes before and after; the
// target and its clip window are selected on construction.
class Canvas {
public:
    Canvas(int width, int height, int spare = 0, uint16_t fill = 0x1111)
        : width_(width), height_(height), pitch_(width * 2 + spare) {
        bytes_.assign(kGuard * 2 + size_t(pitch_) * height, kGuardByte);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) Set(x, y, fill);
        Select();
    }
    void Select() {
        CSetVideoAdr(Target());
        CSetWidthHeight(pitch_, height_);
        CSetWindow(0, 0, width_, height_);
    }
    uint8_t* Target() { return bytes_.data() + kGuard; }
    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return pitch_; }
    uint16_t At(int x, int y) const {
        uint16_t v;
        std::memcpy(&v, bytes_.data() + kGuard + size_t(y) * pitch_ + size_t(x) * 2, 2);
        return v;
    }
    void Set(int x, int y, uint16_t v) {
        std::memcpy(bytes_.data() + kGuard + size_t(y) * pitch_ + size_t(x) * 2, &v, 2);
    }
    // The guard bytes before and after the target are untouched. (The spare bytes at the end
    // of each row belong to the target: its pitch is all the rasteriser knows.)
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (bytes_[i] != kGuardByte || bytes_[bytes_.size() - 1 - i] != kGuardByte)
                return false;
        return true;
    }
    std::vector<uint16_t> Pixels() const {
        std::vector<uint16_t> out;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) out.push_back(At(x, y));
        return out;
    }

private:
    static constexpr size_t kGuard = 64;
    static constexpr uint8_t kGuardByte = 0xA5;
    int width_;
    int height_;
    int pitch_;
    std::vector<uint8_t> bytes_;
};

// Bytes in a block of exactly their size, so that any read past them is caught.
class ExactBytes {
public:
    explicit ExactBytes(const std::vector<uint8_t>& bytes)
        : size_(bytes.size()), data_(new uint8_t[bytes.empty() ? 1 : bytes.size()]) {
        if (!bytes.empty()) std::memcpy(data_.get(), bytes.data(), bytes.size());
    }
    const uint8_t* data() const { return data_.get(); }
    uint32_t size() const { return static_cast<uint32_t>(size_); }

private:
    size_t size_;
    std::unique_ptr<uint8_t[]> data_;
};

// A test image of 15-bit colours, kEmpty where transparent.
struct IMAGE {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
    uint16_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

inline void PutI32(std::vector<uint8_t>& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Runs of an image, row by row from the top: a run ends at a transparent pixel, at the end of
// the row or at 255 pixels. Mirrored: from the left-right mirrored image, first offset moved by
// 2 - 2 * width.
inline std::vector<uint8_t> EncodeRuns(const IMAGE& image, int lift, int pitch, bool shape,
                                       bool mirrored = false) {
    std::vector<uint8_t> out;
    bool first = true;
    int previous_row = 0;
    int reference = 0;
    const auto pixel = [&](int x, int y) {
        return image.At(mirrored ? image.width - 1 - x : x, y);
    };
    for (int y = 0; y < image.height; ++y) {
        int x = 0;
        while (x < image.width) {
            if (pixel(x, y) == kEmpty) {
                ++x;
                continue;
            }
            int n = 0;
            while (x + n < image.width && n < kMaxRunLength && pixel(x + n, y) != kEmpty) ++n;
            int32_t offset = first ? (y - lift) * pitch + x * 2
                                   : (y - previous_row) * pitch + (x - reference) * 2;
            if (first && mirrored) offset += 2 - 2 * image.width;
            out.push_back(static_cast<uint8_t>(n));
            PutI32(out, offset);
            if (!shape) {
                for (int i = 0; i < n; ++i) {
                    const uint16_t c = pixel(x + i, y);
                    out.push_back(static_cast<uint8_t>(c));
                    out.push_back(static_cast<uint8_t>(c >> 8));
                }
            }
            reference = ReferenceColumnAfter(x, n, shape);
            previous_row = y;
            first = false;
            x += n;
        }
    }
    out.push_back(0);
    return out;
}

// The image as pixel codes through one palette: pixel value v is palette index v & 0xFF.
inline std::vector<uint8_t> EncodeCodes(const IMAGE& image, int palette) {
    CODE_IMAGE codes;
    codes.width = image.width;
    codes.height = image.height;
    for (uint16_t v : image.pixels) {
        codes.palette.push_back(static_cast<int16_t>(v == kEmpty ? -1 : palette));
        codes.index.push_back(static_cast<uint8_t>(v));
    }
    return EncodePixelCodes(codes);
}

inline SPRITE_GEOMETRY Geometry(int width, int height, int anchor_x, int anchor_y, int lift,
                                const ExactBytes& data, RUN_FORM form, int run_pitch = 0) {
    SPRITE_GEOMETRY g;
    g.width = width;
    g.height = height;
    g.anchor_x = anchor_x;
    g.anchor_y = anchor_y;
    g.lift = lift;
    g.pixels = data.data();
    g.data_size = data.size();
    g.form = form;
    g.run_pitch = run_pitch;
    return g;
}

// The two forms of a drawing routine, for tests that hold for both.
struct FORMS {
    const char* name;
    int (*sprite)(int, int);
    int (*texture)(int, const void*, int, intptr_t);
};
inline const FORMS kForms[] = {
    {"fast", &::AsmSprite, &::AsmLandscapeTexture},
    {"reference", &kl::raster_reference::AsmSprite, &kl::raster_reference::AsmLandscapeTexture},
};

}  // namespace kl::raster_test
