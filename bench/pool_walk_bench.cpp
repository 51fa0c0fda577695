// The slot walk of a tick pass over the 4000 slots of the main pool, all free (the last slot
// alone live, so the count stays) or all idle (live objects whose step does nothing), against
// a plain loop over the same records that reads the same flags.
// Targets: a walk within 0.1 ms and within 3 times the plain loop.
#include <benchmark/benchmark.h>

#include <chrono>

#include "data/object_type.h"
#include "sim/object_pool.h"

namespace {

constexpr int32_t kSlots = 4000;

struct Setup {
    explicit Setup(bool idle) : pool(kSlots) {
        types.types.resize(1);
        types.types[0].kind = kObjectUnit;
        types.types[0].active = 1;
        for (int32_t i = 0; i < kSlots; ++i) AddObjectToPool(pool, types, 0, 0, 0, 0, 0, false);
        if (!idle)
            for (int32_t i = 0; i < kSlots - 1; ++i) FreeObjectSlot(pool[i]);
    }
    OBJECT_TYPE_LIST types;
    OBJECT_POOL pool;
};

// What the walk decides per slot, without the lists and the step.
int32_t PlainLoop(OBJECT_POOL& pool) {
    int32_t last = -1;
    for (int32_t slot = 0; slot < pool.count; ++slot) {
        const GAME_OBJECT& object = pool[slot];
        if (!object.inUse || object.dyingTicks != 0) continue;
        last = slot;
    }
    return last;
}

void Measure(benchmark::State& state, bool idle) {
    Setup setup(idle);
    OBJECT_POOL& pool = setup.pool;
    int64_t steps = 0;
    const auto step = [&steps](int32_t, GAME_OBJECT&) { return ++steps, true; };
    double walk_seconds = 0, plain_seconds = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        WalkPoolSlotsWith(pool, step);
        auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PlainLoop(pool));
        auto end = std::chrono::steady_clock::now();
        walk_seconds += std::chrono::duration<double>(middle - start).count();
        plain_seconds += std::chrono::duration<double>(end - middle).count();
        ++rounds;
        if (pool.count != kSlots) state.SkipWithError("the count changed");
    }
    benchmark::DoNotOptimize(steps);
    state.counters["walk_ms"] = walk_seconds / rounds * 1e3;
    state.counters["plain_ms"] = plain_seconds / rounds * 1e3;
    state.counters["ratio_to_plain"] = walk_seconds / plain_seconds;
}

void BM_WalkFreeSlots(benchmark::State& state) { Measure(state, false); }
void BM_WalkIdleSlots(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_WalkFreeSlots);
BENCHMARK(BM_WalkIdleSlots);

}  // namespace

BENCHMARK_MAIN();
