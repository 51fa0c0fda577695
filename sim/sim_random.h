#pragma once
// The one draw of the game logic. The simulation's arithmetic rule is in sim/sim_arithmetic.h.
#include <cstdint>

// A number from low to high inclusive (upper bound first, as RandomInt takes them), drawn in
// single precision whether or not a display exists, and added to RANDOM_DRAW_SUM at once so
// that no draw of the game logic misses the replay sum.
int SimRandom(int high, int low);
