#pragma once
// A pointer the computer players keep from one tick to a later one, with the creation tick of
// the object it named: once the slot is freed and handed to a newcomer (pool slots come back
// within two ticks) the link names nothing, as the simulation's own links do.
#include <cstdint>

#include "sim/game_object.h"

namespace kl {
class ByteReader;
}  // namespace kl

namespace kl::ai {

struct OBJECT_LINK {
    GAME_OBJECT* object = nullptr;
    int32_t tick = 0;

    GAME_OBJECT* Get() const { return LinkStillAims(object, tick) ? object : nullptr; }
    void Set(GAME_OBJECT* target) {
        object = target;
        tick = target != nullptr ? target->creationTick : 0;
    }
    void Clear() { Set(nullptr); }
};

// A reference as WriteObjectRef wrote it, read against the pools already in place: false for
// a pool or slot at or above the pool's used count; a slot not in use reads as none.
bool ReadAiObjectRef(kl::ByteReader& in, OBJECT_LINK& link);

}  // namespace kl::ai
