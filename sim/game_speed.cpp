/*
 * Decides which frames of a cycle advance or draw the game, and keeps the players' machines in
 * step at turn boundaries. A pattern is a row of on/off slots that callers index with a counter
 * modulo its length. TurnSync answers false until the packet of each playing remote player is in;
 * then it moves the order packets on, compares the elapsed time with the expected one to draw a
 * frame more or less, and runs the turn's orders. ReadTurnSettings has to come before
 * ResetTurnState, which builds on TURN_LENGTH.
 */
#include "sim/game_speed.h"

#include <cstdio>

#include "data/error_log.h"
#include "data/game_config.h"
#include "engine/base/random.h"
#include "engine/platform/tick_clock.h"
#include "sim/game_step.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"

namespace {

// The caller must keep length within the 32 slots. The minimum comes back as 0, so ResetTurnState
// sets its own afterwards.
SPEED_PATTERN MakeAllActive(int32_t length) {
    SPEED_PATTERN pattern;
    pattern.length = length;
    for (int32_t i = 0; i < length; ++i) pattern.slots[i] = 1;
    return pattern;
}

// Not owned: a clock set here must outlive its use or be taken out with null.
GTickClock* session_clock = nullptr;

// Packet slots of the command stream used at a boundary.
constexpr int kSentPacket = 16;
constexpr int kFillingPacket = 17;
constexpr int kReceivedPacketBase = 8;

}  // namespace

SPEED_PATTERN GAME_SPEED_PATTERN = MakeAllActive(30);
SPEED_PATTERN DRAW_PATTERN = MakeAllActive(30);
int32_t TURN_LENGTH = 5;
int32_t GAME_SPEED = 2;
int32_t TURN_COUNTER = 0;
uint32_t PREVIOUS_DRAW_SUM = 0;
uint32_t LAST_BOUNDARY_TIME = 0;
uint32_t ARRIVAL_TIME = 0;
uint8_t BOUNDARY_FIRST_CALL = 1;

void BuildSpeedPattern(SPEED_PATTERN& pattern, int32_t active) {
    if (active < pattern.minimum || active > pattern.length) return;
    for (int32_t i = 0; i < pattern.length; ++i) pattern.slots[i] = 1;
    const int32_t inactive = pattern.length - active;
    if (inactive == 0) return;
    // The step is at least 1, so each j clears a different slot. At game speed 2, 9 of 15 slots
    // are active: the step is 15 / 6 = 2.5 and slots 0, 2, 5, 7, 10 and 12 are cleared.
    const double step = static_cast<double>(pattern.length) / inactive;
    for (int32_t j = 0; j < inactive; ++j) {
        const int32_t i = static_cast<int32_t>(j * step);
        if (i >= pattern.length) break;
        pattern.slots[i] = 0;
    }
}

int32_t CountActiveSlots(const SPEED_PATTERN& pattern) {
    int32_t active = 0;
    for (int32_t i = 0; i < pattern.length && i < SPEED_PATTERN::kSlotCount; ++i) active += pattern.slots[i] != 0;
    return active;
}

// A full pattern asks for length + 1 here, which BuildSpeedPattern refuses, so neither of these
// two functions tests a limit itself.
void DrawOneFrameMore() { BuildSpeedPattern(DRAW_PATTERN, CountActiveSlots(DRAW_PATTERN) + 1); }
void DrawOneFrameLess() { BuildSpeedPattern(DRAW_PATTERN, CountActiveSlots(DRAW_PATTERN) - 1); }

int32_t ClampGameSpeed(int32_t speed) {
    return speed < kMinGameSpeed ? kMinGameSpeed : speed > kMaxGameSpeed ? kMaxGameSpeed : speed;
}

void SetGameSpeed(int32_t speed) {
    GAME_SPEED = ClampGameSpeed(speed);
    BuildSpeedPattern(GAME_SPEED_PATTERN, 3 * GAME_SPEED + 3);
}

void ReadTurnSettings() {
    int32_t length = GAME_CONFIG.networkLatency;
    if (length < kMinTurnLength || length > kMaxTurnLength) {
        const int32_t held = length < kMinTurnLength ? kMinTurnLength : kMaxTurnLength;
        char line[128];
        std::snprintf(line, sizeof line, "game.cfg: turn length %d is outside 1-30, %d is used", length, held);
        WriteErrorLog(String(line));
        length = held;
        GAME_CONFIG.networkLatency = held;
    }
    TURN_LENGTH = length;
    GAME_SPEED_PATTERN = MakeAllActive(kGameSpeedPatternLength);
    DRAW_PATTERN = MakeAllActive(TURN_LENGTH);
}

