/*
 * Drives mission laws against a faked game and checks what they leave behind. A test builds
 * operands, conditions and actions with the fixture's helpers, then either steps a complete law
 * through StepLaw or hands one action to RunLawAction. Results are read back from the game's
 * stocks, the mission, and the calls and values that services_ has recorded. Random results are
 * predicted with DrawsFrom, which has to be called before the action runs, because the action
 * itself moves RANDOM_STATE on.
 */
#include "data/law_run.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "tests/data/law_fixture.h"

namespace {

using namespace lawtest;

// Adds nothing of its own. gtest builds a new fixture object for each test, so members such as
// services_ do not carry over from one test to the next.
class LawRunTest : public LawFixture {};

// The parity of a mode picks AND or OR and each repeat is worth two, so a mode m of zero or more
// fires m / 2 + 1 times: 0 and 1 fire once, 4 and 5 three times. A used-up law ends at -1
// whichever parity it began with.
TEST_F(LawRunTest, ModesCountTheFirings) {
    struct CASE {
        int32_t mode;
        int fires;
        int32_t after;
    };
    // 5 is OR with two repeats, 4 AND with two; negative modes other than -1 come only from bad files.
    for (const CASE& c : {CASE{0, 1, -1}, CASE{1, 1, -1}, CASE{5, 3, -1}, CASE{4, 3, -1}, CASE{-1, 0, -1},
                          CASE{-3, 0, -3}}) {
        SCOPED_TRACE(c.mode);
        SetUser(1, 0);
        auto law = std::make_unique<LAW_RECORD>();
        law->mode = c.mode;
        AddCondition(*law, 0, Number(1), Number(1));
        AddAction(*law, kLawAdd, TriggerOperand("User1"), Number(1));
        // Six steps are more than the three firings expected at most, so the surplus steps show
        // that a used-up law stays quiet.
        for (int i = 0; i < 6; ++i) StepLaw(*law);
        EXPECT_EQ(User(1), c.fires);
        // Mode -3 stays -3: a negative mode is neither counted further down nor normalised to -1.
        EXPECT_EQ(law->mode, c.after);
    }
    // Without conditions a law never fires.
    LAW_RECORD& bare = AddLaw(0);
    AddAction(bare, kLawAdd, TriggerOperand("User1"), Number(1));
    SetUser(1, 0);
    StepLaw(bare);
    // The mode is still 0, not -1, so a step that does not fire uses up none of the law's firings.
    EXPECT_EQ(std::make_tuple(User(1), bare.mode), std::make_tuple(0, 0));
}

// AND stops at the first false condition and OR at the first true one. Whether the second
// condition was evaluated shows in setCalls, since its operand needs the player set.
TEST_F(LawRunTest, ConditionsStopAtTheDecidingOne) {
    services_.sets[0] = {1, 2};
    // Reading this operand asks services_ for the set once, which makes it a probe for evaluation.
    const LAW_OPERAND asks_the_session = TriggerOperand("Minerals", kPlayersInGame);
    struct CASE {
        int32_t mode;
        int32_t first;  // comparison of 1 with 1: 0 true, 1 false
        bool fires;
        int setCalls;
    };
    for (const CASE& c : {CASE{0, 1, false, 0}, CASE{1, 0, true, 0}, CASE{0, 0, true, 1}, CASE{1, 1, true, 1}}) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.first);
        // services_ outlives the loop pass, so the counter must go back to zero for each case.
        services_.setCalls = 0;
        SetUser(1, 0);
        auto law = std::make_unique<LAW_RECORD>();
        law->mode = c.mode;
        AddCondition(*law, c.first, Number(1), Number(1));
        // No stock has been filled, so the sum is 0 and this condition holds. In the two undecided
        // cases it is the one that lets the law fire.
        AddCondition(*law, 0, asks_the_session, Number(0));
        AddAction(*law, kLawAdd, TriggerOperand("User1"), Number(1));
        StepLaw(*law);
        EXPECT_EQ(User(1), c.fires ? 1 : 0);
        EXPECT_EQ(services_.setCalls, c.setCalls);
    }
}

