/*
 * Keeps the simulation's objects in fixed-capacity arrays, one per pool, and runs the per-tick and
 * per-frame passes over them. A new object gets the forced slot, else one from freeCurrent, else
 * the slot after the used count, and is then filled from its type. The update passes walk the
 * slots and call out through one shared hook table, which must be filled before the first tick.
 * Finish closes a walk by recomputing the used count and swapping the free lists, so later
 * additions draw on the new list. The frame and draw passes visit live objects and leave that
 * bookkeeping alone.
 */
#include "sim/object_pool.h"

#include <algorithm>
#include <utility>

#include "data/object_type.h"
#include "sim/player_state.h"
#include "sim/type_flags.h"

std::unique_ptr<OBJECT_POOL> OBJECT_POOLS[kPoolCount];
// Any value inside a pool's slot range overrides the slot choice. Nothing here puts it back to -1,
// so it steers each later addition until its setter does.
int32_t FORCED_SLOT_INDEX = -1;
GAME_OBJECT* LAST_CREATED_OBJECT = nullptr;
UNIT_PASS_COUNTERS UNIT_PASS;
int32_t AUTO_TARGET_PLAYER = -1;

namespace {

InitFromTypeFn init_from_type;

int KindOf(const GAME_OBJECT& object) { return object.type != nullptr ? object.type->kind : -1; }

// Flag word bit 0: not placed on the map and not counted as a building or unit.
bool CountsAsBuilding(const GAME_OBJECT& object) {
    return object.type != nullptr && object.type->kind == kObjectBuilding && !IsOffMapType(*object.type);
}

bool OnSimulatedLayer(const GAME_OBJECT& object) {
    const POOL_PASS_HOOKS& hooks = GetPoolPassHooks();
    return hooks.gameBuild || object.layer == hooks.currentLayer;
}

// With a separate draw thread the hook is not called at all and the flag is 0.
void RefreshVisibility(GAME_OBJECT& object) {
    const POOL_PASS_HOOKS& hooks = GetPoolPassHooks();
    object.visibleToLocal = !hooks.separateDrawThread && hooks.isVisibleToLocal(object) ? 1 : 0;
}

}  // namespace

// The array is sized from the clamped member, not from cap, so capacity has to be declared before
// items in the class.
OBJECT_POOL::OBJECT_POOL(int32_t cap)
    : capacity(std::max(cap, 0)), items(std::make_unique<GAME_OBJECT[]>(static_cast<size_t>(capacity))) {}

// Gives -1 for null and for a pointer outside this pool's array, so it also serves as a membership
// test.
int32_t OBJECT_POOL::SlotOf(const GAME_OBJECT* object) const {
    if (object == nullptr || object < items.get() || object >= items.get() + capacity) return -1;
    return static_cast<int32_t>(object - items.get());
}

void CreateObjectPools(bool reserve_main_slot_zero) {
    for (int i = 0; i < kPoolCount; ++i) OBJECT_POOLS[i] = std::make_unique<OBJECT_POOL>(kPoolCapacity[i]);
    OBJECT_POOLS[kPoolMain]->firstSlot = reserve_main_slot_zero ? 1 : 0;
    // The pass cycles decide on which ticks the periodic checks run: a new session counts
    // them from the start, not from where the last one stopped.
    UNIT_PASS = UNIT_PASS_COUNTERS{};
    AUTO_TARGET_PLAYER = -1;
}

void FreeObjectPools() {
    LAST_CREATED_OBJECT = nullptr;
    for (int i : {0, 2, 1, 3, 4}) OBJECT_POOLS[i].reset();
}

// The read position moves past rejected entries too, so an entry is looked at once. An entry can
// have gone stale since it was listed, for instance through a forced slot, hence the reuse check.
int32_t TakeFreeIndex(OBJECT_POOL& pool) {
    FREE_INDEX_LIST& list = pool.freeCurrent;
    while (list.readPosition < list.count && list.readPosition < kFreeIndexEntries) {
        int32_t slot = list.index[list.readPosition++];
        if (slot < pool.firstSlot || slot >= pool.capacity) continue;
        const GAME_OBJECT& object = pool.items[slot];
        if (!object.SlotReusable()) continue;
        return slot;
    }
    return -1;
}

