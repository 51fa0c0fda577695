#pragma once
// The game speed and the lock-step turns: which frames of a cycle advance the game, which are
// drawn, and the turn synchroniser that runs every player's orders at a turn boundary.
#include <cstdint>

class GTickClock;

// A cycle of frames, each active or not.
struct SPEED_PATTERN {
    static constexpr int32_t kSlotCount = 32;
    uint8_t slots[kSlotCount] = {};  // only the first `length` are used
    int32_t length = 30;
    int32_t minimum = 0;  // fewest active slots BuildSpeedPattern accepts
};

// Which frames give a game tick (15 slots); which frames are drawn (TURN_LENGTH slots).
extern SPEED_PATTERN GAME_SPEED_PATTERN;
extern SPEED_PATTERN DRAW_PATTERN;

constexpr int32_t kGameSpeedPatternLength = 15;
constexpr int32_t kMinTurnLength = 1;
constexpr int32_t kMaxTurnLength = 30;
constexpr int32_t kMinGameSpeed = 0;
constexpr int32_t kMaxGameSpeed = 4;

// Game ticks per turn, from "Латентность сети"; always 1 to 30 (see ReadTurnSettings).
extern int32_t TURN_LENGTH;
// 0 to 4; 3 x GAME_SPEED + 3 active frames of 15.
extern int32_t GAME_SPEED;

// Turn-synchroniser state, reset by every session start.
extern int32_t TURN_COUNTER;
extern uint32_t PREVIOUS_DRAW_SUM;
extern uint32_t LAST_BOUNDARY_TIME;
extern uint32_t ARRIVAL_TIME;
extern uint8_t BOUNDARY_FIRST_CALL;

// Rebuilds the pattern with `active` active slots, the inactive ones spread evenly from slot 0;
// a count below the minimum or above the length leaves it as it is.
void BuildSpeedPattern(SPEED_PATTERN& pattern, int32_t active);
// Active slots among the first `length`.
int32_t CountActiveSlots(const SPEED_PATTERN& pattern);
void DrawOneFrameMore();
void DrawOneFrameLess();

// Clamps a game speed to 0-4.
int32_t ClampGameSpeed(int32_t speed);
// A new game speed during play (the speed order): GAME_SPEED clamped and its pattern rebuilt.
void SetGameSpeed(int32_t speed);
// The start-up state of both patterns: the game-speed cycle of 15 all active, and the draw
// cycle of TURN_LENGTH all active. Takes TURN_LENGTH from "game.cfg" first; a value outside
// 1-30 is held at the nearer end with a line in "error.log", since it divides frame numbers and
// indexes the 32 slots.
void ReadTurnSettings();
// The session start's part: the game-speed pattern from GAME_SPEED (clamped), the draw pattern
// all active with its minimum from "game.cfg" (a minimum of 0 counts as 1), the turn state
// reset with the clock's time.
void ResetTurnState(int32_t game_mode);

// The clock GetTickCount reads; the SDL clock unless a test or the headless driver sets one.
// Null puts the SDL clock back.
void SetSessionClock(GTickClock* clock);
GTickClock& GetSessionClock();
uint32_t GetTickCount();

// True when the turn may proceed; false while the local machine waits for another player's
// orders. Runs the turn's orders (the command stream) whenever it answers.
bool TurnSync();
