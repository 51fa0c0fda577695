#pragma once
// Values derived from an object type: the per-player copies that research raises, movement
// timing, status-bar geometry, the small queries the simulation, the view and the computer
// players ask of a type, and the type states of a saved game.
#include <cstdint>
#include <functional>
#include <limits>

#include "data/object_type.h"
#include "data/simulation_hooks.h"
#include "engine/base/byte_io.h"

struct BUILD_PLAN;

// Puts the per-player values of players 0 to 7 back to the base values (bonuses to 0) and
// recomputes every player's movement timing and sight mask.
void ResetObjectTypePlayerValues(OBJECT_TYPE& type);
// One player's movement timing from the move animation and the player's speed (optC6).
void ComputeMoveTiming(OBJECT_TYPE& type, int player);
// One player's movement timing of a projectile: one step a cell.
void SetDefaultMoveTiming(OBJECT_TYPE& type, int player);
// The bars from the type's selection ellipse in the start-up ellipse cache.
void ComputeStatusBarGeometry(OBJECT_TYPE& type);

int GetWeaponRadius(const OBJECT_TYPE_LIST& list, const kl::ObjectRef& object, const EFFECT_ENTRY& weapon);
int GetAttackPower(const OBJECT_TYPE_LIST& list, const kl::ObjectRef& object, const EFFECT_ENTRY& weapon);
// The largest weapon radius over the record's first (ground) or second (air) weapon list; 0
// for an empty list.
int GetMaxWeaponRadius(const OBJECT_TYPE_LIST& list, const EFFECT_RECORD& record, const kl::ObjectRef& object);
int GetMaxSecondWeaponRadius(const OBJECT_TYPE_LIST& list, const EFFECT_RECORD& record, const kl::ObjectRef& object);

// Whether objects of the type go to the pool of passive objects; never in the editor.
bool IsPassiveObjectType(const OBJECT_TYPE& type, bool editor);
int GetAiPriority(const OBJECT_TYPE& type);
bool IsPlayerSpecialBuilding(const OBJECT_TYPE& type, int player);

// The abilities of a type, for the cursor over a target.
enum TypeLinkBit : uint32_t {
    kLinkWood = 0x001,
    kLinkStone = 0x002,
    kLinkMineral1 = 0x004,
    kLinkMineral2 = 0x008,
    kLinkAttackGround = 0x010,
    kLinkAttackAir = 0x020,
    kLinkRepair = 0x040,
    kLinkLanding = 0x100,
    kLinkMove = 0x200,
};
uint32_t GetTypeLinkMask(const OBJECT_TYPE& type);

// The direction frame (with the mirror bit 0x80) of the type's flight pictures for the vector
// from the reference point to (x, y).
uint8_t GetFacingIndex(const OBJECT_TYPE& type, int32_t reference_x, int32_t reference_y, int32_t x, int32_t y);

// What FindBuildPosition asks of the map and of the simulation, which sit above the type
// database; they fill it at start-up (map/ the placement test and the ring check). Until then
// every site is refused.
struct BUILD_SITE_HOOKS {
    // The type by its index; none by default.
    std::function<const OBJECT_TYPE*(int type)> typeOf = [](int) -> const OBJECT_TYPE* { return nullptr; };
    // The placement test for the type at the cell, without the clearance rule and without regard
    // to what the player has seen, checking reserved cells, units not refusing: 10, 12 or 13.
    std::function<int(int map, int type, int player, int32_t row, int32_t column)> testPlacement =
        [](int, int, int, int32_t, int32_t) { return 12; };
    // Every cell within radius around the type's footprint at the cell (inside the map) is
    // walkable; when not strict, a cell showing a placed building of a type with aiSubclass at
    // most 2 passes too.
    std::function<bool(int map, int type, int32_t row, int32_t column, int radius, bool strict)> ringClear =
        [](int, int, int32_t, int32_t, int, bool) { return false; };
    // The Chebyshev distance between the type's footprint at the cell and the building's.
    std::function<int32_t(int type, int32_t row, int32_t column, const kl::ObjectRef& building)> distanceTo =
        [](int, int32_t, int32_t, const kl::ObjectRef&) { return std::numeric_limits<int32_t>::max(); };
    // Writes the plan's fallback (type, row, column; all -1 clears it).
    std::function<void(BUILD_PLAN& plan, int type, int32_t row, int32_t column)> setFallback =
        [](BUILD_PLAN&, int, int32_t, int32_t) {};
};
BUILD_SITE_HOOKS& GetBuildSiteHooks();
void ResetBuildSiteHooks();

// A build position for a computer player among the candidate cells (row, column pairs), tried in
// order: the first that passes the placement test, keeps its spacing to the player's buildings,
// stands near the required neighbour and has its ring of free cells. True with row and column
// on it (the fallback cleared); false with row and column on the last candidate, the fallback
// then holding the last candidate that failed only for want of the neighbour.
bool FindBuildPosition(int map, int type, int player, const int32_t (*candidates)[2], int candidate_count,
                       const kl::ObjectRef* buildings, int building_count, int32_t& row, int32_t& column,
                       BUILD_PLAN* fallback);

// Refreshes the player's camouflage cost of every type that had none yet (maskCost -1): -2 when
// the type has no camouflage command, -1 while the player cannot use it, else its cost.
void RefreshTypeCommandCache(OBJECT_TYPE_LIST& list, int player);

// The object-type section of a saved game: every type's state in database order.
void WriteObjectTypeStates(kl::ByteWriter& out, const OBJECT_TYPE_LIST& list);
// False when the section is cut short or malformed; the type whose state is not whole, and every
// type after it, keep what they had.
bool ReadObjectTypeStates(kl::ByteReader& in, OBJECT_TYPE_LIST& list);

namespace kl {

// The type of the substitute objects the simulation measures cell targets with.
OBJECT_TYPE& ScratchObjectType();
// Back to the defaults of a type before it is read.
void ResetScratchObjectType();

}  // namespace kl
