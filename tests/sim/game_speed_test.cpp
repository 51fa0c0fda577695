/*
 * Checks the slot patterns that decide which frames are active, and the turn boundary that adjusts
 * one of them. ReadTurnSettings fixes the turn length, ResetTurnState then prepares the patterns
 * and their minimums, and TurnSync is called at a boundary, where it measures the elapsed time,
 * waits for remote players and compares check bits. All of this state is global, so tests that
 * change the game speed set it back to 2.
 */
#include "sim/game_speed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/sim/session_fixture.h"

namespace kl::test {
namespace {

std::vector<int> InactiveSlots(const SPEED_PATTERN& pattern) {
    std::vector<int> inactive;
    for (int i = 0; i < pattern.length; ++i)
        if (!pattern.slots[i]) inactive.push_back(i);
    return inactive;
}

// Starts with every slot active, so inactive slots found later were put there by
// BuildSpeedPattern.
SPEED_PATTERN Pattern(int length, int minimum) {
    SPEED_PATTERN pattern;
    pattern.length = length;
    pattern.minimum = minimum;
    for (int i = 0; i < length; ++i) pattern.slots[i] = 1;
    return pattern;
}

struct PatternCase {
    const char* name;
    int length;
    int minimum;
    int active;
    std::vector<int> inactive;
};

// Inactive slot i lies at i * length / count, rounded down. For 9 of 15 there are 6 inactive
// slots, 2.5 apart: 0, 2.5, 5, 7.5, 10 and 12.5 become 0, 2, 5, 7, 10 and 12.
TEST(GameSpeedTest, BuildSpeedPatternSpreadsTheInactiveSlotsFromSlotZero) {
    const PatternCase cases[] = {
        {"9 of 15", 15, 0, 9, {0, 2, 5, 7, 10, 12}},
        {"4 of 5", 5, 1, 4, {0}},
        {"3 of 5", 5, 1, 3, {0, 2}},
        {"all active", 15, 0, 15, {}},
        {"none active", 15, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"speed 0", 15, 0, 3, {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13}},
        {"speed 1", 15, 0, 6, {0, 1, 3, 5, 6, 8, 10, 11, 13}},
        {"speed 3", 15, 0, 12, {0, 5, 10}},
        {"speed 4", 15, 0, 15, {}},
    };
    for (const PatternCase& c : cases) {
        SPEED_PATTERN pattern = Pattern(c.length, c.minimum);
        BuildSpeedPattern(pattern, c.active);
        std::vector<int> expected = c.inactive;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(InactiveSlots(pattern), expected) << c.name;
        EXPECT_EQ(CountActiveSlots(pattern), c.active) << c.name;
    }
}

TEST(GameSpeedTest, RequestsOutsideMinimumAndLengthLeaveThePattern) {
    SPEED_PATTERN pattern = Pattern(5, 2);
    BuildSpeedPattern(pattern, 3);
    const std::vector<int> before = InactiveSlots(pattern);
    // The accepted range here is 2 to 5, so 1 and 6 sit just outside it. A refused request is not
    // clamped: the slots of the earlier build stay as they were.
    for (int refused : {1, 0, -1, 6, 33}) {
        BuildSpeedPattern(pattern, refused);
        EXPECT_EQ(InactiveSlots(pattern), before) << refused;
    }
}

TEST(GameSpeedTest, GameSpeedsGiveThreeToFifteenActiveFrames) {
    for (int speed = 0; speed <= 4; ++speed) {
        GAME_SPEED = speed;
        // The reset rebuilds the pattern from GAME_SPEED, so a new speed has no effect on it until
        // this call.
        ResetTurnState(1);
        EXPECT_EQ(GAME_SPEED_PATTERN.length, 15);
        EXPECT_EQ(CountActiveSlots(GAME_SPEED_PATTERN), 3 * speed + 3) << speed;
    }
    GAME_SPEED = 2;
}

class TurnTimingTest : public SessionTest {};

// At game speed 4 with turns of 5 ticks a turn should take 100 ms.
TEST_F(TurnTimingTest, TurnLengthDrivesTheDrawnFrames) {
    struct Case {
        uint32_t measured;
        int active_before;
        int active_after;
    };
    // With a target of 100 ms, a turn above 150 ms costs one drawn frame and one below 125 ms
    // gives one back; 125 and 150 themselves change nothing. The step is one frame even for 0 ms,
    // and the count stays between the minimum of 1 and the length of 5.
    const Case cases[] = {
        {151, 5, 4}, {151, 1, 1}, {124, 3, 4}, {124, 5, 5}, {125, 3, 3}, {137, 3, 3}, {150, 3, 3}, {0, 4, 5},
    };
    GAME_CONFIG.networkLatency = 5;
    GAME_SPEED = 4;
    ReadTurnSettings();
    ResetTurnState(1);
    ASSERT_EQ(DRAW_PATTERN.minimum, 1);
    for (const Case& c : cases) {
        BuildSpeedPattern(DRAW_PATTERN, c.active_before);
        // The boundary is set to the present and the clock moved on, so TurnSync sees exactly the
        // measured time.
        LAST_BOUNDARY_TIME = clock_.GetTime();
        clock_.Advance(c.measured);
        EXPECT_TRUE(TurnSync());
        EXPECT_EQ(CountActiveSlots(DRAW_PATTERN), c.active_after) << c.measured << " ms";
        EXPECT_EQ(LAST_BOUNDARY_TIME, clock_.GetTime());
    }
    // One turn order for each of the eight cases.
    EXPECT_EQ(stream_.turn_orders, 8);
}

TEST_F(TurnTimingTest, TurnLengthAndMinimumsAreHeldInRange) {
    struct Case {
        int32_t configured;
        int32_t used;
        int lines;
    };
    // The length is held between 1 and 30, and each correction writes one line to the error log;
    // the limits themselves write none.
    const Case cases[] = {{5, 5, 0}, {1, 1, 0}, {30, 30, 0}, {0, 1, 1}, {-4, 1, 1}, {31, 30, 1}, {1000, 30, 1}};
    for (const Case& c : cases) {
        const int before = ErrorLogLines();
        GAME_CONFIG.networkLatency = c.configured;
        ReadTurnSettings();
        EXPECT_EQ(TURN_LENGTH, c.used) << c.configured;
        EXPECT_EQ(DRAW_PATTERN.length, c.used);
        EXPECT_EQ(ErrorLogLines() - before, c.lines) << c.configured;
    }
    GAME_CONFIG.networkLatency = 5;
    ReadTurnSettings();
    GAME_CONFIG.minLocalTurnFrames = 0;
    GAME_CONFIG.minNetworkTurnFrames = 3;
    // The argument chooses the minimum: 1 takes the local one, 2 the network one. A local minimum
    // of 0 is raised to 1, so at least one frame of a turn is drawn.
    ResetTurnState(1);
    EXPECT_EQ(DRAW_PATTERN.minimum, 1);
    ResetTurnState(2);
    EXPECT_EQ(DRAW_PATTERN.minimum, 3);
    // Speeds beyond either end are pulled back to 0 or 4, and the corrected value is stored in
    // GAME_SPEED itself.
    for (int32_t speed : {-3, 9}) {
        GAME_SPEED = speed;
        ResetTurnState(1);
        EXPECT_EQ(GAME_SPEED, speed < 0 ? 0 : 4);
    }
    GAME_SPEED = 2;
}

TEST_F(TurnTimingTest, NetworkTurnWaitsForPlayingRemotePlayersOnly) {
    ReadTurnSettings();
    ResetTurnState(2);
    for (PLAYER_STATE& p : PLAYERS) ClearPlayerState(p);
    PLAYERS[0].isRemote = 1;
    PLAYERS[1].isRemote = 1;
    PLAYERS[2].isRemote = 1;
    PLAYERS[2].state = kPlayerOut;  // neither waited for nor compared
    PLAYERS[0].packetArrived.fill(0);
    PLAYERS[0].packetReceived.fill(0);
    // Player 0's missing packets hold the turn. The refused call issues no turn order, so a later
    // call can retry the same boundary without sending it twice.
    EXPECT_FALSE(TurnSync());
    EXPECT_EQ(BOUNDARY_FIRST_CALL, 0);
    EXPECT_EQ(stream_.turn_orders, 0);
    PLAYERS[0].packetArrived[0] = PLAYERS[0].packetArrived[1] = 1;
    EXPECT_TRUE(TurnSync());
    EXPECT_EQ(TURN_COUNTER, 1);
    EXPECT_EQ(stream_.turn_orders, 1);
    EXPECT_EQ(UI_REQUEST, 0);  // check bits off: no desync
    // The arrival flag is cleared once the turn has gone through, so the slot can wait for a new
    // packet.
    EXPECT_EQ(PLAYERS[0].packetArrived[1], 0);
}

TEST_F(TurnTimingTest, CheckBitsThatDifferEndTheSession) {
    ReadTurnSettings();
    ResetTurnState(2);
    GAME_CONFIG.networkCheckBits = true;
    for (PLAYER_STATE& p : PLAYERS) ClearPlayerState(p);
    PLAYERS[0].isRemote = PLAYERS[1].isRemote = 1;
    PLAYERS[0].packetArrived.fill(1);
    // Puts 5 in the top three bits of this one header, so its check bits no longer agree.
    stream_.headers[1] = 5u << 29;
    // The boundary itself still succeeds; the mismatch is reported only as a request to end the
    // session.
    EXPECT_TRUE(TurnSync());
    EXPECT_EQ(UI_REQUEST, kRequestEndSession);
}

}  // namespace
}  // namespace kl::test
