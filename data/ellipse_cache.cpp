#include "data/ellipse_cache.h"

#include <cmath>
#include <cstdint>

namespace {

// Point bytes hold 0-255: a coordinate past them stays at the edge instead of wrapping round
// to the centre (the frame of a 255-wide ellipse reaches 256). The walk is bounded so that a
// hostile size cannot stall it; no size the data can give comes near the bound.
constexpr int kLongestWalk = 1024;

uint8_t ToByte(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Nearest integer, halves going down; kept just past the byte range so that any height
// converts safely.
int RoundHalfDown(double value) {
    const double rounded = std::ceil(value - 0.5);
    return rounded < -1.0 ? -1 : rounded > 256.0 ? 256 : static_cast<int>(rounded);
}

int TwoLarger(int size) {
    return size > INT32_MAX - 2 ? INT32_MAX : size + 2;
}

}  // namespace

void CreateEllipseCache(ELLIPSE_CACHE& cache) {
    cache.entries.clear();
    cache.entries.emplace_back();
}

void BuildEllipseOutline(ELLIPSE_OUTLINE& outline, int width, int height) {
    outline.width = width;
    outline.height = height;
    outline.count = 0;
    outline.points.clear();
    if (width <= 0) return;
    // The k-th step is at t = k / 10 exactly: adding up a tenth would drift, and a t just short
    // of a whole number would take the point to the column before.
    const double a = static_cast<double>(width);
    const double b = static_cast<double>(height);
    const double a2 = a * a;
    const int steps = (width < kLongestWalk ? width : kLongestWalk) * 10;
    int last_x = -1;
    int previous_y = 0;
    for (int k = 0; k < steps; ++k) {
        const double t = k / 10.0;
        const double share = 1.0 - t * t / a2;
        const int y = RoundHalfDown(b * std::sqrt(share > 0.0 ? share : 0.0));
        const int x = k / 10;
        if (x != last_x || y != previous_y) {
            outline.points.push_back(ToByte(x));
            outline.points.push_back(ToByte(y));
            ++outline.count;
            last_x = x;
        }
        previous_y = y;
    }
}

int GetEllipseIndex(ELLIPSE_CACHE& cache, int height, int width) {
    if (cache.entries.empty()) CreateEllipseCache(cache);
    for (size_t i = 0; i < cache.entries.size(); ++i) {
        const ELLIPSE_ENTRY& entry = cache.entries[i];
        if (entry.inner.width == width && entry.inner.height == height) return static_cast<int>(i);
    }
    // No fixed room: the cache grows, and the point arrays do not move when it does.
    ELLIPSE_ENTRY& entry = cache.entries.emplace_back();
    BuildEllipseOutline(entry.inner, width, height);
    BuildEllipseOutline(entry.outer, TwoLarger(width), TwoLarger(height));
    return static_cast<int>(cache.entries.size() - 1);
}

int GetEllipseIndex(int height, int width) {
    return GetEllipseIndex(kl::GlobalEllipseCache(), height, width);
}

namespace kl {

ELLIPSE_CACHE& GlobalEllipseCache() {
    static ELLIPSE_CACHE cache = [] {
        ELLIPSE_CACHE made;
        CreateEllipseCache(made);
        return made;
    }();
    return cache;
}

MarkerEllipses CreateMarkerEllipses() {
    ELLIPSE_CACHE& cache = GlobalEllipseCache();
    CreateEllipseCache(cache);
    const int small = GetEllipseIndex(cache, 15, 31);
    const int medium = GetEllipseIndex(cache, 21, 41);
    const int large = GetEllipseIndex(cache, 77, 151);
    return {small, medium, medium, medium, large};
}

const ELLIPSE_ENTRY& GetEllipseEntry(const ELLIPSE_CACHE& cache, int index) {
    static const ELLIPSE_ENTRY none;
    if (index < 0 || static_cast<size_t>(index) >= cache.entries.size()) return none;
    return cache.entries[static_cast<size_t>(index)];
}

MARKER_IMAGE ToMarkerImage(const ELLIPSE_ENTRY& entry) {
    MARKER_IMAGE image;
    image.width = entry.inner.width;
    image.height = entry.inner.height;
    image.count = entry.inner.count;
    image.points = entry.inner.points.empty() ? nullptr : entry.inner.points.data();
    image.outer_width = entry.outer.width;
    image.outer_height = entry.outer.height;
    image.outer_count = entry.outer.count;
    image.outer_points = entry.outer.points.empty() ? nullptr : entry.outer.points.data();
    return image;
}

}  // namespace kl
