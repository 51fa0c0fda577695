/*
 * Measures cell distances by reducing two shapes to a row gap and a column gap, then combining
 * these as a maximum or as a rounded square root. The target and footprint come from the shared
 * DistanceReference, which the caller fills first. Each measurement overwrites its result word, so
 * threads must not measure at the same time.
 */
#include "data/movement_tables.h"

#include <algorithm>
#include <cmath>

DISTANCE_REFERENCE DistanceReference;

namespace {

struct Gap {
    int rows;
    int columns;
};

// Distance along one axis from value to the span [low, high]; 0 inside it.
int GapToSpan(int value, int low, int high) {
    if (value < low) return low - value;
    if (value > high) return value - high;
    return 0;
}

// Distance along one axis between the span [first, last] and [low, high]; 0 where they meet.
int GapBetweenSpans(int first, int last, int low, int high) {
    if (first > high) return first - high;
    if (last < low) return low - last;
    return 0;
}

int Chebyshev(Gap gap) {
    DistanceReference.result = std::max(gap.rows, gap.columns);
    return DistanceReference.result;
}

// Rounds halves down, as the route code always has.
int Euclid(Gap gap) {
    // Called only to leave the Chebyshev distance in the result word; its return value is not
    // used.
    Chebyshev(gap);
    // Converting before multiplying keeps large gaps from overflowing int. Gaps 2 and 2 give about
    // 2.83, hence 3; gaps 1 and 2 give about 2.24, hence 2.
    const double v = std::sqrt(static_cast<double>(gap.rows) * gap.rows + static_cast<double>(gap.columns) * gap.columns);
    const double whole = std::trunc(v);
    return static_cast<int>(whole) + (v - whole > 0.5 ? 1 : 0);
}

Gap ToPoint(int row, int column) {
    const DISTANCE_REFERENCE& r = DistanceReference;
    return {std::abs(row - r.row1), std::abs(column - r.column1)};
}

// Needs row1 <= row2 and column1 <= column2. For rows 5 to 8, row 10 has gap 2.
Gap ToRect(int row, int column) {
    const DISTANCE_REFERENCE& r = DistanceReference;
    return {GapToSpan(row, r.row1, r.row2), GapToSpan(column, r.column1, r.column2)};
}

// Distance along one axis from the span [first, first + size - 1] to point.
int GapFromSpan(int first, int size, int point) {
    // A footprint of size 3 at 4 covers 4 to 6, so point 9 is 3 away.
    if (first >= point) return first - point;
    if (first + size - 1 < point) return point - (first + size - 1);
    return 0;
}

Gap FootprintToPoint(int row, int column) {
    const DISTANCE_REFERENCE& r = DistanceReference;
    return {GapFromSpan(row, r.footprint_rows, r.row1), GapFromSpan(column, r.footprint_columns, r.column1)};
}

Gap FootprintToRect(int row, int column) {
    const DISTANCE_REFERENCE& r = DistanceReference;
    // The -1 gives the last covered row: 3 rows from 4 end at 6, 2 away from a rectangle starting
    // at 8.
    return {GapBetweenSpans(row, row + r.footprint_rows - 1, r.row1, r.row2),
            GapBetweenSpans(column, column + r.footprint_columns - 1, r.column1, r.column2)};
}

}  // namespace

int GetChebyshevDistance(int row, int column) { return Chebyshev(ToPoint(row, column)); }
int GetChebyshevDistanceToRect(int row, int column) { return Chebyshev(ToRect(row, column)); }
int GetEuclidDistance(int row, int column) { return Euclid(ToPoint(row, column)); }
int GetEuclidDistanceToRect(int row, int column) { return Euclid(ToRect(row, column)); }
int GetChebyshevDistanceFromRect(int row, int column) { return Chebyshev(FootprintToPoint(row, column)); }
int GetChebyshevDistanceRectToRect(int row, int column) { return Chebyshev(FootprintToRect(row, column)); }
int GetEuclidDistanceFromRect(int row, int column) { return Euclid(FootprintToPoint(row, column)); }
int GetEuclidDistanceRectToRect(int row, int column) { return Euclid(FootprintToRect(row, column)); }
