#include "sim/state_hash.h"

uint64_t SimStateHash(const SIM_HASH_COUNTERS& counters) {
    (void)counters;
    return 0;
}
