#pragma once
// A 64-bit hash of the simulation's state over canonical little-endian bytes: the game tick and
// the turn counter, RANDOM_STATE, RANDOM_DRAW_SUM, the nine player records and pools 0, 1, 3 and
// 4. No pointers (links are hashed as pool and slot), no clocks, no frame counter and no draw
// pattern (a machine's pacing: the game speed, pauses and waits for other players change them,
// not the game), no fog ghosts (pool 2) and nothing that only the local view uses: two machines
// in step give the same hash, and so does a replay at another game speed. What a save leaves out
// because it plays no more (what a freed slot kept, a link beyond its pool's used count, a unit's
// follow link to a newcomer in the followed slot) hashes as the load rebuilds it, empty.
#include <cstdint>

struct SIM_HASH_COUNTERS {
    uint32_t gameTick = 0;
    uint32_t frameCounter = 0;  // not hashed (see above)
    uint32_t turnCounter = 0;
};

uint64_t SimStateHash(const SIM_HASH_COUNTERS& counters);
