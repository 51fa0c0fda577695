/*
 * Checks how objects find directions, distances and targets, call for help, take detours, enter
 * seen lists and join the bases of computer players. The fixture points the global map, type list
 * and hooks at its own members, and Make() creates objects through the normal creation path. The
 * tests then write cells, hit points or running commands straight into the objects, so that one
 * value at a time decides the result. An enemy has to be shown to the viewer before it can score.
 * Loops that make objects in each round retire them with inUse = 0, so that they do not take part
 * in the next one.
 */
#include "sim/targeting.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/handler_tables.h"
#include "data/object_type.h"
#include "map/grid_path.h"
#include "map/unit_route.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/object_create.h"
#include "sim/object_geometry.h"
#include "sim/object_init.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/route_probes.h"

#include "sim/sim_random.h"
#include "sim/targets.h"
#include "session_fixture.h"

namespace kl::test {
namespace {

TEST(TargetingDirections, StepsGiveTheEightFacings) {
    struct CASE {
        double dx, dy;
        int facing;
    };
    const CASE cases[] = {
        {0, 0, 6},     // a thousandth each way: 45 degrees, base 5 + 1
        {0, 10, 7},    // straight down the column: dx counts as 0.001, base 5 + 2
        {0, -10, 3},   // straight up: base 5 - 2
        {5, 0, 5},     // along x
        {-5, 0, 1},    // against x: base 1
        {-1, 10, 7},   // base 1 - 2 wraps to 7
        {-1, -10, 3},  // base 1 + 2
        {4, 2, 6},     // atan(0.5) = 0.46: base + 1
        {4, -2, 4},    // base - 1
        {-4, 2, 0},    // base 1 - 1
        {10, 3, 5},    // atan(0.3) = 0.29: base
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EXPECT_EQ(DirectionOfStep(c.dx, c.dy), c.facing);
    }
}

// The result is 5 - hp / (max / 5) in whole numbers: 99 of 100 gives 99 / 20 = 4 and so one
// helper, and 3 of 4 gives 3 / 1 = 3 and so two.
TEST(TargetingHelp, WantedHelpersFollowTheMissingFifths) {
    struct CASE {
        int32_t hp, max, wanted;
    };
    // A maximum below 5 divides by 1, never by 0.
    const CASE cases[] = {{100, 100, 0}, {99, 100, 1}, {50, 100, 3}, {1, 100, 5}, {0, 0, 5}, {3, 4, 2}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << "/" << c.max);
        EXPECT_EQ(WantedHelpers(c.hp, c.max), c.wanted);
    }
}

// The values are indexes into types_.types, and the kinds array in SetUp has to keep the same
// order.
enum : int32_t { kSoldier, kWorker, kHall, kTypeCount };

// Owns the map and the type list that the globals point to during a test. TearDown has to take
// those pointers back before the members are destroyed.
class Targeting : public SessionTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and taken down last, so this state lives wholly inside
        // it.
        SessionTest::SetUp();
        const uint8_t kinds[kTypeCount] = {kObjectUnit, kObjectUnit, kObjectBuilding};
        FillTestTypes(types_, kinds);
        for (OBJECT_TYPE& t : types_.types) {
            t.radius.Fill(6);  // sight
            t.attackPower.Fill(10);
            t.attackPower.base = 10;
        }
        for (int i : {kSoldier, kWorker}) {
            OBJECT_TYPE& t = types_.types[i];
            // The two unit types can walk; the hall is left without a move slot and stays fixed.
            // Class 4 goes with the step cost that is installed at index 4 below.
            t.actionSlots[kSlotMove] = 1;
            t.moveClass = 4;
        }
        // The soldier strikes next to it (reach 1); the worker repairs.
        OBJECT_TYPE& soldier = types_.types[kSoldier];
        soldier.hasAttack = 1;
        soldier.effects[0] = std::make_unique<EFFECT_RECORD>();
        soldier.effects[0]->firstWeapons.push_back(EFFECT_ENTRY{});
        soldier.effects[0]->secondWeapons.push_back(EFFECT_ENTRY{});
        TYPE_COMMAND repair;
        // Command 7 is the one a called worker receives in the repair test.
        repair.commandCode = 7;
        types_.types[kWorker].commands.push_back(repair);
        types_.types[kHall].footprintWidth = types_.types[kHall].footprintHeight = 4;

