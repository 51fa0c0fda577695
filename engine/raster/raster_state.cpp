/*
 * Keeps the settings that the drawing routines read and works out where an image lands in the
 * target. The setters store numbers and pointers in one shared state; the buffers and tables
 * behind the pointers stay with the caller and must outlive the drawing that uses them. IfOnWindow
 * combines a sprite's geometry with the current clip window into a placement, which AsmSprite and
 * AsmLandscapeTexture then draw. The clip window therefore has to be set before placing, and
 * placing has to come before drawing.
 */
#include <cstring>
#include <limits>

#include "engine/raster/raster.h"
#include "engine/raster/raster_window.h"

using kl::raster_detail::RECT64;

RASTER_STATE& GetRasterState() {
    // Created on the first call and shared by all callers, so a setting lasts until something sets
    // it again.
    static RASTER_STATE state;
    return state;
}

void CSetVideoAdr(void* pixels) { GetRasterState().target = static_cast<uint8_t*>(pixels); }

void CSetWidthHeight(int pitch, int height) {
    RASTER_STATE& s = GetRasterState();
    s.pitch = pitch;
    s.height = height;
}

void CSetWindow(int x, int y, int width, int height) {
    RASTER_STATE& s = GetRasterState();
    s.clip_x = x;
    s.clip_y = y;
    // Both sizes go to zero together, so 10 x -1 becomes 0 x 0 and the window's end never lies
    // before its start.
    if (width <= 0 || height <= 0) width = height = 0;
    s.clip_width = width;
    s.clip_height = height;
}

void CSetWin(int window) {
    RASTER_STATE& s = GetRasterState();
    // An unknown number keeps the current clip window. The second bound guards the array itself,
    // should the count ever exceed its size.
    if (window < 0 || window >= s.window_count || window >= kMarkerWindows) return;
    const RASTER_STATE::WINDOW& w = s.windows[window];
    CSetWindow(w.x, w.y, w.width, w.height);
}

void CSetColor(int colour) { GetRasterState().colour = static_cast<uint16_t>(colour); }

void CSetPalitra(uint16_t* const* palettes, const uint16_t* sizes, int count) {
    RASTER_STATE& s = GetRasterState();
    s.palettes = palettes;
    s.palette_sizes = sizes;
    // A negative count becomes 0, and then the range check in AsmSprite turns every palette away.
    s.palette_count = count > 0 ? count : 0;
}

void CSetGradations(const SHADE_TABLE* table) {
    RASTER_STATE& s = GetRasterState();
    for (int row = 0; row < kGradationRows; ++row) {
        for (int column = 0; column < kGradationColumns; ++column) {
            // The table is flat, row after row: row 2, column 3 is entry 2 * 8 + 3 = 19. A null
            // table clears all the entries.
            s.gradations[row][column] =
                table != nullptr ? table[row * kGradationColumns + column] : nullptr;
        }
    }
}

void CSetTransparents(SHADE_TABLE a, SHADE_TABLE b) {
    RASTER_STATE& s = GetRasterState();
    s.transparent_a = a;
    s.transparent_b = b;
}

void CSetTexturingColor(int colour) {
    GetRasterState().texturing_colour = static_cast<uint16_t>(colour);
}

void CSetZ(void* depth) { GetRasterState().depth = static_cast<uint8_t*>(depth); }

void CSetWidthZ(int pitch) { GetRasterState().depth_pitch = pitch; }

void CSetBit1516(int bits_per_pixel, int transparent_colour) {
    RASTER_STATE& s = GetRasterState();
    s.bits_per_pixel = bits_per_pixel;
    // Leaves texturing_colour alone, although both start with the same value; CSetTexturingColor
    // sets that one.
    s.transparent_colour = static_cast<uint16_t>(transparent_colour);
}

void CSetIfKrd(int x, int y) {
    RASTER_STATE& s = GetRasterState();
    s.hit_x = x;
    s.hit_y = y;
}

void GetBeginWindow(int* out) {
    if (out == nullptr) return;
    const IF_ON_WINDOW_DATA& p = GetRasterState().placement;
    // These are the 16-bit corners, so a position outside that range comes back clamped, and an
    // image without a size gives 0, 0.
    out[0] = p.x0;
    out[1] = p.y0;
}

void CGetIfOnWindowData(IF_ON_WINDOW_DATA* destination) {
    // Copies the pointers, not the sprite or its pixels; both must still exist when the placement
    // is put back and drawn.
    if (destination != nullptr) *destination = GetRasterState().placement;
}

void CSetIfOnWindowData(const IF_ON_WINDOW_DATA* source) {
    if (source != nullptr) GetRasterState().placement = *source;
}

namespace {

// Clamps instead of truncating, so a far-off position stays far off on the same side and cannot
// wrap back into view.
int32_t Saturate32(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

int16_t Saturate16(int64_t v) {
    if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(v);
}

}  // namespace

int IfOnWindow(int mode, const SPRITE_GEOMETRY* geometry, int x, int y, void* scratch, int) {
    RASTER_STATE& s = GetRasterState();
    // Starts empty, so a null geometry leaves a placement for which AsmSprite and
    // AsmLandscapeTexture return 0.
    IF_ON_WINDOW_DATA p;
    p.mode = mode;
    p.geometry = geometry;
    if (geometry != nullptr) {
        p.pixels = geometry->pixels;
        p.data_size = geometry->data_size;
        // The sums are done in 64 bits, so extreme positions and anchors cannot overflow before
        // they are clamped.
        const int64_t w = geometry->width;
        const int64_t h = geometry->height;
        const int64_t top = int64_t(y) - geometry->anchor_y - geometry->lift;
        // Mirrored, image column 0 is the rightmost one.
        const int64_t origin_x =
            (mode & 1) ? int64_t(x) + geometry->anchor_x - 1 : int64_t(x) - geometry->anchor_x;
        p.origin_x = Saturate32(origin_x);
        p.origin_y = Saturate32(top);
        if (w > 0 && h > 0) {
            // Left edge in both cases. Mirrored with x = 100, anchor_x = 10 and width 30, origin_x
            // is 109 and left is 80, so the image covers columns 80 to 109.
            const int64_t left = (mode & 1) ? origin_x - w + 1 : origin_x;
            const RECT64 image{left, top, left + w, top + h};
            p.x0 = Saturate16(image.x0);
            p.y0 = Saturate16(image.y0);
            p.x1 = Saturate16(image.x1 - 1);
            p.y1 = Saturate16(image.y1 - 1);
            // Only the clip window counts here; the target's height and the depth buffer have no
            // say in the answer.
            const RECT64 window{s.clip_x, s.clip_y, int64_t(s.clip_x) + s.clip_width,
                                int64_t(s.clip_y) + s.clip_height};
            const RECT64 seen = kl::raster_detail::Intersect(image, window);
            if (!seen.Empty()) {
                p.visible = 1;
                // If clipping moved any side, the image is cut. The possible answers are thus 0, 1
                // and 3, never 2.
                if (seen.x0 != image.x0 || seen.y0 != image.y0 || seen.x1 != image.x1 ||
                    seen.y1 != image.y1)
                    p.visible |= 2;
            }
        }
    }
    // Stored even when nothing is visible, so the placement before it is gone either way.
    s.placement = p;
    if (scratch != nullptr) {
        // The image's rectangle, right and bottom inclusive: the 8 bytes every caller provides.
        const int16_t rect[4] = {p.x0, p.y0, p.x1, p.y1};
        std::memcpy(scratch, rect, sizeof rect);
    }
    return p.visible;
}
