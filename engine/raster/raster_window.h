#pragma once
// The rectangles every raster routine clips to, worked out once a call and shared by the plain
// and the fast forms, and the little-endian readers of run records. Coordinates are 64-bit so
// that no placement or run offset can overflow on its way to a clip test.
#include <cstdint>
#include <cstring>

#include "engine/raster/raster.h"

namespace kl::raster_detail {

// Half-open: columns x0 .. x1 - 1, rows y0 .. y1 - 1.
struct RECT64 {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    bool Contains(int64_t x, int64_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

inline int64_t Max64(int64_t a, int64_t b) { return a > b ? a : b; }
inline int64_t Min64(int64_t a, int64_t b) { return a < b ? a : b; }

inline RECT64 Intersect(const RECT64& a, const RECT64& b) {
    return {Max64(a.x0, b.x0), Max64(a.y0, b.y0), Min64(a.x1, b.x1), Min64(a.y1, b.y1)};
}

inline bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 1) == 0; }

// The target as rows of 16-bit pixels: pitch / 2 columns (none for an odd pitch, whose rows
// would not hold whole pixels), height rows.
inline RECT64 TargetFrame(const RASTER_STATE& s) {
    const int64_t columns = s.pitch > 0 && s.pitch % 2 == 0 ? s.pitch / 2 : 0;
    const int64_t rows = s.height > 0 ? s.height : 0;
    return {0, 0, columns, rows};
}

// Where drawing may land: the clip window cut to the target.
inline RECT64 DrawingWindow(const RASTER_STATE& s) {
    const RECT64 window{s.clip_x, s.clip_y, int64_t(s.clip_x) + s.clip_width,
                        int64_t(s.clip_y) + s.clip_height};
    return Intersect(window, TargetFrame(s));
}

// Pixels may be written: a target at a 16-bit boundary.
inline bool TargetWritable(const RASTER_STATE& s) {
    return s.target != nullptr && Aligned16(s.target);
}

inline uint16_t* TargetPixel(const RASTER_STATE& s, int64_t x, int64_t y) {
    return reinterpret_cast<uint16_t*>(s.target + y * s.pitch) + x;
}

// The rectangle the placed image covers in the target.
inline RECT64 PlacedImage(const IF_ON_WINDOW_DATA& p) {
    if (p.geometry == nullptr) return {};
    const int64_t w = p.geometry->width > 0 ? p.geometry->width : 0;
    const int64_t h = p.geometry->height > 0 ? p.geometry->height : 0;
    const int64_t left = (p.mode & 1) ? int64_t(p.origin_x) - w + 1 : int64_t(p.origin_x);
    return {left, p.origin_y, left + w, int64_t(p.origin_y) + h};
}

// The depth buffer: depth_pitch / 2 columns, as many rows as the target.
struct DEPTH_VIEW {
    uint8_t* base = nullptr;
    int64_t pitch = 0;
    int64_t columns = 0;
    bool usable = false;
    uint16_t* At(int64_t x, int64_t y) const {
        return reinterpret_cast<uint16_t*>(base + y * pitch) + x;
    }
};

inline DEPTH_VIEW DepthView(const RASTER_STATE& s) {
    DEPTH_VIEW view;
    if (s.depth == nullptr || !Aligned16(s.depth) || s.depth_pitch < 2 || s.depth_pitch % 2 != 0)
        return view;
    view.base = s.depth;
    view.pitch = s.depth_pitch;
    view.columns = s.depth_pitch / 2;
    view.usable = true;
    return view;
}

// A texture or mask given as origin and pitch in bytes; read only inside the placed image.
inline bool TextureUsable(const void* origin, int pitch) {
    return origin != nullptr && Aligned16(origin) && pitch % 2 == 0;
}

inline int32_t ReadI32(const uint8_t* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return static_cast<int32_t>(v);
}

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// ReferenceColumnAfter on 64-bit columns (hostile offsets can carry a column anywhere).
inline int64_t ReferenceAfter(int64_t column, int n, bool shape) {
    int64_t ref = column + n - (n & 1);
    if (shape && n == 255) --ref;
    return ref;
}

// SplitRunOffset without a division for the steps runs take (the same row, the next row).
struct STEP64 {
    int64_t rows = 0;
    int64_t columns = 0;
};
inline STEP64 SplitRunOffsetFast(int64_t offset, int64_t pitch, int64_t width) {
    int64_t q;
    int64_t r;
    if (offset >= 0 && offset < pitch) {
        q = 0;
        r = offset;
    } else if (offset >= pitch && offset < 2 * pitch) {
        q = 1;
        r = offset - pitch;
    } else if (offset < 0 && offset > -pitch) {
        q = 0;
        r = offset;
    } else {
        q = offset / pitch;
        r = offset - pitch * q;
    }
    if (r < 0 && r < -2 * width) {
        --q;
        r += pitch;
    } else if (r >= 0 && r > 2 * width) {
        ++q;
        r -= pitch;
    }
    return {q, r / 2};
}

inline uint16_t Shade(SHADE_TABLE table, uint16_t colour) {
    return table != nullptr ? table[colour & 0x7FFF] : colour;
}

}  // namespace kl::raster_detail
