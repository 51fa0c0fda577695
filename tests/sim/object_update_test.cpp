#include "sim/object_update.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/handler_tables.h"
#include "data/object_type.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/game_step.h"
#include "sim/player_state.h"
#include "sim/session.h"

namespace {

class ObjectUpdate : public ::testing::Test {
protected:
    ObjectUpdate() {
        InitCommandInfoTable(nullptr);
        LayOutGameHandlers(GAME_HANDLER_SET{});
        ResetObjectUpdateHooks();
        ResetCommandDriverHooks();
        GAME_CONFIG = GAME_CONFIG_VALUES{};
        PLAYERS[0].state = kPlayerPlaying;
        AI_ROUND_PLAYER = -1;
        OBJECT_UPDATE_HOOKS& hooks = GetObjectUpdateHooks();
        hooks.stepAnimation = [](GAME_OBJECT&) { return 1; };
        hooks.killGameObject = [this](GAME_OBJECT& o) {
            ++kills;
            o.dyingTicks = 200;
        };
        hooks.placeFire = [this](GAME_OBJECT&) {
            ++fires_placed;
            return true;
        };
        hooks.hasPicture = [this](const GAME_OBJECT&) { return has_picture; };
        flyer_type_.kind = kObjectUnit;
        flyer_type_.moveClass = 8;
        building_type_.kind = kObjectBuilding;
        building_type_.footprintWidth = 5;
        building_type_.footprintHeight = 5;
        object_.inUse = 1;
        object_.root = &object_;
    }
    ~ObjectUpdate() override {
        ResetObjectUpdateHooks();
        ResetCommandDriverHooks();
        ClearDrawRows();
        ClearSightings();
    }

