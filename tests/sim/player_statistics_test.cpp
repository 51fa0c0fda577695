/*
 * Runs the statistics pass over objects placed by hand and checks what it leaves in the player
 * records and in the objects. A test gives a type its tick handler slots, sets hooks that answer
 * questions about types, places objects in a pool, calls the pass and reads PLAYERS. The pass
 * first empties and resizes the object lists, then the handlers fill them again, so several tests
 * need more than one call to see an effect. Two tests instead apply the research pool, which marks
 * types as owned along a chain of base types. Handler tables, hooks and lists are global, so the
 * fixture saves or resets them around each test.
 */
#include "sim/player_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "data/handler_tables.h"
#include "sim/game_object.h"
#include "sim/object_pool.h"
#include "sim/object_update.h"
#include "sim/player_state.h"
#include "tests/sim/session_fixture.h"

namespace kl::test {
namespace {

// These are indices into the type list, in the order of the kinds in SetUp; a new one needs its
// kind at the same place there. kBaseA is 4, which is why hooks below look for the name "type4".
enum : int32_t { kStore, kUnit, kBuilding, kResearch, kBaseA, kBaseB, kTypeCount };

class PlayerStatisticsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        const uint8_t kinds[] = {kObjectBuilding, kObjectUnit, kObjectBuilding, kObjectResearch, kObjectBuilding,
                                 kObjectBuilding};
        FillTestTypes(types_, kinds);
        for (OBJECT_TYPE& t : types_.types) t.active = 1;
        // Both tables are saved before the installs below write to them, so that TearDown can put
        // back what was there.
        std::copy(std::begin(ObjectTickHandlers), std::end(ObjectTickHandlers), saved_table_);
        saved_set_ = GameHandlerSet;
        InstallPropertyHandlers();
        // Hooks are reset first and set afterwards; the other way round the reset would drop the
        // fixture's own.
        ResetPropertyHandlerHooks();
        ResetObjectUpdateHooks();
        GetPropertyHandlerHooks().typeAt = [this](int32_t index) -> const OBJECT_TYPE* { return types_.Type(index); };
        // A kill is only counted, and the object hidden. Hidden objects run no handlers, and the
        // slot stays readable for the checks that follow.
        GetObjectUpdateHooks().killGameObject = [this](GAME_OBJECT& o) {
            ++kills_;
            o.hidden = 1;
        };
        CreateObjectPools();
        for (PLAYER_STATE& record : PLAYERS) {
            // One entry per test type, because the pass and the tests index research by type.
            SizePlayerResearch(record, kTypeCount);
            for (auto& layer : record.objectLists)
                for (OBJECT_LIST& list : layer) list.Clear();
            record.wood = record.stone = record.minerals = record.energy = 0;
        }
        InstallPlayerStatistics();
    }
    void TearDown() override {
        FreeObjectPools();
        // The records outlive the pools, so lists left filled would point at objects that are
        // gone.
        for (PLAYER_STATE& record : PLAYERS)
            for (auto& layer : record.objectLists)
                for (OBJECT_LIST& list : layer) list.Clear();
        std::copy(std::begin(saved_table_), std::end(saved_table_), ObjectTickHandlers);
        GameHandlerSet = saved_set_;
        // Some hooks hold this fixture's address, and others a test's locals; they must not stay
        // installed once those are gone.
        ResetPropertyHandlerHooks();
        ResetObjectUpdateHooks();
        SessionTest::TearDown();
    }

    // A complete object of the type in the next slot of a pool.
    GAME_OBJECT& Place(int32_t type, int owner = 0, int layer = 0, int pool_id = kPoolMain) {
        OBJECT_POOL& pool = *GetPool(pool_id);
        // Takes the slot after the last one in use and does not check the pool's capacity, so the
        // caller has to stay within it.
        GAME_OBJECT& o = pool[pool.count++];
        // Tests set the pool count back to 0 and use slots again. Building the object anew gives
        // it default countdowns, queue and links instead of those of the previous case.
        std::destroy_at(&o);
        std::construct_at(&o);
        o.inUse = 1;
        o.type = &types_.types[static_cast<size_t>(type)];
        o.typeIndex = static_cast<uint16_t>(type);
        o.owner = static_cast<uint8_t>(owner);
        o.layer = static_cast<uint8_t>(layer);
        // Equal values mean a finished object; a test lowers builtPoints to get one under
        // construction.
        o.maxHitPoints = o.builtPoints = 100;
        return o;
    }
    OBJECT_TYPE& Type(int32_t index) { return types_.types[static_cast<size_t>(index)]; }
    // Lists are found by owner, then layer, then category, where the category is the list number a
    // handler fills.
    static const OBJECT_LIST& List(int player, int layer, int category) {
        return PLAYERS[player].objectLists[layer][static_cast<size_t>(category)];
    }