        CreateObjectPools(true);
        // The whole record is copied, so one assignment in TearDown undoes every hook changed
        // here.
        saved_hooks_ = GetObjectCreationHooks();
        OBJECT_CREATION_HOOKS& hooks = GetObjectCreationHooks();
        hooks.types = &types_;
        hooks.gameBuild = true;
        // Each placement is allowed, so Make() can put objects wherever a test wants them, close
        // together or not.
        hooks.testPlacement = [](int32_t&, int32_t&, const GAME_OBJECT*, int32_t, int32_t, int32_t) {
            return kPlacementAllowed;
        };
        InstallObjectInit();
        SetTargetTypes(&types_);
        // The whole map starts walkable, so a path is blocked only where a test closes cells
        // itself.
        for (int32_t x = 0; x < map_.rows(); ++x)
            for (int32_t y = 0; y < map_.cols(); ++y) map_.Cell(x, y).flags = kCellWalkable;
        saved_map_ = LoadedMaps[0];
        saved_map_count_ = LoadedMapCount;
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        ResetTargetingAiHooks();
        saved_cost_ = PathCostHandlers[4];
        PathCostHandlers[4] = GroundStepCost;
        // Each player is allied with itself alone, which makes players 0 and 1 enemies. A test
        // that needs an ally sets the entry itself.
        for (int p = 0; p < kPlayerCount; ++p) {
            PLAYERS[p].allied.fill(0);
            PLAYERS[p].allied[static_cast<size_t>(p)] = 1;
            CreatePlayerRelations(PLAYERS[p], p, 1);
        }
    }
    void TearDown() override {
        ResetTargetingAiHooks();
        PathCostHandlers[4] = saved_cost_;
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_map_count_;
        SetTargetTypes(nullptr);
        SetInitObjectFromType(nullptr);
        GetObjectCreationHooks() = saved_hooks_;
        FreeObjectPools();
        for (PLAYER_STATE& record : PLAYERS) ClearPlayerState(record);
        SessionTest::TearDown();
    }
    // CreateObject only tells whether it worked; the object is fetched from LastCreatedObject,
    // which has to happen before anything else is created. The reference points into the pool, and
    // the tests go on using it after later calls of Make().
    GAME_OBJECT& Make(int32_t type, int32_t x, int32_t y, int owner) {
        EXPECT_TRUE(CreateObject(x, y, type, owner, 0, nullptr));
        GAME_OBJECT& o = *LastCreatedObject();
        // With as many build points as hit points, a hall stands finished and is not a site under
        // construction.
        o.builtPoints = o.maxHitPoints;
        o.holdsPosition = 0;  // free to walk, as after a player's order
        return o;
    }
    // No cell at or beyond x can be walked to.
    void WallOff(int32_t x) {
        // One closed line across the map is enough. With x = 20 the cells from 21 to 31 keep their
        // walkable flag, but no path leads to them.
        for (int32_t y = 0; y < map_.cols(); ++y) map_.Cell(x, y).flags = 0;
    }
    // The viewer sees the object (its entry in the viewer's seen list).
    static void Show(GAME_OBJECT& o, int viewer) {
        // The lists are kept by viewer and by the owner of the seen object. A test that retires
        // the object in a loop first removes it from the same list, so no entry is left pointing
        // at a retired slot.
        PLAYERS[viewer].visibleLists[0][o.owner].AddVisibleObject(&o);
    }
    static QUEUED_COMMAND Command(int32_t code, GAME_OBJECT* target, int32_t x = -1, int32_t y = -1) {
        QUEUED_COMMAND c;
        c.code = code;
        c.target = target;
        c.x = x;
        c.y = y;
        return c;
    }

    OBJECT_TYPE_LIST types_;
    OBJECT_CREATION_HOOKS saved_hooks_;
    // Valid cells run from 0 to 31 each way.
    MapGrid map_{32, 32};
    MapGrid* saved_map_ = nullptr;
    int32_t saved_map_count_ = 0;
    PathCostHandler saved_cost_ = nullptr;
};

TEST_F(Targeting, DirectionsToCellsMeasureFromTheFootprintCentre) {
    GAME_OBJECT& unit = Make(kSoldier, 10, 10, 0);
    GAME_OBJECT& hall = Make(kHall, 20, 20, 0);  // 4 x 4: its centre is (22, 22)
    struct CASE {
        const GAME_OBJECT* object;
        int32_t x, y;
        int facing;
    };
    // Each case comes down to the step from the centre: the hall to (30, 22) is (8, 0), facing 5,
    // and the unit to (9, 20) is (-1, 10), steep enough to count as straight down, facing 7.
    const CASE cases[] = {{&unit, 10, 20, 7}, {&unit, 10, 0, 3}, {&unit, 20, 10, 5}, {&unit, 0, 10, 1},
                          {&unit, 9, 20, 7}, {&hall, 22, 30, 7}, {&hall, 30, 22, 5}, {&hall, 10, 22, 1}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(GetDirectionToCell(*c.object, c.x, c.y), c.facing);
    }
}

