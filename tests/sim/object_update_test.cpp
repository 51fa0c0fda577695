/*
 * Checks how one game object moves through a simulation tick: falling and crashing, burning,
 * following its carrier, unloading passengers, walking after a leader, and filling the per-tick
 * draw, sighting and idle-gatherer lists. The fixture puts the global tables and hook sets into a
 * known state, then installs small lambdas in place of killing, fire placing and picture lookup. A
 * test fills the fields of an object, calls UpdateObject or one of its helpers, and reads back
 * both the object and the counters the lambdas raise. Hooks and lists are global, so they are
 * reset before the lambdas go in and again when the fixture goes away. A second fixture builds on
 * the first with a passenger already linked to a carrier.
 */
#include "sim/object_update.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/handler_tables.h"
#include "data/object_type.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/object_create.h"
#include "sim/game_step.h"
#include "sim/player_state.h"
#include "sim/session.h"

namespace {

class ObjectUpdate : public ::testing::Test {
protected:
    ObjectUpdate() {
        // Tables, configuration and player state are globals shared by the tests in this program,
        // so they are set anew here rather than taken as an earlier test left them.
        InitCommandInfoTable(nullptr);
        LayOutGameHandlers(GAME_HANDLER_SET{});
        // The resets must come before the hooks are assigned below, or they would drop the lambdas
        // again.
        ResetObjectUpdateHooks();
        ResetCommandDriverHooks();
        GAME_CONFIG = GAME_CONFIG_VALUES{};
        PLAYERS[0].state = kPlayerPlaying;
        AI_ROUND_PLAYER = -1;
        OBJECT_UPDATE_HOOKS& hooks = GetObjectUpdateHooks();
        hooks.stepAnimation = [](GAME_OBJECT&) { return 1; };
        // Stands in for the real kill: it counts the call and sets dyingTicks, which marks the
        // object as dead. Without that mark a second UpdateObject would still see a living object,
        // and tests that expect exactly one kill could not tell a repeat from a first.
        hooks.killGameObject = [this](GAME_OBJECT& o) {
            ++kills;
            o.dyingTicks = 200;
        };
        hooks.placeFire = [this](GAME_OBJECT&) {
            ++fires_placed;
            return true;
        };
        // The flag is read through the captured fixture at each call, so a test can change
        // has_picture between two updates without installing a new hook.
        hooks.hasPicture = [this](const GAME_OBJECT&) { return has_picture; };
        flyer_type_.kind = kObjectUnit;
        flyer_type_.moveClass = 8;
        building_type_.kind = kObjectBuilding;
        // Five cells is the width from which five fires are the most a building gets; narrower
        // ones get three at most.
        building_type_.footprintWidth = 5;
        building_type_.footprintHeight = 5;
        object_.inUse = 1;
        // An object that nobody carries is its own root. CarriedObject replaces this with the
        // carrier.
        object_.root = &object_;
    }
    // The installed lambdas hold a pointer to this fixture, so they must be gone from the global
    // hooks before it is destroyed. The draw rows and sightings are emptied too, as they may hold
    // entries for objects that end with the test.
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
    // Hit points are at the maximum, so the kill expected below comes from reaching the ground and
    // not from damage.
    object_.maxHitPoints = object_.builtPoints = object_.hitPoints = 10;
    object_.falling = 1;
    object_.height = 20;
    object_.cruiseHeight = 40;
    // Each tick takes 6 off: 20, 14, 8, 2. The object is still alive at 2.
    for (const uint16_t expected : {14, 8, 2}) {
        UpdateObject(object_);
        EXPECT_EQ(object_.height, expected);
        EXPECT_EQ(kills, 0);
    }
    // Only 2 is left and the step is 6, so the height has to stop at 0 instead of wrapping around,
    // and the same tick makes the kill.
    UpdateObject(object_);
    EXPECT_EQ(object_.height, 0);
    EXPECT_EQ(kills, 1);
    // Dead: nothing more happens to it.
    UpdateObject(object_);
    EXPECT_EQ(kills, 1);
}

TEST_F(ObjectUpdate, WantedFiresRoundOnlyFractionsAboveOneHalfUp) {
    // The expected value is F - round(F * hp / max), where F is 5 from a width of five cells up
    // and 3 below, and an exact half rounds down. Width 6 at 20 of 100 shows the cap: 5 - 1 = 4,
    // where an F of 6 would give 5.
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
    // 50 of 100 at width five wants 5 - round(2.5) = 3 fires. The hook reports success for each,
    // and fireCounters[0] records them, so the next update finds nothing left to add.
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
    // With a maximum of 100 and 0 hit points, WantedFires gives 5 at this width, so this half
    // turns on the missing picture rather than on the count.
    object_.maxHitPoints = object_.builtPoints = 100;
    has_picture = false;
    UpdateObject(object_);
    EXPECT_EQ(fires_placed, 0);
    EXPECT_EQ(object_.fireCounters[0], 0);
}

TEST_F(ObjectUpdate, DrawRowsKeepTheirBounds) {
    ClearDrawRows();
    GAME_OBJECT a;
    // Row numbers are the given value plus 50, held within the array: 0 lands in row 50 and 10 in
    // row 60, while values far outside go to the first or last row instead of past the ends.
    AddToDrawRow(a, -1000);
    AddToDrawRow(a, 100000);
    AddToDrawRow(a, 0);
    EXPECT_EQ(DRAW_ROWS.count[0], 1);
    EXPECT_EQ(DRAW_ROWS.count[kDrawRowCount - 1], 1);
    EXPECT_EQ(DRAW_ROWS.count[50], 1);
    // Five more than fit are added; the surplus is dropped and the count stays at the capacity.
    for (int i = 0; i < kDrawRowCapacity + 5; ++i) AddToDrawRow(a, 10);
    EXPECT_EQ(DRAW_ROWS.count[60], kDrawRowCapacity);
}

TEST_F(ObjectUpdate, AtMost200SightingsATick) {
    GAME_TICK = 5;
    ClearSightings();
    GAME_OBJECT a;
    int added = 0;
    // AddSighting returns whether the entry was taken, so the sum counts the accepted ones; the
    // last ten are refused.
    for (int i = 0; i < kSightingsPerTick + 10; ++i) added += AddSighting(a);
    EXPECT_EQ(added, kSightingsPerTick);
    EXPECT_EQ(SIGHTINGS.count, kSightingsPerTick);
    // The next tick starts a new list.
    GAME_TICK = 6;
    EXPECT_TRUE(AddSighting(a));
    EXPECT_EQ(SIGHTINGS.count, 1);
    // The tick is a global that the fixture does not reset, so it is put back for the tests that
    // follow.
    GAME_TICK = 0;
}

TEST_F(ObjectUpdate, FrozenRootHoldsTheWholeTick) {
    object_.type = &flyer_type_;
    object_.falling = 1;
    object_.height = 20;
    // The object is its own root here, so freezing it stops its own update: an unfrozen tick would
    // have brought the height from 20 to 14.
    GetObjectUpdateHooks().isFrozen = [](const GAME_OBJECT&) { return true; };
    UpdateObject(object_);
    EXPECT_EQ(object_.height, 20);
}

TEST_F(ObjectUpdate, IdleGatherersOfTheLocalPlayerAreCountedBySide) {
    OBJECT_TYPE worker;
    worker.kind = kObjectUnit;
    worker.gathersResources = 1;
    worker.side = 2;
    // An idle gatherer must be playing exactly this animation number, which the cases below match
    // with 4 and miss with 5.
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
        // Cleared for each case so that a count from the one before cannot hide a wrong result.
        // The index is the side less one: side 2 is counted in entry 1, and entry 0 must stay
        // untouched.
        IDLE_GATHERERS[0] = IDLE_GATHERERS[1] = 0;
        object_.animation = c.animation;
        object_.command.code = c.action;
        object_.parent = c.carried ? &carrier : nullptr;
        // The remainder keeps the other owner within 0 to 7 whichever player is the local one.
        object_.owner = static_cast<uint8_t>(c.otherOwner ? (LOCAL_PLAYER + 1) % 8 : LOCAL_PLAYER);
        UpdateObject(object_);
        EXPECT_EQ(IDLE_GATHERERS[1], c.counted);
        EXPECT_EQ(IDLE_GATHERERS[0], 0);
    }
    // The carrier is local to this test and ends before object_ does, so no link to it is left
    // behind.
    object_.parent = nullptr;
}

