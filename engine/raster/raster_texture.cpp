// Sprites in run form. One walk over the runs, made for each mode and colour source so that the
// pixel loop sits inside it. Each run is placed from its offset as SplitRunOffset says, without
// its division for the two usual steps (same row, next row); the row addresses of the target
// and the texture move with the rows. A run is cut to the clip rectangle only when it crosses
// it, and drawn by a memcpy for plain pixel runs, by groups of texels for textures.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__)
// Fog edges shade by byte shuffles where the machine has them (chosen at run time).
#define KL_SHUFFLED_SHADES 1
#include <tmmintrin.h>
#endif

#include "engine/raster/draw_modes.h"
#include "engine/raster/raster.h"
#include "engine/raster/raster_window.h"

namespace {

using namespace kl::raster_detail;

// Where the colour of a run pixel comes from before its mode applies.
enum SOURCE { kSourcePixels, kSourceColour, kSourceTexels, kSourceMaskedTexels, kSourceNone };

struct DARK_SCALE;

// What one call's runs share. Every field is set by AsmLandscapeTexture (no initializers:
// the struct is filled once a call, and zeroing it first costs as much as a small draw).
struct WALK {
    const uint8_t* data;
    size_t size;
    int64_t origin_x, origin_y;
    int64_t run_pitch;
    int64_t width;
    RECT64 clip;
    RECT64 image;
    uint8_t* target;
    int64_t pitch;
    DEPTH_VIEW depth;
    const uint8_t* texels;
    const uint8_t* mask;
    int64_t texel_pitch;
    // The hit test (mode 52 only: it draws nothing).
    bool hit_wanted;
    bool hit_needs_depth;
    int64_t hit_x, hit_y;
    const RASTER_STATE* state;  // the shade tables
    const DARK_SCALE* dark_scale;  // the dark table as a scale, or null
    uint16_t colour;
    uint16_t texturing_colour;
    uint16_t key1;
};

template <PIXEL_OP op>
inline uint16_t Compose(const RASTER_STATE& s, uint16_t own, uint16_t under) {
    if constexpr (op == kOpSingle) {
        return s.colour;
    } else if constexpr (op == kOpDark) {
        return s.gradations[0][1][own & 0x7FFF];
    } else if constexpr (op == kOpBlend) {
        return static_cast<uint16_t>(s.transparent_a[own & 0x7FFF] +
                                     s.transparent_b[under & 0x7FFF]);
    } else if constexpr (op == kOpShadow) {
        return s.gradations[0][0][under & 0x7FFF];
    } else if constexpr (op == kOpBlack) {
        return 0;
    } else {
        return own;
    }
}

// Texels onto the target, skipping those of the texturing colour: in groups of sixteen, eight
// or four, the last group ending at the run's end and overlapping the one before (which writes
// the same values again), so that a run takes few steps and few branches. A group with no
// skipped texel is only written, the target not read.
struct TEXEL_KEY {
    explicit TEXEL_KEY(uint16_t skip) : skip(skip) {
#if defined(__SSE2__)
        lanes = _mm_set1_epi16(static_cast<short>(skip));
#endif
    }
    uint16_t skip;
#if defined(__SSE2__)
    __m128i lanes;
#endif
};

#if defined(__SSE2__)
inline __m128i Load8(const uint16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store8(uint16_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i Keep(__m128i same, __m128i old, __m128i t) {
    return _mm_or_si128(_mm_and_si128(same, old), _mm_andnot_si128(same, t));
}

inline void CopyTexels16(uint16_t* dst, const uint16_t* src, __m128i key) {
    const __m128i a = Load8(src);
    const __m128i b = Load8(src + 8);
    const __m128i same_a = _mm_cmpeq_epi16(a, key);
    const __m128i same_b = _mm_cmpeq_epi16(b, key);
    if (_mm_movemask_epi8(_mm_or_si128(same_a, same_b)) == 0) {
        Store8(dst, a);
        Store8(dst + 8, b);
    } else {
        Store8(dst, Keep(same_a, Load8(dst), a));
        Store8(dst + 8, Keep(same_b, Load8(dst + 8), b));
    }
}

inline void CopyTexels8(uint16_t* dst, const uint16_t* src, __m128i key) {
    const __m128i t = Load8(src);
    const __m128i same = _mm_cmpeq_epi16(t, key);
    Store8(dst, _mm_movemask_epi8(same) == 0 ? t : Keep(same, Load8(dst), t));
}

inline void CopyTexels4(uint16_t* dst, const uint16_t* src, __m128i key) {
    const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src));
    const __m128i same = _mm_cmpeq_epi16(t, key);
    const __m128i kept =
        (_mm_movemask_epi8(same) & 0xFF) == 0
            ? t
            : Keep(same, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst)), t);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), kept);
}
#endif

inline void CopyTexels(uint16_t* dst, const uint16_t* src, int count, const TEXEL_KEY& key) {
#if defined(__SSE2__)
    if (count >= 16) {
        for (int j = 0; j + 16 < count; j += 16) CopyTexels16(dst + j, src + j, key.lanes);
        CopyTexels16(dst + count - 16, src + count - 16, key.lanes);
        return;
    }
    if (count >= 8) {
        CopyTexels8(dst, src, key.lanes);
        CopyTexels8(dst + count - 8, src + count - 8, key.lanes);
        return;
    }
    if (count >= 4) {
        CopyTexels4(dst, src, key.lanes);
        CopyTexels4(dst + count - 4, src + count - 4, key.lanes);
        return;
    }
#endif
    for (int j = 0; j < count; ++j)
        if (src[j] != key.skip) dst[j] = src[j];
}

// Short runs of object pixels and their depth, inline: a call to memcpy or memset costs more
// than the run itself. Groups overlap at the end as in CopyTexels.
inline void CopyPixels(uint16_t* dst, const uint8_t* src, int count) {
#if defined(__SSE2__)
    if (count >= 8) {
        const auto load = [&](int j) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * j)); };
        for (int j = 0; j + 8 < count; j += 8) Store8(dst + j, load(j));
        Store8(dst + count - 8, load(count - 8));
        return;
    }
#endif
    std::memcpy(dst, src, size_t(count) * 2);
}

// A shade table that scales each channel of the 5:6:5 or the 5:5:5 layout by a fraction, as
// the game's tables do, can be computed for eight pixels at once instead of looked up lane by
// lane: table[i] is the sum over the channels of ((i & field) * multiplier >> 16) & field, or i
// itself (an identity table), for every index i (the look-ups take bit 15 off). A channel's
// field times its multiplier keeps the channel's bits above and truncates below.
enum SCALE_KIND : uint8_t { kScaleNone, kScaleIdentity, kScaleChannels };
struct SHADE_SCALE {
    SCALE_KIND kind;
    uint16_t field[3];
    uint16_t multiplier[3];
};

inline uint16_t ScaleIndex(const SHADE_SCALE& k, uint32_t i) {
    if (k.kind == kScaleIdentity) return static_cast<uint16_t>(i);
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) out |= (((i & k.field[c]) * k.multiplier[c]) >> 16) & k.field[c];
    return static_cast<uint16_t>(out);
}

