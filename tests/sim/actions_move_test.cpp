/*
 * Runs the handlers for idling, patrolling, fleeing, stepping aside, boarding, rally points, links
 * and height directly on objects in a real pool, without the game's driver. The tests do the
 * driver's part by hand: they issue, start and pop commands and read the answers, where 0 means
 * finished, 1 means call again and 3 means the command ends without success. Map size, occupancy
 * and placement come from hooks that each test can replace. The hooks, pools and type list are
 * global, so the fixture sets them up in its constructor and undoes them in its destructor.
 */
#include "sim/actions_move.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/game_tables.h"
#include "data/object_type.h"
#include "engine/base/random.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/action_table.h"
#include "sim/actions_transport.h"
#include "sim/carrying.h"
#include "sim/command_queue.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"
#include "sim/object_geometry.h"
#include "sim/object_pool.h"
#include "sim/sim_random.h"

namespace {

enum MoveType : uint16_t { kWalker, kSpinner, kCarrier, kSite, kMoveTypeCount };
constexpr int32_t kMapSide = 64;

class MoveActions : public ::testing::Test {
protected:
    // The resets come first because they would wipe the hooks set further down. The type list is
    // filled and hooked in before the pools are created and objects are added.
    MoveActions() {
        InitCommandInfoTable(nullptr);
        InstallActionTable();
        ResetCommandQueueServices();
        ResetActionMoveHooks();
        ResetActionTransportHooks();
        ResetCarryingServices();
        types_.types.resize(kMoveTypeCount);
        types_.typeCount = kMoveTypeCount;
        for (OBJECT_TYPE& t : types_.types) t.kind = kObjectUnit;
        types_.types[kWalker].actionSlots[kSlotIdle] = 1;
        types_.types[kWalker].actionSlots[kSlotMove] = 2;
        types_.types[kSpinner].actionSlots[kSlotTurn] = 3;  // turns on the spot, no stand animation
        OBJECT_TYPE& carrier = types_.types[kCarrier];
        // This 2 is matched by the 2 that BoardAndDisembark gives the walker: one passenger brings
        // carriedLoad to 2, and the next is turned away.
        carrier.optB6.Fill(2);
        carrier.unitNames.indexes = {-1, kWalker};
        types_.types[kSite].kind = kObjectBuilding;
        types_.types[kSite].footprintWidth = types_.types[kSite].footprintHeight = 2;
        saved_types_ = GetObjectCreationHooks().types;
        GetObjectCreationHooks().types = &types_;
        TypeParts().assign(kMoveTypeCount, TYPE_PARTS{});
        TypeParts()[kCarrier].links.push_back({String("seat"), 0, 1, {}});
        TypeParts()[kWalker].slots.push_back({String("seat"), 1, 2});
        GetActionMoveHooks().mapSize = [](int32_t, int32_t& rows, int32_t& columns) { rows = columns = kMapSide; };
        CARRYING_SERVICES& s = GetCarryingServices();
        // Empty functions let passengers board and leave without a loaded map. The test that needs
        // the real services resets them itself.
        s.leaveMap = s.enterMap = s.refreshScreenPosition = [](GAME_OBJECT&) {};
        RANDOM_STATE = 2718;
        RANDOM_DRAW_SUM = 0;
        CreateObjectPools(true);
    }
    // The pools go first, while the types their objects refer to still exist: types_ is a member
    // and is destroyed after this body. HOLD_TURN is cleared here because some tests leave it set.
    ~MoveActions() override {
        FreeObjectPools();
        TypeParts().clear();
        GetObjectCreationHooks().types = saved_types_;
        ResetActionMoveHooks();
        ResetActionTransportHooks();
        ResetCarryingServices();
        ResetCommandQueueServices();
        LayOutGameHandlers(GAME_HANDLER_SET{});
        HOLD_TURN = false;
    }

