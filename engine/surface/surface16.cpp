/*
 * Draws into 16-bit surfaces: fills, lines, flood fill, text, single pixels and row copies. Shapes
 * are cut to the clip, then written through the view from Lock, and nothing is drawn when that
 * view has no pixels. Rows from Blit arrive in CopyRow and CopyRowReversed, which copy them as
 * they are, blend them by alpha or skip marked pixels. Blending has a scalar form and SSE2 and
 * AVX2 forms that follow the same steps for eight pixels at a time. The two point lists are shared
 * by the flood fills of every surface.
 */
#include "engine/surface/surface16.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/surface/bitmap_font.h"

using kl::AlphaRow;
using kl::PixelRow;

namespace {

constexpr uint16_t kTransparentBit = 0x8000;

// The two frontiers of the flood fill; one fill runs at a time.
GPointList FrontierA(10);
GPointList FrontierB(10);

// The clip is half open: x = 0 with width 10 takes 0 to 9. Comparing the difference with the width
// avoids a sum that could overflow.
bool InsideClip(const CLIP_RECT& clip, int x, int y) {
    return x >= clip.x && y >= clip.y && x - clip.x < clip.width && y - clip.y < clip.height;
}

RGB_FLOAT Mix(const RGB_FLOAT& below, const RGB_FLOAT& above, float t) {
    return {(1 - t) * below.red + t * above.red, (1 - t) * below.green + t * above.green,
            (1 - t) * below.blue + t * above.blue};
}

uint16_t FiveBits(float channel) {
    // Limited to 0..1 on both sides: a negative channel would otherwise spill into the
    // neighbouring field.
    const float v = channel > 1 ? 1.0f : channel < 0 ? 0.0f : channel;
    // Rounds to the nearest step: 0.5 gives 15.5 + 0.5 = 16, and 1 gives 31.5, cut to 31, so the
    // field cannot overflow.
    return static_cast<uint16_t>(v * 31.0f + 0.5f);
}

// GSurface16::PixelToRgb and RgbToPixel without the virtual call, for the per-pixel loops.
RGB_FLOAT ToRgb(uint16_t pixel) {
    return {FiveBitToFloat[pixel >> 10 & 31], FiveBitToFloat[pixel >> 5 & 31],
            FiveBitToFloat[pixel & 31]};
}

uint16_t ToPixel(const RGB_FLOAT& rgb) {
    // Bit 15 stays clear, so a pixel built here is unmarked, even when it was blended over a
    // marked one.
    return static_cast<uint16_t>(FiveBits(rgb.red) << 10 | FiveBits(rgb.green) << 5 |
                                 FiveBits(rgb.blue));
}

// (1 - t) x below + t x above, in the pixel form.
uint16_t Blend(uint16_t below, const RGB_FLOAT& above, float t) {
    return ToPixel(Mix(ToRgb(below), above, t));
}

// Source alpha a over the destination: 0 keeps it, 1 copies the source, else a blend.
void BlendAlpha(uint16_t& destination, uint16_t source, float a) {
    // The exact tests for 0 and 1 do more than save work: they keep the mark of the pixel they
    // pass on, which a blend would clear.
    if (a == 0) return;
    destination = a == 1 ? source : Blend(destination, ToRgb(source), a);
}

// c / 31 for a five-bit c as c x kThirtyFirstHigh + c x kThirtyFirstLow: the first product is
// exact (a short constant), so the one rounding of the sum gives the quotient, as the check
// below proves for every c. Two products and a sum cost a fraction of a division.
constexpr float kThirtyFirstHigh = 0x1.084p-5f;
// 1/31 is 2^-5 + 2^-10 + 2^-15 and so on. The high part holds the first three terms, 11 bits wide,
// so its product with a five-bit c needs at most 16 bits and fits the 24 of a float; the low part
// holds the next five terms.
constexpr float kThirtyFirstLow = 0x1.08421p-20f;

constexpr bool SplitDivisionIsExact() {
    for (int c = 0; c < 32; ++c)
        if (float(c) * kThirtyFirstHigh + float(c) * kThirtyFirstLow != FiveBitToFloat[c])
            return false;
    return true;
}
// Stops the build when a change to the constants or the table would make the vector forms start
// from other channel values than the scalar one.
static_assert(SplitDivisionIsExact());

#if defined(__SSE2__)
// c / 31 for four five-bit channels.
inline __m128 FiveBitsToFloat4(__m128i channel) {
    const __m128 c = _mm_cvtepi32_ps(channel);
    return _mm_add_ps(_mm_mul_ps(c, _mm_set1_ps(kThirtyFirstHigh)),
                      _mm_mul_ps(c, _mm_set1_ps(kThirtyFirstLow)));
}

// Four pixels (32-bit lanes) of one five-bit channel blended as Blend does, in place in its
// field. Each step is the scalar one: the channel over 31 (the value FiveBitToFloat holds),
// (1 - t) x below + t x above, limited to 0..1, x 31 + 0.5, truncated.
inline __m128i BlendChannel4(__m128i below, __m128i above, int shift, __m128 t, __m128 keep) {
    const __m128i mask = _mm_set1_epi32(31);
    const __m128 k31 = _mm_set1_ps(31.0f);
    const __m128i count = _mm_cvtsi32_si128(shift);
    const __m128 b = FiveBitsToFloat4(_mm_and_si128(_mm_srl_epi32(below, count), mask));
    const __m128 a = FiveBitsToFloat4(_mm_and_si128(_mm_srl_epi32(above, count), mask));
    const __m128 mixed = _mm_add_ps(_mm_mul_ps(keep, b), _mm_mul_ps(t, a));
    const __m128 v = _mm_min_ps(_mm_max_ps(mixed, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128i field = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, k31), _mm_set1_ps(0.5f)));
    return _mm_sll_epi32(field, count);
}

