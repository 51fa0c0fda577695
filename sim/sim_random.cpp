/*
 * Wraps RandomInt so that drawing a number also records it.
 */
#include "sim/sim_random.h"

#include "engine/base/random.h"

int SimRandom(int high, int low) {
    int drawn = RandomInt(high, low, RandomPrecision::kSingle);
    AddRandomDraw(drawn);
    return drawn;
}
