#include "sim/object_pool.h"

#include "data/object_type.h"

std::unique_ptr<OBJECT_POOL> OBJECT_POOLS[kPoolCount];
int32_t FORCED_SLOT_INDEX = -1;
GAME_OBJECT* LAST_CREATED_OBJECT = nullptr;
UNIT_PASS_COUNTERS UNIT_PASS;
int32_t AUTO_TARGET_PLAYER = -1;

bool FREE_INDEX_LIST::Append(uint16_t slot) {
    if (count >= kFreeIndexUsed) return false;
    index[count++] = slot;
    return true;
}

OBJECT_POOL::OBJECT_POOL(int32_t cap) : capacity(cap), items(std::make_unique<GAME_OBJECT[]>(cap)) {}

int32_t OBJECT_POOL::SlotOf(const GAME_OBJECT* object) const {
    if (object < items.get() || object >= items.get() + capacity) return -1;
    return static_cast<int32_t>(object - items.get());
}

void CreateObjectPools() {
    for (int i = 0; i < kPoolCount; ++i) OBJECT_POOLS[i] = std::make_unique<OBJECT_POOL>(kPoolCapacity[i]);
}
void FreeObjectPools() {
    for (int i : {0, 2, 1, 3, 4}) OBJECT_POOLS[i].reset();
}
int32_t TakeFreeIndex(OBJECT_POOL&) { return -1; }
int32_t ChooseObjectSlot(OBJECT_POOL&, int32_t) { return -1; }
void SetInitObjectFromType(InitFromTypeFn) {}
GAME_OBJECT* AddObjectToPool(OBJECT_POOL&, const OBJECT_TYPE_LIST&, int32_t, int32_t, uint16_t, uint8_t, uint8_t, bool) {
    return nullptr;
}
bool IsLivingType(const OBJECT_TYPE* type) { return type != nullptr && type->active != 0; }
void WalkPoolSlots(OBJECT_POOL&, const PoolObjectStep&) {}
POOL_PASS_HOOKS& GetPoolPassHooks() {
    static POOL_PASS_HOOKS hooks;
    return hooks;
}
void UpdateUnitPool(OBJECT_POOL&, int32_t) {}
void UpdatePassivePool(OBJECT_POOL&) {}
void UpdateProjectiles(OBJECT_POOL&) {}
void UpdateFogGhosts(OBJECT_POOL&) {}
void RunFramePass(OBJECT_POOL&, const std::function<void(GAME_OBJECT&)>&) {}