TEST_F(Targeting, DistancesToCellsRoundFromTheNearestFootprintCell) {
    GAME_OBJECT& hall = Make(kHall, 20, 20, 0);  // cells 20-23 each way
    struct CASE {
        int32_t x, y, distance, nearest_x, nearest_y;
    };
    // Only a fraction above one half rounds up: sqrt(5) = 2.24 gives 2, sqrt(8) = 2.83 gives 3.
    const CASE cases[] = {{22, 22, 0, 22, 22}, {26, 20, 3, 23, 20}, {25, 25, 3, 23, 23},
                          {24, 25, 2, 23, 23}, {19, 18, 2, 20, 20}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(GetDistanceToCell(hall, c.x, c.y), c.distance);
        // GetDistanceToCell leaves the cell it measured from in this global, so it has to be read
        // before the next distance is asked for.
        EXPECT_EQ(NearestFootprintCell.x, c.nearest_x);
        EXPECT_EQ(NearestFootprintCell.y, c.nearest_y);
    }
    GAME_OBJECT& unit = Make(kSoldier, 26, 21, 1);
    // Only the columns differ here, 26 against 23, and the answer must be the same from either
    // side.
    EXPECT_EQ(GetObjectDistance(unit, hall), 3);
    EXPECT_EQ(GetObjectDistance(hall, unit), 3);
}

// The neighbour is found through the numbers written in the map cells, so the test writes them
// itself: amount for an object on the ground and air_object for one in the air. A number alone is
// not enough, since its owner must also be playing.
TEST_F(Targeting, AnAdjacentObjectIsTakenOnlyFromTheMainPoolAndAPlayingOwner) {
    GAME_OBJECT& unit = Make(kSoldier, 10, 10, 0);
    GAME_OBJECT& other = Make(kSoldier, 9, 10, 1);
    MAP_CELL& cell = map_.Cell(9, 10);
    // The map holds no number yet, whatever the placement left there.
    cell.flags &= static_cast<uint8_t>(~kCellOccupied);
    cell.amount = 0;
    cell.air_object = 0;
    EXPECT_EQ(FindAdjacentPlayerObject(unit), nullptr);
    cell.flags |= kCellOccupied;
    cell.amount = static_cast<uint16_t>(NumberOfObject(&other));
    EXPECT_EQ(FindAdjacentPlayerObject(unit), &other);
    PLAYERS[1].state = kPlayerOut;
    EXPECT_EQ(FindAdjacentPlayerObject(unit), nullptr);
    PLAYERS[1].state = kPlayerPlaying;
    // A number beyond the pool's objects is nobody.
    cell.amount = 3999;
    EXPECT_EQ(FindAdjacentPlayerObject(unit), nullptr);
    cell.amount = 0;
    // With the ground number back at 0, the same neighbour is found through the air number.
    cell.air_object = static_cast<uint16_t>(NumberOfObject(&other));
    EXPECT_EQ(FindAdjacentPlayerObject(unit), &other);
}

TEST_F(Targeting, AFootprintIsClearWithItsMarginWalkableAndFree) {
    GAME_OBJECT& unit = Make(kSoldier, 10, 10, 0);
    GAME_OBJECT& other = Make(kSoldier, 20, 20, 0);
    // The cell is passed as x and y on either side of the object. The last argument says whether
    // objects standing on the cells count, or just the ground itself.
    EXPECT_TRUE(IsFootprintClear(15, unit, 15, true));
    map_.Cell(17, 15).flags = 0;  // two cells out: inside the margin
    EXPECT_FALSE(IsFootprintClear(15, unit, 15, false));
    map_.Cell(17, 15).flags = kCellWalkable;
    // The margin is two cells, so (13, 13) is its outermost corner for a footprint at (15, 15).
    // The cell stays walkable, which leaves the occupant as the one thing that can block.
    map_.Cell(13, 13).flags = kCellWalkable | kCellOccupied;
    map_.Cell(13, 13).amount = static_cast<uint16_t>(NumberOfObject(&other));
    EXPECT_TRUE(IsFootprintClear(15, unit, 15, false));
    EXPECT_FALSE(IsFootprintClear(15, unit, 15, true));
    // Its own number does not block it; cells off the map are ignored.
    map_.Cell(13, 13).amount = static_cast<uint16_t>(NumberOfObject(&unit));
    EXPECT_TRUE(IsFootprintClear(15, unit, 15, true));
    EXPECT_TRUE(IsFootprintClear(0, unit, 0, true));
}

