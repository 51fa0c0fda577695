#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ai/intellect_commands.h"
#include "engine/base/byte_io.h"
#include "intellect_fixture.h"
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
        ++offers;
        return verdict_;
    }
    void AccountUnit(GAME_OBJECT& unit) override { CountUnit(unit); }
    int offers = 0;

private:
    int32_t verdict_;
};

class SimpleCommandTest : public IntellectTest {
protected:
    template <typename Command, typename... Args>
    Command& Put(Intellect& ai, int32_t slot, Args... args) {
        auto command = std::make_unique<Command>(slot, args...);
        command->owner = ai.player;
        command->ResetStatistics();
        Command& ref = *command;
        ai.slots[static_cast<size_t>(slot)] = std::move(command);
        if (slot >= ai.highestSlot) ai.highestSlot = slot + 1;
        return ref;
    }
    // A base whose box is the cell and which listed a static object last round.
    int32_t BaseAt(Intellect& ai, int32_t x, int32_t y) {
        const int32_t index = ai::AddIntellectBase(ai.bases, ai.player, 0);
        ai::INTELLECT_BASE& base = *ai.bases.items[static_cast<size_t>(index)];
        base.boxMinX = base.boxMaxX = x;
        base.boxMinY = base.boxMaxY = y;
        base.previousStaticObjects.Append(nullptr);
        return index;
    }
};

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
        auto& wait = static_cast<IntellectCommandWait&>(*ai.bases.At(base)->standing[0]);
        AskingCommand& asking = Put<AskingCommand>(ai, 6, c.verdict);
        wait.targetSlots[1] = 6;
        GAME_OBJECT* unit = Unit(kGatherer, 0, 0);
        unit->aiBase = static_cast<uint16_t>(base);

        wait.AccountUnit(*unit);
        EXPECT_EQ(asking.offers, 1) << c.verdict;
        EXPECT_EQ(unit->aiCommand, c.joins ? 6 : 0) << c.verdict;
        EXPECT_EQ(ai::BaseIndexOf(*unit), c.leavesBase ? -1 : base) << c.verdict;
        EXPECT_EQ(wait.targetSlots[1], c.slotCleared ? -1 : 6) << c.verdict;
        EXPECT_EQ(asking.units, c.joins ? 1 : 0) << c.verdict << ": the new command accounts it at once";
        EXPECT_EQ(wait.units, c.joins ? 0 : 1) << c.verdict;
        EXPECT_EQ(unit->settleFlags[0] == 1 && unit->settleFlags[1] == 1, c.joins) << c.verdict;
    }
}

TEST_F(SimpleCommandTest, WaitForgetsTargetsThatAreGoneOrInactiveAndKeepsTheUnit) {
    Intellect& ai = MakeIntellect(0);
    IntellectCommandWait& wait = Put<IntellectCommandWait>(ai, 5);
    AskingCommand& sleeping = Put<AskingCommand>(ai, 7, 5);
    sleeping.active = 0;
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
    EXPECT_EQ(wait.FreeTargetSlot(), 0);
    wait.targetSlots = {4, 4, 4};
    EXPECT_EQ(wait.FreeTargetSlot(), -1);
    wait.ClearTargets();
    EXPECT_EQ(wait.FreeTargetSlot(), 0);
}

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
    hurt->maxHitPoints = 10;
    hurt->hitPoints = 4;

    for (GAME_OBJECT* unit : {soldier, transport, hurt}) wait.AccountUnit(*unit);
    EXPECT_EQ(ai.carriedPopulation, 2) << "a population cost of 0 counts as 2";
    ASSERT_EQ(ai.freeTransportCount, 1);
    EXPECT_EQ(ai.freeTransports[0], transport);

    building.AccountUnit(*soldier);
    EXPECT_EQ(ai.carriedPopulation, 2) << "only type id 0 counts";
    EXPECT_EQ(building.units, 1);
}

TEST_F(SimpleCommandTest, WaitWithoutReachableBaseDrawsANewCountdownAndKeepsItsUnits) {
    Intellect& ai = MakeIntellect(0);
    IntellectCommandWait& wait = Put<IntellectCommandWait>(ai, 5);
    GAME_OBJECT* unit = Unit(kGatherer, 0, 5);
    wait.AccountUnit(*unit);
    wait.countdown = 1;

    RANDOM_STATE = 77;
    const uint32_t sum = RANDOM_DRAW_SUM;
    EXPECT_TRUE(wait.Think());
    EXPECT_GE(wait.countdown, 60);
    EXPECT_LE(wait.countdown, 180);
    EXPECT_EQ(RANDOM_DRAW_SUM - sum, static_cast<uint32_t>(wait.countdown)) << "one draw, added to the sum";
    EXPECT_EQ(unit->aiCommand, 5);
    EXPECT_EQ(ai.highestSlot, 6) << "no command was made";
}

