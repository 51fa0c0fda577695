// Sprites in run form. Each run is placed from the split of its offset (no division for the
// usual steps), cut to the clip rectangle once, and handed to a loop made for its mode and
// colour source: a memcpy for plain pixel runs, a select loop for textures.
#include <cstring>

#include "engine/raster/draw_modes.h"
#include "engine/raster/raster.h"
#include "engine/raster/raster_window.h"

namespace {

using namespace kl::raster_detail;

// Where the colour of a run pixel comes from before its mode applies.
enum SOURCE { kSourcePixels, kSourceColour, kSourceTexels, kSourceMaskedTexels, kSourceNone };

struct RUN_CALL {
    SHADE_TABLE dark = nullptr;
    SHADE_TABLE shadow = nullptr;
    SHADE_TABLE blend_a = nullptr;
    SHADE_TABLE blend_b = nullptr;
    const SHADE_TABLE* mask_shades = nullptr;  // gradation row 0
    uint16_t colour = 0;
    uint16_t texturing_colour = 0;
    uint16_t key1 = 0;
};

// One clipped run: count pixels from dst on.
struct SPAN {
    uint16_t* dst = nullptr;
    uint16_t* depth = nullptr;
    const uint8_t* pixels = nullptr;  // pixel runs: the first pixel drawn (unaligned)
    const uint16_t* texels = nullptr;
    const uint16_t* mask = nullptr;
    int count = 0;
};

template <PIXEL_OP op>
inline uint16_t Compose(const RUN_CALL& c, uint16_t own, uint16_t under) {
    if constexpr (op == kOpSingle) {
        return c.colour;
    } else if constexpr (op == kOpDark) {
        return c.dark[own & 0x7FFF];
    } else if constexpr (op == kOpBlend) {
        return static_cast<uint16_t>(c.blend_a[own & 0x7FFF] + c.blend_b[under & 0x7FFF]);
    } else if constexpr (op == kOpShadow) {
        return c.shadow[under & 0x7FFF];
    } else if constexpr (op == kOpBlack) {
        return 0;
    } else {
        return own;
    }
}

template <PIXEL_OP op, SOURCE source, bool test, bool write>
void DrawRun(const RUN_CALL& c, const SPAN& span) {
    uint16_t* dst = span.dst;
    const int count = span.count;
    if constexpr (op == kOpPlain && source == kSourcePixels && !test && !write) {
        std::memcpy(dst, span.pixels, size_t(count) * 2);
    } else if constexpr (op == kOpPlain && source == kSourceTexels && !test && !write) {
        const uint16_t* texels = span.texels;
        const uint16_t skip = c.texturing_colour;
        for (int j = 0; j < count; ++j) {
            const uint16_t t = texels[j];
            dst[j] = t != skip ? t : dst[j];
        }
    } else if constexpr ((op == kOpSingle || op == kOpBlack) && !test && !write) {
        const uint16_t value = op == kOpSingle ? c.colour : 0;
        for (int j = 0; j < count; ++j) dst[j] = value;
    } else {
        for (int j = 0; j < count; ++j) {
            if constexpr (test) {
                if (span.depth[j] > c.key1) continue;
            }
            uint16_t own = 0;
            if constexpr (source == kSourcePixels) {
                own = ReadU16(span.pixels + size_t(2) * j);
            } else if constexpr (source == kSourceColour) {
                own = c.colour;
            } else if constexpr (source == kSourceTexels || source == kSourceMaskedTexels) {
                own = span.texels[j];
                if (own == c.texturing_colour) continue;
                if constexpr (source == kSourceMaskedTexels) {
                    const uint16_t m = span.mask[j];
                    if (m < kGradationColumns && c.mask_shades[m] != nullptr)
                        own = c.mask_shades[m][own & 0x7FFF];
                }
            }
            dst[j] = Compose<op>(c, own, dst[j]);
            if constexpr (write) span.depth[j] = c.key1;
        }
    }
}

using RUN_DRAW = void (*)(const RUN_CALL&, const SPAN&);

template <PIXEL_OP op, SOURCE source>
RUN_DRAW PickDepth(bool test, bool write) {
    if (test && write) return DrawRun<op, source, true, true>;
    if (test) return DrawRun<op, source, true, false>;
    if (write) return DrawRun<op, source, false, true>;
    return DrawRun<op, source, false, false>;
}

template <PIXEL_OP op>
RUN_DRAW PickSource(SOURCE source, bool test, bool write) {
    switch (source) {
        case kSourcePixels: return PickDepth<op, kSourcePixels>(test, write);
        case kSourceColour: return PickDepth<op, kSourceColour>(test, write);
        case kSourceTexels: return PickDepth<op, kSourceTexels>(test, write);
        case kSourceMaskedTexels: return PickDepth<op, kSourceMaskedTexels>(test, write);
        default: return PickDepth<op, kSourceNone>(test, write);
    }
}

RUN_DRAW PickRunDraw(PIXEL_OP op, SOURCE source, bool test, bool write) {
    switch (op) {
        case kOpSingle: return PickSource<kOpSingle>(source, test, write);
        case kOpDark: return PickSource<kOpDark>(source, test, write);
        case kOpBlend: return PickSource<kOpBlend>(source, test, write);
        case kOpShadow: return PickSource<kOpShadow>(source, test, write);
        case kOpBlack: return PickSource<kOpBlack>(source, test, write);
        default: return PickSource<kOpPlain>(source, test, write);
    }
}

}  // namespace

