/*
 * Checks the life of a session from start to release: the counters, pools and logs a start leaves,
 * the starts that fail or wait for a saved game, and the ways a session ends. Smaller tests cover
 * the debug log, the two input resets and the question whether a game runs over the network. The
 * session code works on process-wide variables, so the tests set these first and read them
 * afterwards. Calls to the view are counted by name through the fixture, and scene switches
 * collect in its list.
 */
#include "sim/session.h"

#include <gtest/gtest.h>

#include "engine/base/cp1251.h"
#include "tests/sim/session_fixture.h"

namespace kl::test {
namespace {

class SessionLifeTest : public SessionTest {};

TEST_F(SessionLifeTest, StartLeavesTheCountersAndPoolsOfANewSession) {
    GAME_CONFIG.networkLatency = 4;
    GAME_SPEED = 1;
    // Leftovers in the draw sum, frame counter and tick make sure the zeros expected below come
    // from the start and not from a fresh process.
    RANDOM_DRAW_SUM = 99;
    FRAME_COUNTER = GAME_TICK = 50;
    StartEmptySession(true);
    EXPECT_TRUE(SESSION_RUNNING);
    EXPECT_EQ(GameViewActive, 1);
    EXPECT_EQ(FRAME_COUNTER, 0);
    EXPECT_EQ(GAME_TICK, 0);
    EXPECT_EQ(SECOND_TICK, 1);
    EXPECT_EQ(FOG_REFRESH_COUNTDOWN, 20);
    EXPECT_EQ(SESSION_SEED, 0);
    EXPECT_EQ(RANDOM_DRAW_SUM, 0u);
    EXPECT_EQ(OPEN_MENU, -1);
    EXPECT_EQ(MOUSE_MODE, 0);
    EXPECT_EQ(UI_REQUEST, 0);
    // The test knows just the bounds of this timer, so it accepts both ends and all between them.
    EXPECT_GE(AI_EVENT_TIMER, 7200);
    EXPECT_LE(AI_EVENT_TIMER, 21600);
    EXPECT_EQ(CountActiveSlots(GAME_SPEED_PATTERN), 6);
    EXPECT_EQ(DRAW_PATTERN.length, 4);
    EXPECT_EQ(CountActiveSlots(DRAW_PATTERN), 4);
    for (int id = 0; id < kPoolCount; ++id) {
        ASSERT_NE(GetPool(id), nullptr);
        EXPECT_EQ(GetPool(id)->Capacity(), kPoolCapacity[id]);
    }
    EXPECT_TRUE(std::filesystem::exists(folder_ / "net.log"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "move.log"));
    // In whole numbers this is 64 + 6 = 70 by 96 + 6 = 102, so 7140 cells.
    EXPECT_EQ(SCREEN_CELLS.size(), static_cast<size_t>((1024 / 16 + 6) * (768 / 8 + 6)));
}

TEST_F(SessionLifeTest, WithoutTheOffMapObjectSlotZeroNeverHoldsAMapObject) {
    StartEmptySession(true);
    const OBJECT_POOL& pool = *GetPool(kPoolMain);
    // The one counted slot is slot 0 itself, taken by a hidden placeholder, so objects placed on
    // the map get indices from 1 up.
    EXPECT_EQ(pool.count, 1);
    EXPECT_TRUE(pool[0].inUse);
    EXPECT_TRUE(pool[0].hidden);
    EXPECT_TRUE(pool[0].keepSlot);
}

TEST_F(SessionLifeTest, ScreenSurfacesThatFailStopTheStart) {
    view_.surfaces_ok = false;
    SPLIT_FRAME_PATH = true;
    EXPECT_FALSE(StartSession());
    EXPECT_FALSE(SESSION_RUNNING);
    // No texture call means the start gave up at the surfaces, before it reached the terrain.
    EXPECT_EQ(Count("LoadTerrainTextures"), 0);
}

TEST_F(SessionLifeTest, APendingLoadSkipsTheMission) {
    // The map file does not exist. An attempt to open it would show as a failed start or a line in
    // the error log, so the absence of both proves the mission was skipped.
    SESSION_MAP_FILE = String((folder_.string() + "/missing.klc").c_str());
    SESSION_MISSION_NAME = String("Duel");
    SAVE_LOAD_PATH = String("game.sav");
    GAME_CONFIG.commandLogMode = COMMAND_LOG_RECORD;
    StartEmptySession(true);
    EXPECT_EQ(UI_REQUEST, kRequestLoad);
    EXPECT_FALSE(SESSION_START_FAILED) << "the file was never opened";
    EXPECT_EQ(GAME_CONFIG.commandLogMode, COMMAND_LOG_NONE);
    EXPECT_EQ(ErrorLogLines(), 0);
}

TEST_F(SessionLifeTest, FreeSessionTwiceReleasesOnce) {
    StartEmptySession(true);
    // The AI is put in after the start, so that FreeSession has an owned object to drop from the
    // slot.
    PLAYER_AI[2] = std::make_unique<Intellect>();
    FreeSession();
    FreeSession();
    EXPECT_EQ(Count("ReleasePanels"), 1);
    EXPECT_EQ(Count("ReleaseTerrainTextures"), 1);
    EXPECT_FALSE(SESSION_RUNNING);
    EXPECT_EQ(PLAYER_AI[2], nullptr);
    for (int id = 0; id < kPoolCount; ++id) EXPECT_EQ(GetPool(id), nullptr);
    EXPECT_EQ(CURRENT_MISSION, nullptr);
    EXPECT_EQ(MAIN_MINIMAP, nullptr);
}

TEST_F(SessionLifeTest, EndSessionToSceneKeepsTheDemoAndSwitches) {
    GAME_MODE = 5;
    StartEmptySession(true);
    EXPECT_EQ(DEMO_SESSION, 1);
    // The mode is cleared by hand to show that ending a demo session itself brings back 5. Scene
    // -1 then asks for no switch, so the list stays empty.
    GAME_MODE = 0;
    EndSessionToScene(-1);
    EXPECT_EQ(GAME_MODE, 5);
    EXPECT_TRUE(scenes.empty());
    GAME_MODE = 1;
    StartEmptySession(true);
    EndSessionToScene(8);
    EXPECT_EQ(scenes, std::vector<int>{8});
    EXPECT_EQ(GAME_MODE, 1);
}

TEST_F(SessionLifeTest, WriteDebugLogAppendsOneRecord) {
    GAME_MODE = 1;
    SESSION_SEED = 0;
    RANDOM_DRAW_SUM = 5;
    WriteDebugLog(120);
    // The label passes through the _cp literal so that the comparison is made on the bytes of the
    // log's code page. A record ends with an empty line.
    const std::string one = std::string("Положение="_cp.text) + "120       summ_rnd=5       count_rnd=0\n\n";
    EXPECT_EQ(ReadFile("debug.log"), one);
    WriteDebugLog(120);
    EXPECT_EQ(ReadFile("debug.log"), one + one);
}

TEST_F(SessionLifeTest, InputResetsKeepWhatTheyMust) {
    KEY_HELD[kEscapeKey] = 1;
    KEY_HELD[30] = KEY_PRESSED[30] = KEY_RELEASED[31] = 1;
    MOUSE_MODE = 5;
    SESSION_INPUT_STATE.held[0] = SESSION_INPUT_STATE.clicked[1] = 1;
    SESSION_INPUT_STATE.suppressNextRelease = 1;
    ResetInputState();
    EXPECT_EQ(MOUSE_MODE, 0);
    EXPECT_EQ(KEY_HELD[kEscapeKey], 1);
    // A sum of 0 covers the three tables at once.
    EXPECT_EQ(KEY_HELD[30] + KEY_PRESSED[30] + KEY_RELEASED[31], 0);
    EXPECT_EQ(SESSION_INPUT_STATE.held[0] + SESSION_INPUT_STATE.clicked[1], 0);
    EXPECT_EQ(SESSION_INPUT_STATE.suppressNextRelease, 0);

    KEY_PRESSED[40] = 1;
    MOUSE_MODE = 2;
    // This reset differs from the one above in two ways: it leaves the key tables alone, and it
    // sets suppressNextRelease to 1 where ResetInputState clears it.
    ResetSessionState();
    EXPECT_EQ(MOUSE_MODE, 0);
    EXPECT_EQ(KEY_PRESSED[40], 1) << "the key tables stay";
    EXPECT_EQ(SESSION_INPUT_STATE.suppressNextRelease, 1);
    EXPECT_EQ(SESSION_INPUT_STATE.minimapCellX, -1);
    EXPECT_EQ(SESSION_INPUT_STATE.minimapCellY, -1);
    // The key tables outlive the test, so the entries still set are cleared for the next one.
    KEY_PRESSED[40] = 0;
    KEY_HELD[kEscapeKey] = 0;
}

TEST_F(SessionLifeTest, IsNetworkGameNeedsARemoteLocalPlayerOutsideTheDemo) {
    struct Case {
        uint8_t remote;
        uint8_t demo;
        bool network;
    };
    // All four combinations are tried; remote 1 with demo 0 is the one that counts as a network
    // game.
    for (const Case c : {Case{0, 0, false}, Case{1, 0, true}, Case{1, 1, false}, Case{0, 1, false}}) {
        LOCAL_PLAYER = 3;
        PLAYERS[3].isRemote = c.remote;
        DEMO_SESSION = c.demo;
        EXPECT_EQ(IsNetworkGame(), c.network);
    }
    PLAYERS[3].isRemote = 0;
    DEMO_SESSION = 0;
}

}  // namespace
}  // namespace kl::test
