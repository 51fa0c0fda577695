/*
 * Checks the simple commands of a computer player: how a Wait offers its units to other commands
 * and hands them over, how a Create picks a worker and orders production, how Spy and Detect use
 * their units, and how the kinds are saved and read. The behaviour tests put commands into the
 * slots of an Intellect, give units a slot number, and drive the commands by hand through
 * ResetStatistics, AcceptUnit, AccountUnit, Think and GiveOrder. Results are read from the
 * command, the unit, the base and the Intellect, which share the totals. Random choices go through
 * RANDOM_STATE and RANDOM_DRAW_SUM, so tests can seed a draw or recover it from the sum. The last
 * two tests work on bare commands and byte buffers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ai/intellect_commands.h"
#include "engine/base/byte_io.h"
#include "intellect_fixture.h"
#include "map/route_areas.h"
#include "sim/sim_random.h"

namespace kl::test {
namespace {

using ai::Intellect;
using ai::IntellectCommandCreate;
using ai::IntellectCommandWait;

// A command that asks a Wait for units and answers every offer with the same verdict.
class AskingCommand : public ai::IntellectCommand {
public:
    AskingCommand(int32_t slot, int32_t verdict) : IntellectCommand(ai::kIntellectAttack, slot), verdict_(verdict) {}
    int32_t AcceptUnit(GAME_OBJECT& unit) override {
        (void)unit;
        // Counting the offers lets a test tell a refused unit from one that was never offered.
        ++offers;
        return verdict_;
    }
    void AccountUnit(GAME_OBJECT& unit) override { CountUnit(unit); }
    int offers = 0;

private:
    int32_t verdict_;
};

// Adds two builders to the intellect fixture: one puts a ready command into a chosen slot, the
// other makes a base that a Wait can find as a destination.
class SimpleCommandTest : public IntellectTest {
protected:
    // Builds a command of the given kind and moves it into the slot, destroying whatever the slot
    // held. The table owns the command, so the returned reference lasts only as long as the
    // command stays there. The slot indexes the table directly and must be within it.
    template <typename Command, typename... Args>
    Command& Put(Intellect& ai, int32_t slot, Args... args) {
        auto command = std::make_unique<Command>(slot, args...);
        command->owner = ai.player;
        // The reset runs after the owner is known, since for a Create it can take the cost from
        // the player's stock. It also wipes round values such as a Create's pickCountdown, so
        // tests preset those after Put.
        command->ResetStatistics();
        Command& ref = *command;
        ai.slots[static_cast<size_t>(slot)] = std::move(command);
        // highestSlot is one past the last slot in use: putting a command into slot 5 makes it 6,
        // and a later Put into slot 4 leaves it alone.
        if (slot >= ai.highestSlot) ai.highestSlot = slot + 1;
        return ref;
    }
    // A base whose box is the cell and which listed a store there last round.
    int32_t BaseAt(Intellect& ai, int32_t x, int32_t y) {
        const int32_t index = ai::AddIntellectBase(ai.bases, ai.player, 0);
        ai::INTELLECT_BASE& base = *ai.bases.items[static_cast<size_t>(index)];
        base.boxMinX = base.boxMaxX = x;
        base.boxMinY = base.boxMaxY = y;
        GAME_OBJECT* store = Add(kStore, static_cast<uint8_t>(ai.player), static_cast<int16_t>(x), static_cast<int16_t>(y));
        store->aiBase = static_cast<uint16_t>(index);
        store->aiCommand = 1;
        base.previousStaticObjects.Append(store);
        return index;
    }
};

// The verdict is read as bits. 1 moves the unit to the asking command, 2 also takes it out of its
// base but works only together with 1, and 4 makes the Wait forget the asker. So 3 joins and
// leaves the base, while 5 joins, keeps the base and clears the target slot.
TEST_F(SimpleCommandTest, WaitOffersItsUnitsAndFollowsTheVerdict) {
    struct Case {
        int32_t verdict;
        bool joins, leavesBase, slotCleared;
    } const cases[] = {
        {0, false, false, false},
        {2, false, false, false},  // bit 2 alone does nothing
        {3, true, true, false},
        {4, false, false, true},
        {5, true, false, true},
    };
    for (const Case& c : cases) {
        Intellect& ai = MakeIntellect(0);
        const int32_t base = ai::AddIntellectBase(ai.bases, 0, 0);
        // The first standing command of a new base is a Wait. The cast is unchecked, so it relies
        // on that order.
        auto& wait = static_cast<IntellectCommandWait&>(*ai.bases.At(base)->standing[0]);
        AskingCommand& asking = Put<AskingCommand>(ai, 6, c.verdict);
        // Only the middle entry is filled, so the Wait has to look past the first one to find its
        // asker.
        wait.targetSlots[1] = 6;
        GAME_OBJECT* unit = Unit(kGatherer, 0, 0);
        unit->aiBase = static_cast<uint16_t>(base);

        // The offer happens inside the accounting: the Wait asks its targets first and counts the
        // unit itself only if nobody takes it.
        wait.AccountUnit(*unit);
        EXPECT_EQ(asking.offers, 1) << c.verdict;
        EXPECT_EQ(unit->aiCommand, c.joins ? 6 : 0) << c.verdict;
        EXPECT_EQ(ai::BaseIndexOf(*unit), c.leavesBase ? -1 : base) << c.verdict;
        EXPECT_EQ(wait.targetSlots[1], c.slotCleared ? -1 : 6) << c.verdict;
        EXPECT_EQ(asking.units, c.joins ? 1 : 0) << c.verdict << ": the new command accounts it at once";
        // Together with the check before, this shows that a unit is counted by exactly one of the
        // two commands, so totals stay right within the round.
        EXPECT_EQ(wait.units, c.joins ? 0 : 1) << c.verdict;
        // Both settle flags must be set exactly when the unit changed command; a refused unit must
        // not have both set.
        EXPECT_EQ(unit->settleFlags[0] == 1 && unit->settleFlags[1] == 1, c.joins) << c.verdict;
    }
}

TEST_F(SimpleCommandTest, WaitForgetsTargetsThatAreGoneOrInactiveAndKeepsTheUnit) {
    Intellect& ai = MakeIntellect(0);
    IntellectCommandWait& wait = Put<IntellectCommandWait>(ai, 5);
    // Verdict 5 would take the unit and clear the slot, so an offer made by mistake would show up
    // in the unit's command as well as in the offer count.
    AskingCommand& sleeping = Put<AskingCommand>(ai, 7, 5);
    sleeping.active = 0;
    // Slot 9 holds no command and slot 7 holds an inactive one. The third entry is free, and
    // FreeTargetSlot therefore answers its index, 2.
    wait.targetSlots = {9, 7, -1};
    EXPECT_EQ(wait.FreeTargetSlot(), 2);
    GAME_OBJECT* unit = Unit(kGatherer, 0, 5);

    wait.AccountUnit(*unit);
    EXPECT_EQ(wait.targetSlots[0], -1);
    EXPECT_EQ(wait.targetSlots[1], -1);
    EXPECT_EQ(sleeping.offers, 0);
    EXPECT_EQ(unit->aiCommand, 5);
    EXPECT_EQ(wait.units, 1);
    EXPECT_EQ(wait.hasUnits, 1);
    // Both stale entries were cleared during accounting, and the lowest free index wins, so the
    // answer moves from 2 to 0.
    EXPECT_EQ(wait.FreeTargetSlot(), 0);
    // The same number three times still fills the table: FreeTargetSlot looks for a free entry and
    // does not merge duplicates.
    wait.targetSlots = {4, 4, 4};
    EXPECT_EQ(wait.FreeTargetSlot(), -1);
    wait.ClearTargets();
    EXPECT_EQ(wait.FreeTargetSlot(), 0);
}

// Accounting in a Wait also feeds totals kept on the Intellect: the population that could be
// carried, and the list of transports free to carry it.
TEST_F(SimpleCommandTest, WaitCountsCarriablePopulationAndFreeTransports) {
    Intellect& ai = MakeIntellect(0);
    IntellectCommandWait& wait = Put<IntellectCommandWait>(ai, 5);
    ai::IntellectCommandBuilding& building = Put<ai::IntellectCommandBuilding>(ai, 6);
    types_.types[kGatherer].hasAttack = 1;
    types_.types[kGatherer].optA5.Fill(3);
    types_.types[kFlyer].optB6.base = 8;
    GAME_OBJECT* soldier = Unit(kGatherer, 0, 5);
    GAME_OBJECT* transport = Unit(kFlyer, 0, 5);
    GAME_OBJECT* hurt = Unit(kFlyer, 0, 5);
    // With 4 of 10 hit points this flyer is counted as a unit but left out of the free transports;
    // the undamaged one of the same type is listed.
    hurt->maxHitPoints = 10;
    hurt->hitPoints = 4;

    for (GAME_OBJECT* unit : {soldier, transport, hurt}) wait.AccountUnit(*unit);
    // Of the three units only the soldier adds to this figure, so the two flyers contribute
    // nothing.
    EXPECT_EQ(ai.carriedPopulation, 2) << "a population cost of 0 counts as 2";
    ASSERT_EQ(ai.freeTransportCount, 1);
    EXPECT_EQ(ai.freeTransports[0].Get(), transport);

    // The Building command counts the unit like a Wait but leaves the carried population as it
    // was, so the total stays at 2 instead of rising to 4.
    building.AccountUnit(*soldier);
    EXPECT_EQ(ai.carriedPopulation, 2) << "only type id 0 counts";
    EXPECT_EQ(building.units, 1);
}

TEST_F(SimpleCommandTest, WaitWithoutReachableBaseDrawsANewCountdownAndKeepsItsUnits) {
    Intellect& ai = MakeIntellect(0);
    IntellectCommandWait& wait = Put<IntellectCommandWait>(ai, 5);
    GAME_OBJECT* unit = Unit(kGatherer, 0, 5);
    wait.AccountUnit(*unit);
    // With a countdown of 1 the next Think reaches zero and tries to hand the units over, which
    // fails here because the player has no base.
    wait.countdown = 1;

    RANDOM_STATE = 77;
    const uint32_t sum = RANDOM_DRAW_SUM;
    EXPECT_TRUE(wait.Think());
    EXPECT_GE(wait.countdown, 60);
    EXPECT_LE(wait.countdown, 180);
    // The sum grows by the drawn value itself, so the difference must equal the new countdown. A
    // second draw, or an offset added after the draw, would break the equality. The subtraction is
    // unsigned and survives a wrap of the sum.
    EXPECT_EQ(RANDOM_DRAW_SUM - sum, static_cast<uint32_t>(wait.countdown)) << "one draw, added to the sum";
    EXPECT_EQ(unit->aiCommand, 5);
    EXPECT_EQ(ai.highestSlot, 6) << "no command was made";
}

TEST_F(SimpleCommandTest, WaitHandsItsUnitsToAnAttachForTheNearestBase) {
    ai::StagedKindsMade = true;  // the Attach kind is made once its stages exist
    Intellect& ai = MakeIntellect(0);
    BaseAt(ai, 20, 20);
    const int32_t near = BaseAt(ai, 5, 5);
    const int32_t gone = BaseAt(ai, 3, 3);
    // This base lies right on the first unit's cell and would win by distance, so the test fails
    // if bases that are not present are considered.
    ai.bases.items[static_cast<size_t>(gone)]->present = 0;
    IntellectCommandWait& wait = Put<IntellectCommandWait>(ai, 4);
    GAME_OBJECT* a = Unit(kGatherer, 0, 4, 3, 3);
    // This unit is never accounted, yet it moves too: the handover goes by the slot number stored
    // in the unit, not by what was counted this round.
    GAME_OBJECT* b = Unit(kGatherer, 0, 4, 9, 9);
    GAME_OBJECT* other = Unit(kGatherer, 0, 6, 9, 9);
    wait.AccountUnit(*a);
    wait.countdown = 1;

    EXPECT_TRUE(wait.Think());
    // The cast gives null both for an empty slot and for a command of another kind, so the
    // assertion after it covers both.
    auto* attach = dynamic_cast<ai::IntellectCommandAttach*>(ai.Command(5));
    ASSERT_NE(attach, nullptr) << "the first free dynamic slot";
    // From the accounted unit at 3,3 the base at 5,5 is two cells away on each axis and the one at
    // 20,20 is seventeen.
    EXPECT_EQ(attach->targetBase, near);
    // The new command is aimed at the base alone; cell and object stay unset.
    EXPECT_EQ(attach->targetX, -1);
    EXPECT_EQ(attach->targetObject, nullptr);
    EXPECT_EQ(attach->owner, 0);
    EXPECT_EQ(a->aiCommand, 5);
    EXPECT_EQ(b->aiCommand, 5);
    EXPECT_EQ(other->aiCommand, 6);
}

TEST_F(SimpleCommandTest, WaitThinkByKindAndCountdown) {
    Intellect& ai = MakeIntellect(0);
    IntellectCommandWait& empty = Put<IntellectCommandWait>(ai, 4);
    EXPECT_FALSE(empty.Think()) << "no units";

    // A standing Wait and one that may not hand over keep their countdown.
    IntellectCommandWait standing(3);
    // This Wait is built with slot 3 and never enters the table, so its owner has to be set by
    // hand. Its slot number is what sets it apart from the dynamic ones above.
    standing.owner = 0;
    standing.hasUnits = 1;
    standing.countdown = 1;
    EXPECT_TRUE(standing.Think());
    EXPECT_EQ(standing.countdown, 1);
    IntellectCommandWait& kept = Put<IntellectCommandWait>(ai, 5);
    // Same countdown as in the handover test, but with the permission off Think neither counts
    // down nor makes a command, and still answers true because there are units.
    kept.handOverAllowed = 0;
    kept.hasUnits = 1;
    kept.countdown = 1;
    EXPECT_TRUE(kept.Think());
    EXPECT_EQ(kept.countdown, 1);

    // Combat units make it the volunteer every 15th round.
    IntellectCommandWait& volunteer = Put<IntellectCommandWait>(ai, 6);
    // The figures are set directly instead of accounting units, so the test depends on nothing but
    // the combat count and the countdown.
    volunteer.hasUnits = 1;
    volunteer.combatUnits = 1;
    // The countdown drops before it is tested: 32 becomes 31, which 15 does not divide, so no
    // volunteer is named. Starting from 31 gives 30, which it does, and the slot number 6 is
    // entered.
    volunteer.countdown = 32;
    EXPECT_TRUE(volunteer.Think());
    EXPECT_EQ(ai.volunteerWaitingCommand, -1) << "31";
    volunteer.countdown = 31;
    EXPECT_TRUE(volunteer.Think());
    EXPECT_EQ(ai.volunteerWaitingCommand, 6) << "30";
}

// The answers use the bits a Wait understands: 5 takes the unit and ends the asking, 0 refuses it,
// and 2 alone has no effect.
TEST_F(SimpleCommandTest, CreateAnswersOfferedUnits) {
    Intellect& ai = MakeIntellect(0);
    const int32_t base = ai::AddIntellectBase(ai.bases, 0, 0);
    types_.types[kSite].producerType = kFlyer;
    IntellectCommandCreate& create = Put<IntellectCommandCreate>(ai, 5);
    create.wantedType = create.producedType = kSite;
    create.base = base;
    GAME_OBJECT* flyer = Unit(kFlyer, 0, 0);
    GAME_OBJECT* gatherer = Unit(kGatherer, 0, 0);
    GAME_OBJECT* unfinished = Unit(kFlyer, 0, 0);
    // Built to 9 of 10 points, the unit has the right type but is still refused.
    unfinished->maxHitPoints = 10;
    unfinished->builtPoints = 9;

    EXPECT_EQ(create.AcceptUnit(*flyer), 5) << "a producer that is not a worker";
    EXPECT_EQ(create.AcceptUnit(*gatherer), 0) << "not the producer";
    EXPECT_EQ(create.AcceptUnit(*unfinished), 0) << "not complete";
    // Without a base and without a named worker every offer gets 2, whether or not the type fits.
    create.base = -1;
    EXPECT_EQ(create.AcceptUnit(*flyer), 2) << "no base: no effect";
    EXPECT_EQ(create.AcceptUnit(*gatherer), 2);
    // A named worker overrides the other rules: the gatherer is taken although it is not the
    // producer and there is no base, and the flyer, which is the producer, is refused.
    create.worker.Set(gatherer);
    EXPECT_EQ(create.AcceptUnit(*gatherer), 5) << "the awaited unit";
    EXPECT_EQ(create.AcceptUnit(*flyer), 0);
}

// Create lets qualifying workers pass until its pick countdown is used up, then takes the next.
// With the countdown at 1 the first offer is refused and lowers it to 0, and the second is taken,
// hence takenAt 1.
TEST_F(SimpleCommandTest, CreatePicksTheDrawnQualifyingWorker) {
    struct Case {
        int32_t outside, inside;
        bool grouped;       // the offered workers belong to a group
        int32_t drawn;      // pick countdown preset; -1 draws
        int32_t takenAt;    // offer that is taken, -1 none
    } const cases[] = {
        {2, 0, false, 1, 1},   // two qualifying, countdown 1: the second
        {2, 0, false, 0, 0},
        {2, 0, true, 1, -1},   // workers outside groups exist: grouped ones never qualify
        {0, 2, true, 1, 1},    // none outside: any worker
        {0, 0, false, 1, 0},   // none counted: the first
    };
    for (const Case& c : cases) {
        Intellect& ai = MakeIntellect(0);
        const int32_t base = ai::AddIntellectBase(ai.bases, 0, 0);
        auto& wait = static_cast<IntellectCommandWait&>(*ai.bases.At(base)->standing[0]);
        // The pick relies on the figures the base's standing Wait holds from the previous round,
        // so they are set here instead of being counted.
        wait.previousWorkersOutsideGroups = c.outside;
        wait.previousWorkersInGroups = c.inside;
        types_.types[kSite].producerType = kGatherer;
        IntellectCommandCreate& create = Put<IntellectCommandCreate>(ai, 5);
        create.wantedType = create.producedType = kSite;
        create.base = base;
        // Must come after Put, whose reset puts the countdown back to -1 and would cause a draw.
        create.pickCountdown = c.drawn;
        int32_t taken = -1;
        // Three offers are more than any preset countdown needs, so a result of -1 means that no
        // worker qualified, not that the loop was too short.
        for (int32_t offer = 0; offer < 3 && taken == -1; ++offer) {
            GAME_OBJECT* worker = Unit(kGatherer, 0, 0);
            worker->aiBase = static_cast<uint16_t>(base);
            // Group 0 is a real group, so this marks the worker as grouped.
            if (c.grouped) worker->aiGroup = 0;
            if (create.AcceptUnit(*worker) == 5) taken = offer;
        }
        EXPECT_EQ(taken, c.takenAt) << c.outside << "/" << c.inside << " grouped " << c.grouped;
    }
    // Drawn anew over the qualifying figure, one draw added to the sum.
    Intellect& ai = MakeIntellect(1);
    const int32_t base = ai::AddIntellectBase(ai.bases, 1, 0);
    // Four qualifying workers make the draw run from 0 to 3, one value for each of them.
    static_cast<IntellectCommandWait&>(*ai.bases.At(base)->standing[0]).previousWorkersOutsideGroups = 4;
    IntellectCommandCreate& create = Put<IntellectCommandCreate>(ai, 5);
    create.wantedType = kSite;
    create.base = base;
    types_.types[kSite].producerType = kGatherer;
    GAME_OBJECT* worker = Unit(kGatherer, 1, 0);
    worker->aiBase = static_cast<uint16_t>(base);
    create.ResetStatistics();
    EXPECT_EQ(create.pickCountdown, -1) << "every round draws anew";
    const uint32_t sum = RANDOM_DRAW_SUM;
    const int32_t verdict = create.AcceptUnit(*worker);
    // The draw is recovered from the sum, so the test holds for any seed and does not need to know
    // the random sequence.
    const int32_t drawn = static_cast<int32_t>(RANDOM_DRAW_SUM - sum);
    EXPECT_GE(drawn, 0);
    EXPECT_LE(drawn, 3);
    // The offer itself uses up one step. A draw of 0 leaves -1 and takes the worker; a draw of 3
    // leaves 2 and refuses it.
    EXPECT_EQ(create.pickCountdown, drawn - 1);
    EXPECT_EQ(verdict, drawn == 0 ? 5 : 0);
}

// A Create lives while it has units and its countdown has not reached zero: 5 drops to 4 and goes
// on, 1 drops to 0 and ends. A building also needs its base to exist, be present and be free of
// alarm, while a unit goes on even under alarm.
TEST_F(SimpleCommandTest, CreateThinksWhileItsCountdownAndItsBuildingBaseLast) {
    struct Case {
        const char* name;
        bool units;
        uint16_t wanted;      // kSite a building, kGatherer a unit
        int baseState;        // 0 none, 1 present, 2 not present, 3 alarm running, 4 deleted
        int32_t countdown;
        bool answer;
    } const cases[] = {
        {"no units", false, kGatherer, 0, 5, false},
        {"counts down", true, kGatherer, 0, 5, true},
        {"last round", true, kGatherer, 0, 1, false},
        {"building, base present", true, kSite, 1, 5, true},
        {"building, base not present", true, kSite, 2, 5, false},
        {"building, base under alarm", true, kSite, 3, 5, false},
        {"building, base deleted", true, kSite, 4, 5, false},
        {"unit, base under alarm", true, kGatherer, 3, 5, true},
    };
    for (const Case& c : cases) {
        Intellect& ai = MakeIntellect(0);
        IntellectCommandCreate& create = Put<IntellectCommandCreate>(ai, 5);
        create.wantedType = create.producedType = c.wanted;
        create.hasUnits = c.units;
        create.countdown = c.countdown;
        if (c.baseState != 0) {
            create.base = ai::AddIntellectBase(ai.bases, 0, 0);
            ai::INTELLECT_BASE& base = *ai.bases.items[static_cast<size_t>(create.base)];
            if (c.baseState == 2) base.present = 0;
            if (c.baseState == 3) base.alarmCountdown = 15;
            // The command keeps the old index after the removal, so Think has to notice that it no
            // longer names a base. The reference taken above must not be used after this.
            if (c.baseState == 4) ai::RemoveIntellectBase(ai.bases, create.base, 0, -1);
        }
        EXPECT_EQ(create.Think(), c.answer) << c.name;
    }
}

// A Create with a base books its units into that base, while one without a base books them on
// itself and on the Intellect. The three commands below cover a valid base, a lost one and none.
TEST_F(SimpleCommandTest, CreateAccountsIntoItsBaseAndReservesItsCost) {
    Intellect& ai = MakeIntellect(0);
    const int32_t base = ai::AddIntellectBase(ai.bases, 0, 0);
    ai::INTELLECT_BASE& home = *ai.bases.items[static_cast<size_t>(base)];
    types_.types[kSite].producerType = kGatherer;
    types_.types[kSite].costWood = 30;
    types_.types[kSite].costStone = 5;
    IntellectCommandCreate& create = Put<IntellectCommandCreate>(ai, 5);
    create.wantedType = create.producedType = kSite;
    create.base = base;
    GAME_OBJECT* worker = Unit(kGatherer, 0, 5);
    GAME_OBJECT* flyer = Unit(kFlyer, 0, 5);

    create.AccountUnit(*worker);
    // The flyer is not the producer of the site, but it is still booked into the base along with
    // the worker.
    create.AccountUnit(*flyer);
    EXPECT_EQ(create.hasUnits, 1) << "through its producer";
    EXPECT_EQ(create.units, 0) << "counted in the base's standing Wait";
    EXPECT_EQ(home.standing[0]->units, 2);
    EXPECT_EQ(home.owned[kGatherer], 1);
    // Each accounted unit adds one expected site, so two calls give 2 here and in the coming
    // count, although the base owns no finished one.
    EXPECT_EQ(home.owned[kSite], 2);
    EXPECT_EQ(home.coming[kSite], 2);
    EXPECT_EQ(home.underAttack, 1) << "a building is under way";
    // The flag on the Intellect is for buildings without a base; here the base carries the news
    // itself.
    EXPECT_EQ(ai.buildingUnderWay, 0);

    // A lost base: the unit's own base takes over.
    IntellectCommandCreate& lost = Put<IntellectCommandCreate>(ai, 6);
    lost.wantedType = lost.producedType = kSite;
    // Neither 7 nor 8 names a base, so accounting replaces both with the base of the accounted
    // unit.
    lost.base = 7;
    lost.secondBase = 8;
    worker->aiBase = static_cast<uint16_t>(base);
    lost.AccountUnit(*worker);
    EXPECT_EQ(lost.base, base);
    EXPECT_EQ(lost.secondBase, base);

    // Without a base the command counts its units itself; only the producer gives it units.
    IntellectCommandCreate& free = Put<IntellectCommandCreate>(ai, 7);
    free.wantedType = free.producedType = kSite;
    free.AccountUnit(*flyer);
    EXPECT_EQ(free.units, 1);
    // The flyer is counted but cannot make the site, so the command still has no units to work
    // with, and Think would end it.
    EXPECT_EQ(free.hasUnits, 0);
    EXPECT_EQ(ai.buildingUnderWay, 1);

    // Buildings cost a computer player nothing here; a unit is reserved.
    types_.types[kFlyer].costWood = 30;
    types_.types[kFlyer].costStone = 5;
    // Only the produced type changes and the wanted type stays a site, so the cost is seen to
    // follow the type actually being made.
    free.producedType = kFlyer;
    ai.wood = 100;
    ai.stone = 10;
    free.reserveCost = 0;
    free.ResetStatistics();
    EXPECT_EQ(ai.wood, 100);
    free.reserveCost = 1;
    // The reserve is taken during the reset, before any unit is accounted: wood goes from 100 to
    // 70 and stone from 10 to 5.
    free.ResetStatistics();
    EXPECT_EQ(ai.wood, 70);
    EXPECT_EQ(ai.stone, 5);
}

TEST_F(SimpleCommandTest, CreateOrdersTheProduction) {
    Intellect& ai = MakeIntellect(0);
    IntellectCommandCreate& create = Put<IntellectCommandCreate>(ai, 5);
    create.x = 7;
    create.y = 9;
    GAME_OBJECT* worker = Unit(kGatherer, 0, 5);
    struct Case {
        int32_t produced;
        int32_t code, type, x, y;
    } const cases[] = {
        {kSite, 1, kSite, 7, 9},
        {kFlyer, 1, kFlyer, 7, 0},  // a unit: y is its population cost
        {-1, 3, 0xFFFF, 7, 9},      // nothing to make: stand at the cell
    };
    for (const Case& c : cases) {
        create.wantedType = create.producedType = c.produced;
        // A fresh order for each case, so no field can carry over from the one before.
        QUEUED_COMMAND order;
        create.GiveOrder(*worker, order);
        // A fresh order already has code 3, so for the case with nothing to make it is the cell
        // that shows the order was filled in.
        EXPECT_EQ(order.code, c.code) << c.produced;
        EXPECT_EQ(order.type_index, c.type) << c.produced;
        EXPECT_EQ(order.x, c.x) << c.produced;
        EXPECT_EQ(order.y, c.y) << c.produced;
        EXPECT_EQ(order.target, nullptr);
    }
}

TEST_F(SimpleCommandTest, SpyKeepsTheBetterScoutAndMovesToAReachableCell) {
    Intellect& ai = MakeIntellect(0);
    ai::IntellectCommandSpy& spy = Put<ai::IntellectCommandSpy>(ai, 5);
    GAME_OBJECT* walker = Unit(kGatherer, 0, 5);
    GAME_OBJECT* flyer = Unit(kFlyer, 0, 5);
    spy.AccountUnit(*walker);
    EXPECT_EQ(ai.spyUnit.Get(), walker);
    spy.AccountUnit(*flyer);
    // The scout is shared through the Intellect. A flyer replaces a walker, but a walker accounted
    // later does not win the place back.
    EXPECT_EQ(ai.spyUnit.Get(), flyer);
    spy.AccountUnit(*walker);
    EXPECT_EQ(ai.spyUnit.Get(), flyer) << "an air scout gives way only to an air unit invisible by nature";
    EXPECT_TRUE(spy.Think());

    // A command of flyers takes the first random cell: two draws, x then y.
    spy.ResetStatistics();
    spy.AccountUnit(*flyer);
    ASSERT_EQ(spy.allAirborne, 1);
    // Set to something other than the expected mode, so the later check proves that GiveOrder
    // changed it.
    ai::AI_ORDER_MODE = kIssueBottom;
    QUEUED_COMMAND order;
    RANDOM_STATE = 99;
    // The two declarations are evaluated in order, so x gets the first draw. Seeding again with
    // the same value makes GiveOrder meet the same two numbers; 23 is the last cell index of the
    // 24 by 24 map.
    const int32_t x = SimRandom(23, 0), y = SimRandom(23, 0);
    RANDOM_STATE = 99;
    spy.GiveOrder(*flyer, order);
    EXPECT_EQ(order.code, 2);
    EXPECT_EQ(order.x, x);
    EXPECT_EQ(order.y, y);
    EXPECT_EQ(order.target, nullptr);
    EXPECT_EQ(ai::AI_ORDER_MODE, kIssueReplace);
    EXPECT_EQ(order.origin, kOriginPlayer);
    EXPECT_EQ(spy.targetX, x);
    EXPECT_EQ(spy.targetY, y);
    EXPECT_EQ(spy.targetLayer, 0);

    // A walker fenced in by water never gets a cell of the other side.
    for (int32_t cx = 0; cx < 24; ++cx)
        for (int32_t cy = 0; cy < 24; ++cy) map_.RouteArea(cx, cy) = cx < 2 ? 1 : 2;
    // With the walker accounted the command is no longer all airborne, so the route areas count:
    // columns 0 and 1 form area 1, the rest area 2.
    spy.ResetStatistics();
    spy.AccountUnit(*walker);
    walker->cellX = walker->cellY = 0;
    for (int round = 0; round < 5; ++round) {
        QUEUED_COMMAND fenced;
        spy.GiveOrder(*walker, fenced);
        // The random search may find no reachable cell in a round, and then gives no move order.
        // The column is therefore checked only when a move was given.
        if (fenced.code == 2) EXPECT_LT(fenced.x, 2);
    }

    // Already moving: nothing changes.
    flyer->queue[0].code = 2;
    flyer->queueCount = 1;
    QUEUED_COMMAND untouched;
    spy.GiveOrder(*flyer, untouched);
    EXPECT_EQ(untouched.code, 3);
}

TEST_F(SimpleCommandTest, SpyAskedForATargetHeadsForAnEnemyBuilding) {
    Intellect& ai = MakeIntellect(0);
    ai.targetPlayer = 3;
    // The request is a flag on the Intellect that the spy consumes: the first order heads for the
    // building, and the flag is cleared so later orders are free to roam.
    ai.scoutTargetWanted = 1;
    ai::IntellectCommandSpy& spy = Put<ai::IntellectCommandSpy>(ai, 5);
    GAME_OBJECT* scout = Unit(kGatherer, 0, 5, 2, 2);
    Add(kStore, 3, 15, 16);
    Add(kGatherer, 3, 10, 10);  // not a building
    // Both decoys are nearer to the scout than the right store, so choosing by distance alone
    // would fail.
    Add(kStore, 4, 5, 5);       // not the target player
    spy.AccountUnit(*scout);
    QUEUED_COMMAND order;
    spy.GiveOrder(*scout, order);
    EXPECT_EQ(order.x, 15);
    EXPECT_EQ(order.y, 16);
    EXPECT_EQ(ai.scoutTargetWanted, 0);
}

TEST_F(SimpleCommandTest, DetectKeepsItsDetectorAndEndsWithoutUnits) {
    Intellect& ai = MakeIntellect(0);
    ai::IntellectCommandDetect& detect = Put<ai::IntellectCommandDetect>(ai, 5);
    // Asked before any unit is accounted; the same command answers true once it has one.
    EXPECT_FALSE(detect.Think());
    GAME_OBJECT* unit = Unit(kFlyer, 0, 5);
    detect.AccountUnit(*unit);
    EXPECT_EQ(detect.detector.Get(), unit);
    EXPECT_EQ(detect.units, 1);
    EXPECT_TRUE(detect.Think());
}

// Every simple kind's saved form, read back into a fresh command of the slot, gives the same
// bytes; every shorter record is refused.
TEST_F(SimpleCommandTest, SavedFormsRoundTripAndShortRecordsAreRefused) {
    Intellect& ai = MakeIntellect(2);
    // The unit must really exist, because commands below store a reference to it and a reference
    // that names nothing makes reading fail.
    GAME_OBJECT* unit = Unit(kFlyer, 2, 9);
    struct Case {
        int32_t type;
        // Bytes the kind writes after the state common to all commands. For a Wait the 25 are one
        // flag byte and six 32-bit numbers; a Guard adds none, so it has no shorter records to
        // try.
        size_t ownBytes;
        std::function<void(ai::IntellectCommand&)> fill;
    } const cases[] = {
        {ai::kIntellectWait, 25, [](ai::IntellectCommand& c) {
             auto& w = static_cast<IntellectCommandWait&>(c);
             w.handOverAllowed = 0;
             w.countdown = 77;
             // Entries may be free or name slots that hold no command here; reading keeps them as
             // long as they lie within the table.
             w.targetSlots = {4, -1, 98};
             w.previousWorkersInGroups = 3;
             w.previousWorkersOutsideGroups = 6;
         }},
        {ai::kIntellectBuilding, 25, [](ai::IntellectCommand& c) { static_cast<IntellectCommandWait&>(c).countdown = 5; }},
        {ai::kIntellectGuard, 0, [](ai::IntellectCommand&) {}},
        {ai::kIntellectSpy, 12, [](ai::IntellectCommand& c) {
             auto& s = static_cast<ai::IntellectCommandSpy&>(c);
             s.targetX = 11;
             s.targetY = 12;
             s.targetLayer = 1;
         }},
        {ai::kIntellectDetect, 16, [unit](ai::IntellectCommand& c) {
             auto& d = static_cast<ai::IntellectCommandDetect&>(c);
             d.detector.Set(unit);
             d.lastDirection = 5;
         }},
        {ai::kIntellectCreate, 53, [unit](ai::IntellectCommand& c) {
             auto& k = static_cast<IntellectCommandCreate&>(c);
             k.countdown = 150;
             k.reserveCost = 1;
             k.x = 4;
             k.y = 5;
             // Produced and wanted type differ, as do x and y and the two bases, so a reader that
             // mixes up a pair changes the bytes written again.
             k.producedType = kSite;
             k.wantedType = kStore;
             k.base = 1;
             k.secondBase = -1;
             k.orderReserved3 = 9;
             k.worker.Set(unit);
             k.pickCountdown = 2;
         }},
    };
    for (const Case& c : cases) {
        const auto saved = ai::MakeIntellectCommand(c.type, 9);
        saved->owner = 2;
        c.fill(*saved);
        kl::ByteWriter out;
        saved->Write(out);
        const std::vector<uint8_t> bytes = out.bytes();
        // Fixes the record size by number, so a field added to a kind has to be entered in the
        // table above as well.
        ASSERT_EQ(bytes.size(), ai::kCommandBaseStateSize + c.ownBytes) << c.type;

        const auto read = ai::MakeIntellectCommand(c.type, 9);
        kl::ByteReader in(bytes);
        ASSERT_TRUE(read->Read(in)) << c.type;
        EXPECT_TRUE(in.AtEnd()) << c.type;
        kl::ByteWriter again;
        read->Write(again);
        // Comparing bytes instead of fields covers the common state too, and needs no list of
        // members for each kind.
        EXPECT_EQ(again.bytes(), bytes) << c.type;

        // The cuts start right after the common state and stop one byte short of the full record,
        // so a Wait is tried at 25 lengths, some of them in the middle of a number.
        for (size_t length = ai::kCommandBaseStateSize; length < bytes.size(); ++length) {
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
            const auto partial = ai::MakeIntellectCommand(c.type, 9);
            kl::ByteReader short_in(cut);
            EXPECT_FALSE(partial->Read(short_in)) << c.type << " cut at " << length;
        }
    }
}

TEST_F(SimpleCommandTest, HostileSavedFormsAreRefusedOrMadeHarmless) {
    // Gives a valid common state for the kind, so the reader gets as far as the forged part that
    // the test appends.
    const auto base_state = [](int32_t type) {
        const auto c = ai::MakeIntellectCommand(type, 9);
        kl::ByteWriter out;
        c->Write(out);
        std::vector<uint8_t> bytes = out.bytes();
        bytes.resize(ai::kCommandBaseStateSize);
        return bytes;
    };
    const auto append_i32 = [](std::vector<uint8_t>& bytes, int32_t v) {
        // Low byte first: 500 becomes F4 01 00 00. The cast to unsigned comes before the shift so
        // that negative values give their plain bit pattern.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    // A Detect whose detector names a pool that does not exist, or a slot beyond the pool.
    for (const auto& ref : std::vector<std::vector<int32_t>>{{7, 0}, {0, 1 << 20}, {0, -2}, {-5}}) {
        std::vector<uint8_t> bytes = base_state(ai::kIntellectDetect);
        for (int32_t v : ref) append_i32(bytes, v);
        append_i32(bytes, 0);
        append_i32(bytes, -1);
        const auto read = ai::MakeIntellectCommand(ai::kIntellectDetect, 9);
        kl::ByteReader in(bytes);
        EXPECT_FALSE(read->Read(in)) << ref[0];
    }
    // A Create whose types name nothing is refused.
    for (int32_t type : {int32_t{kSearchTypeCount}, -7, 1 << 30}) {
        std::vector<uint8_t> bytes = base_state(ai::kIntellectCreate);
        append_i32(bytes, 1);
        bytes.push_back(0);
        for (int32_t v : {0, 0, 0, type, -1, -1, -1, 0, 0, -1, -1}) append_i32(bytes, v);
        const auto read = ai::MakeIntellectCommand(ai::kIntellectCreate, 9);
        kl::ByteReader in(bytes);
        EXPECT_FALSE(read->Read(in)) << type;
    }
    // A Wait's target slot outside the table is forgotten.
    std::vector<uint8_t> bytes = base_state(ai::kIntellectWait);
    bytes.push_back(1);
    // In order: the countdown, the three target slots and the two worker figures. 500 and -9 lie
    // outside the table and become -1, while 6 is kept because only the range is checked, not
    // whether a command is there.
    for (int32_t v : {10, 500, -9, 6, 0, 0}) append_i32(bytes, v);
    IntellectCommandWait read(9);
    kl::ByteReader in(bytes);
    // Unlike a bad detector reference, a bad target slot does not refuse the record; the rest of
    // the Wait is still read.
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(read.targetSlots[0], -1);
    EXPECT_EQ(read.targetSlots[1], -1);
    EXPECT_EQ(read.targetSlots[2], 6);
}

}  // namespace
}  // namespace kl::test
