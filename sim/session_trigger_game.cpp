/*
 * Answers the triggers' questions about the running session from the player records and the main
 * object pool. Outside a law second the answers are read live. Between BeginLawSecond and
 * EndLawSecond, the first call of Objects describes the pool once and keeps that description, an
 * index of slots by type, and a store of pictures filled on demand. A change to the pool in that
 * time has to be followed by ObjectsChanged, or the triggers go on seeing the old objects.
 */
#include "sim/session_trigger_game.h"

#include <algorithm>
#include <cstdlib>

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

// layerWorlds_ is declared with eight entries, while the loops and the bounds test use
// kMaxLoadedMaps; the two have to agree.
static_assert(kMaxLoadedMaps == 8, "one world entry per map layer");

bool ValidPlayer(int player) { return player >= 0 && player < kPlayerCount; }

// Points into the record, so reading and writing share one mapping. An unknown stock gives null,
// which GetStock answers with 0 and SetStock ignores.
int32_t* StockOf(PLAYER_STATE& record, TriggerStock stock) {
    switch (stock) {
        case kStockMinerals: return &record.minerals;
        case kStockStones: return &record.stone;
        case kStockWood: return &record.wood;
        case kStockEnergy: return &record.energy;
    }
    return nullptr;
}

// Null for a free slot as well as for an index beyond the pool, so callers need a single test.
const GAME_OBJECT* SlotObject(int32_t index) {
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr || index < 0 || index >= std::clamp(pool->count, 0, pool->capacity)) return nullptr;
    const GAME_OBJECT& object = (*pool)[index];
    return object.inUse ? &object : nullptr;
}

// One object for the whole process; RemoveSessionTriggerGame recognises its own installation by
// this address.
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