// A "Minerals" operand over a set adds up its members' stocks, while a "Team" operand counts
// objects and leaves their indexes in the law selection for an action to use.
TEST_F(LawRunTest, OperandValuesOverPlayersAndSets) {
    services_.sets[0] = {1, 2, 4};
    game_.stocks[1][kStockMinerals] = 5;
    game_.stocks[2][kStockMinerals] = 7;
    game_.stocks[4][kStockMinerals] = 11;
    LAW_OPERAND minerals = TriggerOperand("Minerals", kPlayersInGame);
    // 5 + 7 + 11 = 23 for players 1, 2 and 4.
    EXPECT_EQ(GetOperandValue(minerals), 23);
    // The evaluation visits the members one by one, yet the operand must still name the set
    // afterwards, or the next evaluation would see a single player.
    EXPECT_EQ(minerals.player, kPlayersInGame);
    LAW_OPERAND one = TriggerOperand("Minerals", 2);
    EXPECT_EQ(GetOperandValue(one), 7);

    // "Team" takes the whole set in one call: each object once.
    for (int32_t owner : {1, 2, 4, 5, 1}) AddObject(owner, worker_);
    // The owners by pool index are 1, 2, 4, 5, 1. Index 3 belongs to player 5, who is not in the
    // set, which leaves four objects.
    LAW_OPERAND team = TriggerOperand("Team", kPlayersInGame);
    EXPECT_EQ(GetOperandValue(team), 4);
    // Just the first four entries are compared, as many as were counted. They come in pool order
    // and not grouped by player: index 4 belongs to player 1 and still stands last.
    EXPECT_EQ(std::vector<int32_t>(GetLawSelection().objects.begin(), GetLawSelection().objects.begin() + 4),
              (std::vector<int32_t>{0, 1, 2, 4}));

    // Inside a location: only the objects that stand in it.
    AddLocation("Camp");
    // Player 1 owns objects 0 and 4, and this flag puts object 4 alone inside, so the count for
    // the location is 1 where the player's total would be 2.
    game_.objects[4].inside = true;
    LAW_OPERAND camp = TriggerOperand("Team", 1, "Camp");
    EXPECT_EQ(GetOperandValue(camp), 1);
    LAW_CONDITION at_camp;
    at_camp.comparison = 5;
    at_camp.a = camp;
    at_camp.b = Number(1);
    EXPECT_TRUE(TestLawCondition(at_camp));

    // An operand without a kind and one with an unknown trigger name both read -1. Callers treat
    // that as no count: destroying and creating do nothing with it.
    LAW_OPERAND none;
    EXPECT_EQ(GetOperandValue(none), -1);
    LAW_OPERAND unknown = TriggerOperand("No such trigger", 1);
    EXPECT_EQ(GetOperandValue(unknown), -1);
    LAW_OPERAND number = Number(-42);
    EXPECT_EQ(GetOperandValue(number), -42);
    // An empty set asks nobody and counts nothing.
    LAW_OPERAND enemies = TriggerOperand("Team", kPlayerZeroEnemies);
    // An empty set gives 0 and not -1, because the question was valid and had no members to ask.
    // The selection is emptied too, so objects found by an earlier operand are not acted on again.
    EXPECT_EQ(GetOperandValue(enemies), 0);
    EXPECT_EQ(GetLawSelection().count, 0);
}

// A location called "User2" stands for the current value of that variable, written in decimal and
// used as a location name. The value may change between two calls, so the name has to be resolved
// anew each time.
TEST_F(LawRunTest, UserVariablesNameLocationsAfresh) {
    AddLocation("7");
    AddLocation("8");
    LAW_OPERAND o;
    o.location = "User2";
    SetUser(2, 7);
    // The variable holds 7, so the location named "7" is found, at index 0.
    EXPECT_EQ(GetOperandLocation(o), &mission_->locations[0]);
    SetUser(2, 8);
    EXPECT_EQ(GetOperandLocation(o), &mission_->locations[1]);
    SetUser(2, 9);
    EXPECT_EQ(GetOperandLocation(o), nullptr);
    // A failed lookup also resets the cached index. Otherwise index 1, left from the value 8,
    // would go on pointing at a location that is no longer meant.
    EXPECT_EQ(o.locationIndex, -1);
    o.location = "Everywhere";
    // "Everywhere" gives a null pointer just as an unknown name does, so the pointer alone does
    // not tell the two apart.
    EXPECT_EQ(GetOperandLocation(o), nullptr);
    o.location = "Nowhere";
    EXPECT_EQ(GetOperandLocation(o), nullptr);
    // A cached index that no longer names the location is looked up again.
    o.location = "8";
    EXPECT_EQ(GetOperandLocationIndex(o), 1);
    mission_->locations[1].name = "Moved";
    mission_->locations[0].name = "8";
    // The cached 1 now leads to "Moved". The cache is checked against the name before use, and the
    // new search finds "8" at index 0.
    EXPECT_EQ(GetOperandLocationIndex(o), 0);
}

// The run of digits at the end of a name counts up by one and may grow longer. Leading zeros are
// not kept as padding, so "X0000" becomes "X1", and a name without digits at its end comes back
// unchanged.
TEST_F(LawRunTest, NextLocationNames) {
    // Forty nines fit in no built-in integer type, so this case passes only if the carry is worked
    // out on the digits themselves.
    const std::string nines(40, '9');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A999", "A1000"}, {"Gate09", "Gate10"},           {"X0000", "X1"},
        {"9", "10"},       {"B" + nines, "B1" + std::string(40, '0')}, {"NoDigits", "NoDigits"},
        {"", ""},
    };
    for (const auto& [from, to] : cases) EXPECT_EQ(NextLocationName(from).view(), to) << from;
}

