/*
 * Tests a map cell for a target that the local player's waiting command accepts. The predicates in
 * the table at the end fetch the ground object, the air unit or both from the cell and put them
 * through an object test; the resource predicate reads the cell's amount instead. Where both
 * levels count, the ground is tried first. The shared TARGET_IN_AIR keeps the level looked at
 * last, so it has to be read before another predicate runs.
 */
#include "view/cursor_predicates.h"

#include "map/map_grid.h"
#include "sim/abilities.h"
#include "sim/carrying.h"
#include "sim/game_object.h"
#include "sim/player_state.h"
#include "sim/route_probes.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "sim/spells.h"
#include "sim/targets.h"
#include "sim/type_flags.h"

uint8_t TARGET_IN_AIR = 0;

namespace {

constexpr int32_t kRepairCommand = 7;
constexpr int32_t kHealCommand = 12;
constexpr int32_t kMagicTransferCommand = 6;
constexpr uint16_t kAmountMask = 0x7FFF;  // bit 15 marks a burning resource

using ObjectTest = bool (*)(const GAME_OBJECT& object);

// The owner counts the local player as an ally (a player's own byte is set).
bool Friendly(const GAME_OBJECT& object) {
    // Owner and LOCAL_PLAYER both index player data, so the range checks come first; an owner
    // without a record is not friendly.
    return object.owner < kPlayerRecordCount && LOCAL_PLAYER >= 0 && LOCAL_PLAYER < kPlayerRecordCount &&
           PLAYERS[object.owner].allied[static_cast<size_t>(LOCAL_PLAYER)] != 0;
}

// Selected and able to give the command itself: it is not its own target.
bool SelectedUser(const GAME_OBJECT& object, int32_t code) {
    return object.selectionSlot != nullptr && CanUseCommand(object, code);
}

bool Damaged(const GAME_OBJECT& object) { return object.hitPoints != object.maxHitPoints; }

GAME_OBJECT* GroundObject(const MAP_CELL& cell) {
    // The amount field is an object number only while kCellOccupied is set; otherwise
    // IsResourceCell reads it as a resource amount.
    return (cell.flags & kCellOccupied) ? ObjectOfNumber(cell.amount) : nullptr;
}
GAME_OBJECT* AirObject(const MAP_CELL& cell) { return cell.air_object != 0 ? ObjectOfNumber(cell.air_object) : nullptr; }

bool RepairTarget(const GAME_OBJECT& o) {
    return IsRepairableType(*o.type) && Friendly(o) && !SelectedUser(o, kRepairCommand) && Damaged(o);
}

bool HealTarget(const GAME_OBJECT& o) {
    return IsHealableType(*o.type) && Friendly(o) && !SelectedUser(o, kHealCommand) && Damaged(o);
}

bool CarrierTarget(const GAME_OBJECT& o) {
    if (!Friendly(o) || CarrierCapacity(*o.type, o.owner) <= 0) return false;
    const SELECTION& selection = PlayerSelection(LOCAL_PLAYER);
    if (selection.kind != kSelectionObjects) return false;
    // One selected object that fits is enough; an empty selection gives false.
    for (int32_t i = 0; i < selection.count; ++i)
        if (selection.items[i] != nullptr && CanCarry(o, *selection.items[i])) return true;
    return false;
}

bool MagicReceiver(const GAME_OBJECT& o) {
    return TakesMagic(*o.type) && Friendly(o) && !SelectedUser(o, kMagicTransferCommand) &&
           o.magic != MagicCapacity(*o.type, o.owner);
}

// The object tests dereference the type unchecked, so objects without one are stopped here.
bool Passes(ObjectTest test, const GAME_OBJECT* object) { return object != nullptr && object->type && test(*object); }

// The ground object first, then the air unit; TARGET_IN_AIR names the one looked at last.
template <ObjectTest Test>
bool TwoLevel(const MAP_CELL& cell) {
    // A ground object that fails does not end the search: with a healthy unit below a damaged
    // flyer, the heal test goes on to the flyer and leaves TARGET_IN_AIR at 1.
    if (cell.flags & kCellOccupied) {
        TARGET_IN_AIR = 0;
        if (Passes(Test, GroundObject(cell))) return true;
    }
    if (cell.air_object != 0) {
        TARGET_IN_AIR = 1;
        return Passes(Test, AirObject(cell));
    }
    return false;
}

bool IsRepairCell(const MAP_CELL& cell) {
    if (!(cell.flags & kCellOccupied)) return false;
    TARGET_IN_AIR = 0;
    return Passes(RepairTarget, GroundObject(cell));
}

bool IsResourceCell(const MAP_CELL& cell) {
    TARGET_IN_AIR = 0;
    // Masking bit 15 makes 0x8000 count as empty, while 0x8005 still holds 5.
    return !(cell.flags & kCellOccupied) && (cell.amount & kAmountMask) != 0;
}

// A unit the local player may pick (invisible ones too for the spell that takes magic away).
bool SpellCandidate(Magic& spell, const GAME_OBJECT* object) {
    return object != nullptr && object->type != nullptr && object->type->kind == kObjectUnit &&
           IsPickable(*object, spell.TakesMagicAway());
}

template <int32_t Code>
bool SpellTarget(const MAP_CELL& cell) {
    Magic* spell = SpellOfCommand(Code);
    if (spell == nullptr) return false;
    if (GAME_OBJECT* ground = GroundObject(cell); ground != nullptr && SpellCandidate(*spell, ground)) {
        TARGET_IN_AIR = 0;
        if (Magic::CanTarget(*spell, *ground)) return true;
    }
    if (GAME_OBJECT* air = AirObject(cell); air != nullptr && SpellCandidate(*spell, air)) {
        TARGET_IN_AIR = 1;
        return Magic::CanTarget(*spell, *air);
    }
    return false;
}

}  // namespace

// Command descriptors store positions in this table, so the order is fixed: spell command c sits
// at c - 37, from 42 at 5 to 50 at 13.
const CursorPredicate CursorPredicates[kCursorPredicateCount] = {
    IsRepairCell,        TwoLevel<HealTarget>, IsResourceCell,      TwoLevel<CarrierTarget>, TwoLevel<MagicReceiver>,
    SpellTarget<42>,     SpellTarget<43>,      SpellTarget<44>,     SpellTarget<45>,         SpellTarget<46>,
    SpellTarget<47>,     SpellTarget<48>,      SpellTarget<49>,     SpellTarget<50>,
};
