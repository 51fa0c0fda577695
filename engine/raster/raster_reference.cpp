// The plain forms: one pixel at a time, every test spelled out. The fast forms must give the
// same target and depth buffer and the same answer for every input.
#include "engine/raster/draw_modes.h"
#include "engine/raster/pixel_codes.h"
#include "engine/raster/raster.h"
#include "engine/raster/raster_window.h"
#include "engine/raster/texture_runs.h"

namespace kl::raster_reference {

namespace {

using namespace kl::raster_detail;

// What every pixel of one call shares.
struct PLOT {
    const RASTER_STATE* s = nullptr;
    DRAW_MODE mode;
    RECT64 window;  // the drawing window, the placed image, and the depth buffer's reach
    DEPTH_VIEW depth;
    // True only when the mode tests or writes depth and the depth view is usable; otherwise the
    // draw goes ahead without depth.
    bool depth_on = false;
    bool writable = false;
    int key = 0;
    uint16_t key1 = 0;  // the depth value this draw stores and tests against
    bool hit = false;
};

// Gathers the state, placement and decoded mode once, so that Plot needs only a position and a
// colour source. It reads the last placement, so IfOnWindow or CSetIfOnWindowData has to come
// first.
PLOT StartPlot(const DRAW_MODE& mode, int key) {
    PLOT plot;
    const RASTER_STATE& s = GetRasterState();
    plot.s = &s;
    plot.mode = mode;
    plot.window = Intersect(DrawingWindow(s), PlacedImage(s.placement));
    plot.depth = DepthView(s);
    plot.depth_on = (mode.depth_test || mode.depth_write) && plot.depth.usable;
    // Narrowed only when this mode uses depth. A mode that merely asks for a hit keeps the full
    // window, which is why Plot checks the depth columns again before it reads the depth at the
    // hit point.
    if (plot.depth_on) plot.window.x1 = Min64(plot.window.x1, plot.depth.columns);
    plot.writable = TargetWritable(s);
    plot.key = key;
    // Keys are stored one higher and cut to 16 bits: key 5 stores and compares 6, key 65535 wraps
    // to 0.
    plot.key1 = static_cast<uint16_t>(key + 1);
    return plot;
}

// The colour the pixel becomes from its own colour and what lies under it; false when it
// stays as it is.
bool Compose(const RASTER_STATE& s, PIXEL_OP op, uint16_t own, uint16_t under, uint16_t* out) {
    // A false answer makes Plot leave both the target pixel and its depth value alone.
    switch (op) {
        case kOpPlain:
        case kOpTexture:
        case kOpTextureMask: *out = own; return true;
        case kOpSingle: *out = s.colour; return true;
        case kOpDark: *out = Shade(s.gradations[0][1], own); return true;
        case kOpBlend:
            // Both tables must be there, or the sprite's own colour is drawn opaque. The two
            // entries are added as whole 16-bit words, so the tables have to leave room for each
            // other: a sum too large for one colour field carries into the next.
            if (s.transparent_a != nullptr && s.transparent_b != nullptr) {
                *out = static_cast<uint16_t>(s.transparent_a[own & 0x7FFF] +
                                             s.transparent_b[under & 0x7FFF]);
            } else {
                *out = own;
            }
            return true;
        case kOpShadow:
            // A shadow uses only the colour already in the target; without its table the pixel is
            // not drawn at all, unlike the blend, which falls back to the own colour.
            if (s.gradations[0][0] == nullptr) return false;
            *out = s.gradations[0][0][under & 0x7FFF];
            return true;
        case kOpBlack: *out = 0; return true;
        case kOpNone: return false;
    }
    return false;
}

// One opaque pixel of the sprite at (x, y). own_colour(&c) gives its own colour, false when
// the pixel is not drawn after all (a texel of the texturing colour).
template <typename OwnColour>
void Plot(PLOT& plot, int64_t x, int64_t y, OwnColour own_colour) {
    // The order of the tests matters: window, hit, depth, own colour, then the write. The hit is
    // judged before the depth test and before own_colour, so a pixel hidden by depth, or a texel
    // of the texturing colour, can still answer a hit.
    const RASTER_STATE& s = *plot.s;
    if (!plot.window.Contains(x, y)) return;
    if (plot.mode.hit_test && x == s.hit_x && y == s.hit_y) {
        // Key 0 takes any opaque pixel under the hit point. Another key also needs the depth
        // buffer to hold exactly key + 1 there, so key 4 hits only where 5 is stored. This is read
        // before the pixel writes its own depth value.
        if (plot.key == 0) {
            plot.hit = true;
        } else if (plot.depth.usable && x < plot.depth.columns &&
                   *plot.depth.At(x, y) == plot.key1) {
            plot.hit = true;
        }
    }
    if (plot.mode.op == kOpNone || !plot.writable) return;
    // Larger stored values lie in front and equal ones may be redrawn: with key1 = 6, a stored 7
    // keeps the pixel and a stored 6 lets it through.
    if (plot.depth_on && plot.mode.depth_test && *plot.depth.At(x, y) > plot.key1) return;
    uint16_t own = 0;
    if (!own_colour(&own)) return;
    uint16_t* pixel = TargetPixel(s, x, y);
    uint16_t result = 0;
    if (!Compose(s, plot.mode.op, own, *pixel, &result)) return;
    *pixel = result;
    // Reached only once the colour has been written, so a pixel that was skipped leaves no mark in
    // the depth buffer.
    if (plot.depth_on && plot.mode.depth_write) *plot.depth.At(x, y) = plot.key1;
}

}  // namespace

// Decodes the stream span by span and passes each opaque pixel to Plot, which does the clipping.
// The bytes come from the placement, not from the geometry, because callers may fill them in after
// placing.
int AsmSprite(int mode, int key) {
    const RASTER_STATE& s = GetRasterState();
    const IF_ON_WINDOW_DATA& p = s.placement;
    const SPRITE_GEOMETRY* g = p.geometry;
    if (g == nullptr || p.pixels == nullptr || g->form != kFormCodes) return 0;
    PLOT plot = StartPlot(DecodeSpriteMode(mode), key);
    const RECT64 image = PlacedImage(p);
    PixelCodeReader reader(p.pixels, p.data_size);
    PIXEL_SPAN span;
    while (reader.Next(span)) {
        if (span.palette < 0) continue;
        // Stream palettes count from the archive's first one: with palette_base 40, a switch to
        // palette 3 selects entry 43 of the table.
        const int64_t palette = int64_t(g->palette_base) + span.palette;
        if (palette < 0 || palette >= s.palette_count || s.palettes == nullptr ||
            s.palette_sizes == nullptr || s.palettes[palette] == nullptr)
            continue;
        const uint16_t* colours = s.palettes[palette];
        const int size = s.palette_sizes[palette];
        for (int i = 0; i < span.count; ++i) {
            const int64_t column = int64_t(span.column) + i;
            const int64_t row = span.row;
            // A span may run past the image's edge; such pixels are dropped and do not wrap to the
            // next row.
            if (column < 0 || column >= g->width || row < 0 || row >= g->height) continue;
            const int index = span.bytes[i];
            if (index >= size) continue;
            // Mirrored columns count down from the right edge: with x0 = 10 and x1 = 20, column 0
            // lands on 19 and column 9 on 10.
            const int64_t x = plot.mode.mirror ? image.x1 - 1 - column : image.x0 + column;
            Plot(plot, x, image.y0 + row, [&](uint16_t* own) {
                *own = colours[index];
                return true;
            });
        }
    }
    return plot.hit ? 1 : 0;
}

// Walks the runs, keeping the row and a reference column from one run to the next, and lets Plot
// clip and compose each pixel.
int AsmLandscapeTexture(int mode, const void* a, int b, intptr_t key) {
    const RASTER_STATE& s = GetRasterState();
    const IF_ON_WINDOW_DATA& p = s.placement;
    const SPRITE_GEOMETRY* g = p.geometry;
    if (g == nullptr || p.pixels == nullptr) return 0;
    if (g->form != kFormShapeRuns && g->form != kFormPixelRuns) return 0;
    if (g->run_pitch <= 0 || g->width <= 0 || g->height <= 0) return 0;
    const bool shape = g->form == kFormShapeRuns;
    const DRAW_MODE decoded = DecodeTextureMode(mode);
    const bool masked = decoded.op == kOpTextureMask;
    // In the masked modes `key` is the address of the mask, so it cannot serve as a depth key; 0
    // takes its place and key1 becomes 1.
    PLOT plot = StartPlot(decoded, masked ? 0 : static_cast<int>(key));
    const RECT64 image = PlacedImage(p);
    const auto* texels = static_cast<const uint8_t*>(a);
    // A usable address only in the masked modes; elsewhere it is the depth key in disguise and
    // must not be read through.
    const auto* mask = reinterpret_cast<const uint8_t*>(key);
    const bool texture_op = decoded.op == kOpTexture || masked;
    const bool own_op =
        decoded.op == kOpPlain || decoded.op == kOpDark || decoded.op == kOpBlend;

    // The runs are placed from image column 0 at row `lift`.
    const int64_t origin_x = p.origin_x;
    // IfOnWindow took the lift off origin_y, so it is added back here: y = 100, anchor 20 and lift
    // 5 give origin_y 75, and run row 0 lands on row 80.
    const int64_t origin_y = int64_t(p.origin_y) + g->lift;
    const uint8_t* data = p.pixels;
    const size_t size = p.data_size;
    size_t at = 0;
    int64_t row = 0;
    int64_t reference = 0;
    while (at < size) {
        const int n = data[at];
        // A run header is 5 bytes, the count and a 32-bit offset. A zero count or a header cut off
        // by the end stops the drawing.
        if (n == 0 || size - at < 5) break;
        const int32_t offset = ReadI32(data + at + 1);
        at += 5;
        const uint8_t* run_pixels = data + at;
        if (!shape) {
            // A pixel run whose colours are not all there is dropped whole: n = 3 needs 6 more
            // bytes.
            if (size - at < size_t(2) * n) break;
            at += size_t(2) * n;
        }
        // The byte offset is split by the pitch the runs were encoded with, not by the target's
        // pitch, so the same runs fit a target of another pitch.
        const RUN_STEP step = SplitRunOffset(offset, g->run_pitch, g->width);
        row += step.rows;
        const int64_t column = reference + step.columns;
        for (int i = 0; i < n; ++i) {
            const int64_t x = origin_x + column + i;
            const int64_t y = origin_y + row;
            Plot(plot, x, y, [&](uint16_t* own) {
                // Pixel runs carry their own colours and take texels only in the texture modes.
                // Shape runs carry none: they also take texels in the plain, dark and blend modes
                // when a texture is given, and the single colour otherwise.
                const bool wants_texel = texture_op || (shape && own_op && texels != nullptr);
                if (wants_texel) {
                    if (!TextureUsable(texels, b)) return false;
                    // Texels are counted from the image's corner, not from run row 0, so with a
                    // lift of 5 the first run row reads texel row 5.
                    const int64_t tx = x - image.x0;
                    const int64_t ty = y - image.y0;
                    const uint16_t texel =
                        *reinterpret_cast<const uint16_t*>(texels + ty * b + tx * 2);
                    // Compared before the mask shades the texel, so a colour that shading turns
                    // into the texturing colour is still drawn.
                    if (texel == s.texturing_colour) return false;
                    *own = texel;
                    if (masked && TextureUsable(mask, b)) {
                        const uint16_t m =
                            *reinterpret_cast<const uint16_t*>(mask + ty * b + tx * 2);
                        // Mask values 0 to 7 pick a table in the first gradation row, so 3 shades
                        // through gradations[0][3]; 8 and above leave the texel as it is.
                        if (m < kGradationColumns) *own = Shade(s.gradations[0][m], texel);
                    }
                } else if (shape) {
                    *own = s.colour;
                } else {
                    *own = ReadU16(run_pixels + size_t(2) * i);
                }
                return true;
            });
        }
        // Updated after every run, even one that lay wholly outside the window, because the next
        // offset builds on it.
        reference = ReferenceAfter(column, n, shape);
    }
    return plot.hit ? 1 : 0;
}

}  // namespace kl::raster_reference