    OBJECT_TYPE_LIST types_;
    ObjectTickHandler saved_table_[kObjectTickHandlerCount] = {};
    GAME_HANDLER_SET saved_set_;
    int kills_ = 0;
};

TEST_F(PlayerStatisticsTest, InstallFillsBothTablesAndTheSessionServices) {
    for (int slot = 0; slot < kPropertyHandlerCount; ++slot) {
        EXPECT_NE(ObjectTickHandlers[slot], nullptr) << slot;
        EXPECT_EQ(GameHandlerSet.object_tick[slot], ObjectTickHandlers[slot]) << slot;
    }
    // The first index past the end and a negative one both give null rather than reading outside
    // the table.
    EXPECT_EQ(PropertyHandlerAt(kPropertyHandlerCount), nullptr);
    EXPECT_EQ(PropertyHandlerAt(-1), nullptr);
    Type(kStore).tickHandlers = {0};
    Place(kStore);
    // Called through the session services, which shows that the install connected the pass there
    // and did not merely fill the tables.
    GetSessionServices().updatePlayerStatistics();
    EXPECT_EQ(List(0, 0, 0).count, 1);
}

// The capacity is the previous count rounded up to a multiple of 5: 5 stays 5, 6 becomes 10, 12
// becomes 15, and 0 needs no room.
TEST_F(PlayerStatisticsTest, ListsTakeTheLastCountRoundedUpToFive) {
    struct Case {
        int32_t last_count, capacity;
    };
    const Case cases[] = {{0, 0}, {1, 5}, {3, 5}, {5, 5}, {6, 10}, {12, 15}};
    for (const Case& c : cases) {
        OBJECT_LIST& list = PLAYERS[2].objectLists[1][7];
        list.Clear();
        // Null entries will do, as only the count matters for the new size. With no objects
        // placed, the list is empty after the pass.
        for (int32_t i = 0; i < c.last_count; ++i) list.AppendObject(nullptr);
        UpdatePlayerStatistics();
        EXPECT_EQ(list.capacity, c.capacity) << c.last_count;
        EXPECT_EQ(list.count, 0) << c.last_count;
        EXPECT_EQ(list.growStep, 5) << c.last_count;
    }
}

TEST_F(PlayerStatisticsTest, AListWhoseCountFellFromTwelveToThreeShrinksToFive) {
    Type(kStore).tickHandlers = {0};
    std::vector<GAME_OBJECT*> stores;
    for (int i = 0; i < 12; ++i) stores.push_back(&Place(kStore));
    UpdatePlayerStatistics();
    EXPECT_EQ(List(0, 0, 0).count, 12);
    for (int i = 3; i < 12; ++i) stores[static_cast<size_t>(i)]->hidden = 1;
    // This pass still sizes the list from the 12 of the pass before, although only 3 objects are
    // added.
    UpdatePlayerStatistics();
    EXPECT_EQ(List(0, 0, 0).count, 3);
    // Only now is the previous count 3, so the capacity comes down to 5, one pass behind the
    // change.
    UpdatePlayerStatistics();
    EXPECT_EQ(List(0, 0, 0).capacity, 5);
    EXPECT_EQ(List(0, 0, 0).count, 3);
}

TEST_F(PlayerStatisticsTest, AStoreIsInListZeroOfItsOwnLayer) {
    Type(kStore).tickHandlers = {0};
    GAME_OBJECT& store = Place(kStore, 3, 2);
    Place(kStore, 3, 0).hidden = 1;  // hidden objects run no handler
    UpdatePlayerStatistics();
    ASSERT_EQ(List(3, 2, 0).count, 1);
    EXPECT_EQ(List(3, 2, 0).items[0], &store);
    EXPECT_EQ(List(3, 0, 0).count, 0);
    // Neither the owner's other layer nor another player on the same layer may receive the store.
    EXPECT_EQ(List(0, 2, 0).count, 0);
}

