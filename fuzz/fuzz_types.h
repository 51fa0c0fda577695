#pragma once
// A few object types, one for every race table, for the targets that read missions: stored
// table entries then find types by index and by name.
#include "data/object_type.h"

inline const OBJECT_TYPE_LIST& FuzzRaceTypes() {
    // Never destroyed: missions made on it may outlive a static's destruction.
    static OBJECT_TYPE_LIST* list = [] {
        auto* l = new OBJECT_TYPE_LIST;
        const struct {
            const char* name;
            int side, kind;
        } types[] = {{"KHall", 2, 4}, {"KMan", 2, 3}, {"KLore", 2, 1}, {"RHut", 1, 4}, {"RMan", 1, 3}, {"RLore", 1, 1}};
        l->types.reserve(6);
        for (const auto& t : types) {
            OBJECT_TYPE& type = l->types.emplace_back();
            type.name = String(t.name);
            type.side = static_cast<uint8_t>(t.side);
            type.kind = static_cast<uint8_t>(t.kind);
            type.costWood = 5;
        }
        l->typeCount = 6;
        return l;
    }();
    return *list;
}
