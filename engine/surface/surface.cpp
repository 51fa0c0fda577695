/*
 * Base of the software surfaces: it owns the 16-bit pixels, the optional float alpha plane and the
 * clip rectangle, and moves pixels between surfaces. Allocate goes through Free, so buffers, size
 * and clip change together. Drawing code reaches the pixels through Lock, which gives either the
 * own buffers or a view set from outside. Unless it copies one whole surface onto another, Blit
 * cuts its rectangle with ClipToRect and hands row after row to the virtual CopyRow or
 * CopyRowReversed, where a derived class decides how pixels combine.
 */
#include "engine/surface/surface.h"

#include <algorithm>
#include <cstring>

using kl::AlphaRow;
using kl::PixelRow;

GSurfaceProvider* CurrentSurfaceProvider = nullptr;

namespace {

// Surfaces: the back surface takes the desktop's size (a 7680 x 4320 desktop still fits), and
// a bad size must not make us allocate gigabytes.
constexpr int kMaxSide = 65535;
// 7680 x 4320 is 33,177,600 pixels, just under this limit of 33,554,432; at two bytes a pixel the
// largest buffer takes 64 MiB.
constexpr int64_t kMaxPixels = int64_t(1) << 25;
// Pictures read from files: the largest the programs show are whole-screen pictures (loading
// pictures, menu backgrounds) of at most 1280 x 1024; this allows 2048 x 2048 or 2560 x 1600.
// Fonts, cursors, theme pictures and terrain frames are far smaller, sprites are not pictures.
constexpr int64_t kMaxPicturePixels = int64_t(1) << 22;

}  // namespace

GSurface::~GSurface() = default;

void GSurface::DrawRect(int x, int y, int width, int height, int colour) {
    // The top row and right column are drawn in full, the other two sides start one pixel before
    // the corner already drawn. With x = 0 and width = 10 the bottom row starts at 8 with length
    // -9 and ends at 0.
    DrawHLine(x, y, width, colour);
    DrawVLine(x + width - 1, y, height, colour);
    DrawHLine(x + width - 2, y + height - 1, 1 - width, colour);
    DrawVLine(x, y + height - 2, 1 - height, colour);
}

void GSurface::Free() {
    pixels_.clear();
    pixels_.shrink_to_fit();
    alpha_.clear();
    alpha_.shrink_to_fit();
    DropLock();
    width_ = 0;
    height_ = 0;
    clip_ = {};
    dirty_ = 0;
}

void GSurface::CopyToBuffer32(void*, int) {}

bool GSurface::IsAllowedSize(int width, int height) {
    // Zero is allowed and gives a surface whose own pixel pointer is null. The product is taken in
    // 64 bits so that 65535 x 65535 cannot wrap.
    return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide &&
           int64_t(width) * height <= kMaxPixels;
}

bool GSurface::IsAllowedPictureSize(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           int64_t(width) * height <= kMaxPicturePixels;
}

bool GSurface::Allocate(int width, int height) {
    Free();
    if (!IsAllowedSize(width, height)) return false;
    pixels_.assign(size_t(width) * height, 0);
    width_ = width;
    height_ = height;
    // Clear works through the virtual RgbToPixel, so a derived class gets its own form of black;
    // it needs the buffer already in place.
    Clear(0);
    clip_ = {0, 0, width, height};
    opaque_ = 1;
    dirty_ = 1;
    return true;
}

bool GSurface::SetClipRect(int x, int y, int width, int height) {
    // ClipToRect cuts against the current clip, so that has to be the whole surface first, or
    // clips could only shrink. On 100 x 80, x = -10 with width 50 becomes x = 0 with width 40.
    clip_ = {0, 0, width_, height_};
    int ox = 0;
    int oy = 0;
    if (!ClipToRect(x, y, width, height, ox, oy, *this)) return false;
    clip_ = {x, y, width, height};
    return true;
}

SURFACE_LOCK& GSurface::Lock() {
    // The own view is refilled every time, so it can never point at a reallocated buffer.
    if (!external_view_) {
        lock_.pixels = GetPixels();
        lock_.pitch = width_ * 2;
        lock_.alpha = GetAlphaPlane();
        lock_.alpha_pitch = width_ * 4;
    }
    return lock_;
}

void GSurface::FreeAlphaPlane() {
    alpha_.clear();
    alpha_.shrink_to_fit();
}

void GSurface::MakeAlphaPlane(float value) {
    if (!alpha_.empty()) return;
    alpha_.assign(size_t(width_) * height_, value);
}

void GSurface::FadeAlpha(float delta) {
    if (alpha_.empty()) {
        if (opaque_) {
            MakeAlphaPlane(1.0f);
            opaque_ = 0;
        } else {
            // The plane is built aside because IsOpaque reads the alpha plane as soon as there is
            // one; filling alpha_ directly would make it test unfinished values instead of the
            // marks.
            std::vector<float> plane(size_t(width_) * height_);
            for (int y = 0; y < height_; ++y)
                for (int x = 0; x < width_; ++x)
                    plane[size_t(y) * width_ + x] = IsOpaque(x, y) ? 1.0f : 0.0f;
            alpha_ = std::move(plane);
        }
    }
    for (float& a : alpha_) {
        // A pixel at 0 stays at 0 even when fading in, so transparent parts do not appear; 0.3
        // with delta -0.5 stops at 0.
        if (a == 0) continue;
        a = delta > 0 ? std::min(1.0f, a + delta) : std::max(0.0f, a + delta);
    }
    DropLock();
}

