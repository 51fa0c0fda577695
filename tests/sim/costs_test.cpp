/*
 * Checks whether an owner can pay for an order, what paying takes away, and the figures worked out
 * from costs, hit points and weapons. The code under test reads globals, so the fixture first
 * resets the player records and the configuration, then installs a view and a sound manager that
 * record what they are given. A test changes the type, the unit or PLAYERS[0] and calls one
 * function directly; a reported shortage shows up as a label in the view and a sample number in
 * the sounds. TearDown detaches the recorders and clears the records, so no test depends on
 * another's stocks.
 */
#include "sim/costs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/object_type.h"
#include "data/sound_samples.h"
#include "sim/game_object.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"

namespace {

// Builds its own std::string from each pointer, so the labels can still be compared after the call
// that passed them has returned.
class StatusView : public SessionView {
public:
    void ShowStatusText(const char* label) override { labels.emplace_back(label); }
    std::vector<std::string> labels;
};

// Keeps the sample numbers in the order they were played. The object argument is dropped, so the
// tests fix which sample was chosen but not for which object.
class RecordingSounds : public SoundManager {
public:
    int Play(int sample, GAME_OBJECT*) override {
        played.push_back(sample);
        return 1;
    }
    std::vector<int> played;
};

// Player 0 at the local machine with a unit of a type that costs nothing yet.
class CostsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_CONFIG = GAME_CONFIG_VALUES{};
        LOCAL_PLAYER = 0;
        for (PLAYER_STATE& record : PLAYERS) ClearPlayerState(record);
        PLAYERS[0].race = 1;
        PLAYERS[0].wood = PLAYERS[0].stone = PLAYERS[0].minerals = PLAYERS[0].energy = 100;
        // With no housing there is no free room, so a population cost of 1 already fails unless a
        // test raises these numbers.
        PLAYERS[0].housing = PLAYERS[0].housed = PLAYERS[0].populationUsed = PLAYERS[0].populationExtra = 0;
        for (auto& side : GameSounds.side)
            for (int32_t& s : side) s = -1;
        // The side index is the race minus one: race 1 finds its samples in side[0], race 2 in
        // side[1].
        GameSounds.side[0][kSoundWoodShort] = 11;
        GameSounds.side[1][kSoundPopulationShort] = 27;
        SetSessionView(&view);
        SetSoundManager(&sounds);
        type.kind = kObjectUnit;
        unit.type = &type;
        unit.owner = 0;
        // Magic and invisibility are paid from the object, not from the player's record as the
        // four stocks are.
        unit.magic = 50;
        unit.invisibility = 50;
    }
    void TearDown() override {
        // The view and the sounds are members of the fixture and die with it, so the global
        // pointers have to be dropped before the next test.
        SetSessionView(nullptr);
        SetSoundManager(nullptr);
        SetWeaponPhaseHook(nullptr);
        GAME_CONFIG = GAME_CONFIG_VALUES{};
        for (PLAYER_STATE& record : PLAYERS) ClearPlayerState(record);
    }

    StatusView view;
    RecordingSounds sounds;
    // Declared before the unit, and so destroyed after it, because unit.type points here.
    OBJECT_TYPE type;
    GAME_OBJECT unit;
};

// The first row costs exactly what is held and passes, so a stock equal to the cost is enough. Two
// rows are short of two things at once and fix the order of the tests: wood is named before stone,
// and magic before invisibility.
TEST_F(CostsTest, CheckResourcesReportsTheFirstShortageOnly) {
    struct Case {
        COST cost;
        int32_t race;
        bool pass;
        const char* label;  // nullptr: no message
    };
    const Case cases[] = {
        {{100, 100, 100, 100, 50, 50, 0}, 1, true, nullptr},
        {{101, 101, 0, 0, 0, 0, 0}, 1, false, "Нехватка дерева"},
        {{0, 101, 0, 0, 0, 0, 0}, 1, false, "Нехватка камня"},
        {{0, 0, 101, 0, 0, 0, 0}, 1, false, "Нехватка минерала1"},
        {{0, 0, 0, 101, 0, 0, 0}, 1, false, "Нехватка минерала2"},
        {{0, 0, 0, 0, 0, 0, 1}, 1, false, "Нехватка населения"},
        {{0, 0, 0, 0, 0, 0, 1}, 2, false, "Нехватка населения карвонов"},
        {{0, 0, 0, 0, 51, 51, 0}, 1, false, "Нехватка магии"},
        {{0, 0, 0, 0, 0, 51, 0}, 1, false, "Нехватка невидимости"},
    };
    for (const Case& c : cases) {
        view.labels.clear();
        // Set for each row because the population message depends on the race: the same cost gives
        // one text for race 1 and another for race 2.
        PLAYERS[0].race = c.race;
        EXPECT_EQ(CheckResources(unit, c.cost), c.pass) << (c.label ? c.label : "pass");
        if (c.label)
            EXPECT_EQ(view.labels, std::vector<std::string>{c.label});
        else
            EXPECT_TRUE(view.labels.empty());
    }
}