// StepOperandLocation moves to the next name only if the mission has a location so named. Where a
// name can be stepped, an operand that is not a number also gets, in its number field, the length
// of the name before the final digits: 4 for "Base1", 5 for "Plain", 1 for "Q" and its nines.
TEST_F(LawRunTest, SteppingLocations) {
    AddLocation("Base1");
    AddLocation("Base2");
    AddLocation("Gate10");
    struct CASE {
        const char* name;
        int32_t kind;
        const char* after;
        int32_t number;  // starts at 77
        int32_t index;
    };
    // The table below keeps a raw pointer into this string, so it needs a variable that outlives
    // the loop and cannot be a temporary.
    const std::string long_run = "Q" + std::string(30, '9');
    for (const CASE& c : {
             CASE{"Base1", kOperandTrigger, "Base2", 4, 1},
             CASE{"Base2", kOperandTrigger, "Base2", 4, -1},
             CASE{"Gate09", kOperandTrigger, "Gate10", 4, 2},
             CASE{"Gate09", kOperandNumber, "Gate10", 77, 2},  // a number keeps its value
             CASE{"Plain", kOperandNone, "Plain", 5, -1},
             CASE{"Everywhere", kOperandTrigger, "Everywhere", 77, -1},
             CASE{"User3", kOperandTrigger, "User3", 77, -1},
             CASE{"", kOperandTrigger, "", 77, -1},
             CASE{long_run.c_str(), kOperandTrigger, long_run.c_str(), 1, -1},
         }) {
        SCOPED_TRACE(c.name);
        LAW_OPERAND o;
        o.kind = c.kind;
        // 77 is none of the prefix lengths in the table, so finding it afterwards proves that the
        // field was not written.
        o.number = 77;
        o.location = c.name;
        StepOperandLocation(o);
        EXPECT_EQ(o.location.view(), c.after);
        EXPECT_EQ(o.number, c.number);
        // A step onto an existing location leaves its index in the cache. "Base2" has no "Base3"
        // to go to, so it keeps its name and gets -1.
        EXPECT_EQ(o.locationIndex, c.index);
    }

    // A repeated law steps its operands after firing: conditions and actions alike.
    LAW_RECORD& law = AddLaw(2);
    AddCondition(law, 0, Number(1), Number(1));
    // This operand is a number that also carries a location. Its value 1 must survive the step: if
    // the prefix length 4 were stored over it, 1 would no longer equal 4 and the law could not
    // fire again.
    law.conditions[0].a.location = "Base1";
    AddAction(law, kLawDeselect, TriggerOperand("Team", 1, "Base1"));
    // Mode 2 allows two firings. The first one moves both locations from "Base1" to "Base2".
    StepLaw(law);
    EXPECT_EQ(law.conditions[0].a.location.view(), "Base2");
    EXPECT_EQ(law.actions[0].operands[0].location.view(), "Base2");
    StepLaw(law);
    // The second firing uses up the law. "Base3" does not exist, so the name stays at "Base2".
    EXPECT_EQ(law.mode, -1);
    EXPECT_EQ(law.actions[0].operands[0].location.view(), "Base2");
}

// The remainder takes the sign of the left operand, as in C++. Where it cannot be computed, User3
// is left alone: with a divisor of 0, and for INT32_MIN with -1, whose quotient 2147483648 does
// not fit in 32 bits.
TEST_F(LawRunTest, RemainderLeavesUser3WhenThereIsNone) {
    struct CASE {
        int32_t a, b, user3;
    };
    for (const CASE& c : {CASE{-7, 3, -1}, CASE{7, -3, 1}, CASE{7, 0, 99}, CASE{INT32_MIN, -1, 99},
                          CASE{INT32_MIN, 3, -2}, CASE{INT32_MAX, INT32_MIN, INT32_MAX}}) {
        SCOPED_TRACE(testing::Message() << c.a << " % " << c.b);
        // 99 is no result of any case, so it shows whether the action wrote the variable. Example
        // of a written one: INT32_MIN is -(3 * 715827882 + 2), which leaves -2.
        SetUser(3, 99);
        LAW_ACTION a = MakeAction(kLawRemainder, Number(c.a), Number(c.b));
        RunLawAction(a);
        EXPECT_EQ(User(3), c.user3);
    }
}

TEST_F(LawRunTest, RandomNumberAndKilledEnemies) {
    // The list holds the largest value of each draw, here 0 to 100. The prediction starts from the
    // present state and so must come before the action.
    const std::vector<int> draws = DrawsFrom(RANDOM_STATE, {100});
    LAW_ACTION random = MakeAction(kLawRandom);
    RunLawAction(random);
    EXPECT_EQ(User(2), draws[0]);
    // Each draw is also added to RANDOM_DRAW_SUM, which lets a test see how much was drawn and not
    // just where it ended up.
    EXPECT_EQ(RANDOM_DRAW_SUM, static_cast<uint32_t>(draws[0]));

    services_.killed[3] = 17;
    LAW_ACTION killed = MakeAction(kLawKilledEnemies, TriggerOperand("Team", 3));
    RunLawAction(killed);
    EXPECT_EQ(User(4), 17);
}

