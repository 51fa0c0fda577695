/*
 * Maps a union's one-based number to its entry in the zero-based colour table and refuses numbers
 * outside it.
 */
#include "data/union_colours.h"

const int32_t UNION_COLORS[kUnionCount] = {0x0060F0, 0xB00000, 0x00A000, 0xA0A000,
                                           0x8000C0, 0x00A0A0, 0xFF8080, 0xA0A0A0};

bool GetUnionColour(int32_t union_number, int32_t& colour) {
    if (union_number < 1 || union_number > kUnionCount) return false;
    colour = UNION_COLORS[union_number - 1];
    return true;
}
