// Sprites in code form, drawn span by span: each span of pixel bytes is cut to the clip
// rectangle once and handed to a loop made for its mode.
#include "engine/raster/draw_modes.h"
#include "engine/raster/pixel_codes.h"
#include "engine/raster/raster.h"
#include "engine/raster/raster_window.h"

namespace {

using namespace kl::raster_detail;

// The few values a span loop needs, copied from the state once a call.
struct SHADES {
    SHADE_TABLE dark = nullptr;
    SHADE_TABLE blend_a = nullptr;
    SHADE_TABLE blend_b = nullptr;
    uint16_t colour = 0;
};

// The operation is fixed at compile time, so the pixel loop holds no switch. The tables are read
// without a null check; AsmSprite must have changed the dark and blend operations to plain when a
// table is missing.
template <PIXEL_OP op>
inline uint16_t Compose(const SHADES& shades, uint16_t own, uint16_t under) {
    if constexpr (op == kOpSingle) {
        return shades.colour;
    } else if constexpr (op == kOpDark) {
        return shades.dark[own & 0x7FFF];
    } else if constexpr (op == kOpBlend) {
        return static_cast<uint16_t>(shades.blend_a[own & 0x7FFF] + shades.blend_b[under & 0x7FFF]);
    } else {
        return own;
    }
}

// count target pixels from dst on; their pixel bytes run from src in steps of `step`.
template <PIXEL_OP op, bool test, bool write, int step>
void DrawSpan(const SHADES& shades, uint16_t* dst, uint16_t* depth, const uint8_t* src, int count,
              const uint16_t* colours, int size, uint16_t key1) {
    // Nothing is clipped here: the caller has cut the span, so all `count` pixels lie inside the
    // target and, when depth is used, inside the depth row.
    for (int j = 0; j < count; ++j) {
        // With step -1 the target still runs left to right while the pixel bytes are read
        // backwards, which mirrors the span.
        const int index = src[j * step];
        if (index >= size) continue;
        if constexpr (test) {
            // `depth` may be null when neither test nor write is set; those two branches are the
            // only ones that touch it.
            if (depth[j] > key1) continue;
        }
        dst[j] = Compose<op>(shades, colours[index], dst[j]);
        if constexpr (write) depth[j] = key1;
    }
}

using SPAN_DRAW = void (*)(const SHADES&, uint16_t*, uint16_t*, const uint8_t*, int,
                           const uint16_t*, int, uint16_t);

// Turns the two run-time flags into one of four ready-made loops, so they are tested once a call
// and not once a pixel.
template <PIXEL_OP op, int step>
SPAN_DRAW PickDepth(bool test, bool write) {
    if (test && write) return DrawSpan<op, true, true, step>;
    if (test) return DrawSpan<op, true, false, step>;
    if (write) return DrawSpan<op, false, true, step>;
    return DrawSpan<op, false, false, step>;
}

// Operations without a case get the plain loop. That includes kOpNone, whose loop is picked but
// not called, since `drawing` is false then.
template <int step>
SPAN_DRAW PickOp(PIXEL_OP op, bool test, bool write) {
    switch (op) {
        case kOpSingle: return PickDepth<kOpSingle, step>(test, write);
        case kOpDark: return PickDepth<kOpDark, step>(test, write);
        case kOpBlend: return PickDepth<kOpBlend, step>(test, write);
        default: return PickDepth<kOpPlain, step>(test, write);
    }
}

}  // namespace