// The scale a table is, found from its single-channel entries and checked on every entry.
SHADE_SCALE FitScale(SHADE_TABLE table) {
    bool identity = true;
    for (uint32_t i = 0; i < uint32_t(kShadeTableSize) && identity; ++i) identity = table[i] == i;
    if (identity) return {kScaleIdentity, {}, {}};
    static constexpr uint16_t kLayouts[2][3] = {{0xF800, 0x07E0, 0x001F}, {0x7C00, 0x03E0, 0x001F}};
    for (const auto& fields : kLayouts) {
        SHADE_SCALE k{kScaleChannels, {fields[0], fields[1], fields[2]}, {}};
        bool fits = true;
        for (int c = 0; c < 3 && fits; ++c) {
            const int shift = __builtin_ctz(fields[c]);
            const uint32_t top = (uint32_t(fields[c]) & uint32_t(kShadeTableSize - 1)) >> shift;
            // (v << 16) <= ch * m < ((v + 1) << 16) for every channel value ch.
            int64_t low = 0, high = 0xFFFF;
            for (uint32_t ch = 0; ch <= top && fits; ++ch) {
                const int64_t v = (table[ch << shift] & fields[c]) >> shift;
                if (ch == 0) {
                    fits = v == 0;
                    continue;
                }
                low = std::max<int64_t>(low, (v * 65536 + ch - 1) / ch);
                high = std::min<int64_t>(high, ((v + 1) * 65536 + ch - 1) / ch - 1);
                fits = low <= high;
            }
            k.multiplier[c] = static_cast<uint16_t>(low);
        }
        for (uint32_t i = 0; i < uint32_t(kShadeTableSize) && fits; ++i) fits = table[i] == ScaleIndex(k, i);
        if (fits) return k;
    }
    return {kScaleNone, {}, {}};
}

// The scales of the shade tables in use, kept by table address and found again when a table
// no longer holds the entries it was checked with (a table made again in place for another
// colour layout).
class ShadeScales {
public:
    const SHADE_SCALE& Of(SHADE_TABLE table) {
        if (table == nullptr) return kNone;
        for (SLOT& slot : slots_)
            if (slot.table == table && Unchanged(slot)) return slot.scale;
        SLOT* slot = nullptr;
        for (SLOT& s : slots_)
            if (s.table == table) slot = &s;
        if (slot == nullptr) {
            slot = &slots_[next_];
            next_ = (next_ + 1) % kSlots;
        }
        slot->table = table;
        slot->scale = FitScale(table);
        for (int i = 0; i < kSamples; ++i) slot->sample[i] = table[kSampleAt[i]];
        return slot->scale;
    }

private:
    static constexpr SHADE_SCALE kNone{kScaleNone, {}, {}};
    static constexpr int kSlots = 16;
    static constexpr int kSamples = 4;
    // Two cache lines of each table: checked on every use.
    static constexpr uint16_t kSampleAt[kSamples] = {0x4210, 0x4211, 0x7FFE, 0x7FFF};
    struct SLOT {
        SHADE_TABLE table = nullptr;
        SHADE_SCALE scale{kScaleNone, {}, {}};
        uint16_t sample[kSamples] = {};
    };
    static bool Unchanged(const SLOT& slot) {
        for (int i = 0; i < kSamples; ++i)
            if (slot.table[kSampleAt[i]] != slot.sample[i]) return false;
        return true;
    }
    SLOT slots_[kSlots];
    int next_ = 0;
};

ShadeScales shade_scales;

#if defined(__SSE2__)
// Eight indices (bit 15 clear) through a channel scale.
inline __m128i ScaleLanes(__m128i index, const __m128i field[3], const __m128i multiplier[3]) {
    __m128i out = _mm_setzero_si128();
    for (int c = 0; c < 3; ++c)
        out = _mm_or_si128(out, _mm_and_si128(_mm_mulhi_epu16(_mm_and_si128(index, field[c]), multiplier[c]), field[c]));
    return out;
}

#endif

// The dark table of objects in explored ground as a scale, for whole groups.
struct DARK_SCALE {
    bool usable = false;
#if defined(__SSE2__)
    __m128i field[3];
    __m128i multiplier[3];
#endif
    explicit DARK_SCALE(const SHADE_SCALE& k) {
#if defined(__SSE2__)
        if (k.kind != kScaleChannels) return;
        usable = true;
        for (int c = 0; c < 3; ++c) {
            field[c] = _mm_set1_epi16(static_cast<short>(k.field[c]));
            multiplier[c] = _mm_set1_epi16(static_cast<short>(k.multiplier[c]));
        }
#else
        (void)k;
#endif
    }
};

#if defined(__SSE2__)
// Eight 16-bit look-ups in a shade table, lane by lane.
template <int... lanes>
inline __m128i LookUp8(SHADE_TABLE table, __m128i index, std::integer_sequence<int, lanes...>) {
    __m128i out = _mm_setzero_si128();
    ((out = _mm_insert_epi16(out, table[_mm_extract_epi16(index, lanes)], lanes)), ...);
    return out;
}
#endif

// Object pixels through the shade table of explored ground; groups overlap at the end as in
// CopyTexels (a pixel's shade depends on its own colour only).
inline void DarkPixels(uint16_t* dst, const uint8_t* src, int count, SHADE_TABLE dark,
                       const DARK_SCALE* scale) {
#if defined(__SSE2__)
    if (count >= 8) {
        const __m128i low = _mm_set1_epi16(0x7FFF);
        const auto group = [&](int j) {
            const __m128i own = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * j)), low);
            Store8(dst + j, scale != nullptr ? ScaleLanes(own, scale->field, scale->multiplier)
                                             : LookUp8(dark, own, std::make_integer_sequence<int, 8>()));
        };
        for (int j = 0; j + 8 < count; j += 8) group(j);
        group(count - 8);
        return;
    }
#endif
    for (int j = 0; j < count; ++j) dst[j] = dark[ReadU16(src + size_t(2) * j) & 0x7FFF];
}

inline void FillDepth(uint16_t* depth, int count, uint16_t key) {
#if defined(__SSE2__)
    if (count >= 8) {
        const __m128i lanes = _mm_set1_epi16(static_cast<short>(key));
        for (int j = 0; j + 8 < count; j += 8) Store8(depth + j, lanes);
        Store8(depth + count - 8, lanes);
        return;
    }
#endif
    std::fill_n(depth, count, key);
}

// The row addresses a walk carries: of the target row and of the texel for target column 0 of
// that row. Wrapping arithmetic: far placements must not overflow on the way, and only rows
// inside the clip rectangle are ever used.
struct ROWS {
    uint64_t target = 0;
    uint64_t texels = 0;
};

// Draws count pixels of one run from target column x0 of row y; `pixels` is the run's pixel
// data at x0 (pixel runs). The kernel of the hit test draws nothing and looks for the hit point.
template <PIXEL_OP op, SOURCE source, bool test, bool write>
struct RunKernel {
    static constexpr bool kTexels = source == kSourceTexels || source == kSourceMaskedTexels;

    explicit RunKernel(const WALK& w)
        : key(w.texturing_colour),
          texel_base(reinterpret_cast<uintptr_t>(w.texels) -
                     uint64_t(w.image.y0) * uint64_t(w.texel_pitch) - uint64_t(w.image.x0) * 2),
          mask_delta(reinterpret_cast<uintptr_t>(w.mask) - reinterpret_cast<uintptr_t>(w.texels)) {}
    TEXEL_KEY key;
    uint64_t texel_base;
    uint64_t mask_delta;  // from a texel to its mask pixel
    bool hit = false;

