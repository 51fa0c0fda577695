/*
 * Measures whole-cell distances and eight-way directions between objects and map cells. The
 * distance and direction queries first replace a carried object by the carrier that stands on the
 * map, then work from its cell and footprint. Object-to-object distance passes its inputs through
 * the shared DistanceReference, while distance to a cell leaves its nearest cell in
 * NearestFootprintCell, so these calls depend on global state and must not overlap.
 */
#include "sim/object_geometry.h"

#include <algorithm>
#include <cmath>

#include "data/movement_tables.h"
#include "data/object_type.h"
#include "sim/game_object.h"

NEAREST_FOOTPRINT_CELL NearestFootprintCell;

namespace {

// Whole cells, with a fraction above one half rounding up (halves down), as the metrics do.
int32_t RoundCells(double v) {
    const double whole = std::trunc(v);
    return static_cast<int32_t>(whole) + (v - whole > 0.5 ? 1 : 0);
}

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

// How many cells a flying object's centre is lifted by its height.
int32_t HeightShift(const GAME_OBJECT& object) { return object.height < 16 ? 0 : object.height / 16 - 1; }

}  // namespace

// The tick check stops the climb at a parent whose link has gone stale, and the depth limit ends
// it even if the links form a loop.
const GAME_OBJECT& StandingObject(const GAME_OBJECT& object) {
    // Carried: taken off the map inside a parent that is still the one it boarded.
    const GAME_OBJECT* at = &object;
    for (int depth = 0; depth < 8 && at->hidden && LinkStillAims(at->parent, at->parentTick); ++depth)
        at = at->parent;
    return *at;
}

// Width runs along cellX and height along cellY. The minimum of 1 keeps a footprint's last cell
// from falling before its first.
int32_t FootprintWidth(const GAME_OBJECT& object) {
    return object.type != nullptr ? std::max<int32_t>(1, object.type->footprintWidth) : 1;
}

int32_t FootprintHeight(const GAME_OBJECT& object) {
    return object.type != nullptr ? std::max<int32_t>(1, object.type->footprintHeight) : 1;
}

int32_t GetObjectDistance(const GAME_OBJECT& object, const GAME_OBJECT& other) {
    const GAME_OBJECT& a = StandingObject(object);
    const GAME_OBJECT& b = StandingObject(other);
    const int32_t aw = FootprintWidth(a), ah = FootprintHeight(a);
    const int32_t bw = FootprintWidth(b), bh = FootprintHeight(b);
    const bool a_large = aw > 1 || ah > 1;
    const bool b_large = bw > 1 || bh > 1;
    // The reference words belong to whoever set them: measure, then put them back.
    const DISTANCE_REFERENCE saved = DistanceReference;
    DISTANCE_REFERENCE& r = DistanceReference;
    int32_t d = 0;
    // The metric depends on which side is larger than one cell. With only one large side, the
    // rectangle is always that side, whichever argument it came from.
    if (!a_large && !b_large) {
        r.row1 = b.cellX, r.column1 = b.cellY;
        d = GetEuclidDistance(a.cellX, a.cellY);
    } else if (!b_large) {
        r.row1 = a.cellX, r.column1 = a.cellY, r.row2 = a.cellX + aw - 1, r.column2 = a.cellY + ah - 1;
        d = GetEuclidDistanceToRect(b.cellX, b.cellY);
    } else if (!a_large) {
        r.row1 = a.cellX, r.column1 = a.cellY, r.footprint_rows = bw, r.footprint_columns = bh;
        d = GetEuclidDistanceFromRect(b.cellX, b.cellY);
    } else {
        r.row1 = b.cellX, r.column1 = b.cellY, r.row2 = b.cellX + bw - 1, r.column2 = b.cellY + bh - 1;
        r.footprint_rows = aw, r.footprint_columns = ah;
        d = GetEuclidDistanceRectToRect(a.cellX, a.cellY);
    }
    DistanceReference = saved;
    return d;
}

int32_t GetDistanceToCell(const GAME_OBJECT& object, int32_t x, int32_t y) {
    const GAME_OBJECT& a = StandingObject(object);
    const int32_t nx = Clamp(x, a.cellX, a.cellX + FootprintWidth(a) - 1);
    const int32_t ny = Clamp(y, a.cellY, a.cellY + FootprintHeight(a) - 1);
    // Stays set for the caller until the next call. A cell inside the footprint is its own nearest
    // cell, at distance 0.
    NearestFootprintCell = {nx, ny};
    const double dx = static_cast<double>(x) - nx, dy = static_cast<double>(y) - ny;
    return RoundCells(std::sqrt(dx * dx + dy * dy));
}

int DirectionOfStep(double dx, double dy) {
    // Avoids dividing by zero; a zero dx then counts as positive and takes base 5.
    if (dx == 0) dx = 0.001;
    if (dy == 0) dy = 0.001;
    const double a = std::atan(dy / dx);
    // The arctangent cannot tell opposite steps apart, so the sign of dx picks the half circle.
    const int base = dx < 0 ? 1 : 5;
    int d = base;
    if (a > kDirectionThresholdFar) {
        d = base + 2;
    } else if (a > kDirectionThresholdNear) {
        d = base + 1;
    } else if (a >= -kDirectionThresholdNear) {
        d = base;
    } else if (a >= -kDirectionThresholdFar) {
        d = base - 1;
    } else {
        d = base - 2;
    }
    // Base 1 less 2 gives -1, which wraps to 7.
    return (d + 8) % 8;
}

int GetDirectionToCell(const GAME_OBJECT& object, int32_t x, int32_t y) {
    const GAME_OBJECT& a = StandingObject(object);
    // Halves round down: a width of 3 aims from the second row, a width of 1 from its own.
    const int32_t dx = x - FootprintWidth(a) / 2 - a.cellX;
    const int32_t dy = y - FootprintHeight(a) / 2 - a.cellY;
    return DirectionOfStep(dx, dy);
}

int GetDirectionToObject(const GAME_OBJECT& object, const GAME_OBJECT& other) {
    const GAME_OBJECT& a = StandingObject(object);
    const GAME_OBJECT& b = StandingObject(other);
    // A height of 48 moves the centre back 2 cells on both axes; below 32 nothing moves.
    const int32_t ax = a.cellX + FootprintWidth(a) / 2 - HeightShift(a);
    const int32_t ay = a.cellY + FootprintHeight(a) / 2 - HeightShift(a);
    const int32_t bx = b.cellX + FootprintWidth(b) / 2 - HeightShift(b);
    const int32_t by = b.cellY + FootprintHeight(b) / 2 - HeightShift(b);
    return DirectionOfStep(bx - ax, by - ay);
}