// PickPlayerFromSet replaces the operand's set by one member drawn at random and returns the
// former value, so that the caller can put it back after the action.
TEST_F(LawRunTest, PlayerSetsDrawOnlyFromMembers) {
    services_.sets[0] = {1, 3, 6};
    const uint32_t state = RANDOM_STATE;
    // The draw is an index into the set: three members give 0 to 2.
    const std::vector<int> draws = DrawsFrom(state, {2});
    LAW_OPERAND o = TriggerOperand("Team", kPlayersInGame);
    EXPECT_EQ(PickPlayerFromSet(o), kPlayersInGame);
    EXPECT_EQ(o.player, services_.sets[0][static_cast<size_t>(draws[0])]);
    EXPECT_EQ(RANDOM_DRAW_SUM, static_cast<uint32_t>(draws[0]));

    // No draw for an empty set, player -1 or a plain player.
    for (int32_t player : {int32_t{kPlayerZeroEnemies}, -1, 3}) {
        // Both the state and the sum are kept, since a draw of 0 would change the state but not
        // the sum.
        const uint32_t before = RANDOM_STATE, sum = RANDOM_DRAW_SUM;
        LAW_OPERAND p = TriggerOperand("Team", player);
        PickPlayerFromSet(p);
        // An empty set turns into player -1, while -1 and the plain player 3 pass through as they
        // are.
        EXPECT_EQ(p.player, player == kPlayerZeroEnemies ? -1 : player);
        EXPECT_EQ(std::make_tuple(RANDOM_STATE, RANDOM_DRAW_SUM), std::make_tuple(before, sum));
    }
    // A victory for an empty set changes nobody.
    LAW_ACTION win = MakeAction(kLawVictory, TriggerOperand("Team", kPlayerZeroEnemies));
    RunLawAction(win);
    EXPECT_TRUE(services_.log.empty());
}

TEST_F(LawRunTest, ChangingTriggersRestoresThePlayers) {
    services_.sets[0] = {3};
    LAW_ACTION set = MakeAction(kLawSet, TriggerOperand("Minerals", kPlayersInGame), Number(50));
    // The set holds player 3 alone, so the draw must pick him and the stock to change is known in
    // advance.
    RunLawAction(set);
    EXPECT_EQ(game_.stocks[3][kStockMinerals], 50);
    // The drawn member replaces the set only while the action runs. If it stayed in the operand, a
    // repeated law would keep hitting the same player.
    EXPECT_EQ(set.operands[0].player, kPlayersInGame);
    EXPECT_EQ(RANDOM_DRAW_SUM, 0u);  // RandomInt (0, 0) draws 0
    LAW_ACTION add = MakeAction(kLawAdd, TriggerOperand("Minerals", 3), Number(7));
    RunLawAction(add);
    LAW_ACTION subtract = MakeAction(kLawSubtract, TriggerOperand("Minerals", 3), Number(20));
    RunLawAction(subtract);
    // 50 + 7 - 20 = 37.
    EXPECT_EQ(game_.stocks[3][kStockMinerals], 37);
}

// The objects are taken in pool order until the count is reached. Player 1 owns 0 to 4 and a count
// of 2 kills 0 and 1; object 5 of player 2 is never a candidate.
TEST_F(LawRunTest, DestroyKillsTheFirstCountedInPoolOrder) {
    for (int i = 0; i < 5; ++i) AddObject(1, worker_);
    AddObject(2, worker_);
    LAW_ACTION destroy = MakeAction(kLawDestroy, TriggerOperand("Team", 1), Number(2));
    RunLawAction(destroy);
    EXPECT_EQ(services_.log, (std::vector<std::string>{"kill 0", "kill 1"}));
    services_.log.clear();
    // A count operand that is no trigger and no number reads -1: nothing.
    LAW_ACTION none = MakeAction(kLawDestroy, TriggerOperand("Team", 1), LAW_OPERAND());
    RunLawAction(none);
    EXPECT_TRUE(services_.log.empty());
}

// A move to a location is not carried out at once. Each chosen object gets a record in the
// mission's deferred orders and leaves the player's selection.
TEST_F(LawRunTest, MovingWithALocationLeavesDeferredOrders) {
    for (int i = 0; i < 3; ++i) AddObject(1, worker_);
    services_.selection = {0, 2, 7};
    // The cell that the fake hands out for a picked point, as row and column.
    services_.picked = {4, 9};
    const int32_t gate = AddLocation("Gate", 0, 20, 100, 40);
    LAW_OPERAND where;
    where.location = "Gate";
    LAW_ACTION move = MakeAction(kLawAttackMove, TriggerOperand("Team", 1), where, Number(2));
    RunLawAction(move);
    const DEFERRED_ORDER_LIST& orders = mission_->deferredOrders;
    // The count operand is 2, so the third object gets no order.
    ASSERT_EQ(orders.count, 2);
    for (int i = 0; i < 2; ++i) {
        const DEFERRED_ORDER& o = orders.records[i];
        EXPECT_EQ(std::make_tuple(o.row, o.column, o.command, o.object, o.location),
                  std::make_tuple(4, 9, 5, i, gate));
    }
    // The point is the middle of the location: (0 + 100) / 2 = 50 and (20 + 40) / 2 = 30. It is
    // asked for once, and both orders share the resulting cell.
    EXPECT_EQ(services_.pickPoints, (std::vector<std::pair<int32_t, int32_t>>{{50, 30}}));
    // Object 0 was ordered and drops out. Object 2 stays because the count ended before it, and 7
    // was never part of the order.
    EXPECT_EQ(services_.selection, (std::vector<int32_t>{2, 7}));
    EXPECT_TRUE(services_.issued.empty());
}