TEST_F(ObjectUpdate, RefreshObjectViewAlwaysAnswersOne) {
    // Asked first before the test has given the object a type, then with a building type; the
    // answer is the same.
    EXPECT_EQ(RefreshObjectView(object_), 1);
    object_.type = &building_type_;
    EXPECT_EQ(RefreshObjectView(object_), 1);
}

// A passenger aboard a carrier, both complete and alive; letting out is counted and detaches.
class CarriedObject : public ObjectUpdate {
protected:
    CarriedObject() {
        unit_type_.kind = kObjectUnit;
        carrier_.type = &unit_type_;
        carrier_.typeIndex = 3;
        carrier_.inUse = 1;
        // The creation tick tells one occupant of an object slot from the next. It equals the
        // passenger's parentTick of 7 below, which makes the link valid.
        carrier_.creationTick = 7;
        carrier_.root = &carrier_;
        carrier_.maxHitPoints = carrier_.builtPoints = carrier_.hitPoints = 100;
        carrier_.carriedLoad = 2;
        carrier_.cellX = 20;
        carrier_.cellY = 30;
        object_.type = &unit_type_;
        object_.typeIndex = 4;
        object_.maxHitPoints = object_.builtPoints = object_.hitPoints = 10;
        object_.parent = object_.root = &carrier_;
        object_.parentTick = 7;
        object_.linkSlot = &slot_;
        // The slot holds the passenger's offset from the carrier's cell, here one to the right in
        // x and one less in y.
        slot_.x = 1;
        slot_.y = -1;
        OBJECT_UPDATE_HOOKS& hooks = GetObjectUpdateHooks();
        hooks.killsPassengers = [this](const OBJECT_TYPE&) { return kills_passengers; };
        // Counts attempts, not successes: with exit_free off the counter still rises, but the
        // passenger stays linked. On success it detaches the object, makes it its own root and
        // takes its load of 2 off the carrier. That subtraction wraps below 0, so the test that
        // depends on the load sets it beforehand.
        hooks.letOut = [this](GAME_OBJECT& o) {
            ++let_out;
            if (!exit_free) return false;
            o.parent = nullptr;
            o.root = &o;
            carrier_.carriedLoad = static_cast<uint8_t>(carrier_.carriedLoad - 2);
            return true;
        };
        // Detaches the passenger as well as changing its layer, so a move to another layer ends
        // the ride.
        hooks.moveToLayer = [this](GAME_OBJECT& o, int layer) {
            moved_to_layer = layer;
            o.parent = nullptr;
            o.root = &o;
            o.layer = static_cast<uint8_t>(layer);
        };
    }

