#pragma once
// What the computer players read of the session's types and objects, in one place: the type
// list in use and its entries, what a type costs a player, and a walk over pool 0.
#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "data/object_type.h"
#include "sim/costs.h"
#include "sim/game_object.h"
#include "sim/object_pool.h"

namespace kl::ai {

// The types of the list in use (0 without one) and the type at an index (none outside them).
int32_t TypeCount();
const OBJECT_TYPE* TypeAt(int32_t index);
// What making the type costs the player; nothing for an index outside the types.
COST CostOf(int32_t type, int player);

// Visits the used slots of pool 0 in order, in use or not; a visitor answering true ends the
// walk.
template <typename Visit>
void ForEachPoolObject(Visit visit) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return;
    const int32_t end = std::clamp(pool->count, 0, pool->capacity);
    for (int32_t i = 0; i < end; ++i) {
        if constexpr (std::is_same_v<decltype(visit((*pool)[i])), bool>) {
            if (visit((*pool)[i])) return;
        } else {
            visit((*pool)[i]);
        }
    }
}

}  // namespace kl::ai
