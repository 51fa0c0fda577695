/*
 * Lists cells into the one shared list, measures distances against a shared reference rectangle,
 * and places a new object on the rings round a building. The ring, line and contour listings clear
 * SharedCells before they fill it, while FindNearestPlacementOnRing only reads it, so a listing
 * must come first. The distance functions write DistanceReference before they call a metric,
 * because the metrics take only the tested cell as arguments. PlaceObjectNearBuilding leaves the
 * shared list alone and walks SpawnRing through GetRingCell.
 */
#include "map/area_scans.h"

#include <algorithm>
#include <cmath>

#include "data/simulation_hooks.h"
#include "engine/sprite/sprite_manager.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "map/route_areas.h"

// An index into this list, such as the one FindNearestPlacementOnRing gives, holds only until the
// next listing.
SharedCellList SharedCells;
// PlaceObjectNearBuilding resets it for each request and leaves it at the last ring tried.
SPAWN_RING SpawnRing;
std::function<void(int32_t building, uint8_t extra)> OnUnitSpawned;

namespace {

// Null for a number out of range, an unused slot or an empty map, so callers need a single test.
MapGrid* MapNumber(int32_t n) {
    if (n < 0 || n >= kMaxLoadedMaps) return nullptr;
    MapGrid* map = LoadedMaps[n];
    return map && !map->IsEmpty() ? map : nullptr;
}

// Lists the border of rows r0..r1, columns c0..c1 in ring order; a side whose flag is off is
// left out and the neighbouring sides then reach into its corners.
void ListRing(int32_t r0, int32_t c0, int32_t r1, int32_t c1, bool top, bool bottom, bool left, bool right) {
    // Clipping can leave nothing, for instance when the whole rectangle lies off the map.
    if (r0 > r1 || c0 > c1) return;
    const bool left_listed = left;
    // In a rectangle one column wide both sides are the same cells, so the right one counts only
    // when the left is off.
    const bool right_listed = right && (c1 > c0 || !left);
    if (left_listed)
        for (int32_t r = r0; r <= r1; ++r) SharedCells.Add(r, c0);
    if (right_listed)
        for (int32_t r = r0; r <= r1; ++r) SharedCells.Add(r, c1);
    // The listed sides already hold the corners. With columns 2..5 and both sides on, top and
    // bottom run over 3..4; with the left side off they run over 2..4.
    const int32_t from = c0 + (left_listed ? 1 : 0), to = c1 - (right_listed ? 1 : 0);
    if (top)
        for (int32_t c = from; c <= to; ++c) SharedCells.Add(r0, c);
    // A single row would otherwise be listed as top and again as bottom.
    if (bottom && (r1 > r0 || !top))
        for (int32_t c = from; c <= to; ++c) SharedCells.Add(r1, c);
}

}  // namespace

void CollectRingCells(int32_t centre_row, int32_t row_radius, int32_t centre_column, int32_t column_radius,
                      int32_t row_bound, int32_t column_bound) {
    // The side flags come from the unclipped edges. With centre row 1 and radius 2 the top would
    // be row -1: the rectangle is clipped to start at row 0, but row 0 is not listed as a top
    // side, and only the left and right columns reach up to it.
    SharedCells.Clear();
    const int32_t r0 = centre_row - row_radius, r1 = centre_row + row_radius;
    const int32_t c0 = centre_column - column_radius, c1 = centre_column + column_radius;
    ListRing(std::max(r0, 0), std::max(c0, 0), std::min(r1, row_bound - 1), std::min(c1, column_bound - 1), r0 >= 0,
             r1 < row_bound, c0 >= 0, c1 < column_bound);
}

int32_t CollectMapRingCells(int32_t centre_row, int32_t row_radius, int32_t centre_column, int32_t column_radius,
                            int32_t map_number) {
    // Cleared before the checks, so a refused call does not leave the previous listing behind.
    SharedCells.Clear();
    const MapGrid* map = MapNumber(map_number);
    if (!map || !map->InMap(centre_row, centre_column)) return 0;
    CollectRingCells(centre_row, row_radius, centre_column, column_radius, map->rows(), map->cols());
    return SharedCells.count;
}

void CollectRingCellsAt(int32_t map_number, int32_t centre_column, int32_t centre_row, int32_t row_radius,
                        int32_t column_radius) {
    // Unlike CollectRingCells, clipped sides are listed where they were clipped: centre row 1 with
    // radius 2 lists row 0 as the top. The column comes before the row in the arguments.
    SharedCells.Clear();
    const MapGrid* map = MapNumber(map_number);
    if (!map || !map->InMap(centre_row, centre_column)) return;
    ListRing(std::max(centre_row - row_radius, 0), std::max(centre_column - column_radius, 0),
             std::min(centre_row + row_radius, map->rows() - 1), std::min(centre_column + column_radius, map->cols() - 1),
             true, true, true, true);
}

