#pragma once
// A landscape object changing its stage sprite in place (a tree felled further, a stone or
// mineral worked down): the old footprint is cleared and the new sprite's footprint stamped.
#include <cstdint>

#include "map/map_grid.h"

// Replaces the landscape object whose origin is (row, column) with `sprite`: the cells of the
// old footprint become walkable, not yet seen, with no sprite and no amount; the new footprint
// gets the sprite and is not walkable. When the footprint changed, the route zones over both
// are rebuilt; the view is invalidated when the spot is on the screen. Nothing when the origin
// holds no landscape object. The caller writes the amount again.
void RestampLandscapeStage(MapGrid& map, int32_t row, int32_t column, uint16_t sprite);
