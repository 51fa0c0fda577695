#pragma once
// Distances and directions between objects and cells. Distances are in whole cells between
// footprints; directions are the facings 0-7.
#include <cstdint>

struct GAME_OBJECT;

// The object that stands on the map for this one: its carrier while carried.
const GAME_OBJECT& StandingObject(const GAME_OBJECT& object);

// Footprint of an object (its type's width along x, height along y; 1 x 1 without a type).
int32_t FootprintWidth(const GAME_OBJECT& object);
int32_t FootprintHeight(const GAME_OBJECT& object);

int32_t GetObjectDistance(const GAME_OBJECT& object, const GAME_OBJECT& other);

// The footprint cell GetDistanceToCell found nearest to the cell.
struct NEAREST_FOOTPRINT_CELL {
    int32_t x = 0;
    int32_t y = 0;
};
extern NEAREST_FOOTPRINT_CELL NearestFootprintCell;

int32_t GetDistanceToCell(const GAME_OBJECT& object, int32_t x, int32_t y);

// The facing that points from the object towards the cell, and towards another object.
int GetDirectionToCell(const GAME_OBJECT& object, int32_t x, int32_t y);
int GetDirectionToObject(const GAME_OBJECT& object, const GAME_OBJECT& other);
// The facing of a step (dx, dy); a zero difference counts as a thousandth of a cell.
int DirectionOfStep(double dx, double dy);
