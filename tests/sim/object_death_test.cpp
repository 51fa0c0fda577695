/*
 * Kills, captures, moves and counts objects on a real 32 x 32 map and checks what is left behind:
 * cells, sight, seen lists, stocks and statistics. Most tests make an object with Make, call one
 * function of the death code and read the object's pool record, the map and PLAYERS afterwards.
 * KillGameObject returns a countdown when a death object was placed, which the object tick then
 * runs down, or 0 when the death is already over. The later tests apply researches, which change
 * type values for one player. SetUp replaces global hooks, pools and map pointers, and TearDown
 * restores them.
 */
#include "sim/object_death.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/game_config.h"
#include "data/object_derived.h"
#include "data/simulation_hooks.h"
#include "data/object_type.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/actions_produce.h"
#include "sim/animation.h"
#include "sim/command_queue.h"
#include "sim/footprint_scans.h"
#include "sim/game_step.h"
#include "sim/object_create.h"
#include "sim/object_init.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/object_sight.h"
#include "sim/object_update.h"
#include "sim/player_state.h"
#include "sim/sight_mask.h"
#include "sim/type_flags.h"
#include "session_fixture.h"

namespace kl::test {
namespace {

// The order must match the kinds array in SetUp, since both index the same type list.
enum : int32_t {
    kSoldier,     // a unit that leaves remains
    kArcher,      // a unit that leaves nothing
    kBarracks,    // a 2 x 2 building
    kRemains,     // an effect: the soldier's death object
    kCorpse,      // a unit as a death object (it needs a free cell)
    kGhoul,       // a unit that leaves a corpse
    kTransport,
    kResearch,
    kCocoon,      // the first type of a growth chain
    kMoth,        // its end
    kTypeCount
};
// These are positions in an action set. A type's action slot holds such a number, and the set
// holds the animations found under it.
constexpr int kDeathAction = 5;
constexpr int kCreationAction = 0;

// Unlike a fixture with a fixed placement answer and no map, this one installs the full object
// initialisation and a loaded map, so created objects occupy cells and apply sight.
class ObjectDeath : public SessionTest {
protected:
    void SetUp() override {
        // The session fixture is set up first and torn down last, so the settings here lie on top
        // of it.
        SessionTest::SetUp();
        const uint8_t kinds[kTypeCount] = {kObjectUnit, kObjectUnit,     kObjectBuilding, kObjectEffect, kObjectUnit,
                                           kObjectUnit, kObjectUnit,     kObjectResearch, kObjectUnit,   kObjectUnit};
        FillTestTypes(types_, kinds);
        for (OBJECT_TYPE& t : types_.types) {
            if (t.kind == kObjectUnit) {
                t.actionSlots[kSlotMove] = 1;
                t.moveClass = 4;
            }
        }
        types_.types[kBarracks].footprintWidth = types_.types[kBarracks].footprintHeight = 2;
        types_.types[kBarracks].moveClass = 4;
        // Three queued archers are therefore worth 90 wood and 15 stone, the sums the refund test
        // expects.
        types_.types[kArcher].costWood = 30;
        types_.types[kArcher].costStone = 5;
        // Destroying a soldier is worth 40 to the killer, and losing it counts half of that, 20,
        // for its owner.
        types_.types[kSoldier].destroyScore = 40;
        types_.types[kSoldier].createScore = 12;
        types_.types[kBarracks].destroyScore = 90;
        types_.types[kBarracks].createScore = 60;
        types_.types[kCocoon].createScore = 7;
        // The 99 is there to be wrong: the moth is produced from the cocoon, so its statistics
        // must use the cocoon's 7.
        types_.types[kMoth].createScore = 99;
        types_.types[kMoth].producedIndex = kCocoon;
        LeavesDeathObject(kSoldier, kRemains);
        LeavesDeathObject(kGhoul, kCorpse);
        // A run of 40 frames gives a death countdown of 20, unless a test sets another length.
        SetRemainsLength(40);
        CreateObjectPools(true);
        saved_hooks_ = GetObjectCreationHooks();
        OBJECT_CREATION_HOOKS& hooks = GetObjectCreationHooks();
        hooks.types = &types_;
        hooks.gameBuild = true;
        // The lambda reads placement_ at each call, so a test can allow one creation and refuse
        // the next.
        hooks.testPlacement = [this](int32_t&, int32_t&, const GAME_OBJECT*, int32_t, int32_t, int32_t) {
            return placement_;
        };
        InstallObjectInit();
        saved_map_ = LoadedMaps[0];
        saved_map_count_ = LoadedMapCount;
        // The loaded map becomes the fixture's own member, so TearDown must take this pointer out
        // again before the fixture is destroyed.
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        ResetCommandQueueServices();
        ResetActionProduceHooks();
        ResetObjectUpdateHooks();
        ResetAnimationServices();
        ResetObjectDeathState();
        // The map code sees the fixture's types and objects.
        GetCellQueryHooks().describe_type = [this](int32_t index) {
            PLACEMENT_TYPE p;
            const OBJECT_TYPE* t = types_.Type(index);
            // An index without a type is described as taking up no cells, so the map code is not
            // handed a null type.
            if (t == nullptr) {
                p.occupies_cells = false;
                return p;
            }
            // The width counts rows, because cellX is the row and the first argument of Cell.
            p.footprint_rows = t->footprintWidth;
            p.footprint_columns = t->footprintHeight;
            p.move_class = t->moveClass;
            p.kind = t->kind;
            return p;
        };
        // Refund checks compare whole stocks, so every player starts from zero.
        for (PLAYER_STATE& record : PLAYERS) record.wood = record.stone = record.minerals = record.energy = 0;
    }
    // Hooks that captured the fixture, and the pointers to its map and types, are taken out while
    // its members still exist. The base class is torn down after them.
    void TearDown() override {
        kl::ResetSimulationHooks();
        ResetCellQueryHooks();
        ResetObjectUpdateHooks();
        ResetAnimationServices();
        ResetActionProduceHooks();
        ResetCommandQueueServices();
        ResetObjectDeathState();
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_map_count_;
        SetInitObjectFromType(nullptr);
        RestorePartTypeFlags();
        GetObjectCreationHooks() = saved_hooks_;
        GetObjectSightHooks() = OBJECT_SIGHT_HOOKS{};
        FreeObjectPools();
        SessionTest::TearDown();
    }