// BlendAlpha for four pixels held in 32-bit lanes.
inline __m128i BlendAlpha4(__m128i below, __m128i above, __m128 t) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 keep = _mm_sub_ps(one, t);
    const __m128i blended = _mm_or_si128(
        _mm_or_si128(BlendChannel4(below, above, 10, t, keep),
                     BlendChannel4(below, above, 5, t, keep)),
        BlendChannel4(below, above, 0, t, keep));
    // Alpha 0 keeps the destination, 1 takes the source as it is (its mark included).
    const __m128i zero = _mm_castps_si128(_mm_cmpeq_ps(t, _mm_setzero_ps()));
    const __m128i whole = _mm_castps_si128(_mm_cmpeq_ps(t, one));
    const __m128i result = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(zero, below), _mm_and_si128(whole, above)),
        _mm_andnot_si128(_mm_or_si128(zero, whole), blended));
    // Sign-extended from 16 bits so that the signed pack below keeps every value.
    return _mm_srai_epi32(_mm_slli_epi32(result, 16), 16);
}
#endif

#if defined(__SSE2__)
// Handles whole groups of eight and reports in done how many pixels are finished: with count = 20
// that is 16, and the caller blends the other four. Loads and stores are unaligned because a
// clipped row can start at any pixel.
void BlendAlphaRowSse2(uint16_t* destination, const uint16_t* source, const float* alpha,
                       int count, int& done) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + i));
        const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i low = BlendAlpha4(_mm_unpacklo_epi16(below, zero),
                                        _mm_unpacklo_epi16(above, zero), _mm_loadu_ps(alpha + i));
        const __m128i high = BlendAlpha4(_mm_unpackhi_epi16(below, zero),
                                         _mm_unpackhi_epi16(above, zero),
                                         _mm_loadu_ps(alpha + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_packs_epi32(low, high));
    }
    done = i;
}
#endif

