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