TEST_F(CostsTest, ShortageSoundIsTheOwnerRaces) {
    EXPECT_FALSE(CheckResources(unit, COST{101}));
    PLAYERS[0].race = 2;
    // Population is the last field of COST, so the six zeros before it leave it as the only
    // shortage.
    EXPECT_FALSE(CheckResources(unit, COST{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(sounds.played, (std::vector<int>{11, 27}));
}

// Two separate conditions silence the report: the quiet argument, and an owner other than
// LOCAL_PLAYER. Neither changes the answer, which is still false.
TEST_F(CostsTest, QuietChecksAndOtherPlayersShowNothing) {
    EXPECT_FALSE(CheckResources(unit, COST{101}, true));
    unit.owner = 1;
    EXPECT_FALSE(CheckResources(unit, COST{101}));
    EXPECT_TRUE(view.labels.empty());
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(CostsTest, PopulationAgainstFreeRoomAndMagicAgainstTheRoot) {
    PLAYERS[0].housing = 5;
    PLAYERS[0].housed = 2;
    PLAYERS[0].populationUsed = 3;
    PLAYERS[0].populationExtra = 1;
    EXPECT_EQ(GetFreePopulation(0), 3);
    // A cost equal to the free room of 3 passes and 4 is refused, so the limit itself is still
    // allowed.
    EXPECT_TRUE(CheckResources(unit, COST{0, 0, 0, 0, 0, 0, 3}));
    EXPECT_FALSE(CheckResources(unit, COST{0, 0, 0, 0, 0, 0, 4}, true));

    GAME_OBJECT root;
    root.magic = 5;
    unit.root = &root;
    // The unit holds 50 magic but its root only 5, so refusing 6 and accepting 5 proves that the
    // root's amount is the one compared.
    EXPECT_FALSE(CheckResources(unit, COST{0, 0, 0, 0, 6}, true));
    EXPECT_TRUE(CheckResources(unit, COST{0, 0, 0, 0, 5}, true));
}

TEST_F(CostsTest, FreePaymentPassesAndSpendsNothing) {
    GAME_CONFIG.freePayment = true;
    // Every field is above what is held, so a single check or deduction that ignored freePayment
    // would show. The spending statistics must stay at 0 too.
    const COST cost{500, 500, 500, 500, 500, 500, 500};
    EXPECT_TRUE(CheckResources(unit, cost));
    SpendResources(cost, unit);
    EXPECT_EQ(PLAYERS[0].wood, 100);
    EXPECT_EQ(PLAYERS[0].energy, 100);
    EXPECT_EQ(PLAYERS[0].results[4], 0);
    EXPECT_EQ(unit.magic, 50);
    EXPECT_EQ(unit.invisibility, 50);
    EXPECT_TRUE(view.labels.empty());
}

TEST_F(CostsTest, SpendingLowersStocksAndCountsWhatWasSpent) {
    GAME_OBJECT root;
    root.magic = 40;
    root.invisibility = 300;  // above a byte
    unit.root = &root;
    // The balance is read from the root and written to the unit: 40 - 10 = 30 and 300 - 45 = 255,
    // whatever the unit's own 50 was. Had 300 been cut to a byte first, it would be 44 and could
    // not cover 45.
    SpendResources(COST{1, 2, 3, 4, 10, 45, 0}, unit);
    EXPECT_EQ(PLAYERS[0].wood, 99);
    EXPECT_EQ(PLAYERS[0].stone, 98);
    EXPECT_EQ(PLAYERS[0].minerals, 97);
    EXPECT_EQ(PLAYERS[0].energy, 96);
    EXPECT_EQ(PLAYERS[0].results[4], 1);
    EXPECT_EQ(PLAYERS[0].results[7], 4);
    EXPECT_EQ(unit.magic, 30);
    EXPECT_EQ(unit.invisibility, 255);  // not cut to its low byte
    // Spending more than the root holds ends at 0 instead of going negative or wrapping round.
    SpendResources(COST{0, 0, 0, 0, 50, 400, 0}, unit);
    EXPECT_EQ(unit.magic, 0);
    EXPECT_EQ(unit.invisibility, 0);
}

// The price is cost / d / 2 in whole numbers, with d = maxHp / step. For 200 wood, 100 hit points
// and step 10, d is 10 and the price 200 / 10 / 2 = 10. A price of 0 stone stays 0.
TEST_F(CostsTest, RepairCost) {
    struct Case {
        uint16_t wood, stone, maxHp;
        int32_t step;
        COST expected;
    };
    const Case cases[] = {
        {3, 0, 100, 10, {1, 0}},       // 3 / 10 / 2 = 0, raised to 1
        {200, 40, 100, 10, {10, 2}},   // d = 10
        {200, 0, 100, 200, {100, 0}},  // d below 1 is 1
        {200, 0, 100, 0, {1, 0}},      // step 0 counts as 1: d = 100
        {200, 0, 100, -5, {1, 0}},
    };
    for (const Case& c : cases) {
        type.costWood = c.wood;
        type.costStone = c.stone;
        unit.maxHitPoints = c.maxHp;
        // Filled with 9 so that the zero checks below prove the fields are overwritten and not
        // merely left alone.
        COST cost{9, 9, 9, 9, 9, 9, 9};
        GetRepairCost(unit, cost, c.step);
        EXPECT_EQ(cost.wood, c.expected.wood) << c.step;
        EXPECT_EQ(cost.stone, c.expected.stone) << c.step;
        EXPECT_EQ(cost.mineral1, 0);
        EXPECT_EQ(cost.magic, 0);
        EXPECT_EQ(cost.population, 0);
    }
}

// The result is the payable share in percent, rounded down: for 200 wood with 100 held, (200 -
// 100) * 100 / 200 = 50. Missing population is no share but a veto: 2 of 3 places gives 0, not 66.
TEST_F(CostsTest, Affordability) {
    PLAYERS[0].housing = 2;
    struct Case {
        COST cost;
        int32_t expected;
    };
    const Case cases[] = {
        {{100, 100, 100, 100, 50, 50, 2}, 100},  // all payable
        {{0, 0, 0, 0, 0, 0, 0}, 100},
        {{200, 0, 0, 0, 0, 0, 0}, 50},
        {{101, 0, 0, 0, 0, 0, 0}, 99},           // (101 - 1) * 100 / 101 = 99
        {{10000, 0, 0, 0, 0, 0, 0}, 1},
        {{20000, 0, 0, 0, 0, 0, 0}, 0},
        {{0, 0, 0, 110, 0, 0, 0}, 90},           // mineral 2 counts twice: (220 - 20) * 100 / 220
        {{0, 0, 0, 0, 60, 0, 0}, 83},            // magic against the object's own
        {{0, 0, 0, 0, 0, 0, 3}, 0},              // population short
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetAffordability(c.cost, unit), c.expected) << c.cost.wood << " " << c.cost.mineral2;
    }
    // A partial shortfall never shows 100.
    for (int32_t extra = 1; extra <= 3; ++extra)
        EXPECT_LT(GetAffordability(COST{100 + extra, 100, 100, 100}, unit), 100);
}

TEST_F(CostsTest, TypeAndOrderCosts) {
    type.costWood = 10;
    type.costStone = 20;
    type.costMineral1 = 30;
    type.costMineral2 = 40;
    TYPE_COMMAND item;
    // Parameters 0 to 6 get the values 1 to 7, so each cost field tells which parameter it came
    // from: wood the first, invisibility the sixth, population the seventh.
    for (int k = 0; k < 7; ++k) item.param[k] = static_cast<uint16_t>(k + 1);
    type.commands.push_back(item);

    COST c;
    GetOrderCost(c, 0, ORDER_REQUEST{kRequestType, &type, -1});
    EXPECT_EQ(c.wood, 10);
    EXPECT_EQ(c.mineral2, 40);
    EXPECT_EQ(c.magic, 0);
    GetOrderCost(c, 0, ORDER_REQUEST{kRequestAbility, &type, 0});
    EXPECT_EQ(c.wood, 1);
    EXPECT_EQ(c.invisibility, 6);
    EXPECT_EQ(c.population, 7);
    // The same c is reused, so wood falling from 1 to 0 shows that a missing item clears the cost
    // rather than leaving the previous one.
    GetOrderCost(c, 0, ORDER_REQUEST{kRequestAbility, &type, 1});  // no such item
    EXPECT_EQ(c.wood, 0);
    GetOrderCost(c, 0, ORDER_REQUEST{kRequestType, nullptr, -1});
    EXPECT_EQ(c.stone, 0);
}

TEST_F(CostsTest, EffectiveHitPoints) {
    unit.hitPoints = 300;
    type.protection.base = 30;
    type.protection.player[0] = 15;
    type.optA9.player[0] = 10;
    unit.defence = 5;
    // 300 + 300 * 45 / 300 + 300 * 15 / 100
    EXPECT_EQ(GetEffectiveHitPoints(unit), 300 + 45 + 45);
    unit.owner = 8;  // the neutral side has no per-owner copies
    EXPECT_EQ(GetEffectiveHitPoints(unit), 300 + 30 + 15);
}

TEST_F(CostsTest, DamagePerSecondTakesTheBestOfEachList) {
    // Starting at -1 shows that both results are set to 0 even when no hook supplies phases.
    int32_t best = -1, second = -1;
    ComputeDamagePerSecond(unit, best, second);
    EXPECT_EQ(best, 0);
    EXPECT_EQ(second, 0);
    SetWeaponPhaseHook([](const GAME_OBJECT&) {
        // The last number picks the list: 0 feeds best, 1 feeds second. The phase with a period of
        // 0 must neither break the division nor win.
        return std::vector<WEAPON_PHASE>{{10, 24, 0}, {13, 10, 0}, {7, 0, 0}, {5, 50, 1}};
    });
    ComputeDamagePerSecond(unit, best, second);
    EXPECT_EQ(best, 31);   // 24 / 10 * 13 = 31.2
    EXPECT_EQ(second, 2);  // 24 / 50 * 5 = 2.4
    SetWeaponPhaseHook([](const GAME_OBJECT&) { return std::vector<WEAPON_PHASE>{{16, 10, 0}}; });
    ComputeDamagePerSecond(unit, best, second);
    EXPECT_EQ(best, 38);  // 38.4
    SetWeaponPhaseHook([](const GAME_OBJECT&) { return std::vector<WEAPON_PHASE>{{11, 10, 0}}; });
    ComputeDamagePerSecond(unit, best, second);
    EXPECT_EQ(best, 26);  // 26.4
    SetWeaponPhaseHook([](const GAME_OBJECT&) { return std::vector<WEAPON_PHASE>{{27, 10, 1}}; });
    ComputeDamagePerSecond(unit, best, second);
    // This is the case that tells rounding to nearest from cutting off, which would give 64.
    EXPECT_EQ(second, 65);  // 64.8
}

TEST_F(CostsTest, UnitValue) {
    GAME_OBJECT nothing;
    // An object without a type is still worth 1, not 0.
    EXPECT_EQ(GetUnitValue(nothing), 1);
    type.costWood = 1;
    type.costStone = 2;
    type.costMineral1 = 3;
    type.costMineral2 = 4;
    EXPECT_EQ(GetUnitValue(unit), 1 + 2 + 3 + 8);

    struct Case {
        COST cost;
        int32_t expected;
    };
    // Mineral 2 counts twice, magic 100000 times and population not at all, so the 9 in the first
    // row adds nothing. 21474 is the largest magic cost that fits: one more would make 2147500000,
    // above INT32_MAX.
    const Case cases[] = {
        {{1, 2, 3, 4, 0, 5, 9}, 1 + 2 + 3 + 8 + 5},
        {{0, 0, 0, 0, 2, 0, 0}, 200000},
        {{0, 0, 0, 0, 21474, 0, 0}, 2147400000},
        {{0, 0, 0, 0, 30000, 0, 0}, INT32_MAX},  // 3e9 does not fit: held at the top
        {{0, 0, 0, INT32_MAX, 0, 0, 0}, INT32_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(GetCostValue(c.cost), c.expected) << c.cost.magic;
}

TEST_F(CostsTest, ComputerPlayersBuildWithoutABaseTypeForFree) {
    type.kind = kObjectBuilding;
    type.costWood = 10;
    COST c;
    GetTypeCost(c, type, 1);
    EXPECT_EQ(c.wood, 10);
    // An Intellect in the slot is what makes player 1 a computer player; the same call without one
    // charged the full 10 wood.
    PLAYER_AI[1] = std::make_unique<Intellect>();
    GetTypeCost(c, type, 1);
    EXPECT_EQ(c.wood, 0);
    type.kind = kObjectUnit;  // units are paid for
    GetTypeCost(c, type, 1);
    EXPECT_EQ(c.wood, 10);
    // TearDown does not touch PLAYER_AI, so the slot is emptied here. The checks above are EXPECT
    // ones, which do not return early, so this line is reached even when they fail.
    PLAYER_AI[1].reset();
}

}  // namespace
