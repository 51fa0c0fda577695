/*
 * Checks the computer player as a whole: its construction, the rounds in which it prepares and
 * thinks, the table of commands, the bases, the placing of units and the orders they get. A round
 * begins with a reset of counts and requests, units are then added to their commands or listed as
 * unassigned, and Think runs the active commands. The last tests reach the same behaviour through
 * the provider, hooks and laws the simulation calls. Many tests work on globals such as GAME_TICK,
 * PLAYERS and RANDOM_STATE, so they put values back or rewind them where a later step depends on
 * it.
 */
#include "ai/intellect.h"

#include <gtest/gtest.h>

#include "ai/intellect_commands.h"
#include "intellect_fixture.h"
#include "data/law_services.h"
#include "sim/combat.h"
#include "sim/command_driver.h"
#include "sim/game_step.h"
#include "sim/object_update.h"
#include "sim/session_law_services.h"

namespace kl::test {
namespace {

using ai::Intellect;
using ai::IntellectCommand;
using ai::IntellectCommandWait;

TEST_F(IntellectTest, ConstructionDrawsFourTimesInOrderAndAddsEachToTheSum) {
    const uint32_t state = RANDOM_STATE;
    // The initializers run from left to right, so these are the same four draws in the same order
    // as the constructor makes. A draw added or moved there changes all values after it.
    const int delay = RandomInt(84, 60), wait0 = RandomInt(120, 30), wait1 = RandomInt(120, 30),
              review = RandomInt(4, 2);
    // Rewinds the generator so that the constructor draws the numbers just foreseen.
    RANDOM_STATE = state;
    // Starts from 7 and not 0 to tell adding to the sum from overwriting it.
    RANDOM_DRAW_SUM = 7;

    Intellect& ai = MakeIntellect(3);

    EXPECT_EQ(RANDOM_DRAW_SUM, 7u + static_cast<uint32_t>(delay + wait0 + wait1 + review));
    // Whole number division after the multiplication: a delay of 70 would give 140 / 3 = 46.
    EXPECT_EQ(ai.storePlanDelay, 2 * delay / 3);
    EXPECT_EQ(ai.attacksUntilReview, review);
    const int countdowns[2] = {wait0, wait1};
    // The two fixed Wait commands in slots 0 and 1 take the second and third draw as their
    // countdowns. They start inactive, but with their statistics already reset, as the empty box
    // shows.
    for (int slot = 0; slot < 2; ++slot) {
        auto* wait = dynamic_cast<IntellectCommandWait*>(ai.Command(slot));
        ASSERT_NE(wait, nullptr) << slot;
        EXPECT_EQ(wait->slot, slot);
        EXPECT_EQ(wait->owner, 3);
        EXPECT_EQ(wait->active, 0);
        EXPECT_EQ(wait->handOverAllowed, 0);
        EXPECT_EQ(wait->countdown, countdowns[slot]);
        EXPECT_EQ(wait->boxMinX, ai::kEmptyBoxLow);
        EXPECT_EQ(wait->boxMaxY, ai::kEmptyBoxHigh);
    }
    for (int slot = 2; slot < ai::kCommandSlotCount; ++slot) EXPECT_EQ(ai.Command(slot), nullptr) << slot;
    // The mark covers dynamic slots, so the two Wait commands below them leave it at 0.
    EXPECT_EQ(ai.highestSlot, 0);
    EXPECT_EQ(ai.typeOwned.size(), static_cast<size_t>(kSearchTypeCount));
    EXPECT_EQ(ai.typeAvailable.size(), static_cast<size_t>(kSearchTypeCount));
    EXPECT_EQ(ai.targetPlayer, -1);
    EXPECT_EQ(ai.productionStage, 2);
    EXPECT_EQ(ai.retargetFlag, 1);
    EXPECT_EQ(ai.airQuota, 1.0);
    EXPECT_EQ(ai.reservedB, 3);
    for (int32_t call : ai.helpCalls) EXPECT_EQ(call, -1);
}

TEST_F(IntellectTest, EachComputerPlayerPreparesEveryThirtySecondTickAndThinksWithABuilding) {
    // The round start counts the reserved countdown down: it shows on which ticks it ran.
    Intellect& three = MakeIntellect(3);
    Intellect& five = MakeIntellect(5);
    // High enough not to run out during the test, so each round start changes it.
    three.reservedCountdown = five.reservedCountdown = 1000;
    ScriptedCommand& thinking = Script(three, 4, true);
    PLAYERS[5].state = kPlayerOut;
    std::vector<int32_t> ticks;
    // The global tick is the loop variable, because the functions called below read it.
    for (GAME_TICK = 0; GAME_TICK < 100; ++GAME_TICK) {
        const int32_t before = three.reservedCountdown;
        // Tick 44 is one of player 3's rounds. Without a building the round still begins, and its
        // countdown falls, but no command thinks: three rounds and two thinks.
        PLAYERS[3].hasBuildingThisTick = GAME_TICK != 44;
        // The round is chosen before the think step that acts on it, in this order on each tick.
        ChooseThinkRound();
        ThinkAfterPools();
        if (three.reservedCountdown != before) ticks.push_back(GAME_TICK);
    }
    GAME_TICK = 0;
    // The rounds lie 32 ticks apart: 12, 12 + 32 = 44 and 44 + 32 = 76. The next would be 108,
    // past the end of the loop.
    EXPECT_EQ(ticks, (std::vector<int32_t>{12, 44, 76}));
    EXPECT_EQ(thinking.thinks, 2) << "no think on tick 44 without a building";
    EXPECT_EQ(five.reservedCountdown, 1000) << "a player who is not playing does not think";
    PLAYERS[5].state = kPlayerPlaying;
}

TEST_F(IntellectTest, FactoryFillsTheFirstFreeDynamicSlotAndRefusesWhenFull) {
    Intellect& ai = MakeIntellect(0);
    EXPECT_EQ(ai.CreateCommand(ai::kIntellectAttack), 4);
    // With a slot given, the command goes there and not to the first free one. The mark moves to
    // one past it, 21.
    EXPECT_EQ(ai.CreateCommand(ai::kIntellectSpy, 20), 20);
    EXPECT_EQ(ai.highestSlot, 21);
    EXPECT_EQ(ai.CreateCommand(ai::kIntellectGuard, 9), 9);
    EXPECT_EQ(ai.highestSlot, 21) << "a slot below the mark leaves it";
    // The search starts again from slot 4, which is taken, and finds 5, although 9 and 20 are in
    // use further up.
    EXPECT_EQ(ai.CreateCommand(ai::kIntellectWait), 5);
    IntellectCommand* made = ai.Command(4);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->owner, 0);
    EXPECT_EQ(made->slot, 4);
    EXPECT_EQ(made->active, 1);
    EXPECT_EQ(made->allAirborne, 1) << "reset once";

