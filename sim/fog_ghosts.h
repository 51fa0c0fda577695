#pragma once
// The life of fog-of-war ghosts (pool 2): a building remembered where the local player no
// longer sees it, with its parts and its fires. The tick pass and the draw pass share one rule.
#include "sim/game_object.h"

class ObjectDrawList;
struct OBJECT_POOL;

// Whether a ghost stays this tick. A building ghost goes once its building is seen again, or,
// once that building is hidden or gone, as soon as any cell of its footprint is in sight.
bool GhostStays(GAME_OBJECT& ghost);
// Whether the local player sees any cell of a footprint on a layer.
bool IsFootprintSeenByLocal(int32_t layer, int32_t cell_x, int32_t cell_y, int32_t width, int32_t height);

// The frame's pass: the same rule, and the ghosts that stay on the current layer are drawn
// with the ghost flag.
void DrawFogGhosts(OBJECT_POOL& pool, ObjectDrawList& list);