TEST_F(Targeting, TheAutomaticTurnLooksForTargetsOnlyWhenTheCommandLetsIt) {
    struct CASE {
        int32_t code;
        bool guard;
        bool attacks;
    };
    // Commands 5 and 19 look for a target by themselves, command 3 does so for an aggressive type,
    // and command 2 does not even then.
    const CASE cases[] = {{5, false, true}, {19, false, true}, {3, false, false}, {3, true, true}, {2, true, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.guard);
        types_.types[kSoldier].aggressive = c.guard;
        GAME_OBJECT& unit = Make(kSoldier, 10, 10, 0);
        GAME_OBJECT& enemy = Make(kSoldier, 12, 10, 1);
        Show(enemy, 0);
        // The running command is set directly and the queue is left as creation made it. An attack
        // found by AutoTarget then shows up as a new top entry of the queue.
        unit.command = Command(c.code, nullptr, 20, 20);
        AutoTarget(unit);
        const QUEUED_COMMAND& top = unit.GetCurrentCommand();
        EXPECT_EQ(top.code == 4 && top.target == &enemy, c.attacks);
        // The seen entry goes first, and then both objects are retired, so the next round has a
        // single enemy to find.
        PLAYERS[0].visibleLists[0][1].RemoveVisibleObject(&enemy);
        unit.inUse = enemy.inUse = 0;
    }
    types_.types[kSoldier].aggressive = 0;
}

TEST_F(Targeting, AUnitHoldingItsPositionScoresNothingBeyondReach) {
    struct CASE {
        bool holds;
        int32_t distance;
        int32_t score_class;  // 0 no score
    };
    // The soldier reaches 1 cell and sees 6. Distance 4 lies between the two, where holding the
    // position makes the difference, and 9 lies beyond both.
    const CASE cases[] = {
        {false, 1, kScoreThreatInReach}, {true, 1, kScoreThreatInReach}, {false, 4, kScoreThreatBeyond},
        {true, 4, 0},
        {false, 9, 0},  // beyond sight with the sight flag
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.holds << " " << c.distance);
        GAME_OBJECT& unit = Make(kSoldier, 10, 10, 0);
        GAME_OBJECT& enemy = Make(kSoldier, 10 + c.distance, 10, 1);
        Show(enemy, 0);
        unit.holdsPosition = c.holds;
        const int32_t score = ScoreTarget(kScoreWithinSight, unit, enemy);
        if (c.score_class == 0) {
            EXPECT_EQ(score, 0);
        } else {
            // A score is its class plus damage and health, less the distance, so it is compared
            // with the class as a lower bound and not for equality. The higher class has to be
            // tried first, and -1 stands for a score below both.
            const int32_t score_class = score >= kScoreThreatInReach  ? kScoreThreatInReach
                                        : score >= kScoreThreatBeyond ? kScoreThreatBeyond
                                                                      : -1;
            EXPECT_EQ(score_class, c.score_class);
        }
        // Unseen, nothing scores.
        PLAYERS[0].visibleLists[0][1].RemoveVisibleObject(&enemy);
        EXPECT_EQ(ScoreTarget(kScoreWithinSight, unit, enemy), 0);
        unit.inUse = enemy.inUse = 0;
    }
}

TEST_F(Targeting, ThreatScoreCountsDamageHealthAndDistance) {
    GAME_OBJECT& unit = Make(kSoldier, 10, 10, 0);
    GAME_OBJECT& enemy = Make(kSoldier, 11, 10, 1);
    Show(enemy, 0);
    enemy.hitPoints = 50;
    enemy.defence = 0;
    // The weapon's damage: the type's attack value for the owner and the unit's strength.
    const int32_t damage = types_.types[kSoldier].attackPower.At(0) + unit.strength;
    // The damage counts up to the target's remaining 50 hit points. The expected sums below use it
    // whole, so they hold only while it stays under 50.
    ASSERT_LT(damage, 50);
    // min(50, damage) x 1024 + 50 x 100 / 100 x 4 + in reach - distance 1.
    EXPECT_EQ(ScoreTarget(0, unit, enemy), damage * 1024 + 200 + kScoreThreatInReach - 1);
    // A maximum of 0 counts as full health and divides nothing.
    enemy.maxHitPoints = 0;
    // Full health counts 100 x 4 = 400 where half health gave 200; the rest of the sum is
    // unchanged.
    EXPECT_EQ(ScoreTarget(0, unit, enemy), damage * 1024 + 400 + kScoreThreatInReach - 1);
    // Defence of 100 or more leaves no damage, and so no score.
    enemy.defence = 150;
    EXPECT_EQ(WeaponDamage(unit, enemy), 0);
    EXPECT_EQ(ScoreTarget(0, unit, enemy), 0);
}