    // The type's death slot holds a spawn animation naming the death object.
    void LeavesDeathObject(int32_t type, int32_t remains) {
        OBJECT_TYPE& t = types_.types[static_cast<size_t>(type)];
        t.actionSlots[kSlotDeath] = kDeathAction;
        // The set is made only if it is missing, so actions already stored in it survive.
        if (!t.actionSets[0]) t.actionSets[0] = std::make_unique<ACTION_SET>();
        ACTION_ANIMATION spawn;
        spawn.animationKind = 3;
        // The lookup for a death runs from the death slot to action 5, then to this animation,
        // whose value is the type index of the object to spawn.
        spawn.kindValue = static_cast<uint16_t>(remains);
        spawn.sequenceCount = 3;
        (*t.actionSets[0])[kDeathAction].animations = {spawn};
    }
    // The remains' first animation run lasts `length` frames.
    void SetRemainsLength(uint16_t length) {
        // Tests may call this again with a new length. The animation list is replaced, not
        // extended, so the new run is the first one.
        OBJECT_TYPE& t = types_.types[kRemains];
        t.actionSlots[kSlotCreation] = kCreationAction;
        if (!t.actionSets[0]) t.actionSets[0] = std::make_unique<ACTION_SET>();
        ACTION_ANIMATION run;
        run.sequenceCount = length;
        (*t.actionSets[0])[kCreationAction].animations = {run};
    }
    // Returns the pool's own record and not a copy, so tests can go on reading it after the object
    // has died.
    GAME_OBJECT& Make(int32_t type, int32_t x, int32_t y, int owner = 0) {
        EXPECT_TRUE(CreateObject(x, y, type, owner, 0, nullptr));
        return *LastCreatedObject();
    }
    // Counts objects of one type that are in use and not dying. Slots up to the full capacity are
    // looked at.
    int32_t LiveCount(int pool_id, int32_t type) const {
        const OBJECT_POOL& pool = *GetPool(pool_id);
        int32_t n = 0;
        for (int32_t s = 0; s < pool.Capacity(); ++s)
            n += pool[s].inUse && pool[s].dyingTicks == 0 && pool[s].typeIndex == type && pool[s].type != nullptr;
        return n;
    }
    // A finished death both starts dyingTicks and hides the object. An object still in its
    // countdown fails this test.
    static bool Dead(const GAME_OBJECT& o) { return o.dyingTicks != 0 && o.hidden != 0; }
    // Overwrites the queue from the front with equal entries. The object must already have a queue
    // with room for count entries.
    static void QueueProductions(GAME_OBJECT& building, int32_t type, int count) {
        for (int i = 0; i < count; ++i) {
            QUEUED_COMMAND c;
            c.code = 1;
            c.type_index = static_cast<uint16_t>(type);
            building.queue[static_cast<size_t>(i)] = c;
        }
        building.queueCount = count;
    }
    bool Occupied(int32_t x, int32_t y) const { return (map_.Cell(x, y).flags & kCellOccupied) != 0; }

