/*
 * Checks how object types get their costs and production times, using small type lists and a fake
 * simulation in place of real combat figures. The automatic pass first measures the strongest
 * fighter, largest life and longest reach into a state record, then prices types against those
 * maxima. Separate tests cover the rescaling of building costs and the times derived from cost
 * totals, and the last one runs the passes together. The simulation hooks are shared by the whole
 * program, so the fixture resets them around each test.
 */
#include "data/object_costs.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "data/object_derived.h"
#include "data/simulation_hooks.h"

namespace {

using Costs = std::array<int, 4>;

Costs CostsOf(const OBJECT_TYPE& t) { return {t.costWood, t.costStone, t.costMineral1, t.costMineral2}; }
// Values are cut to 16 bits here, so a cost above 65535 in a test would wrap before the code under
// test saw it.
void SetCosts(OBJECT_TYPE& t, Costs c) {
    t.costWood = static_cast<uint16_t>(c[0]);
    t.costStone = static_cast<uint16_t>(c[1]);
    t.costMineral1 = static_cast<uint16_t>(c[2]);
    t.costMineral2 = static_cast<uint16_t>(c[3]);
}

// A weapon that reaches as far as its holder.
EFFECT_ENTRY HolderWeapon() {
    EFFECT_ENTRY e;
    e.fixedWeapon = 0;
    return e;
}
TYPE_COMMAND Camouflage() {
    TYPE_COMMAND c;
    c.commandCode = 26;
    return c;
}

class CostTest : public ::testing::Test {
protected:
    void SetUp() override {
        kl::ResetSimulationHooks();
        // Add hands out references into this vector. Reserving the room up front keeps them valid
        // while more types are added, since growth within the capacity does not move elements.
        list_.types.reserve(kRoom);
        settings_ = GAME_CONFIG_VALUES();
    }
    void TearDown() override { kl::ResetSimulationHooks(); }

    static constexpr size_t kRoom = 16;
    OBJECT_TYPE& Add(int kind) {
        EXPECT_LT(list_.types.size(), kRoom);
        OBJECT_TYPE& t = list_.types.emplace_back();
        // The count is refreshed on each addition, so after types.clear() it is stale until the
        // next Add.
        list_.typeCount = static_cast<int32_t>(list_.types.size());
        t.kind = static_cast<uint8_t>(kind);
        return t;
    }
    // A walking fighter: life and damage give its figure through the fake simulation.
    OBJECT_TYPE& AddFighter(int kind, Costs costs) {
        OBJECT_TYPE& t = Add(kind);
        // The move slot and the effect record set a fighter apart from a type made by plain Add,
        // such as the static wall whose figure comes from life alone. The record also gives tests
        // a place to hang weapons.
        t.actionSlots[kSlotMove] = 1;
        t.effects[0] = std::make_unique<EFFECT_RECORD>();
        SetCosts(t, costs);
        return t;
    }
    // Tests write the base values, and this carries them over to the per-player ones, so it has to
    // run after the last base value is set.
    void Reset() {
        for (OBJECT_TYPE& t : list_.types) ResetObjectTypePlayerValues(t);
    }
    // The figure of every fighter is life / 15 x (best + second); a figure of 0 a fighter.
    void FakeFight(int life, int best, int second = 0, int speed = 0) {
        kl::SimulationHooks& h = kl::GetSimulationHooks();
        h.getEffectiveHitPoints = [=](const kl::ObjectRef&) { return life; };
        h.computeDamagePerSecond = [=](const kl::ObjectRef&) { return kl::DamagePerSecond{best, second}; };
        h.computeMoveSpeed = [=](const kl::ObjectRef&) { return speed; };
    }
    // The order matters: the per-player values must be fresh before the maxima are measured into
    // state_, and the apply step divides by those maxima.
    void RunAutomatic() {
        Reset();
        ComputeAutomaticCosts(list_, state_);
        ApplyAutomaticCosts(list_, state_, settings_);
    }