TEST_F(Targeting, ScoresMeasureTheDistanceAsGetObjectDistanceDoes) {
    types_.types[kSoldier].moveClass = 0;  // no route-area test beyond reach
    GAME_OBJECT& unit = Make(kSoldier, 10, 10, 0);
    GAME_OBJECT& hall = Make(kHall, 0, 0, 1);  // harmless and fixed: score = class - distance
    Show(hall, 0);
    // The hall is moved by writing its cell, also to places off the map. (11, 10) is 1 away and in
    // reach, (7, 7) covers the unit and gives 0, and (6, 12) has (9, 12) as its nearest cell,
    // where sqrt(5) = 2.24 gives 2 and so beyond reach.
    const int32_t spots[][2] = {{11, 10}, {7, 7}, {6, 12}, {13, 13}, {14, 9}, {2, 30}, {90, 10}, {-80, 200}};
    for (const auto& spot : spots) {
        SCOPED_TRACE(testing::Message() << spot[0] << "," << spot[1]);
        hall.cellX = static_cast<int16_t>(spot[0]);
        hall.cellY = static_cast<int16_t>(spot[1]);
        const int32_t d = GetObjectDistance(unit, hall);
        // Overlapping footprints (distance 0) are not beyond the minimum distance.
        const int32_t expected = d == 0 ? 0 : (d > 1 ? kScoreHarmlessBeyond : kScoreHarmlessInReach) - d;
        // Without the sight flag there is no upper limit, so a hall 80 cells away still scores its
        // class less 80.
        EXPECT_EQ(ScoreTarget(0, unit, hall), expected);
    }
    types_.types[kSoldier].moveClass = 4;
}

// The enemy is adjacent and the friend two cells away, so distance speaks for the enemy both
// times. Running madness turns the choice to the unit's own side, and the friend needs no Show()
// for it.
TEST_F(Targeting, AMadUnitPicksAmongItsAlliesObjects) {
    GAME_OBJECT& unit = Make(kSoldier, 10, 10, 0);
    GAME_OBJECT& friend_unit = Make(kSoldier, 12, 10, 0);
    GAME_OBJECT& enemy = Make(kSoldier, 10, 11, 1);
    Show(enemy, 0);
    EXPECT_EQ(ChooseAttackTarget(unit), &enemy);
    unit.madnessTicks = 20;
    EXPECT_EQ(ChooseAttackTarget(unit), &friend_unit);
}

TEST_F(Targeting, ChoosingTheCurrentTargetAnswersNone) {
    GAME_OBJECT& unit = Make(kSoldier, 10, 10, 0);
    GAME_OBJECT& enemy = Make(kSoldier, 11, 10, 1);
    Show(enemy, 0);
    // A running attack is the code together with the command that holds the target, so both are
    // set. The enemy is still the best choice, but null tells the caller that there is nothing to
    // change.
    unit.commandCode = 4;
    unit.command = Command(4, &enemy);
    EXPECT_EQ(ChooseAttackTarget(unit), nullptr);
}

TEST_F(Targeting, TheStrongerAttackerKeepsTheAttackerLink) {
    struct CASE {
        int32_t first, second;
        bool second_holds;
    };
    // The link passes on only to a strictly stronger attacker: 12 takes it from 10, while 10
    // against 10 leaves it with the first.
    const CASE cases[] = {{10, 12, true}, {12, 10, false}, {10, 10, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.second);
        GAME_OBJECT& enemy = Make(kSoldier, 20, 20, 1);
        GAME_OBJECT& a = Make(kSoldier, 19, 20, 0);
        GAME_OBJECT& b = Make(kSoldier, 21, 20, 0);
        a.strength = static_cast<uint16_t>(c.first);
        b.strength = static_cast<uint16_t>(c.second);
        OrderAttack(a, enemy);
        EXPECT_EQ(enemy.attacker, &a);
        EXPECT_EQ(a.GetCurrentCommand().code, 4);
        EXPECT_EQ(a.GetCurrentCommand().target, &enemy);
        // The first attacker is running its attack when the second joins.
        a.commandCode = 4;
        // OrderAttack puts the attack into the queue; copying the top entry makes it the running
        // command as well.
        a.command = a.GetCurrentCommand();
        OrderAttack(b, enemy);
        EXPECT_EQ(enemy.attacker, c.second_holds ? &b : &a);
        // A second order on the same target adds nothing.
        const int32_t queued = b.queueCount;
        OrderAttack(b, enemy);
        EXPECT_EQ(b.queueCount, queued);
        enemy.inUse = a.inUse = b.inUse = 0;
    }
}

