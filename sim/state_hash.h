#pragma once
// A 64-bit hash of the simulation's state over canonical little-endian bytes: the tick counters,
// RANDOM_STATE, RANDOM_DRAW_SUM, the nine player records and pools 0, 1, 3 and 4. No pointers
// (links are hashed as pool and slot), no clocks, no draw pattern, no fog ghosts (pool 2) and
// nothing that only the local view uses: two machines in step give the same hash.
#include <cstdint>

struct SIM_HASH_COUNTERS {
    uint32_t gameTick = 0;
    uint32_t frameCounter = 0;
    uint32_t turnCounter = 0;
};

uint64_t SimStateHash(const SIM_HASH_COUNTERS& counters);
