/*
 * Carries out the rules that run over whole object pools: defeat and victory, death and detaching
 * from a carrier, layer changes, counts, sight, distances to stores and sound volume.
 * InstallObjectPasses connects the pool hooks to these functions and to a shared table of
 * replaceable services, passing on only objects that have a type. A killed object is hidden and
 * marked as dying while its slot stays in use, so the loops test those marks before they act on an
 * object.
 */
#include "sim/object_passes.h"

#include <algorithm>
#include <cstdlib>

#include "data/object_type.h"
#include "engine/base/cp1251.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/fog_ghosts.h"
#include "sim/object_update.h"
#include "sim/player_state.h"
#include "sim/projectiles.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "sim/type_flags.h"

namespace {

constexpr int32_t kCommandIdle = 3;
constexpr int32_t kCommandNoStop = 40;  // a running command the defeat does not interrupt
// Stands for "none found" while MeasureDistanceToStores takes minimums; it is turned into 0 before
// the function returns.
constexpr int32_t kFar = 1000000;

// Gives -1 for an object without a type, so callers can compare kinds without a null test.
int KindOf(const GAME_OBJECT& object) { return object.type != nullptr ? object.type->kind : -1; }

void IssueStop(GAME_OBJECT& object) {
    QUEUED_COMMAND stop = DefaultCommand;
    stop.code = kCommandIdle;
    OBJECT_PASS_SERVICES& services = GetObjectPassServices();
    // An installed service takes the place of the direct command, so a stop goes out by one way or
    // the other and not by both.
    if (services.issueCommand) {
        services.issueCommand(object, stop, 0);
    } else {
        IssueCommand(kIssueReplace, kOriginSimulation, object, stop, kNoAbilityItem);
    }
}

// Checks the array size as well as the number of loaded maps. The answer is null for a layer out
// of range, so callers must test it.
MapGrid* MapOfLayer(int32_t layer) {
    return layer >= 0 && layer < kMaxLoadedMaps && layer < LoadedMapCount ? LoadedMaps[layer] : nullptr;
}

// The gap between two cell intervals, 0 when they overlap.
int32_t Gap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    // The ends are inclusive: 2-4 and 5-6 touch and give 1, while 2-4 and 7-9 give 3.
    if (a1 < b0) return b0 - a1;
    if (b1 < a0) return a0 - b1;
    return 0;
}

}  // namespace

OBJECT_PASS_SERVICES& GetObjectPassServices() {
    static OBJECT_PASS_SERVICES services;
    return services;
}

// A dying object still has inUse set, so both tests are needed.
bool IsLiveObject(const GAME_OBJECT* object) { return object != nullptr && object->inUse && object->dyingTicks == 0; }

bool CountsAsBuilding(const GAME_OBJECT& object) {
    return object.type != nullptr && object.type->kind == kObjectBuilding && !IsOffMapType(*object.type);
}

bool IsCommandedType(const OBJECT_TYPE* type) { return type != nullptr && type->playable != 0; }

// The callbacks fetch the services when they run and do not hold a copy, so a service replaced
// later takes effect without installing again.
void InstallObjectPasses() {
    POOL_PASS_HOOKS& hooks = GetPoolPassHooks();
    hooks.isVisibleToLocal = [](const GAME_OBJECT& o) {
        return o.type != nullptr && GetObjectPassServices().isVisibleToLocalPlayer(o);
    };
    hooks.animationStep = [](GAME_OBJECT& o) {
        if (o.type) GetObjectPassServices().animationStep(o);
    };
    hooks.updateObject = [](GAME_OBJECT& o) {
        if (o.type) GetObjectPassServices().updateObject(o);
    };
    // An object without a type answers true here and in the ghost hook, without reaching the step
    // itself.
    hooks.projectileStep = [](GAME_OBJECT& o) { return o.type == nullptr || ProjectileStep(o); };
    hooks.ghostStep = [](GAME_OBJECT& o) { return o.type == nullptr || GhostStays(o); };
    hooks.checkTeamDefeat = [](OBJECT_POOL& pool) { CheckTeamDefeat(pool); };
    InstallObjectUpdate();
    GetSessionServices().markPlayersWithBuildings = [] {
        if (OBJECT_POOL* pool = GetPool(kPoolMain)) MarkPlayersWithBuildings(*pool);
    };
}

