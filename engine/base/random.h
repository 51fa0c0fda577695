#pragma once
// The game's one random generator. Replays run the same draws again, so the formula and its
// rounding are part of the replay contract: every draw anywhere goes through RandomInt.
#include <cstdint>

// The generator's state; seeded from the tick count at start-up and by every game session.
extern uint32_t RANDOM_STATE;

// The running sum of the game logic's draws, compared on replay. Unsigned so that it wraps
// like the signed sum the history files hold, with the same bits.
extern uint32_t RANDOM_DRAW_SUM;

// The floating-point precision RandomInt rounds each step to. The game computes in single
// precision once the display device exists, which is where every game draw happens; double
// is what the main thread had before the device was made.
enum class RandomPrecision { kSingle, kDouble };

// Advances RANDOM_STATE and answers a number from low to high inclusive (note the order:
// the upper bound comes first; callers pass high >= low). It does not add to RANDOM_DRAW_SUM.
int RandomInt(int high, int low, RandomPrecision precision = RandomPrecision::kSingle);

// Adds a drawn value to RANDOM_DRAW_SUM, as the game logic's callers of RandomInt must.
inline void AddRandomDraw(int drawn) { RANDOM_DRAW_SUM += static_cast<uint32_t>(drawn); }