    void operator()(const WALK& w, const ROWS& rows, int64_t x0, int64_t y, int count,
                    const uint8_t* pixels) {
        if constexpr (op == kOpNone) {
            if (w.hit_wanted && y == w.hit_y && w.hit_x >= x0 && w.hit_x < x0 + count &&
                (!w.hit_needs_depth || *w.depth.At(w.hit_x, w.hit_y) == w.key1))
                hit = true;
            return;
        }
        uint16_t* dst = reinterpret_cast<uint16_t*>(rows.target) + x0;
        const uint16_t* texels = nullptr;
        const uint16_t* mask = nullptr;
        if constexpr (kTexels) {
            texels = reinterpret_cast<const uint16_t*>(rows.texels + uint64_t(x0) * 2);
            if constexpr (source == kSourceMaskedTexels)
                mask =
                    reinterpret_cast<const uint16_t*>(rows.texels + uint64_t(x0) * 2 + mask_delta);
        }
        if constexpr (op == kOpPlain && source == kSourcePixels && !test && !write) {
            std::memcpy(dst, pixels, size_t(count) * 2);
        } else if constexpr (op == kOpPlain && source == kSourceTexels && !test && !write) {
            CopyTexels(dst, texels, count, key);
        } else if constexpr ((op == kOpPlain || op == kOpDark) && source == kSourcePixels &&
                             !test && write) {
            // Colours first, then the depth row, unless the depth row lies over the pixels.
            uint16_t* depth = w.depth.At(x0, y);
            const uintptr_t d = reinterpret_cast<uintptr_t>(depth);
            const uintptr_t t = reinterpret_cast<uintptr_t>(dst);
            const uintptr_t bytes = uintptr_t(count) * 2;
            if (d + bytes <= t || t + bytes <= d) {
                if constexpr (op == kOpPlain) {
                    CopyPixels(dst, pixels, count);
                } else {
                    DarkPixels(dst, pixels, count, w.state->gradations[0][1], w.dark_scale);
                }
                FillDepth(depth, count, w.key1);
            } else {
                for (int j = 0; j < count; ++j) {
                    dst[j] = Compose<op>(*w.state, ReadU16(pixels + size_t(2) * j), dst[j]);
                    depth[j] = w.key1;
                }
            }
        } else if constexpr ((op == kOpSingle || op == kOpBlack) && !test && !write) {
            const uint16_t value = op == kOpSingle ? w.colour : 0;
            for (int j = 0; j < count; ++j) dst[j] = value;
        } else {
            const RASTER_STATE& s = *w.state;
            uint16_t* depth = nullptr;
            if constexpr (test || write) depth = w.depth.At(x0, y);
            for (int j = 0; j < count; ++j) {
                if constexpr (test) {
                    if (depth[j] > w.key1) continue;
                }
                uint16_t own = 0;
                if constexpr (source == kSourcePixels) {
                    own = ReadU16(pixels + size_t(2) * j);
                } else if constexpr (source == kSourceColour) {
                    own = w.colour;
                } else if constexpr (kTexels) {
                    own = texels[j];
                    if (own == w.texturing_colour) continue;
                    if constexpr (source == kSourceMaskedTexels) {
                        const uint16_t m = mask[j];
                        if (m < kGradationColumns && s.gradations[0][m] != nullptr)
                            own = s.gradations[0][m][own & 0x7FFF];
                    }
                }
                dst[j] = Compose<op>(s, own, dst[j]);
                if constexpr (write) depth[j] = w.key1;
            }
        }
    }
};

// How far the reference column moves past a run of n pixels that starts at it
// (ReferenceColumnAfter less the start).
template <bool shape>
constexpr std::array<int16_t, 256> kAdvance = [] {
    std::array<int16_t, 256> advance{};
    for (int n = 0; n < 256; ++n)
        advance[n] = static_cast<int16_t>(n - (n & 1) - (shape && n == 255 ? 1 : 0));
    return advance;
}();

// Walks the runs, bounded by the data; answers whether the hit test found its pixel.
template <bool shape, typename Kernel>
bool WalkRuns(const WALK& w) {
    Kernel kernel(w);
    const uint8_t* p = w.data;
    const uint8_t* const end = w.data + w.size;
    // Runs encoded for a pitch above four widths step to the same row or the next one within
    // two widths either side, where SplitRunOffset needs no division.
    const int64_t pitch = w.run_pitch;
    const int64_t two_widths = 2 * w.width;
    const bool near_steps = pitch > 2 * two_widths;
    const uint64_t step_span = uint64_t(2 * two_widths);
    const int64_t clip_y0 = w.clip.y0;
    const uint64_t clip_rows = uint64_t(w.clip.y1 - w.clip.y0);
    const int64_t clip_x0 = w.clip.x0;
    const int64_t clip_x1 = w.clip.x1;
    const uint64_t target_pitch = uint64_t(w.pitch);
    const uint64_t texel_pitch = uint64_t(w.texel_pitch);
    const uint64_t target = reinterpret_cast<uintptr_t>(w.target);
    int64_t y = w.origin_y;
    int64_t reference = w.origin_x;  // target column the next offset is measured from
    ROWS rows;
    const auto place_rows = [&] {
        rows.target = target + uint64_t(y) * target_pitch;
        if constexpr (Kernel::kTexels) rows.texels = kernel.texel_base + uint64_t(y) * texel_pitch;
    };
    place_rows();
    while (end - p >= 5) {
        const int n = p[0];
        if (n == 0) break;
        const int32_t offset = ReadI32(p + 1);
        const uint8_t* run_pixels = p + 5;
        p += 5;
        if constexpr (!shape) {
            if (end - p < 2 * n) break;
            p += 2 * n;
        }
        int64_t step;  // bytes along the row
        if (near_steps && uint64_t(int64_t(offset) - pitch + two_widths) <= step_span) {
            step = int64_t(offset) - pitch;
            ++y;
            rows.target += target_pitch;
            if constexpr (Kernel::kTexels) rows.texels += texel_pitch;
        } else if (near_steps && uint64_t(int64_t(offset) + two_widths) <= step_span) {
            step = offset;
        } else {
            const STEP64 split = SplitRunOffsetFast(offset, pitch, w.width);
            y += split.rows;
            step = split.columns * 2;
            place_rows();
        }
        int64_t x0 = reference + step / 2;
        reference = x0 + kAdvance<shape>[n];
        if (uint64_t(y - clip_y0) >= clip_rows) continue;
        int64_t x1 = x0 + n;
        const uint8_t* first_pixel = run_pixels;
        if (x0 < clip_x0 || x1 > clip_x1) {
            const int64_t cut = Max64(x0, clip_x0);
            x1 = Min64(x1, clip_x1);
            if (cut >= x1) continue;
            if constexpr (!shape) first_pixel += 2 * (cut - x0);
            x0 = cut;
        }
        kernel(w, rows, x0, y, static_cast<int>(x1 - x0), first_pixel);
    }
    return kernel.hit;
}

using WALK_RUNS = bool (*)(const WALK&);

// Every walk, by [shape][op][source][test][write]; the combinations no mode makes are null.
constexpr int kOps = kOpNone + 1;
constexpr int kSources = kSourceNone + 1;