    OBJECT_TYPE_LIST list_;
    GAME_CONFIG_VALUES settings_;
    AUTOMATIC_COST_STATE state_;
};

TEST_F(CostTest, FightFigureWeighsLifeDamageAndReach) {
    // H = 150 / 15 = 10, D = 3 + 2, S = 2; the longest reach is 7 and this one's 4.
    FakeFight(150, 3, 2, 2);
    OBJECT_TYPE& fighter = AddFighter(3, {10, 0, 0, 0});
    fighter.radius.base = 4;
    fighter.effects[0]->firstWeapons.push_back(HolderWeapon());
    OBJECT_TYPE& sniper = AddFighter(3, {10, 0, 0, 0});
    sniper.radius.base = 7;
    sniper.effects[0]->firstWeapons.push_back(HolderWeapon());
    OBJECT_TYPE& wall = Add(4);  // static: its figure is H
    wall.maxLife.base = 900;
    // Replaces the life hook set by FakeFight. The wall was added third, so its index is 2 and its
    // figure is 900 / 15 = 60, while both fighters keep 150.
    kl::GetSimulationHooks().getEffectiveHitPoints = [&](const kl::ObjectRef& o) { return o.type == 2 ? 900 : 150; };
    Reset();
    ComputeAutomaticCosts(list_, state_);
    EXPECT_EQ(state_.maxWeaponRadius, 7);
    EXPECT_EQ(state_.maxFightValue, 50);
    EXPECT_EQ(state_.maxLifeValue, 60);
    AUTOMATIC_COST_STATE copy = state_;
    // Without settings the raw figure comes back: 50 less 2 for each of the 3 steps of missing
    // reach, which is 44. The sniper loses nothing and so sets the maximum of 50.
    EXPECT_EQ(ComputeTypeCost(list_, 0, nullptr, copy), 10 * 5 - 2 * (7 - 4));
    settings_.unitMaxLifeCost = 1000;
    settings_.buildingMaxLifeCost = 300;
    // With settings the figure becomes a share of the dearest unit's cost, 1000 x 44 / 50 = 880.
    // The wall holds the largest life itself, so it gets the full 300.
    EXPECT_EQ(ComputeTypeCost(list_, 0, &settings_, copy), 1000 * 44 / 50);
    EXPECT_EQ(ComputeTypeCost(list_, 2, &settings_, copy), 300);
}

struct SpreadCase {
    Costs before;
    int figure;
    Costs after;
};

TEST_F(CostTest, FigureIsSpreadInTheOldProportions) {
    // The second mineral counts twice in the total: 100 + 100 + 2 x 50 = 300, so a figure of 600
    // doubles each cost.
    const SpreadCase cases[] = {
        {{100, 100, 0, 50}, 600, {200, 200, 0, 100}},
        {{7, 0, 0, 0}, 13, {10, 0, 0, 0}},  // 13 rounded down to a multiple of 5
        {{0, 0, 1, 0}, 70000, {0, 0, 65535, 0}},  // held inside 16 bits
    };
    for (const SpreadCase& c : cases) {
        SCOPED_TRACE(c.figure);
        list_.types.clear();
        FakeFight(15, 1);  // F = 1 for every fighter
        OBJECT_TYPE& t = AddFighter(3, c.before);
        // The only fighter is also the strongest, so its share is 1 and the setting becomes its
        // figure unchanged.
        settings_.unitMaxLifeCost = c.figure;
        RunAutomatic();
        EXPECT_EQ(CostsOf(t), c.after);
    }
}

TEST_F(CostTest, CoefficientsRaiseTheFigure) {
    FakeFight(15, 1);
    // With equal fighters and a full cost of 100, the resulting wood cost reads as a percentage: 8
    // places at 0.1 each add 0.8 and give 180.
    settings_.unitMaxLifeCost = 100;
    settings_.buildingMaxLifeCost = 100;
    settings_.passengerFactor = 0.1;
    settings_.spellFactor = 0.2;
    settings_.storeFactor = 0.5;
    settings_.invisibilityFactor = 0.5;
    settings_.flyingFactor = 0.3;
    OBJECT_TYPE& transport = AddFighter(3, {100, 0, 0, 0});
    transport.optC27.base = 8;
    OBJECT_TYPE& store = AddFighter(4, {100, 0, 0, 0});
    store.aiClass = 0;
    store.optC27.base = 8;  // a store's places carry no passengers
    OBJECT_TYPE& flyer = AddFighter(3, {100, 0, 0, 0});
    flyer.moveClass = 8;
    OBJECT_TYPE& hidden = AddFighter(3, {100, 0, 0, 0});
    hidden.markA31 = 1;
    OBJECT_TYPE& camouflaged = AddFighter(3, {100, 0, 0, 0});
    camouflaged.commands.push_back(Camouflage());
    camouflaged.maxInvisibility.base = 10;
    OBJECT_TYPE& no_mask = AddFighter(3, {100, 0, 0, 0});
    // The command alone earns nothing without a maximum invisibility. The result of 100 also shows
    // that it is not charged as a spell, which would have added 0.2.
    no_mask.commands.push_back(Camouflage());
    RunAutomatic();
    EXPECT_EQ(transport.costWood, 180);
    EXPECT_EQ(store.costWood, 150);
    EXPECT_EQ(flyer.costWood, 130);
    EXPECT_EQ(hidden.costWood, 150);
    EXPECT_EQ(camouflaged.costWood, 150);
    EXPECT_EQ(no_mask.costWood, 100);
}

TEST_F(CostTest, FiguresThatCannotBeScaledLeaveTheCosts) {
    settings_.unitMaxLifeCost = 600;
    settings_.buildingMaxLifeCost = 600;
    // Every fighter's figure is negative: the largest figure is not positive.
    FakeFight(15, 1, 0, 10);
    OBJECT_TYPE& slow = AddFighter(3, {100, 0, 0, 0});
    OBJECT_TYPE& free_unit = AddFighter(3, {0, 0, 0, 0});
    OBJECT_TYPE& far = Add(5);  // sets the longest reach, has no figure of its own
    far.effects[0] = std::make_unique<EFFECT_RECORD>();
    far.effects[0]->firstWeapons.push_back(HolderWeapon());
    far.radius.base = 20;
    RunAutomatic();
    EXPECT_EQ(state_.maxWeaponRadius, 20);
    EXPECT_LE(state_.maxFightValue, 0);
    EXPECT_EQ(CostsOf(slow), (Costs{100, 0, 0, 0}));
    EXPECT_EQ(CostsOf(free_unit), (Costs{0, 0, 0, 0}));

    // A static type measured against a largest life of 0.
    list_.types.clear();
    OBJECT_TYPE& wall = Add(4);
    SetCosts(wall, {50, 50, 0, 0});
    Reset();
    // A fresh state has no measured maxima, so the division by the largest life has to be skipped
    // and the old costs kept.
    ApplyAutomaticCosts(list_, AUTOMATIC_COST_STATE(), settings_);
    EXPECT_EQ(CostsOf(wall), (Costs{50, 50, 0, 0}));

    // Only playable units and buildings are priced.
    list_.types.clear();
    FakeFight(15, 1);
    OBJECT_TYPE& research = AddFighter(1, {30, 0, 0, 0});
    OBJECT_TYPE& hero = AddFighter(3, {30, 0, 0, 0});
    hero.playable = 0;
    // This control shows that the other two keep their costs because they are excluded: the same
    // fight figure takes it from 30 to the full 600.
    OBJECT_TYPE& soldier = AddFighter(3, {30, 0, 0, 0});
    RunAutomatic();
    EXPECT_EQ(research.costWood, 30);
    EXPECT_EQ(hero.costWood, 30);
    EXPECT_EQ(soldier.costWood, 600);
}

// A produced building passes its life-based price to the type named by producedIndex, so the site
// must be added first to have index 0. Reset is not called, so the life comes from the base value.
TEST_F(CostTest, BuildingsPriceTheTypeTheyComeFrom) {
    OBJECT_TYPE& site = Add(4);
    SetCosts(site, {100, 100, 0, 50});
    site.playable = 0;
    OBJECT_TYPE& hall = Add(4);
    hall.maxLife.base = 1000;
    hall.productionMode = 1;
    hall.producedIndex = 0;
    OBJECT_TYPE& hut = Add(4);  // no chain: prices itself
    hut.maxLife.base = 500;
    hut.productionMode = 1;
    SetCosts(hut, {30, 0, 0, 0});
    OBJECT_TYPE& free_hut = Add(4);  // no costs: no proportions
    free_hut.maxLife.base = 500;
    free_hut.productionMode = 1;
    ScaleBuildingCosts(list_, 0.2f);
    // d = 200 and f = (int)(1.33 x 300) = 399.
    EXPECT_EQ(CostsOf(site), (Costs{50, 50, 0, 25}));
    EXPECT_EQ(CostsOf(hall), (Costs{0, 0, 0, 0}));
    // d = 100, f = 39.
    EXPECT_EQ(CostsOf(hut), (Costs{75, 0, 0, 0}));
    EXPECT_EQ(CostsOf(free_hut), (Costs{0, 0, 0, 0}));
}

TEST_F(CostTest, ProductionTimesFollowTheCostTotals) {
    settings_.dearestUnitTime = 30;
    settings_.dearestBuildingTime = 300;
    settings_.enablingResearchTime = 0x1234;
    settings_.improvingResearchTime = 40;
    const struct {
        int kind;
        Costs costs;
        uint8_t time;
    } cases[] = {
        {3, {100, 0, 0, 50}, 30},  // the dearest unit
        {3, {50, 0, 0, 25}, 15},
        {3, {1, 0, 0, 0}, 0},
        {4, {0, 0, 100, 0}, 300 & 0xFF},  // wraps to its low byte
        {4, {0, 0, 50, 0}, 150},
        {1, {}, 40},
        {1, {}, 0x34},  // enabling
    };
    for (const auto& c : cases) {
        OBJECT_TYPE& t = Add(c.kind);
        t.productionMode = 1;
        SetCosts(t, c.costs);
    }
    // This must come before the next Add, while the last research case is still at the back. An
    // enabling research takes the low byte of 0x1234, which is 0x34.
    list_.types.back().enablingResearch = 1;
    OBJECT_TYPE& unproduced = Add(3);  // not produced: neither measured nor timed
    // If this total were measured, it would become the largest and shrink the times expected for
    // the units above.
    SetCosts(unproduced, {1000, 0, 0, 0});
    unproduced.productionTime = 9;
    ComputeProductionTimes(list_, settings_);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(list_.types[i].productionTime, cases[i].time) << i;
    EXPECT_EQ(unproduced.productionTime, 9);
}

// Produced types without costs leave a largest total of 0, which cannot be divided by, so the
// times already set must survive.
TEST_F(CostTest, ProductionTimesWithoutALargestTotalStay) {
    OBJECT_TYPE& unit = Add(3);
    unit.productionMode = 1;
    unit.productionTime = 12;
    OBJECT_TYPE& building = Add(4);
    building.productionMode = 1;
    building.productionTime = 13;
    settings_.dearestUnitTime = 30;
    settings_.dearestBuildingTime = 60;
    ComputeProductionTimes(list_, settings_);
    EXPECT_EQ(unit.productionTime, 12);
    EXPECT_EQ(building.productionTime, 13);
}

TEST_F(CostTest, StartUpPassesWithoutAutomaticCosts) {
    FakeFight(15, 1);
    settings_.automaticCosts = false;
    settings_.unitMaxLifeCost = 5000;
    settings_.dearestUnitTime = 20;
    settings_.dearestBuildingTime = 40;
    OBJECT_TYPE& unit = AddFighter(3, {100, 0, 0, 0});
    unit.productionMode = 1;
    OBJECT_TYPE& site = Add(4);
    SetCosts(site, {100, 100, 0, 50});
    site.playable = 0;
    OBJECT_TYPE& hall = Add(4);
    hall.maxLife.base = 1000;
    hall.productionMode = 1;
    hall.producedIndex = 1;
    RunObjectCostPasses(list_, settings_);
    EXPECT_EQ(CostsOf(unit), (Costs{100, 0, 0, 0})) << "costs from the files";
    EXPECT_EQ(CostsOf(site), (Costs{50, 50, 0, 25})) << "still rescaled";
    EXPECT_EQ(unit.productionTime, 20);
    // The hall is the only produced building and its total is 0, so there is no largest building
    // total to scale by and its time is left alone.
    EXPECT_EQ(hall.productionTime, 1) << "the hall costs nothing of its own";
    ASSERT_EQ(unit.maxLife.player[0], unit.maxLife.base) << "per-player values reset first";

    settings_.automaticCosts = true;
    RunObjectCostPasses(list_, settings_);
    // The unit is the only fighter, so it takes the whole 5000, and wood was its only cost.
    EXPECT_EQ(CostsOf(unit), (Costs{5000, 0, 0, 0}));
}

}  // namespace
