#pragma once
// The colours of the lobby's unions (alliances) 1 to 8, 0xRRGGBB: the lobby marks its slots with
// them and the game writes alliance texts in them. Union 0 is "free" and has no colour.
#include <cstdint>

constexpr int kUnionCount = 8;
extern const int32_t UNION_COLORS[kUnionCount];

// The colour of a union 1 to 8; false for any other number (free, or an alliance the lobby does
// not colour, such as the observers' 9).
bool GetUnionColour(int32_t union_number, int32_t& colour);