template <bool shape, int op, int source, int test, int write>
constexpr WALK_RUNS MakeWalk() {
    constexpr bool texture_op = op == kOpTexture || op == kOpTextureMask;
    if constexpr (texture_op) return nullptr;  // decoded to kOpPlain with a texel source
    constexpr bool depth = test || write;
    constexpr bool own_op = op == kOpPlain || op == kOpDark || op == kOpBlend;
    if constexpr (depth && op != kOpPlain && op != kOpDark) return nullptr;
    if constexpr (own_op) {
        if constexpr (source == kSourceNone) return nullptr;
        if constexpr (source == kSourceMaskedTexels && (op != kOpPlain || depth)) return nullptr;
        if constexpr (shape && source == kSourcePixels) return nullptr;
        if constexpr (!shape && source == kSourceColour) return nullptr;
    } else {
        if constexpr (source != kSourceNone || depth) return nullptr;
    }
    return WalkRuns<shape, RunKernel<PIXEL_OP(op), SOURCE(source), bool(test), bool(write)>>;
}

template <bool shape, int op, int source>
constexpr std::array<WALK_RUNS, 4> DepthWalks() {
    return {MakeWalk<shape, op, source, 0, 0>(), MakeWalk<shape, op, source, 0, 1>(),
            MakeWalk<shape, op, source, 1, 0>(), MakeWalk<shape, op, source, 1, 1>()};
}

template <bool shape, int op, int... sources>
constexpr std::array<std::array<WALK_RUNS, 4>, kSources> SourceWalks(
    std::integer_sequence<int, sources...>) {
    return {DepthWalks<shape, op, sources>()...};
}

template <bool shape, int... ops>
constexpr std::array<std::array<std::array<WALK_RUNS, 4>, kSources>, kOps> OpWalks(
    std::integer_sequence<int, ops...>) {
    return {SourceWalks<shape, ops>(std::make_integer_sequence<int, kSources>())...};
}

constexpr std::array<std::array<std::array<std::array<WALK_RUNS, 4>, kSources>, kOps>, 2> kWalks = {
    OpWalks<false>(std::make_integer_sequence<int, kOps>()),
    OpWalks<true>(std::make_integer_sequence<int, kOps>())};

// Shape runs decoded once and kept, so that a cell drawn again and again (the ground is a few
// shapes over and over) costs one copy per run: each run as its byte offsets from the start of
// the cell in the target and in the texture, and the box the runs cover. An entry is found by
// the address of the runs but trusted only when it was made from the same bytes, pitches and
// width; the bytes it compares are those the walk reads, so a changed sprite is decoded again.
constexpr int kMaxKeptRuns = 64;
constexpr int kKeptShapes = 16;
constexpr int64_t kKeptReach = int64_t(1) << 20;  // farther runs are left to the walk

// Runs of 1-3, 4-7, 8-15, 16-32 and more texels: each class takes a fixed number of groups. Runs
// of just 4, 8 or 16 texels (the rows of diamonds widen by four) take one group: classes 5-7;
// runs of 17-24 take a group of sixteen and one of eight: class 8.
constexpr int kLengthClasses = 9;
constexpr int LengthClass(int n) {
    return n == 4 ? 5 : n == 8 ? 6 : n == 16 ? 7 : n < 4 ? 0 : n < 8 ? 1 : n < 16 ? 2 : n <= 24 ? 8 : n <= 32 ? 3 : 4;
}

template <int length_class>
inline void CopyTexelsOfClass(uint16_t* dst, const uint16_t* src, int n, const TEXEL_KEY& key) {
#if defined(__SSE2__)
    if constexpr (length_class == 1) {
        CopyTexels4(dst, src, key.lanes);
        CopyTexels4(dst + n - 4, src + n - 4, key.lanes);
        return;
    } else if constexpr (length_class == 2) {
        CopyTexels8(dst, src, key.lanes);
        CopyTexels8(dst + n - 8, src + n - 8, key.lanes);
        return;
    } else if constexpr (length_class == 3) {
        CopyTexels16(dst, src, key.lanes);
        CopyTexels16(dst + n - 16, src + n - 16, key.lanes);
        return;
    } else if constexpr (length_class == 5) {
        CopyTexels4(dst, src, key.lanes);
        return;
    } else if constexpr (length_class == 6) {
        CopyTexels8(dst, src, key.lanes);
        return;
    } else if constexpr (length_class == 7) {
        CopyTexels16(dst, src, key.lanes);
        return;
    } else if constexpr (length_class == 8) {
        CopyTexels16(dst, src, key.lanes);
        CopyTexels8(dst + n - 8, src + n - 8, key.lanes);
        return;
    }
#endif
    CopyTexels(dst, src, n, key);
}

struct KEPT_SHAPE {
    // What the entry was made from.
    const uint8_t* data;
    uint32_t size;       // data_size; must match unless the walk ended at a 0 byte
    uint32_t read;       // bytes the walk reads
    bool ended_by_zero;  // then any size of at least read + 4 reads the same
    bool usable;         // false: too many runs or too far for an entry
    int64_t run_pitch, width, target_pitch, texel_pitch;
    uint8_t bytes[kMaxKeptRuns * 5 + 1];
    // The runs, relative to the target pixel of column 0 at the row the runs start from.
    int count;
    int64_t x0, y0, x1, y1;  // covered columns and rows, half-open
    // A pixel takes the texel at its place whichever run draws it, so the order of the runs
    // does not matter: they are sorted by length class, so that each class is drawn by one
    // loop free of length tests; first[c] .. first[c + 1] - 1 are the runs of class c.
    int first[kLengthClasses + 1];
    int64_t target_offset[kMaxKeptRuns];
    int64_t texel_offset[kMaxKeptRuns];
    int32_t row[kMaxKeptRuns];
    int32_t column[kMaxKeptRuns];
    uint8_t length[kMaxKeptRuns];
};

KEPT_SHAPE kept_shapes[kKeptShapes];

bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
#if defined(__SSE2__)
    if (n >= 16) {
        const auto differ = [&](size_t i) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            return _mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) != 0xFFFF;
        };
        for (size_t i = 0; i + 16 < n; i += 16)
            if (differ(i)) return false;
        return !differ(n - 16);
    }
#endif
    return std::memcmp(a, b, n) == 0;
}

bool SameShape(const KEPT_SHAPE& k, const uint8_t* data, uint32_t size, const SPRITE_GEOMETRY& g,
               int64_t target_pitch, int64_t texel_pitch) {
    if (k.data != data || k.run_pitch != g.run_pitch || k.width != g.width ||
        k.target_pitch != target_pitch || k.texel_pitch != texel_pitch)
        return false;
    if (k.ended_by_zero ? size < uint64_t(k.read) + 4 : size != k.size) return false;
    return SameBytes(k.bytes, data, k.read);
}

void SortByLength(KEPT_SHAPE& k) {
    int64_t target_offset[kMaxKeptRuns];
    int64_t texel_offset[kMaxKeptRuns];
    int32_t row[kMaxKeptRuns];
    int32_t column[kMaxKeptRuns];
    uint8_t length[kMaxKeptRuns];
    int placed = 0;
    for (int c = 0; c < kLengthClasses; ++c) {
        k.first[c] = placed;
        for (int i = 0; i < k.count; ++i) {
            if (LengthClass(k.length[i]) != c) continue;
            target_offset[placed] = k.target_offset[i];
            texel_offset[placed] = k.texel_offset[i];
            row[placed] = k.row[i];
            column[placed] = k.column[i];
            length[placed] = k.length[i];
            ++placed;
        }
    }
    k.first[kLengthClasses] = placed;
    std::memcpy(k.target_offset, target_offset, sizeof(int64_t) * size_t(k.count));
    std::memcpy(k.texel_offset, texel_offset, sizeof(int64_t) * size_t(k.count));
    std::memcpy(k.row, row, sizeof(int32_t) * size_t(k.count));
    std::memcpy(k.column, column, sizeof(int32_t) * size_t(k.count));
    std::memcpy(k.length, length, size_t(k.count));
}

