/*
 * Copies a rectangle between surfaces, optionally mirrored left to right, and resamples the rows
 * when the heights differ. StretchBlitAt builds a destination of the source's own size and calls
 * StretchBlit, which rebuilds the colour key when asked, orders the corners and picks the path:
 * equal heights go to Blit or MirroredBlit, others to ResampleRows. ResampleRows uses only the
 * sizes of the rectangles, not their positions, and copies pixels without regard to transparency.
 */
#include "engine/surface/stretch_blit.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/surface/surface_kl.h"

namespace {

// Orders the corners so that sizes are not negative. A rectangle given right to left therefore
// does not mirror the picture; only the mirror argument does.
G_RECT Normalised(G_RECT r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

// The source rectangle copied to (x, y) with each row reversed: source column c lands in column
// x + width - 1 - c. What the clip cuts off at the left is the right end of the source rows.
void MirroredBlit(GSurface* destination, GSurface* source, int x, int y, int sx, int sy, int width,
                  int height, bool keep_transparency) {
    x += destination->GetOriginX();
    y += destination->GetOriginY();
    if (source->GetOpaqueFlag()) keep_transparency = false;
    // Source columns beyond the source are dropped first, keeping the mirrored placement.
    if (sx < 0) {
        width += sx;  // the left source columns land at the right end
        sx = 0;
    }
    if (int64_t(sx) + width > source->GetWidth()) {
        // The columns lost here are the right end of the source, which mirroring puts at the left,
        // so x moves along. With sx 6, width 8 and a source 10 wide, cut is 4: width becomes 4 and
        // x grows by 4.
        const int cut = static_cast<int>(int64_t(sx) + width - source->GetWidth());
        width -= cut;
        x += cut;
    }
    if (sy < 0) {
        y -= sy;
        height += sy;
        sy = 0;
    }
    // Rows keep their order, so cutting the bottom needs no shift of y. When sy lies below the
    // source the height turns negative and the next line returns.
    height = static_cast<int>(std::min<int64_t>(height, int64_t(source->GetHeight()) - sy));
    if (width <= 0 || height <= 0) return;

    int dx = x;
    int dy = y;
    int w = width;
    int h = height;
    int cut_left = 0;
    int cut_top = 0;
    if (!ClipToRect(dx, dy, w, h, cut_left, cut_top, *destination)) return;
    destination->SetDirty(true);
    const SURFACE_LOCK to = destination->Lock();
    const SURFACE_LOCK from = source->Lock();
    if (to.pixels == nullptr || from.pixels == nullptr) return;
    const bool has_alpha = from.alpha != nullptr;
    // Destination column dx + i shows source column sx + (width - 1 - cut_left - i).
    const int last_source = sx + width - 1 - cut_left;
    // CopyRow receives each row already reversed, so the row is turned round in these buffers,
    // which are reused for all rows.
    std::vector<uint16_t> pixels(w);
    std::vector<float> alpha(has_alpha ? w : 0);
    ROW_COPY row;
    row.count = w;
    row.plain_copy = keep_transparency ? 0 : 1;
    row.has_alpha = has_alpha ? 1 : 0;
    for (int j = 0; j < h; ++j) {
        const uint16_t* src = kl::PixelRow(from, sy + cut_top + j);
        // With sx 0, width 8 and cut_left 2, last_source is 5: i = 0 reads column 5 and i = 5
        // reads column 0.
        for (int i = 0; i < w; ++i) pixels[i] = src[last_source - i];
        if (has_alpha) {
            const float* a = kl::AlphaRow(from, sy + cut_top + j);
            for (int i = 0; i < w; ++i) alpha[i] = a[last_source - i];
        }
        row.source = pixels.data();
        row.source_alpha = has_alpha ? alpha.data() : nullptr;
        row.destination = kl::PixelRow(to, dy + j) + dx;
        destination->CopyRow(row);
    }
}

// Rows resampled by nearest row from the top-left corners, pixel for pixel.
void ResampleRows(GSurface* destination, GSurface* source, int source_width, int source_height,
                  int destination_height, bool mirror) {
    // Widths are not scaled; the narrowest of the three is copied so that no row runs past either
    // surface.
    const int width = std::min({source_width, source->GetWidth(), destination->GetWidth()});
    const int rows = std::min(destination_height, destination->GetHeight());
    if (width <= 0 || rows <= 0 || source->GetHeight() <= 0) return;
    const SURFACE_LOCK to = destination->Lock();
    const SURFACE_LOCK from = source->Lock();
    if (to.pixels == nullptr || from.pixels == nullptr) return;
    destination->SetDirty(true);
    // A destination of one row takes row 0 (the scale would divide by zero).
    const float scale = destination_height > 1 ? static_cast<float>(source_height - 1) /
                                                     static_cast<float>(destination_height - 1)
                                               : 0.0f;
    for (int i = 0; i < rows; ++i) {
        // Ten source rows into four give a scale of 9 / 3 = 3, which picks rows 0, 3, 6 and 9.
        int r = static_cast<int>(std::trunc(scale * static_cast<float>(i)));
        // source_height comes from the requested rectangle and may exceed the surface; rows beyond
        // it repeat the last one.
        r = std::clamp(r, 0, source->GetHeight() - 1);
        const uint16_t* src = kl::PixelRow(from, r);
        uint16_t* dst = kl::PixelRow(to, i);
        if (mirror)
            std::reverse_copy(src, src + width, dst);
        else
            std::copy(src, src + width, dst);
    }
}

}  // namespace

bool StretchBlit(const G_RECT& source_rect, GSurface* destination, const G_RECT& destination_rect,
                 GSurface* source, int flags, bool mirror) {
    if (destination == nullptr || source == nullptr) return true;
    if (flags & kStretchApplyKey) {
        // Done before either copy path reads the source, so that the copy sees the rebuilt key.
        // Other kinds of surface are left as they are.
        if (auto* keyed = dynamic_cast<GSurfaceKL*>(source); keyed && keyed->IsKeyChanged())
            keyed->ApplyColourKey();
    }
    const G_RECT s = Normalised(source_rect);
    const G_RECT r = Normalised(destination_rect);
    const int64_t sw = int64_t(s.right) - s.left;
    const int64_t sh = int64_t(s.bottom) - s.top;
    const int64_t rh = int64_t(r.bottom) - r.top;
    // A destination height of zero is not tested here; ResampleRows then finds no rows and
    // returns.
    if (sw == 0 || sh == 0 || sw > INT32_MAX || sh > INT32_MAX || rh > INT32_MAX) return true;
    const bool keep_transparency = (flags & kStretchPlainCopy) == 0;
    if (rh == sh) {
        if (mirror)
            MirroredBlit(destination, source, r.left, r.top, s.left, s.top, int(sw), int(sh),
                         keep_transparency);
        else
            destination->Blit(source, r.left, r.top, s.left, s.top, int(sw), int(sh),
                              keep_transparency);
        return true;
    }
    ResampleRows(destination, source, int(sw), int(sh), int(rh), mirror);
    return true;
}

bool StretchBlitAt(const G_RECT& source_rect, int flags, int x, int y, GSurface* destination,
                   GSurface* source) {
    // StretchBlit itself tests only kStretchApplyKey, so the keyed flag has to be translated here.
    if (flags & kStretchKeyed) flags |= kStretchApplyKey;
    const G_RECT s = Normalised(source_rect);
    const G_RECT to{x, y, static_cast<int>(int64_t(x) + (int64_t(s.right) - s.left)),
                    static_cast<int>(int64_t(y) + (int64_t(s.bottom) - s.top))};
    return StretchBlit(s, destination, to, source, flags, false);
}
