/*
 * Checks the four global tables that map action codes to start, check, retarget and tick handlers,
 * and the numbers that stand for handlers in a saved game. Rows are compared as function pointers;
 * then the lookups from handler to index and back are run against each other. A handler in a table
 * is numbered by the first action code that holds it, while an object's current tick handler is
 * numbered by its place in a separate list, which also covers later phases of an action. Each test
 * starts with the tables freshly installed.
 */
#include "sim/action_table.h"
#include "sim/gathering.h"
#include "sim/tool_use.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/actions_move.h"
#include "sim/actions_produce.h"
#include "sim/actions_transport.h"

namespace {

class ActionTable : public ::testing::Test {
protected:
    ActionTable() { InstallActionTable(); }
    // The tables outlive the fixture, so an empty set is laid out to keep later tests from
    // inheriting these rows.
    ~ActionTable() override { LayOutGameHandlers(GAME_HANDLER_SET{}); }
};

constexpr ActionHandler kNone = nullptr;
// TableHandler<&F> gives a distinct function for each F, so comparing pointers is enough to tell
// which handler a row holds.
const ActionHandler kTargets = TableHandler<&EnableTargetChecks>;
const ActionHandler kUse = TableHandler<&TickUseAction>;
const ActionHandler kHatch = TableHandler<&TickOpenHatch>;
const ActionHandler kNextCell = TableHandler<&FindNextResourceCell>;

TEST_F(ActionTable, EveryRowHoldsItsHandlers) {
    struct Row {
        int code;
        ActionHandler start, check, retarget, tick;
    };
    // Codes 0 to 41 are spelled out one by one. Null entries are compared too, so a handler that
    // turns up where none belongs fails the test just like a missing one; codes 10, 24, 27, 39 and
    // 40 have no handler of any kind.
    const Row rows[] = {
        {0, kNone, kNone, kNone, TickProductionQueue},
        {1, StartProduction, kNone, kNone, TickProduction},
        {2, kTargets, AlwaysRetargetCheck, kNone, ReturnZero},
        {3, kNone, AlwaysDoneCheck, kNone, TableHandler<&TickIdle>},
        {4, TableHandler<&StartAttack>, kNone, kNone, kUse},
        {5, kTargets, TableHandler<&CheckCellTarget>, kNone, ReturnZero},
        {6, TableHandler<&StartMagicTransfer>, TableHandler<&CheckMagicTransfer>, kNone, kUse},
        {7, TableHandler<&StartRepair>, TableHandler<&CheckRepair>, kNone, kUse},
        {8, TableHandler<&StartGather>, TableHandler<&CheckGather>, kNextCell, kUse},
        {9, kNone, kNone, kNone, TableHandler<&TickStepAside>},
        {10, kNone, kNone, kNone, kNone},
        {11, TableHandler<&StartFlee>, kNone, kNone, ReturnZero},
        {12, TableHandler<&StartHeal>, TableHandler<&CheckHeal>, kNone, kUse},
        {13, kNone, kNone, kNone, TickTransform},
        {14, TableHandler<&StartDelivery>, TableHandler<&CheckDelivery>, TableHandler<&FindDeliveryStore>, kUse},
        {15, kNone, kNone, kNone, TableHandler<&TickFindStore>},
        {16, TableHandler<&StartResourceSearch>, TableHandler<&CheckNearerResource>, kNextCell, ReturnZero},
        {17, TableHandler<&StartResourceWait>, kNone, kNone, TableHandler<&TickResourceWait>},
        {18, kNone, kNone, kNone, TableHandler<&TickPatrolSetup>},
        {19, TableHandler<&StartPatrolLeg>, kNone, TableHandler<&ReversePatrol>, ReturnZero},
        {20, TableHandler<&EndPatrolLeg>, kNone, kNone, kNone},
        {21, kNone, kNone, kNone, TableHandler<&TickHoldPosition>},
        {22, kTargets, kNone, kNone, TickTransform},
        {23, kTargets, kNone, kNone, TickTransform2},
        {24, kNone, kNone, kNone, kNone},
        {25, kNone, kNone, kNone, TickUnmask},
        {26, kNone, kNone, kNone, TickMask},
        {27, kNone, kNone, kNone, kNone},
        {28, kTargets, kNone, kNone, TableHandler<&TickBoard>},
        {29, kNone, kNone, kNone, TableHandler<&TickDisembark>},
        {30, kTargets, kNone, kNone, TableHandler<&TickPickUp>},
        {31, kTargets, kNone, kNone, kHatch},
        {32, kNone, kNone, kNone, kHatch},
        {33, kNone, kNone, kNone, TableHandler<&TickLinkTo>},
        {34, kNone, kNone, kNone, TableHandler<&TickUnlink>},
        {35, kNone, kNone, kNone, TableHandler<&TickLinkBoth>},
        {36, kNone, kNone, kNone, TableHandler<&TickUnlinkBoth>},
        {37, kNone, kNone, kNone, TableHandler<&TickMatchHeight>},
        {38, kNone, kNone, kNone, TableHandler<&TickSetRallyPoint>},
        {39, kNone, kNone, kNone, kNone},
        {40, kNone, kNone, kNone, kNone},
        {41, kNone, kNone, kNone, TickTransform2},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ActionStartHandlers[r.code], r.start) << "start of " << r.code;
        EXPECT_EQ(ActionCheckHandlers[r.code], r.check) << "check of " << r.code;
        EXPECT_EQ(ActionRetargetHandlers[r.code], r.retarget) << "retarget of " << r.code;
        EXPECT_EQ(ActionTickHandlers[r.code], r.tick) << "tick of " << r.code;
    }
    // The last nine codes share one row: the same start handler, the common use tick, and neither
    // check nor retarget.
    for (int code = 42; code <= 50; ++code) {
        EXPECT_EQ(ActionStartHandlers[code], TableHandler<&StartSpell>) << code;
        EXPECT_EQ(ActionTickHandlers[code], kUse) << code;
        EXPECT_EQ(ActionCheckHandlers[code], kNone) << code;
        EXPECT_EQ(ActionRetargetHandlers[code], kNone) << code;
    }
}