#if defined(__x86_64__)
#define KL_HAVE_AVX2_BLEND 1
// The steps of BlendChannel4 and BlendAlpha4, eight pixels at a time.
template <int kShift>
[[gnu::target("avx2,fma")]] inline __m256i BlendChannel8(__m256i below, __m256i above,
                                                         __m256 t, __m256 keep) {
    const __m256i mask = _mm256_set1_epi32(31);
    const __m256 high = _mm256_set1_ps(kThirtyFirstHigh);
    const __m256 low = _mm256_set1_ps(kThirtyFirstLow);
    const __m256 b = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(below, kShift), mask));
    const __m256 a = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(above, kShift), mask));
    // c x kThirtyFirstHigh is exact, so fusing it into the sum rounds nothing more.
    const __m256 bf = _mm256_fmadd_ps(b, high, _mm256_mul_ps(b, low));
    const __m256 af = _mm256_fmadd_ps(a, high, _mm256_mul_ps(a, low));
    const __m256 mixed = _mm256_add_ps(_mm256_mul_ps(keep, bf), _mm256_mul_ps(t, af));
    const __m256 v =
        _mm256_min_ps(_mm256_max_ps(mixed, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    const __m256i field = _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(31.0f)), _mm256_set1_ps(0.5f)));
    return _mm256_slli_epi32(field, kShift);
}

// May run only after the processor has been tested for AVX2 and FMA, as BlendAlphaRow does;
// elsewhere its instructions are illegal. Like the SSE2 form it leaves the last count % 8 pixels
// to the caller.
[[gnu::target("avx2,fma")]] void BlendAlphaRowAvx2(uint16_t* destination,
                                                   const uint16_t* source, const float* alpha,
                                                   int count, int& done) {
    const __m256 one = _mm256_set1_ps(1.0f);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i below = _mm256_cvtepu16_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + i)));
        const __m256i above = _mm256_cvtepu16_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
        const __m256 t = _mm256_loadu_ps(alpha + i);
        const __m256 keep = _mm256_sub_ps(one, t);
        const __m256i blended = _mm256_or_si256(
            _mm256_or_si256(BlendChannel8<10>(below, above, t, keep),
                            BlendChannel8<5>(below, above, t, keep)),
            BlendChannel8<0>(below, above, t, keep));
        // Alpha 0 keeps the destination, 1 takes the source as it is (its mark included).
        const __m256 zero = _mm256_cmp_ps(t, _mm256_setzero_ps(), _CMP_EQ_OQ);
        const __m256 whole = _mm256_cmp_ps(t, one, _CMP_EQ_OQ);
        // blendv chooses by the top bit of each lane. The compare results are all ones or all
        // zeros, so the bits of the pixel itself play no part in the choice.
        const __m256 edge = _mm256_blendv_ps(_mm256_castsi256_ps(blended),
                                             _mm256_castsi256_ps(below), zero);
        const __m256i result =
            _mm256_castps_si256(_mm256_blendv_ps(edge, _mm256_castsi256_ps(above), whole));
        // This pack is unsigned, so lanes of 0 to 65535 pass unchanged and need no sign extension.
        // Packing the two 128-bit halves keeps the pixels in order, where a 256-bit pack would
        // interleave them.
        const __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(result),
                                                _mm256_extracti128_si256(result, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), packed);
    }
    done = i;
}
#endif

// Marked source pixels keep the destination; written without a branch, since marks come mixed.
void CopyUnmarked(uint16_t& destination, uint16_t source) {
    // The shift spreads the mark over all 16 bits: source 0x801F gives keep = 0xFFFF and the
    // destination stays, 0x001F gives 0 and the source is written.
    const uint16_t keep = static_cast<uint16_t>(static_cast<int16_t>(source) >> 15);
    destination = static_cast<uint16_t>((destination & keep) | (source & ~keep));
}

}  // namespace

// A vector form does the whole groups of eight and the scalar loop finishes the row, or does all
// of it. Asking for a form that is not available returns false before anything is written. The
// work runs from left to right, so an overlapping destination must not lie to the right of the
// source.
bool kl::BlendAlphaRow(uint16_t* destination, const uint16_t* source, const float* alpha,
                       int count, BlendForm form) {
#if defined(KL_HAVE_AVX2_BLEND)
    static const bool has_avx2 =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    constexpr bool has_avx2 = false;
#endif
#if defined(__SSE2__)
    constexpr bool has_sse2 = true;
#else
    constexpr bool has_sse2 = false;
#endif
    if (form == BlendForm::Best) form = has_avx2 ? BlendForm::Avx2 : has_sse2 ? BlendForm::Sse2
                                                                             : BlendForm::Scalar;
    int done = 0;
    switch (form) {
    case BlendForm::Avx2:
        if (!has_avx2) return false;
#if defined(KL_HAVE_AVX2_BLEND)
        BlendAlphaRowAvx2(destination, source, alpha, count, done);
#endif
        break;
    case BlendForm::Sse2:
        if (!has_sse2) return false;
#if defined(__SSE2__)
        BlendAlphaRowSse2(destination, source, alpha, count, done);
#endif
        break;
    case BlendForm::Scalar:
    case BlendForm::Best:
        break;
    }
    for (int i = done; i < count; ++i) BlendAlpha(destination[i], source[i], alpha[i]);
    return true;
}

