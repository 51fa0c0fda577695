/*
 * Answers whether an object is shown to the local player and on the minimap, and carries out small
 * steps tied to sight or to a computer player's commands. Visibility is first sought from the
 * players whose view is shown; where that settles nothing, the map's fog decides, sometimes asked
 * at another object such as the root or whatever stands on the cell. Command steps reach the
 * computer player only through the installed AiCommandProvider.
 */
#include "sim/object_visibility.h"

#include "data/object_type.h"
#include "engine/sprite/sprite_manager.h"
#include "map/fog.h"
#include "map/map_grid.h"
#include "map/minimap.h"
#include "sim/game_step.h"
#include "sim/object_create.h"
#include "sim/object_init.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/session.h"

namespace {

AiCommandProvider null_ai_commands;
// Never null: SetAiCommandProvider puts null_ai_commands back for a null argument, so
// GetAiCommandProvider can dereference it unchecked.
AiCommandProvider* ai_commands = &null_ai_commands;

// These numbers must match what AiCommandProvider::CommandType returns, because ReleaseAICommand
// switches on them.
constexpr int kAiCommandCreate = 3;
constexpr int kAiCommandPoint = 13;
constexpr int kAiCommandStore = 14;

// An object without a type counts as a resource, so code past the resource case may meet a null
// type only on a decider.
int KindOf(const GAME_OBJECT& o) { return o.type != nullptr ? o.type->kind : int(kObjectResource); }

// The range test lets callers pass an owner or a shownTo of kPlayerCount, the value for "shown to
// nobody", and get false.
bool ViewShown(int player) { return player >= 0 && player < kPlayerCount && PLAYERS[player].viewShown != 0; }

const GAME_OBJECT& RootOf(const GAME_OBJECT& o) { return o.root != nullptr ? *o.root : o; }

// The building fog state is kept only when the building is asked about itself.
void KeepFogState(GAME_OBJECT& object, const GAME_OBJECT& decider, int state) {
    // When a part of a tree asks through its root, the root's stored state stays untouched; it
    // changes only when the building itself is asked.
    if (&decider == &object && KindOf(object) == kObjectBuilding) object.buildingFogState = static_cast<uint8_t>(state);
}

bool HalfCellVisible(const MapGrid& map, int32_t half_row, int32_t half_column) {
    // GetFogTile takes the column before the row, the reverse of this function's own order.
    return GetFogTileState(GetFogTile(map, half_column, half_row)) == kFogVisible;
}

// The pool-0 object standing on a cell, none when the cell holds none.
GAME_OBJECT* ObjectOnCell(const MapGrid& map, int32_t row, int32_t column) {
    if (!map.InMap(row, column)) return nullptr;
    const MAP_CELL& cell = map.Cell(row, column);
    // The cell's amount is read as a pool slot only under the occupied flag, and it is checked
    // against the capacity before it is used as an index.
    if (!(cell.flags & kCellOccupied)) return nullptr;
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr || cell.amount >= pool->Capacity()) return nullptr;
    return &(*pool)[cell.amount];
}

// Releases the members of a point or store command: the owner's pool-0 objects outside any
// AI base that carry that command index.
void ReleaseMembers(int owner, int16_t index) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return;
    const int32_t end = pool->count < pool->Capacity() ? pool->count : pool->Capacity();
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& o = (*pool)[slot];
        if (!o.inUse || o.dyingTicks != 0 || o.owner != owner) continue;
        // Objects that belong to an AI base keep their command even when the index matches.
        if (o.aiBase != 0xFFFF || o.aiCommand != index) continue;
        o.aiCommand = -1;
    }
}

}  // namespace

MapGrid* MapOfLayer(int layer) {
    // Callers must expect null, as a slot below LoadedMapCount can itself be empty.
    if (layer < 0 || layer >= kMaxLoadedMaps || layer >= LoadedMapCount) return nullptr;
    return LoadedMaps[layer];
}

