/*
 * Checks how a command enters an object's queue, what refuses it, and how the top of the queue
 * becomes a running action. The last element of the array is the top: a push appends there,
 * PopCommand removes it, and StartTopCommand sets up its first action. Handlers, services, player
 * state, configuration and the type list are globals, so the fixture sets them up before a test
 * and resets them afterwards. Later tests cover the saved form of a command and the table of
 * command properties.
 */
#include "sim/command_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/handler_tables.h"
#include "data/object_type.h"
#include "engine/base/byte_io.h"
#include "engine/base/cp1251.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/session_interfaces.h"

namespace {

// In the command table kStand and kGather are background commands, while kMove, kAttack and
// kRepair are not; the queues expected for modes 2 and 3 depend on that split. kCloak is immediate
// and runs without being queued.
constexpr int32_t kAttack = 4, kGather = 8, kStand = 3, kMove = 2, kRepair = 7, kCloak = 26;

int tick_calls = 0;
int tick_result = 0;
// Takes the place of the tick handlers of immediate commands. A result of 0 means the command was
// carried out; tests return 1 to play a handler that declines.
int CountingTick(GAME_OBJECT*, QUEUED_COMMAND*) {
    ++tick_calls;
    return tick_result;
}
int start_result = 0;
int ScriptedStart(GAME_OBJECT*, QUEUED_COMMAND*) { return start_result; }

class CommandQueue : public ::testing::Test {
protected:
    CommandQueue() {
        InitCommandInfoTable(nullptr);
        LayOutGameHandlers(GAME_HANDLER_SET{});
        // These are the immediate codes that have an action. Code 38 is immediate too but has no
        // actions, so it gets no handler here and ImmediateCommands expects it to be refused.
        for (int code : {0, 13, 25, 26, 33, 34, 35, 36, 41}) ActionTickHandlers[code] = CountingTick;
        tick_calls = tick_result = start_result = 0;
        ResetCommandQueueServices();
        GAME_CONFIG.freePayment = false;
        PLAYERS[0].state = kPlayerPlaying;
        types_.types.resize(2);
        types_.typeCount = 2;
        saved_types_ = GetObjectCreationHooks().types;
        GetObjectCreationHooks().types = &types_;
        object_.queue.reset(new QUEUED_COMMAND[kObjectQueueCapacity]);
        object_.inUse = 1;
    }
    // The type hook points into this fixture, and services or a stream installed by a test refer
    // to that test's locals, so these pointers must be gone before the next test issues a command.
    ~CommandQueue() override {
        GetObjectCreationHooks().types = saved_types_;
        ResetCommandQueueServices();
        LayOutGameHandlers(GAME_HANDLER_SET{});
        SetCommandStream(nullptr);
        PLAYERS[0].state = kPlayerPlaying;
        GAME_CONFIG.freePayment = false;
    }

    // Writes the array directly, bottom first, so that a starting shape does not depend on the
    // code under test. A list longer than kObjectQueueCapacity would write past the array. Both
    // flags are cleared last, so finding them set means the issued command did it.
    void Fill(const std::vector<int32_t>& codes) {
        object_.queueCount = 0;
        for (int32_t code : codes) {
            QUEUED_COMMAND c;
            c.code = code;
            object_.queue[object_.queueCount++] = c;
        }
        object_.queueChanged = object_.hasOrders = 0;
    }
    std::vector<int32_t> Codes() const {
        std::vector<int32_t> out;
        for (int i = 0; i < object_.queueCount; ++i) out.push_back(object_.queue[i].code);
        return out;
    }
    void Issue(int32_t mode, int32_t code, int32_t origin = kOriginSimulation) {
        QUEUED_COMMAND c;
        c.code = code;
        IssueCommand(mode, origin, object_, c, kNoAbilityItem);
    }