GPointList::GPointList(int capacity) : items_(std::max(0, capacity)) {}

void GPointList::Add(int x, int y) {
    // Growth is a quarter of the capacity but at least four: 10 becomes 14, 100 becomes 125, so a
    // long fill does not resize at every point.
    if (count_ == GetCapacity()) {
        const int capacity = GetCapacity();
        items_.resize(size_t(capacity) + std::max(4, capacity / 4));
    }
    items_[count_++] = {x, y};
}

void GSurface16::FillRect(int x, int y, int width, int height, int colour) {
    x += origin_x_;
    y += origin_y_;
    int ox = 0;
    int oy = 0;
    // A negative or fully clipped size ends here. The two offsets are not used afterwards, since a
    // fill has no source to skip in.
    if (!ClipToRect(x, y, width, height, ox, oy, *this)) return;
    const uint16_t pixel = ColourToPixel(colour, *this);
    const SURFACE_LOCK& view = Lock();
    if (view.pixels == nullptr) return;
    // A pixel of two equal bytes (black, white, ...) is a memset; any other colour fills the
    // first row and copies it, which the library does at memset speed where a loop of 16-bit
    // stores does not.
    const bool bytewise = (pixel >> 8) == (pixel & 0xFF);
    // Full-width rows without padding lie one after another, so one memset covers them all. The
    // pixel 0x2121 has equal bytes and can go this way; 0x7FFF has not and is filled by the row
    // copy below.
    if (x == 0 && width == width_ && view.pitch == width_ * 2 && bytewise) {
        std::memset(PixelRow(view, y), pixel & 0xFF, size_t(width) * height * 2);
        return;
    }
    uint16_t* first = PixelRow(view, y) + x;
    if (bytewise)
        std::memset(first, pixel & 0xFF, size_t(width) * 2);
    else
        std::fill_n(first, width, pixel);
    for (int row = 1; row < height; ++row)
        std::memcpy(PixelRow(view, y + row) + x, first, size_t(width) * 2);
}

void GSurface16::DrawHLine(int x, int y, int length, int colour) {
    y += origin_y_;
    if (length == 0 || y < clip_.y || y - clip_.y >= clip_.height) return;
    int64_t first = int64_t(x) + origin_x_;
    // A negative length ends at x: x = 10 with length -4 gives first = 7 and last = 11, thus
    // pixels 7 to 10.
    if (length < 0) first += int64_t(length) + 1;
    int64_t last = first + std::abs(int64_t(length));  // exclusive
    first = std::max<int64_t>(first, clip_.x);
    last = std::min<int64_t>(last, int64_t(clip_.x) + clip_.width);
    if (first >= last) return;
    const SURFACE_LOCK& view = Lock();
    if (view.pixels == nullptr) return;
    std::fill_n(PixelRow(view, y) + first, last - first, ColourToPixel(colour, *this));
}

void GSurface16::DrawVLine(int x, int y, int length, int colour) {
    x += origin_x_;
    if (length == 0 || x < clip_.x || x - clip_.x >= clip_.width) return;
    int64_t first = int64_t(y) + origin_y_;
    if (length < 0) first += int64_t(length) + 1;
    int64_t last = first + std::abs(int64_t(length));
    first = std::max<int64_t>(first, clip_.y);
    last = std::min<int64_t>(last, int64_t(clip_.y) + clip_.height);
    if (first >= last) return;
    const SURFACE_LOCK& view = Lock();
    if (view.pixels == nullptr) return;
    const uint16_t pixel = ColourToPixel(colour, *this);
    for (int64_t row = first; row < last; ++row) PixelRow(view, static_cast<int>(row))[x] = pixel;
}

