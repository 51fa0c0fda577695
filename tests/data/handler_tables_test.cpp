#include "data/handler_tables.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

namespace {

// A distinct handler for every (kind, code): it answers 1000 + 100 * kind + code.
template <int Kind, int Code>
int Own(GAME_OBJECT*, QUEUED_COMMAND*) {
    // Kind 3 with code 13 answers 1313. Codes stay below 100, so two kinds can't give the same
    // number, and none of these answers meets the 9001 to 9004 of the named handlers or the
    // constants 0, 1 and 2.
    return 1000 + 100 * Kind + Code;
}

// The fold expression makes one assignment per code, because the code is a template argument and a
// run-time loop could not supply it.
template <int Kind, int... Codes>
void FillOwn(GAME_HANDLER_SET& set, std::integer_sequence<int, Codes...>) {
    ((set.own[Kind][Codes] = Own<Kind, Codes>), ...);
}

// Not placed in any set, so a search for it has to come back with -1.
int Shared(GAME_OBJECT*, QUEUED_COMMAND*) { return 0; }
int EnableChecks(GAME_OBJECT*, QUEUED_COMMAND*) { return 9001; }
int UseAction(GAME_OBJECT*, QUEUED_COMMAND*) { return 9002; }
int Idle(GAME_OBJECT*, QUEUED_COMMAND*) { return 9003; }
int ProductionQueue(GAME_OBJECT*, QUEUED_COMMAND*) { return 9004; }

// The bodies are alike, but each N is a separate function with its own address, and the slot test
// compares those addresses.
template <int N>
void PropertyTick(GAME_OBJECT*) {}

template <int... N>
void FillTicks(GAME_HANDLER_SET& set, std::integer_sequence<int, N...>) {
    ((set.object_tick[N] = PropertyTick<N>), ...);
}

int Ground(int, int, const MapGrid*) { return 4; }
int Water(int, int, const MapGrid*) { return 5; }

GAME_HANDLER_SET FullSet() {
    GAME_HANDLER_SET set;
    using Codes = std::make_integer_sequence<int, kActionCodeCount>;
    // The template argument is the numeric value of HandlerKind: 0 start, 1 retarget, 2 check, 3
    // tick.
    FillOwn<0>(set, Codes{});
    FillOwn<1>(set, Codes{});
    FillOwn<2>(set, Codes{});
    FillOwn<3>(set, Codes{});
    set.enable_target_checks = EnableChecks;
    set.tick_use_action = UseAction;
    set.tick_idle = Idle;
    set.tick_production_queue = ProductionQueue;
    FillTicks(set, std::make_integer_sequence<int, kObjectTickHandlerCount>{});
    set.ground_step_cost = Ground;
    set.water_step_cost = Water;
    return set;
}

// The handler layout as the game's tables print it, start / retarget / check / tick:
// o own, - none, =n as code n, E EnableTargetChecks, U TickUseAction, I TickIdle,
// Q TickProductionQueue, 0 1 2 the handlers answering that constant.
const char* const kPrintedLayout[kActionCodeCount] = {
    "- - - Q", "o - - o", "E - 1 0", "- - 2 I", "o - - U", "E - o 0", "o - o U", "o - o U",
    "o o o U", "- - - o", "- - - -", "o - - 0", "o - o U", "- - - o", "o o o U", "- - - o",
    "o =8 o 0", "o - - o", "- - - o", "o o - 0", "o - - -", "- - - o", "E - - =13", "E - - o",
    "- - - -", "- - - o", "- - - o", "- - - -", "E - - o", "- - - o", "E - - o", "E - - o",
    "- - - =31", "- - - o", "- - - o", "- - - o", "- - - o", "- - - o", "- - - o", "- - - -",
    "- - - -", "- - - =23", "o - - U", "o - - U", "o - - U", "o - - U", "o - - U", "o - - U",
    "o - - U", "o - - U", "o - - U",
};

// Walks the printed layout token by token and calls each handler found, so a wrong entry shows up
// as the number of the handler that sits there instead.
TEST(HandlerTables, LayoutAsPrinted) {
    LayOutGameHandlers(FullSet());
    for (int code = 0; code < kActionCodeCount; ++code) {
        std::istringstream tokens(kPrintedLayout[code]);
        for (int kind = 0; kind < kHandlerKindCount; ++kind) {
            std::string t;
            tokens >> t;
            SCOPED_TRACE("code " + std::to_string(code) + " kind " + std::to_string(kind));
            ActionHandler h = ActionHandlerTable(static_cast<HandlerKind>(kind))[code];
            // An empty entry must be a null pointer, not a handler that answers 0; the token 0
            // stands for the latter.
            if (t == "-") {
                EXPECT_EQ(h, nullptr);
                continue;
            }
            // Ends the test here on null, since the handler is called further down.
            ASSERT_NE(h, nullptr);
            // A shared entry answers with the number of the code it was taken from: code 22 has
            // the tick token =13, so 1000 + 300 + 13 = 1313 is expected, not 1322.
            int expected = 0;
            if (t == "o") expected = 1000 + 100 * kind + code;
            else if (t[0] == '=') expected = 1000 + 100 * kind + std::stoi(t.substr(1));
            else if (t == "E") expected = 9001;
            else if (t == "U") expected = 9002;
            else if (t == "I") expected = 9003;
            else if (t == "Q") expected = 9004;
            else expected = t[0] - '0';
            EXPECT_EQ(h(nullptr, nullptr), expected);
        }
    }
    LayOutGameHandlers(GAME_HANDLER_SET{});
}

// Handlers shared by several codes are found at the lowest one, so turning a handler into an index
// and back gives the same pointer, though not always the same code.
TEST(HandlerTables, SavedIndexIsTheFirstEqualEntry) {
    const GAME_HANDLER_SET set = FullSet();
    LayOutGameHandlers(set);
    struct Case {
        HandlerKind kind;
        ActionHandler handler;
        int index;
    };
    const Case cases[] = {
        {HandlerKind::Retarget, set.own[1][8], 8},  // also action 16's
        {HandlerKind::Retarget, set.own[1][16], -1},  // not in the table: 16 shares 8's
        {HandlerKind::Check, AlwaysRetargetCheck, 2},
        {HandlerKind::Check, AlwaysDoneCheck, 3},
        {HandlerKind::Check, set.own[2][5], 5},
        {HandlerKind::Tick, ReturnZero, 2},
        {HandlerKind::Tick, UseAction, 4},
        {HandlerKind::Tick, set.own[3][13], 13},  // also 22's
        {HandlerKind::Tick, set.own[3][23], 23},  // also 41's
        {HandlerKind::Tick, set.own[3][31], 31},  // also 32's
        {HandlerKind::Start, EnableChecks, 2},
        {HandlerKind::Start, set.own[0][50], 50},
        {HandlerKind::Start, Shared, -1},
        {HandlerKind::Start, nullptr, -1},
    };
    // The way back through HandlerAtIndex is tried just for handlers that were found, as -1 stands
    // for no entry.
    for (const Case& c : cases) {
        EXPECT_EQ(FindHandlerIndex(c.kind, c.handler), c.index) << static_cast<int>(c.kind);
        if (c.index >= 0) {
            EXPECT_EQ(HandlerAtIndex(c.kind, c.index), c.handler);
        }
    }
    // Indexes on both sides of the table must give null; kActionCodeCount is the first one past
    // its end.
    for (int bad : {-1, kActionCodeCount, 1000, -1000}) EXPECT_EQ(HandlerAtIndex(HandlerKind::Tick, bad), nullptr) << bad;
    EXPECT_EQ(HandlerAtIndex(HandlerKind::Tick, 10), nullptr);  // a code without handlers
    LayOutGameHandlers(GAME_HANDLER_SET{});
}

TEST(HandlerTables, TickAndPathCostSlots) {
    LayOutGameHandlers(FullSet());
    EXPECT_EQ(ObjectTickHandlers[0], PropertyTick<0>);
    // 21 is the last slot and 22 the first index past it, so both edges of the range are covered.
    EXPECT_EQ(ObjectTickHandlerAt(21), PropertyTick<21>);
    EXPECT_EQ(ObjectTickHandlerAt(22), nullptr);
    EXPECT_EQ(ObjectTickHandlerAt(-1), nullptr);
    // Classes 0, 9 and 10 were not provided: they stay empty, as 1-3, 6 and 7 always do.
    const PathCostHandler expected[kMovementClassCount] = {nullptr, nullptr, nullptr, nullptr, Ground, Water,
                                                           nullptr, nullptr, FlyingStepCost, nullptr, nullptr};
    for (int c = 0; c < kMovementClassCount; ++c) EXPECT_EQ(PathCostHandlerFor(c), expected[c]) << c;
    EXPECT_EQ(PathCostHandlerFor(11), nullptr);
    EXPECT_EQ(PathCostHandlerFor(-1), nullptr);
    EXPECT_EQ(FlyingStepCost(3, 4, nullptr), 0);
    LayOutGameHandlers(GAME_HANDLER_SET{});
    // With an empty set the tick table may still hold ReturnZero, which the set doesn't supply,
    // but no handler from the earlier layout may be left.
    for (ActionHandler h : ActionTickHandlers) EXPECT_TRUE(h == nullptr || h == ReturnZero);
}

}  // namespace
