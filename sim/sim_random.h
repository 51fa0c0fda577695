#pragma once
// The one draw of the game logic: RandomInt (single precision, as the game runs it) with the
// value added to RANDOM_DRAW_SUM at once, so that no draw misses the replay sum.
#include <cstdint>

// A number from low to high inclusive (upper bound first, as RandomInt takes them).
int SimRandom(int high, int low);