void GSurface16::DrawLine(int x0, int y0, int x1, int y1, int colour) {
    if (x0 == x1) {
        // Straight lines leave before the origin is added, because DrawVLine and DrawHLine add it
        // themselves. Both ends count: from 3 to 7 the length is 5, from 7 to 3 it is -5.
        if (y1 > y0) DrawVLine(x0, y0, y1 - y0 + 1, colour);
        if (y1 < y0) DrawVLine(x0, y0, y1 - y0 - 1, colour);
        return;
    }
    if (y0 == y1) {
        if (x1 > x0) DrawHLine(x0, y0, x1 - x0 + 1, colour);
        if (x1 < x0) DrawHLine(x0, y0, x1 - x0 - 1, colour);
        return;
    }
    x0 += origin_x_;
    y0 += origin_y_;
    x1 += origin_x_;
    y1 += origin_y_;
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dy = int64_t(y1) - y0;
    if (std::abs(dx) >= INT32_MAX || std::abs(dy) >= INT32_MAX) return;
    int bx = std::min(x0, x1);
    int by = std::min(y0, y1);
    int bw = static_cast<int>(std::abs(dx) + 1);
    int bh = static_cast<int>(std::abs(dy) + 1);
    int ox = 0;
    int oy = 0;
    if (!ClipToRect(bx, by, bw, bh, ox, oy, *this)) return;
    const SURFACE_LOCK& view = Lock();
    if (view.pixels == nullptr) return;
    const uint16_t pixel = ColourToPixel(colour, *this);
    // The longer axis sets the step, one pixel per column here and one per row below, so the line
    // has no gaps.
    if (std::abs(dy) < std::abs(dx)) {
        const double slope = static_cast<double>(dy) / static_cast<double>(dx);
        for (int x = bx; x < bx + bw; ++x) {
            // Measured from the true start x0, not from the clipped bx, so cutting a line does not
            // shift its pixels. From (0, 0) to (4, 2) the rows are 0, 0, 1, 1, 2.
            const int64_t y = y0 + static_cast<int64_t>(std::trunc(slope * (x - x0)));
            if (y < INT32_MIN || y > INT32_MAX || !InsideClip(clip_, x, static_cast<int>(y)))
                continue;
            PixelRow(view, static_cast<int>(y))[x] = pixel;
        }
    } else {
        const double slope = static_cast<double>(dx) / static_cast<double>(dy);
        for (int y = by; y < by + bh; ++y) {
            const int64_t x = x0 + static_cast<int64_t>(std::trunc(slope * (y - y0)));
            if (x < INT32_MIN || x > INT32_MAX || !InsideClip(clip_, static_cast<int>(x), y))
                continue;
            PixelRow(view, y)[x] = pixel;
        }
    }
}

void GSurface16::FloodFill(int x, int y, int fill_colour, int border_colour) {
    x += origin_x_;
    y += origin_y_;
    if (!InsideClip(clip_, x, y)) return;
    const SURFACE_LOCK& view = Lock();
    if (view.pixels == nullptr) return;
    const uint16_t fill = ColourToPixel(fill_colour, *this);
    const uint16_t border = ColourToPixel(border_colour, *this);
    if (PixelRow(view, y)[x] == border) return;
    // A pixel is painted when it is put on a list, not when it is taken off, so it is listed only
    // once; the fill colour itself serves as the visited mark.
    PixelRow(view, y)[x] = fill;

    static constexpr int kSteps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    GPointList* current = &FrontierA;
    GPointList* next = &FrontierB;
    current->Clear();
    next->Clear();
    current->Add(x, y);
    while (current->GetCount() > 0) {
        for (int i = 0; i < current->GetCount(); ++i) {
            const GPointList::POINT p = (*current)[i];
            for (const auto& step : kSteps) {
                const int nx = p.x + step[0];
                const int ny = p.y + step[1];
                if (!InsideClip(clip_, nx, ny)) continue;
                uint16_t& neighbour = PixelRow(view, ny)[nx];
                // An area already in the fill colour stops the spread just as the border does.
                if (neighbour == border || neighbour == fill) continue;
                neighbour = fill;
                next->Add(nx, ny);
            }
        }
        // next now holds the pixels one step farther out. The finished list is emptied before the
        // swap so that it can collect the following ring.
        current->Clear();
        std::swap(current, next);
    }
}