// FindHandlerIndex answers with the lowest code whose entry matches. Tick code 14, for example,
// holds the use handler that first appears at code 4, so it is saved as 4, and index 4 gives the
// same function back. The index therefore restores the function but does not tell which action
// code it was taken from.
TEST_F(ActionTable, SharedHandlersAreSavedAsTheirFirstEntry) {
    struct Shared {
        HandlerKind kind;
        int first, later;
    };
    const Shared cases[] = {
        {HandlerKind::Start, 2, 5},    {HandlerKind::Start, 2, 31},  {HandlerKind::Start, 42, 50},
        {HandlerKind::Check, 2, 2},    {HandlerKind::Check, 3, 3},   {HandlerKind::Retarget, 8, 16},
        {HandlerKind::Tick, 2, 11},    {HandlerKind::Tick, 2, 19},   {HandlerKind::Tick, 4, 14},
        {HandlerKind::Tick, 4, 46},    {HandlerKind::Tick, 13, 22},  {HandlerKind::Tick, 23, 41},
        {HandlerKind::Tick, 31, 32},
    };
    for (const Shared& c : cases) {
        const ActionHandler* table = ActionHandlerTable(c.kind);
        // Two null entries would compare equal below, so an empty row has to be ruled out first.
        ASSERT_NE(table[c.later], nullptr) << c.later;
        EXPECT_EQ(table[c.later], table[c.first]) << c.later;
        EXPECT_EQ(FindHandlerIndex(c.kind, table[c.later]), c.first) << c.later;
        EXPECT_EQ(HandlerAtIndex(c.kind, c.first), table[c.later]);
    }
    // What StartAction installs for answers 1 and 2.
    EXPECT_EQ(FindHandlerIndex(HandlerKind::Check, AlwaysRetargetCheck), 2);
    EXPECT_EQ(FindHandlerIndex(HandlerKind::Check, AlwaysDoneCheck), 3);
    // Laying the tables out again from the session's set changes nothing.
    const ActionHandler hatch = ActionTickHandlers[32];
    LayOutGameHandlers(GameHandlerSet);
    EXPECT_EQ(ActionTickHandlers[32], hatch);
}