int32_t ChooseObjectSlot(OBJECT_POOL& pool, int32_t forced_slot) {
    int32_t slot = -1;
    if (forced_slot >= pool.firstSlot && forced_slot < pool.capacity) {
        slot = forced_slot;
    } else {
        slot = TakeFreeIndex(pool);
        if (slot < 0) {
            // With slot 0 reserved and an empty pool, count 0 gives slot 1, and the count then
            // becomes 2.
            int32_t next = std::max(pool.count, pool.firstSlot);
            if (next >= pool.capacity) return -1;  // full: the creator reports a refused object
            slot = next;
        }
    }
    if (slot >= pool.count) pool.count = slot + 1;
    return slot;
}

void SetInitObjectFromType(InitFromTypeFn fn) { init_from_type = std::move(fn); }

// Returns null for an unknown type or a full pool. The type is checked before a slot is chosen, so
// a refused type leaves the count and the free list untouched. The object keeps a pointer into the
// type list, which must therefore stay in place as long as the object does.
GAME_OBJECT* AddObjectToPool(OBJECT_POOL& pool, const OBJECT_TYPE_LIST& types, int32_t x, int32_t y,
                             uint16_t type_index, uint8_t player, uint8_t layer, bool initialise) {
    if (type_index >= types.types.size()) return nullptr;
    int32_t slot = ChooseObjectSlot(pool, FORCED_SLOT_INDEX);
    if (slot < 0) return nullptr;
    GAME_OBJECT& object = pool.items[slot];
    const OBJECT_TYPE& type = types.types[type_index];
    object.type = &type;
    object.typeIndex = type_index;
    object.cellX = static_cast<int16_t>(x);
    object.cellY = static_cast<int16_t>(y);
    object.owner = player;
    object.layer = layer;
    object.maxHitPoints = type.maxLife.At(player);
    object.strength = type.attackPower.base;
    object.defence = type.protection.base;
    object.heroBytes[0] = object.heroBytes[1] = 0;
    if (initialise && init_from_type) init_from_type(object);
    // Set after the initialiser, so whatever it left in these two fields is overridden.
    object.dyingTicks = 0;
    object.hidden = 0;
    LAST_CREATED_OBJECT = &object;
    object.inUse = 1;
    return &object;
}

bool IsLivingType(const OBJECT_TYPE* type) { return type != nullptr && type->active != 0; }

void FreeObjectSlot(GAME_OBJECT& object) {
    object.inUse = 0;
    object.name = String();
}

// Returns true while the object keeps its slot. With dyingTicks 3 and a living type, two calls
// return true and the third frees the slot; a missing or inactive type frees it on the first call.
bool kl::pool_walk::CountDown(GAME_OBJECT& object) {
    --object.dyingTicks;
    if (!IsLivingType(object.type) || object.dyingTicks == 0) {
        FreeObjectSlot(object);
        return false;
    }
    return true;
}

void kl::pool_walk::Finish(OBJECT_POOL& pool, int32_t end, int32_t last) {
    // Objects the steps appended above the walked slots keep the count up to them.
    for (int32_t slot = end; slot < std::min(pool.count, pool.capacity); ++slot)
        if (pool.items[slot].inUse) last = slot;
    // When nothing is left, last is -1 and the count becomes 0.
    pool.count = last + 1;

    // The swap has to come before the clear, which then empties the used-up list and not the fresh
    // one. Tail entries at or above the new count are dropped, as growing the count reaches those
    // slots: with count 5, the list 2, 4, 6, 7 shrinks to 2, 4.
    std::swap(pool.freeNext, pool.freeCurrent);
    pool.freeNext.Clear();
    FREE_INDEX_LIST& list = pool.freeCurrent;
    list.readPosition = 0;
    while (list.count > 0 && list.index[list.count - 1] >= pool.count) --list.count;
}

void WalkPoolSlots(OBJECT_POOL& pool, const PoolObjectStep& step) {
    if (step) {
        WalkPoolSlotsWith(pool, step);
    } else {
        WalkPoolSlotsWith(pool, [](int32_t, GAME_OBJECT&) { return true; });
    }
}

POOL_PASS_HOOKS& GetPoolPassHooks() {
    static POOL_PASS_HOOKS hooks;
    return hooks;
}