int AsmLandscapeTexture(int mode, const void* a, int b, intptr_t key) {
    const RASTER_STATE& s = GetRasterState();
    const IF_ON_WINDOW_DATA& p = s.placement;
    const SPRITE_GEOMETRY* g = p.geometry;
    if (g == nullptr || p.pixels == nullptr) return 0;
    if (g->form != kFormShapeRuns && g->form != kFormPixelRuns) return 0;
    if (g->run_pitch <= 0 || g->width <= 0 || g->height <= 0) return 0;
    const bool shape = g->form == kFormShapeRuns;
    DRAW_MODE decoded = DecodeTextureMode(mode);
    const bool masked = decoded.op == kOpTextureMask;
    const int depth_key = masked ? 0 : static_cast<int>(key);

    const RECT64 image = PlacedImage(p);
    RECT64 clip = Intersect(DrawingWindow(s), image);
    const DEPTH_VIEW depth = DepthView(s);
    const bool depth_on = (decoded.depth_test || decoded.depth_write) && depth.usable;
    if (depth_on) clip.x1 = Min64(clip.x1, depth.columns);
    if (clip.Empty()) return 0;

    RUN_CALL call;
    call.colour = s.colour;
    call.texturing_colour = s.texturing_colour;
    call.key1 = static_cast<uint16_t>(depth_key + 1);
    call.dark = s.gradations[0][1];
    call.shadow = s.gradations[0][0];
    call.blend_a = s.transparent_a;
    call.blend_b = s.transparent_b;
    call.mask_shades = s.gradations[0];

    const bool hit_wanted =
        decoded.hit_test && clip.Contains(s.hit_x, s.hit_y) &&
        (depth_key == 0 || (depth.usable && s.hit_x < depth.columns));
    bool drawing = decoded.op != kOpNone && TargetWritable(s);

    // The colour source, and the modes that draw nothing with what they were given.
    const auto* texels = static_cast<const uint8_t*>(a);
    const auto* mask = reinterpret_cast<const uint8_t*>(key);
    SOURCE source = kSourceNone;
    PIXEL_OP op = decoded.op;
    if (op == kOpTexture || op == kOpTextureMask) {
        source = masked && TextureUsable(mask, b) ? kSourceMaskedTexels : kSourceTexels;
        op = kOpPlain;
    } else if (op == kOpPlain || op == kOpDark || op == kOpBlend) {
        source = !shape ? kSourcePixels : texels != nullptr ? kSourceTexels : kSourceColour;
    }
    if ((source == kSourceTexels || source == kSourceMaskedTexels) && !TextureUsable(texels, b))
        drawing = false;
    if (op == kOpShadow && call.shadow == nullptr) drawing = false;
    // A missing shade table leaves the colours as they are.
    if (op == kOpDark && call.dark == nullptr) op = kOpPlain;
    if (op == kOpBlend && (call.blend_a == nullptr || call.blend_b == nullptr)) op = kOpPlain;
    if (!hit_wanted && !drawing) return 0;
    const bool test = depth_on && decoded.depth_test;
    const bool write = depth_on && decoded.depth_write;
    const RUN_DRAW draw = PickRunDraw(op, source, test, write);

    // The runs are placed from image column 0 at row `lift`.
    const int64_t origin_x = p.origin_x;
    const int64_t origin_y = int64_t(p.origin_y) + g->lift;
    const int64_t pitch = g->run_pitch;
    const int64_t width = g->width;
    const uint8_t* data = p.pixels;
    const size_t size = p.data_size;
    size_t at = 0;
    int64_t row = 0;
    int64_t reference = 0;
    bool hit = false;
    while (at < size) {
        const int n = data[at];
        if (n == 0 || size - at < 5) break;
        const int32_t offset = ReadI32(data + at + 1);
        at += 5;
        const uint8_t* run_pixels = data + at;
        if (!shape) {
            if (size - at < size_t(2) * n) break;
            at += size_t(2) * n;
        }
        const STEP64 step = SplitRunOffsetFast(offset, pitch, width);
        row += step.rows;
        const int64_t column = reference + step.columns;
        reference = ReferenceAfter(column, n, shape);
        const int64_t y = origin_y + row;
        if (y < clip.y0 || y >= clip.y1) continue;
        const int64_t x = origin_x + column;
        const int64_t x0 = Max64(x, clip.x0);
        const int64_t x1 = Min64(x + n, clip.x1);
        if (x0 >= x1) continue;
        if (hit_wanted && y == s.hit_y && s.hit_x >= x0 && s.hit_x < x1 &&
            (depth_key == 0 || *depth.At(s.hit_x, s.hit_y) == call.key1))
            hit = true;
        if (!drawing) continue;
        SPAN span;
        span.count = static_cast<int>(x1 - x0);
        span.dst = TargetPixel(s, x0, y);
        if (depth_on) span.depth = depth.At(x0, y);
        if (source == kSourcePixels) span.pixels = run_pixels + size_t(2) * size_t(x0 - x);
        if (source == kSourceTexels || source == kSourceMaskedTexels) {
            const int64_t texel_at = (y - image.y0) * b + (x0 - image.x0) * 2;
            span.texels = reinterpret_cast<const uint16_t*>(texels + texel_at);
            if (source == kSourceMaskedTexels)
                span.mask = reinterpret_cast<const uint16_t*>(mask + texel_at);
        }
        draw(call, span);
    }
    return hit ? 1 : 0;
}