    OBJECT_TYPE_LIST types_;
    OBJECT_CREATION_HOOKS saved_hooks_;
    MapGrid map_{32, 32};
    MapGrid* saved_map_ = nullptr;
    int32_t saved_map_count_ = 0;
    // Goes back from the placement hook as its answer; changing it refuses or allows later
    // creations.
    int32_t placement_ = kPlacementAllowed;
};

// The countdown is half the run in whole numbers, kept between 1 and 250: 3 gives 1, 501 gives
// exactly 250, and 502 would give 251 and is cut.
TEST_F(ObjectDeath, ADeathObjectGivesHalfItsFirstRunAsCountdown) {
    struct CASE {
        uint16_t length;
        int32_t countdown;
    };
    // Long runs give 250; a run of 0 or 1 frame would give 0, which never finishes: 1.
    const CASE cases[] = {{600, 250}, {502, 250}, {501, 250}, {40, 20}, {3, 1}, {1, 1}, {0, 1}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.length);
        SetRemainsLength(c.length);
        GAME_OBJECT& soldier = Make(kSoldier, 4, 6);
        // Remains of earlier rounds are still alive, so only the increase by one can be checked.
        const int32_t remains_before = LiveCount(kPoolProjectiles, kRemains);
        EXPECT_EQ(KillGameObject(soldier), c.countdown);
        EXPECT_EQ(soldier.deathCountdown, c.countdown);
        EXPECT_EQ(LiveCount(kPoolProjectiles, kRemains), remains_before + 1);
        // The kill created the remains, so they are now the last created object.
        GAME_OBJECT* remains = LastCreatedObject();
        ASSERT_NE(remains, nullptr);
        EXPECT_EQ(remains->cellX, 4);
        EXPECT_EQ(remains->cellY, 6);  // column + width - 1 for a 1-wide unit
        EXPECT_EQ(remains->sourceObject, &soldier);
        // The soldier lives on through its countdown.
        EXPECT_FALSE(Dead(soldier));
        EXPECT_TRUE(Occupied(4, 6));
    }
}

TEST_F(ObjectDeath, ThroughTheObjectTickTheDeathEndsOnceAndIsCountedOnce) {
    // Connects the death code to the object tick; without it this test's loop would have nothing
    // to end the countdown.
    InstallObjectDeath();
    GAME_OBJECT& soldier = Make(kSoldier, 8, 8);
    ASSERT_TRUE(Occupied(8, 8));
    EXPECT_EQ(KillGameObject(soldier), 20);
    // Losses are recorded apart from the kill. One call here must give one count on each side,
    // however often the object is ticked or killed.
    RecordLoss(soldier, 1);
    int ticks = 0;
    // The limit of 100 keeps the test from hanging if the countdown never ends.
    while (!Dead(soldier) && ticks < 100) {
        UpdateObject(soldier);
        ++ticks;
    }
    EXPECT_EQ(ticks, 20);
    EXPECT_TRUE(Dead(soldier));
    EXPECT_EQ(soldier.deathCountdown, 0);
    EXPECT_FALSE(Occupied(8, 8));
    // Killing the dead again changes nothing: no second remains, no second removal.
    const int32_t remains = LiveCount(kPoolProjectiles, kRemains);
    // Zero means no new countdown. A second set of remains would also raise the count compared
    // next.
    EXPECT_EQ(KillGameObject(soldier), 0);
    EXPECT_EQ(LiveCount(kPoolProjectiles, kRemains), remains);
    EXPECT_EQ(PLAYERS[0].results[16], 1);  // units lost
    EXPECT_EQ(PLAYERS[0].results[17], 20);  // half the loss value
    EXPECT_EQ(PLAYERS[1].results[12], 1);  // units destroyed
    EXPECT_EQ(PLAYERS[1].results[13], 40);
    EXPECT_EQ(PLAYERS[0].results[18] + PLAYERS[1].results[14], 0);  // no building counted
}

TEST_F(ObjectDeath, WithoutAPlacedDeathObjectTheDeathEndsAtOnce) {
    struct CASE {
        int32_t type;
        bool refused;  // the death object's cell is refused
    };
    // The archer has no death object at all, while the ghoul names a corpse whose cell is refused.
    // Both must end the same way.
    const CASE cases[] = {{kArcher, false}, {kGhoul, true}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.type);
        // The unit itself needs an allowed placement, so the refusal is switched on only after it
        // has been made.
        placement_ = kPlacementAllowed;
        GAME_OBJECT& unit = Make(c.type, 12, 3);
        ASSERT_TRUE(Occupied(12, 3));
        placement_ = c.refused ? 12 : kPlacementAllowed;
        EXPECT_EQ(KillGameObject(unit), 0);
        EXPECT_TRUE(Dead(unit));
        EXPECT_EQ(unit.deathCountdown, 0);
        EXPECT_FALSE(Occupied(12, 3));
        EXPECT_EQ(LiveCount(kPoolMain, kCorpse), 0);
    }
}