// The order is left column, right column, then top and bottom without their corners, as in
// ListRing with all sides on. For a 3 x 3 ring positions 0-2 are the left side, 3-5 the right, 6
// the middle of the top and 7 the middle of the bottom. The position is not checked; it must lie
// below 2 * height + 2 * width - 4.
SHARED_CELL GetRingCell(int32_t p) {
    const SPAWN_RING& s = SpawnRing;
    const int32_t h = s.height, w = s.width;
    if (p < h) return {s.first_row + p, s.first_column};
    if (p < 2 * h) return {s.first_row + p - h, s.first_column + w - 1};
    if (p < 2 * h + w - 2) return {s.first_row, s.first_column + p - 2 * h + 1};
    return {s.first_row + h - 1, s.first_column + p - 2 * h - w + 3};
}

void CollectLineCells(int32_t row1, int32_t column1, int32_t row2, int32_t column2) {
    SharedCells.Clear();
    // Add answers false on a full list, which ends the walk early.
    WalkLineCells(row1, column1, row2, column2, [](int32_t r, int32_t c) { return SharedCells.Add(r, c); });
}

// Appends without clearing and needs DistanceReference set beforehand. For a building on row 10,
// column 20 alone, column 17 and row 10 give (10, 17), (13, 20), (10, 23) and (7, 20): three cells
// off on each side.
void AddMirroredCells(int32_t a, int32_t b) {
    const DISTANCE_REFERENCE& ref = DistanceReference;
    const int32_t r1 = ref.row1, c1 = ref.column1, r2 = ref.row2, c2 = ref.column2;
    SharedCells.Add(b, a);
    SharedCells.Add(c1 + r2 - a, c1 + b - r1);
    SharedCells.Add(r2 + r1 - b, c1 + c2 - a);
    SharedCells.Add(r1 + a - c1, c2 + r1 - b);
}

// The walk traces the contour from the middle of the left side to the diagonal through the
// lower-left corner and mirrors each cell across that diagonal; AddMirroredCells turns it to
// the other sides. With a range of 0 the two ends of the walk never meet, so 1 is the least.
void CollectRangeContour(int32_t column1, int32_t row1, int32_t row2, int32_t column2, int32_t range,
                         DistanceMetric metric) {
    SharedCells.Clear();
    if (!metric) return;
    const int32_t reach = std::max(range, 1);
    // Both the metric and AddMirroredCells read the reference, so it is borrowed for the walk and
    // put back at the end; leave the loop by break, not by return.
    const DISTANCE_REFERENCE saved = DistanceReference;
    DistanceReference.row1 = row1;
    DistanceReference.column1 = column1;
    DistanceReference.row2 = row2;
    DistanceReference.column2 = column2;
    DistanceReference.footprint_rows = 1;
    DistanceReference.footprint_columns = 1;
    // With an odd number of rows this is the middle one: rows 10..12 give 11. It is listed alone
    // first, since for a single cell its mirror image is already among its turns. Rows 10..13 give
    // 12, the lower of the two middle rows.
    int32_t e = row1 + (row2 - row1 + 1) / 2;
    int32_t a = column1 - reach;
    if ((row2 - row1) % 2 == 0) {
        AddMirroredCells(a, e);
        ++e;
    }
    // Each step brings the two ends one or two nearer; the bound only guards a bad rectangle.
    const int64_t max_steps = 4 * (int64_t(reach) + std::abs(row2 - row1) + std::abs(column2 - column1)) + 16;
    for (int64_t step = 0; step < max_steps && SharedCells.count < kSharedCellCapacity; ++step, ++e) {
        // The cell is out of range, so the contour moves one column towards the building on this
        // row. The new column is listed here and again below, so the list may hold a cell twice.
        if (metric(e, a) > reach) {
            AddMirroredCells(a + 1, e);
            // The walk ends on the diagonal, where the cell is as far left of the building as it
            // is below it.
            if (column1 - a == e - row2) break;
            AddMirroredCells(column1 + row2 - e + 1, row2 + column1 - a - 1);
            ++a;
        }
        AddMirroredCells(a, e);
        if (e - row2 == column1 - a) break;
        AddMirroredCells(column1 + row2 - e, row2 + column1 - a);
    }
    DistanceReference = saved;
}

bool IsInRange(int32_t column, int32_t row, int32_t range, bool large, int32_t row1, int32_t column1, int32_t row2,
               int32_t column2, DistanceMetric metric) {
    // The reference stays changed after the call, unlike in CollectRangeContour.
    DistanceReference.footprint_rows = large ? 2 : 1;
    DistanceReference.footprint_columns = large ? 2 : 1;
    DistanceReference.row1 = row1;
    DistanceReference.column1 = column1;
    DistanceReference.row2 = row2;
    DistanceReference.column2 = column2;
    // Range 0 ignores the given metric, even a null one; for other ranges a null metric means out
    // of range.
    if (range == 0) return DistanceMetrics[5](row, column) <= 0;
    return metric && range >= metric(row, column);
}

int GetRangeDistance(int32_t column, int32_t row1, int32_t row, bool large, int32_t column1, int32_t row2,
                     int32_t column2) {
    // Mind the argument order: row1 stands between column and row. The footprint size also picks
    // the metric.
    DistanceReference.footprint_rows = large ? 2 : 1;
    DistanceReference.footprint_columns = large ? 2 : 1;
    DistanceReference.row1 = row1;
    DistanceReference.column1 = column1;
    DistanceReference.row2 = row2;
    DistanceReference.column2 = column2;
    return large ? DistanceMetrics[7](row, column) : DistanceMetrics[3](row, column);
}

