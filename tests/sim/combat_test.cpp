/*
 * Checks how one blow is resolved: which object it hits, how much damage is done and what follows,
 * from fleeing and counter-attacks to refunds, kills and burning trees. A test places objects with
 * Make, then Strike loads the global CellScanState and calls ResolveHit, which asks the cellTarget
 * hook for a victim and reports consequences through the other hooks. The victim's hitLinks[1]
 * remembers its striker, so a test that lands two blows from the same striker clears it in
 * between. Much of the state is global: the fixture saves or resets it around each test, and tests
 * that change ALLY_LIST, CommandInfoTable or CellScanHandlers put those back themselves.
 */
#include "sim/combat.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/game_tables.h"
#include "data/object_type.h"
#include "engine/base/random.h"
#include "map/map_grid.h"
#include "sim/animation.h"
#include "sim/cell_effects.h"
#include "sim/command_queue.h"
#include "sim/object_create.h"
#include "sim/object_init.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "session_fixture.h"

namespace kl::test {
namespace {

// The values index types_.types, traits and the kinds array in SetUp alike, so a new type needs a
// kind at the same position there. kTypeCount has to stay last because it sizes the arrays.
enum : int32_t { kSoldier, kPeasant, kTower, kStore, kFactory, kFire, kTypeCount };

// Runs combat on a private map with a small type table and hooks that answer from the fixture's
// own members. Players 0 and 1 start as enemies, both human and without resources, and a test
// changes just what it needs.
class Combat : public SessionTest {
protected:
    // The type table is filled before the creation hooks point at it, and the old hooks and map
    // are saved before being replaced so that TearDown can restore them.
    void SetUp() override {
        SessionTest::SetUp();
        const uint8_t kinds[kTypeCount] = {kObjectUnit,     kObjectUnit,     kObjectBuilding,
                                           kObjectBuilding, kObjectBuilding, kObjectEffect};
        FillTestTypes(types_, kinds);
        for (OBJECT_TYPE& t : types_.types)
            if (t.kind == kObjectUnit) t.actionSlots[kSlotMove] = 1;
        types_.types[kSoldier].hasAttack = 1;
        types_.types[kTower].footprintWidth = 3;
        types_.types[kStore].footprintWidth = types_.types[kStore].footprintHeight = 2;
        types_.types[kFactory].costWood = 30;
        types_.types[kFactory].costStone = 5;
        types_.types[kPeasant].costWood = 20;
        CreateObjectPools();
        // This takes a copy, so the assignments through the hooks reference below leave the saved
        // values untouched.
        saved_hooks_ = GetObjectCreationHooks();
        OBJECT_CREATION_HOOKS& hooks = GetObjectCreationHooks();
        hooks.types = &types_;
        hooks.gameBuild = true;
        // Each position is accepted, so a test may put objects on whatever cell it likes without
        // preparing the ground.
        hooks.testPlacement = [](int32_t&, int32_t&, const GAME_OBJECT*, int32_t, int32_t, int32_t) {
            return kPlacementAllowed;
        };
        InstallObjectInit();
        saved_map_ = LoadedMaps[0];
        saved_map_count_ = LoadedMapCount;
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        ResetCommandQueueServices();
        ResetCombatHooks();
        ResetAIAlarm();
        COMBAT_HOOKS& combat = GetCombatHooks();
        // The shared target test: the object whose footprint covers the cell, once per striker.
        combat.cellTarget = [](int32_t x, int32_t y, GAME_OBJECT& striker, bool) -> GAME_OBJECT* {
            OBJECT_POOL& pool = *GetPool(kPoolMain);
            for (int32_t s = 0; s < pool.Capacity(); ++s) {
                GAME_OBJECT& o = pool[s];
                // The striker is passed over so that it cannot be its own victim.
                if (!o.inUse || o.type == nullptr || &o == &striker) continue;
                if (x < o.cellX || x >= o.cellX + o.type->footprintWidth) continue;
                if (y < o.cellY || y >= o.cellY + o.type->footprintHeight) continue;
                // A victim already linked to this striker ends the search with no target, which is
                // how one swing over several cells of a building hurts it once. Objects later in
                // the pool are not tried.
                return o.hitLinks[1] == &striker ? nullptr : &o;
            }
            return nullptr;
        };
        // The hook records the death and leaves the object in its slot, so tests can still read a
        // killed target and have to free it themselves.
        combat.killGameObject = [this](GAME_OBJECT& o) { killed.push_back(&o); };
        // The traits are found by the type's position in the table, so the reference has to be to
        // an element of types_.types and not to a copy.
        combat.typeTraits = [this](const OBJECT_TYPE& type) { return traits[&type - types_.types.data()]; };
        combat.isComputerPlayer = [this](int p) { return computer[p]; };
        // A fixed seed makes the draws repeat from run to run, and the zeroed sum lets a test
        // recover a draw as the difference of two readings.
        RANDOM_STATE = 12345;
        RANDOM_DRAW_SUM = 0;
        // Starting from zero lets the refund tests compare against plain amounts.
        for (PLAYER_STATE& record : PLAYERS) record.wood = record.stone = record.minerals = record.energy = 0;
        PLAYERS[0].allied[1] = PLAYERS[1].allied[0] = 0;
    }
    // The hooks go first because they capture this or locals of a test body that has already
    // ended. The creation hooks point at types_, so they are restored before the fixture is
    // destroyed.
    void TearDown() override {
        ResetCombatHooks();
        ResetAIAlarm();
        ResetCommandQueueServices();
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_map_count_;
        SetInitObjectFromType(nullptr);
        GetObjectCreationHooks() = saved_hooks_;
        FreeObjectPools();
        SessionTest::TearDown();
    }
    // Takes the type before the position, while CreateObject wants the position first. The new
    // object is fetched through LastCreatedObject, and it is made its own root.
    GAME_OBJECT& Make(int32_t type, int32_t x, int32_t y, int owner) {
        EXPECT_TRUE(CreateObject(x, y, type, owner, 0, nullptr));
        GAME_OBJECT& o = *LastCreatedObject();
        o.root = &o;
        return o;
    }
    // One blow of the power on the cell, as a scan of one target does it.
    void Strike(GAME_OBJECT& attacker, int32_t x, int32_t y, int32_t power, bool magic = false) {
        CellScanState.power = power;
        // With one target allowed, the value afterwards tells the outcome: 0 means the blow was
        // used up, even if it did no damage, and 1 means that nothing was struck.
        CellScanState.remaining = 1;
        ResolveHit(x, y, attacker, magic, false);
    }
    // Looks at the first queueCount entries, since what lies beyond them in the array is not part
    // of the queue.
    bool HasCommand(const GAME_OBJECT& o, int32_t code) const {
        for (int32_t i = 0; i < o.queueCount; ++i)
            if (o.queue[i].code == code) return true;
        return false;
    }

