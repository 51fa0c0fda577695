/*
 * Looks up types in the list in use and prices them for a player, an index outside the list giving
 * no type and an untouched cost.
 */
#include "ai/ai_objects.h"

#include "sim/object_create.h"

namespace kl::ai {

int32_t TypeCount() {
    const OBJECT_TYPE_LIST* types = CurrentTypeList();
    // The stored count is held to the table's size, so an accepted index stays inside it.
    return types != nullptr ? std::clamp<int32_t>(types->typeCount, 0, static_cast<int32_t>(types->types.size())) : 0;
}

const OBJECT_TYPE* TypeAt(int32_t index) {
    return index >= 0 && index < TypeCount() ? &CurrentTypeList()->types[static_cast<size_t>(index)] : nullptr;
}

COST CostOf(int32_t type, int player) {
    COST cost;
    if (const OBJECT_TYPE* t = TypeAt(type)) {
        ORDER_REQUEST request;
        request.kind = kRequestType;
        request.type = t;
        GetOrderCost(cost, player, request);
    }
    return cost;
}

}  // namespace kl::ai
