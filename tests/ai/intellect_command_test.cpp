/*
 * Checks the commands that hold a computer player's units: the answers of the kinds the factory
 * makes, the statistics gathered from counted units, the release of units when a command ends, and
 * the base part of the saved record. Units point to their command by slot number through
 * aiCommand, and the command keeps just a count of them, so several tests set that count by hand
 * to see what follows from it. The statistics tests go from a reset to counting single units and
 * then to the totals. The record tests write a filled guard command and read it into a fresh one.
 */
#include "ai/intellect_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "ai/intellect_commands.h"
#include "engine/base/byte_io.h"
#include "intellect_fixture.h"

namespace kl::test {
namespace {

using ai::IntellectCommand;
using ai::IntellectCommandComplex;

// The kinds' constant answers: complex, scouting, helpers, special helpers, assault, and the
// detector wish of the staged kinds (-1 for the simple ones, which have no such operation).
struct KindCase {
    // The id is both the argument of the factory and the value expected in typeId.
    int32_t id;
    const char* name;
    bool complex, scouting, helpers, special, assault;
    int detector;
};
// The detector column goes with the complex column: rows with complex true hold 0 or 1, the others
// -1. A new kind needs a row here, because the number of distinct names is compared with
// kIntellectCommandTypeCount below.
constexpr KindCase kKinds[] = {
    {0, "INTELLECT_WAIT", false, false, true, true, false, -1},
    {1, "INTELLECT_BUILDING", false, false, true, true, false, -1},
    {2, "INTELLECT_GUARD", false, false, true, true, false, -1},
    {3, "INTELLECT_CREATE", false, false, true, true, false, -1},
    {4, "INTELLECT_ATTACH", true, false, true, true, false, 0},
    {5, "INTELLECT_ATTACK", true, false, true, false, true, 1},
    {6, "INTELLECT_SIEGE", true, false, true, false, true, 1},
    {7, "INTELLECT_SPY", false, true, false, true, false, -1},
    {8, "INTELLECT_DETECT", false, true, false, true, false, -1},
    {9, "INTELLECT_DIVERSION_TARGET", true, false, true, false, false, 0},
    {10, "INTELLECT_DIVERSION_MAGIC", true, false, false, true, false, 0},
    {11, "INTELLECT_DIVERSION_ATTACK", true, false, true, false, false, 0},
    {12, "INTELLECT_PROTECT", true, false, true, false, false, 1},
    {13, "INTELLECT_POINT", true, false, true, true, false, 0},
    {14, "INTELLECT_STORE", true, false, true, true, false, 0},
};

TEST_F(IntellectTest, EveryKindHasItsTypeIdNameAndConstantAnswers) {
    std::set<std::string> names;
    for (const KindCase& k : kKinds) {
        const auto command = ai::MakeIntellectCommand(k.id, 6);
        // ASSERT ends the test here, as the lines below would go through a null pointer.
        ASSERT_NE(command, nullptr) << k.id;
        EXPECT_EQ(command->typeId, k.id);
        EXPECT_EQ(command->slot, 6);
        ASSERT_NE(ai::IntellectCommandName(k.id), nullptr);
        EXPECT_STREQ(ai::IntellectCommandName(k.id), k.name);
        names.insert(k.name);
        EXPECT_EQ(command->IsComplex(), k.complex) << k.name;
        EXPECT_EQ(command->IsScouting(), k.scouting) << k.name;
        EXPECT_EQ(command->AcceptsHelpers(), k.helpers) << k.name;
        EXPECT_EQ(command->AcceptsSpecialHelpers(), k.special) << k.name;
        EXPECT_EQ(command->IsAssault(), k.assault) << k.name;
        const auto* staged = dynamic_cast<const IntellectCommandComplex*>(command.get());
        // The detector value is used twice. -1 demands that the cast to the staged class fails; 0
        // or 1 demands that it succeeds, and then 1 means the kind wants a detector.
        // INTELLECT_ATTACH with 0 must therefore be staged and answer false, INTELLECT_ATTACK with
        // 1 staged and answer true.
        EXPECT_EQ(staged != nullptr, k.detector >= 0) << k.name;
        if (staged) {
            EXPECT_EQ(staged->WantsDetector(), k.detector == 1) << k.name;
        }
        EXPECT_EQ(command->active, 1);
        EXPECT_EQ(command->boxMinX, ai::kUnsetBox);
        // Only the Wait kinds keep target slots; a new one has them all free.
        EXPECT_EQ(command->FreeTargetSlot(), k.id <= 1 ? 0 : -1) << k.name;
    }
    // The set drops duplicates, so equal sizes show both that no two kinds share a name and that
    // the table has as many rows as there are kinds.
    EXPECT_EQ(names.size(), static_cast<size_t>(ai::kIntellectCommandTypeCount));
    // The ids run from 0 to 14. 15 is the first one past the end and -1 the first one below, and
    // both give null instead of a default kind.
    EXPECT_EQ(ai::MakeIntellectCommand(15, 4), nullptr);
    EXPECT_EQ(ai::IntellectCommandName(-1), nullptr);
    // Standing and simple kinds answer the base verdict: refuse and stop offering.
    GAME_OBJECT& unit = *Unit(kGatherer, 0, -1);
    for (int32_t id : {0, 1, 2, 7, 8}) EXPECT_EQ(ai::MakeIntellectCommand(id, 4)->AcceptUnit(unit), ai::kAcceptNoMore);
}

TEST_F(IntellectTest, AResetCommandWithoutUnitsKeepsTheEmptyBox) {
    ai::Intellect& owner = MakeIntellect(0);
    ScriptedCommand& command = Script(owner, 4, true);
    command.units = 3;
    command.airborneCombat = 1;
    command.reservedC = 15;
    command.ResetStatistics();
    EXPECT_EQ(command.units, 0);
    EXPECT_EQ(command.airborneCombat, 0);
    // The flag starts at 1 and counting a unit can clear it, so a command without units reports
    // that all of them are airborne. Code that reads it has to look at the unit count as well.
    EXPECT_EQ(command.allAirborne, 1);
    EXPECT_EQ(command.reservedC, 15) << "kept over rounds";
    // The empty box is inside out: the low limits start far above and the high limits far below
    // any map position. The first object added then replaces all four by plain comparison, without
    // a special case for an empty box.
    EXPECT_EQ(command.boxMinX, 1000000);
    EXPECT_EQ(command.boxMaxX, -1000000);
    EXPECT_EQ(command.boxMinY, 1000000);
    EXPECT_EQ(command.boxMaxY, -1000000);

    GAME_OBJECT* store = Unit(kStore, 0, 4, 10, 12);
    // The store stands at x 10 but pushes boxMaxX to 11, so its extent counts and not just its
    // position. The worker at (2, 20) then supplies the low x and the high y, while the low y of
    // 12 stays from the store.
    command.AddToBox(*store);
    command.AddToBox(*Unit(kGatherer, 0, 4, 2, 20));
    EXPECT_EQ(command.boxMinX, 2);
    EXPECT_EQ(command.boxMaxX, 11);
    EXPECT_EQ(command.boxMinY, 12);
    EXPECT_EQ(command.boxMaxY, 20);
}

TEST_F(IntellectTest, AStaticObjectClearsAllAirborneAndJoinsItsBaseListOnly) {
    ai::Intellect& owner = MakeIntellect(0);
    ScriptedCommand& command = Script(owner, 4, true);
    const int32_t base = ai::AddIntellectBase(owner.bases, 0, 0);
    // The store's type gets an attack and the gathering flag, so that it would be counted as a
    // fighter or worker if the test for static objects did not come first.
    types_.types[kStore].hasAttack = 1;
    types_.types[kStore].gathersResources = 1;
    GAME_OBJECT* store = Unit(kStore, 0, 4);
    store->aiBase = static_cast<uint16_t>(base);
    // Life and defence are set to nonzero values so that the zero sums below prove the store was
    // left out of them.
    store->maxHitPoints = 500;
    store->defence = 9;

    command.CountUnit(*store);
    EXPECT_EQ(command.units, 1);
    EXPECT_EQ(command.hasUnits, 1);
    EXPECT_EQ(command.allAirborne, 0);
    EXPECT_EQ(command.combatUnits + command.workersInGroups + command.workersOutsideGroups, 0);
    EXPECT_EQ(command.lifeSum + command.defenceSum, 0);
    const ai::INTELLECT_BASE& record = *owner.bases.At(base);
    // The store goes to the list of the base named by its aiBase, which is why the base must exist
    // before the unit is counted.
    ASSERT_EQ(record.staticObjects.count, 1);
    EXPECT_EQ(record.staticObjects.At(0), store);
}

TEST_F(IntellectTest, MobileUnitsAreCountedByKind) {
    ai::Intellect& owner = MakeIntellect(1);
    ScriptedCommand& command = Script(owner, 4, true);
    types_.types[kFlyer].optB6.base = 4;  // carries passengers: a transport
    // The upgrade is what the owner's entry has above the base value: 4 - 1 = 3 for player 1.
    // Added to the flyer's own defence of 5 it gives the 8 expected in defenceSum.
    types_.types[kFlyer].optA9.base = 1;
    types_.types[kFlyer].optA9.player[1] = 4;

    GAME_OBJECT* grouped = Unit(kGatherer, 1, 4);
    // Group 0 is a real group, so this worker counts as grouped, while the next one keeps the
    // group value of a new unit.
    grouped->aiGroup = 0;
    grouped->maxHitPoints = 30;
    GAME_OBJECT* loose = Unit(kGatherer, 1, 4);
    loose->maxHitPoints = 30;
    loose->defence = 2;
    command.CountUnit(*grouped);
    command.CountUnit(*loose);
    EXPECT_EQ(command.workersInGroups, 1);
    EXPECT_EQ(command.workersOutsideGroups, 1);
    EXPECT_EQ(command.allAirborne, 0) << "uncarried ground units";

    // Without this reset the two walking workers would still be in the totals, and allAirborne,
    // once cleared, would stay 0.
    command.ResetStatistics();
    GAME_OBJECT* flying = Unit(kFlyer, 1, 4);
    flying->height = 20;
    flying->maxHitPoints = 80;
    flying->defence = 5;
    GAME_OBJECT* aboard = Unit(kGatherer, 1, 4);
    // The parent makes the worker a carried unit. It adds to carriedUnits and, though it cannot
    // fly itself, leaves allAirborne set.
    aboard->parent = flying;
    command.CountUnit(*flying);
    command.CountUnit(*aboard);
    EXPECT_EQ(command.units, 2);
    EXPECT_EQ(command.combatUnits, 1);
    EXPECT_EQ(command.otherCombatUnits, 1);
    EXPECT_EQ(command.groundCombatUnits, 0);
    EXPECT_EQ(command.transports, 1);
    EXPECT_EQ(command.airborneCombat, 1);
    EXPECT_EQ(command.carriedUnits, 1);
    EXPECT_EQ(command.allAirborne, 1) << "a flyer and a carried unit";
    EXPECT_EQ(command.lifeSum, 80);
    EXPECT_EQ(command.defenceSum, 5 + 3) << "defence plus the owner's upgrade";

    // Type flags are read at the moment of counting. The same worker that was counted as a worker
    // above now counts as ground combat, on top of the flyer's totals.
    types_.types[kGatherer].hasAttack = 1;
    command.CountUnit(*loose);
    EXPECT_EQ(command.groundCombatUnits, 1);
}

TEST_F(IntellectTest, RunThinkReleasesAtMostTheCountedUnits) {
    ai::Intellect& owner = MakeIntellect(0);
    // Script resets the statistics, so units is 0 here although a worker names the slot. The
    // release goes by the count from the last accounting, not by a fresh search for members.
    ScriptedCommand& none = Script(owner, 4, false);
    GAME_OBJECT* bystander = Unit(kGatherer, 0, 4);
    IntellectCommand::RunThink(none);
    EXPECT_EQ(none.active, 0);
    EXPECT_EQ(bystander->aiCommand, 4) << "counted none: releases nobody";

    ScriptedCommand& three = Script(owner, 5, false);
    // The dying unit and the one of player 1 name slot 5 too. Neither may be released, nor may
    // they use up the three releases.
    GAME_OBJECT* dying = Unit(kGatherer, 0, 5);
    dying->dyingTicks = 1;
    GAME_OBJECT* foreign = Unit(kGatherer, 1, 5);
    GAME_OBJECT* mine[5];
    for (GAME_OBJECT*& unit : mine) {
        unit = Unit(kGatherer, 0, 5);
        unit->aiBase = 0;
    }
    // Five live units name the slot but the count says three, so three lose their command and base
    // and two keep both. Which three they are is not checked.
    three.units = 3;
    IntellectCommand::RunThink(three);
    EXPECT_EQ(three.active, 0);
    int released = 0;
    for (GAME_OBJECT* unit : mine) {
        if (unit->aiCommand != -1) continue;
        ++released;
        EXPECT_EQ(unit->aiBase, ai::kNoBaseIndex);
    }
    EXPECT_EQ(released, 3);
    EXPECT_EQ(dying->aiCommand, 5);
    EXPECT_EQ(foreign->aiCommand, 5);

    // A think round that answers true leaves the command active, and nothing is released.
    ScriptedCommand& keeps = Script(owner, 6, true);
    IntellectCommand::RunThink(keeps);
    EXPECT_EQ(keeps.active, 1);
}

TEST_F(IntellectTest, AStandingCommandThatEndsReleasesNobody) {
    ai::Intellect& owner = MakeIntellect(0);
    GAME_OBJECT* stray = Unit(kGatherer, 0, -1);
    stray->aiBase = 0;
    // Made directly and not through Script, which would use the slot -1 as an index into the
    // command table.
    ScriptedCommand standing(-1, false);
    standing.owner = 0;
    // The count of 2 would permit releases. Slot -1 is also what units without a command carry in
    // aiCommand, so a search for members would take the stray unit for one of them and clear its
    // base.
    standing.units = 2;
    IntellectCommand::RunThink(standing);
    EXPECT_EQ(standing.active, 0);
    EXPECT_EQ(stray->aiBase, 0) << "units without command keep their base";
    (void)owner;
}

// Gives the 18 counters different values, from 100 in units to 117 in reservedC, so that two
// fields swapped in the record would show. The owner 5 is in the valid range, which Read checks,
// and active is 0 because a new command has 1.
IntellectCommand& Filled(IntellectCommand& c) {
    c.active = 0;
    c.owner = 5;
    c.hasUnits = 1;
    c.aboveReference = 1;
    int32_t value = 100;
    for (int32_t* f : {&c.units, &c.unitsWithFlagA, &c.transports, &c.workersInGroups, &c.workersOutsideGroups,
                       &c.combatUnits, &c.groundCombatUnits, &c.otherCombatUnits, &c.carriedUnits, &c.lifeSum,
                       &c.reservedA, &c.reservedB, &c.defenceSum, &c.boxMinX, &c.boxMaxX, &c.boxMinY, &c.boxMaxY,
                       &c.reservedC})
        *f = value++;
    c.allAirborne = 1;
    c.airborneCombat = 1;
    return c;
}

TEST_F(IntellectTest, BaseStateRoundTripsInEightyNineBytes) {
    ai::IntellectCommandGuard saved(12);
    kl::ByteWriter out;
    Filled(saved).Write(out);
    const std::vector<uint8_t>& bytes = out.bytes();
    // 89 bytes are 5 one-byte flags and 21 four-byte numbers: owner, slot, type id and the 18
    // counters.
    ASSERT_EQ(bytes.size(), ai::kCommandBaseStateSize);
    // Fixed offsets: owner at 1, slot at 5, type id at 9, units at 15, reserved C at 83.
    const auto i32 = [&](size_t at) {
        int32_t v;
        // The offsets are odd, so the number is copied out and not read through an int32_t
        // pointer.
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(i32(1), 5);
    EXPECT_EQ(i32(5), 12);
    EXPECT_EQ(i32(9), ai::kIntellectGuard);
    EXPECT_EQ(i32(15), 100);
    // reservedC is the last of the 18 counters: 15 + 17 * 4 = 83, holding 100 + 17 = 117. Two flag
    // bytes follow it.
    EXPECT_EQ(i32(83), 117);
    EXPECT_EQ(bytes[87], 1);

    // The reader needs the same slot and kind as the writer, since a record of another slot or
    // kind is refused.
    ai::IntellectCommandGuard read(12);
    kl::ByteReader in(bytes);
    ASSERT_TRUE(read.Read(in));
    kl::ByteWriter again;
    read.Write(again);
    // Comparing the rewritten bytes covers all saved fields at once, without a list here that
    // would have to be kept up to date.
    EXPECT_EQ(again.bytes(), bytes);
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(IntellectTest, BaseStateRefusesShortAndMismatchedRecords) {
    ai::IntellectCommandGuard saved(12);
    kl::ByteWriter out;
    Filled(saved).Write(out);
    const std::vector<uint8_t> good = out.bytes();
    // Length is how many bytes of the good record are kept. A patchAt of 0 means no patch, which
    // works because no case needs to change offset 0; the others write value over the owner at 1,
    // the slot at 5 or the type id at 9.
    struct Case {
        const char* name;
        size_t length;
        size_t patchAt;
        int32_t value;
    } const cases[] = {
        {"empty", 0, 0, 0},
        {"cut in the counters", 40, 0, 0},
        {"last byte missing", 88, 0, 0},
        {"owner out of range", 89, 1, 8},
        {"negative owner", 89, 1, -1},
        {"another slot", 89, 5, 13},
        {"another kind", 89, 9, ai::kIntellectWait},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.length));
        if (c.patchAt != 0) std::memcpy(bytes.data() + c.patchAt, &c.value, 4);
        ai::IntellectCommandGuard read(12);
        kl::ByteReader in(bytes);
        EXPECT_FALSE(read.Read(in)) << c.name;
        // 1 and 0 are the values of a new command, while the good record holds active 0 and owner
        // 5. A Read that stored fields before it had checked the whole record would show here.
        EXPECT_EQ(read.active, 1) << c.name << ": not taken over";
        EXPECT_EQ(read.owner, 0) << c.name;
    }
}

}  // namespace
}  // namespace kl::test
