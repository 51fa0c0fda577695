#pragma once
// Area scans: rings, lines and range contours listed into one shared cell list that the
// caller walks before the next listing, the spawn ring and placing a produced object beside
// its building. Coordinates are (row, column).
#include <cmath>
#include <cstdint>
#include <functional>

#include "data/movement_tables.h"

class MapGrid;

struct SHARED_CELL {
    int32_t row = 0;
    int32_t column = 0;
    bool operator==(const SHARED_CELL&) const = default;
};

// Room for a ring round the whole grid of the largest map (frame included) with margin for
// the longest contour; appends beyond it are dropped.
constexpr int32_t kSharedCellCapacity = 8192;

struct SharedCellList {
    SHARED_CELL cells[kSharedCellCapacity];
    int32_t count = 0;
    void Clear() { count = 0; }
    // False (nothing appended) when full.
    bool Add(int32_t row, int32_t column) {
        if (count >= kSharedCellCapacity) return false;
        cells[count++] = {row, column};
        return true;
    }
};
extern SharedCellList SharedCells;

// The rectangle GetRingCell walks.
struct SPAWN_RING {
    int32_t first_row = 0;
    int32_t first_column = 0;
    int32_t height = 1;
    int32_t width = 1;
};
extern SPAWN_RING SpawnRing;

// The ring of the rectangle centre +- radii clipped to rows 0..row_bound - 1 and columns
// 0..column_bound - 1; a side the clipping cut off is left out.
void CollectRingCells(int32_t centre_row, int32_t row_radius, int32_t centre_column, int32_t column_radius,
                      int32_t row_bound, int32_t column_bound);
// The same with the map's bounds; an empty list when the centre is off the map. Answers the count.
int32_t CollectMapRingCells(int32_t centre_row, int32_t row_radius, int32_t centre_column, int32_t column_radius,
                            int32_t map_number);
// The border of the rectangle clipped to the map, every side listed.
void CollectRingCellsAt(int32_t map_number, int32_t centre_column, int32_t centre_row, int32_t row_radius,
                        int32_t column_radius);
// The cell at a position of SpawnRing in ring order.
SHARED_CELL GetRingCell(int32_t position);

// The straight line of cells from (row1, column1) to (row2, column2), the end cell last; visit
// (row, column) answers false to skip the rest of the line but the end cell.
template <class Visit>
void WalkLineCells(int32_t row1, int32_t column1, int32_t row2, int32_t column2, Visit&& visit) {
    // Whole part plus one when the fraction is above one half.
    auto round = [](float v) {
        const float whole = std::floor(v);
        return static_cast<int32_t>(whole) + (v - whole > 0.5f ? 1 : 0);
    };
    float dr = static_cast<float>(row2 - row1), dc = static_cast<float>(column2 - column1);
    const int32_t row_step = dr < 0 ? -1 : 1, column_step = dc < 0 ? -1 : 1;
    if (dr == 0) dr = 0.001f;
    if (dc == 0) dc = 0.001f;
    if (std::fabs(dr) > std::fabs(dc)) {
        for (int32_t r = row1; r != row2; r += row_step)
            if (!visit(r, column1 + round(dc / dr * static_cast<float>(r - row1)))) break;
    } else {
        for (int32_t c = column1; c != column2; c += column_step)
            if (!visit(row1 + round(dr / dc * static_cast<float>(c - column1)), c)) break;
    }
    visit(row2, column2);
}
// The line into the shared list.
void CollectLineCells(int32_t row1, int32_t column1, int32_t row2, int32_t column2);
// The cells at the range around rows row1..row2, columns column1..column2 by the distance
// operation; a range below 1 counts as 1.
void CollectRangeContour(int32_t column1, int32_t row1, int32_t row2, int32_t column2, int32_t range,
                         DistanceMetric metric);
// Appends a cell and its three turns about the reference rectangle (DistanceReference).
void AddMirroredCells(int32_t column, int32_t row);

bool IsInRange(int32_t column, int32_t row, int32_t range, bool large, int32_t row1, int32_t column1, int32_t row2,
               int32_t column2, DistanceMetric metric);
int GetRangeDistance(int32_t column, int32_t row1, int32_t row, bool large, int32_t column1, int32_t row2,
                     int32_t column2);

// Of the listed cells, the index of the one nearest the type's footprint at (row, column) where
// the type may be placed; -1 none.
int32_t FindNearestPlacementOnRing(int32_t map_number, int32_t row, int32_t column, int32_t type);

// Kind bits (flags & 0x70) of a sprite, 0 without one.
int GetSpriteKind(int32_t sprite);

struct PLACE_NEAR_REQUEST {
    int32_t row = 0;
    int32_t column = 0;
    int32_t type = -1;
    int32_t map_number = 0;
    int32_t player = 0;
    uint8_t extra = 0;
};
// After a unit was made beside its building: copy the request's byte and send it to the rally point.
extern std::function<void(int32_t building, uint8_t extra)> OnUnitSpawned;
bool PlaceObjectNearBuilding(const PLACE_NEAR_REQUEST& request);