bool IsVisibleToLocalPlayer(GAME_OBJECT& object) {
    const int kind = KindOf(object);
    // The root's shownTo is used, so parts of a tree are revealed together with it. This comes
    // before the map lookup and therefore works on a layer without a map.
    if (ViewShown(RootOf(object).shownTo)) {
        KeepFogState(object, object, kFogVisible);
        return true;
    }
    const MapGrid* map = MapOfLayer(object.layer);
    if (kind == kObjectResource) {
        if (map == nullptr || !map->InMap(object.cellX, object.cellY)) return false;
        const MAP_CELL& cell = map->Cell(object.cellX, object.cellY);
        // While the remembered sprite differs from the one now on the cell, the display still
        // holds the old picture, so the resource does not count as seen.
        if (cell.seen_sprite != cell.object_sprite) return false;
        return GetFootprintFogState(*map, cell.object_sprite, object.cellX, object.cellY) == kFogVisible;
    }
    if (ViewShown(object.owner)) {
        KeepFogState(object, object, kFogVisible);
        return true;
    }
    if (map == nullptr) return false;

    const GAME_OBJECT* decider = &RootOf(object);
    if (kind == kObjectProjectile) {
        decider = &object;
    } else if (kind == kObjectEffect) {
        decider = ObjectOnCell(*map, object.cellX, object.cellY);
        // An effect over an empty cell has nothing to hide behind and is shown whatever the fog.
        if (decider == nullptr) return true;
    }
    const GAME_OBJECT& d = *decider;
    if (KindOf(d) == kObjectBuilding) {
        if (d.moveSwitchFrame != 0) {  // the show countdown
            KeepFogState(object, d, kFogVisible);
            return true;
        }
        const int sprite = GetTypeInitTraits(*d.type).defaultSprite;
        // A building is judged by its type's default sprite, not by the sprite it shows at the
        // moment, so the tested footprint does not change with its animation.
        const int state = GetFootprintFogState(*map, sprite, d.cellX, d.cellY);
        KeepFogState(object, d, state);
        return state == kFogVisible;
    }
    // Fog is kept per half-cell of 2 by 2 cells. A 4 by 4 unit at cell (10, 6) tests half-cell (5,
    // 3) first, then (6, 3), (5, 4) and (6, 4); a unit at most 2 wide tests only the first.
    const int32_t a = d.cellX / 2, b = d.cellY / 2;
    if (HalfCellVisible(*map, a, b)) return true;
    const int width = d.type != nullptr ? d.type->footprintWidth : 1;
    const int height = d.type != nullptr ? d.type->footprintHeight : 1;
    if (width <= 2) return false;
    const int w = width / 2, h = height / 2;
    return HalfCellVisible(*map, a + w - 1, b) || HalfCellVisible(*map, a, b + h - 1) ||
           HalfCellVisible(*map, a + w - 1, b + h - 1);
}

bool IsVisibleOnMinimap(const GAME_OBJECT& object) {
    if (object.layer != CurrentMapIndex) return false;
    if (ViewShown(RootOf(object).shownTo) || ViewShown(object.owner)) return true;
    // A link is set while the object stands in that viewer's visible list, so one shown player who
    // sees it is enough.
    for (int p = 0; p < kPlayerCount; ++p)
        if (ViewShown(p) && object.playerLinks[p] != nullptr) return true;
    return false;
}

void PlotOnMinimap(const GAME_OBJECT& object) {
    if (object.layer != CurrentMapIndex) return;
    MINIMAP_OBJECT mark;
    mark.row = object.cellX;
    mark.column = object.cellY;
    mark.building = KindOf(object) == kObjectBuilding;
    // An owner beyond the player records is drawn with the colour of record kPlayerCount.
    const int owner = object.owner < kPlayerRecordCount ? object.owner : kPlayerCount;
    mark.colour = PLAYERS[owner].colour16;
    mark.held = object.parent != nullptr;
    mark.under_attack = object.attacker != nullptr;
    if (object.owner == LOCAL_PLAYER)
        mark.relation = MinimapRelation::kOwn;
    else if (LOCAL_PLAYER >= 0 && LOCAL_PLAYER < kPlayerRecordCount && PLAYERS[LOCAL_PLAYER].allied[owner])
        mark.relation = MinimapRelation::kAllied;
    const uint32_t tick = static_cast<uint32_t>(GAME_TICK);
    if (CurrentMinimap != nullptr) CurrentMinimap->PlotObject(mark, tick);
    if (LoadedMapCount > 1 && object.layer < kMaxLoadedMaps) {
        Minimap* own = LAYER_MINIMAPS[object.layer].get();
        // The layer's own minimap may be the current one; the comparison keeps the object from
        // being plotted twice.
        if (own != nullptr && own != CurrentMinimap) own->PlotObject(mark, tick);
    }
}