    OBJECT_TYPE_LIST types_;
    OBJECT_CREATION_HOOKS saved_hooks_;
    // The tests place objects at cells up to 20, which this size has to cover.
    MapGrid map_{24, 24};
    MapGrid* saved_map_ = nullptr;
    int32_t saved_map_count_ = 0;
    COMBAT_TYPE_TRAITS traits[kTypeCount];
    bool computer[kPlayerCount] = {};
    std::vector<GAME_OBJECT*> killed;
};

// The damage is power times (100 - defence) over 100, and the remainder is the chance of rounding
// up. For power 7 and defence 50 the product is 350, so the damage is 3, or 4 when the draw is
// below 50.
TEST_F(Combat, DamageIsPowerTimesWhatDefenceLeavesWithOneDrawForAFraction) {
    struct CASE {
        int32_t power, defence;
        bool draws;
        int32_t low, high;  // the damage without and with the round-up
    };
    const CASE cases[] = {
        {7, 50, true, 3, 4},    // 3.5: one draw in [0, 100]
        {10, 0, false, 10, 10}, // whole: no draw
        {1, 99, true, 0, 1},    // 0.01: a 0 without the round-up ends the blow
        {3, 1, true, 2, 3},     // 2.97
    };
    for (const CASE& c : cases) {
        for (int round = 0; round < 40; ++round) {
            GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
            GAME_OBJECT& target = Make(kPeasant, 5, 5, 1);
            target.defence = static_cast<uint16_t>(c.defence);
            const uint32_t sum = RANDOM_DRAW_SUM;
            const uint32_t state = RANDOM_STATE;
            Strike(striker, 5, 5, c.power);
            const int32_t damage = 100 - target.hitPoints;
            const uint32_t drawn = RANDOM_DRAW_SUM - sum;
            if (c.draws) {
                // The generator's state is compared rather than the sum, because a draw of 0 would
                // leave the sum as it was.
                EXPECT_NE(RANDOM_STATE, state);
                EXPECT_LE(drawn, 100u);
                // For power 1 and defence 99 the remainder is 1, so of all draws just 0 rounds the
                // damage up to 1.
                const int32_t remainder = (100 - c.defence) * c.power % 100;
                EXPECT_EQ(damage, static_cast<int32_t>(drawn) < remainder ? c.high : c.low) << c.power << " " << drawn;
            } else {
                EXPECT_EQ(RANDOM_STATE, state);
                EXPECT_EQ(drawn, 0u);
                EXPECT_EQ(damage, c.low);
            }
            EXPECT_EQ(CellScanState.remaining, 0);
            // Both slots are freed each round, or the target search would find the previous
            // round's wounded peasant on cell 5,5 first.
            FreeObjectSlot(striker);
            FreeObjectSlot(target);
        }
    }
}

// The previous test would also pass if the draws fell on one side each time, so this one demands
// both results within 60 blows.
TEST_F(Combat, BothOutcomesOfTheRoundUpOccur) {
    int seen[2] = {};
    for (int round = 0; round < 60; ++round) {
        GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
        GAME_OBJECT& target = Make(kPeasant, 5, 5, 1);
        target.defence = 50;
        Strike(striker, 5, 5, 7);
        // Power 7 against defence 50 does 3 or 4 damage, which lands in index 0 or 1.
        ++seen[100 - target.hitPoints - 3];
        FreeObjectSlot(striker);
        FreeObjectSlot(target);
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

// A product of zero or less does no damage and draws no random number, yet the blow is used up.
// Power 10 against defence 120 would come to -2, which must not heal the target.
TEST_F(Combat, DefenceAboveAHundredOrANegativePowerIsAMissThatCounts) {
    struct CASE {
        int32_t power, defence;
        bool magic;
    };
    types_.types[kPeasant].optA9.base = 90;
    types_.types[kPeasant].optA9.player[1] = 30;  // magic defence 120
    const CASE cases[] = {{10, 120, false}, {10, 100, false}, {-5, 0, false}, {10, 0, true}};
    for (const CASE& c : cases) {
        GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
        GAME_OBJECT& target = Make(kPeasant, 5, 5, 1);
        target.defence = static_cast<uint16_t>(c.defence);
        // Starting below the maximum of 100 makes a wrongly healed target visible, where a full
        // one might hide it behind a cap.
        target.hitPoints = 60;
        const uint32_t sum = RANDOM_DRAW_SUM;
        Strike(striker, 5, 5, c.power, c.magic);
        EXPECT_EQ(target.hitPoints, 60) << c.power << " " << c.defence;
        EXPECT_EQ(RANDOM_DRAW_SUM, sum);
        EXPECT_EQ(CellScanState.remaining, 0);
        EXPECT_TRUE(killed.empty());
        FreeObjectSlot(striker);
        FreeObjectSlot(target);
    }
}

// Both kinds of defence have a part indexed by the target's owner, here player 1. The magic blow
// meets 20 + 30 = 50 and ignores the protection of 50; were they added, the defence would be 100
// and the blow would do nothing.
TEST_F(Combat, ArmourAndMagicDefenceCountForTheOwner) {
    types_.types[kPeasant].protection.player[1] = 50;
    types_.types[kPeasant].optA9.base = 20;
    types_.types[kPeasant].optA9.player[1] = 30;
    GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
    GAME_OBJECT& target = Make(kPeasant, 5, 5, 1);
    Strike(striker, 5, 5, 20);  // 20 x 50 %
    EXPECT_EQ(target.hitPoints, 90);
    // Without this the second blow would find no target, as the peasant is still linked to the
    // same striker.
    target.hitLinks[1] = nullptr;
    Strike(striker, 5, 5, 20, true);  // 20 x 50 %, magic
    EXPECT_EQ(target.hitPoints, 80);
}

// At power 10 a blow from the higher cell class does 11, one from the lower class 8 and one on
// level ground 10. With move class 0 the difference in height has no effect, so the last case
// stays at 10.
TEST_F(Combat, AGroundBlowFromAHigherCellIsStronger) {
    struct CASE {
        uint8_t ownClass, otherClass, moveClass;
        int32_t damage;
    };
    const CASE cases[] = {{2, 1, 4, 11}, {1, 2, 4, 8}, {1, 1, 4, 10}, {2, 1, 0, 10}};
    for (const CASE& c : cases) {
        types_.types[kSoldier].moveClass = types_.types[kPeasant].moveClass = c.moveClass;
        // Both cells are written for each case because the map keeps its values from one case to
        // the next.
        map_.Cell(2, 2).cell_class = c.ownClass;
        map_.Cell(5, 5).cell_class = c.otherClass;
        GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
        GAME_OBJECT& target = Make(kPeasant, 5, 5, 1);
        Strike(striker, 5, 5, 10);
        EXPECT_EQ(100 - target.hitPoints, c.damage) << int(c.ownClass) << " " << int(c.otherClass);
        FreeObjectSlot(striker);
        FreeObjectSlot(target);
    }
}

// The three cases sit around a blow of 10: equal hit points die, 9 die and stop at 0 instead of
// wrapping around, and 11 survive with 1.
TEST_F(Combat, DamageEqualToTheHitPointsKills) {
    struct CASE {
        uint16_t hitPoints;
        bool dies;
    };
    const CASE cases[] = {{10, true}, {9, true}, {11, false}};
    for (const CASE& c : cases) {
        killed.clear();
        GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
        GAME_OBJECT& target = Make(kPeasant, 5, 5, 1);
        target.hitPoints = c.hitPoints;
        Strike(striker, 5, 5, 10);
        EXPECT_EQ(killed.size(), c.dies ? 1u : 0u) << c.hitPoints;
        EXPECT_EQ(target.hitPoints, c.dies ? 0 : 1);
        EXPECT_EQ(KillCount(striker), c.dies ? 1 : 0);
        if (c.dies) {
            // The killer is recorded although player 1 does not see it. A blow that leaves the
            // target alive needs that sight, as ANoticedBlowRecordsTheAttackerWhenTheTargetSeesIt
            // shows.
            EXPECT_EQ(target.lastHostile, &striker);
        }
        FreeObjectSlot(striker);
        FreeObjectSlot(target);
    }
}

TEST_F(Combat, TheLargestPowerKillsWithoutOverflow) {
    GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
    GAME_OBJECT& target = Make(kPeasant, 5, 5, 1);
    target.hitPoints = target.maxHitPoints = 65535;
    // Multiplying this power by 100 does not fit in 32 bits, so the damage has to be computed in a
    // wider type and compared with the hit points before being narrowed.
    Strike(striker, 5, 5, 0x7FFFFFFF);
    EXPECT_EQ(killed.size(), 1u);
    EXPECT_EQ(target.hitPoints, 0);
}

TEST_F(Combat, ABuildingOfThreeCellsIsStruckOnceATick) {
    GAME_OBJECT& striker = Make(kSoldier, 4, 4, 0);
    GAME_OBJECT& tower = Make(kTower, 5, 5, 1);
    CellScanState.power = 10;
    CellScanState.remaining = 5;
    // The tower covers cells 5, 6 and 7 of the row. The first call hits and sets the link, after
    // which the other two find no target, so remaining drops from 5 to 4 and not to 2.
    for (int32_t x = 5; x < 8; ++x) ResolveHit(x, 5, striker, false, false);
    EXPECT_EQ(tower.hitPoints, 90);
    EXPECT_EQ(CellScanState.remaining, 4);
    EXPECT_EQ(tower.hitLinks[1], &striker);
    tower.hitLinks[1] = nullptr;  // the tower's own tick
    for (int32_t x = 5; x < 8; ++x) ResolveHit(x, 5, striker, false, false);
    EXPECT_EQ(tower.hitPoints, 80);
}

// Unlike a miss against high defence, a target that cannot be struck leaves remaining at 1, so the
// scan may still spend the blow on something else.
TEST_F(Combat, InvulnerableHiddenOrSelfTargetsAreSkippedWithoutCounting) {
    GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
    GAME_OBJECT& target = Make(kPeasant, 5, 5, 1);
    InvulnerableFlag(target) = 1;
    Strike(striker, 5, 5, 10);
    EXPECT_EQ(target.hitPoints, 100);
    EXPECT_EQ(CellScanState.remaining, 1);
    InvulnerableFlag(target) = 0;
    target.hidden = 1;
    Strike(striker, 5, 5, 10);
    EXPECT_EQ(target.hitPoints, 100);
    EXPECT_EQ(CellScanState.remaining, 1);
}

// Madness reverses how a blow is taken: an ally's becomes hostile and an enemy's no longer is. The
// damage is the same in all four cases, and just the reaction differs.
TEST_F(Combat, OnlyAHostileBlowMakesTheTargetReact) {
    struct CASE {
        bool allied;
        uint16_t madness;
        bool reacts;
    };
    // The peasant has no weapon: it runs from a blow it takes as hostile.
    const CASE cases[] = {{true, 0, false}, {true, 720, true}, {false, 0, true}, {false, 720, false}};
    for (const CASE& c : cases) {
        PLAYERS[0].allied[1] = PLAYERS[1].allied[0] = c.allied ? 1 : 0;
        GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
        GAME_OBJECT& target = Make(kPeasant, 5, 5, 1);
        striker.madnessTicks = c.madness;
        Strike(striker, 5, 5, 10);
        EXPECT_EQ(target.hitPoints, 90);
        EXPECT_EQ(HasCommand(target, 11), c.reacts) << c.allied << " " << c.madness;
        if (c.reacts) {
            // The queued command has to name the striker, since that is what the peasant runs
            // from.
            EXPECT_EQ(target.GetCurrentCommand().target, &striker);
        }
        FreeObjectSlot(striker);
        FreeObjectSlot(target);
    }
}

TEST_F(Combat, ANoticedBlowRecordsTheAttackerWhenTheTargetSeesIt) {
    GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
    GAME_OBJECT& target = Make(kPeasant, 5, 5, 1);
    Strike(striker, 5, 5, 10);
    EXPECT_EQ(target.lastHostile, nullptr);  // player 1 does not see the striker
    GAME_OBJECT* slot = &striker;
    // A link under the player's index is what makes the striker visible to that player. It holds
    // the address of a pointer to the object, hence the extra local.
    striker.playerLinks[1] = &slot;
    target.hitLinks[1] = nullptr;
    Strike(striker, 5, 5, 10);
    EXPECT_EQ(target.lastHostile, &striker);
    // The link points at a local that ends with the test body, so it is removed before TearDown
    // frees the pools.
    striker.playerLinks[1] = nullptr;
}

// The stage is hit points times stages over the maximum, rounded up, and it picks the sprite
// stamped on the map. The spriteExists hook logs each sprite asked for, which shows both the
// choice and whether a stage was computed at all.
TEST_F(Combat, DamageStagesNeedAMaximumAndASpriteOfTheTable) {
    traits[kTower].damageStages = 4;
    traits[kTower].stageSprite = 20;
    traits[kTower].stageOffset = 0;
    std::vector<uint16_t> asked;
    bool in_table = true;
    GetCombatHooks().spriteExists = [&](uint16_t sprite) {
        asked.push_back(sprite);
        return in_table;
    };
    GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
    GAME_OBJECT& tower = Make(kTower, 5, 5, 1);
    // 100 -> 70: stage 4 -> 3 (2.8 rounds up), sprite 20 - 0 - 4 + 3 + 1.
    Strike(striker, 5, 5, 30);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], 20);
    EXPECT_EQ(map_.Cell(5, 5).object_sprite, 20);
    // Outside the table: nothing is stamped.
    in_table = false;
    tower.hitLinks[1] = nullptr;
    Strike(striker, 5, 5, 30);  // 70 -> 40: stage 2 (1.6)
    EXPECT_EQ(asked.back(), 19);
    // The sprite 19 was refused, so the cell keeps the one from the first blow.
    EXPECT_EQ(map_.Cell(5, 5).object_sprite, 20);
    // A maximum of 0: no stage, no division.
    asked.clear();
    tower.maxHitPoints = 0;
    tower.hitLinks[1] = nullptr;
    Strike(striker, 5, 5, 10);
    // The damage is still applied, 40 - 10, even though no stage can be worked out.
    EXPECT_EQ(tower.hitPoints, 30);
    EXPECT_TRUE(asked.empty());
}

TEST_F(Combat, AComputerPlayersBuildingRefundsItsQueueOnce) {
    computer[1] = true;
    traits[kTower].refundsQueue = true;
    GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
    GAME_OBJECT& tower = Make(kTower, 5, 5, 1);
    // Built points equal to the maximum mark the building as finished, which makes its queue the
    // thing to refund and not its construction.
    tower.builtPoints = tower.maxHitPoints;
    QUEUED_COMMAND produce = DefaultCommand;
    produce.code = 1;
    produce.type_index = kPeasant;
    for (int i = 0; i < 3; ++i) tower.queue[i] = produce;
    tower.queue[3] = DefaultCommand;  // not a production
    tower.queueCount = 4;
    tower.hitPoints = 5;
    Strike(striker, 5, 5, 10);
    ASSERT_EQ(killed.size(), 1u);
    // Three peasants at 20 wood give 60, and the fourth entry adds nothing. The same amount is
    // taken off results[4], and the flag checked below records that the queue has been paid back.
    EXPECT_EQ(PLAYERS[1].wood, 60);
    EXPECT_EQ(PLAYERS[1].results[4], -60);
    EXPECT_EQ(QueueRefundedFlag(tower), 1);
}

TEST_F(Combat, AnUnfinishedBuildingRefundsItsConstructionType) {
    computer[1] = true;
    // The refund follows this type's cost, 30 wood and 5 stone, and not the tower's own.
    traits[kTower].constructionType = kFactory;
    GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
    GAME_OBJECT& tower = Make(kTower, 5, 5, 1);
    // With 10 points built out of 100 the tower counts as unfinished, so the queue flag stays
    // clear.
    tower.builtPoints = 10;
    tower.hitPoints = 5;
    Strike(striker, 5, 5, 10);
    EXPECT_EQ(PLAYERS[1].wood, 30);
    EXPECT_EQ(PLAYERS[1].stone, 5);
    EXPECT_EQ(QueueRefundedFlag(tower), 0);
}

// The setup is that of the computer player's refund with computer[1] left false, so the owner is
// the one thing that can stop the payment.
TEST_F(Combat, AHumanPlayersBuildingIsNotRefunded) {
    traits[kTower].refundsQueue = true;
    GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
    GAME_OBJECT& tower = Make(kTower, 5, 5, 1);
    tower.builtPoints = tower.maxHitPoints;
    QUEUED_COMMAND produce = DefaultCommand;
    produce.code = 1;
    produce.type_index = kPeasant;
    tower.queue[0] = produce;
    tower.queueCount = 1;
    tower.hitPoints = 5;
    Strike(striker, 5, 5, 10);
    EXPECT_EQ(PLAYERS[1].wood, 0);
    EXPECT_EQ(QueueRefundedFlag(tower), 0);
}

// When a store falls, the striker's computer player may ask for a store of its own on that spot if
// the ground is rich enough: 4000 wood suffices and 3000 does not. In both cases the gatherers
// that used the store lose it.
TEST_F(Combat, AFallenStoreNearRichGroundRequestsAStore) {
    struct CASE {
        int32_t wood;
        bool request;
    };
    const CASE cases[] = {{4000, true}, {3000, false}};
    traits[kStore].category = 0;
    computer[0] = true;
    GetCombatHooks().chooseResourceKind = [](int, const int32_t*) { return 16; };
    for (const CASE& c : cases) {
        // The alarm is global, so the first case's request would otherwise still be there when the
        // second expects none.
        ResetAIAlarm();
        int reset_plans = 0;
        // These two hooks capture variables of the current iteration and so have to be installed
        // anew for each case.
        GetCombatHooks().resetStorePlan = [&](int) { ++reset_plans; };
        GetCombatHooks().scanStoreSite = [&](int, int32_t, int32_t, int32_t, int32_t totals[3]) { totals[0] = c.wood; };
        GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
        GAME_OBJECT& store = Make(kStore, 7, 6, 1);
        GAME_OBJECT& gatherer = Make(kPeasant, 10, 10, 1);
        // The gatherer is tied to the store by these coordinates, which match the store's cell.
        // After the fall, storeX becomes 0xFFFF to say that it has none.
        gatherer.storeX = 7;
        gatherer.storeY = 6;
        store.hitPoints = 5;
        Strike(striker, 7, 6, 10);
        EXPECT_EQ(gatherer.storeX, 0xFFFF);
        EXPECT_EQ(reset_plans, 0);  // the store's owner has no computer player
        if (c.request) {
            EXPECT_EQ(AI_ALARM.player, 0);
            EXPECT_EQ(AI_ALARM.x, 7);
            EXPECT_EQ(AI_ALARM.y, 6);
            EXPECT_EQ(AI_ALARM.countdown, kStoreRequestCountdown);
        } else {
            EXPECT_EQ(AI_ALARM.player, -1);
            EXPECT_EQ(AI_ALARM.countdown, 0);
        }
        FreeObjectSlot(striker);
        FreeObjectSlot(store);
        FreeObjectSlot(gatherer);
    }
}

TEST_F(Combat, TheNearestFreeDetectorIsSentToAnInvisibleAttacker) {
    computer[1] = true;
    // The player stands in its own ally list here, which is the list of players whose units may be
    // called on.
    ALLY_LIST[1].count = 1;
    ALLY_LIST[1].players[0] = 1;
    GAME_OBJECT& attacker = Make(kSoldier, 2, 2, 0);
    GAME_OBJECT& far = Make(kPeasant, 20, 20, 1);
    GAME_OBJECT& near = Make(kPeasant, 5, 5, 1);
    bool slots_free = true;
    std::vector<GAME_OBJECT*> ordered;
    COMBAT_HOOKS& hooks = GetCombatHooks();
    // The farther unit is listed first, so choosing near proves that distance decides and not the
    // order of the list.
    hooks.detectingUnits = [&](int, int, std::vector<GAME_OBJECT*>& out) { out = {&far, &near}; };
    hooks.createDetectCommand = [&](int player, GAME_OBJECT&, GAME_OBJECT& target) {
        EXPECT_EQ(player, 1);
        EXPECT_EQ(&target, &attacker);
        return slots_free;
    };
    hooks.issueIntellectOrder = [&](GAME_OBJECT& unit) { ordered.push_back(&unit); };
    // When no command can be created, nobody is recorded as detector and no order goes out.
    slots_free = false;
    AssignDetector(attacker, 1);
    EXPECT_EQ(GetDetector(attacker), nullptr);
    EXPECT_TRUE(ordered.empty());
    slots_free = true;
    AssignDetector(attacker, 1);
    EXPECT_EQ(GetDetector(attacker), &near);
    ASSERT_EQ(ordered.size(), 1u);
    EXPECT_EQ(ordered[0], &near);
    // A detector already sent to the attacker keeps the task.
    hooks.detectCommandOf = [&](const GAME_OBJECT& unit) {
        return AI_DETECT_COMMAND{true, true, &unit == &far ? &attacker : nullptr};
    };
    AssignDetector(attacker, 1);
    EXPECT_EQ(GetDetector(attacker), &far);
    EXPECT_EQ(ordered.size(), 1u);
    // A freed detector slot no longer reads as the detector.
    FreeObjectSlot(far);
    // The attacker's record of its detector has to be checked against the slot on reading, or it
    // would return an object that is no longer in use.
    EXPECT_EQ(GetDetector(attacker), nullptr);
    // TearDown does not touch ALLY_LIST, so the entry is emptied here for the tests that follow.
    ALLY_LIST[1] = PLAYER_INDEX_LIST{};
}

// Handler 0 strikes normally for 10, and handler 1 uses magic against a magic defence of 50 and
// does 5. The service used by spells takes the object directly instead of a cell.
TEST_F(Combat, TheInstalledHandlersStrikeNormallyAndWithMagic) {
    InstallCombat();
    types_.types[kPeasant].optA9.base = 50;
    GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
    GAME_OBJECT& target = Make(kPeasant, 5, 5, 1);
    CellScanState.power = 10;
    CellScanState.remaining = 2;
    CellScanHandlers[0](5, 5, striker, kCellPassGround);
    EXPECT_EQ(target.hitPoints, 90);
    target.hitLinks[1] = nullptr;
    CellScanHandlers[1](5, 5, striker, kCellPassGround);
    EXPECT_EQ(target.hitPoints, 85);
    // The spells that strike an object.
    target.hitLinks[1] = nullptr;
    GetCellEffectServices().resolveHit(target, striker, false);
    EXPECT_EQ(target.hitPoints, 75);
    // The three blows take remaining from 2 to -1, so a blow on a given object is carried out even
    // when the count is already used up.
    EXPECT_EQ(CellScanState.remaining, -1);
    // The handlers and the cell effect services are global and outside what TearDown resets, so
    // they are cleared here.
    CellScanHandlers[0] = nullptr;
    CellScanHandlers[1] = nullptr;
    ResetCellEffectServices();
}

// The stray object is alive and in use but lives on the stack. A hook that returns it must not
// lead to damage, and the blow is not used up.
TEST_F(Combat, AnObjectOutsidePoolZeroIsNoTarget) {
    GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
    GAME_OBJECT stray;
    stray.type = &types_.types[kPeasant];
    stray.inUse = 1;
    stray.hitPoints = stray.maxHitPoints = 100;
    GetCombatHooks().cellTarget = [&](int32_t, int32_t, GAME_OBJECT&, bool) { return &stray; };
    Strike(striker, 5, 5, 10);
    EXPECT_EQ(stray.hitPoints, 100);
    EXPECT_EQ(CellScanState.remaining, 1);
}

TEST_F(Combat, AnUnseenTargetWithCamouflageStockHidesItself) {
    // Hiding costs 10 of the target's invisibility stock: 9 is too little and stays as it is,
    // while 25 pays and leaves 15.
    types_.types[kPeasant].maskCost[1] = 10;
    // Queued, whatever the loaded command table says of it.
    const uint8_t immediate = CommandInfoTable[26].immediate;
    // A command that is carried out at once might not remain in the queue, where HasCommand looks
    // for it. The old value is put back at the end because the table is shared.
    CommandInfoTable[26].immediate = 0;
    GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
    GAME_OBJECT& target = Make(kPeasant, 5, 5, 1);
    NoFlightFlag(target) = 1;
    target.invisibility = 9;  // short of the cost
    Strike(striker, 5, 5, 10);
    EXPECT_FALSE(HasCommand(target, 26));
    EXPECT_EQ(target.invisibility, 9);
    target.invisibility = 25;
    target.hitLinks[1] = nullptr;
    Strike(striker, 5, 5, 10);
    EXPECT_TRUE(HasCommand(target, 26));
    EXPECT_EQ(target.invisibility, 15);
    CommandInfoTable[26].immediate = immediate;
}

// The share of hit points is measured after the blow. The retreats flag works in mode 0 as well
// and draws the line at 55 percent, since 54 goes home and 55 stays; the flees flag needs the
// other mode.
TEST_F(Combat, AComputerPlayersFlyerTurnsHomeBelowItsThreshold) {
    struct CASE {
        bool retreats, flees;
        int32_t mode;
        uint16_t hitPoints;  // before a blow of 10
        bool home;
    };
    const CASE cases[] = {
        {true, false, 0, 64, true},    // 54 % left
        {true, false, 0, 65, false},   // 55 %
        {false, true, 1, 49, true},    // 39 %
        {false, true, 0, 49, false},   // a campaign: no flight
        {false, false, 1, 20, false},  // neither flag
    };
    computer[1] = true;
    types_.types[kPeasant].moveClass = 8;
    for (const CASE& c : cases) {
        traits[kPeasant].retreats = c.retreats;
        traits[kPeasant].flees = c.flees;
        GAME_MODE = c.mode;
        int sent = 0;
        GetCombatHooks().sendUnitToNearestBase = [&](GAME_OBJECT&) { ++sent; };
        GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
        GAME_OBJECT& target = Make(kPeasant, 5, 5, 1);
        target.hitPoints = c.hitPoints;
        Strike(striker, 5, 5, 10);
        EXPECT_EQ(sent, c.home ? 1 : 0) << c.retreats << c.flees << c.mode << " " << c.hitPoints;
        FreeObjectSlot(striker);
        FreeObjectSlot(target);
    }
}

// A noticed blow from an enemy makes the computer player declare war, add its allies to the
// counter-attack and raise the alarm. The striker has to be visible to player 1 for this.
TEST_F(Combat, AComputerPlayerAtPeaceGoesToWarOnANoticedBlow) {
    computer[1] = true;
    ALLY_LIST[1].count = 2;
    ALLY_LIST[1].players[0] = 1;
    ALLY_LIST[1].players[1] = 3;
    // Starting at -1 keeps "not called" apart from player 0, who is the expected enemy.
    int war_with = -1;
    std::vector<uint32_t> masks;
    int alarms = 0;
    COMBAT_HOOKS& hooks = GetCombatHooks();
    hooks.atWar = [](int) { return false; };
    hooks.goToWar = [&](int, int enemy) { war_with = enemy; };
    hooks.addCounterAttackMask = [&](GAME_OBJECT&, uint32_t bits) { masks.push_back(bits); };
    hooks.raiseAlarm = [&](GAME_OBJECT&, int32_t countdown) { alarms += countdown; };
    GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
    // Two buildings of the attacker give the counter-attack a real choice, so a random draw has to
    // take place.
    Make(kTower, 10, 10, 0);
    Make(kStore, 15, 15, 0);
    Make(kPeasant, 5, 5, 1);
    GAME_OBJECT* slot = &striker;
    striker.playerLinks[1] = &slot;
    const uint32_t state = RANDOM_STATE;
    Strike(striker, 5, 5, 10);
    EXPECT_NE(RANDOM_STATE, state);  // one building of two drawn
    EXPECT_EQ(war_with, 0);
    ASSERT_EQ(masks.size(), 1u);
    // Each player in the ally list sets the bit of its number: players 1 and 3 give binary 1010.
    EXPECT_EQ(masks[0], (1u << 1) | (1u << 3));
    EXPECT_EQ(alarms, 15);
    striker.playerLinks[1] = nullptr;
    ALLY_LIST[1] = PLAYER_INDEX_LIST{};
}

TEST_F(Combat, AnAttackCommandAnswersACarriersBlowOnce) {
    computer[1] = true;
    traits[kSoldier].category = 5;
    int marks = 0;
    AI_HIT_COMMAND command{true, false, false};
    COMBAT_HOOKS& hooks = GetCombatHooks();
    // The hook reads the local command by reference, so changing its fields between blows changes
    // what the next blow finds.
    hooks.findUnitCommand = [&](const GAME_OBJECT&) { return command; };
    hooks.markCommand = [&](const GAME_OBJECT&) { ++marks; };
    GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
    GAME_OBJECT& target = Make(kPeasant, 5, 5, 1);
    GAME_OBJECT* slot = &striker;
    striker.playerLinks[1] = &slot;
    Strike(striker, 5, 5, 10);  // no flee option: the attacker is remembered
    EXPECT_EQ(target.lastHostile, &striker);
    EXPECT_EQ(marks, 0);
    // The first blow set this field, so it is cleared to show whether the next one sets it again.
    target.lastHostile = nullptr;
    command.flee = true;
    target.hitLinks[1] = nullptr;
    Strike(striker, 5, 5, 10);  // the command takes the blow and is marked
    EXPECT_EQ(target.lastHostile, nullptr);
    EXPECT_EQ(marks, 1);
    // A command that is already marked still takes the blow, so the attacker is not remembered,
    // but it is not marked a second time.
    command.marked = true;
    target.hitLinks[1] = nullptr;
    Strike(striker, 5, 5, 10);
    EXPECT_EQ(target.lastHostile, nullptr);
    EXPECT_EQ(marks, 1);
    striker.playerLinks[1] = nullptr;
}

// With no object on the cell, the blow falls on the landscape. It lights a tree when the striker's
// type sets fires, the cell is not walkable and a fire type exists; each later case removes one
// condition or makes the sprite a stone.
TEST_F(Combat, ABlowOnATreeSetsItAlightOnce) {
    struct CASE {
        bool setsFires;
        uint8_t flags;
        int kind;
        bool fireType;
        bool burns;
    };
    const CASE cases[] = {
        {true, 0, 0x10, true, true},
        {false, 0, 0x10, true, false},             // the striker's type sets no fires
        {true, kCellWalkable, 0x10, true, false},  // open ground
        {true, 0, 0x20, true, false},              // a stone
        {true, 0, 0x10, false, false},             // no fire type: the tree is not marked
    };
    OBJECT_CREATION_HOOKS& creation = GetObjectCreationHooks();
    creation.treeAt = [](int32_t, int32_t, int32_t, int32_t& width, int16_t&, int16_t&) {
        width = 1;
        return true;
    };
    int kind = 0;
    GetCombatHooks().landscapeKind = [&](uint16_t sprite) { return sprite == 7 ? kind : 0; };
    for (const CASE& c : cases) {
        traits[kSoldier].setsFires = c.setsFires;
        creation.treeFireType = c.fireType ? kFire : -1;
        kind = c.kind;
        MAP_CELL& cell = map_.Cell(8, 8);
        cell.flags = c.flags;
        cell.object_sprite = 7;
        // The amount is written anew for each case, which also removes the burning mark left by
        // the one before.
        cell.amount = 200;
        GAME_OBJECT& striker = Make(kSoldier, 2, 2, 0);
        // This is the striker itself, so any different object afterwards has to be the new fire.
        GAME_OBJECT* before = LastCreatedObject();
        Strike(striker, 8, 8, 10);
        // Burning is marked by the top bit of the amount, and the 200 below it is kept.
        EXPECT_EQ(cell.amount, c.burns ? 0x8000 + 200 : 200) << c.setsFires << int(c.flags) << c.kind << c.fireType;
        EXPECT_EQ(CellScanState.remaining, c.burns ? 0 : 1);
        EXPECT_EQ(LastCreatedObject() != before, c.burns);
        if (c.burns) {
            GAME_OBJECT* fire = LastCreatedObject();
            // The mark stops a second fire: the blow is not used up and the last created object is
            // still the first fire.
            Strike(striker, 8, 8, 10);  // already burning
            EXPECT_EQ(CellScanState.remaining, 1);
            EXPECT_EQ(LastCreatedObject(), fire);
            FreeObjectSlot(*fire);
        }
        FreeObjectSlot(striker);
    }
}

}  // namespace
}  // namespace kl::test
