#pragma once
// How the simulation computes, so that every machine and every replay reaches the same state.
//
// - Integer arithmetic wherever the game's own steps are integers. Sums that the history files
//   compare (RANDOM_DRAW_SUM) are unsigned 32-bit, wrapping with the same bits as a signed sum.
// - Where a step computes in floating point, it does so in single precision with every
//   operation rounded to float on its own: no fused multiply-add (the build passes
//   -ffp-contract=off), no -ffast-math, no long double intermediates. RandomInt
//   (engine/base/random.h) is the model: each product and quotient is stored to a float before
//   the next operation uses it.
// - No library routine whose result may differ between machines or library versions (atan,
//   sin, cos, pow, exp, sqrtf outside IEEE's exact cases) may reach the game state. Such values
//   come from tables built once, or from our exact routines in engine/base/sim_math.h.
// - Double precision appears only where the step itself is defined on doubles and its result is
//   truncated to an integer at once (the spreading of inactive slots in BuildSpeedPattern, the
//   expected turn time of TurnSync); IEEE double division and multiplication of small integers
//   are exact or correctly rounded everywhere, so these agree on every machine.
// - Nothing that differs between machines reaches the state: no pointer values, no clock
//   readings (the turn timing only chooses which frames are drawn), no iteration order of an
//   unordered container.
#include <cstdint>

namespace kl {

// Game ticks in one game second.
inline constexpr int32_t kTicksPerGameSecond = 24;

}  // namespace kl