TEST_F(Targeting, ADamagedBuildingCallsTheWantedNumberOfNearestBuilders) {
    GAME_OBJECT& hall = Make(kHall, 10, 10, 0);
    hall.hitPoints = 50;  // wants 5 - 50 / 20 = 3
    std::vector<GAME_OBJECT*> workers;
    // The hall covers 10-13, so the workers stand 1 to 5 cells off and their order in the list is
    // also their order by distance.
    for (int i = 0; i < 5; ++i) workers.push_back(&Make(kWorker, 14 + i, 10, 0));
    GAME_OBJECT& far_worker = Make(kWorker, 30, 30, 0);
    CallForHelp(hall, kHelpRepair);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QUEUED_COMMAND& top = workers[static_cast<size_t>(i)]->GetCurrentCommand();
        EXPECT_EQ(top.code == 7 && top.target == &hall, i < 3);
    }
    // Command 3 is what a worker that was not called still has on top.
    EXPECT_EQ(far_worker.GetCurrentCommand().code, 3);
    EXPECT_EQ(hall.alarmDelay, kAlarmDelay);
    // The three already helping count: a second call sends nobody more.
    CallForHelp(hall, kHelpRepair);
    EXPECT_EQ(workers[3]->GetCurrentCommand().code, 3);
}

TEST_F(Targeting, AnAttackedUnitCallsArmedAlliesWithinSight) {
    GAME_OBJECT& victim = Make(kSoldier, 10, 10, 0);
    GAME_OBJECT& enemy = Make(kSoldier, 11, 10, 1);
    Show(enemy, 0);
    // No blow is struck in this test, so the opponent is set by hand.
    victim.lastHostile = &enemy;
    std::vector<GAME_OBJECT*> allies;
    for (int i = 0; i < 6; ++i) allies.push_back(&Make(kSoldier, 10, 12 + i, 0));
    CallForHelp(victim, kHelpFight);
    int called = 0;
    for (GAME_OBJECT* ally : allies) called += ally->GetCurrentCommand().code == 4;
    // Every third of the player's units (the victim among them, skipped) from the drawn offset.
    EXPECT_GE(called, 1);
    EXPECT_LE(called, 3);
}

TEST_F(Targeting, AShortPathToTheTargetReplacesTheRoute) {
    GAME_OBJECT& unit = Make(kSoldier, 10, 10, 0);
    ASSERT_NE(unit.route, nullptr);
    QUEUED_COMMAND order = Command(2, nullptr, 16, 12);
    IssueCommand(kIssueReplace, kOriginPlayer, unit, order, kNoAbilityItem);
    StartTopCommand(unit);
    // The answer tells what was done: 2 for a short path put into the route, 1 for a detour move
    // issued and 0 for giving up. From (10, 10) to (16, 12) the path takes six steps, two of them
    // diagonal, and the order itself stays the single queue entry.
    EXPECT_EQ(IssueDetourMove(unit), 2);
    EXPECT_EQ(unit.queueCount, 1);
    EXPECT_EQ(unit.route->local_length, 6);
}

TEST_F(Targeting, ADetourOfAPlayersOrderIsPushedAndTheOrderResumes) {
    GAME_OBJECT& unit = Make(kSoldier, 10, 10, 0);
    // The goal at (25, 25) lies behind the wall, so no short path can reach it and a detour is
    // needed.
    WallOff(20);
    QUEUED_COMMAND order = Command(2, nullptr, 25, 25);
    IssueCommand(kIssueReplace, kOriginPlayer, unit, order, kNoAbilityItem);
    ASSERT_EQ(unit.queueCount, 1);
    StartTopCommand(unit);
    unit.commandCode = 2;
    // An order that came from a player is kept below the detour. The detour has the simulation as
    // its origin, which is how the two entries are told apart.
    EXPECT_EQ(IssueDetourMove(unit), 1);
    ASSERT_EQ(unit.queueCount, 2);
    EXPECT_EQ(unit.GetCurrentCommand().origin, kOriginSimulation);
    EXPECT_EQ(unit.GetCurrentCommand().code, 2);
    EXPECT_LE(std::abs(unit.GetCurrentCommand().x - 10), kDetourReach);
    PopCommand(unit);
    ASSERT_EQ(unit.queueCount, 1);
    EXPECT_EQ(unit.GetCurrentCommand().origin, kOriginPlayer);
    EXPECT_EQ(unit.GetCurrentCommand().x, 25);
}

TEST_F(Targeting, ADetourOfAnInternalMoveReplacesIt) {
    GAME_OBJECT& unit = Make(kSoldier, 10, 10, 0);
    WallOff(20);
    QUEUED_COMMAND order = Command(2, nullptr, 25, 25);
    // The one difference from a player's order is the origin. A move issued by the simulation is
    // not worth coming back to, so the detour takes its place, the count stays 1 and the goal at
    // 25 is gone.
    IssueCommand(kIssueReplace, kOriginSimulation, unit, order, kNoAbilityItem);
    StartTopCommand(unit);
    unit.commandCode = 2;
    EXPECT_EQ(IssueDetourMove(unit), 1);
    EXPECT_EQ(unit.queueCount, 1);
    EXPECT_NE(unit.GetCurrentCommand().x, 25);
}