// The position in this list is the number written for an object's tick handler, so moving or
// inserting an entry changes what existing numbers mean. The list also holds phases such as
// TickUnloadDoorsOpen that stand in no row of the action table.
TEST_F(ActionTable, TheTickListKeepsItsOrder) {
    const ActionHandler expected[kActionTickListCount] = {
        TableHandler<&TickIdle>, TableHandler<&TickHoldPosition>, TickProductionQueue,
        TableHandler<&TickApproachForLanding>, TableHandler<&TickPickUp>, TableHandler<&TickBoard>,
        TableHandler<&TickDisembark>, TableHandler<&TickMatchHeight>, TableHandler<&TickLand>,
        TableHandler<&TickOpenHatch>, TableHandler<&TickUnloadDoorsOpen>, TableHandler<&TurnTowardsTarget>,
        TableHandler<&TickStepAside>, TableHandler<&TickLinkTo>, TableHandler<&TickLinkBoth>,
        TableHandler<&TickUnlink>, TableHandler<&TickUnlinkBoth>, TickTransform, TickTransform2, TickUnmask,
        TickMask, TableHandler<&TickSetRallyPoint>, TableHandler<&TickUseAction>, TableHandler<&TickUseStrike>,
        TableHandler<&TickUseRecover>, TableHandler<&TickResourceWait>, TableHandler<&TickResourceRetry>,
        TableHandler<&TickFindStore>, ReturnZero, TickProduction, TickProductionProgress, TickConstruction,
    };
    for (int i = 0; i < kActionTickListCount; ++i) {
        EXPECT_EQ(TickHandlerIndexList[i], expected[i]) << i;
        // The reverse lookup can return i for each entry only if no handler is listed twice.
        EXPECT_EQ(TickHandlerListIndex(expected[i]), i) << "listed once: " << i;
        EXPECT_EQ(TickHandlerFromListIndex(i), expected[i]);
    }
    // The list runs on past the action handlers. kTickHandlerListCount, not kActionTickListCount,
    // is the first index out of range, and -1 stands for no handler in both directions.
    ASSERT_NE(TickHandlerIndexList[kActionTickListCount], nullptr) << "the projectile step follows";
    EXPECT_EQ(TickHandlerFromListIndex(-1), nullptr);
    EXPECT_EQ(TickHandlerFromListIndex(kTickHandlerListCount), nullptr);
    EXPECT_EQ(TickHandlerListIndex(nullptr), -1);
}

// The field tickHandler holds either an action code, meaning the tick handler of that row, or
// kTickPhaseBase plus a list position for a phase without a row. Here 31 resolves through the
// table and is saved as 9; after the hatch tick the field is kTickPhaseBase + 10 and is saved as
// 10.
TEST_F(ActionTable, AnObjectsTickIsSavedByTheListAndRestored) {
    GAME_OBJECT object;
    object.command.code = 31;  // unload: the hatch opens, then the doors phase runs
    object.tickHandler = 31;
    EXPECT_EQ(CurrentTickHandler(object), ActionTickHandlers[31]);
    EXPECT_EQ(SavedTickHandlerIndex(object), 9);
    EXPECT_EQ(TickOpenHatch(object, &object.command), 1);
    EXPECT_EQ(object.tickHandler, kTickPhaseBase + 10);
    EXPECT_EQ(SavedTickHandlerIndex(object), 10);

    GAME_OBJECT loaded;
    loaded.command.code = 31;
    ASSERT_TRUE(RestoreTickHandler(loaded, 10));
    EXPECT_EQ(CurrentTickHandler(loaded), TableHandler<&TickUnloadDoorsOpen>);
    ASSERT_TRUE(RestoreTickHandler(loaded, 9));
    EXPECT_EQ(loaded.tickHandler, 31) << "the row's own handler is kept as the action code";
    // Here -1 is a valid saved value: the restore succeeds and leaves the object without a
    // handler.
    ASSERT_TRUE(RestoreTickHandler(loaded, -1));
    EXPECT_EQ(CurrentTickHandler(loaded), nullptr);
    for (int32_t bad : {-2, kTickHandlerListCount, 100000}) {
        // Set to a working value on each pass, so the -1 below proves that a refused index also
        // clears the old handler.
        loaded.tickHandler = 31;
        EXPECT_FALSE(RestoreTickHandler(loaded, bad)) << bad;
        EXPECT_EQ(loaded.tickHandler, -1);
    }
    loaded.tickHandler = kTickPhaseBase + 999;  // a stale value names nothing
    EXPECT_EQ(CurrentTickHandler(loaded), nullptr);
    EXPECT_EQ(SavedTickHandlerIndex(loaded), -1);
}

// The table entries take pointers and answer for a missing object themselves, before a handler
// that needs a reference is reached. Start and tick entries give 3, retarget entries give 0, and
// ReturnZero gives 0 whatever it is passed.
TEST_F(ActionTable, WithoutAnObjectAHandlerEndsTheCommand) {
    EXPECT_EQ(ActionTickHandlers[4](nullptr, nullptr), 3);
    EXPECT_EQ(ActionStartHandlers[8](nullptr, nullptr), 3);
    EXPECT_EQ(ActionRetargetHandlers[8](nullptr, nullptr), 0) << "no new target";
    EXPECT_EQ(ActionTickHandlers[2](nullptr, nullptr), 0);
    EXPECT_EQ(ActionTickHandlers[9](nullptr, nullptr), 3) << "no object: the command ends";
    EXPECT_EQ(ActionRetargetHandlers[19](nullptr, nullptr), 0) << "no object: no new target";
}

}  // namespace
