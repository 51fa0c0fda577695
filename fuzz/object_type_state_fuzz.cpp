// The object-type section of a saved game read into a small database: the reader must never
// read past its input, and a state it accepts must write back to as many bytes as it read.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data/object_derived.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// A walking unit, a building and a projectile, as a session starts them.
void MakeTypes(OBJECT_TYPE_LIST& list) {
    list.types.resize(3);
    list.typeCount = 3;
    OBJECT_TYPE& unit = list.types[0];
    unit.kind = 3;
    unit.actionSets[2] = std::make_unique<ACTION_SET>();
    (*unit.actionSets[2])[3].animations.emplace_back().sequenceCount = 8;
    unit.actionSlots[kSlotMove] = 3;
    list.types[1].kind = 4;
    list.types[2].kind = 2;
    for (OBJECT_TYPE& t : list.types) ResetObjectTypePlayerValues(t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OBJECT_TYPE_LIST list;
    MakeTypes(list);
    kl::ByteReader in(data, size);
    if (!ReadObjectTypeStates(in, list)) return 0;
    Check(in.position() <= size);
    for (const OBJECT_TYPE& t : list.types) {
        if (!t.moveTiming) continue;
        for (const auto& player : t.moveTiming->steps)
            for (uint8_t steps : player) Check(steps >= 1);
    }
    kl::ByteWriter out;
    WriteObjectTypeStates(out, list);
    Check(out.size() == in.position());
    return 0;
}