    OBJECT_TYPE unit_type_;
    TYPE_SLOT_ENTRY slot_;
    GAME_OBJECT carrier_;
    bool kills_passengers = false;
    bool exit_free = true;
    int let_out = 0;
    int moved_to_layer = -1;
};

TEST_F(CarriedObject, PassengerFollowsItsCarriersCellOrLayer) {
    struct Case {
        uint8_t carrierLayer;
        int16_t x, y;
        int movedToLayer;
    };
    const Case cases[] = {
        {0, 20, 30, -1},
        {0, 0, 0, -1},
        {2, 5, 6, 2},  // another layer: moved there, at the carrier's cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.carrierLayer} << " " << c.x << "," << c.y);
        // The case with another layer cuts the link through moveToLayer, so the link and layer are
        // restored before each run.
        object_.parent = object_.root = &carrier_;
        object_.layer = 0;
        moved_to_layer = -1;
        carrier_.layer = c.carrierLayer;
        carrier_.cellX = c.x;
        carrier_.cellY = c.y;
        UpdateObject(object_);
        // The offset of 1 and -1 is added to the carrier's cell: 20, 30 gives 21, 29, and 0, 0
        // gives 1, -1 with no clamping at the edge. In the third case the cell is expected to be
        // set even though the passenger has left its carrier.
        EXPECT_EQ(object_.cellX, c.x + 1);
        EXPECT_EQ(object_.cellY, c.y - 1);
        EXPECT_EQ(object_.pixelX, c.x + 1);
        EXPECT_EQ(moved_to_layer, c.movedToLayer);
        EXPECT_EQ(object_.parent == nullptr, c.movedToLayer >= 0);
        EXPECT_EQ(let_out, 0);
        EXPECT_EQ(kills, 0);
    }
}