void ResetTurnState(int32_t game_mode) {
    GAME_SPEED = ClampGameSpeed(GAME_SPEED);
    GAME_SPEED_PATTERN = MakeAllActive(kGameSpeedPatternLength);
    BuildSpeedPattern(GAME_SPEED_PATTERN, 3 * GAME_SPEED + 3);
    BOUNDARY_FIRST_CALL = 1;
    LAST_BOUNDARY_TIME = GetTickCount();
    ARRIVAL_TIME = LAST_BOUNDARY_TIME;
    TURN_COUNTER = 0;
    PREVIOUS_DRAW_SUM = 0;
    RANDOM_DRAW_SUM = 0;
    DRAW_PATTERN = MakeAllActive(TURN_LENGTH);
    const bool network = game_mode == 2 || game_mode == 3;
    const int32_t minimum = network ? GAME_CONFIG.minNetworkTurnFrames : GAME_CONFIG.minLocalTurnFrames;
    // A minimum of 0 would let the adaptation stop drawing altogether.
    DRAW_PATTERN.minimum = minimum < 1 ? 1 : minimum > TURN_LENGTH ? TURN_LENGTH : minimum;
}

void SetSessionClock(GTickClock* clock) { session_clock = clock; }
GTickClock& GetSessionClock() { return session_clock ? *session_clock : SdlTickClock(); }
uint32_t GetTickCount() { return GetSessionClock().GetTime(); }

bool TurnSync() {
    PLAYER_STATE& local = PLAYERS[LOCAL_PLAYER];
    CommandStream& stream = GetCommandStream();
    bool ready = true;
    const bool network = local.isRemote && local.state == kPlayerPlaying;
    uint32_t now = 0;
    uint32_t measured = 0;
    bool adapt_from_network = false;
    if (network && !DEMO_SESSION) {
        for (int p = 0; p < kPlayerCount; ++p)
            if (PLAYERS[p].isRemote && PLAYERS[p].state == kPlayerPlaying && !local.packetArrived[p]) ready = false;
        if (ready) {
            ++TURN_COUNTER;
            // Orders advance one stage per boundary: sent to the local player's slot, then filling
            // to sent. The reverse order would overwrite the sent packet before it was passed on.
            stream.CopyTurnPacket(kSentPacket, LOCAL_PLAYER);
            // The shift keeps the sum's low three bits; the turn counter modulo 4 sits at bit 16,
            // the player number at the bottom. Sum 13, counter 6 and player 3 give 0xA0020003.
            stream.SetPacketHeader(kFillingPacket, (PREVIOUS_DRAW_SUM << 29) |
                                                       (static_cast<uint32_t>(TURN_COUNTER & 3) << 16) |
                                                       static_cast<uint32_t>(LOCAL_PLAYER));
            stream.CopyTurnPacket(kFillingPacket, kSentPacket);
            stream.ClearPacketRecords(kFillingPacket);
            local.packetArrived.fill(0);
            if (GAME_CONFIG.networkCheckBits) {
                PREVIOUS_DRAW_SUM = RANDOM_DRAW_SUM;
                RANDOM_DRAW_SUM = 0;
                const uint32_t own = stream.GetPacketHeader(LOCAL_PLAYER) >> 29;
                for (int p = 0; p < kPlayerCount; ++p)
                    if (PLAYERS[p].isRemote && PLAYERS[p].state == kPlayerPlaying &&
                        (stream.GetPacketHeader(p) >> 29) != own)
                        UI_REQUEST = 65;
            }
        }
        now = GetTickCount();
        // Only the first call at a boundary stamps the arrival, which leaves the wait for others
        // out of the measured time: last boundary at 1000, first call at 1100 and packets complete
        // at 1400 measure 100.
        if (BOUNDARY_FIRST_CALL) ARRIVAL_TIME = now;
        if (!ready) {
            BOUNDARY_FIRST_CALL = 0;
            return false;
        }
        if (MOUSE_MODE == 4 && OPEN_MENU == 105) GetSessionView().CloseGameMenu();
        measured = ARRIVAL_TIME - LAST_BOUNDARY_TIME;
        adapt_from_network = true;
    } else {
        now = GetTickCount();
        ARRIVAL_TIME = now;
        measured = now - LAST_BOUNDARY_TIME;
    }

    LAST_BOUNDARY_TIME = now;
    if (adapt_from_network) BOUNDARY_FIRST_CALL = 1;
    const int32_t active = CountActiveSlots(GAME_SPEED_PATTERN);
    if (active > 0) {
        // With 9 active slots and a turn length of 5 this is 166: above 249 one frame less is
        // drawn, below 207.5 one more, and between them the pattern stays.
        const uint32_t expected = static_cast<uint32_t>((15.0 / active) * (TURN_LENGTH * 20));
        if (measured > 1.5 * expected)
            DrawOneFrameLess();
        else if (measured < 1.25 * expected)
            DrawOneFrameMore();
    }

    if (!adapt_from_network && local.isRemote && stream.FrameLogOn()) {
        stream.CopyTurnPacket(kSentPacket, LOCAL_PLAYER);
        stream.CopyTurnPacket(kFillingPacket, kSentPacket);
        stream.ClearPacketRecords(kFillingPacket);
    }
    stream.RunTurnOrders();
    if (network) {
        // Comes after the arrival marks were cleared and the orders run, so that a packet held in
        // slot 8 + p keeps its new mark and does not replace slot p too early.
        for (int p = 0; p < kPlayerCount; ++p) {
            if (!local.packetReceived[p]) continue;
            local.packetReceived[p] = 0;
            local.packetArrived[p] = 1;
            stream.CopyTurnPacket(kReceivedPacketBase + p, p);
        }
    }
    return ready;
}