void UpdateUnitPool(OBJECT_POOL& pool, int32_t players) {
    UNIT_PASS_COUNTERS& c = UNIT_PASS;
    if (c.productionTimer != 0) --c.productionTimer;
    // The flag is true on one tick in 11: the counter is reloaded to 10, then ten ticks count it
    // down to 0.
    if (c.cycle11 <= 0) {
        c.cycle11 = 10;
        c.cycle11Flag = true;
    } else {
        --c.cycle11;
        c.cycle11Flag = false;
    }
    if (c.cycle20 <= 0) {
        c.cycle20 = 19;
    } else {
        --c.cycle20;
    }
    // Spreads the players over the 20-tick cycle. With 3 players the step is 5, so cycle values
    // 15, 10, 5 and 0 select 3, 2, 1 and 0, and the other ticks select -1. The added 1 avoids
    // dividing by zero.
    const int32_t step = 20 / (std::clamp(players, 0, kPlayerCount) + 1);
    AUTO_TARGET_PLAYER = c.cycle20 % step == 0 ? c.cycle20 / step : -1;

    // Cleared before the walk and set again during it, so the marks are complete when the defeat
    // check runs after it.
    for (PLAYER_STATE& p : PLAYERS) p.hasBuildingThisTick = 0;
    POOL_PASS_HOOKS& hooks = GetPoolPassHooks();
    WalkPoolSlotsWith(pool, [&hooks](int32_t, GAME_OBJECT& object) {
        if (!OnSimulatedLayer(object)) return true;
        const int kind = KindOf(object);
        if (kind == kObjectResource) {
            RefreshVisibility(object);
            hooks.animationStep(object);
            return true;
        }
        if (kind == kObjectResearch) return true;
        // Marked before the update, so a building lost in its own update still counts for this
        // tick.
        if (CountsAsBuilding(object) && object.owner < kPlayerRecordCount) PLAYERS[object.owner].hasBuildingThisTick = 1;
        hooks.updateObject(object);
        return true;
    });
    if (hooks.gameBuild) hooks.checkTeamDefeat(pool);
}

void UpdatePassivePool(OBJECT_POOL& pool) {
    POOL_PASS_HOOKS& hooks = GetPoolPassHooks();
    WalkPoolSlotsWith(pool, [&hooks](int32_t, GAME_OBJECT& object) {
        if (!OnSimulatedLayer(object)) return true;
        if (KindOf(object) == kObjectResource) {
            RefreshVisibility(object);
            hooks.animationStep(object);
        } else {
            hooks.updateObject(object);
        }
        return true;
    });
}

void UpdateProjectiles(OBJECT_POOL& pool) {
    POOL_PASS_HOOKS& hooks = GetPoolPassHooks();
    WalkPoolSlotsWith(pool, [&hooks](int32_t, GAME_OBJECT& object) {
        // Tested before the layer, so a hidden projectile gets false even on a layer that is not
        // simulated.
        if (object.hidden) return false;
        if (!OnSimulatedLayer(object)) return true;
        RefreshVisibility(object);
        return hooks.projectileStep(object);
    });
}

void UpdateFogGhosts(OBJECT_POOL& pool) {
    POOL_PASS_HOOKS& hooks = GetPoolPassHooks();
    WalkPoolSlotsWith(pool, [&hooks](int32_t, GAME_OBJECT& object) { return hooks.ghostStep(object); });
}

namespace {

template <typename Test>
void VisitLive(OBJECT_POOL& pool, const ObjectVisitor& visit, Test test) {
    // The end is fixed before the loop, so objects a visitor appends are not visited in the same
    // pass.
    const int32_t end = std::min(pool.count, pool.capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& object = pool.items[slot];
        if (object.inUse && object.dyingTicks == 0 && test(object)) visit(object);
    }
}

}  // namespace

void RunFramePass(OBJECT_POOL& pool, const ObjectVisitor& frame_step) {
    VisitLive(pool, frame_step, [](const GAME_OBJECT& o) { return KindOf(o) != kObjectResearch; });
}

void DrawUnitPool(OBJECT_POOL& pool, const ObjectVisitor& add) {
    VisitLive(pool, add, [](const GAME_OBJECT& o) { return KindOf(o) != kObjectResearch; });
}

void DrawProjectilePool(OBJECT_POOL& pool, const ObjectVisitor& add) {
    VisitLive(pool, add, [](const GAME_OBJECT&) { return true; });
}

void DrawPassivePool(OBJECT_POOL& pool, const ObjectVisitor& add) {
    VisitLive(pool, add, [](const GAME_OBJECT& o) { return OnSimulatedLayer(o); });
}

// Only sets marks; clearing old ones is up to the caller. Dying buildings count as long as their
// slot is in use.
void MarkPlayersWithBuildings(const OBJECT_POOL& pool) {
    const int32_t end = std::min(pool.count, pool.capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        const GAME_OBJECT& object = pool.items[slot];
        if (object.inUse && CountsAsBuilding(object) && object.owner < kPlayerRecordCount)
            PLAYERS[object.owner].hasBuildings = 1;
    }
}