// Does once a call or once a span what the reference form does for each pixel: clipping, palette
// lookup and the hit test. The results have to stay equal, so a change to the drawing rules
// belongs in both forms.
int AsmSprite(int mode, int key) {
    const RASTER_STATE& s = GetRasterState();
    const IF_ON_WINDOW_DATA& p = s.placement;
    const SPRITE_GEOMETRY* g = p.geometry;
    if (g == nullptr || p.pixels == nullptr || g->form != kFormCodes) return 0;
    DRAW_MODE decoded = DecodeSpriteMode(mode);
    const RECT64 image = PlacedImage(p);
    RECT64 clip = Intersect(DrawingWindow(s), image);
    const DEPTH_VIEW depth = DepthView(s);
    const bool depth_on = (decoded.depth_test || decoded.depth_write) && depth.usable;
    // As in the reference form, the depth columns limit the draw only when the mode uses depth.
    if (depth_on) clip.x1 = Min64(clip.x1, depth.columns);
    if (clip.Empty()) return 0;
    const uint16_t key1 = static_cast<uint16_t>(key + 1);

    bool hit = false;
    // Settles beforehand whether the hit point can be hit at all, so the span loop only has to
    // find the pixel byte under it.
    const bool hit_wanted = decoded.hit_test && clip.Contains(s.hit_x, s.hit_y) &&
                            (key == 0 || (depth.usable && s.hit_x < depth.columns));
    const bool drawing = decoded.op != kOpNone && TargetWritable(s);
    if (!hit_wanted && !drawing) return 0;

    SHADES shades;
    shades.colour = s.colour;
    shades.dark = s.gradations[0][1];
    shades.blend_a = s.transparent_a;
    shades.blend_b = s.transparent_b;
    // A missing shade table leaves the colours as they are.
    if (decoded.op == kOpDark && shades.dark == nullptr) decoded.op = kOpPlain;
    // The blend needs both tables; with one missing it becomes plain, as in the reference form,
    // and the loop never reads through a null table.
    if (decoded.op == kOpBlend && (shades.blend_a == nullptr || shades.blend_b == nullptr))
        decoded.op = kOpPlain;
    const bool test = depth_on && decoded.depth_test;
    const bool write = depth_on && decoded.depth_write;
    const bool mirror = decoded.mirror;
    const SPAN_DRAW draw = mirror ? PickOp<-1>(decoded.op, test, write)
                                  : PickOp<1>(decoded.op, test, write);

    // Image columns whose pixels land inside the clip rectangle.
    const int64_t first_column = mirror ? image.x1 - clip.x1 : clip.x0 - image.x0;
    // Mirroring swaps the ends: for an image over 10 to 19 (x1 = 20) clipped to 12 to 19,
    // first_column is 20 - 20 = 0 and end_column 20 - 12 = 8, so columns 0 to 7 are drawn.
    const int64_t end_column = mirror ? image.x1 - clip.x0 : clip.x1 - image.x0;
    const int64_t first_row = clip.y0 - image.y0;
    const int64_t end_row = clip.y1 - image.y0;

    kl::PixelCodeReader reader(p.pixels, p.data_size);
    kl::PIXEL_SPAN span;
    // No span carries -2 (-1 means no switch yet), so the first span that gets here does the
    // lookup.
    int last_palette = -2;
    const uint16_t* colours = nullptr;
    int size = 0;
    while (reader.Next(span)) {
        if (span.row < first_row || span.row >= end_row) continue;
        if (span.palette != last_palette) {
            last_palette = span.palette;
            // Cleared before the lookup, so a palette that is out of range or not loaded draws
            // nothing instead of using the colours of the one before.
            colours = nullptr;
            size = 0;
            const int64_t palette = int64_t(g->palette_base) + span.palette;
            if (span.palette >= 0 && palette >= 0 && palette < s.palette_count &&
                s.palettes != nullptr && s.palette_sizes != nullptr) {
                colours = s.palettes[palette];
                size = s.palette_sizes[palette];
            }
        }
        if (colours == nullptr) continue;
        // c0 and c1 bound the visible columns, c1 exclusive: a span of 5 at column 4 with
        // end_column 8 keeps columns 4 to 7.
        const int64_t c0 = Max64(span.column, first_column);
        const int64_t c1 = Min64(int64_t(span.column) + span.count, end_column);
        if (c0 >= c1) continue;
        const int64_t y = image.y0 + span.row;
        const int count = static_cast<int>(c1 - c0);
        // Target column of the leftmost pixel drawn, and the pixel byte that lands there.
        const int64_t x = mirror ? image.x1 - c1 : image.x0 + c0;
        // Mirrored, the leftmost target pixel comes from the last visible byte: with image.x1 = 20
        // and columns 4 to 8 visible, x is 20 - 9 = 11 and src points at byte 4 of the span.
        const uint8_t* src = span.bytes + (mirror ? c1 - 1 : c0) - span.column;
        // Has to run before draw, which may write key1 into the depth buffer at this very point
        // and make the comparison true by itself.
        if (hit_wanted && !hit && y == s.hit_y && s.hit_x >= x && s.hit_x < x + count) {
            // Steps from src the way the loop does: in the mirrored example, hit_x = 13 reads
            // src[-2], which is image column 6.
            const int index = src[(s.hit_x - x) * (mirror ? -1 : 1)];
            if (index < size &&
                (key == 0 || *depth.At(s.hit_x, s.hit_y) == key1))
                hit = true;
        }
        // A call that only asks for a hit goes through the spans without touching the target.
        if (!drawing) continue;
        uint16_t* depth_row = depth_on ? depth.At(x, y) : nullptr;
        draw(shades, TargetPixel(s, x, y), depth_row, src, count, colours, size, key1);
    }
    return hit ? 1 : 0;
}
