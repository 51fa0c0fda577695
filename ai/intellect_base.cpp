#include "ai/intellect_base.h"

#include <algorithm>
#include <utility>

#include "ai/intellect.h"
#include "ai/intellect_commands.h"
#include "ai/unit_traits.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/targeting.h"

namespace kl::ai {

INTELLECT_BASE::INTELLECT_BASE(int player_index) : player(player_index) {
    standing[0] = std::make_unique<IntellectCommandWait>(-1);
    standing[1] = std::make_unique<IntellectCommandBuilding>(-1);
    standing[2] = std::make_unique<IntellectCommandGuard>(-1);
    standing[3] = std::make_unique<IntellectCommandWait>(-1);
    for (auto& command : standing) command->owner = player;
    const OBJECT_TYPE_LIST* types = CurrentTypeList();
    const size_t type_count = types != nullptr ? static_cast<size_t>(std::max(types->typeCount, 0)) : 0;
    owned.assign(type_count, 0);
    coming.assign(type_count, 0);
}

void BaseRoundStart(INTELLECT_BASE& base) {
    std::swap(base.staticObjects, base.previousStaticObjects);
    base.staticObjects.count = 0;
    for (auto& command : base.standing)
        if (command) command->ResetStatistics();
}

int32_t AddIntellectBase(BASE_LIST& list, int player, int layer) {
    int32_t index = list.count;
    for (int32_t i = 0; i < list.count; ++i) {
        if (!list.items[static_cast<size_t>(i)]) {
            index = i;
            break;
        }
    }
    if (index >= list.capacity) {
        const int32_t step = std::max(list.step, 1);
        list.capacity = step * (index / step + 1);
        list.items.resize(static_cast<size_t>(list.capacity));
    }
    auto base = std::make_unique<INTELLECT_BASE>(player);
    base->index = index;
    base->layer = layer;
    list.items[static_cast<size_t>(index)] = std::move(base);
    if (index == list.count) ++list.count;
    return index;
}

void RemoveIntellectBase(BASE_LIST& list, int32_t index, int player, int32_t receiving) {
    if (index < 0 || index >= list.count) return;
    if (Intellect* intellect = IntellectOf(player)) {
        INTELLECT_REQUEST& pending = intellect->pendingRequest;
        if (pending.base == index || pending.secondBase == index) pending = INTELLECT_REQUEST{};
    }
    list.items[static_cast<size_t>(index)].reset();
    while (list.count > 0 && !list.items[static_cast<size_t>(list.count - 1)]) --list.count;
    // A receiving base that is gone takes nobody in.
    if (list.At(receiving) == nullptr) receiving = -1;
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return;
    const int32_t end = std::clamp(pool->count, 0, pool->capacity);
    for (int32_t i = 0; i < end; ++i) {
        GAME_OBJECT& object = (*pool)[i];
        if (!IsLiveObject(&object) || object.owner != player || BaseIndexOf(object) != index) continue;
        object.aiGroup = kNoBaseIndex;
        if (receiving != -1) {
            object.aiBase = static_cast<uint16_t>(receiving);
            AssignStandingAICommand(object);
        } else {
            object.aiBase = kNoBaseIndex;
            if (object.aiCommand < kFirstDynamicSlot) object.aiCommand = -1;
        }
    }
}

}  // namespace kl::ai
