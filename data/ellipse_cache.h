#pragma once
// Selection ellipses: for each size, one quadrant of the outline as byte offsets from the
// centre, and the outline two pixels larger that frames it. Entries are made on first request
// and keep their number until the cache is made anew; the object types store the numbers.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/raster/raster.h"

struct ELLIPSE_OUTLINE {
    int32_t width = 0;   // reach along x from the centre
    int32_t height = 0;  // reach along y
    int32_t count = 0;   // points, two bytes (x, y) each
    std::vector<uint8_t> points;
};

struct ELLIPSE_ENTRY {
    ELLIPSE_OUTLINE inner;  // the size asked for
    ELLIPSE_OUTLINE outer;  // two larger each way
};

struct ELLIPSE_CACHE {
    std::vector<ELLIPSE_ENTRY> entries;  // entry 0 is all zero: no ellipse
};

// Empties the cache down to its all-zero entry 0.
void CreateEllipseCache(ELLIPSE_CACHE& cache);
// The quadrant outline of an ellipse reaching width along x and height along y.
void BuildEllipseOutline(ELLIPSE_OUTLINE& outline, int width, int height);
// The number of the entry for the size, appended on its first request.
int GetEllipseIndex(ELLIPSE_CACHE& cache, int height, int width);
// The same in the cache the start-up made.
int GetEllipseIndex(int height, int width);

namespace kl {

// The cache the start-up makes; holds entry 0 even before then.
ELLIPSE_CACHE& GlobalEllipseCache();

// The five marker ellipses of the start-up, by (height, width): (15, 31), (21, 41) three
// times, (77, 151). The 21 x 41 size is one entry under three names.
using MarkerEllipses = std::array<int, 5>;
// Makes the start-up cache anew with the marker ellipses first, and answers their numbers.
MarkerEllipses CreateMarkerEllipses();

// An entry of the cache; entry 0 for a number the cache does not have.
const ELLIPSE_ENTRY& GetEllipseEntry(const ELLIPSE_CACHE& cache, int index);
// The entry as the rasteriser draws it. It points into the entry: valid while the cache is.
MARKER_IMAGE ToMarkerImage(const ELLIPSE_ENTRY& entry);

}  // namespace kl
