// Selection markers and status bars: a handful of pixels each, drawn one by one inside the
// clip window.
#include <cstring>

#include "engine/raster/raster.h"
#include "engine/raster/raster_window.h"

namespace {

using namespace kl::raster_detail;

// Tests each pixel against the window, so callers may pass points far outside the target.
void PutPixel(const RASTER_STATE& s, const RECT64& window, int64_t x, int64_t y, uint16_t c) {
    if (window.Contains(x, y)) *TargetPixel(s, x, y) = c;
}

void FillRect(const RASTER_STATE& s, const RECT64& window, RECT64 rect, uint16_t c) {
    // Clipping comes first so that only rows inside the window are addressed. x1 and y1 are
    // exclusive, and a rectangle wholly outside draws nothing.
    rect = Intersect(rect, window);
    for (int64_t y = rect.y0; y < rect.y1; ++y) {
        uint16_t* row = TargetPixel(s, 0, y);
        for (int64_t x = rect.x0; x < rect.x1; ++x) row[x] = c;
    }
}

// The points of one quadrant, drawn in all four about (x, y); every other one when sparse.
void DrawOutline(const RASTER_STATE& s, const RECT64& window, int64_t x, int64_t y,
                 const uint8_t* points, int32_t count, bool sparse, uint16_t c) {
    if (points == nullptr) return;
    // Points are pairs of unsigned byte offsets. The point (3, 2) about (10, 10) sets (13, 12),
    // (7, 12), (13, 8) and (7, 8). An offset of 0 sets the same pixel twice, which does no harm
    // because the colour is stored, not blended.
    for (int32_t i = 0; i < count; i += sparse ? 2 : 1) {
        const int64_t dx = points[size_t(i) * 2];
        const int64_t dy = points[size_t(i) * 2 + 1];
        PutPixel(s, window, x + dx, y + dy, c);
        PutPixel(s, window, x - dx, y + dy, c);
        PutPixel(s, window, x + dx, y - dy, c);
        PutPixel(s, window, x - dx, y - dy, c);
    }
}

// The number of the current clip window among the remembered ones, remembering it when new.
// When every slot is taken the list starts again: a frame's markers use a few windows only.
int RememberWindow(RASTER_STATE& s) {
    for (int i = 0; i < s.window_count && i < kMarkerWindows; ++i) {
        const RASTER_STATE::WINDOW& w = s.windows[i];
        if (w.x == s.clip_x && w.y == s.clip_y && w.width == s.clip_width &&
            w.height == s.clip_height)
            return i;
    }
    // After the restart old slots are overwritten, so a number given out earlier may then stand
    // for a different window. A negative count is put right here too, before it is used as an
    // index.
    if (s.window_count < 0 || s.window_count >= kMarkerWindows) s.window_count = 0;
    const int number = s.window_count++;
    s.windows[number] = {s.clip_x, s.clip_y, s.clip_width, s.clip_height};
    return number;
}

}  // namespace

// Answers 0 when the marker misses the clip window; otherwise bit 0 is set and the window's number
// stands from bit 8 up, so window 3 gives 0x301.
int IfOnWindowMarker(int x, int y, const MARKER_IMAGE* image, void* scratch, int) {
    RASTER_STATE& s = GetRasterState();
    if (image == nullptr) return 0;
    // The larger of the inner and outer sizes is used, so the box covers the marker in whichever
    // style it is drawn.
    const int64_t w = image->width > image->outer_width ? image->width : image->outer_width;
    const int64_t h = image->height > image->outer_height ? image->height : image->outer_height;
    if (w <= 0 || h <= 0) return 0;
    // Width and height reach from the centre: the points are offsets of one quadrant.
    const RECT64 rect{x - w, y - h, x + w + 1, y + h + 1};
    if (scratch != nullptr) {
        const auto clamp16 = [](int64_t v) {
            return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
        };
        // The box is stored with inclusive ends: centre 100 and reach 10 give 90 and 110. It is
        // written before the visibility test, so scratch is filled for a marker outside the window
        // too, and must have room for four 16-bit values.
        const int16_t out[4] = {clamp16(rect.x0), clamp16(rect.y0), clamp16(rect.x1 - 1),
                                clamp16(rect.y1 - 1)};
        std::memcpy(scratch, out, sizeof out);
    }
    // Widening before the addition keeps a large clip position plus size from overflowing int.
    const RECT64 window{s.clip_x, s.clip_y, int64_t(s.clip_x) + s.clip_width,
                        int64_t(s.clip_y) + s.clip_height};
    if (Intersect(rect, window).Empty()) return 0;
    return 1 | RememberWindow(s) << 8;
}

void TVPictPoint(int x, int y, const MARKER_IMAGE* image, int style, int, int colour,
                 int second_colour) {
    const RASTER_STATE& s = GetRasterState();
    if (image == nullptr || !TargetWritable(s)) return;
    const RECT64 window = DrawingWindow(s);
    if (window.Empty()) return;
    const auto first = static_cast<uint16_t>(colour);
    const auto second = static_cast<uint16_t>(second_colour);
    // Style 2 draws both outlines, the inner one last, so second_colour wins where they meet.
    // Other styles draw only the inner outline, and style 0 takes every other point of it.
    if (style == 2) {
        DrawOutline(s, window, x, y, image->outer_points, image->outer_count, false, first);
        DrawOutline(s, window, x, y, image->points, image->count, false, second);
    } else {
        DrawOutline(s, window, x, y, image->points, image->count, style == 0, first);
    }
}

void TVAmpula(int x, int y, int width, int height, int, int one, int percent, int, int,
              int bar_colour, int frame_colour, int) {
    const RASTER_STATE& s = GetRasterState();
    if (!TargetWritable(s) || width <= 0 || height <= 0) return;
    const RECT64 window = DrawingWindow(s);
    if (window.Empty()) return;
    // one is the frame's thickness in pixels; a negative value means no frame.
    const int64_t frame = one > 0 ? one : 0;
    const RECT64 outer{x, y, int64_t(x) + width, int64_t(y) + height};
    const RECT64 inner{outer.x0 + frame, outer.y0 + frame, outer.x1 - frame, outer.y1 - frame};
    const auto frame_value = static_cast<uint16_t>(frame_colour);
    // The frame can use up the whole box: width 4 with a frame of 2 leaves no inside, so
    // everything takes the frame colour.
    if (inner.Empty()) {
        FillRect(s, window, outer, frame_value);
        return;
    }
    // Top and bottom strips span the full width and the side strips only the rows between, so no
    // pixel is filled twice.
    FillRect(s, window, {outer.x0, outer.y0, outer.x1, inner.y0}, frame_value);
    FillRect(s, window, {outer.x0, inner.y1, outer.x1, outer.y1}, frame_value);
    FillRect(s, window, {outer.x0, inner.y0, inner.x0, inner.y1}, frame_value);
    FillRect(s, window, {inner.x1, inner.y0, outer.x1, inner.y1}, frame_value);
    const int64_t filled_percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    // The division rounds down: an inside 30 wide at 55 percent gives 16 bar columns and 14 in
    // colour 0.
    const int64_t filled = (inner.x1 - inner.x0) * filled_percent / 100;
    FillRect(s, window, {inner.x0, inner.y0, inner.x0 + filled, inner.y1},
             static_cast<uint16_t>(bar_colour));
    FillRect(s, window, {inner.x0 + filled, inner.y0, inner.x1, inner.y1}, 0);
}
