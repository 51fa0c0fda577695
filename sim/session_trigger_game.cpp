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

namespace {

void Describe(const GAME_OBJECT& object, const int32_t layer_worlds[kMaxLoadedMaps], TRIGGER_OBJECT& out) {
    out.owner = object.owner;
    out.type = object.type != nullptr ? object.typeIndex : -1;
    // Its death has begun once it plays its remains, before the last step marks it.
    out.dying = object.dyingTicks != 0 || object.deathCountdown != 0;
    out.fullHitPoints = object.builtPoints;
    out.maxHitPoints = object.maxHitPoints;
    out.world = object.layer < kMaxLoadedMaps ? layer_worlds[object.layer] : -1;
    out.name = object.name.view();
    out.hasPicture = false;
}

}  // namespace

bool SessionTriggerGame::GetObject(int32_t index, TRIGGER_OBJECT& out) const {
    const GAME_OBJECT* object = SlotObject(index);
    if (object == nullptr) return false;
    Describe(*object, layerWorlds_, out);
    return true;
}

namespace {

bool FreshPicture(int32_t index, TRIGGER_OBJECT& object) {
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

}  // namespace

bool SessionTriggerGame::GetPicture(int32_t index, TRIGGER_OBJECT& object) const {
    if (pictures_ && index >= 0 && static_cast<size_t>(index) < objects_.size()) {
        const TRIGGER_OBJECT& kept = objects_[static_cast<size_t>(index)];
        object.hasPicture = kept.hasPicture;
        object.x0 = kept.x0, object.y0 = kept.y0, object.x1 = kept.x1, object.y1 = kept.y1;
        return object.hasPicture;
    }
    return FreshPicture(index, object);
}

const OBJECT_TYPE* SessionTriggerGame::GetType(int32_t type) const { return SessionTypeAt(type); }

bool SessionTriggerGame::IsInsideLocation(int32_t index, const MISSION_LOCATION& location) const {
    TRIGGER_OBJECT picture;
    const TRIGGER_OBJECT* r = &picture;
    if (pictures_ && index >= 0 && static_cast<size_t>(index) < objects_.size()) {
        r = &objects_[static_cast<size_t>(index)];
    } else {
        FreshPicture(index, picture);
    }
    return r->hasPicture && RectsOverlap(r->x0, r->y0, r->x1, r->y1, location.x0, location.y0, location.x1, location.y1);
}

const std::vector<TRIGGER_OBJECT>& SessionTriggerGame::Objects() {
    if (kept_) return objects_;
    const int32_t count = ObjectCount();
    objects_.resize(static_cast<size_t>(count));
    // GetObject and "Team"'s type test of every slot, in one pass over the pool: the law second's
    // cost is mostly this walk. Where the mission has locations the pictures are worked out in the
    // same pass, while the objects are at hand.
    const GameMission* mission = GetRunningMission();
    const bool pictures = keep_ && mission != nullptr && mission->locationCount > 0;
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    for (std::vector<int32_t>& slots : typeSlots_) slots.clear();
    PICTURE_RECT rect;
    for (int32_t i = 0; i < count; ++i) {
        const GAME_OBJECT& object = (*pool)[i];
        TRIGGER_OBJECT& out = objects_[static_cast<size_t>(i)];
        out.used = object.inUse != 0;
        if (!out.used) continue;
        Describe(object, layerWorlds_, out);
        const OBJECT_TYPE* type = object.type;
        out.inTeam = type != nullptr && IsSelectableType(*type) && (type->kind == kObjectUnit || type->kind == kObjectBuilding);
        if (!keep_ || out.type < 0) continue;
        if (static_cast<size_t>(out.type) >= typeSlots_.size()) typeSlots_.resize(static_cast<size_t>(out.type) + 1);
        typeSlots_[static_cast<size_t>(out.type)].push_back(i);
        if (pictures && GetPictureRect(object, rect)) {
            out.hasPicture = true;
            out.x0 = rect.x0, out.y0 = rect.y0, out.x1 = rect.x1, out.y1 = rect.y1;
        }
    }
    kept_ = keep_;
    pictures_ = pictures;
    return objects_;
}

const std::vector<int32_t>* SessionTriggerGame::SlotsOfType(int32_t type) {
    Objects();  // kept, or kept from now on
    if (!kept_) return nullptr;
    static const std::vector<int32_t> none;
    return type >= 0 && static_cast<size_t>(type) < typeSlots_.size() ? &typeSlots_[static_cast<size_t>(type)] : &none;
}

void SessionTriggerGame::BeginLawSecond() {
    keep_ = true;
    kept_ = pictures_ = false;
}

void SessionTriggerGame::ObjectsChanged() { kept_ = pictures_ = false; }

void SessionTriggerGame::EndLawSecond() { keep_ = kept_ = pictures_ = false; }

String SessionTriggerGame::GetSpriteName(int32_t sprite) const {
    const Sprite* entry = CurrentSpriteManager != nullptr ? CurrentSpriteManager->GetSprite(sprite) : nullptr;
    return entry != nullptr ? entry->name : String();
}

void InstallSessionTriggerGame() { SetTriggerGame(&SessionGame()); }

void RemoveSessionTriggerGame() {
    if (&GetTriggerGame() == &SessionGame()) SetTriggerGame(nullptr);
}
