#pragma once
// The map questions of the computer players: the eight steps they walk and look around by,
// distances from a cell to a base's box, route areas, and the spot picker that finds a cell a
// short walk out from a building (patrol points, guard posts, building sites).
#include <cstdint>

class MapGrid;
struct GAME_OBJECT;

namespace kl::ai {

struct BASE_OBJECT_LIST;

// (dx, dy) of the directions 0-7.
inline constexpr int8_t kAiDirectionSteps[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0},
                                                   {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};

MapGrid* AiMapOfLayer(int32_t layer);
// The route area of the cell; kNoRouteArea outside the map.
uint8_t AiRouteAreaAt(const MapGrid& map, int32_t x, int32_t y);
// The area an object stands in; a building's is the area round its footprint.
uint8_t AiRouteAreaOf(const GAME_OBJECT& object);

// From the cell to the box (min x .. max x, min y .. max y): the Euclidean distance rounded
// (halves down), and the Chebyshev one.
int32_t EuclidDistanceToBox(int32_t x, int32_t y, int32_t min_x, int32_t max_x, int32_t min_y, int32_t max_y);
int32_t ChebyshevDistanceToBox(int32_t x, int32_t y, int32_t min_x, int32_t max_x, int32_t min_y, int32_t max_y);

// A cell reached by a short random walk out from a random cell of one of the objects; with
// the store flag about half of the picks start from the first store among them. False after
// five failed walks.
bool PickRandomSpotNearBuildings(const MapGrid& map, const BASE_OBJECT_LIST& objects, int32_t& x, int32_t& y,
                                 bool store_flag);

}  // namespace kl::ai