void RunFramePasses() {
    for (int id : {kPoolPassive, kPoolMain, kPoolProjectiles, kPoolGhosts}) {
        OBJECT_POOL* pool = GetPool(id);
        if (!pool) continue;
        RunFramePass(*pool, [](GAME_OBJECT& o) {
            if (o.type) GetObjectPassServices().frameStep(o);
        });
    }
}

// Units, projectiles and passive objects go through the same add callback, which skips those
// without a type; the ghosts get the list itself. The pools are visited in a different order than
// in RunFramePasses.
void DrawObjectPools(ObjectDrawList& list) {
    auto add = [&list](GAME_OBJECT& o) {
        if (o.type) list.AddObject(o, false, 0);
    };
    if (OBJECT_POOL* pool = GetPool(kPoolMain)) DrawUnitPool(*pool, add);
    if (OBJECT_POOL* pool = GetPool(kPoolProjectiles)) DrawProjectilePool(*pool, add);
    if (OBJECT_POOL* pool = GetPool(kPoolPassive)) DrawPassivePool(*pool, add);
    if (OBJECT_POOL* pool = GetPool(kPoolGhosts)) DrawFogGhosts(*pool, list);
}

// Works in two passes: teams that lost their last building are put out first, then the remaining
// ones are tested for victory. A defeat can therefore decide the game in the same call.
void CheckTeamDefeat(OBJECT_POOL& pool) {
    for (int p = 0; p < kPlayerCount; ++p) {
        PLAYER_STATE& record = PLAYERS[p];
        // A player whose hasBuildings is not set cannot be defeated here, so a side without a base
        // is not put out for lacking one.
        if (record.state != kPlayerPlaying || !record.hasBuildings || record.hasBuildingThisTick) continue;
        record.state = kPlayerOut;
        GetObjectPassServices().showStatus(String("Смерть команды"_cp.text) + ' ' + record.name);
        StopPlayerObjects(pool, p);
    }
    int remaining[kPlayerCount];
    int count = 0;
    for (int p = 0; p < kPlayerCount; ++p) {
        const PLAYER_STATE& record = PLAYERS[p];
        // Player 0 counts as remaining even without buildings; the others need hasBuildings.
        if (record.state == kPlayerPlaying && (record.hasBuildings || p == 0)) remaining[count++] = p;
    }
    if (count == 0) return;
    // Several survivors win only together: each must want a joint victory and be allied with each
    // of the others. Both directions are checked, so if 0 is allied with 1 but 1 is not with 0,
    // nobody wins. A single survivor skips this test.
    if (count >= 2) {
        for (int i = 0; i < count; ++i) {
            const PLAYER_STATE& a = PLAYERS[remaining[i]];
            if (!a.jointVictory) return;
            for (int j = 0; j < count; ++j)
                if (i != j && !a.allied[remaining[j]]) return;
        }
    }
    // Survivors are listed in ascending order, so player 0 can only be the first entry.
    if (remaining[0] == 0 && !NO_VICTORY_ACTION) return;
    for (int i = 0; i < count; ++i) {
        PLAYERS[remaining[i]].state = kPlayerWon;
        StopPlayerObjects(pool, remaining[i]);
    }
}

void StopPlayerObjects(OBJECT_POOL& pool, int player) {
    // Bounded by the capacity too, so a count above it cannot lead the loop past the last slot.
    const int32_t end = std::min(pool.count, pool.capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& o = pool[slot];
        if (!o.inUse || o.hidden || !o.type || o.owner != player) continue;
        if (o.type->kind == kObjectResearch || !IsCommandedType(o.type)) continue;
        if (o.command.code == kCommandNoStop) continue;
        IssueStop(o);
    }
    // An AI entry may be null, and the range test comes first because player is used as an index.
    if (player >= 0 && player < kPlayerCount && PLAYER_AI[player]) PLAYER_AI[player]->ReleaseGuards();
}