// Cell 1000 is far outside the 32 x 32 map. The function answers 0 and leaves the queue as it was.
TEST_F(Targeting, AnObjectOffTheMapGivesUpItsDetour) {
    GAME_OBJECT& unit = Make(kSoldier, 10, 10, 0);
    unit.cellX = unit.cellY = 1000;
    const int32_t queued = unit.queueCount;
    EXPECT_EQ(IssueDetourMove(unit), 0);
    EXPECT_EQ(unit.queueCount, queued);
}

TEST_F(Targeting, ABuildingLeavesASeenListOnlyWhenAllFourCornersAreBelowTwo) {
    GAME_OBJECT& hall = Make(kHall, 4, 4, 1);  // half-cells (2, 2) to (3, 3)
    struct CASE {
        uint16_t corners[4];  // (2,2) (2,3) (3,2) (3,3)
        bool seen;
    };
    // One corner of 2 or more is enough, while four corners of 1 are not, although they add up to
    // more. The rounds share one hall, so they also cover staying on the list, where the count
    // must remain 1, as well as leaving it and entering again.
    const CASE cases[] = {{{2, 0, 0, 0}, true}, {{1, 1, 1, 2}, true}, {{1, 1, 1, 1}, false},
                          {{0, 5, 0, 0}, true}, {{0, 0, 0, 0}, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.corners[0] << c.corners[1] << c.corners[2] << c.corners[3]);
        map_.Visibility(0, 2, 2) = c.corners[0];
        map_.Visibility(0, 2, 3) = c.corners[1];
        map_.Visibility(0, 3, 2) = c.corners[2];
        map_.Visibility(0, 3, 3) = c.corners[3];
        UpdateBuildingSeenBy(hall, 0);
        EXPECT_EQ(hall.playerLinks[0] != nullptr, c.seen);
        EXPECT_EQ(PLAYERS[0].visibleLists[0][1].count, c.seen ? 1 : 0);
    }
    // Entering the list of an enemy marks the enemy's allies in the seen-by mask.
    PLAYERS[0].allied[3] = 1;
    // The last round left the hall off the list, so this update is a fresh entry. Mask 0x09 is bit
    // 0 for the viewer and bit 3 for its ally.
    map_.Visibility(0, 2, 2) = 2;
    UpdateBuildingSeenBy(hall, 0);
    EXPECT_EQ(hall.seenByMask & 0x09u, 0x09u);
}

TEST_F(Targeting, AUnitIsSeenWhereTheCounterExceedsOne) {
    GAME_OBJECT& unit = Make(kSoldier, 6, 6, 1);
    void* const own_mark = unit.playerLinks[1];
    struct CASE {
        uint16_t visibility;
        uint8_t detection;
        bool invisible, seen;
    };
    // The unit at (6, 6) lies in half-cell (3, 3). Plain visibility must exceed 1 and does nothing
    // for an invisible unit, even at 5; a detection of 1 reveals it without any visibility.
    const CASE cases[] = {{2, 0, false, true}, {1, 0, false, false}, {5, 0, true, false}, {0, 1, true, true}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visibility << " " << int(c.detection) << " " << c.invisible);
        map_.Visibility(0, 3, 3) = c.visibility;
        map_.Detection(0, 3, 3) = c.detection;
        unit.invisibleMode = c.invisible;
        UpdatePlayerVisibility(unit);
        EXPECT_EQ(unit.playerLinks[0] != nullptr, c.seen);
        EXPECT_EQ(unit.playerLinks[1], own_mark);  // never in its owner's own lists
    }
}

TEST_F(Targeting, AnOutOfReachAttackIsWhereTheTargetIsHarmlessOrFar) {
    GAME_OBJECT& unit = Make(kSoldier, 10, 10, 0);
    GAME_OBJECT& enemy = Make(kSoldier, 11, 10, 1);
    GAME_OBJECT& worker = Make(kWorker, 10, 11, 1);
    EXPECT_TRUE(IsAttackTargetOutOfReach(unit));  // not attacking
    unit.commandCode = 4;
    unit.command = Command(4, &enemy);
    EXPECT_FALSE(IsAttackTargetOutOfReach(unit));
    // The enemy is now 4 cells away, against a reach of 1.
    enemy.cellX = 14;
    EXPECT_TRUE(IsAttackTargetOutOfReach(unit));
    // The worker is adjacent, so distance is not the reason this time: it has no attack, and a
    // harmless target gives the same answer.
    unit.command = Command(4, &worker);
    EXPECT_TRUE(IsAttackTargetOutOfReach(unit));
}