// The shade tables of the masked texture modes: a texel whose mask pixel m is below
// kGradationColumns goes through table m when there is one. lookup[c] is table c, or a table
// of zeros for a missing one and for c = kGradationColumns (every mask pixel beyond the
// columns), so that every texel can be looked up and the result kept or not without a branch.
// scaled: every column is a SHADE_SCALE of one layout and the machine shuffles bytes; then
// lane c of multiplier[k] is column c's multiplier of channel k, and of identity all ones for an
// identity column.
struct MASK_SHADES {
    SHADE_TABLE lookup[kGradationColumns + 1];
    bool shades[kGradationColumns + 1];
    bool every_column;  // every shade column has its table
    uint16_t skip;
    TEXEL_KEY key;
    bool scaled;
#if defined(KL_SHUFFLED_SHADES)
    __m128i field[3];
    __m128i multiplier[3];
    __m128i identity;
#endif
};

uint16_t no_shade[kShadeTableSize];  // read, never written

#if defined(KL_SHUFFLED_SHADES)
void ScaleColumns(MASK_SHADES& shades) {
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (!shuffles || !shades.every_column) return;
    alignas(16) uint16_t multiplier[3][kGradationColumns] = {};
    alignas(16) uint16_t identity[kGradationColumns] = {};
    const uint16_t* fields = nullptr;
    for (int c = 0; c < kGradationColumns; ++c) {
        const SHADE_SCALE& k = shade_scales.Of(shades.lookup[c]);
        if (k.kind == kScaleNone) return;
        if (k.kind == kScaleIdentity) {
            identity[c] = 0xFFFF;
            continue;
        }
        if (fields != nullptr && !std::equal(k.field, k.field + 3, fields)) return;
        fields = k.field;
        for (int channel = 0; channel < 3; ++channel) multiplier[channel][c] = k.multiplier[channel];
    }
    for (int channel = 0; channel < 3; ++channel) {
        shades.field[channel] = _mm_set1_epi16(static_cast<short>(fields ? fields[channel] : 0));
        shades.multiplier[channel] = _mm_load_si128(reinterpret_cast<const __m128i*>(multiplier[channel]));
    }
    shades.identity = _mm_load_si128(reinterpret_cast<const __m128i*>(identity));
    shades.scaled = true;
}
#endif

MASK_SHADES MakeMaskShades(const RASTER_STATE& s) {
#if defined(KL_SHUFFLED_SHADES)
    MASK_SHADES shades{{}, {}, true, s.texturing_colour, TEXEL_KEY(s.texturing_colour), false, {}, {}, {}};
#else
    MASK_SHADES shades{{}, {}, true, s.texturing_colour, TEXEL_KEY(s.texturing_colour), false};
#endif
    for (int m = 0; m <= kGradationColumns; ++m) {
        const SHADE_TABLE table = m < kGradationColumns ? s.gradations[0][m] : nullptr;
        shades.lookup[m] = table != nullptr ? table : no_shade;
        shades.shades[m] = table != nullptr;
        if (m < kGradationColumns && table == nullptr) shades.every_column = false;
    }
#if defined(KL_SHUFFLED_SHADES)
    ScaleColumns(shades);
#endif
    return shades;
}

inline void CopyMaskedTexel(uint16_t* dst, const uint16_t* src, const uint16_t* mask, int j,
                            const MASK_SHADES& shades) {
    const uint16_t t = src[j];
    if (t == shades.skip) return;
    const uint16_t m = mask[j];
    const int column = m < kGradationColumns ? m : kGradationColumns;
    const uint16_t shaded = shades.lookup[column][t & 0x7FFF];
    dst[j] = shades.shades[column] ? shaded : t;
}

#if defined(__SSE2__)
template <int... lanes>
inline __m128i ShadeLanes(__m128i column, __m128i index, const MASK_SHADES& shades,
                          std::integer_sequence<int, lanes...>) {
    __m128i shaded = _mm_setzero_si128();
    ((shaded = _mm_insert_epi16(
          shaded, shades.lookup[_mm_extract_epi16(column, lanes)][_mm_extract_epi16(index, lanes)], lanes)),
     ...);
    return shaded;
}

// Eight texels of a fog edge when every shade column has its table: only the table look-ups go
// lane by lane; which lanes keep their texel (mask pixel beyond the columns) or the target's
// (the texturing colour) is chosen for the whole group.
inline void CopyMaskedTexels8(uint16_t* dst, const uint16_t* src, const uint16_t* mask,
                              const MASK_SHADES& shades) {
    const __m128i t = Load8(src);
    const __m128i m = Load8(mask);
    const __m128i beyond = _mm_cmpeq_epi16(
        _mm_cmpeq_epi16(_mm_srli_epi16(m, 3), _mm_setzero_si128()), _mm_setzero_si128());
    // Lanes beyond the columns look up the table of zeros; their texel is kept below.
    const __m128i column =
        _mm_or_si128(_mm_and_si128(beyond, _mm_set1_epi16(kGradationColumns)), _mm_andnot_si128(beyond, m));
    const __m128i index = _mm_and_si128(t, _mm_set1_epi16(0x7FFF));
    const __m128i shaded = ShadeLanes(column, index, shades, std::make_integer_sequence<int, 8>());
    const __m128i drawn = Keep(beyond, t, shaded);
    const __m128i same = _mm_cmpeq_epi16(t, shades.key.lanes);
    Store8(dst, _mm_movemask_epi8(same) == 0 ? drawn : Keep(same, Load8(dst), drawn));
}
#endif

#if defined(KL_SHUFFLED_SHADES)
// CopyMaskedTexels with scaled columns: each lane's multipliers are shuffled out of the
// columns' by its mask pixel, so that no lane is looked up on its own.
[[gnu::target("ssse3")]] inline void CopyScaledTexels8(uint16_t* dst, const uint16_t* src,
                                                       const uint16_t* mask,
                                                       const MASK_SHADES& shades) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m = Load8(mask);
    const __m128i within = _mm_cmpeq_epi16(_mm_srli_epi16(m, 3), zero);
    if (_mm_movemask_epi8(within) == 0) {
        CopyTexels8(dst, src, shades.key.lanes);
        return;
    }
    const __m128i t = Load8(src);
    const __m128i index = _mm_and_si128(t, _mm_set1_epi16(0x7FFF));
    // Bytes 2c and 2c + 1 of the column tables for a lane of column c.
    const __m128i pick = _mm_add_epi16(
        _mm_mullo_epi16(_mm_and_si128(m, _mm_set1_epi16(kGradationColumns - 1)), _mm_set1_epi16(0x0202)),
        _mm_set1_epi16(0x0100));
    __m128i scaled = zero;
    for (int c = 0; c < 3; ++c) {
        const __m128i multiplier = _mm_shuffle_epi8(shades.multiplier[c], pick);
        scaled = _mm_or_si128(
            scaled, _mm_and_si128(_mm_mulhi_epu16(_mm_and_si128(index, shades.field[c]), multiplier), shades.field[c]));
    }
    const __m128i shaded = Keep(_mm_shuffle_epi8(shades.identity, pick), index, scaled);
    const __m128i drawn = Keep(within, shaded, t);
    const __m128i same = _mm_cmpeq_epi16(t, shades.key.lanes);
    Store8(dst, _mm_movemask_epi8(same) == 0 ? drawn : Keep(same, Load8(dst), drawn));
}