TEST_F(ObjectDeath, ADestroyedBuildingRefundsItsQueuedProductions) {
    struct CASE {
        const char* name;
        uint8_t refunded_by_hit;  // queueRefunded: the hit gave the queue back already
        bool free_payment;
        int32_t wood, stone;
    };
    // Three archers at 30 wood and 5 stone give 90 and 15. A queue refunded earlier or a game
    // without payment gives nothing.
    const CASE cases[] = {{"three queued", 0, false, 90, 15},
                          {"already refunded", 1, false, 0, 0},
                          {"payment off", 0, true, 0, 0}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        GAME_CONFIG.freePayment = c.free_payment;
        PLAYERS[0].wood = PLAYERS[0].stone = 0;
        // Results 4 and 5 start at what the three archers cost. A refund must lower them by the
        // amount it returns, so the first case ends at 0 and the others stay at 90 and 15.
        PLAYERS[0].results[4] = 90;
        PLAYERS[0].results[5] = 15;
        GAME_OBJECT& barracks = Make(kBarracks, 20, 20);
        ASSERT_NE(barracks.queue, nullptr);
        QueueProductions(barracks, kArcher, 3);
        barracks.queueRefunded = c.refunded_by_hit;
        EXPECT_EQ(KillGameObject(barracks), 0);
        EXPECT_TRUE(Dead(barracks));
        EXPECT_EQ(PLAYERS[0].wood, c.wood);
        EXPECT_EQ(PLAYERS[0].stone, c.stone);
        EXPECT_EQ(PLAYERS[0].results[4], 90 - c.wood);
        EXPECT_EQ(PLAYERS[0].results[5], 15 - c.stone);
        // The building is 2 x 2 from (20, 20), so all four cells must be free again.
        for (int32_t r = 20; r < 22; ++r)
            for (int32_t col = 20; col < 22; ++col) EXPECT_FALSE(Occupied(r, col));
        // A second kill refunds nothing more.
        KillGameObject(barracks);
        EXPECT_EQ(PLAYERS[0].wood, c.wood);
    }
}

