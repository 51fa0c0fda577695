#include "sim/session_trigger_game.h"

#include <algorithm>

#include "data/game_mission.h"
#include "data/mission.h"
#include "data/object_type.h"
#include "engine/sprite/sprite_manager.h"
#include "map/map_grid.h"
#include "map/world_file.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/targets.h"

namespace {

static_assert(kMaxLoadedMaps == 8, "one world entry per map layer");

bool ValidPlayer(int player) { return player >= 0 && player < kPlayerCount; }

int32_t* StockOf(PLAYER_STATE& record, TriggerStock stock) {
    switch (stock) {
        case kStockMinerals: return &record.minerals;
        case kStockStones: return &record.stone;
        case kStockWood: return &record.wood;
        case kStockEnergy: return &record.energy;
    }
    return nullptr;
}

const GAME_OBJECT* SlotObject(int32_t index) {
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr || index < 0 || index >= std::clamp(pool->count, 0, pool->capacity)) return nullptr;
    const GAME_OBJECT& object = (*pool)[index];
    return object.inUse ? &object : nullptr;
}

SessionTriggerGame& SessionGame() {
    static SessionTriggerGame game;
    return game;
}

}  // namespace

int32_t SessionTriggerGame::GetStock(int player, TriggerStock stock) const {
    if (!ValidPlayer(player)) return 0;
    const int32_t* value = StockOf(PLAYERS[player], stock);
    return value != nullptr ? *value : 0;
}

void SessionTriggerGame::SetStock(int player, TriggerStock stock, int32_t value) {
    if (!ValidPlayer(player)) return;
    if (int32_t* stored = StockOf(PLAYERS[player], stock)) *stored = value;
}

int32_t SessionTriggerGame::GetResearchState(int player, int32_t type) const {
    if (!ValidPlayer(player)) return 0;
    const PLAYER_STATE& record = PLAYERS[player];
    if (!record.research || type < 0 || type >= record.researchCount) return 0;
    return record.research[static_cast<size_t>(type)];
}

int32_t SessionTriggerGame::ObjectCount() const {
    // Maps leave and enter the cache while a session runs; this is asked once per trigger value.
    const GameMission* mission = GetRunningMission();
    for (int32_t layer = 0; layer < kMaxLoadedMaps; ++layer) {
        layerWorlds_[layer] = -1;
        const MapGrid* map = layer < LoadedMapCount ? LoadedMaps[layer] : nullptr;
        if (mission == nullptr || map == nullptr) continue;
        for (int32_t w = 0; w < kGameWorldCapacity; ++w) {
            const GameWorld* world = mission->WorldAt(w);
            if (world != nullptr && world->map != nullptr && world->map->layer.get() == map) {
                layerWorlds_[layer] = w;
                break;
            }
        }
    }
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    return pool != nullptr ? std::clamp(pool->count, 0, pool->capacity) : 0;
}

bool SessionTriggerGame::GetObject(int32_t index, TRIGGER_OBJECT& out) const {
    const GAME_OBJECT* object = SlotObject(index);
    if (object == nullptr) return false;
    out.owner = object->owner;
    out.type = object->type != nullptr ? object->typeIndex : -1;
    // Its death has begun once it plays its remains, before the last step marks it.
    out.dying = object->dyingTicks != 0 || object->deathCountdown != 0;
    out.fullHitPoints = object->builtPoints;
    out.maxHitPoints = object->maxHitPoints;
    out.world = object->layer < kMaxLoadedMaps ? layerWorlds_[object->layer] : -1;
    out.name = object->name.view();
    out.hasPicture = false;
    return true;
}

bool SessionTriggerGame::GetPicture(int32_t index, TRIGGER_OBJECT& object) const {
    const GAME_OBJECT* live = SlotObject(index);
    PICTURE_RECT rect;
    object.hasPicture = live != nullptr && GetPictureRect(*live, rect);
    if (object.hasPicture) {
        object.x0 = rect.x0;
        object.y0 = rect.y0;
        object.x1 = rect.x1;
        object.y1 = rect.y1;
    }
    return object.hasPicture;
}

const OBJECT_TYPE* SessionTriggerGame::GetType(int32_t type) const { return SessionTypeAt(type); }

bool SessionTriggerGame::IsInsideLocation(int32_t index, const MISSION_LOCATION& location) const {
    const GAME_OBJECT* object = SlotObject(index);
    PICTURE_RECT r;
    if (object == nullptr || !GetPictureRect(*object, r)) return false;
    return RectsOverlap(r.x0, r.y0, r.x1, r.y1, location.x0, location.y0, location.x1, location.y1);
}

String SessionTriggerGame::GetSpriteName(int32_t sprite) const {
    const Sprite* entry = CurrentSpriteManager != nullptr ? CurrentSpriteManager->GetSprite(sprite) : nullptr;
    return entry != nullptr ? entry->name : String();
}

void InstallSessionTriggerGame() { SetTriggerGame(&SessionGame()); }

void RemoveSessionTriggerGame() {
    if (&GetTriggerGame() == &SessionGame()) SetTriggerGame(nullptr);
}
