/*
 * Decides each frame which remembered objects in the fog remain, frees the others and queues the
 * remaining ones of the current layer for drawing. GhostStays follows a ghost's links to a parent
 * or source object first and falls back on what the local player sees of the footprint. It also
 * changes the ghost, by dropping a source link that no longer serves.
 */
#include "sim/fog_ghosts.h"

#include <algorithm>

#include "data/object_type.h"
#include "map/map_grid.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/session.h"

bool IsFootprintSeenByLocal(int32_t layer, int32_t cell_x, int32_t cell_y, int32_t width, int32_t height) {
    if (layer < 0 || layer >= kMaxLoadedMaps || layer >= LoadedMapCount || !LoadedMaps[layer]) return false;
    if (LOCAL_PLAYER < 0 || LOCAL_PLAYER >= kMapPlayerSlots) return false;
    const MapGrid& map = *LoadedMaps[layer];
    // Visibility is kept at half the cell resolution, so cells 6 and 7 both read entry 3. One
    // visible cell is enough.
    for (int32_t r = cell_x; r < cell_x + width; ++r)
        for (int32_t c = cell_y; c < cell_y + height; ++c)
            if (map.InMap(r, c) && map.Visibility(LOCAL_PLAYER, r / 2, c / 2) != 0) return true;
    return false;
}

bool GhostStays(GAME_OBJECT& ghost) {
    // A part depends on its parent alone. The link is checked before the parent's dying state is
    // read.
    if (ghost.parent) return LinkStillAims(ghost.parent, ghost.parentTick) && ghost.parent->dyingTicks == 0;
    if (ghost.type && ghost.type->kind == kObjectEffect)
        return LinkStillAims(ghost.sourceObject, ghost.sourceTick) && ghost.sourceObject->dyingTicks == 0;
    GAME_OBJECT* building = ghost.sourceObject;
    if (building && LinkStillAims(building, ghost.sourceTick) && !building->hidden) return !building->visibleToLocal;
    // With the link dropped, later calls go straight to the footprint test.
    ghost.sourceObject = nullptr;
    const int32_t w = ghost.type ? std::max<int32_t>(ghost.type->footprintWidth, 1) : 1;
    const int32_t h = ghost.type ? std::max<int32_t>(ghost.type->footprintHeight, 1) : 1;
    return !IsFootprintSeenByLocal(ghost.layer, ghost.cellX, ghost.cellY, w, h);
}

void DrawFogGhosts(OBJECT_POOL& pool, ObjectDrawList& list) {
    const int32_t current = GetPoolPassHooks().currentLayer;
    const int32_t end = std::min(pool.count, pool.capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& ghost = pool[slot];
        if (!ghost.inUse || ghost.dyingTicks || !ghost.type) continue;
        // Judged before the layer test, so ghosts on other layers are freed too.
        if (!GhostStays(ghost)) {
            FreeObjectSlot(ghost);
            continue;
        }
        if (ghost.layer == current) list.AddObject(ghost, true, 0);
    }
}
