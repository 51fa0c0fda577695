#pragma once
// Float arithmetic for values that reach the game state. Every step is one IEEE single-precision
// operation in a fixed order (no library calls, no fused multiply-add), so every machine of a
// network game and every replay computes the same bits.
#include <cstdint>

namespace kl {

// The arc tangent in radians, within 2e-6 of the exact value; NaN gives NaN.
float SimAtan(float x);

// The float cut toward zero to an int, held at the ends of the int range; NaN gives 0.
int32_t SimTruncate(float x);

// The float cut toward zero, plus one when the dropped fraction is above one half.
int32_t SimRoundHalfUp(float x);

}  // namespace kl