TEST_F(ObjectDeath, ADeadObjectLeavesTheOtherPlayersSeenLists) {
    // Players 1 and 2 need their relations before their seen lists can be filled.
    CreatePlayerRelations(PLAYERS[1], 1, 1);
    CreatePlayerRelations(PLAYERS[2], 2, 1);
    GAME_OBJECT& archer = Make(kArcher, 5, 5);
    GAME_OBJECT& other = Make(kArcher, 6, 9);
    // The other archer goes into the same list first, so the check can tell removing one entry
    // from emptying the list.
    PLAYERS[1].visibleLists[0][0].AddVisibleObject(&other);
    PLAYERS[1].visibleLists[0][0].AddVisibleObject(&archer);
    PLAYERS[2].visibleLists[0][0].AddVisibleObject(&archer);
    KillGameObject(archer);
    EXPECT_EQ(PLAYERS[1].visibleLists[0][0].count, 1);
    EXPECT_EQ(PLAYERS[1].visibleLists[0][0].items[0], &other);
    EXPECT_EQ(PLAYERS[2].visibleLists[0][0].count, 0);
    // The object's own link to each watching player must be cleared along with the list entry, or
    // it would point to an entry that is gone.
    EXPECT_EQ(archer.playerLinks[1], nullptr);
    EXPECT_EQ(archer.playerLinks[2], nullptr);
}