// One walk remembers the first match of each rank: a type that requires no other, then a building
// on the map, then an active unit. A lower rank is used only when the higher ones are empty.
void CentreViewOnStartObject(const OBJECT_POOL& pool, int local_player) {
    const GAME_OBJECT* best[3] = {};
    const int32_t end = std::min(pool.count, pool.capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        const GAME_OBJECT& o = pool[slot];
        if (!o.inUse || !o.type || o.owner != local_player || !IsCommandedType(o.type)) continue;
        if (!best[0] && o.type->requiredType < 0) best[0] = &o;
        if (!best[1] && CountsAsBuilding(o)) best[1] = &o;
        if (!best[2] && o.type->kind == kObjectUnit && o.type->active) best[2] = &o;
    }
    const GAME_OBJECT* start = best[0] ? best[0] : best[1] ? best[1] : best[2];
    MapGrid* map = start ? MapOfLayer(start->layer) : nullptr;
    if (!map) return;
    const int32_t cx = start->cellX + start->type->footprintWidth / 2;
    const int32_t cy = start->cellY + start->type->footprintHeight / 2;
    // Uses the same projection as the objects' screen positions and then moves back by half the
    // screen. For centre (10, 20), an 800 x 600 screen and no margins, the view starts at 480 -
    // 400 = 80 and 80 - 300 = -220.
    map->view_x = (cx + cy) * 16 - SCREEN.width / 2 - map->margin_x;
    map->view_y = (cy - cx) * 8 - SCREEN.height / 2 - map->margin_y;
    // The origin cell depends on the view position, so it is updated after both values are set.
    map->UpdateViewOriginCell();
}

void KillObject(GAME_OBJECT& object) {
    object.attackTarget = -1;
    object.spellTarget = -1;
    // Must come before hidden is set below: the flag records that the object has left the map, so
    // a second call does not take it off again. A carried object is not taken off the map itself.
    if (KindOf(object) != kObjectProjectile && object.parent == nullptr && !object.hidden)
        GetObjectPassServices().takeOffMap(object);
    // A value other than 0 makes IsLiveObject answer false at once, though the slot stays in use.
    object.dyingTicks = 200;
    object.hidden = 1;
    if (object.reservedCellX != kNoCell && object.type) {
        if (MapGrid* map = MapOfLayer(object.layer)) {
            for (int32_t r = 0; r < object.type->footprintWidth; ++r)
                for (int32_t c = 0; c < object.type->footprintHeight; ++c) {
                    const int32_t row = object.reservedCellX + r, col = object.reservedCellY + c;
                    // The footprint may reach over the map's edge, so each cell is tested before
                    // its flag is cleared.
                    if (map->InMap(row, col)) map->Cell(row, col).flags &= static_cast<uint8_t>(~kCellReserved);
                }
        }
        // Forgetting the reservation keeps a repeated call from clearing cells that another object
        // has reserved since.
        object.reservedCellX = object.reservedCellY = kNoCell;
    }
    DetachFromParent(object, true);
}

// Takes the object out of its carrier's numbering and load; object.parent itself stays set. A
// hidden carrier is left alone.
void DetachFromParent(GAME_OBJECT& object, bool renumber) {
    GAME_OBJECT* parent = object.parent;
    if (!parent || parent->hidden || !object.type) return;
    // The object leaves together with its own children. If siblings have orders 1, 2 and 4 and
    // number 2 has one child, the step is 2: order 4 becomes 2, and the parent's count drops by 2.
    const int32_t step = object.childCount + 1;
    if (renumber && parent->type && (parent->type->flags & 8u) != 0) {
        OBJECT_POOL* pool = GetPool(kPoolMain);
        // Siblings are searched in the passive pool if the object lies there, otherwise in the
        // main pool.
        if (OBJECT_POOL* passive = GetPool(kPoolPassive); passive && passive->SlotOf(&object) >= 0) pool = passive;
        if (pool) {
            const int32_t end = std::min(pool->count, pool->capacity);
            for (int32_t slot = 0; slot < end; ++slot) {
                GAME_OBJECT& child = (*pool)[slot];
                if (&child == &object || !child.inUse || child.dyingTicks || child.parent != parent) continue;
                if (child.childOrder > object.childOrder) child.childOrder -= step;
            }
        }
        parent->childCount = static_cast<uint8_t>(parent->childCount - step);
    }
    // The size value of a type is its footprint-free carry size; 2 for a living type without one.
    int32_t size = object.type->optA5.At(object.owner);
    if (size == 0 && object.type->active) size = 2;
    // Held at 0 before the cast to a byte: a load of 1 less a size of 2 would otherwise wrap to
    // 255.
    parent->carriedLoad = static_cast<uint8_t>(std::max(0, parent->carriedLoad - size));
}