int32_t FindNearestPlacementOnRing(int32_t map_number, int32_t row, int32_t column, int32_t type) {
    const MapGrid* map = MapNumber(map_number);
    if (!map || !map->InMap(row, column)) return -1;
    const PLACEMENT_TYPE t = GetCellQueryHooks().describe_type(type);
    const uint8_t area = map->RouteArea(row, column);
    const bool saved_ignore = IgnoreSeenArea;
    // TestPlacement is asked for player 0 here, so its visibility and neighbour rules are switched
    // off for the scan; the caller's setting returns afterwards.
    IgnoreSeenArea = true;
    int32_t best = -1;
    // A cell rated 10000 or more is not chosen, and on a tie the earlier cell in the list wins.
    int best_rating = 10000;
    for (int32_t i = 0; i < SharedCells.count; ++i) {
        const SHARED_CELL cell = SharedCells.cells[i];
        if (!map->InMap(cell.row, cell.column)) continue;
        const uint8_t cell_area = map->RouteArea(cell.row, cell.column);
        if (cell_area != area && cell_area != kNoRouteArea) continue;
        // TestPlacement moves the row and column it is given, so it gets copies and the rating
        // uses the listed cell.
        int32_t r = cell.row, c = cell.column;
        if (TestPlacement(*map, r, c, type, 0, false, false, -1) != kPlaceAllowed) continue;
        DistanceReference.row1 = row;
        DistanceReference.column1 = column;
        // The rectangle's ends are inclusive: two rows from row 10 give 10..11.
        DistanceReference.row2 = row + t.footprint_rows - 1;
        DistanceReference.column2 = column + t.footprint_columns - 1;
        DistanceReference.footprint_rows = t.footprint_rows;
        DistanceReference.footprint_columns = t.footprint_columns;
        const int rating = GetEuclidDistanceRectToRect(cell.row, cell.column);
        if (rating < best_rating) {
            best_rating = rating;
            best = i;
        }
    }
    IgnoreSeenArea = saved_ignore;
    return best;
}

int GetSpriteKind(int32_t sprite) {
    if (!CurrentSpriteManager) return 0;
    const Sprite* s = CurrentSpriteManager->GetSprite(sprite);
    return s ? s->landscape_kind & kLandscapeKindMask : 0;
}

bool PlaceObjectNearBuilding(const PLACE_NEAR_REQUEST& request) {
    kl::SimulationHooks& sim = kl::GetSimulationHooks();
    const PLACEMENT_TYPE made = GetCellQueryHooks().describe_type(request.type);
    // Research takes no cell, so it is created directly without looking for a building or a ring.
    if (made.kind == kObjectKindResearch)
        return sim.createObject(request.column, request.row, request.type, request.player, request.map_number);
    const MapGrid* map = MapNumber(request.map_number);
    if (!map) return false;
    const int32_t building = GetObjectAt(*map, request.column, request.row);
    if (!building) return false;
    const LIVE_OBJECT_INFO info = GetCellQueryHooks().describe_object(building);
    if (!info.exists) return false;
    const PLACEMENT_TYPE bt = GetCellQueryHooks().describe_type(info.type);

    // The rectangle of a ring one cell outside (first, size), clipped to the map.
    auto grow = [](int32_t& first, int32_t& size, int32_t bound) {
        // A step passes an edge by one cell, which is taken off again. First 0 and size 3 become
        // -1 and 5, then 0 and 4.
        --first;
        size += 2;
        if (first < 0) {
            first = 0;
            --size;
        } else if (bound < first + size) {
            --size;
        }
    };
    // Starts as the building's own rectangle; the second pass grows the first ring, so it lies two
    // cells out.
    SpawnRing = {info.row, info.column, bt.footprint_rows, bt.footprint_columns};
    for (int ring = 0; ring < 2; ++ring) {
        grow(SpawnRing.first_row, SpawnRing.height, map->rows());
        grow(SpawnRing.first_column, SpawnRing.width, map->cols());
        // A 3 x 3 ring has 8 cells. The minimum of 1 keeps the remainder below from dividing by
        // zero.
        const int32_t length = std::max(2 * SpawnRing.height + 2 * SpawnRing.width - 4, 1);
        // The tick picks where the search starts: tick 21 on 8 cells starts at position 5 and
        // wraps round, so each cell is tried once.
        const int32_t start = static_cast<int32_t>(sim.gameTick() % static_cast<uint32_t>(length));
        for (int32_t k = 0; k < length; ++k) {
            const SHARED_CELL cell = GetRingCell((start + k) % length);
            if (!sim.createObject(cell.column, cell.row, request.type, request.player, request.map_number)) continue;
            // The callback gets the building's number, not the new unit's.
            if (made.kind == kObjectKindUnit && OnUnitSpawned) OnUnitSpawned(building, request.extra);
            return true;
        }
    }
    return false;
}