// Results from index 8 on are pairs, a count followed by a value. An index in the table names the
// count, and -1 means that no pair may change.
TEST_F(ObjectDeath, StatisticsCountMadeLostAndDestroyedObjects) {
    struct CASE {
        const char* name;
        int32_t type;
        int killer;
        int made;       // results index of the made pair, -1 none
        int lost;       // of the victim's lost pair
        int destroyed;  // of the killer's destroyed pair
        int32_t made_value, loss_value;
    };
    // The building, for example, adds 60 to its owner's made value and 45, half of 90, to the lost
    // value, while killer 2 gets the full 90.
    const CASE cases[] = {
        {"unit", kSoldier, 1, 8, 16, 12, 12, 40},
        {"building", kBarracks, 2, 10, 18, 14, 60, 90},
        {"no killer", kSoldier, -1, 8, 16, -1, 12, 40},
        // The end of a growth chain counts with the values of its first type.
        {"chain end", kMoth, 1, 8, 16, 12, 7, 0},
        {"research", kResearch, 1, -1, -1, -1, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case compares absolute values, so the counts of the last one must go.
        for (PLAYER_STATE& record : PLAYERS) record.results.fill(0);
        GAME_OBJECT& o = Make(c.type, 14, 14);
        EXPECT_EQ(CountInPlayerStats(o), &PLAYERS[0]);
        RecordLoss(o, c.killer);
        for (int p = 0; p < 3; ++p) {
            // All pairs are checked for three players, not just the expected ones, so an entry in
            // the wrong place fails as well.
            for (int i = 8; i < kResultCount; i += 2) {
                int32_t count = 0, value = 0;
                // The comma joins both assignments under the condition, so count and value are set
                // together.
                if (p == 0 && i == c.made) count = 1, value = c.made_value;
                if (p == 0 && i == c.lost) count = 1, value = c.loss_value / 2;
                // With killer -1 no player matches, and so nobody is credited.
                if (p == c.killer && i == c.destroyed) count = 1, value = c.loss_value;
                EXPECT_EQ(PLAYERS[p].results[static_cast<size_t>(i)], count) << "player " << p << " pair " << i;
                EXPECT_EQ(PLAYERS[p].results[static_cast<size_t>(i) + 1], value) << "player " << p << " pair " << i;
            }
        }
        KillGameObject(o);
    }
}

TEST_F(ObjectDeath, PassengersChangeOwnerWithTheirTransport) {
    CreatePlayerRelations(PLAYERS[1], 1, 1);
    GAME_OBJECT& transport = Make(kTransport, 10, 10);
    GAME_OBJECT& passenger = Make(kArcher, 11, 11);
    GAME_OBJECT& dead_passenger = Make(kArcher, 12, 12);
    GAME_OBJECT& bystander = Make(kArcher, 13, 13);
    // Boarded: off the map, without a sight of their own.
    for (GAME_OBJECT* p : {&passenger, &dead_passenger}) {
        map_.Cell(p->cellX, p->cellY).flags &= static_cast<uint8_t>(~kCellOccupied);
        RemoveObjectSight(*p);
        // Passengers are tied to the transport by these links; the bystander has none and must
        // keep its owner.
        p->parent = p->root = &transport;
        p->hidden = 1;
    }
    // A passenger already dying is left with its old owner.
    dead_passenger.dyingTicks = 100;
    // Values other than the reset ones, so the checks at the end show that a change of owner
    // clears the computer player's orders.
    transport.aiCommand = 5;
    transport.aiGroup = 2;
    PLAYERS[1].visibleLists[0][0].AddVisibleObject(&transport);
    ASSERT_TRUE(transport.sight.applied);
    ChangeOwner(transport, 2);
    EXPECT_EQ(transport.owner, 2);
    EXPECT_EQ(passenger.owner, 2);
    EXPECT_EQ(dead_passenger.owner, 0);
    EXPECT_EQ(bystander.owner, 0);
    // Out of the seen lists, in the new owner's own; the sight is the new owner's.
    EXPECT_EQ(PLAYERS[1].visibleLists[0][0].count, 0);
    // Player 0 was the first owner, so its own link has to go as well as that of the watching
    // player 1.
    EXPECT_EQ(transport.playerLinks[0], nullptr);
    EXPECT_EQ(transport.playerLinks[1], nullptr);
    EXPECT_NE(transport.playerLinks[2], nullptr);
    EXPECT_NE(passenger.playerLinks[2], nullptr);
    EXPECT_TRUE(transport.sight.applied);
    EXPECT_EQ(transport.sight.owner, 2);
    EXPECT_FALSE(passenger.sight.applied);  // carried: no sight of its own
    EXPECT_EQ(transport.aiCommand, -1);
    EXPECT_EQ(transport.aiGroup, 0xFFFF);
}

TEST_F(ObjectDeath, ACapturedBuildingWritesItsOwnerIntoItsCells) {
    // The prepared area is 4 x 4 around a 2 x 2 building, leaving a ring of one cell that must
    // stay untouched.
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) map_.Cell(16 + r, 16 + c).cell_class = 3;  // placement class 3
    GAME_OBJECT& barracks = Make(kBarracks, 17, 17);
    ChangeOwner(barracks, 5);
    for (int32_t r = 16; r < 20; ++r)
        for (int32_t c = 16; c < 20; ++c) {
            // Under the building the owner is stored above kTerrainShift, while the placement
            // class 3 in the low bits must survive.
            const bool under = r >= 17 && r < 19 && c >= 17 && c < 19;
            EXPECT_EQ(map_.Cell(r, c).cell_class, under ? (5 << kTerrainShift) | 3 : 3) << r << " " << c;
        }
}