void ReportAttackedObject(const GAME_OBJECT& object) {
    MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr) return;
    // A quiet period or an alert already held for a seen object ends the report before any
    // position is worked out.
    if (map->alert_quiet != 0 || map->alert_seen_object >= 0) return;
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    const int32_t number = pool != nullptr ? pool->SlotOf(&object) : -1;
    if (number < 0) return;
    const int width = object.type != nullptr ? object.type->footprintWidth : 1;
    // Cells map to the screen as a diamond grid. Cell (10, 14) with width 1 gives x = 16 * 24 + 29
    // / 2 = 398 and y = 8 * 4 = 32 less the height, before the view and margins are taken off.
    const int32_t x = 16 * (object.cellX + object.cellY) + (32 * width - 3) / 2 - map->view_x - map->margin_x;
    const int32_t y = 8 * (object.cellY - object.cellX) - static_cast<int16_t>(object.height) - map->view_y - map->margin_y;
    const bool on_screen = x >= 0 && x < map->window_width && y >= 0 && y < map->window_height;
    map->RecordAttack(number, on_screen);
}

VISIBILITY_SERVICES& GetVisibilityServices() {
    static VISIBILITY_SERVICES services;
    return services;
}

void SpawnEffectOnTarget(GAME_OBJECT& target, int effect_type, int height) {
    if (effect_type < 0) return;
    const int width = target.type != nullptr ? target.type->footprintWidth : 1;
    if (!PlaceNewObject(target.cellX, target.cellY + width - 1, effect_type, target.owner, target.layer, nullptr))
        return;
    // Must follow the placing directly, since another creation in between would change which
    // object is last.
    GAME_OBJECT* effect = LastCreatedObject();
    if (effect == nullptr) return;
    effect->sourceObject = &target;
    effect->sourceTick = target.creationTick;
    int anchor = 0;
    if (target.sprite != 0xFFFF && CurrentSpriteManager != nullptr)
        if (const Sprite* sprite = CurrentSpriteManager->GetSprite(target.sprite)) anchor = sprite->geometry.anchor_y;
    // Without a sprite or sprite manager the anchor stays 0 and the given height is used alone.
    effect->verticalOffset = static_cast<int16_t>(height + anchor);
    effect->flightX = effect->flightY = 0;
}

void Camouflage(GAME_OBJECT& object) {
    object.invisibleMode = 1;
    if (object.shownTo >= kPlayerCount) return;
    const int shown_to = object.shownTo;
    // Cleared before the seen test below, so that the test already meets the object as shown to
    // nobody; the old player is kept in shown_to for the call.
    object.shownTo = kPlayerCount;
    object.revealCountdown = 0;
    const int width = object.type != nullptr ? object.type->footprintWidth : 1;
    const int height = object.type != nullptr ? object.type->footprintHeight : 1;
    const int r0 = object.cellX / 2, c0 = object.cellY / 2;
    // Adding 1 before halving covers an odd start: a 4 by 4 object at cell (7, 7) reaches cell 10,
    // and its half-cells run from 3 to 3 + 5 / 2 = 5.
    GetVisibilityServices().updateUnitSeenBy(shown_to, object, r0, c0, r0 + (width + 1) / 2, c0 + (height + 1) / 2);
}

void SetAiCommandProvider(AiCommandProvider* provider) {
    ai_commands = provider != nullptr ? provider : &null_ai_commands;
}

AiCommandProvider& GetAiCommandProvider() { return *ai_commands; }

void ReleaseAICommand(GAME_OBJECT& object) {
    // Copied first, because ReleaseMembers may set this very object's aiCommand to -1 while
    // Deactivate still needs the index.
    const int index = object.aiCommand;
    if (index < kFirstReleasableAiCommand) return;
    AiCommandProvider& ai = GetAiCommandProvider();
    const int owner = object.owner;
    switch (ai.CommandType(owner, index)) {
        case kAiCommandCreate:
            ai.Deactivate(owner, index);
            break;
        case kAiCommandPoint:
            ReleaseMembers(owner, static_cast<int16_t>(index));
            ai.Deactivate(owner, index);
            break;
        case kAiCommandStore:
            // A store command past stage 0 is left running, with its members and the planned mark
            // unchanged.
            if (ai.Stage(owner, index) != 0) break;
            ai.ClearStorePlanned(owner);
            ReleaseMembers(owner, static_cast<int16_t>(index));
            ai.Deactivate(owner, index);
            break;
        default:
            break;
    }
}

void IsInAIPointCommand(GAME_OBJECT& object) {
    // Cleared up front so that each early exit leaves the flag at 0.
    object.aiPointFlag = 0;
    const int index = object.aiCommand;
    if (index < kFirstReleasableAiCommand) return;
    AiCommandProvider& ai = GetAiCommandProvider();
    if (ai.IsStaged(object.owner, index) && ai.CommandType(object.owner, index) == kAiCommandPoint)
        object.aiPointFlag = 1;
}
