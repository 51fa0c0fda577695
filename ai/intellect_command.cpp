/*
 * Keeps the state that every kind of command shares: the unit statistics, their form in a saved
 * game and the release of units when a command ends. A round starts with ResetStatistics, then
 * CountUnit and AddToBox take in the units one by one, and RunThink follows, since it relies on
 * the finished totals. When Think answers false the command goes inactive, and a dynamic one also
 * takes its number off its units. Read and Write walk one shared field list, so the counters keep
 * the same order in both directions.
 */
#include "ai/intellect_command.h"

#include <algorithm>
#include <array>

#include "ai/intellect.h"
#include "ai/unit_traits.h"
#include "engine/base/byte_io.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"

namespace kl::ai {

int32_t AI_ORDER_MODE = 2;

namespace {

// Indexed by type id, so the order must stay that of IntellectCommandType.
constexpr const char* kCommandNames[kIntellectCommandTypeCount] = {
    "INTELLECT_WAIT",
    "INTELLECT_BUILDING",
    "INTELLECT_GUARD",
    "INTELLECT_CREATE",
    "INTELLECT_ATTACH",
    "INTELLECT_ATTACK",
    "INTELLECT_SIEGE",
    "INTELLECT_SPY",
    "INTELLECT_DETECT",
    "INTELLECT_DIVERSION_TARGET",
    "INTELLECT_DIVERSION_MAGIC",
    "INTELLECT_DIVERSION_ATTACK",
    "INTELLECT_PROTECT",
    "INTELLECT_POINT",
    "INTELLECT_STORE",
};

// The eighteen counters and box fields of the base state, in file order.
template <typename Command>
auto CounterFields(Command& c) {
    // A field's position here is its position in the file, so moving one changes the format. The
    // eighteen take 18 * 4 = 72 bytes; with the 17 bytes around them that makes the 89 of
    // kCommandBaseStateSize. A const command yields const pointers, which lets Write use the same
    // list.
    return std::array{&c.units,        &c.unitsWithFlagA, &c.transports,     &c.workersInGroups,
                      &c.workersOutsideGroups, &c.combatUnits, &c.groundCombatUnits, &c.otherCombatUnits,
                      &c.carriedUnits, &c.lifeSum,        &c.reservedA,      &c.reservedB,
                      &c.defenceSum,   &c.boxMinX,        &c.boxMaxX,        &c.boxMinY,
                      &c.boxMaxY,      &c.reservedC};
}

}  // namespace

const char* IntellectCommandName(int32_t type_id) {
    return type_id >= 0 && type_id < kIntellectCommandTypeCount ? kCommandNames[type_id] : nullptr;
}

IntellectCommand::IntellectCommand(int32_t type_id, int32_t slot_index) : slot(slot_index), typeId(type_id) {}

// Everything goes into locals first, so a refused record leaves the base state as it was.
bool IntellectCommand::Read(kl::ByteReader& in) {
    const uint8_t read_active = in.U8();
    const int32_t read_owner = in.I32();
    const int32_t read_slot = in.I32();
    const int32_t read_type = in.I32();
    const uint8_t read_has_units = in.U8();
    const uint8_t read_above = in.U8();
    std::array<int32_t, 18> counters{};
    for (int32_t& value : counters) value = in.I32();
    const uint8_t read_all_airborne = in.U8();
    const uint8_t read_airborne_combat = in.U8();
    // The kind and the slot were chosen when the command was made for the file; a record that
    // names others would release or order units it does not hold.
    if (!in.ok() || read_owner < 0 || read_owner >= kPlayerCount || read_type != typeId || read_slot != slot)
        return false;
    active = read_active;
    owner = read_owner;
    hasUnits = read_has_units;
    aboveReference = read_above;
    auto fields = CounterFields(*this);
    for (size_t i = 0; i < fields.size(); ++i) *fields[i] = counters[i];
    allAirborne = read_all_airborne;
    airborneCombat = read_airborne_combat;
    return true;
}

void IntellectCommand::Write(kl::ByteWriter& out) const {
    out.U8(active);
    out.I32(owner);
    out.I32(slot);
    out.I32(typeId);
    out.U8(hasUnits);
    out.U8(aboveReference);
    for (const int32_t* field : CounterFields(*this)) out.I32(*field);
    out.U8(allAirborne);
    out.U8(airborneCombat);
}

void IntellectCommand::ResetStatistics() {
    hasUnits = aboveReference = 0;
    units = unitsWithFlagA = transports = workersInGroups = workersOutsideGroups = 0;
    combatUnits = groundCombatUnits = otherCombatUnits = carriedUnits = 0;
    lifeSum = reservedA = reservedB = defenceSum = 0;
    airborneCombat = 0;
    // Starts true and is cleared by the first unit that speaks against it, so a round without
    // units ends with 1.
    allAirborne = 1;
    // The low bounds start high and the high bounds low, so the first unit replaces both. From the
    // unset -1000 a minimum could not rise to a real cell.
    boxMinX = boxMinY = kEmptyBoxLow;
    boxMaxX = boxMaxY = kEmptyBoxHigh;
}

void IntellectCommand::AddToBox(const GAME_OBJECT& unit) {
    if (unit.type == nullptr) return;
    if (IsStaticType(*unit.type) && IsLeftOutOfBox(*unit.type)) return;
    boxMinX = std::min<int32_t>(boxMinX, unit.cellX);
    // The box includes its last cell: a unit at cellX 10 with a footprint 3 wide reaches 10 + 3 -
    // 1 = 12.
    boxMaxX = std::max<int32_t>(boxMaxX, unit.cellX + unit.type->footprintWidth - 1);
    boxMinY = std::min<int32_t>(boxMinY, unit.cellY);
    boxMaxY = std::max<int32_t>(boxMaxY, unit.cellY + unit.type->footprintHeight - 1);
}

// A unit without a type counts in units and hasUnits and nowhere else. The box is left to
// AddToBox.
IntellectCommand& IntellectCommand::CountUnit(GAME_OBJECT& unit) {
    ++units;
    hasUnits = 1;
    if (unit.type == nullptr) return *this;
    const OBJECT_TYPE& type = *unit.type;
    if (IsStaticType(type)) {
        allAirborne = 0;
        // The main object stands off the map: no building of any base.
        if (Intellect* intellect = IntellectOf(unit.owner); intellect != nullptr && !IsOffMapType(type))
            if (INTELLECT_BASE* base = intellect->Base(BaseIndexOf(unit))) base->staticObjects.Append(&unit);
        // Static objects stay out of the life, defence, worker and combat sums below.
        return *this;
    }
    lifeSum += unit.maxHitPoints;
    defenceSum += unit.defence + DefenceUpgrade(type, unit.owner);
    if (HasFlagA(type)) ++unitsWithFlagA;
    if (IsTransportType(type)) ++transports;
    if (IsWorkerType(type)) {
        if (GroupIndexOf(unit) != -1)
            ++workersInGroups;
        else
            ++workersOutsideGroups;
    }
    if (IsCombatType(type)) {
        ++combatUnits;
        if (type.moveClass == kGroundMoveClass)
            ++groundCombatUnits;
        else
            ++otherCombatUnits;
        if (IsInTheAir(unit)) airborneCombat = 1;
        if (IsAboveReferenceRank(type, unit.owner)) aboveReference = 1;
    }
    // A carried unit does not clear allAirborne, even if it moves on the ground itself.
    if (IsCarried(unit))
        ++carriedUnits;
    else if (type.moveClass != kAirMoveClass)
        allAirborne = 0;
    return *this;
}

void IntellectCommand::RunThink(IntellectCommand& command) {
    if (command.Think()) return;
    command.active = 0;
    // A standing command's units name their base's command number, not the slot -1 that units
    // without any command carry: it lets nobody go.
    if (command.slot < kFirstDynamicSlot) return;
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return;
    // The scan can stop once as many units are released as the last count found.
    int32_t left = command.units;
    const int32_t end = std::clamp(pool->count, 0, pool->capacity);
    for (int32_t i = 0; i < end && left > 0; ++i) {
        GAME_OBJECT& object = (*pool)[i];
        // The owner is compared as well because slot numbers are per player: two players can each
        // have a command in slot 7.
        if (!IsLiveObject(&object) || object.owner != command.owner || object.aiCommand != command.slot) continue;
        object.aiCommand = -1;
        object.aiBase = kNoBaseIndex;
        --left;
    }
}

}  // namespace kl::ai