    // An unknown kind is refused with -1 even while slots are free.
    for (int32_t id : {-1, 15, 100}) EXPECT_EQ(ai.CreateCommand(id), -1) << id;
    for (int slot = ai::kFirstDynamicSlot; slot < ai::kCommandSlotCount; ++slot)
        if (!ai.Command(slot)) ai.CreateCommand(ai::kIntellectWait, slot);
    // The check for a free slot comes before the command is made, so a refusal must leave the
    // random draws as they were. Otherwise a full table would shift all later draws.
    const uint32_t sum = RANDOM_DRAW_SUM;
    EXPECT_EQ(ai.CreateCommand(ai::kIntellectAttack), -1);
    EXPECT_EQ(RANDOM_DRAW_SUM, sum) << "nothing constructed";
    EXPECT_EQ(ai.highestSlot, ai::kCommandSlotCount);
}

TEST_F(IntellectTest, ReleaseGuardsMovesAllGuardsOnlyFromFortyOn) {
    Intellect& ai = MakeIntellect(1);
    // Spreads the guards over rows of 20, so that the last one, i = 38, stands at (18, 1).
    for (int i = 0; i < 39; ++i) Unit(kGatherer, 1, 2, static_cast<int16_t>(i % 20), static_cast<int16_t>(i / 20));
    // The dying guard does not count towards the forty, or it would be the fortieth here and all
    // would be moved.
    GAME_OBJECT* dying = Unit(kGatherer, 1, 2, 5, 10);
    dying->dyingTicks = 3;
    GAME_OBJECT* other = Unit(kGatherer, 2, 2, 6, 10);
    ai.ReleaseGuards();
    EXPECT_EQ(dying->aiCommand, 2) << "39 live guards and a dying one stay";

    // The fortieth live guard. From here on all guards of the player go to command 0, the dying
    // one included.
    GAME_OBJECT* fortieth = Unit(kGatherer, 1, 2, 7, 10);
    ai.ReleaseGuards();
    EXPECT_EQ(fortieth->aiCommand, 0);
    EXPECT_EQ(dying->aiCommand, 0) << "dying guards go back too";
    EXPECT_EQ(other->aiCommand, 2) << "another player's guards stay";
}

// One situation for the choice of an ally. Except for the first, the cases each break one
// condition and expect no choice.
struct JointCase {
    const char* name;
    int32_t mode;
    int allies;
    bool lastHasIntellect;
    bool oneAlreadyChosen;
    bool chooses;
};

TEST_F(IntellectTest, JointAttackAllyIsDrawnOnceAmongThreeOrMore) {
    const JointCase cases[] = {
        {"three computer allies", 2, 3, true, false, true},
        {"campaign", 0, 3, true, false, false},
        {"two allies", 2, 2, true, false, false},
        {"an ally without Intellect", 2, 3, false, false, false},
        {"an ally already chosen", 2, 3, true, true, false},
    };
    for (const JointCase& c : cases) {
        // The cases share the players, so Intellects and marks from the case before must go first.
        for (auto& slot : PLAYER_AI) slot.reset();
        GAME_MODE = c.mode;
        ALLY_LIST[0].count = c.allies;
        for (int i = 0; i < c.allies; ++i) {
            // Player 0's allies are the players 1 to n, so the ally at index i is player i + 1.
            const int ally = i + 1;
            ALLY_LIST[0].players[static_cast<size_t>(i)] = ally;
            if (ally < c.allies || c.lastHasIntellect) MakeIntellect(ally);
        }
        if (c.oneAlreadyChosen) ai::IntellectOf(1)->jointAttack = 1;
        // Taken after the Intellects are made, because their construction draws as well.
        const uint32_t state = RANDOM_STATE, sum = RANDOM_DRAW_SUM;
        // Foresees the index that will be drawn. The state alone is put back afterwards, not the
        // sum: a plain RandomInt leaves that alone, and whoever draws adds the number to it.
        const int expected = RandomInt(c.allies - 1, 0);
        RANDOM_STATE = state;

        ai::ChooseAllyForJointAttack(0);

        int chosen = 0;
        for (int p = 1; p <= c.allies; ++p)
            if (ai::IntellectOf(p) && ai::IntellectOf(p)->jointAttack) ++chosen;
        if (c.chooses) {
            EXPECT_EQ(chosen, 1) << c.name;
            // An index of 2 among three allies means player 3.
            EXPECT_EQ(ai::IntellectOf(expected + 1)->jointAttack, 1) << c.name;
            EXPECT_EQ(RANDOM_DRAW_SUM, sum + static_cast<uint32_t>(expected)) << c.name;
            // If the number drawn is 0 the sum does not change, so the state is what shows that a
            // draw took place.
            EXPECT_NE(RANDOM_STATE, state) << c.name;
        } else {
            EXPECT_EQ(chosen, c.oneAlreadyChosen ? 1 : 0) << c.name;
            // The conditions are all checked before the draw. A draw made and then thrown away
            // would change the random numbers of the rest of the game.
            EXPECT_EQ(RANDOM_STATE, state) << c.name << ": nothing drawn";
        }
    }
}

TEST_F(IntellectTest, FindUnitCommandNamesActiveDynamicAndPresentStandingCommands) {
    Intellect& ai = MakeIntellect(0);
    ai.CreateCommand(ai::kIntellectAttack, 7);
    ai.CreateCommand(ai::kIntellectSpy, 8);
    // An inactive dynamic command is still in the table until the next think round, but must no
    // longer be found.
    ai.Command(8)->active = 0;
    const int32_t base = ai::AddIntellectBase(ai.bases, 0, 0);
    const int32_t gone = ai::AddIntellectBase(ai.bases, 0, 0);
    // The entry and its standing commands stay in the list, merely marked as not present. A lookup
    // has to test the mark and not just whether there is an entry.
    ai.bases.items[static_cast<size_t>(gone)]->present = 0;
    ai.bases.items[static_cast<size_t>(base)]->standing[2]->active = 0;

    // The unit's command number decides where to look: -1 is none, the low numbers are standing
    // commands of the unit's base, and numbers from 4 on are dynamic slots, for which the base
    // does not matter.
    struct Case {
        int16_t command;
        int32_t base;
        IntellectCommand* expected;
    } const cases[] = {
        {-1, base, nullptr},
        {7, -1, ai.Command(7)},
        {8, -1, nullptr},  // inactive
        {9, -1, nullptr},  // empty slot
        {2, base, ai.bases.At(base)->standing[2].get()},  // whatever its active flag
        {0, gone, nullptr},
        {0, 5, nullptr},  // outside the list
        {0, -1, nullptr},
    };
    for (const Case& c : cases) {
        GAME_OBJECT* unit = Unit(kGatherer, 0, c.command);
        unit->aiBase = c.base < 0 ? ai::kNoBaseIndex : static_cast<uint16_t>(c.base);
        EXPECT_EQ(ai.FindUnitCommand(*unit), c.expected) << c.command << " in base " << c.base;
    }
}

TEST_F(IntellectTest, ThinkDeletesCommandsThatWentInactiveAndThinksTheActiveOnes) {
    Intellect& ai = MakeIntellect(2);
    PLAYERS[2].hasBuildingThisTick = 1;
    ScriptedCommand& keeps = Script(ai, 4, true);
    ScriptedCommand& ends = Script(ai, 6, false);
    // Inactive before the first think round, so that round deletes it without a think.
    Script(ai, 9, true).active = 0;

    ai.Think();
    EXPECT_EQ(ai.Command(9), nullptr);
    EXPECT_EQ(keeps.clears, 1);
    EXPECT_EQ(keeps.thinks, 1);
    EXPECT_EQ(ends.thinks, 1);
    EXPECT_EQ(ends.active, 0);
    // A command that ends is kept until the next round, which then deletes it. The reference is
    // therefore still valid here, but not after the next call of Think.
    ASSERT_EQ(ai.Command(6), &ends) << "deleted in the next round";

    ai.Think();
    EXPECT_EQ(ai.Command(6), nullptr);
    EXPECT_EQ(keeps.thinks, 2);

    // Either condition alone stops the round, so the count of thinks stays at 2.
    struct Case {
        const char* name;
        uint8_t building;
        uint8_t off;
    } const still[] = {{"no building this tick", 0, 0}, {"switched off", 1, 1}};
    for (const Case& c : still) {
        PLAYERS[2].hasBuildingThisTick = c.building;
        ai.offFlag = c.off;
        ai.Think();
        EXPECT_EQ(keeps.thinks, 2) << c.name;
    }
}

TEST_F(IntellectTest, BeginRoundResetsTheRoundWithoutABuilding) {
    Intellect& ai = MakeIntellect(1);
    PLAYERS[1].wood = 11;
    PLAYERS[1].stone = 12;
    PLAYERS[1].minerals = 13;
    PLAYERS[1].energy = 14;
    // Requests left from the round before, which the new round must clear.
    PLAYERS[1].resourceRequests = {1, 2, 3, 4};
    ScriptedCommand& command = Script(ai, 4, true);
    command.units = 5;
    // Inactive commands await deletion, and the reset passes over them, so the 6 set below must
    // survive.
    Script(ai, 5, true).active = 0;
    ai.Command(5)->units = 6;
    ai.typeOwned[1] = 3;
    ai.siegeCommandSlot = 9;
    ai.unassignedCount = 4;
    ai.reservedCountdown = 2;
    // Marks that no request is pending.
    ai.pendingRequest.wantedType = -1;

    ai.BeginRound();
    EXPECT_EQ(command.units, 0);
    EXPECT_EQ(ai.Command(5)->units, 6) << "inactive commands are not reset";
    EXPECT_EQ(ai.typeOwned[1], 0);
    EXPECT_EQ(ai.siegeCommandSlot, -1);
    EXPECT_EQ(ai.unassignedCount, 0);
    EXPECT_EQ(ai.reservedCountdown, 1);
    // The player's four stocks are copied into the Intellect at the start of the round, 50 in all.
    EXPECT_EQ(ai.wood + ai.stone + ai.mineral1 + ai.mineral2, 11 + 12 + 13 + 14);
    for (int32_t v : PLAYERS[1].resourceRequests) EXPECT_EQ(v, 0);
}

TEST_F(IntellectTest, AddUnitAccountsPlacedUnitsAndListsTheOthersOnce) {
    Intellect& ai = MakeIntellect(0);
    ScriptedCommand& command = Script(ai, 4, true);
    GAME_OBJECT* placed = Unit(kGatherer, 0, 4);
    GAME_OBJECT* stray = Unit(kGatherer, 0, -1);
    GAME_OBJECT* carried = Unit(kGatherer, 0, -1);
    // A carried unit without a command is not listed, as it is not free to be placed.
    carried->parent = placed;
    GAME_OBJECT* deaf = Unit(kSite, 0, -1);
    // Objects of a type that is not playable are passed over as well, which leaves the stray as
    // the one entry.
    types_.types[kSite].playable = 0;

    for (GAME_OBJECT* unit : {placed, stray, carried, deaf}) ai.AddUnit(*unit, 0);
    EXPECT_EQ(command.units, 1);
    ASSERT_EQ(ai.unassignedCount, 1);
    EXPECT_EQ(ai.unassigned[0].Get(), stray);

    // Setting the count alone is enough. The unit must be dropped here, as an entry at this index
    // would lie behind the end of the array.
    ai.unassignedCount = ai::kUnassignedCapacity;
    ai.AddUnit(*stray, 0);
    EXPECT_EQ(ai.unassignedCount, ai::kUnassignedCapacity) << "a full list takes no more";
}

TEST_F(IntellectTest, OrdersComeFromTheUnitsCommandAndARepeatInOneTickStands) {
    Intellect& ai = MakeIntellect(0);
    Script(ai, 4, true);
    GAME_OBJECT* unit = Unit(kGatherer, 0, 4);
    GAME_OBJECT* idle = Unit(kGatherer, 0, -1);
    GAME_TICK = 40;

    QUEUED_COMMAND order;
    // A unit without a command still gets an order, code 3, so its caller always has something to
    // issue.
    ai.GetUnitOrder(*idle, order);
    EXPECT_EQ(order.code, 3);
    EXPECT_EQ(order.origin, kOriginReaction);
    EXPECT_EQ(ai::AI_ORDER_MODE, kIssueReplace) << "no command: stand, replacing";

    // The same code that the scripted command gives. The first question of a tick gets the order
    // even so.
    unit->queue[0].code = 1;
    order = QUEUED_COMMAND{};
    ai.GetUnitOrder(*unit, order);
    EXPECT_EQ(order.code, 1);
    EXPECT_EQ(ai::AI_ORDER_MODE, kIssueBottom);

    // Cleared so that the code found next cannot be the one from the last answer.
    order = QUEUED_COMMAND{};
    ai.GetUnitOrder(*unit, order);
    EXPECT_EQ(order.code, 3) << "asked again in the same tick";
    EXPECT_EQ(ai::AI_ORDER_MODE, kIssueReplace);

    // The block on repeats ends with the tick, and the command's own order comes through again.
    GAME_TICK = 41;
    ai.GetUnitOrder(*unit, order);
    EXPECT_EQ(order.code, 1);
    GAME_TICK = 0;
}

TEST_F(IntellectTest, RemovedBaseHandsItsUnitsOnOrLetsThemGo) {
    Intellect& ai = MakeIntellect(0);
    const int32_t first = ai::AddIntellectBase(ai.bases, 0, 0);
    const int32_t second = ai::AddIntellectBase(ai.bases, 0, 0);
    EXPECT_EQ(ai.bases.capacity, ai::kBaseListStep);
    // Command 0 is a standing one and belongs to the base, so this unit depends on what becomes of
    // the base.
    GAME_OBJECT* waiting = Unit(kGatherer, 0, 0);
    waiting->aiBase = static_cast<uint16_t>(second);
    waiting->aiGroup = 2;
    GAME_OBJECT* attacking = Unit(kGatherer, 0, 30);
    attacking->aiBase = static_cast<uint16_t>(first);
    ai.pendingRequest.wantedType = 1;
    ai.pendingRequest.secondBase = second;

    // The last argument names the base that takes over the units, or is -1 for none. The removed
    // base is the last in the list, so its entry is cut and the count falls to 1.
    ai::RemoveIntellectBase(ai.bases, second, 0, first);
    EXPECT_EQ(ai.pendingRequest.wantedType, -1) << "a request for the base is dropped";
    EXPECT_EQ(ai.bases.count, 1) << "trailing empty entries are cut";
    EXPECT_EQ(waiting->aiBase, first);
    // Group numbers count within one base, so the 2 from the old base would name a wrong group in
    // the new one.
    EXPECT_EQ(waiting->aiGroup, ai::kNoBaseIndex);

    // Without a base to take over, a unit in a standing command loses the command too, since that
    // went with the base.
    ai::RemoveIntellectBase(ai.bases, first, 0, -1);
    EXPECT_EQ(ai.bases.count, 0);
    EXPECT_EQ(waiting->aiBase, ai::kNoBaseIndex);
    EXPECT_EQ(waiting->aiCommand, -1);
    EXPECT_EQ(attacking->aiCommand, 30) << "dynamic commands keep their units";
    // The list is empty again and numbering restarts at 0.
    EXPECT_EQ(ai::AddIntellectBase(ai.bases, 0, 0), 0);
}

TEST_F(IntellectTest, ProviderMakesIntellectsAndGivesOrdersWhenAQueueEmpties) {
    ai::InstallComputerPlayers();
    // Create just makes the Intellect; the caller has to put it into PLAYER_AI, where IntellectOf
    // finds it.
    PLAYER_AI[1] = GetComputerPlayers().Create(1);
    ASSERT_NE(ai::IntellectOf(1), nullptr);
    GAME_OBJECT* unit = Unit(kGatherer, 1, -1);
    GAME_OBJECT* human = Unit(kGatherer, 0, -1);
    // True means an order was given. This unit has no command, so it is the order to stand. Player
    // 0 has no Intellect, so the answer for its unit is false.
    EXPECT_TRUE(GetCommandQueueServices().intellectOrder(*unit));
    EXPECT_FALSE(GetCommandQueueServices().intellectOrder(*human));
    ai::RemoveComputerPlayers();
    EXPECT_EQ(GetComputerPlayers().Create(1), nullptr);
    // PLAYER_AI still holds the Intellect, so it is the removal of the service that makes this
    // false.
    EXPECT_FALSE(GetCommandQueueServices().intellectOrder(*unit));
}

TEST_F(IntellectTest, TheSimulationSeesTheUnitsCommandThroughTheHooks) {
    ai::InstallComputerPlayers();
    Intellect& ai = MakeIntellect(1);
    ai.CreateCommand(ai::kIntellectSiege, 4);
    ai.CreateCommand(ai::kIntellectSpy, 5);
    GAME_OBJECT* sieging = Unit(kGatherer, 1, 4);
    GAME_OBJECT* spying = Unit(kGatherer, 1, 5);
    GAME_OBJECT* stray = Unit(kGatherer, 1, -1);

    // The simulation gets a plain summary of flags and no pointer to the command. Siege and spy
    // are chosen because their flags differ: the first keeps its units, the second keeps them
    // after an order.
    const AI_UNIT_COMMAND siege = GetCommandDriverHooks().findUnitCommand(*sieging);
    EXPECT_TRUE(siege.exists && siege.keepsUnits && siege.active && siege.attackOrSiege);
    EXPECT_FALSE(siege.keepsAfterOrder);
    const AI_UNIT_COMMAND spy = GetCommandDriverHooks().findUnitCommand(*spying);
    EXPECT_TRUE(spy.exists && spy.keepsAfterOrder);
    EXPECT_FALSE(spy.keepsUnits || spy.attackOrSiege);
    EXPECT_FALSE(GetCommandDriverHooks().findUnitCommand(*stray).exists);
    EXPECT_TRUE(GetCombatHooks().findUnitCommand(*sieging).attackOrSiege);

    // The turn of an object leads to the Intellect's accounting, so a unit without a command ends
    // up in the unassigned list.
    GetObjectUpdateHooks().computerPlayerTurn(*stray);
    ASSERT_EQ(ai.unassignedCount, 1);
    EXPECT_EQ(ai.unassigned[0].Get(), stray);
    ai::RemoveComputerPlayers();
    EXPECT_FALSE(GetCommandDriverHooks().findUnitCommand(*sieging).exists);
}

TEST_F(IntellectTest, LawsSwitchComputerPlayersAndSetTheirFlags) {
    ai::InstallComputerPlayers();
    InstallSessionLawServices();
    LawServices& laws = GetLawServices();
    // Assigned to a command and a base although player 3 has no Intellect yet. The assignment
    // lives in the unit itself.
    GAME_OBJECT* unit = Unit(kGatherer, 3, 7);
    unit->aiBase = 1;

    laws.CreateIntellect(3);
    ASSERT_TRUE(laws.HasIntellect(3));
    Intellect* ai = ai::IntellectOf(3);
    // A second call must not replace the Intellect, as that would lose its commands and bases.
    laws.CreateIntellect(3);
    EXPECT_EQ(ai::IntellectOf(3), ai) << "one already there stays";
    laws.SetAttackOrder(3, 5);
    laws.ForbidStorehouses(3);
    laws.ForbidBarracks(3);
    EXPECT_EQ(ai->forcedTargetPlayer, 5);
    EXPECT_EQ(ai->storesForbidden, 1);
    EXPECT_EQ(ai->barracksForbidden, 1);

    // Switching off and releasing are two steps. The release comes when the Intellect is already
    // gone, so it has to find the player's units without its help. The pointer ai is not used from
    // here on.
    laws.SwitchOffIntellect(3);
    EXPECT_FALSE(laws.HasIntellect(3));
    laws.ReleaseIntellectAssignments(3);
    EXPECT_EQ(unit->aiCommand, -1);
    EXPECT_EQ(unit->aiBase, ai::kNoBaseIndex);
    // The first numbers below and above the valid players 0 to 7. Both calls must cope with them
    // without reaching outside the player tables.
    for (int bad : {-1, 8}) {
        laws.CreateIntellect(bad);
        EXPECT_FALSE(laws.HasIntellect(bad));
    }
    RemoveSessionLawServices();
    ai::RemoveComputerPlayers();
}

}  // namespace
}  // namespace kl::test
