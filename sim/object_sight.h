#pragma once
// An object's sight on the fog grid, applied by the simulation only: added once when the object
// takes its place (a unit when placed, a building when complete), removed once, and always the
// exact record that was added (mask, half-cell origin, own cell class, owner, layer), so that
// removal balances the counters wherever the object stands by then.
#include <cstdint>
#include <functional>

struct GAME_OBJECT;
struct OBJECT_TYPE;
struct SIGHT_MASK;

struct OBJECT_SIGHT_HOOKS {
    OBJECT_SIGHT_HOOKS();
    // The owners (bit p for player p) a type gives no sight to.
    std::function<uint8_t(const OBJECT_TYPE&)> noSightOwners = [](const OBJECT_TYPE&) -> uint8_t { return 0; };
    // The mask an object sees with (by default its type's mask for its owner); none is the
    // empty mask.
    std::function<const SIGHT_MASK*(const GAME_OBJECT&)> maskFor;
};
OBJECT_SIGHT_HOOKS& GetObjectSightHooks();

// The mask a type gives the owner: its own mask for the player, else the shared mask of its
// footprint and the player's range; the footprint alone for an owner without a copy.
const SIGHT_MASK* TypeSightMask(const OBJECT_TYPE& type, int owner);

// Whether the object's owner may see with it at all: not the neutral side, not a masked owner.
bool ObjectGivesSight(const GAME_OBJECT& object);
// Adds the sight and keeps what was added; false (and nothing changed) when it stands already
// or the owner gets none.
bool AddObjectSight(GAME_OBJECT& object);
// Takes exactly what AddObjectSight added; false when nothing stands.
bool RemoveObjectSight(GAME_OBJECT& object);
