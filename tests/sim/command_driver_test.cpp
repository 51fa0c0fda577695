/*
 * Drives one object's command queue tick by tick through RunCommands and checks when an action
 * runs, waits, walks, changes its target or is dropped. The fixture puts small counting functions
 * into the global handler tables and driver hooks, so a test sees what the driver called from the
 * shared counts. The last entry of a queue is the running command. ANIMATION_CHANGED is how a
 * handler or hook tells the driver that the tick is used up. Later tests cover command lookup,
 * pending production time, loading a transport and the search for a free neighbouring cell.
 */
#include "sim/command_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/handler_tables.h"
#include "data/object_type.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/targets.h"

namespace {

// The tests use the same numbers to index the action handler tables, so a command code and its
// action number have to agree here.
constexpr int32_t kMoveCode = 2, kStandCode = 3, kAttackCode = 4, kBuildCode = 9;

struct Counters {
    int ticks = 0;
    int attack_ticks = 0;
    int retargets = 0;
    int routes = 0;
    int detours = 0;
};
// Global because the handlers are plain functions and cannot capture the fixture. The constructor
// resets it, and tests that loop over cases reset it again for each case.
Counters counts;
GAME_OBJECT* new_target = nullptr;

// Returns without touching ANIMATION_CHANGED, so the driver sees a finished action that has not
// used the tick and goes on to another round.
int CountingTick(GAME_OBJECT*, QUEUED_COMMAND*) {
    ++counts.ticks;
    return 0;
}
// Plays its animation: the tick is used up.
int AttackTick(GAME_OBJECT*, QUEUED_COMMAND*) {
    ++counts.attack_ticks;
    ANIMATION_CHANGED = true;
    return 1;
}
// Aims the action at its target from three cells.
int ChecksOnStart(GAME_OBJECT* object, QUEUED_COMMAND*) {
    // With the checks on, the driver looks at the target and the distance before it calls the tick
    // handler. The 3 is the range that the tests below reckon with.
    object->targetChecksOn = 1;
    object->trajectoryFlags = 3;
    return 0;
}
// Changes the copy it is handed, and the driver carries that back into the queue. The target and
// its creation tick are set together so that they describe the same object. The answer 0 means no
// new target was found.
int NewTargetRetarget(GAME_OBJECT*, QUEUED_COMMAND* copy) {
    ++counts.retargets;
    if (new_target == nullptr) return 0;
    copy->target = new_target;
    copy->targetTick = new_target->creationTick;
    return 1;
}

class CommandDriver : public ::testing::Test {
protected:
    CommandDriver() {
        InitCommandInfoTable(nullptr);
        LayOutGameHandlers(GAME_HANDLER_SET{});
        // The resets come before the hooks are installed further down, since they would otherwise
        // wipe them out.
        ResetCommandQueueServices();
        ResetCommandDriverHooks();
        counts = Counters{};
        new_target = nullptr;
        GAME_CONFIG.freePayment = true;
        PLAYERS[0].state = kPlayerPlaying;
        types_.types.resize(2);
        types_.typeCount = 2;
        types_.types[0].kind = kObjectUnit;
        types_.types[0].moveClass = 4;
        types_.types[1].kind = kObjectBuilding;
        types_.types[1].footprintWidth = 2;
        types_.types[1].footprintHeight = 2;
        // The creation hooks are global, so the old type list is kept and put back by the
        // destructor before types_ goes away.
        saved_types_ = GetObjectCreationHooks().types;
        GetObjectCreationHooks().types = &types_;
        SetTargetTypes(&types_);
        // A step starts the move animation.
        GetCommandDriverHooks().advanceRoute = [](GAME_OBJECT&) {
            ++counts.routes;
            ANIMATION_CHANGED = true;
            return false;
        };
        // Captures the fixture, so the destructor has to reset the hooks before this object is
        // gone.
        GetCommandDriverHooks().issueDetourMove = [this](GAME_OBJECT&) {
            ++counts.detours;
            return detour_answer;
        };
        for (GAME_OBJECT* o : {&unit_, &target_, &other_}) {
            o->type = &types_.types[0];
            o->inUse = 1;
            o->creationTick = 1;
        }
        // The unit is the one object here that receives orders, so it alone needs a queue.
        unit_.queue.reset(new QUEUED_COMMAND[kObjectQueueCapacity]);
        target_.cellX = 10;
        other_.cellX = 20;
    }
    ~CommandDriver() override {
        GetObjectCreationHooks().types = saved_types_;
        SetTargetTypes(nullptr);
        ResetCommandQueueServices();
        ResetCommandDriverHooks();
        LayOutGameHandlers(GAME_HANDLER_SET{});
        GAME_CONFIG.freePayment = false;
    }
    void Give(int32_t code, GAME_OBJECT* target = nullptr, int32_t x = -1, int32_t y = -1,
              uint16_t type = kNoTypeIndex) {
        QUEUED_COMMAND command;
        command.code = code;
        command.target = target;
        command.x = x;
        command.y = y;
        command.type_index = type;
        IssueCommand(kIssueReplace, kOriginPlayer, unit_, command, kNoAbilityItem);
    }
    // The queue works as a stack: the running command is the last entry. An empty queue gives -1,
    // which matches none of the codes used here.
    int32_t TopCode() const { return unit_.queueCount > 0 ? unit_.queue[unit_.queueCount - 1].code : -1; }

