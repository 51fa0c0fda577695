#include "sim/object_geometry.h"

NEAREST_FOOTPRINT_CELL NearestFootprintCell;
const GAME_OBJECT& StandingObject(const GAME_OBJECT& object) { return object; }
int32_t FootprintWidth(const GAME_OBJECT&) { return 1; }
int32_t FootprintHeight(const GAME_OBJECT&) { return 1; }
int32_t GetObjectDistance(const GAME_OBJECT&, const GAME_OBJECT&) { return 0; }
int32_t GetDistanceToCell(const GAME_OBJECT&, int32_t, int32_t) { return 0; }
int GetDirectionToCell(const GAME_OBJECT&, int32_t, int32_t) { return 0; }
int GetDirectionToObject(const GAME_OBJECT&, const GAME_OBJECT&) { return 0; }
int DirectionOfStep(double, double) { return 0; }
