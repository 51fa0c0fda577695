#pragma once
// Route areas: the map split into connected regions, so that two cells with different ids are
// known at once never to reach each other. Land and water are numbered apart. Each cell of the
// route-area layer holds 1..254 for an area, 255 for a cell in no area (blocked, or left over
// when the ids ran out). Cells connect through all eight neighbours.
#include <cstdint>
#include <vector>

class MapGrid;

constexpr uint8_t kNoRouteArea = 255;

// Numbers the areas of the map into its route-area layer. Running out of ids writes one line
// to "error.log" and leaves the rest of the map at 255.
void ComputeRouteAreas(MapGrid& map);

namespace kl {

// What a cell is to the flood: not part of any area, land or water.
enum class RouteClass : uint8_t { kNone = 0, kLand = 1, kWater = 2 };

// The flood itself, on a rows x cols grid of classes (row by row); ids (rows x cols, row by
// row) are written whole. A seed cell is not claimed by itself: it gets its id only when a
// neighbour claims it back, so a lone cell uses up an id and keeps 255. map_number names the
// map in the error line. Answers the next id that would have been given (1 when none was).
int NumberRouteAreas(const RouteClass* classes, int rows, int cols, int map_number,
                     uint8_t* ids);

// The flood with its working grids, sized to the map on each run (a frontier never needs more
// than one entry per cell and the seed).
class RouteAreaFlood {
public:
    int Run(const RouteClass* classes, int rows, int cols, int map_number, uint8_t* ids);

private:
    std::vector<uint8_t> open_;      // padded by one cell: the class of a cell not yet claimed
    std::vector<uint8_t> area_;      // padded ids
    std::vector<int32_t> frontier_;  // padded cell indexes, one flood at a time
};

}  // namespace kl
