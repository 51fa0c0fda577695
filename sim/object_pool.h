#pragma once
// The five object pools of a running game, their free-index lists and the slot walk that
// every tick pass of pools 0 to 3 shares.
//
// A slot freed in a pass enters freeNext and is handed out only after the next pass swapped
// the lists; the used count shrinks only from the top; a full pool refuses a new object.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "sim/game_object.h"

struct OBJECT_TYPE_LIST;

enum PoolId : int { kPoolMain = 0, kPoolProjectiles = 1, kPoolGhosts = 2, kPoolPassive = 3, kPoolResearch = 4 };
constexpr int kPoolCount = 5;
constexpr int32_t kPoolCapacity[kPoolCount] = {4000, 2000, 500, 1500, 500};

constexpr int kFreeIndexEntries = 50;
constexpr int kFreeIndexUsed = 49;  // a 50th free slot found in one pass is not recorded

struct FREE_INDEX_LIST {
    std::array<uint16_t, kFreeIndexEntries> index{};
    int32_t readPosition = 0;
    int32_t count = 0;

    void Clear() { readPosition = count = 0; }
    // False when the list already holds kFreeIndexUsed entries.
    bool Append(uint16_t slot) {
        if (count >= kFreeIndexUsed) return false;
        index[count++] = slot;
        return true;
    }
};

struct OBJECT_POOL {
    explicit OBJECT_POOL(int32_t capacity);
    OBJECT_POOL(const OBJECT_POOL&) = delete;
    OBJECT_POOL& operator=(const OBJECT_POOL&) = delete;

    int32_t Capacity() const { return capacity; }
    GAME_OBJECT& operator[](int32_t slot) { return items[slot]; }
    const GAME_OBJECT& operator[](int32_t slot) const { return items[slot]; }
    // The slot of an object of this pool, -1 for any other pointer.
    int32_t SlotOf(const GAME_OBJECT* object) const;

    int32_t capacity;
    std::unique_ptr<GAME_OBJECT[]> items;
    int32_t count = 0;
    // 1 keeps slot 0 out of use: object number 0 reads as none in the map code, so where no
    // off-map object takes slot 0 of pool 0 first, no map object may get it.
    int32_t firstSlot = 0;
    FREE_INDEX_LIST freeNext;
    FREE_INDEX_LIST freeCurrent;
};

// The session's pools; none outside a session.
extern std::unique_ptr<OBJECT_POOL> OBJECT_POOLS[kPoolCount];
// Makes the five pools. Where no off-map object is made first (the editor build, a session
// without names), reserve_main_slot_zero keeps slot 0 of pool 0 from every object.
void CreateObjectPools(bool reserve_main_slot_zero = false);
// Destroys the pools in the order 0, 2, 1, 3, 4.
void FreeObjectPools();
inline OBJECT_POOL* GetPool(int id) { return id >= 0 && id < kPoolCount ? OBJECT_POOLS[id].get() : nullptr; }

// The next usable entry of freeCurrent, skipping (and consuming) entries whose slot is in use
// again; -1 when the list is exhausted.
int32_t TakeFreeIndex(OBJECT_POOL& pool);

// The slot a new object takes: the forced slot when one is set (re-creation at the same slot),
// else TakeFreeIndex, else the slot at count (count grows). -1 when the pool is full.
int32_t ChooseObjectSlot(OBJECT_POOL& pool, int32_t forced_slot = -1);

// The creation context's forced slot (-1 none) and the last object any creator made.
extern int32_t FORCED_SLOT_INDEX;
extern GAME_OBJECT* LAST_CREATED_OBJECT;
inline GAME_OBJECT* LastCreatedObject() { return LAST_CREATED_OBJECT; }

// What AddObjectToPool runs from the type when initialise is set; the object code installs it.
using InitFromTypeFn = std::function<void(GAME_OBJECT&)>;
void SetInitObjectFromType(InitFromTypeFn fn);

// Takes a slot and makes the object live there: hit points, strength and defence from the
// type (the owner's copies), hero bytes cleared, the type's initialisation when asked, not
// dying, not hidden, in use, and the last-created object. None (and no change) when the pool
// is full or the type index is outside the list.
GAME_OBJECT* AddObjectToPool(OBJECT_POOL& pool, const OBJECT_TYPE_LIST& types, int32_t x, int32_t y,
                             uint16_t type_index, uint8_t player, uint8_t layer, bool initialise);

// The per-pool step of a live object during the walk; its slot and object. False frees the
// slot at once (a hidden projectile, an ended effect); so does an object the step left unused.
using PoolObjectStep = std::function<bool(int32_t slot, GAME_OBJECT& object)>;

// Frees a slot: not in use, the name emptied. It enters freeNext at the next pass.
void FreeObjectSlot(GAME_OBJECT& object);

