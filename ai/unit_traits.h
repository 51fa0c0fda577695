#pragma once
// What the computer players read of a unit and its type, in one place. The type file has no
// field of the computer players' own for several of these; each answer says where it comes
// from, or that no field holds it and what a type without it answers.
#include <cstdint>

#include "data/object_type.h"
#include "sim/game_object.h"
#include "sim/object_passes.h"
#include "sim/type_flags.h"

namespace kl::ai {

// Takes orders (the type's commanded flag).
inline bool IsControllableType(const OBJECT_TYPE* type) { return IsCommandedType(type); }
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

}  // namespace kl::ai