[[gnu::target("ssse3")]] void CopyScaledTexels(uint16_t* dst, const uint16_t* src,
                                               const uint16_t* mask, int n,
                                               const MASK_SHADES& shades) {
    if (n < 8) {
        for (int j = 0; j < n; ++j) CopyMaskedTexel(dst, src, mask, j, shades);
        return;
    }
    int j = 0;
    for (; j + 8 <= n; j += 8) CopyScaledTexels8(dst + j, src + j, mask + j, shades);
    if (j < n) CopyScaledTexels8(dst + n - 8, src + n - 8, mask + n - 8, shades);
}
#endif

// Groups of eight whose mask pixels all lie beyond the shade columns (the clear side of a fog
// edge) are copied as plain texels.
inline void CopyMaskedTexels(uint16_t* dst, const uint16_t* src, const uint16_t* mask, int n,
                             const MASK_SHADES& shades) {
#if defined(KL_SHUFFLED_SHADES)
    if (shades.scaled) {
        CopyScaledTexels(dst, src, mask, n, shades);
        return;
    }
#endif
    int j = 0;
#if defined(__SSE2__)
    static_assert(kGradationColumns == 8, "a mask pixel below 8 has no bit above the third");
    const __m128i zero = _mm_setzero_si128();
    // A texel's outcome does not depend on what is under it but for the texturing colour, which
    // leaves the target alone: a group drawn twice gives the same pixels.
    const auto group = [&](int at) {
        const __m128i column = _mm_srli_epi16(Load8(mask + at), 3);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(column, zero)) == 0) {
            CopyTexels8(dst + at, src + at, shades.key.lanes);
        } else if (shades.every_column) {
            CopyMaskedTexels8(dst + at, src + at, mask + at, shades);
        } else {
            for (int i = at; i < at + 8; ++i) CopyMaskedTexel(dst, src, mask, i, shades);
        }
    };
    for (; j + 8 <= n; j += 8) group(j);
    // The rest of a run of eight or more: a last group overlapping the one before.
    if (j < n && n >= 8) {
        group(n - 8);
        return;
    }
#endif
    for (; j < n; ++j) CopyMaskedTexel(dst, src, mask, j, shades);
}

// How the kept runs are drawn: texels as they are, or through the shades their mask picks.
struct PLAIN_TEXELS {
    TEXEL_KEY key;
    template <int length_class>
    void Run(uint16_t* dst, const uint16_t* src, int n) const {
        CopyTexelsOfClass<length_class>(dst, src, n, key);
    }
    void Cut(uint16_t* dst, const uint16_t* src, int n) const { CopyTexels(dst, src, n, key); }
};

// The shades are referred to, not copied: they are large, and a batch draws many masked tiles.
struct MASKED_TEXELS {
    const MASK_SHADES& shades;
    uint64_t mask_delta;  // from a texel to its mask pixel (wrapping)
    const uint16_t* MaskOf(const uint16_t* src) const {
        return reinterpret_cast<const uint16_t*>(reinterpret_cast<uintptr_t>(src) + mask_delta);
    }
    template <int length_class>
    void Run(uint16_t* dst, const uint16_t* src, int n) const {
        CopyMaskedTexels(dst, src, MaskOf(src), n, shades);
    }
    void Cut(uint16_t* dst, const uint16_t* src, int n) const {
        CopyMaskedTexels(dst, src, MaskOf(src), n, shades);
    }
};

// Black shapes (the texture modes without texels) from their kept form.
struct BLACK_TEXELS {
    template <int length_class>
    void Run(uint16_t* dst, const uint16_t*, int n) const {
        FillDepth(dst, n, 0);
    }
    void Cut(uint16_t* dst, const uint16_t*, int n) const { FillDepth(dst, n, 0); }
};

template <int length_class, typename Painter>
void DrawKeptClass(const KEPT_SHAPE& k, uint64_t target, uint64_t texels, const Painter& paint) {
    for (int i = k.first[length_class]; i < k.first[length_class + 1]; ++i)
        paint.template Run<length_class>(
            reinterpret_cast<uint16_t*>(target + uint64_t(k.target_offset[i])),
            reinterpret_cast<const uint16_t*>(texels + uint64_t(k.texel_offset[i])), k.length[i]);
}

// Decodes as WalkRuns<true> places runs, without clipping.
void KeepShape(KEPT_SHAPE& k, const uint8_t* data, uint32_t size, const SPRITE_GEOMETRY& g,
               int64_t target_pitch, int64_t texel_pitch) {
    k.data = data;
    k.size = size;
    k.run_pitch = g.run_pitch;
    k.width = g.width;
    k.target_pitch = target_pitch;
    k.texel_pitch = texel_pitch;
    k.usable = false;
    k.ended_by_zero = false;
    k.count = 0;
    k.x0 = k.y0 = INT64_MAX;
    k.x1 = k.y1 = INT64_MIN;
    const uint8_t* p = data;
    const uint8_t* const end = data + size;
    int64_t y = 0;
    int64_t reference = 0;
    while (end - p >= 5) {
        const int n = p[0];
        if (n == 0) {
            k.ended_by_zero = true;
            ++p;
            break;
        }
        if (k.count == kMaxKeptRuns) return;
        const STEP64 split = SplitRunOffsetFast(ReadI32(p + 1), g.run_pitch, g.width);
        p += 5;
        y += split.rows;
        const int64_t x0 = reference + split.columns;
        reference = x0 + kAdvance<true>[n];
        if (y < -kKeptReach || y > kKeptReach || x0 < -kKeptReach || x0 > kKeptReach) return;
        k.row[k.count] = static_cast<int32_t>(y);
        k.column[k.count] = static_cast<int32_t>(x0);
        k.target_offset[k.count] = y * target_pitch + x0 * 2;
        k.texel_offset[k.count] = y * texel_pitch + x0 * 2;
        k.length[k.count] = static_cast<uint8_t>(n);
        ++k.count;
        k.x0 = Min64(k.x0, x0);
        k.x1 = Max64(k.x1, x0 + n);
        k.y0 = Min64(k.y0, y);
        k.y1 = Max64(k.y1, y + 1);
    }
    k.read = static_cast<uint32_t>(p - data);
    std::memcpy(k.bytes, data, k.read);
    k.usable = true;
    SortByLength(k);
}

// A shape cut by the clip rectangle, run by run. texel_base: the texel address of target
// pixel (0, 0) (wrapping; only pixels inside the image are read).
template <typename Painter>
void DrawKeptClipped(const KEPT_SHAPE& k, const RASTER_STATE& s, const RECT64& clip,
                     int64_t origin_x, int64_t origin_y, uint64_t texel_base, int64_t texel_pitch,
                     const Painter& paint) {
    const uint64_t target = reinterpret_cast<uintptr_t>(s.target);
    for (int i = 0; i < k.count; ++i) {
        const int64_t y = origin_y + k.row[i];
        if (y < clip.y0 || y >= clip.y1) continue;
        const int64_t x0 = Max64(origin_x + k.column[i], clip.x0);
        const int64_t x1 = Min64(origin_x + k.column[i] + k.length[i], clip.x1);
        if (x0 >= x1) continue;
        paint.Cut(reinterpret_cast<uint16_t*>(target + uint64_t(y) * uint64_t(s.pitch) +
                                              uint64_t(x0) * 2),
                  reinterpret_cast<const uint16_t*>(texel_base + uint64_t(y) * texel_pitch +
                                                    uint64_t(x0) * 2),
                  static_cast<int>(x1 - x0));
    }
}