// Without a location the target is a random cell, and the orders are issued at once instead of
// being deferred.
TEST_F(LawRunTest, MovingWithoutALocationOrdersOnce) {
    for (int i = 0; i < 2; ++i) AddObject(1, worker_);
    services_.rows = 8;
    services_.columns = 6;
    // The largest draws are rows - 1 = 7 and columns - 1 = 5. The first lands in command.x and the
    // second in command.y.
    const std::vector<int> draws = DrawsFrom(RANDOM_STATE, {7, 5});
    LAW_ACTION move = MakeAction(kLawMove, TriggerOperand("Team", 1), LAW_OPERAND(), Number(10));
    RunLawAction(move);
    EXPECT_EQ(mission_->deferredOrders.count, 0);
    // The count of 10 exceeds the two objects there are: those two are ordered and the rest of the
    // count lapses.
    ASSERT_EQ(services_.issued.size(), 2u);
    for (const ISSUED& i : services_.issued)
        EXPECT_EQ(std::make_tuple(i.command.code, i.command.x, i.command.y, i.mode, i.command.abilityItem),
                  std::make_tuple(2, draws[0], draws[1], 2, uint8_t{255}));
    // Two draws altogether, not two for each object: both units go to the same cell.
    EXPECT_EQ(RANDOM_DRAW_SUM, static_cast<uint32_t>(draws[0] + draws[1]));
}

// For a player run by the computer the chosen objects go to its attack routine in a single call,
// with the target cell and the list of indexes, and no deferred order is made.
TEST_F(LawRunTest, MovingAComputerPlayersUnitsAttacksOrNothingForBuildings) {
    AddObject(1, worker_);
    AddObject(1, worker_);
    services_.intellect[1] = true;
    services_.picked = {3, 3};
    AddLocation("Gate");
    LAW_OPERAND where;
    where.location = "Gate";
    LAW_ACTION move = MakeAction(kLawAttackMove, TriggerOperand("Team", 1), where, Number(5));
    RunLawAction(move);
    EXPECT_EQ(services_.log, (std::vector<std::string>{"ai attack 1 at 3,3: 0 1"}));
    EXPECT_EQ(mission_->deferredOrders.count, 0);

    services_.log.clear();
    services_.intellect[1] = false;
    // With the computer player switched off the ordinary path applies, and objects that are not
    // units are passed over, so the same action now leaves no trace.
    game_.objects[0].unit = game_.objects[1].unit = false;
    RunLawAction(move);
    EXPECT_EQ(mission_->deferredOrders.count, 0);
    EXPECT_TRUE(services_.log.empty());
}