    OBJECT_TYPE_LIST types_;
    const OBJECT_TYPE_LIST* saved_types_ = nullptr;
    GAME_OBJECT object_;
};

// Mode 0 clears the queue and leaves the new command alone in it. Mode 1 pushes on top, and so do
// the unknown modes 7 and -1. Mode 2 puts the command at the bottom, in place of an unbroken run
// of background commands there. Mode 3 replaces the top, along with the run of background commands
// it belongs to.
TEST_F(CommandQueue, ModesOverQueueShapes) {
    // The new command is code 2 (move); F is a full queue of ten moves, FB the same over a stand.
    const std::vector<int32_t> full(10, kMove);
    std::vector<int32_t> full_bg(9, kMove);
    full_bg.insert(full_bg.begin(), kStand);
    std::vector<int32_t> full_bg_after = full_bg;
    full_bg_after[0] = kRepair;
    std::vector<int32_t> full_after = full;
    full_after[0] = kRepair;
    std::vector<int32_t> full_top = full;
    full_top.back() = kRepair;
    struct Case {
        const char* name;
        std::vector<int32_t> before;
        int32_t mode;
        std::vector<int32_t> after;
        // Expected value of both queueChanged and hasOrders. It is false for a push onto a full
        // queue and for a bottom insertion that removes nothing. Replacing a bottom entry sets the
        // flags even if the top stays, as when {gather, attack} becomes {repair, attack}.
        bool flags;
    };
    // In mode 3, {attack, gather, stand} loses stand and gather, and attack ends the run, which
    // leaves {attack, repair}. With {stand, attack} the top is not background, so attack alone is
    // replaced. Mode 2 works from the other end: {gather, stand, attack, move} loses its first two
    // entries and becomes {repair, attack, move}.
    const Case cases[] = {
        {"0 empty", {}, 0, {kRepair}, true},
        {"0 stand", {kStand}, 0, {kRepair}, true},
        {"0 full clears first", full, 0, {kRepair}, true},
        {"1 empty", {}, 1, {kRepair}, true},
        {"1 stand", {kStand}, 1, {kStand, kRepair}, true},
        {"1 attack gather stand", {kAttack, kGather, kStand}, 1, {kAttack, kGather, kStand, kRepair}, true},
        {"1 full drops the order", full, 1, full, false},
        {"7 acts as 1", {kStand}, 7, {kStand, kRepair}, true},
        {"-1 acts as 1", {kStand}, -1, {kStand, kRepair}, true},
        {"2 empty", {}, 2, {kRepair}, true},
        {"2 stand is replaced", {kStand}, 2, {kRepair}, true},
        {"2 bottom run of one", {kGather, kAttack}, 2, {kRepair, kAttack}, true},
        {"2 bottom run of two", {kGather, kStand, kAttack, kMove}, 2, {kRepair, kAttack, kMove}, true},
        {"2 all background", {kGather, kStand}, 2, {kRepair}, true},
        {"2 slips under the top", {kAttack, kGather, kStand}, 2, {kRepair, kAttack, kGather, kStand}, false},
        {"2 full loses the bottom", full, 2, full_after, true},
        {"2 full over a stand", full_bg, 2, full_bg_after, true},
        {"3 empty", {}, 3, {kRepair}, true},
        {"3 stand", {kStand}, 3, {kRepair}, true},
        {"3 attack gather stand", {kAttack, kGather, kStand}, 3, {kAttack, kRepair}, true},
        {"3 gather stand collapses", {kGather, kStand}, 3, {kRepair}, true},
        {"3 top not background", {kStand, kAttack}, 3, {kStand, kRepair}, true},
        {"3 full", full, 3, full_top, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(c.before);
        Issue(c.mode, kRepair);
        EXPECT_EQ(Codes(), c.after);
        EXPECT_EQ(object_.queueChanged, c.flags ? 1 : 0);
        EXPECT_EQ(object_.hasOrders, c.flags ? 1 : 0);
    }
}

// Origin and item come from the arguments and are filled into the caller's own command as well as
// the queued copy, while x keeps the caller's 5.
TEST_F(CommandQueue, IssueCompletesTheCommandInPlace) {
    QUEUED_COMMAND c;
    c.code = kMove;
    c.x = 5;
    IssueCommand(kIssuePush, kOriginReaction, object_, c, 7);
    EXPECT_EQ(std::make_tuple(c.origin, c.abilityItem), std::make_tuple(kOriginReaction, uint8_t{7}));
    ASSERT_EQ(object_.queueCount, 1);
    EXPECT_EQ(std::make_tuple(object_.queue[0].origin, object_.queue[0].abilityItem, object_.queue[0].x),
              std::make_tuple(kOriginReaction, uint8_t{7}, 5));
}

// Each row pushes onto a single stand, so a count of 2 means accepted and 1 means refused. Type
// 0xFFFF stands for no type; the fixture has two types, so index 1 is the last valid one and 2 is
// refused. Madness blocks the player's origin and lets the other two through.
TEST_F(CommandQueue, Refusals) {
    GAME_OBJECT other;
    struct Case {
        const char* name;
        int32_t code;
        uint16_t type;
        bool self;
        int32_t origin;
        uint16_t madness;
        bool queued;
    };
    const Case cases[] = {
        {"self target of an object command", kAttack, 0xFFFF, true, 0, 0, false},
        {"self target without object kinds", 21, 0xFFFF, true, 0, 0, true},
        {"origin 2 in madness", kMove, 0xFFFF, false, kOriginPlayer, 5, false},
        {"origin 0 in madness goes", kMove, 0xFFFF, false, kOriginSimulation, 5, true},
        {"origin 1 in madness goes", kMove, 0xFFFF, false, kOriginReaction, 5, true},
        {"code 51", 51, 0xFFFF, false, 0, 0, false},
        {"code -1", -1, 0xFFFF, false, 0, 0, false},
        {"code 10", 10, 0xFFFF, false, 0, 0, false},
        {"code 14", 14, 0xFFFF, false, 0, 0, false},
        {"code 17", 17, 0xFFFF, false, 0, 0, false},
        {"code 20", 20, 0xFFFF, false, 0, 0, false},
        {"code 24", 24, 0xFFFF, false, 0, 0, false},
        {"code 27", 27, 0xFFFF, false, 0, 0, false},
        {"code 37", 37, 0xFFFF, false, 0, 0, false},
        {"type past the count", 22, 2, false, 0, 0, false},
        {"last type", 22, 1, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill({kStand});
        object_.madnessTicks = c.madness;
        QUEUED_COMMAND command;
        command.code = c.code;
        command.type_index = c.type;
        command.target = c.self ? &object_ : &other;
        IssueCommand(kIssuePush, c.origin, object_, command, kNoAbilityItem);
        EXPECT_EQ(object_.queueCount, c.queued ? 2 : 1);
    }
}

// Once the owner is out or has won, an issued command becomes a stand that replaces the whole
// queue, even in push mode. Type and target are reset, but x and y keep the 12 and 34 of the
// order.
TEST_F(CommandQueue, DecidedOwnerGetsTheDefaultCommand) {
    GAME_OBJECT other;
    for (int32_t state : {kPlayerOut, kPlayerWon}) {
        SCOPED_TRACE(state);
        PLAYERS[0].state = state;
        Fill({kAttack, kMove});
        QUEUED_COMMAND c;
        c.code = kRepair;
        c.type_index = 1;
        c.x = 12;
        c.y = 34;
        c.target = &other;
        IssueCommand(kIssuePush, kOriginPlayer, object_, c, kNoAbilityItem);
        ASSERT_EQ(Codes(), std::vector<int32_t>{kStand});
        const QUEUED_COMMAND& q = object_.queue[0];
        EXPECT_EQ(std::make_tuple(q.type_index, q.x, q.y, q.target), std::make_tuple(uint16_t{0xFFFF}, 12, 34, nullptr));
    }
}

// An immediate command calls its tick handler from inside IssueCommand and leaves the queue and
// queueChanged alone. The call count runs on through the test: 1 after the first cloak, still 1
// after the refusals, 2 after the transformation.
TEST_F(CommandQueue, ImmediateCommands) {
    Fill({kStand, kMove});
    Issue(kIssuePush, kCloak);
    EXPECT_EQ(tick_calls, 1);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{kStand, kMove}));
    EXPECT_EQ(object_.queueChanged, 0);

    // No tick handler: refused, nothing run.
    ActionTickHandlers[kCloak] = nullptr;
    Issue(kIssuePush, kCloak);
    EXPECT_EQ(tick_calls, 1);
    Issue(kIssuePush, 38);  // no actions at all
    EXPECT_EQ(object_.queueCount, 2);
    ActionTickHandlers[kCloak] = CountingTick;

    // Either counter blocks an immediate command when nonzero. They are set one at a time so that
    // neither check can hide the other.
    object_.dyingTicks = 1;
    Issue(kIssuePush, kCloak);
    object_.dyingTicks = 0;
    object_.deathCountdown = 1;
    Issue(kIssuePush, kCloak);
    object_.deathCountdown = 0;
    EXPECT_EQ(tick_calls, 1);

    // A transformation is remembered and not repeated.
    object_.previousCommandCode = kStand;
    // Commands 13 and 41 share one guard: with 13 remembered, 41 is refused as well, so the count
    // stops at 2.
    Issue(kIssuePush, 13);
    EXPECT_EQ(object_.previousCommandCode, 13);
    Issue(kIssuePush, 41);
    EXPECT_EQ(tick_calls, 2);
    // With the guard reset 41 may run again, but its handler now declines, so previousCommandCode
    // must stay kStand and leave a later attempt open.
    object_.previousCommandCode = kStand;
    tick_result = 1;
    Issue(kIssuePush, 41);
    EXPECT_EQ(object_.previousCommandCode, kStand);
    EXPECT_EQ(object_.queueCount, 2);
}

// The steps are check, run, charge. An item that cannot be paid for stops the command before its
// handler, and the charge waits for the handler's result. Free payment overrides the failed check
// but not the charge: spendItemCost still receives item 3.
TEST_F(CommandQueue, ImmediateAbilityItemIsCheckedAndCharged) {
    bool affordable = false;
    int spent = 0;
    GetCommandQueueServices().checkItemCost = [&](GAME_OBJECT&, uint8_t) { return affordable; };
    GetCommandQueueServices().spendItemCost = [&](GAME_OBJECT&, uint8_t item) { spent += item; };
    QUEUED_COMMAND c;
    c.code = kCloak;
    IssueCommand(kIssuePush, 0, object_, c, 3);
    EXPECT_EQ(std::make_tuple(tick_calls, spent, c.abilityItem), std::make_tuple(0, 0, uint8_t{255}));
    GAME_CONFIG.freePayment = true;  // "Выключить оплату": every check passes
    IssueCommand(kIssuePush, 0, object_, c, 3);
    EXPECT_EQ(std::make_tuple(tick_calls, spent), std::make_tuple(1, 3));
    GAME_CONFIG.freePayment = false;
    affordable = true;
    tick_result = 1;  // a handler that declines is not charged
    IssueCommand(kIssuePush, 0, object_, c, 3);
    EXPECT_EQ(std::make_tuple(tick_calls, spent), std::make_tuple(2, 3));
}

class FakeStream : public CommandStream {
public:
    int32_t mode = 0;
    bool frames = false;
    int32_t Mode() const override { return mode; }
    bool FrameLogOn() const override { return frames; }
};

// With the frame log on or in stream mode 1, the order goes to recordOrder and the queue is left
// alone. In replay modes 2 and 3 without the frame log it is dropped. In mode 0 without the log it
// is issued at once.
TEST_F(CommandQueue, PlayerOrders) {
    FakeStream stream;
    SetCommandStream(&stream);
    int recorded = 0;
    int32_t recorded_mode = -1;
    bool shift = false;
    COMMAND_QUEUE_SERVICES& s = GetCommandQueueServices();
    s.recordOrder = [&](GAME_OBJECT&, const QUEUED_COMMAND&, int32_t mode, uint8_t) {
        ++recorded;
        recorded_mode = mode;
    };
    // Shift chooses kIssueBottom over kIssueReplace, so over {attack} a live repair gives {repair,
    // attack} instead of {repair}. A recorded order is handed on with the same mode.
    s.shiftHeld = [&] { return shift; };
    struct Case {
        const char* name;
        int32_t stream;
        bool frames;
        bool shift;
        std::vector<int32_t> after;
        int records;
    };
    const Case cases[] = {
        {"live replaces", 0, false, false, {kRepair}, 0},
        {"live with shift queues behind", 0, false, true, {kRepair, kAttack}, 0},
        {"recording", 1, false, false, {kAttack}, 1},
        {"frame history", 0, true, true, {kAttack}, 1},
        {"replay 2", 2, false, false, {kAttack}, 0},
        {"replay 3", 3, false, false, {kAttack}, 0},
        {"replay with frame history", 2, true, false, {kAttack}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill({kAttack});
        stream.mode = c.stream;
        stream.frames = c.frames;
        shift = c.shift;
        recorded = 0;
        RecordPlayerOrder(object_, kRepair, ORDER_TARGET{nullptr, 3, 4, 0});
        EXPECT_EQ(Codes(), c.after);
        EXPECT_EQ(recorded, c.records);
        if (c.records) {
            EXPECT_EQ(recorded_mode, c.shift ? kIssueBottom : kIssueReplace);
        }
    }
    // The loop ended in replay with the frame log on, where no order reaches the queue. Shift is
    // already false from the last case, so the orders below replace.
    stream.mode = 0;
    stream.frames = false;
    Fill({kStand});
    object_.madnessTicks = 1;  // a player's order
    RecordPlayerOrder(object_, kRepair, ORDER_TARGET{});
    EXPECT_EQ(Codes(), std::vector<int32_t>{kStand});
    object_.madnessTicks = 0;
    GAME_OBJECT other;
    // An object target wins over the point: the 9, 9 given with it becomes -1, -1 in the queued
    // command.
    RecordPlayerOrder(object_, kAttack, ORDER_TARGET{&other, 9, 9, kOrderTargetObject});
    const QUEUED_COMMAND& q = object_.queue[0];
    EXPECT_EQ(std::make_tuple(q.target, q.x, q.y, q.origin), std::make_tuple(&other, -1, -1, kOriginPlayer));
}

// checkAbilityCost answers twice: its result says whether the order can be paid for, and its last
// argument names the item. Free payment overrides the first answer and keeps the second, so the
// queued repair carries item 4.
TEST_F(CommandQueue, UnaffordablePlayerOrderIsDropped) {
    GetCommandQueueServices().checkAbilityCost = [](GAME_OBJECT&, int32_t, uint8_t& item) {
        item = 4;
        return false;
    };
    Fill({kStand});
    RecordPlayerOrder(object_, kRepair, ORDER_TARGET{});
    EXPECT_EQ(Codes(), std::vector<int32_t>{kStand});
    GAME_CONFIG.freePayment = true;  // "Выключить оплату"
    RecordPlayerOrder(object_, kRepair, ORDER_TARGET{});
    ASSERT_EQ(Codes(), std::vector<int32_t>{kRepair});
    EXPECT_EQ(object_.queue[0].abilityItem, 4);
}

// Gather has the actions 16, 17, 8 and 14, so starting it gives actionCount 4 and actionStep 0,
// and command.code holds action 16 rather than the command's own 8. The start handler's result
// picks the target check: 0 turns checks off, 1 installs AlwaysRetargetCheck and 2
// AlwaysDoneCheck.
TEST_F(CommandQueue, StartTopCommandAndActions) {
    ActionStartHandlers[16] = ScriptedStart;
    Fill({kStand, kGather});
    object_.commandCode = kStand;
    for (int result : {0, 1, 2}) {
        SCOPED_TRACE(result);
        start_result = result;
        // A planted index, so that the check left by the previous pass cannot satisfy the
        // expectation.
        object_.checkHandler = 99;
        StartTopCommand(object_);
        EXPECT_EQ(std::make_tuple(object_.commandCodeByte, object_.commandCode, object_.actionCount,
                                  object_.actionStep, object_.command.code),
                  std::make_tuple(uint8_t{kGather}, kGather, 4, 0, 16));
        EXPECT_EQ(object_.targetChecksOn, result == 0 ? 0 : 1);
        ActionHandler check = HandlerAtIndex(HandlerKind::Check, object_.checkHandler);
        EXPECT_EQ(check, result == 1 ? AlwaysRetargetCheck : result == 2 ? AlwaysDoneCheck : nullptr);
    }
    // The first start moved kStand into this field; the later two started gather over gather, so
    // it now holds gather itself.
    EXPECT_EQ(object_.previousCommandCode, kGather);
    object_.actionStep = 2;
    StartAction(object_);
    EXPECT_EQ(object_.command.code, 8);
}

// A queued target is a pointer to a slot that can be reused. Address and inUse stay the same here,
// so the creation tick, 10 at issue and 25 at the second start, is what tells the two objects
// apart; on a mismatch the start drops the target.
TEST_F(CommandQueue, ReusedTargetSlotIsNotAimedAt) {
    GAME_OBJECT target;
    target.inUse = 1;
    target.creationTick = 10;
    Fill({kStand});
    QUEUED_COMMAND c;
    c.code = kAttack;
    c.target = &target;
    IssueCommand(kIssuePush, 0, object_, c, kNoAbilityItem);
    StartTopCommand(object_);
    EXPECT_EQ(object_.command.target, &target);
    target.creationTick = 25;  // freed and handed to a newcomer
    StartTopCommand(object_);
    EXPECT_EQ(object_.command.target, nullptr);
}

// When the last command is popped the queue is filled again. Without an intellectOrder service
// that means a stand and hasOrders cleared; with one, the service may issue its own order.
TEST_F(CommandQueue, PopCommand) {
    Fill({kStand, kMove});
    PopCommand(object_);
    EXPECT_EQ(std::make_tuple(object_.queueCount, object_.queueChanged), std::make_tuple(1, 1));
    object_.hasOrders = 1;
    QUEUED_COMMAND left = object_.queue[0];
    left.code = kMove;
    object_.queue[0] = left;
    PopCommand(object_);
    EXPECT_EQ(Codes(), std::vector<int32_t>{kStand});
    EXPECT_EQ(object_.hasOrders, 0);
    int asked = 0;
    GetCommandQueueServices().intellectOrder = [&](GAME_OBJECT& o) {
        ++asked;
        QUEUED_COMMAND c;
        c.code = kGather;
        // Issued from inside PopCommand, which must not put a stand over it once the service
        // returns true.
        IssueCommand(kIssueReplace, kOriginReaction, o, c, kNoAbilityItem);
        return true;
    };
    PopCommand(object_);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Codes(), std::vector<int32_t>{kGather});
    EXPECT_EQ(object_.hasOrders, 1);
}

// A record takes 4 bytes for the code, 2 for the type, 4 each for x, y and origin, 1 for the item
// and 4 for the pool, 23 in total. A target adds 4 bytes for its slot, giving 27, while pool -1
// means no target and no slot. Pointers are saved as pool and slot, so the pools must exist before
// reading.
TEST_F(CommandQueue, SavedFormRoundTrips) {
    CreateObjectPools();
    GAME_OBJECT& target = (*GetPool(3))[17];
    target.creationTick = 4;
    QUEUED_COMMAND c{9, 1, 20, -30, nullptr, 2, 6};
    for (GAME_OBJECT* t : {static_cast<GAME_OBJECT*>(nullptr), &target}) {
        c.target = t;
        kl::ByteWriter out;
        WriteQueuedCommand(out, c);
        EXPECT_EQ(out.bytes().size(), t ? 27u : 23u);
        kl::ByteReader in(out.bytes());
        QUEUED_COMMAND back;
        ASSERT_TRUE(ReadQueuedCommand(in, back));
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(std::make_tuple(back.code, back.type_index, back.x, back.y, back.target, back.origin, back.abilityItem),
                  std::make_tuple(9, uint16_t{1}, 20, -30, t, 2, uint8_t{6}));
        // Every cut of the record fails without reading past it.
        for (size_t cut = 0; cut < out.bytes().size(); ++cut) {
            kl::ByteReader part(out.bytes().data(), cut);
            QUEUED_COMMAND partial;
            EXPECT_FALSE(ReadQueuedCommand(part, partial)) << cut;
            // A failed read leaves no half-read command: the code stays kStand even where the cut
            // comes after the first four bytes and the saved 9 could be read.
            EXPECT_EQ(partial.code, kStand);
        }
    }
    struct Bad {
        const char* name;
        int32_t code, origin, pool, slot;
    };
    // Each row breaks one field and keeps the rest valid, so a refusal can be traced to that
    // field.
    const Bad bad[] = {{"code 51", 51, 0, -1, 0}, {"code -2", -2, 0, -1, 0}, {"origin 3", 3, 3, -1, 0},
                       {"pool 5", 3, 0, 5, 0},    {"slot past", 3, 0, 4, 500},  {"slot -1", 3, 0, 0, -1}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        kl::ByteWriter out;
        out.I32(b.code);
        out.U16(0xFFFF);
        out.I32(0);
        out.I32(0);
        out.I32(b.origin);
        out.U8(255);
        out.I32(b.pool);
        if (b.pool != -1) out.I32(b.slot);
        kl::ByteReader in(out.bytes());
        QUEUED_COMMAND back;
        EXPECT_FALSE(ReadQueuedCommand(in, back));
    }
    FreeObjectPools();
}

// Immediate commands skip the queue, background ones give way to new orders in modes 2 and 3, and
// the actions are the steps that StartTopCommand and StartAction go through. Codes 3 and 39 share
// action 3 but differ in background, so a queued 39 does not give way as a stand does.
TEST_F(CommandQueue, CommandTableMatches) {
    struct Row {
        int32_t code;
        const char* label;
        bool immediate, background;
        std::vector<int32_t> actions;
    };
    const Row rows[] = {
        {0, "Отмена"_cp, true, false, {0}},
        {1, nullptr, false, false, {1}},
        {2, "Перемещение"_cp, false, false, {2}},
        {3, nullptr, false, true, {3}},
        {4, "Уничтожение"_cp, false, false, {4}},
        {5, nullptr, false, false, {5}},
        {6, "Передача магии"_cp, false, false, {6, 2}},
        {7, "Ремонт"_cp, false, false, {7, 2}},
        {8, "Добывание"_cp, false, true, {16, 17, 8, 14}},
        {9, nullptr, false, false, {2, 9}},
        {11, nullptr, false, false, {11}},
        {12, "Лечение"_cp, false, false, {12, 2}},
        {13, "Видоизменение"_cp, true, false, {13}},
        {18, "Курсирование"_cp, false, false, {18}},
        {19, nullptr, false, true, {19, 20}},
        {21, "Держать позицию"_cp, false, false, {21}},
        {22, "Видоизменение"_cp, false, false, {22}},
        {23, "Видоизменение"_cp, false, false, {23}},
        {25, "Размаскироваться"_cp, true, false, {25}},
        {26, "Замаскироваться"_cp, true, false, {26}},
        {28, nullptr, false, false, {2, 37, 28}},
        {29, "Высадка"_cp, false, false, {29}},
        {30, nullptr, false, false, {2, 37, 30}},
        {31, "Высадить"_cp, false, false, {2, 31}},
        {32, "Высадить Дот"_cp, false, false, {32}},
        {33, nullptr, true, false, {33}},
        {34, nullptr, true, false, {34}},
        {35, nullptr, true, false, {35}},
        {36, nullptr, true, false, {36}},
        {38, "Точка сбора"_cp, true, false, {}},
        {39, "Стоп"_cp, false, false, {3}},
        {40, nullptr, false, false, {2, 37, 31}},
        {41, "Видоизменение2"_cp, true, false, {41}},
        {42, "Магия - Отнимание магии"_cp, false, false, {42}},
        {50, "Магия - Ночь"_cp, false, false, {50}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const COMMAND_INFO& info = CommandInfoTable[r.code];
        EXPECT_TRUE(IsCommandCode(r.code));
        EXPECT_EQ(info.immediate != 0, r.immediate);
        EXPECT_EQ(info.background != 0, r.background);
        EXPECT_EQ(info.actions, r.actions);
        if (r.label) {
            ASSERT_NE(info.label, nullptr);
            EXPECT_STREQ(info.label, r.label);
        } else {
            EXPECT_EQ(info.label, nullptr);
        }
    }
    for (int32_t spell = 43; spell < 50; ++spell) {
        SCOPED_TRACE(spell);
        EXPECT_EQ(CommandInfoTable[spell].actions, std::vector<int32_t>{spell});
        EXPECT_EQ(CommandInfoTable[spell].background, 0);
        EXPECT_EQ(CommandInfoTable[spell].immediate, 0);
    }
    // Action numbers and command codes are separate sets: 14, 16, 17, 20 and 37 appear above as
    // actions, yet none of them is a command.
    for (int32_t code : {10, 14, 15, 16, 17, 20, 24, 27, 37}) EXPECT_FALSE(IsCommandCode(code)) << code;
}

}  // namespace