// Whether a type counts as living (a dying object of a non-living type is freed at once).
bool IsLivingType(const OBJECT_TYPE* type);

namespace kl::pool_walk {
// The end of the walk: the count from the last live slot and the objects appended during the
// walk, the lists swapped and trimmed.
void Finish(OBJECT_POOL& pool, int32_t end, int32_t last);
// A dying object's countdown; true when the slot stays live.
bool CountDown(GAME_OBJECT& object);
}  // namespace kl::pool_walk

// The slot walk of the tick passes: slots 0 to count-1 (the count read once, so an object
// appended during the walk waits for the next pass); free slots go to freeNext, dying objects
// count down and are freed when their type is not living or the countdown ends, the others
// run `step` (bool (int32_t slot, GAME_OBJECT&), as PoolObjectStep). Then count = highest
// live slot + 1, counting the objects appended during the walk too, the lists swap and
// entries at or above the new count are trimmed from the end.
template <typename Step>
void WalkPoolSlotsWith(OBJECT_POOL& pool, Step&& step) {
    const int32_t end = pool.count < pool.capacity ? pool.count : pool.capacity;
    int32_t last = -1;
    GAME_OBJECT* items = pool.items.get();
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& object = items[slot];
        if (!object.inUse) {
            // An object held by the editor's undo keeps its slot and the count above it.
            if (object.undoHold) {
                last = slot;
                continue;
            }
            if (!object.keepSlot && slot >= pool.firstSlot) pool.freeNext.Append(static_cast<uint16_t>(slot));
            continue;
        }
        if (object.dyingTicks != 0) {
            if (kl::pool_walk::CountDown(object)) last = slot;
            continue;
        }
        if (!step(slot, object)) {
            FreeObjectSlot(object);
            continue;
        }
        if (object.inUse) last = slot;
    }
    kl::pool_walk::Finish(pool, end, last);
}

// The same with a step that may be empty (every live object stays).
void WalkPoolSlots(OBJECT_POOL& pool, const PoolObjectStep& step);

// The four tick passes' skeletons: the slot walk with each pool's per-object step.
struct POOL_PASS_HOOKS {
    bool gameBuild = true;       // all layers are simulated, the team-defeat check runs
    int32_t currentLayer = 0;
    bool separateDrawThread = false;
    std::function<bool(const GAME_OBJECT&)> isVisibleToLocal = [](const GAME_OBJECT&) { return false; };
    std::function<void(GAME_OBJECT&)> animationStep = [](GAME_OBJECT&) {};
    std::function<void(GAME_OBJECT&)> updateObject = [](GAME_OBJECT&) {};
    // The flight phases of a projectile or effect and the life rule of a ghost; false frees it.
    std::function<bool(GAME_OBJECT&)> projectileStep = [](GAME_OBJECT&) { return true; };
    std::function<bool(GAME_OBJECT&)> ghostStep = [](GAME_OBJECT&) { return true; };
    std::function<void(OBJECT_POOL&)> checkTeamDefeat = [](OBJECT_POOL&) {};
};
POOL_PASS_HOOKS& GetPoolPassHooks();

// The rolling counters of the unit pass.
struct UNIT_PASS_COUNTERS {
    int32_t productionTimer = 0;
    int32_t cycle11 = 0;
    bool cycle11Flag = false;
    int32_t cycle20 = 0;
};
extern UNIT_PASS_COUNTERS UNIT_PASS;
// The player slot whose automatic targeting runs this tick, or -1: counter / (20 / (players +
// 1)) on the ticks that divide exactly. Compared, never an index: with eight players it
// reaches 9, beyond the nine records.
extern int32_t AUTO_TARGET_PLAYER;

void UpdateUnitPool(OBJECT_POOL& pool, int32_t players);
void UpdatePassivePool(OBJECT_POOL& pool);
void UpdateProjectiles(OBJECT_POOL& pool);
void UpdateFogGhosts(OBJECT_POOL& pool);

using ObjectVisitor = std::function<void(GAME_OBJECT&)>;

// The per-frame object step for every object in use, not dying and not a research object.
void RunFramePass(OBJECT_POOL& pool, const ObjectVisitor& frame_step);

// The draw passes hand objects to the draw list: pool 0 in use, not dying, not research;
// pool 1 in use and not dying; pool 3 in use, not dying and on a simulated layer.
void DrawUnitPool(OBJECT_POOL& pool, const ObjectVisitor& add);
void DrawProjectilePool(OBJECT_POOL& pool, const ObjectVisitor& add);
void DrawPassivePool(OBJECT_POOL& pool, const ObjectVisitor& add);

// At session start: the owner of every building of pool 0 (kind 4, type counted as a
// building) had buildings.
void MarkPlayersWithBuildings(const OBJECT_POOL& pool);