TEST_F(ObjectDeath, MovingToALayerTakesTheObjectOutOfItsCarrier) {
    GAME_OBJECT& transport = Make(kTransport, 3, 3);
    GAME_OBJECT& carried = Make(kArcher, 25, 25);
    ASSERT_TRUE(Occupied(25, 25));
    // Taken off the map into the transport, as boarding does.
    map_.Cell(25, 25).flags &= static_cast<uint8_t>(~kCellOccupied);
    RemoveObjectSight(carried);
    carried.parent = carried.root = &transport;
    carried.hidden = 1;
    // The only passenger leaves, so this load must come down to 0.
    transport.carriedLoad = 2;
    MoveToLayer(carried, 7, 9, 0);
    EXPECT_EQ(carried.parent, nullptr);
    // An object that is not carried is its own root.
    EXPECT_EQ(carried.root, &carried);
    EXPECT_EQ(carried.cellX, 7);
    EXPECT_EQ(carried.cellY, 9);
    EXPECT_EQ(carried.pixelX, 7);
    EXPECT_EQ(carried.hidden, 0);
    EXPECT_EQ(transport.carriedLoad, 0);
    EXPECT_TRUE(Occupied(7, 9));
    EXPECT_TRUE(carried.sight.applied);
    // A standing object leaves its old cells.
    MoveToLayer(carried, 2, 20, 0);
    EXPECT_FALSE(Occupied(7, 9));
    EXPECT_TRUE(Occupied(2, 20));
}

// Applies the same research six times for player 1. Each whole point goes into the bonus, and the
// hundredths are carried over, so small base values are not lost to rounding.
TEST_F(ObjectDeath, AResearchRaisesTheAttackOfItsOwnersTypesOnly) {
    OBJECT_TYPE& research = types_.types[kResearch];
    research.flags |= 1u << 3;  // the record holds an attack value
    research.attackPower.base = 30;  // percent of the type's base attack
    // The two invalid entries, -1 and an index past the last type, must be passed over without
    // touching the list.
    research.unitNames.indexes = {kSoldier, -1, kTypeCount + 3};  // unknown names count for nothing
    types_.types[kSoldier].attackPower.base = 7;
    types_.types[kArcher].attackPower.base = 10;
    struct STEP {
        int32_t bonus;
        uint8_t remainder;  // hundredths kept for the next research
    };
    // 30 % of 7 is 2.10: two points, 10 hundredths kept; at 50 hundredths one more point.
    const STEP steps[] = {{2, 10}, {4, 20}, {6, 30}, {8, 40}, {11, 0}, {13, 10}};
    for (const STEP& s : steps) {
        // Each round adds a new research object. The even steps of 2 show that those of earlier
        // rounds are not applied again.
        Make(kResearch, 0, 0, 1);
        ApplyResearchEffects();
        EXPECT_EQ(types_.types[kSoldier].attackPower.player[1], s.bonus);
        EXPECT_EQ(types_.types[kSoldier].attackRemainder[1], s.remainder);
    }
    for (int p = 0; p < kPlayerCopies; ++p) {
        if (p != 1) {
            EXPECT_EQ(types_.types[kSoldier].attackPower.player[p], 0) << p;
        }
        // The archer is not named by the research. With its base of 10 it would otherwise have
        // gained 3.
        EXPECT_EQ(types_.types[kArcher].attackPower.player[p], 0) << p;
    }
    EXPECT_FALSE(PlayerHasSpecialBuildings(1));
}