TEST_F(PlayerStatisticsTest, ASlotWithoutAHandlerIsSkippedAndReportedOnce) {
    // Slots 22 and 23 have no handler. Slot 0 stands behind them to show that the object's
    // remaining handlers still run.
    Type(kStore).tickHandlers = {22, 23, 0};
    Place(kStore);
    UpdatePlayerStatistics();
    UpdatePlayerStatistics();
    EXPECT_EQ(List(0, 0, 0).count, 1);
    // Two empty slots in two passes make four skips, yet a single line in the log.
    EXPECT_EQ(ErrorLogLines(), 1);
}

TEST_F(PlayerStatisticsTest, ABuildingUnderConstructionRegeneratesNeither) {
    OBJECT_TYPE& t = Type(kBuilding);
    // Slot 14 regenerates magic and slot 15 invisibility; both stocks start at 5, well below their
    // maximum of 10.
    t.tickHandlers = {14, 15};
    t.maxMagic.Fill(10);
    t.maxInvisibility.Fill(10);
    GetPropertyHandlerHooks().magicRate = [](const OBJECT_TYPE&, int) { return 2; };
    GetPropertyHandlerHooks().invisibilityInterval = [](const OBJECT_TYPE&, int) { return 2; };
    struct Case {
        uint16_t built;
        uint16_t magic, invisibility;
    };
    // 99 of 100 points is still under construction; the stocks rise to 6 only when the last point
    // is there.
    const Case cases[] = {{50, 5, 5}, {99, 5, 5}, {100, 6, 6}};
    for (const Case& c : cases) {
        // Empties the pool so that Place uses the first slot again and one object alone is in the
        // pass.
        GetPool(kPoolMain)->count = 0;
        GAME_OBJECT& o = Place(kBuilding);
        o.builtPoints = c.built;
        o.magic = o.invisibility = 5;
        // With both countdowns at 0 an increase is due in this very pass, so an unchanged value
        // can only come from the building's state.
        o.magicCountdown = o.invisibilityCountdown = 0;
        UpdatePlayerStatistics();
        EXPECT_EQ(o.magic, c.magic) << c.built;
        EXPECT_EQ(o.invisibility, c.invisibility) << c.built;
    }
}

TEST_F(PlayerStatisticsTest, MagicGrowsBelowTheMaximumOnly) {
    OBJECT_TYPE& t = Type(kUnit);
    t.tickHandlers = {14};
    t.maxMagic.Fill(3);
    GetPropertyHandlerHooks().magicRate = [](const OBJECT_TYPE&, int) { return 2; };
    int full = 0;
    GetPropertyHandlerHooks().fullStock = [&full](GAME_OBJECT&) { ++full; };
    GAME_OBJECT& o = Place(kUnit);
    o.magic = 1;
    // A rate of 2 means one point every second pass: 1 becomes 2 at once, waits, becomes 3, and
    // then stays at the maximum.
    const uint16_t magic[] = {2, 2, 3, 3, 3};
    for (uint16_t expected : magic) {
        UpdatePlayerStatistics();
        EXPECT_EQ(o.magic, expected);
    }
    // The full stock is reported once, though the magic is at its maximum in three of the five
    // passes.
    EXPECT_EQ(full, 1);
    o.magic = 7;  // above a lowered maximum: left alone
    UpdatePlayerStatistics();
    EXPECT_EQ(o.magic, 7);
}

TEST_F(PlayerStatisticsTest, AMagicRateOfZeroOrLessKillsAtZeroMagic) {
    struct Case {
        int32_t rate;
        uint16_t magic;
        uint16_t magic_after;
        uint16_t countdown_after;
        int kills;
    };
    // A rate of 0 or below takes one point and then waits -rate - 1 passes: -3 takes 2 to 1 and
    // leaves a countdown of 2, and -32768 leaves 32767, which still fits. The kill comes with the
    // step from 1 to 0; an object already at 0 is left alone and its countdown does not start.
    const Case cases[] = {
        {0, 1, 0, 0, 1}, {-1, 1, 0, 0, 1}, {-32768, 1, 0, 32767, 1}, {-3, 2, 1, 2, 0}, {-3, 0, 0, 0, 0},
    };
    // Slot 0 follows slot 14, so list 0 tells whether the object was still handled after its magic
    // ran out.
    Type(kUnit).tickHandlers = {14, 0};
    for (const Case& c : cases) {
        GetPool(kPoolMain)->count = 0;
        kills_ = 0;
        GetPropertyHandlerHooks().magicRate = [rate = c.rate](const OBJECT_TYPE&, int) { return rate; };
        GAME_OBJECT& o = Place(kUnit);
        o.magic = c.magic;
        o.magicCountdown = 0;
        UpdatePlayerStatistics();
        EXPECT_EQ(o.magic, c.magic_after) << c.rate;
        EXPECT_EQ(o.magicCountdown, c.countdown_after) << c.rate;
        EXPECT_EQ(kills_, c.kills) << c.rate;
        // A killed object runs no further handler.
        EXPECT_EQ(List(0, 0, 0).count, c.kills == 0 ? 1 : 0) << c.rate;
    }
}