// origin: the target pixel of image column 0 at row `lift`, where the runs are placed from.
template <typename Painter>
void DrawKept(const KEPT_SHAPE& k, const RASTER_STATE& s, int64_t origin_x, int64_t origin_y,
              const RECT64& image, const RECT64& clip, const uint8_t* texels, int texel_pitch,
              const Painter& paint) {
    if (origin_x + k.x0 < clip.x0 || origin_x + k.x1 > clip.x1 || origin_y + k.y0 < clip.y0 ||
        origin_y + k.y1 > clip.y1) {
        DrawKeptClipped(k, s, clip, origin_x, origin_y,
                        reinterpret_cast<uintptr_t>(texels) - uint64_t(image.y0) * texel_pitch -
                            uint64_t(image.x0) * 2,
                        texel_pitch, paint);
        return;
    }
    const uint64_t target = reinterpret_cast<uintptr_t>(s.target) +
                            uint64_t(origin_y) * uint64_t(s.pitch) + uint64_t(origin_x) * 2;
    const uint64_t first_texel = reinterpret_cast<uintptr_t>(texels) +
                                 uint64_t(origin_y - image.y0) * uint64_t(texel_pitch) +
                                 uint64_t(origin_x - image.x0) * 2;
    DrawKeptClass<3>(k, target, first_texel, paint);
    DrawKeptClass<8>(k, target, first_texel, paint);
    DrawKeptClass<2>(k, target, first_texel, paint);
    DrawKeptClass<1>(k, target, first_texel, paint);
    DrawKeptClass<7>(k, target, first_texel, paint);
    DrawKeptClass<6>(k, target, first_texel, paint);
    DrawKeptClass<5>(k, target, first_texel, paint);
    DrawKeptClass<4>(k, target, first_texel, paint);
    DrawKeptClass<0>(k, target, first_texel, paint);
}

// Draws the placed shape runs textured (as the walk with the plain or the masked texel kernel
// does) from their kept form: the whole shape by length classes when it lies inside the clip
// rectangle, else run by run. mask: null for the plain texel kernel. Answers false when the
// walk has to do it (an unusable target or texture, a shape that cannot be kept).
bool DrawKeptShape(const RASTER_STATE& s, const SPRITE_GEOMETRY& g, const uint8_t* texels,
                   int texel_pitch, const uint8_t* mask) {
    const IF_ON_WINDOW_DATA& p = s.placement;
    const RECT64 image = PlacedImage(p);
    const RECT64 clip = Intersect(DrawingWindow(s), image);
    if (clip.Empty()) return true;
    if (!TargetWritable(s) || !TextureUsable(texels, texel_pitch)) return false;
    const size_t slot = (reinterpret_cast<uintptr_t>(p.pixels) >> 4) % kKeptShapes;
    KEPT_SHAPE& k = kept_shapes[slot];
    if (!SameShape(k, p.pixels, p.data_size, g, s.pitch, texel_pitch)) {
        // Too big to keep: the same sprite again goes straight to the walk.
        if (k.data == p.pixels && !k.usable && k.size == p.data_size) return false;
        KeepShape(k, p.pixels, p.data_size, g, s.pitch, texel_pitch);
    }
    if (!k.usable) return false;
    if (k.count == 0) return true;
    const int64_t origin_x = p.origin_x;
    const int64_t origin_y = int64_t(p.origin_y) + g.lift;
    if (mask == nullptr) {
        DrawKept(k, s, origin_x, origin_y, image, clip, texels, texel_pitch,
                 PLAIN_TEXELS{TEXEL_KEY(s.texturing_colour)});
        return true;
    }
    const MASK_SHADES shades = MakeMaskShades(s);
    MASKED_TEXELS paint{shades, 0};
    paint.mask_delta = reinterpret_cast<uintptr_t>(mask) - reinterpret_cast<uintptr_t>(texels);
    DrawKept(k, s, origin_x, origin_y, image, clip, texels, texel_pitch, paint);
    return true;
}

// The kept shapes of one batch of tiles, checked against their sprites once a batch: nothing but
// the batch keeps shapes while it runs, except the walk it falls back to, which forgets them all.
class BatchShapes {
public:
    BatchShapes(const RASTER_STATE& s, int texel_pitch) : s_(s), texel_pitch_(texel_pitch) {}
    const KEPT_SHAPE* Find(const SPRITE_GEOMETRY& g) {
        for (int i = 0; i < count_; ++i)
            if (known_[i].geometry == &g) return known_[i].shape;
        const size_t slot = (reinterpret_cast<uintptr_t>(g.pixels) >> 4) % kKeptShapes;
        KEPT_SHAPE& k = kept_shapes[slot];
        if (!SameShape(k, g.pixels, g.data_size, g, s_.pitch, texel_pitch_)) {
            if (k.data == g.pixels && !k.usable && k.size == g.data_size) return nullptr;
            KeepShape(k, g.pixels, g.data_size, g, s_.pitch, texel_pitch_);
            Forget(&k);
        }
        if (!k.usable) return nullptr;
        if (count_ == kKnown) count_ = 0;
        known_[count_++] = {&g, &k};
        return &k;
    }
    void ForgetAll() { count_ = 0; }

private:
    void Forget(const KEPT_SHAPE* k) {
        int kept = 0;
        for (int i = 0; i < count_; ++i)
            if (known_[i].shape != k) known_[kept++] = known_[i];
        count_ = kept;
    }
    static constexpr int kKnown = 8;
    struct KNOWN {
        const SPRITE_GEOMETRY* geometry;
        const KEPT_SHAPE* shape;
    };
    const RASTER_STATE& s_;
    int texel_pitch_;
    KNOWN known_[kKnown];
    int count_ = 0;
};

// The mask shades for one texturing colour, made once a batch.
class BatchShades {
public:
    explicit BatchShades(const RASTER_STATE& s) : shades_(MakeMaskShades(s)) {}
    const MASK_SHADES& For(uint16_t skip) {
        if (shades_.skip != skip) {
            shades_.skip = skip;
            shades_.key = TEXEL_KEY(skip);
        }
        return shades_;
    }

private:
    MASK_SHADES shades_;
};

// Draws a tile from its kept shape, cut to the drawing window as the placement and the walk
// would cut it; false when they must do it. Answers true for a tile outside the window.
bool DrawKeptTile(const RASTER_STATE& s, const RECT64& window, const LANDSCAPE_TILE& t,
                  int texel_pitch, BatchShapes& shapes, BatchShades& shades) {
    const SPRITE_GEOMETRY& g = *t.geometry;
    if (g.form != kFormShapeRuns || g.pixels == nullptr || g.run_pitch <= 0 || g.width <= 0 ||
        g.height <= 0)
        return false;
    const int64_t left = int64_t(t.x) - g.anchor_x;
    const int64_t top = int64_t(t.y) - g.anchor_y - g.lift;
    const RECT64 image{left, top, left + g.width, top + g.height};
    const RECT64 clip = Intersect(window, image);
    if (clip.Empty()) return true;
    const auto* texels = static_cast<const uint8_t*>(t.texels);
    const auto* mask = static_cast<const uint8_t*>(t.mask);
    if (texels != nullptr && !TextureUsable(texels, texel_pitch)) return false;
    const KEPT_SHAPE* k = shapes.Find(g);
    if (k == nullptr) return false;
    if (k->count == 0) return true;
    const int64_t origin_y = top + g.lift;
    if (texels == nullptr) {
        DrawKept(*k, s, left, origin_y, image, clip, texels, texel_pitch, BLACK_TEXELS{});
    } else if (mask == nullptr || !TextureUsable(mask, texel_pitch)) {
        DrawKept(*k, s, left, origin_y, image, clip, texels, texel_pitch,
                 PLAIN_TEXELS{TEXEL_KEY(t.skip)});
    } else {
        MASKED_TEXELS paint{shades.For(t.skip), 0};
        paint.mask_delta = reinterpret_cast<uintptr_t>(mask) - reinterpret_cast<uintptr_t>(texels);
        DrawKept(*k, s, left, origin_y, image, clip, texels, texel_pitch, paint);
    }
    return true;
}

