#pragma once
// What a command aims at: the kind of target, the distance and direction to it, whether it is
// still a valid target, and which of the object's tools reaches it.
#include <cstdint>

#include "data/queued_command.h"

struct GAME_OBJECT;
struct EFFECT_ENTRY;
struct OBJECT_TYPE_LIST;

// Target kinds, the bits of the command descriptors' target masks.
constexpr int32_t kTargetObject = 32;
constexpr int32_t kTargetSite = 64;  // a type's footprint at a cell: a building site
constexpr int32_t kTargetCell = 128;

// The target kind of a landscape object of class 0-7 (bits 4-6 of its sprite's flags).
inline constexpr int32_t LandscapeClassKinds[8] = {1, 2, 4, 8, 16, 1, -1, 8};

// The type list the site targets look their type up in; none: a site measures as a cell.
void SetTargetTypes(const OBJECT_TYPE_LIST* types);

int32_t GetTargetKind(const QUEUED_COMMAND& command, int layer);

// The distance in cells to the command's target. For a building site exact_range (when
// given) is set: the caller must come exactly within range of the site.
int32_t GetDistanceToTarget(const QUEUED_COMMAND& command, const GAME_OBJECT& object, bool* exact_range = nullptr);
int GetDirectionToTarget(const QUEUED_COMMAND& command, const GAME_OBJECT& object);

bool IsCommandTargetValid(const QUEUED_COMMAND& command, const GAME_OBJECT& object);

// Whether the local player may pick the object; flag lets an invisible unit be picked.
bool IsPickable(const GAME_OBJECT& object, bool flag);

// A rectangle in map pixels, edges included.
struct LOCATION_RECT {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};
bool IsInsideLocation(const GAME_OBJECT& object, const LOCATION_RECT& location);

// The tool of the object's current use entry (its air tools for an air target) for the
// distance; none when the entry has no tools. range (when given) gets the tool's reach.
const EFFECT_ENTRY* SelectTool(const GAME_OBJECT& object, int32_t distance, bool air, int32_t* range = nullptr);
bool CanReachWithTool(GAME_OBJECT& object, const QUEUED_COMMAND& command);
void SetToolFactor(GAME_OBJECT& object);