TEST_F(PlayerStatisticsTest, InvisibilityGrowsOutsideInvisibleModeEveryInterval) {
    OBJECT_TYPE& t = Type(kUnit);
    t.tickHandlers = {15};
    t.maxInvisibility.Fill(10);
    GetPropertyHandlerHooks().invisibilityInterval = [](const OBJECT_TYPE&, int) { return 3; };
    GAME_OBJECT& o = Place(kUnit);
    // An interval of 3 gives a point on the first pass, two passes of waiting, and the next point
    // on the fourth.
    const uint16_t expected[] = {1, 1, 1, 2};
    for (uint16_t value : expected) {
        UpdatePlayerStatistics();
        EXPECT_EQ(o.invisibility, value);
    }
    o.invisibleMode = 1;
    // The countdown is cleared so that a point would be due; the invisible mode is then the one
    // thing that holds it back.
    o.invisibilityCountdown = 0;
    UpdatePlayerStatistics();
    EXPECT_EQ(o.invisibility, 2);
}

TEST_F(PlayerStatisticsTest, AConverterTurnsWoodAndStoneIntoMineralsTenAtMost) {
    struct Case {
        int32_t wood, stone;
        int32_t converted;
    };
    // The amount is the smallest of wood, stone and 10: 25 and 4 convert 4, 30 and 30 convert 10.
    // When either is 0 nothing is taken from the other.
    const Case cases[] = {{25, 4, 4}, {4, 25, 4}, {30, 30, 10}, {0, 5, 0}, {5, 0, 0}};
    Type(kBuilding).tickHandlers = {19};
    Place(kBuilding, 1);
    for (const Case& c : cases) {
        PLAYER_STATE& r = PLAYERS[1];
        r.wood = c.wood;
        r.stone = c.stone;
        r.minerals = 0;
        // The results are set to zero for each case, so the three entries checked below hold this
        // pass alone.
        r.results.fill(0);
        UpdatePlayerStatistics();
        EXPECT_EQ(r.minerals, c.converted) << c.wood << " " << c.stone;
        EXPECT_EQ(r.wood, c.wood - c.converted);
        EXPECT_EQ(r.stone, c.stone - c.converted);
        EXPECT_EQ(r.results[2], c.converted);
        EXPECT_EQ(r.results[4], c.converted);
        EXPECT_EQ(r.results[5], c.converted);
    }
}