    // Puts an object straight into the main pool and fills in by hand what the handlers read. An
    // object that is not linked has itself as partner, not null, and its queue is allocated here
    // because the tests write to it directly.
    GAME_OBJECT* Add(uint16_t type, uint8_t owner, int16_t x, int16_t y) {
        GAME_OBJECT* o = AddObjectToPool(*GetPool(kPoolMain), types_, x, y, type, owner, 0, false);
        o->cellX = o->pixelX = x;
        o->cellY = o->pixelY = y;
        o->root = o;
        o->partner = o;
        o->queue = std::make_unique<QUEUED_COMMAND[]>(kObjectQueueCapacity);
        return o;
    }
    // Coordinates of -1 mean that no cell is given. With a target, its creationTick is stored
    // beside the pointer, so the command records which creation of the object it means.
    static QUEUED_COMMAND Command(int32_t code, int32_t x = -1, int32_t y = -1, GAME_OBJECT* target = nullptr) {
        QUEUED_COMMAND c = DefaultCommand;
        c.code = code;
        c.x = x;
        c.y = y;
        c.target = target;
        if (target != nullptr) c.targetTick = target->creationTick;
        return c;
    }
    static void Give(GAME_OBJECT& object, int32_t mode, QUEUED_COMMAND command) {
        IssueCommand(mode, kOriginPlayer, object, command, kNoAbilityItem);
    }
    // The driver's step to the next action of the list.
    static void NextAction(GAME_OBJECT& object) {
        // A handler that wants the list to start over sets actionStep to -1, and this increment
        // then lands on step 0, the first action.
        ++object.actionStep;
        StartAction(object);
    }