TEST_F(Targeting, WithoutAComputerPlayerTheBaseFunctionsStayIdle) {
    GAME_OBJECT& hall = Make(kHall, 10, 10, 0);
    const uint16_t base = hall.aiBase;
    JoinNearbyBase(hall);
    EXPECT_EQ(hall.aiBase, base);
    // The outputs start at 0, so the -1 shows that the call wrote them and found nothing.
    int32_t a = 0, b = 0, c = 0, d = 0;
    FindNearbyAICommands(hall, a, b, c, d, true);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(d, -1);
}

TEST_F(Targeting, AComputerPlayersObjectJoinsTheBaseOfItsMates) {
    GetTargetingAiHooks().isComputerPlayer = [](int player) { return player == 2; };
    GetTargetingAiHooks().commandActive = [](int, int command) { return command == 7; };
    int made = 0;
    // New bases are numbered from 40, which cannot be mistaken for the mate's base 5. Reading 40
    // at the end also shows that the newcomer did not have one made.
    GetTargetingAiHooks().addBase = [&](int, int, int32_t, int32_t) { return 40 + made++; };
    GAME_OBJECT& mate = Make(kSoldier, 10, 10, 2);
    mate.aiBase = 5;
    mate.aiCommand = 7;
    GAME_OBJECT& newcomer = Make(kSoldier, 12, 10, 2);
    JoinNearbyBase(newcomer);
    EXPECT_EQ(newcomer.aiBase, 5);
    // Far from every mate, a new base is made and a standing command taken.
    GAME_OBJECT& lonely = Make(kSoldier, 30, 30, 2);
    JoinNearbyBase(lonely);
    EXPECT_EQ(lonely.aiBase, 40);
    EXPECT_EQ(lonely.aiCommand, kAiWait);
}

// Each answer is the first mate's in pool order; a caller that does not read the second base
// has the walk end once the other three are known.
TEST_F(Targeting, NearbyCommandsAreTheFirstFoundOnes) {
    GetTargetingAiHooks().isComputerPlayer = [](int player) { return player == 2; };
    GetTargetingAiHooks().commandActive = [](int, int command) { return command >= 7; };
    GAME_OBJECT& unit = Make(kSoldier, 10, 10, 2);
    const int16_t mates[][3] = {{11, 5, 7}, {12, 5, 8}, {13, 6, 9}};
    // The unit is in its own candidate list and must not count as its own mate.
    std::vector<const GAME_OBJECT*> candidates = {&unit};
    for (const auto& [x, base, command] : mates) {
        GAME_OBJECT& mate = Make(kSoldier, x, 10, 2);
        mate.aiBase = static_cast<uint16_t>(base);
        mate.aiCommand = command;
        candidates.push_back(&mate);
    }
    int32_t a = 0, b = 0, c = 0, d = 0;
    FindNearbyAICommands(unit, a, b, c, d, true, candidates);
    // The answers are the first base, the next different base and the first two commands: the
    // second mate repeats base 5 and so adds just its command 8, and base 6 comes from the third.
    EXPECT_EQ(std::vector<int32_t>({a, b, c, d}), std::vector<int32_t>({5, 6, 7, 8}));
    FindNearbyAICommands(unit, a, b, c, d, true, candidates, false);
    // After the second mate the first base and both commands are known. The walk ends there,
    // before base 6 is met, and the second base stays -1.
    EXPECT_EQ(std::vector<int32_t>({a, b, c, d}), std::vector<int32_t>({5, -1, 7, 8}));
}

TEST_F(Targeting, EveryFourthGuardingUnitStandsGuardWhileTheBaseHasNoneToSpare) {
    GetTargetingAiHooks().noGuardsToSpare = [](int, int) { return true; };
    types_.types[kSoldier].aggressive = 1;
    std::vector<int16_t> commands;
    // The units stay alive from round to round, so each call finds those made before it. The
    // fourth and the eighth get command 2 and the others 0.
    for (int i = 0; i < 8; ++i) {
        GAME_OBJECT& unit = Make(kSoldier, 2 + i, 2, 2);
        AssignStandingAICommand(unit);
        commands.push_back(unit.aiCommand);
    }
    EXPECT_EQ(commands, (std::vector<int16_t>{0, 0, 0, 2, 0, 0, 0, 2}));
    GAME_OBJECT& hall = Make(kHall, 20, 20, 2);
    AssignStandingAICommand(hall);
    EXPECT_EQ(hall.aiCommand, kAiBuilding);
    // A live dynamic command is kept.
    GetTargetingAiHooks().commandActive = [](int, int command) { return command == 9; };
    GAME_OBJECT& busy = Make(kSoldier, 12, 12, 2);
    busy.aiCommand = 9;
    AssignStandingAICommand(busy);
    EXPECT_EQ(busy.aiCommand, 9);
    types_.types[kSoldier].aggressive = 0;
}

}  // namespace
}  // namespace kl::test