TEST_F(PlayerStatisticsTest, ObjectsRebuildTheStatisticsBlock) {
    // Finished buildings are worth 8 here. The barracks has no growth interval and gives its 8 to
    // housing at once, while the two kBaseA buildings count through the population they have
    // grown, 5 + 6 = 11.
    GetPropertyHandlerHooks().populationValue = [](const OBJECT_TYPE& t) { return t.kind == kObjectBuilding ? 8 : 0; };
    GetPropertyHandlerHooks().growthInterval = [this](const OBJECT_TYPE& t) { return &t == &Type(kBaseA) ? 4 : 0; };
    GetPropertyHandlerHooks().levelValue = [this](const OBJECT_TYPE& t) { return &t == &Type(kBuilding) ? 3 : 1; };
    Type(kStore).side = 2;
    GAME_OBJECT& unit = Place(kUnit);
    unit.populationShare = 2;
    GAME_OBJECT& second = Place(kUnit);
    second.populationShare = 1;
    GAME_OBJECT& site = Place(kStore);
    // At 10 of 100 points the store marks its type with 1, meaning not yet owned, and adds nothing
    // to housing.
    site.builtPoints = 10;
    GAME_OBJECT& barracks = Place(kBuilding);
    barracks.queue = std::make_unique<QUEUED_COMMAND[]>(kObjectQueueCapacity);
    barracks.queueCount = 2;
    barracks.queue[0].code = 1;
    barracks.queue[0].type_index = kUnit;
    barracks.queue[0].y = 2;
    barracks.queue[1].code = 1;
    barracks.queue[1].type_index = kResearch;
    barracks.queue[1].y = 1;
    GAME_OBJECT& growing = Place(kBaseA);
    growing.populationGrown = 5;
    GAME_OBJECT& fuller = Place(kBaseA);
    fuller.populationGrown = 6;
    // Set by hand before the pass. The queued kResearch command must not lower this 2 to the mark
    // of something merely on its way.
    PLAYERS[0].research[kResearch] = 2;
    UpdatePlayerStatistics();
    const PLAYER_STATE& r = PLAYERS[0];
    EXPECT_EQ(r.unitCount, 2);
    EXPECT_EQ(r.populationUsed, 3);
    // Units are visited in pool order, so the later of the two with a population share is the one
    // remembered.
    EXPECT_EQ(r.lastPopulationObject, &second);
    EXPECT_EQ(r.populationExtra, 3);
    EXPECT_EQ(r.housing, 8);
    EXPECT_EQ(r.housed, 11);
    // Room is the building's value less what has grown: 8 - 5 = 3 in one and 8 - 6 = 2 in the
    // other, so the fuller one is kept.
    EXPECT_EQ(r.leastRoom, 2);
    EXPECT_EQ(r.leastRoomBuilding, &fuller);
    // The highest level value counts, not the sum or the last: 3 from the barracks against 1 from
    // the rest.
    EXPECT_EQ(r.level, 3);
    EXPECT_EQ(r.sideFlags, 2);
    EXPECT_EQ(r.research[kUnit], 2);
    EXPECT_EQ(r.research[kStore], 1);
    EXPECT_EQ(r.research[kResearch], 2);  // owned stays owned
    // A mark of kind 1 lasts one pass only.
    site.hidden = 1;
    // The queue is emptied along with hiding the site, so nothing in the second pass can set such
    // a mark.
    barracks.queueCount = 0;
    UpdatePlayerStatistics();
    EXPECT_EQ(PLAYERS[0].research[kStore], 0);
    (void)unit;
}

TEST_F(PlayerStatisticsTest, FreePaymentSkipsTheTypeStates) {
    // With this on, the pass neither counts the object nor marks its type, but it still runs the
    // tick handlers.
    GAME_CONFIG.freePayment = true;
    Type(kUnit).tickHandlers = {0};
    Place(kUnit);
    UpdatePlayerStatistics();
    EXPECT_EQ(PLAYERS[0].unitCount, 0);
    EXPECT_EQ(PLAYERS[0].research[kUnit], 0);
    EXPECT_EQ(List(0, 0, 0).count, 1);  // the handlers still run
}

TEST_F(PlayerStatisticsTest, AResearchObjectMarksItsTypeAndBaseTypesOwned) {
    // Builds the chain kResearch, kBaseA, kBaseB; 0xFFFF means there is no further base type. One
    // research object therefore has to mark three types as owned.
    GetPropertyHandlerHooks().baseType = [](const OBJECT_TYPE& t) -> int32_t {
        if (t.kind == kObjectResearch) return kBaseA;
        return t.name.view() == "type4" ? kBaseB : 0xFFFF;
    };
    GetPropertyHandlerHooks().levelValue = [](const OBJECT_TYPE&) { return 4; };
    GetPropertyHandlerHooks().researchSideValue = [](const OBJECT_TYPE&) { return 2; };
    // Player 5 is run by the computer, so the research side value of 2 must reach player 4's
    // sideChoice and not player 5's.
    GetPropertyHandlerHooks().isComputerPlayer = [](int player) { return player == 5; };
    Place(kResearch, 4, 0, kPoolResearch);
    Place(kResearch, 5, 0, kPoolResearch);
    ApplyResearchObjects();
    for (int player : {4, 5}) {
        const PLAYER_STATE& r = PLAYERS[player];
        EXPECT_EQ(r.research[kResearch], 2) << player;
        EXPECT_EQ(r.research[kBaseA], 2) << player;
        EXPECT_EQ(r.research[kBaseB], 2) << player;
        EXPECT_EQ(r.research[kUnit], 0) << player;
        EXPECT_EQ(r.level, 4) << player;
    }
    EXPECT_EQ(PLAYERS[4].sideChoice, 2);
    EXPECT_EQ(PLAYERS[5].sideChoice, 1);
    EXPECT_EQ(PLAYERS[0].research[kResearch], 0);
}