bool GSurface16::IsOpaque(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    const SURFACE_LOCK& view = Lock();
    if (view.pixels == nullptr) return false;
    // With an alpha plane the marks do not count: a pixel is opaque above 0.1, so a faint one of
    // 0.05 is not.
    if (view.alpha != nullptr) return AlphaRow(view, y)[x] > 0.1f;
    return (PixelRow(view, y)[x] & kTransparentBit) == 0;
}

void GSurface16::MarkTransparent(int pixel_index) {
    if (pixel_index < 0 || width_ == 0 || pixel_index >= width_ * height_) return;
    const SURFACE_LOCK& view = Lock();
    if (view.pixels == nullptr) return;
    PixelRow(view, pixel_index / width_)[pixel_index % width_] |= kTransparentBit;
    opaque_ = 0;
}

void GSurface16::GetPixelRgb(int x, int y, RGB_FLOAT& out) {
    out = {};
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const SURFACE_LOCK& view = Lock();
    if (view.pixels == nullptr) return;
    const uint16_t pixel = PixelRow(view, y)[x];
    if ((pixel & kTransparentBit) == 0) PixelToRgb(pixel, out);
}

void GSurface16::SetPixelRgb(int x, int y, const RGB_FLOAT& rgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const SURFACE_LOCK& view = Lock();
    if (view.pixels == nullptr) return;
    PixelRow(view, y)[x] = RgbToPixel(rgb);
}

float GSurface16::GetAlpha(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const SURFACE_LOCK& view = Lock();
    if (view.pixels == nullptr) return 0;
    if (view.alpha != nullptr) return AlphaRow(view, y)[x];
    // The opaque flag overrules the marks here: a marked pixel gives 0 only while the flag is off.
    // IsOpaque does not read the flag.
    return !opaque_ && (PixelRow(view, y)[x] & kTransparentBit) ? 0.0f : 1.0f;
}

void GSurface16::Clear(int colour) {
    // Fills the own buffer even while an outside view is set, and then drops that view; alpha
    // plane, clip and flags stay as they are.
    std::fill(pixels_.begin(), pixels_.end(), ColourToPixel(colour, *this));
    DropLock();
}

void GSurface16::DrawSymbol(const SYMBOL& glyph, int x, int y, int colour, int background) {
    x += origin_x_;
    y += origin_y_;
    int width = glyph.GetWidth();
    int height = glyph.GetHeight();
    int first_column = 0;
    int first_row = 0;
    // Cut columns and rows are skipped in the glyph: with the clip starting at 0, x = -3 gives
    // first_column = 3, so the visible part keeps its place.
    if (!ClipToRect(x, y, width, height, first_column, first_row, *this)) return;
    dirty_ = 1;
    const SURFACE_LOCK& view = Lock();
    if (view.pixels == nullptr) return;
    const uint16_t text_pixel = ColourToPixel(colour, *this);
    RGB_FLOAT text;
    // Taken back from the pixel so that blended edges use the same five-bit colour as the solid
    // parts.
    PixelToRgb(text_pixel, text);
    const bool blend_over = background == COLOR_DEFAULT;
    const uint16_t back_pixel = blend_over ? 0 : ColourToPixel(background, *this);
    RGB_FLOAT back;
    PixelToRgb(back_pixel, back);

    for (int i = 0; i < width; ++i) {
        const float* coverage = glyph.GetColumn(first_column + i) + first_row;
        for (int j = 0; j < height; ++j) {
            uint16_t* pixel = PixelRow(view, y + j) + x + i;
            const float t = coverage[j];
            // Without a background, coverage 0 leaves the pixel alone; with one, the background is
            // written there too, so the glyph's whole visible box is covered.
            if (blend_over) {
                if (t != 0) *pixel = t == 1 ? text_pixel : Blend(*pixel, text, t);
            } else {
                *pixel = t == 0 ? back_pixel : t == 1 ? text_pixel : ToPixel(Mix(back, text, t));
            }
        }
    }
}