// The texture modes decoded once.
constexpr int kTableModes = 72;
const std::array<DRAW_MODE, kTableModes> kTextureModes = [] {
    std::array<DRAW_MODE, kTableModes> modes{};
    for (int m = 0; m < kTableModes; ++m) modes[m] = DecodeTextureMode(m);
    return modes;
}();

DRAW_MODE DecodeMode(int mode) {
    return mode >= 0 && mode < kTableModes ? kTextureModes[mode] : DecodeTextureMode(mode);
}

// The modes whose shape runs take the plain texel kernel when a texture is given.
bool PlainTextured(const DRAW_MODE& m) {
    return (m.op == kOpTexture || m.op == kOpPlain) && !m.hit_test && !m.depth_test &&
           !m.depth_write;
}

// Everything but the kept shapes; kept out of line so that the common call stays small.
[[gnu::noinline]] int WalkTexture(const RASTER_STATE& s, const DRAW_MODE decoded, const void* a,
                                  int b, intptr_t key) {
    const IF_ON_WINDOW_DATA& p = s.placement;
    const SPRITE_GEOMETRY* g = p.geometry;
    const bool shape = g->form == kFormShapeRuns;
    const bool masked = decoded.op == kOpTextureMask;
    const int depth_key = masked ? 0 : static_cast<int>(key);

    WALK w;
    w.image = PlacedImage(p);
    w.clip = Intersect(DrawingWindow(s), w.image);
    w.depth = DepthView(s);
    const bool depth_on = (decoded.depth_test || decoded.depth_write) && w.depth.usable;
    if (depth_on) w.clip.x1 = Min64(w.clip.x1, w.depth.columns);
    if (w.clip.Empty()) return 0;

    // The colour source, and the modes that draw nothing with what they were given.
    const auto* texels = static_cast<const uint8_t*>(a);
    const auto* mask = reinterpret_cast<const uint8_t*>(key);
    bool drawing = decoded.op != kOpNone && TargetWritable(s);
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
    if (op == kOpShadow && s.gradations[0][0] == nullptr) drawing = false;
    // A missing shade table leaves the colours as they are.
    if (op == kOpDark && s.gradations[0][1] == nullptr) op = kOpPlain;
    if (op == kOpBlend && (s.transparent_a == nullptr || s.transparent_b == nullptr)) op = kOpPlain;
    w.hit_wanted = decoded.hit_test && w.clip.Contains(s.hit_x, s.hit_y) &&
                   (depth_key == 0 || (w.depth.usable && s.hit_x < w.depth.columns));
    if (!w.hit_wanted && !drawing) return 0;
    if (!drawing) {
        op = kOpNone;
        source = kSourceNone;
    }
    const bool test = depth_on && decoded.depth_test;
    const bool write = depth_on && decoded.depth_write;
    const WALK_RUNS walk = kWalks[shape][op][source][(test ? 2 : 0) + (write ? 1 : 0)];
    if (walk == nullptr) return 0;

    w.data = p.pixels;
    w.size = p.data_size;
    // The runs are placed from image column 0 at row `lift`.
    w.origin_x = p.origin_x;
    w.origin_y = int64_t(p.origin_y) + g->lift;
    w.run_pitch = g->run_pitch;
    w.width = g->width;
    w.target = s.target;
    w.pitch = s.pitch;
    w.texels = texels;
    w.mask = mask;
    w.texel_pitch = b;
    w.hit_needs_depth = depth_key != 0;
    w.hit_x = s.hit_x;
    w.hit_y = s.hit_y;
    w.state = &s;
    const DARK_SCALE dark_scale(op == kOpDark ? shade_scales.Of(s.gradations[0][1]) : SHADE_SCALE{kScaleNone, {}, {}});
    w.dark_scale = dark_scale.usable ? &dark_scale : nullptr;
    w.colour = s.colour;
    w.texturing_colour = s.texturing_colour;
    w.key1 = static_cast<uint16_t>(depth_key + 1);
    return walk(w) ? 1 : 0;
}

}  // namespace

int AsmLandscapeTexture(int mode, const void* a, int b, intptr_t key) {
    const RASTER_STATE& s = GetRasterState();
    const IF_ON_WINDOW_DATA& p = s.placement;
    const SPRITE_GEOMETRY* g = p.geometry;
    if (g == nullptr || p.pixels == nullptr) return 0;
    if (g->form != kFormShapeRuns && g->form != kFormPixelRuns) return 0;
    if (g->run_pitch <= 0 || g->width <= 0 || g->height <= 0) return 0;
    const DRAW_MODE decoded = DecodeMode(mode);
    if (g->form == kFormShapeRuns && a != nullptr) {
        const auto* texels = static_cast<const uint8_t*>(a);
        if (PlainTextured(decoded) && DrawKeptShape(s, *g, texels, b, nullptr)) return 0;
        // A mask that cannot be read leaves the texels unshaded, as the walk does.
        if (decoded.op == kOpTextureMask) {
            const auto* mask = reinterpret_cast<const uint8_t*>(key);
            if (DrawKeptShape(s, *g, texels, b, TextureUsable(mask, b) ? mask : nullptr)) return 0;
        }
    }
    return WalkTexture(s, decoded, a, b, key);
}

void AsmLandscapeTiles(const LANDSCAPE_TILE* tiles, size_t count, int texel_pitch) {
    RASTER_STATE& s = GetRasterState();
    if (tiles == nullptr || count == 0) return;
    const RECT64 window = DrawingWindow(s);
    const bool writable = TargetWritable(s);
    BatchShapes shapes(s, texel_pitch);
    BatchShades shades(s);
    const LANDSCAPE_TILE* placed = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const LANDSCAPE_TILE& t = tiles[i];
        if (t.geometry == nullptr) continue;
        placed = &t;
        if (writable && DrawKeptTile(s, window, t, texel_pitch, shapes, shades)) continue;
        if ((IfOnWindow(0, t.geometry, t.x, t.y, nullptr, 0) & 1) == 0) continue;
        shapes.ForgetAll();
        if (t.texels == nullptr) {
            AsmLandscapeTexture(0, nullptr, 0, 0);
            continue;
        }
        const uint16_t saved = s.texturing_colour;
        s.texturing_colour = t.skip;
        AsmLandscapeTexture(t.mask != nullptr ? 24 : 16, t.texels, texel_pitch,
                            reinterpret_cast<intptr_t>(t.mask));
        s.texturing_colour = saved;
    }
    if (placed != nullptr) IfOnWindow(0, placed->geometry, placed->x, placed->y, nullptr, 0);
}
