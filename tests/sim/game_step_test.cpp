/*
 * Runs whole game frames on a test session and checks what happens in each and in which order:
 * ticks, layer checks, sounds, computer players and requests from the interface. Several tests
 * repeat their frames with split true and false, because both paths must give the same counts.
 * Results are read from globals, from the calls log and from session services replaced by
 * counters. StartEmptySession installs some services itself, so replacements for those have to
 * follow it, and a test that starts several sessions ends each before the next.
 */
#include "sim/game_step.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/sound_samples.h"
#include "tests/sim/session_fixture.h"

namespace kl::test {
namespace {

class GameStepTest : public SessionTest {
protected:
    // The path is settled by StartEmptySession, so the split argument does not influence the
    // frames run here.
    void Frames(int n, bool split) {
        for (int i = 0; i < n; ++i) RunGameFrame(VIEW_RECT{0, 0, 1024, 768});
        (void)split;
    }
    // Gives the position of the first matching entry, or -1 when there is none; check for that
    // before using it to index calls.
    int Index(const std::string& entry) const {
        auto it = std::find(calls.begin(), calls.end(), entry);
        return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
    }
};

TEST_F(GameStepTest, SplitPathAtSpeedZeroGivesThreeTicksInFifteenFrames) {
    GAME_SPEED = 0;
    StartEmptySession(true);
    Frames(15, true);
    EXPECT_EQ(FRAME_COUNTER, 15);
    // Speed 0 has 3 active slots in a pattern of 15, so one full pattern gives 3 ticks, while all
    // 15 frames are drawn.
    EXPECT_EQ(GAME_TICK, 3);
    EXPECT_EQ(Count("DrawGameFrame"), 15);
}

// The queued sounds start once a frame, on both paths.
TEST_F(GameStepTest, QueuedSoundsStartOnceAFrame) {
    struct CountingSound : SoundManager {
        int calls = 0;
        void PlayQueued() override { ++calls; }
    } sound;
    SetSoundManager(&sound);
    for (bool split : {true, false}) {
        sound.calls = 0;
        StartEmptySession(split);
        Frames(7, split);
        EXPECT_EQ(sound.calls, 7) << (split ? "split" : "inline");
    }
    // The sound manager is a local object, so the global pointer must be dropped before it goes
    // out of scope.
    SetSoundManager(nullptr);
}

TEST_F(GameStepTest, AMenuPauseHoldsTheTickButNotTheLayerStep) {
    int layer_queries = 0;
    int statistics = 0;
    GetSessionServices().layerObjectCount = [&](int, int) {
        ++layer_queries;
        return 0;
    };
    const int32_t saved_layers = LAYER_COUNT;
    // A single layer makes the expected number of queries simple: one for each player in each
    // frame, so 10 * kPlayerCount for 10 frames.
    LAYER_COUNT = 1;
    for (bool split : {true, false}) {
        GAME_SPEED = 4;
        StartEmptySession(split);
        GetSessionServices().updatePlayerStatistics = [&] { ++statistics; };
        MENU_PAUSE = 1;
        // Cleared after the start, so calls made while the session was being set up are not
        // counted.
        layer_queries = statistics = 0;
        stream_.turn_orders = 0;
        Frames(10, split);
        EXPECT_EQ(FRAME_COUNTER, 10) << split;
        EXPECT_EQ(GAME_TICK, 0) << split;
        EXPECT_EQ(statistics, 0) << split;
        EXPECT_EQ(layer_queries, 10 * kPlayerCount) << split;
        // No turn is run while the tick stands still, so the next tick gets one block.
        EXPECT_EQ(stream_.turn_orders, 0) << split;
        MENU_PAUSE = 0;
        Frames(1, split);
        EXPECT_EQ(GAME_TICK, 1) << split;
        EXPECT_EQ(stream_.turn_orders, 1) << split;
        FreeSession();
    }
    LAYER_COUNT = saved_layers;
}

TEST_F(GameStepTest, TickEdgesOfASession) {
    for (bool split : {true, false}) {
        // At speed 4 all slots of the pattern are active, so each frame gives one tick and frame
        // counts below can be read as ticks.
        GAME_SPEED = 4;
        int statistics = 0;
        StartEmptySession(split);
        // The session puts its own pass in: count it in its place.
        GetSessionServices().updatePlayerStatistics = [&] { ++statistics; };
        Frames(1, split);
        EXPECT_EQ(GAME_TICK, 1);
        EXPECT_EQ(GAME_SECONDS, 1) << "the first tick starts a game second";
        EXPECT_EQ(statistics, 1) << "the first logic tick runs the statistics";
        Frames(4, split);
        EXPECT_EQ(statistics, 1);
        // The sixth tick: the statistics run on ticks 1 and 6, five apart.
        Frames(1, split);
        EXPECT_EQ(statistics, 2) << "then every fifth logic tick after it";
        Frames(18, split);
        EXPECT_EQ(GAME_TICK, 24);
        EXPECT_EQ(GAME_SECONDS, 1);
        // Ticks 1 to 24 make up the first game second, so the 25th opens the second one.
        Frames(1, split);
        EXPECT_EQ(GAME_SECONDS, 2) << "tick 25";

        // A law's pause of 3 frames holds exactly the next 3 frames that would give a tick.
        LAW_PAUSE_FRAMES = 3;
        Frames(3, split);
        EXPECT_EQ(GAME_TICK, 25);
        Frames(1, split);
        EXPECT_EQ(GAME_TICK, 26);
        FreeSession();
    }
}

TEST_F(GameStepTest, WithoutComputerPlayersTheEventTimerStillDrawsOnce) {
    StartEmptySession(true);
    AI_EVENT_TIMER = 0;
    RANDOM_STATE = 77;
    const uint32_t sum = RANDOM_DRAW_SUM;
    RunComputerPlayerEvent();
    // Going back to the same state makes the next draw repeat the one the event made, which gives
    // the expected timer without a fixed number. The repeat does not add to RANDOM_DRAW_SUM, or
    // the difference would be twice the drawn value.
    RANDOM_STATE = 77;
    const int drawn = RandomInt(18720, 12960);
    EXPECT_EQ(AI_EVENT_TIMER, drawn);
    EXPECT_EQ(RANDOM_DRAW_SUM - sum, static_cast<uint32_t>(drawn));
}

TEST_F(GameStepTest, ComputerPlayersThinkInIndexOrderEveryThirtyTwoTicks) {
    GAME_SPEED = 4;
    StartEmptySession(true);
    RecordingIntellect* ai[kPlayerCount] = {};
    for (int p : {1, 3, 6}) {
        auto intellect = std::make_unique<RecordingIntellect>(calls, p);
        ai[p] = intellect.get();
        PLAYER_AI[p] = std::move(intellect);
    }
    // 1 and 6 are allied with 3, the first computer player; 3 with itself.
    PLAYERS[1].allied[1] = 1;
    PLAYERS[3].allied[1] = 1;
    PLAYERS[6].allied[1] = 0;
    // Two frames bring the timer to 0, and the third runs the event, so the random state can be
    // saved just before it.
    AI_EVENT_TIMER = 2;
    calls.clear();
    Frames(2, true);
    ASSERT_EQ(AI_EVENT_TIMER, 0);
    const uint32_t state = RANDOM_STATE;
    const uint32_t sum = RANDOM_DRAW_SUM;
    Frames(1, true);
    // Replays the event's draws in their order, first the timer and then the attack rounds.
    // Swapping the two would give other values. Afterwards the state is where the event left it,
    // so the frames that follow are not disturbed.
    RANDOM_STATE = state;
    const int timer = RandomInt(18720, 12960);
    const int attack_rounds = RandomInt(120, 48);
    EXPECT_EQ(RANDOM_DRAW_SUM - sum, static_cast<uint32_t>(timer + attack_rounds)) << "two draws in all";
    EXPECT_EQ(AI_EVENT_TIMER, timer);
    EXPECT_EQ(ai[1]->countdown, attack_rounds);
    // Makes 64 ticks in all, enough for two rounds each. Player p begins at tick 4 * p and again
    // 32 ticks later: player 3 at 12 and 44.
    Frames(61, true);
    std::vector<std::string> rounds;
    for (const std::string& c : calls)
        if (c.rfind("BeginRound", 0) == 0) rounds.push_back(c);
    const std::vector<std::string> expected = {"BeginRound 1 4",  "BeginRound 3 12", "BeginRound 6 24",
                                               "BeginRound 1 36", "BeginRound 3 44", "BeginRound 6 56"};
    EXPECT_EQ(rounds, expected);
    // Think comes after the pools: after the unit pool's mark batch was taken, before it is dropped.
    const int begin = Index("BeginRound 1 4");
    const int think = Index("Think 1");
    // These are ASSERT checks because the positions index calls below, and -1 would read outside
    // the vector.
    ASSERT_GE(begin, 0);
    ASSERT_GT(think, begin);
    int marks_between = 0;
    for (int i = begin; i < think; ++i) marks_between += calls[i] == "TakeMarks";
    EXPECT_EQ(marks_between, 1);
    EXPECT_EQ(calls[think + 1], "DropMarks");
    // The event on the third logic tick: one draw for both allies of player 1.
    EXPECT_EQ(ai[1]->countdown, ai[3]->countdown);
    EXPECT_GE(ai[1]->countdown, 48);
    EXPECT_LE(ai[1]->countdown, 120);
    EXPECT_EQ(ai[6]->countdown, -1);
    EXPECT_EQ(Count("ReleaseGuards 1"), 1);
    EXPECT_EQ(Count("ReleaseGuards 3"), 1);
    EXPECT_EQ(Count("ReleaseGuards 6"), 0);
}

TEST_F(GameStepTest, InlinePathValidatesTheSelectionBeforeThinking) {
    GAME_SPEED = 4;
    StartEmptySession(false);
    PLAYER_AI[1] = std::make_unique<RecordingIntellect>(calls, 1);
    calls.clear();
    Frames(4, false);
    // Both positions are counted from the end of the log, so the smaller one is the later call. If
    // Think never ran, its position would be the whole length of the log and the comparison would
    // fail.
    const int validate = static_cast<int>(std::find(calls.rbegin(), calls.rend(), "ValidateSelection") - calls.rbegin());
    const int think = static_cast<int>(std::find(calls.rbegin(), calls.rend(), "Think 1") - calls.rbegin());
    EXPECT_LT(think, validate) << "Think is the later call";
    // Player 1 did think in these four frames, yet the inline path takes no batch of marks.
    EXPECT_EQ(Count("TakeMarks"), 0);
}

TEST_F(GameStepTest, RequestSixtyFiveEndsTheSessionOnBothPaths) {
    struct Case {
        bool split;
        bool demo;
        int scene;
    };
    // Mode 5 leads to scene 1 and mode 1 to scene 8, the same on either path.
    for (const Case c : {Case{true, false, 8}, Case{false, false, 8}, Case{true, true, 1}, Case{false, true, 1}}) {
        scenes.clear();
        GAME_MODE = c.demo ? 5 : 1;
        StartEmptySession(c.split);
        UI_REQUEST = kRequestEndSession;
        Frames(1, c.split);
        // Exactly one scene change is expected; the frame that handles the request also frees the
        // pools and clears the request.
        EXPECT_EQ(scenes, std::vector<int>{c.scene}) << c.split << c.demo;
        EXPECT_FALSE(SESSION_RUNNING);
        EXPECT_EQ(GetPool(kPoolMain), nullptr);
        EXPECT_EQ(UI_REQUEST, 0);
    }
}

TEST_F(GameStepTest, RequestsRunBeforeTheRunningTestAndAreDroppedAfterFreeSession) {
    std::vector<std::string> loads;
    // A path set before the start makes the start itself raise the load request, which the first
    // frame then carries out.
    SAVE_LOAD_PATH = String("slot1.sav");
    StartEmptySession(true);
    EXPECT_EQ(UI_REQUEST, kRequestLoad);
    // After the start, which puts the saved games' own in.
    GetSessionServices().loadGame = [&](const String& path) {
        loads.emplace_back(path.c_str());
        return true;
    };
    SESSION_RUNNING = false;  // the load must not wait for the terrain
    Frames(1, true);
    EXPECT_EQ(loads, std::vector<std::string>{"slot1.sav"});
    EXPECT_TRUE(SAVE_LOAD_PATH.IsEmpty());
    FreeSession();
    int saves = 0;
    // The comma expression counts the call and still reports success to the caller.
    GetSessionServices().saveGame = [&](const String&) { return ++saves, true; };
    // Once the session is freed, each request is cleared and leaves one log line, but reaches
    // neither the save nor the load service and changes no scene.
    for (int32_t request : {kRequestSave, kRequestLoad, kRequestEndSession}) {
        const int before = ErrorLogLines();
        UI_REQUEST = request;
        SimulationStep();
        EXPECT_EQ(UI_REQUEST, 0);
        EXPECT_EQ(ErrorLogLines() - before, 1) << request;
    }
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_TRUE(scenes.empty());
}

TEST_F(GameStepTest, ASessionFileThatDoesNotOpenEndsOnTheFirstFrame) {
    for (bool split : {true, false}) {
        scenes.clear();
        SESSION_MAP_FILE = String((folder_.string() + "/missing.klc").c_str());
        SESSION_MISSION_NAME = String("Duel");
        const int before = ErrorLogLines();
        StartEmptySession(split);
        // The start only records the failure. The first frame acts on it: it switches to scene 1,
        // frees the session and clears the flag, so the next start is not affected.
        EXPECT_TRUE(SESSION_START_FAILED);
        EXPECT_TRUE(SAVE_LOAD_PATH.IsEmpty());
        Frames(1, split);
        EXPECT_EQ(scenes, std::vector<int>{1}) << split;
        // At least one line, because the exact number of messages is not part of the rule.
        EXPECT_GE(ErrorLogLines() - before, 1);
        EXPECT_FALSE(SESSION_START_FAILED);
        EXPECT_EQ(GetPool(kPoolMain), nullptr);
    }
}

TEST_F(GameStepTest, ALayerWhoseListChangedClearsItsObjectsLayerTarget) {
    const int32_t saved_layers = LAYER_COUNT;
    LAYER_COUNT = 2;
    StartEmptySession(true);
    OBJECT_POOL& pool = *GetPool(kPoolMain);
    // Only its address matters: it gives the three objects a layer target that is not null.
    GAME_OBJECT marker;
    struct Placed {
        uint8_t owner, layer;
        bool cleared;
    };
    // The first object matches the changed list, player 2 on layer 1. The second differs only in
    // its layer and the third only in its owner, so both conditions are tested separately.
    const Placed placed[] = {{2, 1, true}, {2, 0, false}, {3, 1, false}};
    // Objects start at index 1, so the count includes slot 0 as well as the three placed here.
    pool.count = 1 + 3;
    for (int i = 0; i < 3; ++i) {
        pool[1 + i].inUse = 1;
        pool[1 + i].owner = placed[i].owner;
        pool[1 + i].layer = placed[i].layer;
        pool[1 + i].layerTarget = &marker;
    }
    GetSessionServices().layerObjectCount = [](int player, int layer) { return player == 2 && layer == 1 ? 7 : 0; };
    RunLayerChangeStep();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pool[1 + i].layerTarget == nullptr, placed[i].cleared) << i;
    EXPECT_EQ(PLAYERS[2].layerListCounts[1], 7);
    pool[1].layerTarget = &marker;
    // The count of 7 was stored by the first run, so this run finds no change and must leave the
    // target just set.
    RunLayerChangeStep();
    EXPECT_EQ(pool[1].layerTarget, &marker) << "an unchanged count leaves the objects";
    // The slots are released by hand because they were filled without the pool's own allocation,
    // and two of them still point at the local marker.
    for (int i = 1; i < 4; ++i) pool[i].inUse = 0;
    LAYER_COUNT = saved_layers;
}

}  // namespace
}  // namespace kl::test