    OBJECT_TYPE flyer_type_, building_type_;
    GAME_OBJECT object_;
    int kills = 0;
    int fires_placed = 0;
    bool has_picture = true;
};

TEST_F(ObjectUpdate, FallingFlyerLosesSixATickAndDiesOnTheGround) {
    object_.type = &flyer_type_;
    object_.maxHitPoints = object_.builtPoints = object_.hitPoints = 10;
    object_.falling = 1;
    object_.height = 20;
    object_.cruiseHeight = 40;
    for (const uint16_t expected : {14, 8, 2}) {
        UpdateObject(object_);
        EXPECT_EQ(object_.height, expected);
        EXPECT_EQ(kills, 0);
    }
    UpdateObject(object_);
    EXPECT_EQ(object_.height, 0);
    EXPECT_EQ(kills, 1);
    // Dead: nothing more happens to it.
    UpdateObject(object_);
    EXPECT_EQ(kills, 1);
}

TEST_F(ObjectUpdate, WantedFiresRoundOnlyFractionsAboveOneHalfUp) {
    struct Case {
        int32_t width, hp, max, fires;
    };
    const Case cases[] = {
        {5, 50, 100, 3},   // 5 - round(2.5) = 5 - 2
        {5, 51, 100, 2},   // 2.55 rounds to 3
        {5, 100, 100, 0},  {5, 0, 100, 5},   {6, 20, 100, 4},
        {4, 50, 100, 2},   // F is 3 below five cells: 3 - round(1.5) = 3 - 1
        {3, 1, 3, 2},      // exactly 1
        {5, 7, 0, 0},      // no maximum: none
        {5, 150, 100, 0},  // above the maximum counts as whole
    };
    for (const Case& c : cases)
        EXPECT_EQ(WantedFires(c.width, c.hp, c.max), c.fires) << c.width << " " << c.hp << "/" << c.max;
}

TEST_F(ObjectUpdate, HalfHealthWideBuildingBurnsThreeFires) {
    object_.type = &building_type_;
    object_.maxHitPoints = object_.builtPoints = 100;
    object_.hitPoints = 50;
    UpdateObject(object_);
    EXPECT_EQ(fires_placed, 3);
    EXPECT_EQ(object_.fireCounters[0], 3);
    // Already burning: no more.
    UpdateObject(object_);
    EXPECT_EQ(fires_placed, 3);
}

TEST_F(ObjectUpdate, NoFiresWithoutMaximumOrPicture) {
    object_.type = &building_type_;
    object_.hitPoints = 0;
    object_.maxHitPoints = object_.builtPoints = 0;
    UpdateObject(object_);
    EXPECT_EQ(fires_placed, 0);
    object_.maxHitPoints = object_.builtPoints = 100;
    has_picture = false;
    UpdateObject(object_);
    EXPECT_EQ(fires_placed, 0);
    EXPECT_EQ(object_.fireCounters[0], 0);
}

TEST_F(ObjectUpdate, DrawRowsKeepTheirBounds) {
    ClearDrawRows();
    GAME_OBJECT a;
    AddToDrawRow(a, -1000);
    AddToDrawRow(a, 100000);
    AddToDrawRow(a, 0);
    EXPECT_EQ(DRAW_ROWS.count[0], 1);
    EXPECT_EQ(DRAW_ROWS.count[kDrawRowCount - 1], 1);
    EXPECT_EQ(DRAW_ROWS.count[50], 1);
    for (int i = 0; i < kDrawRowCapacity + 5; ++i) AddToDrawRow(a, 10);
    EXPECT_EQ(DRAW_ROWS.count[60], kDrawRowCapacity);
}

TEST_F(ObjectUpdate, AtMost200SightingsATick) {
    GAME_TICK = 5;
    ClearSightings();
    GAME_OBJECT a;
    int added = 0;
    for (int i = 0; i < kSightingsPerTick + 10; ++i) added += AddSighting(a);
    EXPECT_EQ(added, kSightingsPerTick);
    EXPECT_EQ(SIGHTINGS.count, kSightingsPerTick);
    // The next tick starts a new list.
    GAME_TICK = 6;
    EXPECT_TRUE(AddSighting(a));
    EXPECT_EQ(SIGHTINGS.count, 1);
    GAME_TICK = 0;
}

TEST_F(ObjectUpdate, FrozenRootHoldsTheWholeTick) {
    object_.type = &flyer_type_;
    object_.falling = 1;
    object_.height = 20;
    GetObjectUpdateHooks().isFrozen = [](const GAME_OBJECT&) { return true; };
    UpdateObject(object_);
    EXPECT_EQ(object_.height, 20);
}

TEST_F(ObjectUpdate, IdleGatherersOfTheLocalPlayerAreCountedBySide) {
    OBJECT_TYPE worker;
    worker.kind = kObjectUnit;
    worker.gathersResources = 1;
    worker.side = 2;
    worker.actionSlots[kSlotIdle] = 4;
    object_.type = &worker;
    object_.owner = static_cast<uint8_t>(LOCAL_PLAYER);
    object_.maxHitPoints = object_.builtPoints = object_.hitPoints = 10;
    object_.command.code = 3;
    GAME_OBJECT carrier;
    struct CASE {
        uint16_t animation;
        int32_t action;
        bool carried;
        bool otherOwner;
        int32_t counted;
    };
    const CASE cases[] = {
        {4, 3, false, false, 1},  // standing, playing its stand animation
        {5, 3, false, false, 0},  // another animation
        {4, 2, false, false, 0},  // on its way
        {4, 3, true, false, 0},   // carried
        {4, 3, false, true, 0},   // not the local player's
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.animation << " " << c.action << " " << c.carried << " " << c.otherOwner);
        IDLE_GATHERERS[0] = IDLE_GATHERERS[1] = 0;
        object_.animation = c.animation;
        object_.command.code = c.action;
        object_.parent = c.carried ? &carrier : nullptr;
        object_.owner = static_cast<uint8_t>(c.otherOwner ? (LOCAL_PLAYER + 1) % 8 : LOCAL_PLAYER);
        UpdateObject(object_);
        EXPECT_EQ(IDLE_GATHERERS[1], c.counted);
        EXPECT_EQ(IDLE_GATHERERS[0], 0);
    }
    object_.parent = nullptr;
}

TEST_F(ObjectUpdate, RefreshObjectViewAlwaysAnswersOne) {
    EXPECT_EQ(RefreshObjectView(object_), 1);
    object_.type = &building_type_;
    EXPECT_EQ(RefreshObjectView(object_), 1);
}

}  // namespace