TEST_F(PlayerStatisticsTest, ABaseChainThatLoopsEnds) {
    // kBaseA leads to kBaseB and that back to kBaseA, with no 0xFFFF in between. Following it
    // without a stop would never return, so the test passes by ending, with both types owned.
    GetPropertyHandlerHooks().baseType = [](const OBJECT_TYPE& t) -> int32_t {
        return t.name.view() == "type4" ? kBaseB : kBaseA;
    };
    Place(kResearch, 0, 0, kPoolResearch);
    ApplyResearchObjects();
    EXPECT_EQ(PLAYERS[0].research[kBaseA], 2);
    EXPECT_EQ(PLAYERS[0].research[kBaseB], 2);
}

// The first pass after set-up counts as one, so the flag is up in the fourth and eighth and down
// again right after.
TEST_F(PlayerStatisticsTest, TheCycleFlagIsSetOnEveryFourthCall) {
    std::vector<int> flags;
    for (int i = 0; i < 8; ++i) {
        UpdatePlayerStatistics();
        flags.push_back(STATS_CYCLE_FLAG);
    }
    EXPECT_EQ(flags, (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 1}));
}

// The dwelling's housing value and growth interval are its type rows.
TEST_F(PlayerStatisticsTest, APopulationBuildingGrowsOnePerInterval) {
    Type(kBuilding).tickHandlers = {11};
    Type(kBuilding).optA14 = 2;
    Type(kBuilding).optA15 = 2;
    GAME_OBJECT& o = Place(kBuilding);
    // With a housing value of 2 and an interval of 2, one grows at once, the second on the third
    // pass, and then the building is full.
    const uint8_t grown[] = {1, 1, 2, 2, 2};
    for (uint8_t expected : grown) {
        UpdatePlayerStatistics();
        EXPECT_EQ(o.populationGrown, expected);
    }
    GAME_OBJECT& site = Place(kBuilding);
    // A building site with one point of 100 must not grow any population, even on its first pass,
    // when a finished one would.
    site.builtPoints = 1;
    UpdatePlayerStatistics();
    EXPECT_EQ(site.populationGrown, 0);
}

TEST_F(PlayerStatisticsTest, AttackListsTakeFreeLeadingOrAttackingObjects) {
    // Slots 16 and 17 fill lists 11 and 12 by the same rule, so each case expects the same count
    // in both.
    Type(kUnit).tickHandlers = {16, 17};
    GetPropertyHandlerHooks().leadingType = [](const OBJECT_TYPE&) { return true; };
    GetPropertyHandlerHooks().commandMode = [](const GAME_OBJECT& o) { return o.commandValue; };
    GetPropertyHandlerHooks().stateWord = [](const GAME_OBJECT& o) { return o.stateWords173[1]; };
    struct Case {
        bool with_parent, invisible;
        int32_t mode, state;
        bool leads;
        int32_t listed;
    };
    // An object without a parent and not invisible is listed if its state is 5, whatever its mode,
    // or if its type leads and its mode is 0. So mode 2 with state 0 is left out, while mode 2
    // with state 5 is in; a parent or invisibility keeps out even state 5.
    const Case cases[] = {
        {false, false, 0, 0, true, 1},  {false, false, 2, 0, true, 0}, {false, false, 2, 5, true, 1},
        {false, false, 0, 5, false, 1}, {false, false, 0, 0, false, 0}, {true, false, 0, 5, true, 0},
        {false, true, 0, 5, true, 0},
    };
    GAME_OBJECT carrier;
    for (const Case& c : cases) {
        GetPool(kPoolMain)->count = 0;
        GetPropertyHandlerHooks().leadingType = [leads = c.leads](const OBJECT_TYPE&) { return leads; };
        GAME_OBJECT& o = Place(kUnit);
        o.parent = c.with_parent ? &carrier : nullptr;
        o.invisibleMode = c.invisible ? 1 : 0;
        o.commandValue = c.mode;
        o.stateWords173[1] = c.state;
        UpdatePlayerStatistics();
        EXPECT_EQ(List(0, 0, 11).count, c.listed) << c.mode << " " << c.state;
        EXPECT_EQ(List(0, 0, 12).count, c.listed) << c.mode << " " << c.state;
        // The slot lives on until the pools are freed, longer than the local carrier, so the link
        // is cut here.
        o.parent = nullptr;
    }
}

}  // namespace
}  // namespace kl::test