// Takes y before x, the reverse of MeasureDistanceToStores, so swapped arguments compile without
// complaint. The first match in slot order is returned.
GAME_OBJECT* FindResourceObjectAt(OBJECT_POOL& pool, int32_t y, int32_t x) {
    const int32_t end = std::min(pool.count, pool.capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& o = pool[slot];
        if (o.inUse && !o.hidden && KindOf(o) == kObjectResource && o.cellX == x && o.cellY == y) return &o;
    }
    return nullptr;
}

// A slot adds to at most one count. Free and dying are tested before the type; units of move class
// 0 and off-map buildings are not counted.
OBJECT_STATE_COUNTS CountObjectsByState(const OBJECT_POOL& pool) {
    OBJECT_STATE_COUNTS counts;
    const int32_t end = std::min(pool.count, pool.capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        const GAME_OBJECT& o = pool[slot];
        if (!o.inUse) {
            ++counts.free;
            continue;
        }
        if (o.dyingTicks) {
            ++counts.dying;
            continue;
        }
        if (!o.type) continue;
        if (o.type->kind == kObjectUnit && o.type->moveClass != 0) {
            ++(o.hidden ? counts.hiddenUnits : counts.units);
        } else if (CountsAsBuilding(o)) {
            ++(o.hidden ? counts.hiddenBuildings : counts.buildings);
        }
    }
    return counts;
}

int32_t GetSightRange(const GAME_OBJECT& object) {
    // A carried object sees as far as its live carrier, with the carrier's owner deciding the
    // range; under a dying carrier it uses its own.
    const GAME_OBJECT* source = IsLiveObject(object.parent) ? object.parent : &object;
    return source->type ? source->type->radius.At(source->owner) : 0;
}

bool IsObjectSeenByTeam(int player, const GAME_OBJECT& object) {
    const MapGrid* map = MapOfLayer(object.layer);
    if (!map) return false;
    // Visibility is kept at half the cell resolution, so cells 6 and 7 share entry 3.
    const int32_t hr = object.cellX / 2, hc = object.cellY / 2;
    if (!map->InHalfMap(hr, hc)) return false;
    for (int p = 0; p < kPlayerCount; ++p) {
        bool counts;
        // A negative player asks whether somebody not allied with the owner sees the object. An
        // owner outside the player range has no alliance row to read, so each player counts.
        if (player < 0) {
            counts = object.owner >= kPlayerCount || (p != object.owner && !PLAYERS[object.owner].allied[p]);
        } else {
            counts = p == player || (player < kPlayerCount && PLAYERS[player].allied[p]);
        }
        if (counts && map->Visibility(p, hr, hc) != 0) return true;
    }
    return false;
}

// Frees the slots at once and does not go through KillObject, so reserved cells and carrier loads
// are not updated here.
void RemoveLayerObjects(OBJECT_POOL& pool, int32_t layer) {
    const int32_t end = std::min(pool.count, pool.capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& o = pool[slot];
        if (o.layer != layer) continue;
        o.dyingTicks = 200;
        o.inUse = 0;
        o.hidden = 1;
        o.keepSlot = 0;
    }
}

// Closes the gap left by a removed layer: with layer 1 gone, layer 3 becomes 2. RemoveLayerObjects
// must run first, or objects moved down onto this index would be removed with it.
void ShiftLayerIndices(OBJECT_POOL& pool, int32_t layer) {
    const int32_t end = std::min(pool.count, pool.capacity);
    for (int32_t slot = 0; slot < end; ++slot)
        if (pool[slot].layer > layer) --pool[slot].layer;
}

