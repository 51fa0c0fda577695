/*
 * Gives a type record its starting values and answers simple questions about records: lookup by
 * exact name, cost and whether a type may be picked.
 */
#include "data/object_type.h"

#include <algorithm>

OBJECT_TYPE::OBJECT_TYPE() {
    optC6.Fill(100);
    optC6.base = 100;
    // Zero is a usable action number, so empty slots need -1.
    for (int16_t& slot : actionSlots) slot = -1;
    for (int16_t& action : flightActions) action = -1;
}

void InitObjectType(OBJECT_TYPE& type) { type = OBJECT_TYPE(); }

int FindObjectType(const OBJECT_TYPE_LIST& list, std::string_view name) {
    for (int i = 0; i < list.typeCount; ++i) {
        const String& n = list.types[static_cast<size_t>(i)].name;
        if (static_cast<size_t>(n.length) == name.size() && n.view() == name) return i;
    }
    return -1;
}

int32_t CostTotal(const OBJECT_TYPE& type) {
    return type.costWood + type.costStone + type.costMineral1 + 2 * type.costMineral2;
}

uint16_t ListOrderValue(const OBJECT_TYPE& type) {
    // A total of 70000 is held at 65535, where a bare cast would wrap it to 4464.
    return static_cast<uint16_t>(std::min<int32_t>(CostTotal(type), 0xFFFF));
}

bool IsSelectableType(const OBJECT_TYPE& type) { return type.active && !(type.sideRoles & 1); }
