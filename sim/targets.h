#pragma once
// What a command aims at: the kind of target, the distance and direction to it, whether it is
// still a valid target, and which of the object's tools reaches it.
#include <cstdint>
#include <functional>

#include "data/queued_command.h"

struct GAME_OBJECT;
struct EFFECT_ENTRY;
struct MISSION_LOCATION;
struct OBJECT_TYPE;
struct OBJECT_TYPE_LIST;

// Target kinds, the bits of the command descriptors' target masks.
constexpr int32_t kTargetObject = 32;
constexpr int32_t kTargetSite = 64;  // a type's footprint at a cell: a building site
constexpr int32_t kTargetCell = 128;

// The target kind of a landscape object of class 0-7 (bits 4-6 of its sprite's flags).
inline constexpr int32_t LandscapeClassKinds[8] = {1, 2, 4, 8, 16, 1, -1, 8};

// The type list site targets and tools look types up in; none: the creation hooks' list. A
// site whose type is not there is measured as its cell.
void SetTargetTypes(const OBJECT_TYPE_LIST* types);

int32_t GetTargetKind(const QUEUED_COMMAND& command, int layer);

// The distance in cells to the command's target. For a building site exact_range (when
// given) is set: the caller must come exactly within range of the site.
int32_t GetDistanceToTarget(const QUEUED_COMMAND& command, const GAME_OBJECT& object, bool* exact_range = nullptr);
int GetDirectionToTarget(const QUEUED_COMMAND& command, const GAME_OBJECT& object);

bool IsCommandTargetValid(const QUEUED_COMMAND& command, const GAME_OBJECT& object);

// Whether the local player may pick the object; flag lets an invisible unit be picked.
bool IsPickable(const GAME_OBJECT& object, bool flag);

// Whether the object's sprite rectangle at its screen position overlaps the location.
bool IsInsideLocation(const GAME_OBJECT& object, const MISSION_LOCATION& location);

// A rectangle of map pixels, both corners included.
struct PICTURE_RECT {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// The object's picture where the simulation has put it (its drawing position from its cell,
// movement and carrier, less its height), which the view's drawn position only follows: its
// sprite's rectangle, or without a sprite box (no sprite manager) the tiles of its footprint.
// False for an object without a type.
bool GetPictureRect(const GAME_OBJECT& object, PICTURE_RECT& rect);

// The tool of the object's current use entry (the type's tool slot toolSlot, the weapon slot
// when none; its air tools for an air target) for the distance; none when the entry has no
// tools. range (when given) gets the tool's reach.
const EFFECT_ENTRY* SelectTool(const GAME_OBJECT& object, int32_t distance, bool air, int32_t* range = nullptr);
bool CanReachWithTool(GAME_OBJECT& object, const QUEUED_COMMAND& command);
void SetToolFactor(GAME_OBJECT& object);

// The object's tool factor byte (the strength multiplier of its current tool).
uint8_t& ToolFactorByte(GAME_OBJECT& object);

// A sprite's size and hot spot.
struct SPRITE_BOX {
    int32_t width = 0, height = 0, anchorX = 0, anchorY = 0;
};

// What the target code asks of other parts; the defaults answer for a plain game.
struct TARGET_SERVICES {
    // The construction counter of a non-unit: it cannot be picked while this runs.
    std::function<int32_t(const GAME_OBJECT&)> constructionCounter = [](const GAME_OBJECT&) { return 0; };
    // Whether an attached part may act: its link allows it and its parent's type lets parts act.
    std::function<bool(const GAME_OBJECT&)> partMayAct = [](const GAME_OBJECT&) { return true; };
    // The sprite an object of the type shows before it has its own. Default: the type's default sprite.
    std::function<uint16_t(const OBJECT_TYPE&)> defaultSprite;
    // Default: the current sprite manager's entry; false when there is none.
    std::function<bool(uint16_t sprite, SPRITE_BOX& box)> spriteBox;
};
TARGET_SERVICES& GetTargetServices();