TEST_F(SimpleCommandTest, WaitHandsItsUnitsToAnAttachForTheNearestBase) {
    Intellect& ai = MakeIntellect(0);
    BaseAt(ai, 20, 20);
    const int32_t near = BaseAt(ai, 5, 5);
    const int32_t gone = BaseAt(ai, 3, 3);
    ai.bases.items[static_cast<size_t>(gone)]->present = 0;
    IntellectCommandWait& wait = Put<IntellectCommandWait>(ai, 4);
    GAME_OBJECT* a = Unit(kGatherer, 0, 4, 3, 3);
    GAME_OBJECT* b = Unit(kGatherer, 0, 4, 9, 9);
    GAME_OBJECT* other = Unit(kGatherer, 0, 6, 9, 9);
    wait.AccountUnit(*a);
    wait.countdown = 1;

    EXPECT_TRUE(wait.Think());
    auto* attach = dynamic_cast<ai::IntellectCommandAttach*>(ai.Command(5));
    ASSERT_NE(attach, nullptr) << "the first free dynamic slot";
    EXPECT_EQ(attach->targetBase, near);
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
    standing.owner = 0;
    standing.hasUnits = 1;
    standing.countdown = 1;
    EXPECT_TRUE(standing.Think());
    EXPECT_EQ(standing.countdown, 1);
    IntellectCommandWait& kept = Put<IntellectCommandWait>(ai, 5);
    kept.handOverAllowed = 0;
    kept.hasUnits = 1;
    kept.countdown = 1;
    EXPECT_TRUE(kept.Think());
    EXPECT_EQ(kept.countdown, 1);

    // Combat units make it the volunteer every 15th round.
    IntellectCommandWait& volunteer = Put<IntellectCommandWait>(ai, 6);
    volunteer.hasUnits = 1;
    volunteer.combatUnits = 1;
    volunteer.countdown = 32;
    EXPECT_TRUE(volunteer.Think());
    EXPECT_EQ(ai.volunteerWaitingCommand, -1) << "31";
    volunteer.countdown = 31;
    EXPECT_TRUE(volunteer.Think());
    EXPECT_EQ(ai.volunteerWaitingCommand, 6) << "30";
}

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
    unfinished->maxHitPoints = 10;
    unfinished->builtPoints = 9;

    EXPECT_EQ(create.AcceptUnit(*flyer), 5) << "a producer that is not a worker";
    EXPECT_EQ(create.AcceptUnit(*gatherer), 0) << "not the producer";
    EXPECT_EQ(create.AcceptUnit(*unfinished), 0) << "not complete";
    create.base = -1;
    EXPECT_EQ(create.AcceptUnit(*flyer), 2) << "no base: no effect";
    EXPECT_EQ(create.AcceptUnit(*gatherer), 2);
    create.worker = gatherer;
    EXPECT_EQ(create.AcceptUnit(*gatherer), 5) << "the awaited unit";
    EXPECT_EQ(create.AcceptUnit(*flyer), 0);
}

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
        wait.previousWorkersOutsideGroups = c.outside;
        wait.previousWorkersInGroups = c.inside;
        types_.types[kSite].producerType = kGatherer;
        IntellectCommandCreate& create = Put<IntellectCommandCreate>(ai, 5);
        create.wantedType = create.producedType = kSite;
        create.base = base;
        create.pickCountdown = c.drawn;
        int32_t taken = -1;
        for (int32_t offer = 0; offer < 3 && taken == -1; ++offer) {
            GAME_OBJECT* worker = Unit(kGatherer, 0, 0);
            worker->aiBase = static_cast<uint16_t>(base);
            if (c.grouped) worker->aiGroup = 0;
            if (create.AcceptUnit(*worker) == 5) taken = offer;
        }
        EXPECT_EQ(taken, c.takenAt) << c.outside << "/" << c.inside << " grouped " << c.grouped;
    }
    // Drawn anew over the qualifying figure, one draw added to the sum.
    Intellect& ai = MakeIntellect(1);
    const int32_t base = ai::AddIntellectBase(ai.bases, 1, 0);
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
    const int32_t drawn = static_cast<int32_t>(RANDOM_DRAW_SUM - sum);
    EXPECT_GE(drawn, 0);
    EXPECT_LE(drawn, 3);
    EXPECT_EQ(create.pickCountdown, drawn - 1);
    EXPECT_EQ(verdict, drawn == 0 ? 5 : 0);
}

}  // namespace
}  // namespace kl::test