TEST_F(CarriedObject, PassengerTakesOverItsCarriersMadness) {
    carrier_.madnessTicks = 50;
    UpdateObject(object_);
    EXPECT_EQ(object_.madnessTicks, 50);
    // The value is copied, not merged: a carrier at 0 also clears the 9 ticks the passenger had of
    // its own.
    carrier_.madnessTicks = 0;
    object_.madnessTicks = 9;
    UpdateObject(object_);
    EXPECT_EQ(object_.madnessTicks, 0);
}

TEST_F(CarriedObject, DeadOrChangedCarrierKillsOrLetsOutByItsType) {
    struct Case {
        const char* what;
        bool dead, changed, newcomer, killsPassengers;
        int kills, letOut;
    };
    const Case cases[] = {
        {"alive", false, false, false, true, 0, 0},
        {"dead, kills", true, false, false, true, 1, 0},
        {"dead, lets out", true, false, false, false, 0, 1},
        {"changed, kills", false, true, false, true, 1, 0},
        {"changed, lets out", false, true, false, false, 0, 1},
        // The slot went to a newcomer: its type says nothing of the old carrier.
        {"slot reused", false, false, true, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kills = let_out = 0;
        kills_passengers = c.killsPassengers;
        object_.parent = object_.root = &carrier_;
        object_.dyingTicks = 0;
        // Starts with no remembered type, so the first update must record the carrier's type index
        // 3. The second update can then tell a changed type from the one seen before.
        object_.parentTypeIndex = kNoTypeIndex;
        carrier_.dyingTicks = 0;
        carrier_.typeIndex = 3;
        carrier_.creationTick = 7;
        UpdateObject(object_);  // the passenger sees its carrier
        EXPECT_EQ(object_.parentTypeIndex, 3);
        if (c.dead) carrier_.dyingTicks = 200;
        if (c.changed) carrier_.typeIndex = 5;
        // The passenger still holds parentTick 7, so a creation tick of 8 means the slot has
        // another occupant. The passenger is let out even though the hook says that passengers are
        // killed.
        if (c.newcomer) carrier_.creationTick = 8;
        UpdateObject(object_);
        EXPECT_EQ(kills, c.kills);
        EXPECT_EQ(let_out, c.letOut);
        // The link is cut only by letting out; a killed passenger keeps its parent.
        EXPECT_EQ(object_.parent == nullptr, c.letOut == 1);
    }
}

TEST_F(CarriedObject, PassengerOfADyingCarrierThatKillsStartsDyingWithIt) {
    for (const bool killing : {true, false}) {
        SCOPED_TRACE(killing);
        kills_passengers = killing;
        object_.deathCountdown = 0;
        carrier_.deathCountdown = 40;
        UpdateObject(object_);
        // The passenger takes over the carrier's countdown only if that type kills its passengers.
        // Nobody is killed or let out yet, as the carrier is still counting down.
        EXPECT_EQ(object_.deathCountdown, killing ? 40 : 0);
        EXPECT_EQ(kills, 0);
        EXPECT_EQ(let_out, 0);
    }
    // The countdown then runs in the passenger's own tick.
    kills_passengers = true;
    carrier_.deathCountdown = 2;
    object_.deathCountdown = 0;
    UpdateObject(object_);
    EXPECT_EQ(object_.deathCountdown, 2);
    // The carrier is not updated here and stays at 2, yet the passenger goes on to 1: a countdown
    // already running is not started again from the carrier's. The kill comes on the following
    // update.
    UpdateObject(object_);
    EXPECT_EQ(object_.deathCountdown, 1);
    UpdateObject(object_);
    EXPECT_EQ(kills, 1);
}

TEST_F(CarriedObject, UnloadRequestLetsPassengersOutUntilEmptyOrBlocked) {
    // Two passengers' worth aboard: the first out keeps the request, the last ends it.
    carrier_.carriedLoad = 4;
    carrier_.passengerRelease = 1;
    UpdateObject(object_);
    EXPECT_EQ(let_out, 1);
    EXPECT_EQ(object_.parent, nullptr);
    EXPECT_EQ(carrier_.passengerRelease, 1);
    // Boards the object again to play the second passenger. The load goes from 4 to 2 on the first
    // exit, which keeps the request, and from 2 to 0 on this one, which ends it.
    object_.parent = object_.root = &carrier_;
    UpdateObject(object_);
    EXPECT_EQ(let_out, 2);
    EXPECT_EQ(carrier_.passengerRelease, 0);
    // No place outside: the request is dropped, the passenger stays.
    object_.parent = object_.root = &carrier_;
    carrier_.carriedLoad = 2;
    carrier_.passengerRelease = 1;
    // The hook now refuses, so let_out still rises to 3 for the attempt while the parent stays.
    // Dropping the request keeps the passenger from trying again each tick.
    exit_free = false;
    UpdateObject(object_);
    EXPECT_EQ(let_out, 3);
    EXPECT_EQ(object_.parent, &carrier_);
    EXPECT_EQ(carrier_.passengerRelease, 0);
}

TEST_F(ObjectUpdate, ComputerTransportUnloadsWhenAttackedBelow55Percent) {
    OBJECT_TYPE transport;
    transport.kind = kObjectUnit;
    object_.type = &transport;
    object_.maxHitPoints = object_.builtPoints = 100;
    object_.cellX = 4;
    object_.cellY = 5;
    GAME_OBJECT enemy;
    bool at_goal_flag = false;
    OBJECT_UPDATE_HOOKS& hooks = GetObjectUpdateHooks();
    hooks.isComputerPlayer = [](int player) { return player == 1; };
    // Captures a local by reference, so each case can switch the answer; the fixture's destructor
    // removes the hook after the test.
    hooks.unloadsAtGoal = [&](const OBJECT_TYPE&) { return at_goal_flag; };
    struct Case {
        const char* what;
        uint8_t owner, load;
        uint16_t hp;
        bool attacked, goalFlag, atGoal;
        uint8_t request;
    };
    // The maximum is 100, so hit points read as percent, and the limit is strict: 54 asks for
    // unloading and 55 does not. The goal cases use full health and no attacker, which leaves
    // arrival as the cause to test.
    const Case cases[] = {
        {"attacked at 54 %", 1, 2, 54, true, false, false, 1},
        {"attacked at 55 %", 1, 2, 55, true, false, false, 0},
        {"not attacked", 1, 2, 10, false, false, false, 0},
        {"empty", 1, 0, 10, true, false, false, 0},
        {"human player", 0, 2, 10, true, false, false, 0},
        {"at the goal, type unloads there", 1, 2, 100, false, true, true, 1},
        {"at the goal, type does not", 1, 2, 100, false, false, true, 0},
        {"short of the goal", 1, 2, 100, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        object_.owner = c.owner;
        object_.carriedLoad = c.load;
        object_.hitPoints = c.hp;
        object_.passengerRelease = 0;
        object_.dyingTicks = 0;
        at_goal_flag = c.goalFlag;
        // The object stands at 4, 5, so a command to x 4 means it has arrived and one to x 9 means
        // it is still on its way.
        object_.command.x = c.atGoal ? 4 : 9;
        object_.command.y = 5;
        enemy.inUse = 1;
        enemy.commandCode = 4;
        // An attack is linked from both ends: the enemy's command targets the object, and the
        // object names the enemy as its attacker. Both are cleared for the cases without one.
        enemy.command.target = c.attacked ? &object_ : nullptr;
        object_.attacker = c.attacked ? &enemy : nullptr;
        TransportUnloadRequest(object_);
        EXPECT_EQ(object_.passengerRelease, c.request);
    }
    // Through the object tick as well.
    object_.owner = 1;
    object_.carriedLoad = 2;
    object_.hitPoints = 30;
    object_.passengerRelease = 0;
    enemy.command.target = &object_;
    object_.attacker = &enemy;
    // The last case left the command at x 9, away from the object's cell, so the request here
    // comes from the attack at 30 percent and not from arrival.
    UpdateObject(object_);
    EXPECT_EQ(object_.passengerRelease, 1);
}

TEST_F(ObjectUpdate, WithoutComputerPlayersNoTransportUnloadsByItself) {
    object_.type = &flyer_type_;
    object_.maxHitPoints = object_.builtPoints = 100;
    // Health, load and owner match a transport that would unload in the test above, but
    // isComputerPlayer is left as the reset set it.
    object_.hitPoints = 10;
    object_.owner = 1;
    object_.carriedLoad = 2;
    GAME_OBJECT enemy;
    object_.attacker = &enemy;
    TransportUnloadRequest(object_);
    EXPECT_EQ(object_.passengerRelease, 0);
}

// A standing follower walks after the followed object's root once it is more than a cell away;
// the link goes when the followed object dies or its slot is taken by another.
TEST_F(ObjectUpdate, AFollowerWalksAfterTheFollowedObjectUntilItIsGone) {
    OBJECT_TYPE walker;
    walker.kind = kObjectUnit;
    GAME_OBJECT leader;
    leader.type = &walker;
    leader.inUse = 1;
    leader.root = &leader;
    leader.creationTick = 5;
    object_.type = &walker;
    // The object owns its command queue, which is allocated before the first command is issued to
    // it.
    object_.queue = std::make_unique<QUEUED_COMMAND[]>(kObjectQueueCapacity);
    object_.cellX = object_.cellY = 10;
    QUEUED_COMMAND stand = DefaultCommand;
    stand.code = 3;
    IssueCommand(kIssueReplace, kOriginSimulation, object_, stand, kNoAbilityItem);
    object_.sourceObject = &leader;
    // The link is a pointer together with the creation tick, so that a new object in the same slot
    // is not mistaken for the leader.
    object_.sourceTick = leader.creationTick;

    leader.cellX = 11, leader.cellY = 10;  // next to it: it stays
    FollowStep(object_);
    EXPECT_EQ(object_.GetCurrentCommand().code, 3);
    // Four cells away is beyond the one-cell limit, so the standing command, code 3, gives way to
    // code 2 aimed at the leader and its cell. The link itself stays, so following can go on.
    leader.cellX = 14;
    FollowStep(object_);
    EXPECT_EQ(object_.GetCurrentCommand().code, 2);
    EXPECT_EQ(object_.GetCurrentCommand().target, &leader);
    EXPECT_EQ(object_.GetCurrentCommand().x, 14);
    EXPECT_EQ(object_.sourceObject, &leader);

    leader.creationTick = 9;  // another object in the slot
    FollowStep(object_);
    EXPECT_EQ(object_.sourceObject, nullptr);
    // Links again with the leader's present tick of 9, so the link is valid and the leader's death
    // alone has to cut it.
    object_.sourceObject = &leader;
    object_.sourceTick = 9;
    leader.dyingTicks = 200;
    FollowStep(object_);
    EXPECT_EQ(object_.sourceObject, nullptr);
}

}  // namespace