bool GSurface::Blit(GSurface* source, int x, int y, int source_x, int source_y, int width,
                    int height, bool keep_transparency) {
    if (source == nullptr) return true;
    x += origin_x_;
    y += origin_y_;
    if (width == 0) width = source->width_;
    if (height == 0) height = source->height_;
    if (source->opaque_) keep_transparency = false;

    if (!keep_transparency && width == width_ && height == height_ && x == 0 && y == 0 &&
        source_x == 0 && source_y == 0 && source != this && source->width_ == width_ &&
        source->height_ == height_) {
        dirty_ = 1;
        const SURFACE_LOCK& to = Lock();
        const SURFACE_LOCK& from = source->Lock();
        if (to.pixels == nullptr || from.pixels == nullptr) return true;
        if (to.pitch == width_ * 2 && from.pitch == width_ * 2) {
            std::memcpy(to.pixels, from.pixels, size_t(width_) * height_ * 2);
        } else {
            for (int row = 0; row < height_; ++row)
                std::memcpy(PixelRow(to, row), PixelRow(from, row), size_t(width_) * 2);
        }
        return true;
    }

    // The source offset moves along with the cut: with the clip starting at 0, x = -5 and width 20
    // become x = 0 and width 15, and source_x grows by 5.
    if (!ClipToRect(x, y, width, height, source_x, source_y, *this)) return true;
    // The source rectangle may lie partly beyond the source: cut it there too.
    if (source_x < 0) {
        x -= source_x;
        width += source_x;
        source_x = 0;
    }
    if (source_y < 0) {
        y -= source_y;
        height += source_y;
        source_y = 0;
    }
    width = static_cast<int>(std::min<int64_t>(width, int64_t(source->width_) - source_x));
    height = static_cast<int>(std::min<int64_t>(height, int64_t(source->height_) - source_y));
    if (width <= 0 || height <= 0) return true;

    dirty_ = 1;
    const SURFACE_LOCK to = Lock();
    const SURFACE_LOCK from = source->Lock();
    if (to.pixels == nullptr || from.pixels == nullptr) return true;
    const bool has_alpha = from.alpha != nullptr;
    // Within one surface the two regions may overlap. Moving down therefore starts with the last
    // row, and moving right walks each row from its end; otherwise pixels would be read after they
    // were overwritten.
    const bool same = source == this;
    const bool reversed = same && source_x < x;
    const bool bottom_up = same && source_y < y;

    ROW_COPY row;
    row.count = width;
    row.plain_copy = keep_transparency ? 0 : 1;
    row.has_alpha = has_alpha ? 1 : 0;
    for (int i = 0; i < height; ++i) {
        const int r = bottom_up ? height - 1 - i : i;
        const int first = reversed ? width - 1 : 0;
        row.source = PixelRow(from, source_y + r) + source_x + first;
        row.destination = PixelRow(to, y + r) + x + first;
        row.source_alpha = has_alpha ? AlphaRow(from, source_y + r) + source_x + first : nullptr;
        if (reversed)
            CopyRowReversed(row);
        else
            CopyRow(row);
    }
    return true;
}

bool ClipToRect(int& x, int& y, int& width, int& height, int& offset_x, int& offset_y,
                const GSurface& surface) {
    const CLIP_RECT& clip = surface.GetClipRect();
    int64_t left = x;
    int64_t top = y;
    int64_t right = left + width;
    int64_t bottom = top + height;
    // The cut at the left and top is what the caller must skip in its own data. When the answer is
    // false no argument has been changed; a zero or negative size ends that way too. The sums are
    // 64-bit so that x + width cannot overflow.
    const int64_t cut_left = std::max<int64_t>(0, clip.x - left);
    const int64_t cut_top = std::max<int64_t>(0, clip.y - top);
    left += cut_left;
    top += cut_top;
    right = std::min<int64_t>(right, int64_t(clip.x) + clip.width);
    bottom = std::min<int64_t>(bottom, int64_t(clip.y) + clip.height);
    if (right <= left || bottom <= top) return false;
    x = static_cast<int>(left);
    y = static_cast<int>(top);
    width = static_cast<int>(right - left);
    height = static_cast<int>(bottom - top);
    offset_x = static_cast<int>(std::clamp<int64_t>(offset_x + cut_left, INT32_MIN, INT32_MAX));
    offset_y = static_cast<int>(std::clamp<int64_t>(offset_y + cut_top, INT32_MIN, INT32_MAX));
    return true;
}

void MarkAllTransparent(GSurface& surface) {
    const SURFACE_LOCK& view = surface.Lock();
    if (view.pixels == nullptr) return;
    for (int y = 0; y < surface.GetHeight(); ++y) {
        uint16_t* row = PixelRow(view, y);
        for (int x = 0; x < surface.GetWidth(); ++x) row[x] |= 0x8000;
    }
    surface.SetOpaqueFlag(false);
}

uint16_t ColourToPixel(int colour, const GSurface& surface) {
    const RGB_FLOAT rgb{ByteToFloat[colour >> 16 & 0xFF], ByteToFloat[colour >> 8 & 0xFF],
                        ByteToFloat[colour & 0xFF]};
    return surface.RgbToPixel(rgb);
}