    OBJECT_TYPE_LIST types_;
    const OBJECT_TYPE_LIST* saved_types_ = nullptr;
};

TEST_F(MoveActions, IdleFinishesAtOnceAndTheStandCommandComesBack) {
    GAME_OBJECT* unit = Add(kWalker, 1, 10, 10);
    Give(*unit, kIssueReplace, Command(3));
    StartTopCommand(*unit);
    ASSERT_EQ(unit->tickHandler, 3);
    EXPECT_EQ(CurrentTickHandler(*unit)(unit, &unit->command), 0);
    EXPECT_EQ(unit->animation, 1) << "the stand animation";
    // Cleared so that the 1 seen below can only come from PopCommand, which refills an empty queue
    // with the stand command.
    unit->queueChanged = 0;
    PopCommand(*unit);
    ASSERT_EQ(unit->queueCount, 1);
    EXPECT_EQ(unit->queue[0].code, 3);
    EXPECT_EQ(unit->queueChanged, 1) << "re-issued: it starts again next tick";
}

// Without a stand animation the object turns one step, and its cell decides which way: from
// direction 2, cell 10,10 gives 3 and cell 10,11 gives 1. The animation is the type's turn slot,
// 3.
TEST_F(MoveActions, IdleWithoutAStandAnimationTurnsByTheCellParity) {
    struct Case {
        int16_t x, y;
        int32_t facing;
    };
    for (const Case c : {Case{10, 10, 3}, Case{10, 11, 1}}) {
        GAME_OBJECT* unit = Add(kSpinner, 1, c.x, c.y);
        unit->direction = 2;
        EXPECT_EQ(TickIdle(*unit, &unit->command), 0);
        EXPECT_EQ(unit->direction, c.facing) << c.x << "," << c.y;
        EXPECT_EQ(unit->animation, 3);
    }
    // While turns are held, an idle object only marks its turn.
    GAME_OBJECT* unit = Add(kSpinner, 1, 10, 10);
    unit->direction = 2;
    HOLD_TURN = true;
    ANIMATION_CHANGED = false;
    EXPECT_EQ(TickIdle(*unit, &unit->command), 0);
    EXPECT_EQ(unit->direction, 2);
    EXPECT_EQ(unit->turnIdleState, 1);
    EXPECT_TRUE(ANIMATION_CHANGED);
}

// The queue runs from its highest index down. The setup tick slips the patrol in at index 0
// beneath itself, so popping the setup leaves the patrol on top. The patrol's two points are the
// ordered cell 30,34 and the cell where the unit stood, 10,12.
TEST_F(MoveActions, PatrolWalksBetweenTheTwoPointsUntilAShiftOrderReplacesIt) {
    GAME_OBJECT* unit = Add(kWalker, 1, 10, 12);
    QUEUED_COMMAND setup = Command(18, 30, 34);
    unit->queue[0] = setup;
    unit->queueCount = 1;
    EXPECT_EQ(TickPatrolSetup(*unit, &setup), 0);
    ASSERT_EQ(unit->queueCount, 2);
    EXPECT_EQ(unit->queue[0].code, 19) << "below the running setup";
    EXPECT_EQ(unit->queue[0].origin, kOriginPlayer);
    PopCommand(*unit);
    StartTopCommand(*unit);
    ASSERT_EQ(unit->commandCode, 19);
    std::vector<std::pair<int32_t, int32_t>> legs;
    for (int leg = 0; leg < 5; ++leg) {
        EXPECT_EQ(unit->targetChecksOn, 1);
        EXPECT_EQ(HandlerAtIndex(HandlerKind::Retarget, unit->retargetHandler), TableHandler<&ReversePatrol>);
        legs.emplace_back(unit->command.x, unit->command.y);
        // Each leg takes two steps: the first runs the action that ends the leg and sets the step
        // to -1, the second starts the list again with the other point as its goal.
        NextAction(*unit);  // arrived: the leg ends and the list restarts
        EXPECT_EQ(unit->actionStep, -1);
        NextAction(*unit);
    }
    const std::vector<std::pair<int32_t, int32_t>> expected = {{30, 34}, {10, 12}, {30, 34}, {10, 12}, {30, 34}};
    EXPECT_EQ(legs, expected);
    // A blocked leg turns back the same way.
    EXPECT_TRUE(ReversePatrol(*unit, &unit->command));
    EXPECT_EQ(unit->actionStep, -1);
    // The loop above has already started a sixth leg, towards 10,12, so x becoming 30 shows that
    // the reversal really swapped the points.
    NextAction(*unit);
    EXPECT_EQ(unit->command.x, 30);

    // A patrol restarts its own list and so never finishes; an order waiting beneath it would
    // never run. That is why the patrol is replaced and the count stays 1.
    Give(*unit, kIssueBottom, Command(2, 5, 6));  // with Shift
    ASSERT_EQ(unit->queueCount, 1);
    EXPECT_EQ(unit->queue[0].code, 2);
}

TEST_F(MoveActions, FleeTakesTheFirstCellAwayFromTheThreat) {
    GAME_OBJECT* unit = Add(kWalker, 1, 30, 30);
    GAME_OBJECT* threat = Add(kWalker, 2, 34, 30);
    // Directions run from 0 to 7, and flipping the bit worth 4 gives the opposite one: 2 becomes 6
    // and 6 becomes 2.
    const int away = GetDirectionToObject(*unit, *threat) ^ 4;
    RANDOM_STATE = 6;
    int tries = 0;
    int32_t x = 0, y = 0;
    // Replays the handler's search with the same seed to learn which cell it must choose. x has to
    // be drawn before y, as swapping them would pair the numbers differently. Around 30,30 no draw
    // leaves the 64 by 64 map, so each draw is also a counted try.
    do {
        x = 30 + SimRandom(10, -10);
        y = 30 + SimRandom(10, -10);
        ++tries;
    } while (GetDirectionToCell(*unit, x, y) != away && tries < kFleeTries);
    ASSERT_LT(tries, kFleeTries) << "the seed gives an early hit";
    ASSERT_GT(tries, 1) << "the seed gives a miss first";
    RANDOM_STATE = 6;
    QUEUED_COMMAND flee = Command(11, -1, -1, threat);
    EXPECT_EQ(StartFlee(*unit, &flee), 0);
    // The threat is dropped from the command, which from here on is a plain walk to the chosen
    // cell.
    EXPECT_EQ(flee.target, nullptr);
    EXPECT_EQ(flee.x, x);
    EXPECT_EQ(flee.y, y);
    EXPECT_EQ(GetDirectionToCell(*unit, flee.x, flee.y), away);
    EXPECT_EQ(unit->targetChecksOn, 1);
}

// When no try lies in the wanted direction, the last counted one is used anyway, so the unit still
// moves. Only cells on the map count as tries, and kFleeMaxDraws bounds the drawing.
TEST_F(MoveActions, FleeTakesTheFifteenthCellWhenNoneLiesAway) {
    // In the corner with the threat beyond it: no cell of the map lies away from the threat.
    GAME_OBJECT* unit = Add(kWalker, 1, 0, 0);
    GAME_OBJECT* threat = Add(kWalker, 2, 6, 6);
    const int away = GetDirectionToObject(*unit, *threat) ^ 4;
    // The cells the rule draws: off-map draws are drawn again without counting.
    RANDOM_STATE = 99;
    std::vector<std::pair<int32_t, int32_t>> on_map;
    for (int draw = 0; draw < kFleeMaxDraws && on_map.size() < kFleeTries; ++draw) {
        const int32_t x = SimRandom(10, -10), y = SimRandom(10, -10);
        // Only the lower bounds need checking: from the corner a draw reaches 10 at most, far
        // inside the map's 64 cells.
        if (x >= 0 && y >= 0) on_map.emplace_back(x, y);
    }
    ASSERT_EQ(on_map.size(), static_cast<size_t>(kFleeTries));
    // Confirms the setup: a cell in the away direction would make the handler stop early and pick
    // that one instead.
    for (const auto& [x, y] : on_map) ASSERT_NE(GetDirectionToCell(*unit, x, y), away);
    RANDOM_STATE = 99;
    QUEUED_COMMAND flee = Command(11, -1, -1, threat);
    EXPECT_EQ(StartFlee(*unit, &flee), 0);
    EXPECT_EQ(flee.x, on_map.back().first);
    EXPECT_EQ(flee.y, on_map.back().second);
}

// With no rows or columns every draw is off the map and none counts as a try, so only the draw
// limit ends the search. The unit's own cell becomes the goal. Comparing the random state catches
// one draw too many or too few, which would shift every later random number.
TEST_F(MoveActions, FleeWithoutAMapStopsAfterItsDraws) {
    GetActionMoveHooks().mapSize = [](int32_t, int32_t& rows, int32_t& columns) { rows = columns = 0; };
    GAME_OBJECT* unit = Add(kWalker, 1, 7, 8);
    GAME_OBJECT* threat = Add(kWalker, 2, 9, 8);
    RANDOM_STATE = 5;
    for (int i = 0; i < 2 * kFleeMaxDraws; ++i) SimRandom(10, -10);
    const auto after = RANDOM_STATE;
    RANDOM_STATE = 5;
    QUEUED_COMMAND flee = Command(11, -1, -1, threat);
    EXPECT_EQ(StartFlee(*unit, &flee), 0);
    EXPECT_EQ(RANDOM_STATE, after) << "two draws a try, 64 tries";
    EXPECT_EQ(flee.x, 7);
    EXPECT_EQ(flee.y, 8);
}

// The site is 2 by 2 at 20,20, so it covers 20 to 21 both ways, and 22,19 is a cell just outside
// its corner. That is the one cell the placement hook may allow; all others are refused, so the
// variable answer alone decides the outcome.
TEST_F(MoveActions, StepAsideLeavesTheSiteOrWaitsForTheUnitInTheWay) {
    GAME_OBJECT* unit = Add(kWalker, 1, 20, 20);
    GAME_OBJECT* other = Add(kWalker, 1, 23, 20);
    std::vector<GAME_OBJECT*> on_site = {unit};
    GetActionMoveHooks().objectAt = [&](int32_t, int32_t x, int32_t y) -> GAME_OBJECT* {
        for (GAME_OBJECT* o : on_site)
            if (o->cellX == x && o->cellY == y) return o;
        return nullptr;
    };
    int32_t answer = kPlaceAllowed;
    GetActionMoveHooks().placementAt = [&](const GAME_OBJECT&, int32_t x, int32_t y, GAME_OBJECT*& blocker) {
        blocker = answer == kPlaceMustMove ? other : nullptr;
        return x == 22 && y == 19 ? answer : kPlaceRefused;
    };
    QUEUED_COMMAND aside = Command(9, 20, 20);
    aside.type_index = kSite;

    EXPECT_EQ(TickStepAside(*unit, &aside), 1);
    EXPECT_EQ(unit->waitTicks, 5);
    ASSERT_EQ(unit->queueCount, 1);
    EXPECT_EQ(unit->queue[0].code, 2) << "walks off to the free cell";
    EXPECT_EQ(unit->queue[0].x, 22);
    EXPECT_EQ(unit->queue[0].y, 19);

    answer = kPlaceMustMove;
    EXPECT_EQ(TickStepAside(*unit, &aside), 1);
    // The unit blocking the free cell is stored as the command's target, and the answer stays 1 so
    // that the step is tried again.
    EXPECT_EQ(aside.target, other);

    answer = kPlaceRefused;
    EXPECT_EQ(TickStepAside(*unit, &aside), 3);

    // With nobody left on the site the handler finishes before it looks for a free cell, although
    // placement is still refused.
    on_site.clear();
    EXPECT_EQ(TickStepAside(*unit, &aside), 0) << "the site is clear";
    aside.type_index = 4000;
    EXPECT_EQ(TickStepAside(*unit, &aside), 3) << "no such site type";
}

TEST_F(MoveActions, BoardAndDisembark) {
    GAME_OBJECT* carrier = Add(kCarrier, 1, 10, 10);
    GAME_OBJECT* unit = Add(kWalker, 1, 11, 10);
    GAME_OBJECT* second = Add(kWalker, 1, 11, 11);
    types_.types[kWalker].optA5.Fill(2);
    QUEUED_COMMAND board = Command(28, -1, -1, carrier);
    EXPECT_EQ(TickBoard(*unit, &board), 0);
    EXPECT_EQ(unit->parent, carrier);
    EXPECT_EQ(carrier->carriedLoad, 2);
    QUEUED_COMMAND full = Command(28, -1, -1, carrier);
    EXPECT_EQ(TickBoard(*second, &full), 3) << "no room";
    EXPECT_EQ(second->parent, nullptr);
    QUEUED_COMMAND none = Command(28);
    EXPECT_EQ(TickBoard(*second, &none), 3);

    // Pretends that an unload was asked for, to show that a failed exit withdraws the request
    // while the passenger stays aboard.
    carrier->passengerRelease = 1;
    GetCarryingServices().canStandAt = [](const GAME_OBJECT&, int32_t, int32_t, int32_t) { return false; };
    EXPECT_EQ(TickDisembark(*unit, &unit->command), 3);
    EXPECT_EQ(carrier->passengerRelease, 0) << "the unload request is dropped";
    EXPECT_EQ(unit->parent, carrier);
    GetCarryingServices().canStandAt = [](const GAME_OBJECT&, int32_t, int32_t x, int32_t y) {
        // Only the cell diagonal to the carrier's 10,10 can be stood on, so the passenger must end
        // up exactly there.
        return x == 9 && y == 9;
    };
    EXPECT_EQ(TickDisembark(*unit, &unit->command), 0);
    EXPECT_EQ(unit->parent, nullptr);
    EXPECT_EQ(unit->cellX, 9);
    EXPECT_EQ(carrier->carriedLoad, 0);
}

TEST_F(MoveActions, TheHatchOpensThenThePassengersMayLeave) {
    GAME_OBJECT* carrier = Add(kCarrier, 1, 10, 10);
    carrier->command.code = 31;
    carrier->tickHandler = 31;
    EXPECT_EQ(CurrentTickHandler(*carrier)(carrier, &carrier->command), 1);
    EXPECT_EQ(carrier->passengerRelease, 0);
    // The handler is looked up again for the second call because the first one switched the object
    // to the phase with the doors open. Calling the first handler twice would not reach the
    // release.
    EXPECT_EQ(CurrentTickHandler(*carrier)(carrier, &carrier->command), 0);
    EXPECT_EQ(carrier->passengerRelease, 1);
}

// A target's cell takes precedence over the coordinates of the command. A rally point on the
// building itself, by target or by cell, is stored as 0xFFFF in both coordinates, which means
// there is none.
TEST_F(MoveActions, RallyPoint) {
    GAME_OBJECT* hall = Add(kCarrier, 1, 10, 10);
    GAME_OBJECT* flag = Add(kWalker, 1, 17, 18);
    GetActionTransportHooks().resourceKindAt = [](int32_t, int32_t x, int32_t) { return x == 40 ? 32 : x == 41 ? 5 : 0; };
    struct Case {
        QUEUED_COMMAND command;
        int32_t x, y;
        uint16_t kind;
    };
    const Case cases[] = {
        {Command(38, 25, 26), 25, 26, 0},
        {Command(38, 40, 3), 40, 3, 32},           // at a stone
        {Command(38, 41, 3), 41, 3, 0},            // not a resource kind
        {Command(38, 1, 1, flag), 17, 18, 0},      // the target object's cell
        {Command(38, 25, 26, hall), 0xFFFF, 0xFFFF, 0},  // itself: no rally point
        {Command(38, 10, 10), 0xFFFF, 0xFFFF, 0},  // its own cell
    };
    for (const Case& c : cases) {
        QUEUED_COMMAND command = c.command;
        // patrolAX receives the resource kind found at the rally cell. The 99 makes sure that a 0
        // below was written and not just left over.
        hall->patrolAX = 99;
        EXPECT_EQ(TickSetRallyPoint(*hall, &command), 0);
        EXPECT_EQ(hall->rallyX, c.x) << c.command.x;
        EXPECT_EQ(hall->rallyY, c.y) << c.command.x;
        EXPECT_EQ(hall->patrolAX, c.kind) << c.command.x;
    }
}

// A missing target or one of another type ends the command with 3. Linking both ways makes each
// object the other's partner, and unlinking points both back at themselves.
TEST_F(MoveActions, LinksNeedATargetOfTheSameType) {
    GAME_OBJECT* a = Add(kWalker, 1, 10, 10);
    GAME_OBJECT* b = Add(kWalker, 1, 12, 10);
    GAME_OBJECT* c = Add(kCarrier, 1, 14, 10);
    QUEUED_COMMAND none = Command(33);
    EXPECT_EQ(TickLinkTo(*a, &none), 3);
    QUEUED_COMMAND other = Command(33, -1, -1, c);
    EXPECT_EQ(TickLinkTo(*a, &other), 3);
    QUEUED_COMMAND both = Command(35, -1, -1, b);
    EXPECT_EQ(TickLinkBoth(*a, &both), 0);
    EXPECT_EQ(a->partner, b);
    EXPECT_EQ(b->partner, a);
    EXPECT_EQ(TickUnlinkBoth(*a, &both), 0);
    EXPECT_EQ(a->partner, a);
    EXPECT_EQ(b->partner, b);
}

TEST_F(MoveActions, APickUpCallsTheTargetAboard) {
    GAME_OBJECT* carrier = Add(kCarrier, 1, 10, 10);
    GAME_OBJECT* unit = Add(kWalker, 1, 15, 10);
    QUEUED_COMMAND pick = Command(30, -1, -1, unit);
    EXPECT_EQ(TickPickUp(*carrier, &pick), 0);
    ASSERT_EQ(unit->queueCount, 1);
    EXPECT_EQ(unit->queue[0].code, 28);
    EXPECT_EQ(unit->queue[0].target, carrier);
    // A computer player's transport of another command sends a boarding unit back to standing.
    GetActionTransportHooks().isComputerPlayer = [](int32_t) { return true; };
    carrier->aiCommand = 5;
    // Nothing has started the boarding order issued above, so the running command is set by hand
    // to make the unit count as boarding.
    unit->commandCode = 28;
    EXPECT_EQ(TickPickUp(*carrier, &pick), 0);
    ASSERT_EQ(unit->queueCount, 1);
    EXPECT_EQ(unit->queue[0].code, 3);
}

// With the session's own services a passenger leaves the map's cells when it boards and takes a
// free walkable cell by the exit when it leaves.
TEST_F(MoveActions, APassengerLeavesThroughTheExitOntoTheMap) {
    ResetCarryingServices();
    GetCellQueryHooks().describe_type = [](int32_t) {
        PLACEMENT_TYPE t;
        t.move_class = 4;
        return t;
    };
    MapGrid map(32, 32);
    ASSERT_FALSE(map.IsEmpty());
    // The real services work on the global map list, so the local map takes slot 0 for the length
    // of the test and the old entry is put back at the end.
    MapGrid* saved_map = LoadedMaps[0];
    const int32_t saved_count = LoadedMapCount;
    LoadedMaps[0] = &map;
    LoadedMapCount = 1;
    GAME_OBJECT* carrier = Add(kCarrier, 1, 10, 10);
    GAME_OBJECT* unit = Add(kWalker, 1, 5, 5);
    // An occupied cell keeps its occupant's pool slot number in amount, so the flag and the number
    // are checked together.
    const int32_t number = GetPool(kPoolMain)->SlotOf(unit);
    GetCarryingServices().enterMap(*unit);
    EXPECT_NE(map.Cell(5, 5).flags & kCellOccupied, 0);
    EXPECT_EQ(map.Cell(5, 5).amount, number);

    BoardCarrier(*unit, *carrier);
    EXPECT_EQ(map.Cell(5, 5).flags & kCellOccupied, 0) << "off the map while carried";
    EXPECT_FALSE(LeaveCarrier(*unit, false)) << "nothing walkable by the exit";
    EXPECT_EQ(unit->parent, carrier);
    // 11,9 touches the carrier's cell and 12,12 lies two cells away. The first passenger takes the
    // nearer one, which occupies it and leaves the farther one to the second.
    map.Cell(11, 9).flags |= kCellWalkable;
    map.Cell(12, 12).flags |= kCellWalkable;
    ASSERT_TRUE(LeaveCarrier(*unit, false));
    EXPECT_EQ(unit->cellX, 11);
    EXPECT_EQ(unit->cellY, 9);
    EXPECT_NE(map.Cell(11, 9).flags & kCellOccupied, 0);
    EXPECT_EQ(map.Cell(11, 9).amount, number);

    // The occupied cell no longer takes the next passenger.
    GAME_OBJECT* second = Add(kWalker, 1, 6, 6);
    BoardCarrier(*second, *carrier);
    ASSERT_TRUE(LeaveCarrier(*second, false));
    EXPECT_EQ(second->cellX, 12);
    EXPECT_EQ(second->cellY, 12);

    LoadedMaps[0] = saved_map;
    LoadedMapCount = saved_count;
    ResetCellQueryHooks();
}

// The near target, one cell away, gives its own height of 30 as the aim. The far one, ten cells
// away, is ignored in favour of cruiseHeight, and without either the aim is the ground.
TEST_F(MoveActions, MatchHeightAimsAtTheTargetTheCarrierOrTheGround) {
    GetActionTransportHooks().playHeightAnimation = [](GAME_OBJECT&, bool, bool) { return false; };
    GetActionTransportHooks().keepsHeight = [](const OBJECT_TYPE&) { return true; };
    GetActionTransportHooks().heightStep = 4;
    GAME_OBJECT* flyer = Add(kWalker, 1, 10, 10);
    GAME_OBJECT* near = Add(kWalker, 1, 11, 10);
    GAME_OBJECT* far = Add(kWalker, 1, 20, 10);
    near->height = far->height = 30;
    struct Case {
        GAME_OBJECT* target;
        uint16_t cruise;
        int32_t aim;
    };
    const Case cases[] = {{near, 0, 30}, {far, 6, 6}, {nullptr, 0, 0}};
    for (const Case& c : cases) {
        flyer->height = 20;
        flyer->cruiseHeight = c.cruise;
        QUEUED_COMMAND command = Command(37, -1, -1, c.target);
        // Counts the calls answered with 1. At 4 a tick, 20 to 30 goes 24, 28, 30 in three ticks
        // with a shortened last step, and (10 + 3) / 4 is also 3. The limit of 100 keeps a height
        // that never settles from hanging the test.
        int ticks = 0;
        while (TickMatchHeight(*flyer, &command) == 1 && ticks < 100) ++ticks;
        EXPECT_EQ(flyer->height, c.aim) << c.aim;
        EXPECT_EQ(ticks, (std::abs(c.aim - 20) + 3) / 4) << c.aim;
    }
    // While turns are held nothing moves.
    flyer->height = 20;
    HOLD_TURN = true;
    QUEUED_COMMAND ground = Command(37);
    EXPECT_EQ(TickMatchHeight(*flyer, &ground), 1);
    EXPECT_EQ(flyer->height, 20);
}

}  // namespace