TEST_F(ObjectDeath, AResearchOfSightRebuildsTheSightOfTheOwnersObjects) {
    OBJECT_TYPE& research = types_.types[kResearch];
    research.flags |= 1u << 1;  // sight
    research.radius.base = 4;
    research.sideRoles = 2;  // lets its owner build the special buildings
    research.unitNames.indexes = {kSoldier};
    OBJECT_TYPE& soldier_type = types_.types[kSoldier];
    // All players start with a radius of 2, so the research's 4 gives player 1 a radius of 6 and
    // leaves player 2 at 2.
    soldier_type.radius.Fill(2);
    GAME_OBJECT& mine = Make(kSoldier, 10, 10, 1);
    GAME_OBJECT& theirs = Make(kSoldier, 20, 20, 2);
    ASSERT_TRUE(mine.sight.applied);
    // Masks are compared by address, which works because GetSightMask gives the same mask for the
    // same arguments.
    const SIGHT_MASK* before = mine.sight.mask;
    const SIGHT_MASK* theirs_before = theirs.sight.mask;
    // Installing also clears the special building permissions, so it has to come before the
    // research is applied.
    InstallObjectDeath();
    Make(kResearch, 0, 0, 1);
    ApplyResearchEffects();
    EXPECT_EQ(soldier_type.radius.player[1], 6);
    EXPECT_EQ(soldier_type.radius.player[2], 2);
    EXPECT_EQ(soldier_type.sightMasks[1], GetSightMask(1, 6, 1));
    EXPECT_TRUE(mine.sight.applied);
    // Changing the type's mask is not enough: sight already on the map must be taken off and
    // applied again with the new one.
    EXPECT_EQ(mine.sight.mask, GetSightMask(1, 6, 1));
    EXPECT_NE(mine.sight.mask, before);
    EXPECT_EQ(theirs.sight.mask, theirs_before);
    EXPECT_TRUE(PlayerHasSpecialBuildings(1));
    EXPECT_FALSE(PlayerHasSpecialBuildings(2));
    // The same answer must come through the simulation hook that InstallObjectDeath filled in.
    EXPECT_TRUE(kl::GetSimulationHooks().playerHasSpecialBuildings(1));
    // The next session starts without them.
    InstallObjectDeath();
    EXPECT_FALSE(PlayerHasSpecialBuildings(1));
}

TEST_F(ObjectDeath, AResearchOfSpeedRecomputesTheMoveTiming) {
    OBJECT_TYPE& soldier_type = types_.types[kSoldier];
    // The move animation (slot 1) of the set the move timing reads.
    soldier_type.actionSets[2] = std::make_unique<ACTION_SET>();
    ACTION_ANIMATION move;
    move.sequenceCount = 8;
    (*soldier_type.actionSets[2])[1].animations = {move};
    soldier_type.optC6.base = 100;
    // Builds the move timing from the animation and base speed set above, so it must follow them.
    ResetObjectTypePlayerValues(soldier_type);
    ASSERT_NE(soldier_type.moveTiming, nullptr);
    // The first index is the player. Both players start equal here, so this one value serves for
    // both comparisons at the end.
    const uint8_t before = soldier_type.moveTiming->steps[1][2];
    OBJECT_TYPE& research = types_.types[kResearch];
    // The third flag word counts only if this bit in the second word is set, so both are needed
    // for the speed to be read.
    research.flags2 |= 1u << 26;  // the record has a third flag word
    research.flags3 |= 1u << 6;   // holding a move speed
    research.optC6.base = 100;
    research.unitNames.indexes = {kSoldier};
    Make(kResearch, 0, 0, 1);
    ApplyResearchEffects();
    EXPECT_EQ(soldier_type.optC6.player[1], 200);
    EXPECT_EQ(soldier_type.optC6.player[0], 100);
    // A higher speed means fewer steps, so player 1's entry drops while player 0's stays.
    EXPECT_LT(soldier_type.moveTiming->steps[1][2], before);
    EXPECT_EQ(soldier_type.moveTiming->steps[0][2], before);
}

TEST_F(ObjectDeath, TheScreenCentreIsTheFootprintCentre) {
    GAME_OBJECT& barracks = Make(kBarracks, 3, 5);
    int32_t x = 0, y = 0;
    GetScreenCentre(barracks, x, y);
    // CellToScreenCentre works in place: the cell goes in and the screen position comes out in the
    // same variables. The 2, 2 is the barracks' footprint.
    int32_t cx = 3, cy = 5;
    CellToScreenCentre(cx, cy, 2, 2);
    EXPECT_EQ(x, cx);
    EXPECT_EQ(y, cy);
}

}  // namespace
}  // namespace kl::test
