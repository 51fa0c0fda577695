/*
 * Answers the map questions of the computer players from one cell at a time. The two box distances
 * share one global rectangle, DistanceReference, which is filled before the metric runs, so each
 * call overwrites the box of the call before. The spot picker draws from the simulation's random
 * numbers, so the number and order of its draws are part of its result.
 */
#include "ai/ai_geometry.h"

#include <algorithm>

#include "ai/intellect_base.h"
#include "ai/unit_traits.h"
#include "data/movement_tables.h"
#include "map/map_grid.h"
#include "map/route_areas.h"
#include "sim/object_visibility.h"
#include "sim/sim_random.h"
#include "sim/targeting.h"

namespace kl::ai {

namespace {

// A pick that keeps drawing towers away would draw for ever on a list of towers alone.
constexpr int32_t kRedrawGuard = 10000;
constexpr int32_t kSpotAttempts = 5;

// The metric takes only the cell; the box reaches it through DistanceReference, so the four fields
// must be set before the call.
int32_t Measure(DistanceMetric metric, int32_t x, int32_t y, int32_t min_x, int32_t max_x, int32_t min_y,
                int32_t max_y) {
    DistanceReference.row1 = min_x;
    DistanceReference.row2 = max_x;
    DistanceReference.column1 = min_y;
    DistanceReference.column2 = max_y;
    return metric(x, y);
}

}  // namespace

MapGrid* AiMapOfLayer(int32_t layer) { return MapOfLayer(layer); }

uint8_t AiRouteAreaAt(const MapGrid& map, int32_t x, int32_t y) {
    return map.InMap(x, y) ? map.RouteArea(x, y) : kNoRouteArea;
}

uint8_t AiRouteAreaOf(const GAME_OBJECT& object) {
    const int32_t area = RouteAreaAround(object);
    // The negative answer is mapped before the cast, which would otherwise turn -1 into 255.
    return area < 0 ? kNoRouteArea : static_cast<uint8_t>(area);
}

int32_t EuclidDistanceToBox(int32_t x, int32_t y, int32_t min_x, int32_t max_x, int32_t min_y, int32_t max_y) {
    return Measure(GetEuclidDistanceToRect, x, y, min_x, max_x, min_y, max_y);
}

int32_t ChebyshevDistanceToBox(int32_t x, int32_t y, int32_t min_x, int32_t max_x, int32_t min_y, int32_t max_y) {
    return Measure(GetChebyshevDistanceToRect, x, y, min_x, max_x, min_y, max_y);
}

// Writes x and y only when it returns true; after a failure the caller's values stand untouched.
bool PickRandomSpotNearBuildings(const MapGrid& map, const BASE_OBJECT_LIST& objects, int32_t& x, int32_t& y,
                                 bool store_flag) {
    int32_t n = std::clamp(objects.count, 0, kBaseStaticCapacity);
    if (n == 0) return false;
    int32_t first = 0;  // the list in use starts here
    // Without the flag no number is drawn at all, because the test stops at its first half.
    if (store_flag && SimRandom(100, 0) > 45) {
        for (int32_t i = 0; i < n; ++i) {
            const GAME_OBJECT* o = objects.At(i);
            if (o != nullptr && o->type != nullptr && AiClass(*o->type) == 0) {
                first = i;
                // With n at 1 the later draws run from 0 to 0, so each attempt starts from this
                // object.
                n = 1;
                break;
            }
        }
    }
    const GAME_OBJECT* head = objects.At(first);
    int32_t head_area = -1;  // worked out at the first walk that ends on the map
    for (int32_t attempt = 0; attempt < kSpotAttempts; ++attempt) {
        const GAME_OBJECT* o = objects.At(first + SimRandom(n - 1, 0));
        for (int32_t guard = 0; guard < kRedrawGuard && o != nullptr && o->type != nullptr; ++guard) {
            const int32_t cls = AiClass(*o->type);
            // Classes 2 and 5 are kept only on a draw of 0 to 4 out of 0 to 20; other classes are
            // accepted without a draw.
            if ((cls != 2 && cls != 5) || SimRandom(20, 0) < 5) break;
            o = objects.At(first + SimRandom(n - 1, 0));
        }
        // An object gone since the list was made gives no walk.
        if (o == nullptr || o->type == nullptr) continue;
        int32_t cx = SimRandom(o->cellX + o->type->footprintWidth - 1, o->cellX);
        int32_t cy = SimRandom(o->cellY + o->type->footprintHeight - 1, o->cellY);
        const int32_t d = SimRandom(7, 0);
        const int32_t dx = kAiDirectionSteps[d][0], dy = kAiDirectionSteps[d][1];
        bool walked = true;
        // One step is due at first. A cell that is held but not walkable resets k to 5 to 14, so
        // the count starts anew at the last such cell: with k = 5 the walk ends five cells beyond
        // it.
        for (int32_t k = 1; k > 0; --k) {
            if (!map.InMap(cx, cy)) {
                walked = false;
                break;
            }
            const uint8_t flags = map.Cell(cx, cy).flags;
            const bool walkable = (flags & kCellWalkable) != 0, holds = (flags & kCellOccupied) != 0;
            if ((flags & kCellWater) != 0 || (!walkable && !holds)) {
                walked = false;
                break;
            }
            if (!walkable) k = SimRandom(14, 5);
            cx += dx;
            cy += dy;
        }
        // The loop tests a cell before it steps off, so the cell of the last step is tested here.
        if (!walked || !map.InMap(cx, cy)) continue;
        // A building's own cells belong to no route area: the area round it counts.
        if (head == nullptr) continue;
        if (head_area == -1) head_area = AiRouteAreaOf(*head);
        // The spot must share the area of the list's head, not of the object the walk left from.
        if (AiRouteAreaAt(map, cx, cy) != head_area) continue;
        x = cx;
        y = cy;
        return true;
    }
    return false;
}

}  // namespace kl::ai