// Both answers are 0 when nothing qualifies or the input is out of range, so 0 does not prove that
// a building is next to the place.
void MeasureDistanceToStores(int32_t x, int32_t y, int32_t width, int32_t height, int32_t layer, int player,
                             int32_t& enemy, int32_t& store) {
    enemy = store = kFar;
    const MapGrid* map = MapOfLayer(layer);
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (map && pool && map->InMap(x, y) && player >= 0 && player < kPlayerRecordCount) {
        const uint8_t area = map->RouteArea(x, y);
        const uint8_t cls = map->Cell(x, y).cell_class & kPlacementClassMask;
        const int32_t end = std::min(pool->count, pool->capacity);
        for (int32_t slot = 0; slot < end; ++slot) {
            const GAME_OBJECT& o = (*pool)[slot];
            if (!o.inUse || o.hidden || !o.type || o.type->kind != kObjectBuilding || o.layer != layer) continue;
            // Only buildings in the same route area and the same placement class as the starting
            // cell are measured.
            if (!map->InMap(o.cellX, o.cellY) || map->RouteArea(o.cellX, o.cellY) != area) continue;
            if ((map->Cell(o.cellX, o.cellY).cell_class & kPlacementClassMask) != cls) continue;
            // The distance is the larger of the two gaps, so gaps of 3 and 5 give 5. The - 1 makes
            // the interval ends inclusive, as Gap expects.
            const int32_t d = std::max(Gap(x, x + width - 1, o.cellX, o.cellX + o.type->footprintWidth - 1),
                                       Gap(y, y + height - 1, o.cellY, o.cellY + o.type->footprintHeight - 1));
            const bool friendly = o.owner == player || PLAYERS[player].allied[o.owner];
            if (!friendly && CountsAsBuilding(o)) enemy = std::min(enemy, d);
            // Bit 8 is masked off: a mask of 8 alone does not make a store, while 9 does.
            if (friendly && (GetObjectPassServices().storeMask(*o.type) & ~8u) != 0) store = std::min(store, d);
        }
    }
    if (enemy == kFar) enemy = 0;
    if (store == kFar) store = 0;
}

int32_t GetObjectSoundVolume(GAME_OBJECT& object, bool attack) {
    OBJECT_PASS_SERVICES& services = GetObjectPassServices();
    services.refreshScreenPosition(object);
    if (object.parent) services.refreshScreenPosition(*object.parent);
    const int32_t code = object.command.code;
    if ((code == 8 || code == 7) && object.owner < kPlayerRecordCount && !PLAYERS[object.owner].revealed &&
        !services.isVisibleToLocalPlayer(object))
        return 0;
    int32_t cx = 0, cy = 0;
    services.viewCentre(object.layer, cx, cy);
    const int64_t dx = int64_t(object.screenX) - cx, dy = int64_t(object.screenY) - cy;
    // The distance in whole units, from an exact integer square root.
    const int64_t sq = dx * dx + dy * dy;
    // Searches for the largest whole number whose square does not exceed sq, so 10 gives 3. The +
    // 1 rounds the middle up; without it the loop would never end once hi is lo + 1.
    int64_t lo = 0, hi = 1 << 20;
    while (lo < hi) {
        const int64_t mid = (lo + hi + 1) / 2;
        if (mid * mid <= sq) lo = mid; else hi = mid - 1;
    }
    const int64_t d = lo;
    // Past 350 units an attack is heard only if the object's root is visible to the local player,
    // other sounds only under command 4 or from a projectile.
    if (d > 350) {
        if (attack) {
            if (!object.root || !object.root->visibleToLocal) return 0;
        } else if (code != 4 && KindOf(object) != kObjectProjectile) {
            return 0;
        }
    }
    if (d > 5000) return 0;
    const int32_t v = services.soundVolume();
    // The volume falls evenly to 0 at 5000 units: from 100, a distance of 1000 leaves 80.
    return static_cast<int32_t>(v - d * v / 5000);
}