bool GSurface16::CopyFrom(GSurface* source, int x, int y) {
    // The surface is emptied even when the source is null or the copy falls outside the clip.
    Clear(0);
    if (source == nullptr) return false;
    // These cases settle how the area outside the copy looks: an opaque source leaves it black, a
    // source with marks makes it transparent, and an alpha plane made here starts at 0. This has
    // to come before Lock below, whose view would miss a plane made later.
    if (source->GetOpaqueFlag()) {
        FreeAlphaPlane();
    } else if (!source->HasAlphaPlane()) {
        MarkAllTransparent(*this);
    } else {
        MakeAlphaPlane(0.0f);
        // The copy has an alpha plane to honour, so it must not pass as opaque in blits.
        opaque_ = 0;
    }
    int width = source->GetWidth();
    int height = source->GetHeight();
    int sx = 0;
    int sy = 0;
    // x and y are taken as surface coordinates, without the origin that Blit adds.
    if (!ClipToRect(x, y, width, height, sx, sy, *this)) return false;
    dirty_ = 1;
    const SURFACE_LOCK to = Lock();
    const SURFACE_LOCK from = source->Lock();
    if (to.pixels == nullptr || from.pixels == nullptr) return false;
    for (int row = 0; row < height; ++row) {
        if (from.alpha != nullptr && to.alpha != nullptr)
            std::memcpy(AlphaRow(to, y + row) + x, AlphaRow(from, sy + row) + sx,
                        size_t(width) * sizeof(float));
        std::memcpy(PixelRow(to, y + row) + x, PixelRow(from, sy + row) + sx, size_t(width) * 2);
    }
    return true;
}

void GSurface16::PixelToRgb(uint16_t pixel, RGB_FLOAT& out) const { out = ToRgb(pixel); }

uint16_t GSurface16::RgbToPixel(const RGB_FLOAT& rgb) const { return ToPixel(rgb); }

void GSurface16::CopyToBuffer(void* buffer, int pitch) {
    // Reads the own buffer, not the view, and leaves dirty_ set. A surface that is not dirty
    // leaves the target as it was.
    if (!dirty_ || buffer == nullptr || pixels_.empty()) return;
    const size_t row_bytes = size_t(width_) * 2;
    if (pitch == width_ * 2) {
        std::memcpy(buffer, pixels_.data(), row_bytes * height_);
        return;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    for (int y = 0; y < height_; ++y, out += pitch)
        std::memcpy(out, pixels_.data() + size_t(y) * width_, row_bytes);
}

void GSurface16::CopyRow(const ROW_COPY& row) {
    if (row.count <= 0) return;
    // A plain copy goes before alpha, and alpha before marks. memmove is needed because a Blit
    // within one surface can overlap.
    if (row.plain_copy) {
        std::memmove(row.destination, row.source, size_t(row.count) * 2);
    } else if (row.has_alpha) {
        kl::BlendAlphaRow(row.destination, row.source, row.source_alpha, row.count);
    } else {
        for (int i = 0; i < row.count; ++i) CopyUnmarked(row.destination[i], row.source[i]);
    }
}

void GSurface16::CopyRowReversed(const ROW_COPY& row) {
    if (row.count <= 0) return;
    if (row.plain_copy) {
        // The pointers stand on the last pixel while memmove wants the first: with count = 5 that
        // is 4 back.
        std::memmove(row.destination - (row.count - 1), row.source - (row.count - 1),
                     size_t(row.count) * 2);
    } else if (row.has_alpha) {
        // Walks from right to left one pixel at a time; the vector forms run forward and would
        // overwrite source pixels not yet read.
        for (int i = 0; i > -row.count; --i)
            BlendAlpha(row.destination[i], row.source[i], row.source_alpha[i]);
    } else {
        for (int i = 0; i > -row.count; --i) CopyUnmarked(row.destination[i], row.source[i]);
    }
}
