// A session started after another in the same process begins as the first session of a fresh
// process would: what the last one left in its counters, lists and scratch records is gone.
#include <gtest/gtest.h>

#include <memory>

#include "data/object_type.h"
#include "map/game_resources.h"
#include "map/unit_route.h"
#include "sim/game_object.h"
#include "sim/gathering.h"
#include "sim/object_pool.h"
#include "sim/object_update.h"
#include "sim/player_state.h"
#include "sim/saved_game.h"
#include "tests/sim/session_fixture.h"

namespace kl::test {
namespace {

// Every test here starts an empty session, changes one group of process-wide state by hand, starts
// a second session and checks that the changes are gone. The tests themselves free nothing between
// the two starts, so the clearing has to come with the second start. Expected values come from
// default-constructed records where such records exist, and from fixed numbers elsewhere. The last
// test also swaps the shared type list for one of its own and has to put the old list back.
class SessionRestartTest : public SessionTest {};

TEST_F(SessionRestartTest, ThePassCyclesCountFromTheStart) {
    StartEmptySession(true);
    UNIT_PASS.productionTimer = 5;
    UNIT_PASS.cycle11 = 3;
    UNIT_PASS.cycle11Flag = true;
    UNIT_PASS.cycle20 = 7;
    AUTO_TARGET_PLAYER = 2;
    FORCED_SLOT_INDEX = 9;
    StartEmptySession(true);
    // Comparing with a default-constructed record keeps the test right when a member's default
    // changes.
    const UNIT_PASS_COUNTERS fresh;
    EXPECT_EQ(UNIT_PASS.productionTimer, fresh.productionTimer);
    EXPECT_EQ(UNIT_PASS.cycle11, fresh.cycle11);
    EXPECT_EQ(UNIT_PASS.cycle11Flag, fresh.cycle11Flag);
    EXPECT_EQ(UNIT_PASS.cycle20, fresh.cycle20);
    EXPECT_EQ(AUTO_TARGET_PLAYER, -1);
    EXPECT_EQ(FORCED_SLOT_INDEX, -1);
    // The first pass of the new session runs the eleven-tick checks, as a fresh one does.
    UpdateUnitPool(*GetPool(kPoolMain), 2);
    EXPECT_TRUE(UNIT_PASS.cycle11Flag);
    EXPECT_EQ(UNIT_PASS.cycle11, 10);
    EXPECT_EQ(UNIT_PASS.cycle20, 19);
}

TEST_F(SessionRestartTest, ThePlayersObjectListsStartEmpty) {
    StartEmptySession(true);
    GAME_OBJECT& object = (*GetPool(kPoolMain))[3];
    OBJECT_LIST& list = PLAYERS[1].objectLists[0][2];
    list.growStep = 5;
    // The same object may be listed several times. With a step of 5, seven appends take two
    // growths, 0 to 5 to 10, so the list holds 7 of 10 places.
    for (int i = 0; i < 7; ++i) list.AppendObject(&object);
    ASSERT_EQ(list.capacity, 10);
    StartEmptySession(true);
    // The walk covers all lists of all players, not just the one filled above.
    for (const PLAYER_STATE& record : PLAYERS)
        for (const auto& layer : record.objectLists)
            for (const OBJECT_LIST& l : layer) {
                EXPECT_EQ(l.count, 0);
                EXPECT_EQ(l.capacity, 0);
                EXPECT_EQ(l.items, nullptr) << "a list must not keep pointers into the freed pools";
                EXPECT_EQ(l.growStep, OBJECT_LIST{}.growStep);
            }
}

TEST_F(SessionRestartTest, SightingsOfTheLastSessionDoNotCountOnTheSameTick) {
    StartEmptySession(true);
    GAME_OBJECT& object = (*GetPool(kPoolMain))[3];
    // The tick is set by hand after each start, because a start puts GAME_TICK back to 0.
    GAME_TICK = 40;
    for (int i = 0; i < kSightingsPerTick; ++i) ASSERT_TRUE(AddSighting(object));
    EXPECT_FALSE(AddSighting(object)) << "the list of a tick is full";
    StartEmptySession(true);
    GAME_TICK = 40;  // the new session reaches the tick the last one ended on
    EXPECT_TRUE(AddSighting(object));
    // One entry means the list began anew; a list told apart by its tick number alone would still
    // count as full.
    EXPECT_EQ(SIGHTINGS.count, 1);
}

TEST_F(SessionRestartTest, WhatALoadedGameSetIsGone) {
    StartEmptySession(true);
    SESSION_FROM_SAVED_GAME = true;
    VIEW_REQUEST = VIEW_REQUEST_POINT{5, 6};
    VIEW_LOCKED = ORDERS_LOCKED = LAW_TEXT_SHOWN = 1;
    LAW_TEXT = String("hold the bridge");
    StartEmptySession(true);
    EXPECT_FALSE(SESSION_FROM_SAVED_GAME);
    EXPECT_EQ(VIEW_REQUEST.x, kNoViewRequest);
    EXPECT_EQ(VIEW_REQUEST.y, kNoViewRequest);
    EXPECT_EQ(VIEW_LOCKED, 0);
    EXPECT_EQ(ORDERS_LOCKED, 0);
    EXPECT_EQ(LAW_TEXT_SHOWN, 0);
    EXPECT_TRUE(LAW_TEXT.IsEmpty());
}

TEST_F(SessionRestartTest, TheStoreSearchRouteStartsAfresh) {
    StartEmptySession(true);
    UnitRoute& route = StoreSearchRoute();
    route.metric_index = 3;
    route.target_row1 = route.target_column1 = 7;
    route.target_row2 = route.target_column2 = 9;
    route.zone_result = 2;
    route.local_result = 2;
    route.plan_tick = 400;
    StartEmptySession(true);
    // The route is fetched again instead of read through the old reference, so the check holds
    // even if a start replaces the object.
    EXPECT_TRUE(StoreSearchRoute() == UnitRoute());
}

// Research raises and saved games set the per-player copies of the shared types; a new session
// takes them back as the types were loaded.
TEST_F(SessionRestartTest, TheTypesPerPlayerValuesComeBackAsLoaded) {
    std::unique_ptr<OBJECT_TYPE_LIST> saved = std::move(GetGameResources().types);
    GetGameResources().types = std::make_unique<OBJECT_TYPE_LIST>();
    OBJECT_TYPE_LIST& types = *GetGameResources().types;
    const uint8_t kinds[2] = {kObjectUnit, kObjectBuilding};
    FillTestTypes(types, kinds);
    // Base and copies are both 6 before the first start, which makes 6 the loaded value that the 9
    // set below has to return to.
    types.types[0].radius.base = 6;
    types.types[0].radius.Fill(6);
    StartEmptySession(true);
    // This reference is used across the second start, so the test relies on the values being reset
    // in place, with the list itself kept.
    OBJECT_TYPE& unit = types.types[0];
    unit.maxLife.player[2] = 150;
    unit.protection.player[2] = 4;
    unit.attackPower.player[2] = 3;
    unit.attackRemainder[2] = 40;
    unit.radius.player[2] = 9;
    unit.forbidden[2] = 1;
    types.types[1].maskCost[5] = 12;
    StartEmptySession(true);
    EXPECT_EQ(unit.maxLife.player[2], 100);
    EXPECT_EQ(unit.protection.player[2], 0);
    EXPECT_EQ(unit.attackPower.player[2], 0);
    EXPECT_EQ(unit.attackRemainder[2], 0);
    EXPECT_EQ(unit.radius.player[2], 6);
    EXPECT_EQ(unit.forbidden[2], 0);
    EXPECT_EQ(types.types[1].maskCost[5], -1);
    // The session ends before the next line destroys the test list, since that session was started
    // on those types.
    FreeSession();
    GetGameResources().types = std::move(saved);
}

}  // namespace
}  // namespace kl::test
