/*
 * Adds an object's sight to the fog counters of its layer and later takes the same amount off
 * again. AddObjectSight checks that the owner may see, picks a mask and writes mask, owner, layer
 * and half-cell place into object.sight. RemoveObjectSight reads that record alone, so an object
 * that has moved or changed hands in between still balances. The applied flag pairs the calls: a
 * second add or a second removal returns false and changes nothing.
 */
#include "sim/object_sight.h"

#include "data/object_type.h"
#include "data/players.h"
#include "map/map_grid.h"
#include "sim/game_object.h"
#include "sim/sight_mask.h"

namespace {
OBJECT_SIGHT_HOOKS sight_hooks;

MapGrid* LayerMap(int layer) { return layer >= 0 && layer < kMaxLoadedMaps ? LoadedMaps[layer] : nullptr; }

SIGHT_PLACE HeldPlace(const OBJECT_SIGHT& sight) {
    SIGHT_PLACE place;
    place.player = sight.owner;
    place.halfRow = sight.halfRow;
    place.halfColumn = sight.halfColumn;
    place.ownClass = sight.ownClass;
    place.detects = sight.detects != 0;
    return place;
}
}  // namespace

const SIGHT_MASK* TypeSightMask(const OBJECT_TYPE& type, int owner) {
    // The owner indexes the per-player copies below, so one outside them gets range 0 here.
    if (owner < 0 || owner >= kPlayerCopies) return GetSightMask(type.footprintWidth, 0, type.footprintHeight);
    if (const SIGHT_MASK* mask = type.sightMasks[owner]) return mask;
    // Types whose masks were never filled see with their range all the same.
    return GetSightMask(type.footprintWidth, type.radius.player[owner], type.footprintHeight);
}

OBJECT_SIGHT_HOOKS::OBJECT_SIGHT_HOOKS()
    : maskFor([](const GAME_OBJECT& object) -> const SIGHT_MASK* {
          return object.type != nullptr ? TypeSightMask(*object.type, object.owner) : nullptr;
      }) {}

OBJECT_SIGHT_HOOKS& GetObjectSightHooks() { return sight_hooks; }

bool ObjectGivesSight(const GAME_OBJECT& object) {
    if (object.type == nullptr || object.owner >= kNeutralOwner) return false;
    // Bit test per owner: a mask of 5 denies players 0 and 2.
    const uint8_t denied = sight_hooks.noSightOwners ? sight_hooks.noSightOwners(*object.type) : 0;
    return (denied >> object.owner & 1u) == 0;
}

bool AddObjectSight(GAME_OBJECT& object) {
    if (object.sight.applied || !ObjectGivesSight(object)) return false;
    OBJECT_SIGHT& sight = object.sight;
    sight.mask = sight_hooks.maskFor ? sight_hooks.maskFor(object) : nullptr;
    // An empty hook or a missing mask still leaves a record that can be removed.
    if (sight.mask == nullptr) sight.mask = GetSightMask(1, 0, 1);
    sight.owner = object.owner;
    sight.layer = object.layer;
    sight.detects = 0;
    sight.applied = 1;
    MapGrid* map = LayerMap(sight.layer);
    if (map == nullptr) {
        sight.halfRow = object.cellX / 2;
        sight.halfColumn = object.cellY / 2;
        sight.ownClass = 0;
        return true;
    }
    const SIGHT_PLACE place = SightPlaceOf(*map, object);
    sight.halfRow = place.halfRow;
    sight.halfColumn = place.halfColumn;
    sight.ownClass = static_cast<int8_t>(place.ownClass);
    // The place is rebuilt from the record, not taken from `place`, so a value narrowed on storing
    // is the same for adding and removing.
    ApplySightMaskAt(*sight.mask, *map, HeldPlace(sight), true, false);
    return true;
}

bool RemoveObjectSight(GAME_OBJECT& object) {
    OBJECT_SIGHT& sight = object.sight;
    if (!sight.applied) return false;
    if (sight.mask != nullptr) {
        if (MapGrid* map = LayerMap(sight.layer)) ApplySightMaskAt(*sight.mask, *map, HeldPlace(sight), false, false);
    }
    sight = OBJECT_SIGHT{};
    return true;
}
