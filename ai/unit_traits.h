#pragma once
// What the computer players read of a unit and its type, in one place. The type file has no
// field of the computer players' own for several of these; each answer says where it comes
// from, or that no field holds it and what a type without it answers.
#include <cstdint>
#include <vector>

#include "data/object_type.h"
#include "sim/game_object.h"
#include "sim/object_passes.h"
#include "sim/type_flags.h"

namespace kl::ai {

// Takes orders: the type's commanded flag, as IsCommandedType reads it (asked for every unit
// of a round, so read here in place).
inline bool IsControllableType(const OBJECT_TYPE* type) { return type != nullptr && type->playable != 0; }
// Stands still for good: the simulation's buildings.
inline bool IsStaticType(const OBJECT_TYPE& type) { return type.kind == kObjectBuilding; }
// Has a weapon (the linking pass marks the types with an attack record).
inline bool IsCombatType(const OBJECT_TYPE& type) { return HasWeapon(type); }
// Gathers resources.
inline bool IsWorkerType(const OBJECT_TYPE& type) { return type.gathersResources != 0; }
// An air type that carries passengers.
inline bool IsTransportType(const OBJECT_TYPE& type) { return IsAirClass(type) && type.optB6.base > 0; }
// Flag A (detectors): no type field holds it, so no type has it.
inline bool HasFlagA(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
// The rank byte against the reference rank: no type field holds a rank, so none is above it.
inline bool IsAboveReferenceRank(const OBJECT_TYPE& type, int owner) {
    (void)type;
    (void)owner;
    return false;
}
// The class word that keeps a static object out of a command's box: no type field holds it,
// so every object widens the box.
inline bool IsLeftOutOfBox(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
// Flag B (objects with a standing command of their own) and flag C (attack-move; armed
// towers): no type field holds them, so no type has them.
inline bool HasFlagB(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
inline bool HasFlagC(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
// A type an air transport can carry: one with a passenger size on the ground.
inline bool IsBoardableType(const OBJECT_TYPE& type, int owner) {
    return !IsAirClass(type) && type.kind != kObjectBuilding && type.optA5.At(owner) > 0;
}
// Invisible by nature: no type field holds it, so no type is.
inline bool IsInvisibleByNature(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
// The class word: no type field holds it, so every type has 0 (a preferred scouting target).
inline uint32_t ClassWord(const OBJECT_TYPE& type) {
    (void)type;
    return 0;
}
inline bool IsResearchType(const OBJECT_TYPE& type) { return type.kind == 1; }
// How a production entry is made: no type field holds the method, so every entry is produced
// (method 1) and has no target type.
inline int32_t CreationMethod(const OBJECT_TYPE& type) {
    (void)type;
    return 1;
}
inline int32_t CreationTargetType(const OBJECT_TYPE& type) {
    (void)type;
    return -1;
}
// The unit's type is the producer: no type field holds a parent chain, so only the type itself
// is matched.
inline bool MatchesProducerType(const GAME_OBJECT& unit, int32_t producer) {
    return producer >= 0 && unit.type != nullptr && unit.typeIndex == producer;
}
// What research added to the type's defence bonus for the owner.
inline int32_t DefenceUpgrade(const OBJECT_TYPE& type, int owner) {
    return static_cast<int32_t>(type.optA9.At(owner)) - type.optA9.base;
}
// Ground units move in class 4, air units in class 8.
constexpr uint8_t kGroundMoveClass = 4;
constexpr uint8_t kAirMoveClass = 8;
// In the air: a flyer above the ground.
inline bool IsInTheAir(const GAME_OBJECT& unit) {
    return unit.type != nullptr && IsAirClass(*unit.type) && unit.height > 0;
}
// Sits in a carrier.
inline bool IsCarried(const GAME_OBJECT& unit) { return unit.parent != nullptr; }
// The base index as the computer players use it: -1 none.
constexpr uint16_t kNoBaseIndex = 0xFFFF;
inline int32_t BaseIndexOf(const GAME_OBJECT& unit) { return unit.aiBase == kNoBaseIndex ? -1 : unit.aiBase; }
inline int32_t GroupIndexOf(const GAME_OBJECT& unit) { return unit.aiGroup == kNoBaseIndex ? -1 : unit.aiGroup; }
inline void SetBaseIndex(GAME_OBJECT& unit, int32_t base) {
    unit.aiBase = base < 0 ? kNoBaseIndex : static_cast<uint16_t>(base);
}
inline void SetGroupIndex(GAME_OBJECT& unit, int32_t group) {
    unit.aiGroup = group < 0 ? kNoBaseIndex : static_cast<uint16_t>(group);
}

// Stores: the types whose buildings take in deliveries.
inline bool HasStoreFlags(const OBJECT_TYPE& type) { return IsStoreType(type); }
// The AI class of the linking pass: 0 store, 1 house, 2 outpost, 3 other building, 4 production
// building, 5 tower; -1 none.
inline int32_t AiClass(const OBJECT_TYPE& type) { return type.aiClass; }
// The spacing the linking pass gives a building class (its subclass).
inline int32_t AiSpacing(const OBJECT_TYPE& type) { return type.aiSubclass; }
// A type the bases may have made: produced (method 1) by a type of the database.
inline bool IsBuildableType(const OBJECT_TYPE& type) {
    return type.playable != 0 && type.productionMode == 1 && type.producerType >= 0;
}
// A combat type the base planner asks for as a unit: towers have weapons too, but are built
// on sites, not produced at a base.
inline bool IsCombatUnitType(const OBJECT_TYPE& type) { return IsCombatType(type) && !IsStaticType(type); }
// What exists when a type is made: production (the one creation method the types have) makes
// the type itself.
inline int32_t ProducedTypeOf(int32_t type) { return type; }
// The requirements of a type: its producer, which a base must own complete. No type field
// holds a requirement list.
inline int32_t RequirementOf(const OBJECT_TYPE& type) { return type.producerType; }
// A research made for the computer players' own plans: no type field marks one, so the bases
// pursue every research.
inline bool IsMarkedForComputer(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
// A transport that fills itself from its base: no type field marks one, so none does.
inline bool FillsFromBase(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}

// A race's type lists as the planners read them, from the linking pass's lists of the race's
// side. A list the data has no source for is empty, which switches its planning step off:
// outposts (no type names a linked outpost) and the production buildings (no unit type is
// marked for the production choice) among them.
struct RACE_LISTS {
    int32_t store = -1;   // the first of the store lists
    int32_t worker = -1;  // the race's first wood gatherer
    std::vector<int32_t> armedTowers;     // static attackers (AI class 5 with a weapon)
    std::vector<int32_t> garrisonTowers;  // defence buildings (AI class 5, units go in)
    std::vector<int32_t> outposts;
    int32_t airTransport = -1;  // the first flyer that carries units
};
// The lists of a race (its side number); empty lists without the linked database. Made once
// for the linked database in use.
const RACE_LISTS& RaceListsOf(int32_t race);

}  // namespace kl::ai
