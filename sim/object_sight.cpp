#include "sim/object_sight.h"

#include "data/object_type.h"
#include "data/players.h"
#include "map/fog.h"
#include "map/map_grid.h"
#include "sim/game_object.h"

namespace {
OBJECT_SIGHT_HOOKS sight_hooks;

MapGrid* LayerMap(int layer) { return layer >= 0 && layer < kMaxLoadedMaps ? LoadedMaps[layer] : nullptr; }
}  // namespace

OBJECT_SIGHT_HOOKS& GetObjectSightHooks() { return sight_hooks; }

bool ObjectGivesSight(const GAME_OBJECT& object) {
    if (object.type == nullptr || object.owner >= kNeutralOwner) return false;
    const uint8_t denied = sight_hooks.noSightOwners ? sight_hooks.noSightOwners(*object.type) : 0;
    return (denied >> object.owner & 1u) == 0;
}

bool AddObjectSight(GAME_OBJECT& object) {
    if (object.sight.applied || !ObjectGivesSight(object)) return false;
    OBJECT_SIGHT& sight = object.sight;
    sight.mask = sight_hooks.maskFor ? sight_hooks.maskFor(object) : nullptr;
    sight.halfRow = object.cellX / 2;
    sight.halfColumn = object.cellY / 2;
    sight.owner = object.owner;
    sight.layer = object.layer;
    sight.detects = 0;
    sight.applied = 1;
    if (sight.mask != nullptr) {
        if (MapGrid* map = LayerMap(sight.layer))
            AddSight(*map, sight.owner, *sight.mask, sight.halfRow, sight.halfColumn, sight.detects != 0);
    }
    return true;
}

bool RemoveObjectSight(GAME_OBJECT& object) {
    OBJECT_SIGHT& sight = object.sight;
    if (!sight.applied) return false;
    if (sight.mask != nullptr) {
        if (MapGrid* map = LayerMap(sight.layer))
            RemoveSight(*map, sight.owner, *sight.mask, sight.halfRow, sight.halfColumn, sight.detects != 0);
    }
    sight = OBJECT_SIGHT{};
    return true;
}