// The result is a bound for slot indexes, free slots included, not a number of living objects. As
// a side effect it refreshes layerWorlds_, which GetObject reads, so it has to be called before a
// walk over the slots.
int32_t SessionTriggerGame::ObjectCount() const {
    // Maps leave and enter the cache while a session runs; this is asked once per trigger value.
    const GameMission* mission = GetRunningMission();
    for (int32_t layer = 0; layer < kMaxLoadedMaps; ++layer) {
        // Cleared first, so that a layer whose map has gone does not keep its former world.
        layerWorlds_[layer] = -1;
        const MapGrid* map = layer < LoadedMapCount ? LoadedMaps[layer] : nullptr;
        if (mission == nullptr || map == nullptr) continue;
        for (int32_t w = 0; w < kGameWorldCapacity; ++w) {
            const GameWorld* world = mission->WorldAt(w);
            // A world belongs to a layer when it holds the very same grid object; the first such
            // world is taken.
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

// Sets the fields afresh because out may be a reused entry of objects_. The picture is only marked
// as missing, and its old coordinates stay until GetPicture is asked.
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

// Coordinates are written only on success; otherwise hasPicture is false and they keep their
// former values.
bool FreshPicture(const GAME_OBJECT* live, TRIGGER_OBJECT& object) {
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

// How far any sprite of the manager reaches from the point it is drawn at, and a step's travel
// on: a picture can meet no rectangle farther from the object's cell than this.
int32_t LongestReach(const SpriteManager& sprites) {
    int32_t reach = 0;
    for (int i = 0; i < sprites.GetSpriteCount(); ++i) {
        const Sprite* s = const_cast<SpriteManager&>(sprites).GetSprite(i);
        if (s == nullptr) continue;
        const SPRITE_GEOMETRY& g = s->geometry;
        // The farther of the two edges from the anchor. Width 40 with anchor 10 gives max(10, 30)
        // = 30; the full width is added below, making 70, and the margin at the end brings it to
        // 134.
        const int32_t x = std::max(std::abs(g.anchor_x), std::abs(g.width - g.anchor_x));
        const int32_t y = std::max(std::abs(g.anchor_y) + std::abs(g.lift), std::abs(g.height - g.anchor_y));
        reach = std::max({reach, x + g.width, y + g.height});
    }
    return reach + 2 * 32;
}

}  // namespace

// Falls back to a fresh look when nothing is kept or the slot lies beyond the kept ones.
bool SessionTriggerGame::GetPicture(int32_t index, TRIGGER_OBJECT& object) const {
    if (!kept_ || index < 0 || static_cast<size_t>(index) >= pictures_.size()) return FreshPicture(SlotObject(index), object);
    const KEPT_PICTURE& kept = KeptPicture(index);
    object.hasPicture = kept.state == 2;
    object.x0 = kept.x0, object.y0 = kept.y0, object.x1 = kept.x1, object.y1 = kept.y1;
    return object.hasPicture;
}

// Works the picture out on the first request and remembers a missing one as state 1, so it is not
// looked up again. The index must lie within pictures_; the callers test that.
const SessionTriggerGame::KEPT_PICTURE& SessionTriggerGame::KeptPicture(int32_t index) const {
    KEPT_PICTURE& kept = pictures_[static_cast<size_t>(index)];
    if (kept.state == 0) {
        TRIGGER_OBJECT fresh;
        kept.state = FreshPicture(SlotObject(index), fresh) ? 2 : 1;
        kept.x0 = fresh.x0, kept.y0 = fresh.y0, kept.x1 = fresh.x1, kept.y1 = fresh.y1;
    }
    return kept;
}

const OBJECT_TYPE* SessionTriggerGame::GetType(int32_t type) const { return SessionTypeAt(type); }

bool SessionTriggerGame::IsInsideLocation(int32_t index, const MISSION_LOCATION& location) const {
    TRIGGER_OBJECT fresh;
    if (!kept_ || index < 0 || static_cast<size_t>(index) >= pictures_.size()) {
        return FreshPicture(SlotObject(index), fresh) &&
               RectsOverlap(fresh.x0, fresh.y0, fresh.x1, fresh.y1, location.x0, location.y0, location.x1, location.y1);
    }
    // Most objects lie far from the rectangle: their cell tells so before their picture is
    // worked out. A carried object is drawn at its carrier, not at its own cell; an object
    // without a sprite covers its footprint's tiles.
    const GAME_OBJECT* live = SlotObject(index);
    // The shortcut needs a known reach and an object drawn at its own cell. Once a picture has
    // been worked out, testing it directly is cheaper, so the shortcut is passed over.
    if (reach_ > 0 && pictures_[static_cast<size_t>(index)].state == 0 && live != nullptr && live->parent == nullptr &&
        live->type != nullptr) {
        // Half tile widths covered by the footprint: 3 by 2 cells give 80. The larger of this and
        // the sprites' reach is used, as either may decide the picture's extent.
        const int64_t tiles = 16 * (int64_t{live->type->footprintWidth} + live->type->footprintHeight);
        const int64_t reach = std::max<int64_t>(reach_, tiles);
        // The cell's place in isometric pixels: cell 10,4 at height 0 gives x = 224 and y = -48.
        // With a reach of 134, a location starting at x = 400 is ruled out, since 224 is less than
        // 266.
        const int64_t x = 16 * (int64_t{live->cellX} + live->cellY);
        const int64_t y = 8 * (int64_t{live->cellY} - live->cellX) - live->height;
        // Only a miss is final here; an object that passes still has its real picture compared
        // below.
        if (x < location.x0 - reach || x > location.x1 + reach || y < location.y0 - reach || y > location.y1 + reach)
            return false;
    }
    const KEPT_PICTURE& r = KeptPicture(index);
    return r.state == 2 && RectsOverlap(r.x0, r.y0, r.x1, r.y1, location.x0, location.y0, location.x1, location.y1);
}

const std::vector<TRIGGER_OBJECT>& SessionTriggerGame::Objects() {
    if (kept_) return objects_;
    const int32_t count = ObjectCount();
    objects_.resize(static_cast<size_t>(count));
    // GetObject and "Team"'s type test of every slot, in one pass over the pool: the law second's
    // cost is mostly this walk.
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    // The lists are emptied but not removed, so their memory serves the next pass.
    for (std::vector<int32_t>& slots : typeSlots_) slots.clear();
    for (int32_t i = 0; i < count; ++i) {
        // No null test is needed, because ObjectCount gives 0 without a pool and the loop does not
        // run.
        const GAME_OBJECT& object = (*pool)[i];
        TRIGGER_OBJECT& out = objects_[static_cast<size_t>(i)];
        // Free slots keep their place so that positions equal pool indexes. Their other fields may
        // be left from an earlier pass, so readers must test used first.
        out.used = object.inUse != 0;
        if (!out.used) continue;
        Describe(object, layerWorlds_, out);
        const OBJECT_TYPE* type = object.type;
        out.inTeam = type != nullptr && IsSelectableType(*type) && (type->kind == kObjectUnit || type->kind == kObjectBuilding);
        if (!keep_ || out.type < 0) continue;
        if (static_cast<size_t>(out.type) >= typeSlots_.size()) typeSlots_.resize(static_cast<size_t>(out.type) + 1);
        typeSlots_[static_cast<size_t>(out.type)].push_back(i);
    }
    // Outside a law second keep_ is false, so nothing counts as kept and the next call walks the
    // pool again.
    kept_ = keep_;
    // All pictures go back to state 0, since objects may have moved or slots changed hands.
    if (kept_) pictures_.assign(objects_.size(), KEPT_PICTURE());
    return objects_;
}

// Null and an empty list differ: null means no index is kept and the caller has to search itself,
// an empty list that no object has this type. The slots in a list are in rising order.
const std::vector<int32_t>* SessionTriggerGame::SlotsOfType(int32_t type) {
    Objects();  // kept, or kept from now on
    if (!kept_) return nullptr;
    static const std::vector<int32_t> none;
    return type >= 0 && static_cast<size_t>(type) < typeSlots_.size() ? &typeSlots_[static_cast<size_t>(type)] : &none;
}

void SessionTriggerGame::BeginLawSecond() {
    keep_ = true;
    kept_ = false;
    // The pictures come from the target services' sprite boxes, which are the manager's own.
    const SpriteManager* sprites = CurrentSpriteManager;
    // The reach is a walk over all sprites, so it is found again only when the manager or its
    // sprite count changes. Without a manager it is 0, which turns the shortcut in
    // IsInsideLocation off.
    if (sprites != reachOf_ || (sprites != nullptr && sprites->GetSpriteCount() != reachCount_)) {
        reachOf_ = sprites;
        reachCount_ = sprites != nullptr ? sprites->GetSpriteCount() : 0;
        reach_ = sprites != nullptr ? LongestReach(*sprites) : 0;
    }
}

// keep_ stays set, so the next call of Objects rebuilds the description; until then the picture
// calls look afresh.
void SessionTriggerGame::ObjectsChanged() { kept_ = false; }

void SessionTriggerGame::EndLawSecond() { keep_ = kept_ = false; }

// An empty name stands for both a missing manager and an unknown sprite.
String SessionTriggerGame::GetSpriteName(int32_t sprite) const {
    const Sprite* entry = CurrentSpriteManager != nullptr ? CurrentSpriteManager->GetSprite(sprite) : nullptr;
    return entry != nullptr ? entry->name : String();
}

void InstallSessionTriggerGame() { SetTriggerGame(&SessionGame()); }

void RemoveSessionTriggerGame() {
    if (&GetTriggerGame() == &SessionGame()) SetTriggerGame(nullptr);
}