// The screen moves to the middle of a location and is locked there. Without a location nothing
// happens, not even the lock.
TEST_F(LawRunTest, ScreenMovesOnlyToALocation) {
    LAW_ACTION nowhere = MakeAction(kLawMoveScreen);
    RunLawAction(nowhere);
    EXPECT_EQ(std::make_tuple(services_.shown, services_.screenLock), std::make_tuple(0, false));
    AddLocation("View", 10, 20, 31, 41);
    AddLocation("Wide", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    LAW_OPERAND view;
    view.location = "View";
    LAW_ACTION screen = MakeAction(kLawMoveScreen, view);
    RunLawAction(screen);
    // (10 + 31) / 2 is 20.5 and (20 + 41) / 2 is 30.5; both are rounded down.
    EXPECT_EQ(std::make_tuple(services_.shown, services_.screenLock, services_.scrollX, services_.scrollY),
              std::make_tuple(1, true, 20, 30));
    view.location = "Wide";
    LAW_ACTION wide = MakeAction(kLawMoveScreen, view);
    RunLawAction(wide);
    // The exact middle is -0.5 and rounds down to -1, where the C++ expression -1 / 2 would give
    // 0. The full 32-bit range also rules out computing the width in 32 bits, which would
    // overflow.
    EXPECT_EQ(std::make_tuple(services_.scrollX, services_.scrollY), std::make_tuple(-1, -1));
    LAW_ACTION unlock = MakeAction(kLawUnlockScreen);
    RunLawAction(unlock);
    EXPECT_FALSE(services_.screenLock);
}

TEST_F(LawRunTest, CreateNothingForNoCount) {
    services_.rows = services_.columns = 6;
    // The map has a size and a free cell, so the count is the only thing that can stop the
    // creation.
    services_.freeCells = {{1, 1}};
    for (const LAW_OPERAND& count : {Number(0), Number(-5), LAW_OPERAND()}) {
        const uint32_t state = RANDOM_STATE;
        LAW_ACTION create = MakeAction(kLawCreate, TriggerOperand("KWorker", 1), count);
        RunLawAction(create);
        // The action names no location and would have to draw a cell. An unchanged state shows
        // that the count is checked before that draw.
        EXPECT_EQ(RANDOM_STATE, state);
        EXPECT_TRUE(services_.ringsAsked.empty());
        EXPECT_TRUE(services_.created.empty());
    }
}

// Creation starts at the picked cell and works outward in square rings, ring 0 being the cell
// itself, until the count is reached or no further ring touches the map.
TEST_F(LawRunTest, CreateFillsRingsAndStopsAtTheEdge) {
    services_.rows = services_.columns = 6;
    services_.picked = {2, 2};
    AddLocation("Spawn");
    // Listed in another order than the expected one, so the order of the results comes from the
    // search and not from this list.
    services_.freeCells = {{3, 3}, {1, 3}, {1, 1}, {2, 2}};
    LAW_ACTION create = MakeAction(kLawCreate, TriggerOperand("KWorker", 1, "Spawn"), Number(3));
    RunLawAction(create);
    ASSERT_EQ(services_.created.size(), 3u);
    EXPECT_EQ(std::make_tuple(services_.created[0].row, services_.created[0].column), std::make_tuple(2, 2));
    EXPECT_EQ(std::make_tuple(services_.created[1].row, services_.created[1].column), std::make_tuple(1, 1));
    EXPECT_EQ(std::make_tuple(services_.created[2].row, services_.created[2].column), std::make_tuple(1, 3));
    // Ring 0 gives (2, 2). Ring 1 is searched by rows and gives (1, 1) and (1, 3), which completes
    // the three; (3, 3) is free but no longer needed.
    EXPECT_EQ(services_.ringsAsked, (std::vector<int32_t>{0, 1}));

    // No cell takes anything: the rings end with the one that reaches the farthest edge.
    services_.freeCells.clear();
    services_.created.clear();
    services_.ringsAsked.clear();
    RunLawAction(create);
    // From (2, 2) on a map of 6 by 6 the farthest edge is row or column 5, three cells away, so
    // ring 3 is the last one asked.
    EXPECT_EQ(services_.ringsAsked, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(LawRunTest, CreateAtARandomCellAddsEveryDraw) {
    services_.rows = 6;
    services_.columns = 5;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 5; ++c) services_.freeCells.push_back({r, c});
    services_.sets[0] = {2};
    // The order of the draws matters: first the player from the set, where one member leaves 0 as
    // the sole index, then the row from 0 to 5 and the column from 0 to 4.
    const std::vector<int> draws = DrawsFrom(RANDOM_STATE, {0, 5, 4});
    LAW_ACTION create = MakeAction(kLawCreate, TriggerOperand("KWorker", kPlayersInGame), Number(1));
    RunLawAction(create);
    ASSERT_EQ(services_.created.size(), 1u);
    EXPECT_EQ(std::make_tuple(services_.created[0].row, services_.created[0].column),
              std::make_tuple(draws[1], draws[2]));
    EXPECT_EQ(RANDOM_DRAW_SUM, static_cast<uint32_t>(draws[0] + draws[1] + draws[2]));
    // Not an object trigger: nothing made and nothing drawn.
    const uint32_t state = RANDOM_STATE;
    // The trigger is checked before a cell is drawn, so a wrong one leaves the random sequence
    // where it was.
    LAW_ACTION wrong = MakeAction(kLawCreate, TriggerOperand("User1", 1), Number(1));
    RunLawAction(wrong);
    EXPECT_EQ(RANDOM_STATE, state);
    EXPECT_EQ(services_.created.size(), 1u);
}

TEST_F(LawRunTest, PauseTakesNoNegativeCount) {
    for (const auto& [value, pause] : {std::pair{30, 30}, std::pair{0, 0}, std::pair{-4, -100}}) {
        // -100 is none of the requested values, so finding it afterwards means that no pause was
        // set. A count of 0 is passed on, a count of -4 is not.
        services_.pause = -100;
        LAW_ACTION a = MakeAction(kLawPause, Number(value));
        RunLawAction(a);
        EXPECT_EQ(services_.pause, pause) << value;
    }
}

// A sound name must be a bare file name, which is then joined to the folder part of the map's
// path.
TEST_F(LawRunTest, SoundNamesStayInTheMapFolder) {
    services_.soundOn = true;
    services_.mapPath = "Maps\\Duel123.klm";
    // A slash, a backslash, two dots in a row or a control character is enough for a refusal. So
    // "x..wav" is not loaded either, although it leads to no other folder.
    for (const char* refused : {"..\\x.wav", "a/b.wav", "a\\b.wav", "x..wav", "bell\n.wav", ""}) {
        LAW_ACTION a = MakeAction(kLawSound, Texts(refused));
        RunLawAction(a);
    }
    EXPECT_TRUE(services_.loaded.empty());
    LAW_ACTION horn = MakeAction(kLawSound, Texts("horn.wav"));
    RunLawAction(horn);
    // A map path without a folder leaves the sound name as it is, so the same action now loads
    // "horn.wav" instead of "Maps\horn.wav".
    services_.mapPath = "Duel.klm";
    RunLawAction(horn);
    LAW_ACTION missing = MakeAction(kLawSound, Texts("missing.wav"));
    RunLawAction(missing);
    EXPECT_EQ(services_.loaded, (std::vector<std::string>{"Maps\\horn.wav", "horn.wav", "missing.wav"}));
    // The missing file was asked for but gave no sample, so nothing is played for it.
    EXPECT_EQ(services_.played, (std::vector<int32_t>{41, 42}));
    services_.soundOn = false;
    RunLawAction(horn);
    // With sound off the action ends before loading, and the list stays at three.
    EXPECT_EQ(services_.loaded.size(), 3u);
}

// Resolving looks up a law's sounds ahead of time and keeps each sample index in the triggerIndex
// of the action's second operand, with -1 for no sample.
TEST_F(LawRunTest, ResolveLawSoundsKeepsTheSampleIndexes) {
    LAW_RECORD& law = AddLaw(0);
    AddAction(law, kLawSound, Texts("horn.wav"));
    AddAction(law, kLawSound, Texts("../evil.wav"));
    AddAction(law, kLawSound, Texts("missing.wav"));
    AddAction(law, kLawMessage, Texts("", "hello"));
    services_.soundOn = true;
    ResolveLawSounds(law);
    EXPECT_EQ(std::make_tuple(law.actions[0].operands[1].triggerIndex, law.actions[1].operands[1].triggerIndex,
                              law.actions[2].operands[1].triggerIndex, law.actions[3].operands[1].triggerIndex),
              std::make_tuple(41, -1, -1, -1));
    // The refused name never reaches the loader. It is reported in an error line, while the
    // missing file is tried and just ends at -1.
    EXPECT_EQ(services_.loaded, (std::vector<std::string>{"horn.wav", "missing.wav"}));
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("../evil.wav"), std::string::npos);
    services_.soundOn = false;
    ResolveLawSounds(law);
    // Resolving again with sound off must overwrite the 41 from before, or the law would keep an
    // index into samples that are not to be used.
    EXPECT_EQ(law.actions[0].operands[1].triggerIndex, -1);
}

// The control lock is cleared while an action runs and put back afterwards, except that the lock
// and unlock actions themselves decide what remains.
TEST_F(LawRunTest, ControlLockAndMessages) {
    services_.controlLock = 1;
    LAW_OPERAND text = Texts("", "Hello", "World");
    text.texts[3] = "!";
    LAW_ACTION message = MakeAction(kLawMessage, text);
    RunLawAction(message);
    // The texts from the second slot on are joined without separators. The first slot is where a
    // sound action keeps its file name.
    EXPECT_EQ(services_.sent, (std::vector<std::string>{"HelloWorld!"}));
    // Sending a message must not disturb the line the player is in the middle of typing.
    EXPECT_EQ(services_.chat.view(), "typed");
    EXPECT_EQ(services_.lockSeen, (std::vector<uint8_t>{0}));  // cleared during the action
    EXPECT_EQ(services_.controlLock, 1);
    LAW_ACTION unlock = MakeAction(kLawUnlockControl);
    RunLawAction(unlock);
    EXPECT_EQ(services_.controlLock, 0);
    LAW_ACTION lock = MakeAction(kLawLockControl);
    RunLawAction(lock);
    EXPECT_EQ(services_.controlLock, 1);
    LAW_ACTION unknown = MakeAction(999);
    RunLawAction(unknown);
    // An unknown code does nothing, but the lock must be put back on that path too.
    EXPECT_EQ(services_.controlLock, 1);
}

// Showing one timer hides the others, and hiding the timers takes the counter line away as well.
TEST_F(LawRunTest, TimersAndTheCounterLine) {
    // Shown beforehand, so the loop below can tell hiding the other timers from never having shown
    // them.
    GetFixedTrigger(kTriggerUserTimerBack)->SetShown(true);
    LAW_ACTION show = MakeAction(kLawShowTimer, TriggerOperand("User Timer"));
    RunLawAction(show);
    for (int i = kTriggerSystemTimer; i <= kTriggerUserTimer2Back; ++i)
        EXPECT_EQ(GetFixedTrigger(i)->IsShown(), i == kTriggerUserTimer) << i;
    LAW_OPERAND caption = Texts("", "Gold", ": ");
    LAW_ACTION counter = MakeAction(kLawCounterCaption, caption);
    RunLawAction(counter);
    EXPECT_EQ(std::make_tuple(std::string(services_.caption.view()), services_.counterLine),
              std::make_tuple(std::string("Gold: "), true));
    LAW_ACTION hide = MakeAction(kLawHideTimers);
    RunLawAction(hide);
    EXPECT_FALSE(GetFixedTrigger(kTriggerUserTimer)->IsShown());
    EXPECT_FALSE(services_.counterLine);
}

// Selecting replaces the present selection: object 9 is dropped and the two objects of player 1
// take its place.
TEST_F(LawRunTest, SelectionActions) {
    AddObject(1, worker_);
    AddObject(2, worker_);
    AddObject(1, worker_);
    services_.selection = {9};
    LAW_ACTION select = MakeAction(kLawSelect, TriggerOperand("Team", 1));
    RunLawAction(select);
    EXPECT_EQ(services_.selection, (std::vector<int32_t>{0, 2}));
    LAW_ACTION deselect = MakeAction(kLawDeselect);
    RunLawAction(deselect);
    EXPECT_TRUE(services_.selection.empty());
}

// State 2 is victory and 1 is defeat. With joint victory switched on for the winner, the players
// he counts as allies win with him and everyone else loses.
TEST_F(LawRunTest, VictoryAndDefeat) {
    services_.joint[2] = true;
    services_.ally[2][3] = true;
    services_.ally[2][4] = true;
    // Player 4 has already lost, and the victory of his ally must still turn his state to 2.
    services_.states[4] = 1;
    LAW_ACTION win = MakeAction(kLawVictory, TriggerOperand("Team", 2));
    RunLawAction(win);
    EXPECT_EQ(std::vector<int32_t>(services_.states, services_.states + 8),
              (std::vector<int32_t>{1, 1, 2, 2, 2, 1, 1, 1}));
    // The winners come first in the log, each with his state set before he is stopped.
    EXPECT_EQ(std::vector<std::string>(services_.log.begin(), services_.log.begin() + 6),
              (std::vector<std::string>{"state 2=2", "stop 2", "state 3=2", "stop 3", "state 4=2", "stop 4"}));

    services_.log.clear();
    LAW_ACTION lose = MakeAction(kLawDefeat, TriggerOperand("Team", 5));
    RunLawAction(lose);
    // The defeat touches player 5 alone, and the team defeat is reported after his state is set
    // and he is stopped.
    EXPECT_EQ(services_.log, (std::vector<std::string>{"state 5=1", "stop 5", "team defeat"}));
}

// Each row gives an action, whether player 1 is run by the computer and has a live building, and
// the calls that must follow. An empty log means the action does not apply: switching off a
// computer player that is not there, or switching on one that already is.
TEST_F(LawRunTest, ComputerPlayerAndTeamActions) {
    struct CASE {
        int32_t code;
        bool intellect, building;
        std::vector<std::string> log;
    };
    const std::vector<CASE> cases = {
        {kLawIntellectOff, true, false, {"ai off 1", "release 1"}},
        {kLawIntellectOff, false, false, {}},
        {kLawIntellectOn, false, true, {"ai made 1", "release 1"}},
        {kLawIntellectOn, false, false, {"release 1"}},
        {kLawIntellectOn, true, true, {}},
        {kLawForbidStorehouses, true, false, {"no stores 1"}},
        {kLawForbidStorehouses, false, false, {}},
        {kLawForbidBarracks, true, false, {"no barracks 1"}},
        {kLawAttack, true, false, {"attack 1>4"}},
        {kLawAttack, false, false, {}},
        {kLawRevealTeam, false, false, {"reveal 1", "share 1>0=1"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.code);
        services_.log.clear();
        services_.intellect[1] = c.intellect;
        services_.liveBuilding[1] = c.building;
        // Every row gets player 4 as its second operand, but just the attack shows him in its log.
        LAW_ACTION a = MakeAction(c.code, TriggerOperand("Team", 1), TriggerOperand("Team", 4));
        RunLawAction(a);
        EXPECT_EQ(services_.log, c.log);
    }
}

// The first counted objects change owner, then the old owner's building flag is cleared and his
// computer player deleted. The log order pins that sequence.
TEST_F(LawRunTest, ChangeTeamHandsOverAndClearsTheOldOwner) {
    AddObject(1, worker_);
    AddObject(1, worker_);
    AddObject(1, worker_);
    services_.buildingFlag[1] = true;
    services_.intellect[1] = true;
    LAW_ACTION change = MakeAction(kLawChangeTeam, TriggerOperand("Team", 1), TriggerOperand("Team", 4), Number(2));
    RunLawAction(change);
    EXPECT_EQ(services_.log,
              (std::vector<std::string>{"owner 0=4", "owner 1=4", "no buildings 1", "ai deleted 1"}));
    // Nobody counted: nothing at all.
    services_.log.clear();
    // Player 6 owns nothing. With no object to hand over, the clearing of the old owner must not
    // happen either.
    LAW_ACTION nobody = MakeAction(kLawChangeTeam, TriggerOperand("Team", 6), TriggerOperand("Team", 4), Number(2));
    RunLawAction(nobody);
    EXPECT_TRUE(services_.log.empty());
}

}  // namespace