    OBJECT_TYPE_LIST types_;
    const OBJECT_TYPE_LIST* saved_types_ = nullptr;
    GAME_OBJECT unit_, target_, other_;
    int detour_answer = 0;
};

TEST_F(CommandDriver, SixRoundsWithoutUsingTheTickDropTheCommandAndWait25) {
    // A stand action that finishes at once without an animation: each round pops it and the
    // refill starts it again.
    ActionTickHandlers[3] = CountingTick;
    Give(kStandCode);
    RunCommands(unit_);
    // All the rounds happen inside one call of RunCommands, so a single tick is enough to give up
    // on the command.
    EXPECT_EQ(counts.ticks, kDriverRounds);
    EXPECT_EQ(unit_.waitTicks, kDroppedCommandWait - 1);  // the seventh round already waited once
    // The first call already used one of the 25 waits, so 24 more bring the count to 0 without
    // calling the handler. The call after that starts another full set of rounds.
    for (int tick = 1; tick < kDroppedCommandWait; ++tick) RunCommands(unit_);
    EXPECT_EQ(unit_.waitTicks, 0);
    EXPECT_EQ(counts.ticks, kDriverRounds);
    RunCommands(unit_);
    EXPECT_EQ(counts.ticks, 2 * kDriverRounds);
}

// A missing handler is not the same as one that returns 0: the command stays on the queue with its
// coordinates, and no wait is set.
TEST_F(CommandDriver, ActionWithoutTickHandlerHoldsTheCommand) {
    ActionTickHandlers[kMoveCode] = nullptr;
    Give(kMoveCode, nullptr, 7, 9);
    RunCommands(unit_);
    RunCommands(unit_);
    ASSERT_EQ(unit_.queueCount, 1);
    EXPECT_EQ(TopCode(), kMoveCode);
    EXPECT_EQ(unit_.queue[0].x, 7);
    EXPECT_EQ(unit_.waitTicks, 0);
}

TEST_F(CommandDriver, EachWaitCountTakesExactlyOneTick) {
    ActionTickHandlers[3] = AttackTick;
    Give(kStandCode);
    unit_.waitTicks = 3;
    for (int tick = 0; tick < 3; ++tick) {
        // Cleared before each call, so that finding it set afterwards proves the wait itself used
        // the tick. The count goes 2, 1, 0, and the action first runs on the fourth call.
        ANIMATION_CHANGED = false;
        RunCommands(unit_);
        EXPECT_TRUE(ANIMATION_CHANGED);
        EXPECT_EQ(unit_.waitTicks, 2 - tick);
        EXPECT_EQ(counts.attack_ticks, 0);
    }
    RunCommands(unit_);
    EXPECT_GT(counts.attack_ticks, 0);
}

TEST_F(CommandDriver, DyingTargetEndsTheCommandOnTheSameTickWithoutRetargetHandler) {
    ActionStartHandlers[kAttackCode] = ChecksOnStart;
    ActionTickHandlers[kAttackCode] = AttackTick;
    Give(kAttackCode, &target_);
    RunCommands(unit_);  // walks: the target is ten cells away
    EXPECT_EQ(TopCode(), kAttackCode);
    EXPECT_GT(counts.routes, 0);
    // Killed: off the map and dying.
    target_.hidden = 1;
    target_.dyingTicks = 200;
    RunCommands(unit_);
    // The attack is removed and the stand command takes its place within the same call. The attack
    // handler was not reached, as the target had stayed out of range.
    EXPECT_EQ(TopCode(), kStandCode);
    EXPECT_EQ(counts.attack_ticks, 0);
}

TEST_F(CommandDriver, RetargetHandlerReplacesTheTargetAndKeepsTheWait) {
    ActionStartHandlers[kAttackCode] = ChecksOnStart;
    ActionTickHandlers[kAttackCode] = AttackTick;
    ActionRetargetHandlers[kAttackCode] = NewTargetRetarget;
    Give(kAttackCode, &target_);
    RunCommands(unit_);
    new_target = &other_;
    target_.hidden = 1;
    // The object refers to its handler by index in the handler table, not by pointer, so the
    // function has to be in the table before its index can be looked up.
    unit_.retargetHandler = FindHandlerIndex(HandlerKind::Retarget, NewTargetRetarget);
    RunCommands(unit_);
    EXPECT_EQ(counts.retargets, 1);
    ASSERT_EQ(TopCode(), kAttackCode);
    EXPECT_EQ(unit_.queue[unit_.queueCount - 1].target, &other_);
    // The new target must show up both in the queue entry and in the object's own copy of the
    // running command, or the two would disagree on the next tick.
    EXPECT_EQ(unit_.command.target, &other_);
}

TEST_F(CommandDriver, BuildingSiteNeedsExactlyOneCellNotTheRange) {
    // The site is 2 x 2 at (10, 0); the action range is 3.
    ActionStartHandlers[kBuildCode] = ChecksOnStart;
    ActionTickHandlers[kBuildCode] = AttackTick;
    CommandInfoTable[kBuildCode].actions = {kBuildCode};
    struct Case {
        int16_t x;
        bool ticks;
    };
    // The site covers columns 10 and 11. From 9 or 12 the nearest column is one cell away and the
    // action runs. From 8 or 13 it is two away and from 7 three, which the range of 3 would allow,
    // yet the unit has to walk.
    for (const Case c : {Case{9, true}, Case{8, false}, Case{7, false}, Case{12, true}, Case{13, false}}) {
        counts = Counters{};
        unit_.cellX = c.x;
        // A wait left over from the case before would use up the tick, and neither counter would
        // move.
        unit_.waitTicks = 0;
        Give(kBuildCode, nullptr, 10, 0, 1);
        RunCommands(unit_);
        EXPECT_EQ(counts.attack_ticks > 0, c.ticks) << "x " << c.x;
        EXPECT_EQ(counts.routes > 0, !c.ticks) << "x " << c.x;
    }
}

TEST_F(CommandDriver, StuckAbove480CallsTheDetour) {
    ActionStartHandlers[kMoveCode] = ChecksOnStart;
    ActionTickHandlers[kMoveCode] = AttackTick;
    struct Case {
        uint16_t stuck;
        int answer;
        int detours;
        uint16_t after;
    };
    // 480 is still tolerated and 481 calls the detour hook. The answers 1 and 2 both clear the
    // count, while 0 sets it back to 440, so 41 more stuck ticks are needed before the hook is
    // asked again.
    for (const Case c : {Case{480, 1, 0, 480}, Case{481, 1, 1, 0}, Case{481, 2, 1, 0}, Case{481, 0, 1, 440}}) {
        counts = Counters{};
        detour_answer = c.answer;
        Give(kMoveCode, nullptr, 30, 0);
        unit_.queueChanged = 0;
        // The command is started by hand with queueChanged cleared, and the stuck count is set
        // after that, so that RunCommands works with the value from the case.
        StartTopCommand(unit_);
        unit_.stuckTicks = c.stuck;
        RunCommands(unit_);
        EXPECT_EQ(counts.detours, c.detours) << c.stuck << " " << c.answer;
        EXPECT_EQ(unit_.stuckTicks, c.after) << c.stuck << " " << c.answer;
    }
}

TEST_F(CommandDriver, CommandDescriptorsOnlyForCodes0To50) {
    EXPECT_EQ(FindCommandInfo(0), &CommandInfoTable[0]);
    EXPECT_EQ(FindCommandInfo(50), &CommandInfoTable[50]);
    // The last value is the smallest 32-bit integer, written as a subtraction because 2147483648
    // does not fit in an int.
    for (int32_t code : {-1, 51, 200, 255, -2147483647 - 1}) EXPECT_EQ(FindCommandInfo(code), nullptr) << code;
}

TEST_F(CommandDriver, PendingProductionCountsTheRunningRestAndEveryOtherOnce) {
    GetCommandDriverHooks().productionTime = [](uint16_t type, int) { return type == 0 ? 10 : 20; };
    GetCommandDriverHooks().productionProgress = [](const GAME_OBJECT&) { return 4; };
    QUEUED_COMMAND produce;
    produce.code = 1;
    produce.type_index = 0;
    QUEUED_COMMAND move;
    move.code = kMoveCode;
    unit_.queue[0] = produce;  // the bottom entry counts too
    unit_.queue[0].type_index = 1;
    unit_.queue[1] = move;
    unit_.queue[2] = produce;
    unit_.queueCount = 3;
    // The running command equals the top entry, which marks that production as started, so its
    // progress of 4 is taken off.
    unit_.command = unit_.queue[2];
    // Running: 10 - 4 left of the top one, plus 20 for entry 0.
    EXPECT_EQ(GetPendingProductionTime(unit_), 6 + 20);
    // Not started yet: every production entry in full.
    unit_.command.code = kMoveCode;
    EXPECT_EQ(GetPendingProductionTime(unit_), 10 + 20);
    // Nothing queued, nothing pending.
    unit_.queueCount = 0;
    EXPECT_EQ(GetPendingProductionTime(unit_), 0);
}

TEST_F(CommandDriver, FillTransportOrdersUpToTheFreePlaces) {
    CreateObjectPools(true);
    OBJECT_POOL& pool = *GetPool(kPoolMain);
    // Everyone may be carried, so whoever stays behind was turned away by one of the other rules.
    GetCommandDriverHooks().canCarry = [](const GAME_OBJECT&, const GAME_OBJECT&) { return true; };
    GetCommandDriverHooks().routeArea = [](const GAME_OBJECT& o) { return o.cellY < 50 ? 1 : 2; };
    pool.count = 8;
    for (int32_t slot = 1; slot < 8; ++slot) {
        GAME_OBJECT& o = pool[slot];
        o.type = &types_.types[0];
        o.inUse = 1;
        o.queue.reset(new QUEUED_COMMAND[kObjectQueueCapacity]);
        o.queueCount = 1;
        o.queue[0] = DefaultCommand;
    }
    GAME_OBJECT& transport = pool[1];
    // Each of the slots 2 to 5 breaks exactly one rule, which leaves 6 and 7 for the two places.
    pool[2].owner = 3;                   // another owner
    pool[3].queue[0].code = 28;          // already boarding
    pool[4].cellY = 60;                  // another route area
    pool[5].dyingTicks = 10;             // dying
    FillTransportFromBase(transport, 2);
    int ordered = 0;
    for (int32_t slot = 2; slot < 8; ++slot) {
        const GAME_OBJECT& o = pool[slot];
        // The target is compared as well, because slot 3 has code 28 from the start but does not
        // point at this transport.
        const bool boards = o.queue[o.queueCount - 1].code == 28 && o.queue[o.queueCount - 1].target == &transport;
        ordered += boards;
        EXPECT_EQ(boards, slot == 6 || slot == 7) << slot;
    }
    EXPECT_EQ(ordered, 2);
    // The transport lies in the same pool as its passengers and must not be ordered to board
    // itself.
    EXPECT_EQ(transport.queue[0].code, kStandCode);
    FreeObjectPools();
}

// Puts a 16 x 16 map in the first slot of the global map table and restores the old entry before
// map_ is destroyed. At (5, 5) the unit has all eight neighbours on the map.
class Neighbours : public CommandDriver {
protected:
    Neighbours() : map_(16, 16) {
        saved_count_ = LoadedMapCount;
        saved_map_ = LoadedMaps[0];
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        unit_.cellX = 5;
        unit_.cellY = 5;
    }
    ~Neighbours() override {
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_count_;
    }
    MapGrid map_;
    MapGrid* saved_map_ = nullptr;
    int32_t saved_count_ = 0;
};

TEST_F(Neighbours, TriedInTheFixedOrder) {
    // The four straight steps come before the four diagonal ones.
    const int8_t expected[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(kNeighbourSteps[i][0], expected[i][0]) << i;
        EXPECT_EQ(kNeighbourSteps[i][1], expected[i][1]) << i;
    }
}

TEST_F(Neighbours, AnyOneFreeNeighbourIsEnough) {
    // The cells of the new map have no flags yet, so none of them can be entered.
    EXPECT_FALSE(HasFreeNeighbour(unit_));
    for (const auto& step : kNeighbourSteps) {
        MAP_CELL& cell = map_.Cell(5 + step[0], 5 + step[1]);
        cell.flags = kCellWalkable;
        EXPECT_TRUE(HasFreeNeighbour(unit_));
        // Another object standing there takes it.
        cell.flags = kCellWalkable | kCellOccupied;
        cell.amount = 77;
        EXPECT_FALSE(HasFreeNeighbour(unit_));
        // Cleared again so that each round tests a single neighbour on its own.
        cell.flags = 0;
    }
    // Off the map there is nothing free; a flyer always has room.
    unit_.cellX = 0;
    // From (0, 5) this cell is one step down. A reserved cell counts as free here, even without
    // the walkable flag.
    map_.Cell(0, 6).flags = kCellReserved;
    EXPECT_TRUE(HasFreeNeighbour(unit_));
    map_.Cell(0, 6).flags = 0;
    // Column 15 is where a step to x = -1 would land if it wrapped round the map's width, so this
    // walkable cell must not count as a neighbour.
    map_.Cell(15, 5).flags = kCellWalkable;
    EXPECT_FALSE(HasFreeNeighbour(unit_));
    types_.types[0].moveClass = 8;
    EXPECT_TRUE(HasFreeNeighbour(unit_));
}

}  // namespace
