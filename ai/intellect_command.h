#pragma once
// IntellectCommand: one task of a computer player that owns a group of the player's units. A
// unit names its command through its command index: 0-3 a standing command of its base, 4-99
// a dynamic slot of the owner's Intellect. Every think round the command's statistics are
// rebuilt from the units that name it; the kinds override the operations below.
#include <cstddef>
#include <cstdint>

#include "data/queued_command.h"

struct GAME_OBJECT;
namespace kl {
class ByteReader;
class ByteWriter;
}  // namespace kl

namespace kl::ai {

// The kinds, in the factory's order.
enum IntellectCommandType : int32_t {
    kIntellectWait = 0,
    kIntellectBuilding = 1,
    kIntellectGuard = 2,
    kIntellectCreate = 3,
    kIntellectAttach = 4,
    kIntellectAttack = 5,
    kIntellectSiege = 6,
    kIntellectSpy = 7,
    kIntellectDetect = 8,
    kIntellectDiversionTarget = 9,
    kIntellectDiversionMagic = 10,
    kIntellectDiversionAttack = 11,
    kIntellectProtect = 12,
    kIntellectPoint = 13,
    kIntellectStore = 14,
};
constexpr int32_t kIntellectCommandTypeCount = 15;

// The names of the kinds by type id ("INTELLECT_WAIT" ...); none outside 0-14.
const char* IntellectCommandName(int32_t type_id);

// Bits of the answer to a unit offered by a Wait command.
enum AcceptVerdict : int32_t {
    kAcceptTake = 1,        // the unit joins the asking command
    kAcceptLeaveBase = 2,   // with kAcceptTake: the unit leaves its base
    kAcceptNoMore = 4,      // the asking command wants no more units
};

// The mode IssueIntellectOrder hands to IssueCommand: 2 appends the order, 0 replaces what the
// unit does. GetUnitOrder sets it before it asks the command.
extern int32_t AI_ORDER_MODE;

// The base state's size in a saved game; each kind writes its own fields after it.
constexpr size_t kCommandBaseStateSize = 89;
// An empty box after a reset; the box of a command never reset.
constexpr int32_t kEmptyBoxLow = 1000000, kEmptyBoxHigh = -1000000;
constexpr int32_t kUnsetBox = -1000;

class IntellectCommand {
public:
    IntellectCommand(int32_t type_id, int32_t slot);
    IntellectCommand(const IntellectCommand&) = delete;
    IntellectCommand& operator=(const IntellectCommand&) = delete;

    // The operations in the order every kind has them.
    virtual ~IntellectCommand() = default;
    virtual bool Read(kl::ByteReader& in);
    virtual void Write(kl::ByteWriter& out) const;
    virtual void ResetStatistics();
    virtual void ClearTargets() {}
    virtual void CopySettings(const IntellectCommand& other) { (void)other; }
    virtual void AccountUnit(GAME_OBJECT& unit) { (void)unit; }
    virtual void GiveOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) {
        (void)unit;
        (void)order;
    }
    virtual bool Think() { return hasUnits != 0; }
    virtual int32_t FreeTargetSlot() { return -1; }
    virtual int32_t AcceptUnit(GAME_OBJECT& unit) {
        (void)unit;
        return kAcceptNoMore;
    }
    virtual bool IsComplex() const { return false; }
    virtual bool IsScouting() const { return false; }
    virtual bool AcceptsHelpers() const { return true; }
    virtual bool AcceptsSpecialHelpers() const { return true; }
    virtual bool IsAssault() const { return false; }

    // Widens the box by the unit's footprint (static objects of class word 5 stay out).
    void AddToBox(const GAME_OBJECT& unit);
    // Counts the unit into this round's statistics; answers the command.
    IntellectCommand& CountUnit(GAME_OBJECT& unit);
    // Thinks once; a command whose think answers false goes inactive and lets its units go.
    static void RunThink(IntellectCommand& command);

    uint8_t active = 1;
    int32_t owner = 0;
    int32_t slot = -1;
    int32_t typeId = 0;
    uint8_t hasUnits = 0;
    uint8_t aboveReference = 0;
    int32_t units = 0;
    int32_t unitsWithFlagA = 0;
    int32_t transports = 0;
    int32_t workersInGroups = 0;
    int32_t workersOutsideGroups = 0;
    int32_t combatUnits = 0;
    int32_t groundCombatUnits = 0;
    int32_t otherCombatUnits = 0;
    int32_t carriedUnits = 0;
    int32_t lifeSum = 0;
    int32_t reservedA = 0;
    int32_t reservedB = 0;
    int32_t defenceSum = 0;
    int32_t boxMinX = kUnsetBox, boxMaxX = kUnsetBox, boxMinY = kUnsetBox, boxMaxY = kUnsetBox;
    int32_t reservedC = 0;
    uint8_t allAirborne = 0;
    uint8_t airborneCombat = 0;
};

}  // namespace kl::ai
