#pragma once
// The one draw of the game logic, and the rule the simulation's arithmetic keeps.
//
// Arithmetic of the game state. Every machine of a game and every replay must reach the same
// state bit for bit, so:
// - where the game computes in floating point it computes in single precision (float), every
//   operation rounded on its own, as RandomInt does: no fused multiply-add (the build sets
//   -ffp-contract=off), no fast-math, no wider intermediate kept across statements;
// - no library call whose result may differ between machines or library versions (atan, sin,
//   cos, sqrt of a double chain, pow, exp, log) decides anything that reaches the game state:
//   use tables or the exact routines of engine/base/sim_math.h;
// - integers are preferred wherever the values allow; conversions to int truncate toward zero.
// The view may use any arithmetic for what it only draws.
#include <cstdint>

// A number from low to high inclusive (upper bound first, as RandomInt takes them), drawn in
// single precision whether or not a display exists, and added to RANDOM_DRAW_SUM at once so
// that no draw of the game logic misses the replay sum.
int SimRandom(int high, int low);
