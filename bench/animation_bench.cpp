// One tick of the animation machine for 4000 objects standing in a plain stand animation: four
// frames of a sprite and a short wait, looped, with a speed pattern that advances every other
// tick.
// Target: within 1 ms a tick.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "data/object_type.h"
#include "sim/animation.h"
#include "sim/game_step.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"

namespace {

constexpr int32_t kObjects = 4000;
constexpr uint16_t kStand = 1;

// Points the global creation hooks at its own type list for as long as it lives. The objects hold
// pointers to the type, and the animation points at the pattern member, so a Setup must not be
// copied or moved.
struct Setup {
    Setup() : objects(new GAME_OBJECT[kObjects]) {
        for (int i = 0; i < 100; ++i) pattern[i] = i % 2;
        types.types.resize(1);
        types.typeCount = 1;
        OBJECT_TYPE& type = types.types[0];
        type.kind = kObjectUnit;
        type.actionSets[0] = std::make_unique<ACTION_SET>();
        ACTION_ANIMATION& v = (*type.actionSets[0])[kStand].animations.emplace_back();
        v.sequences = 0;
        v.sequenceCount = 4;
        v.animationKind = 1;  // loops for ever
        v.ratePattern = pattern;
        // Each pass appends four values, of which only the second changes, from 10 to 13, so the
        // four frames take 16 values.
        for (int16_t frame = 0; frame < 4; ++frame)
            types.picturePool.insert(types.picturePool.end(), {int16_t(0x0081), int16_t(10 + frame), 1, 2});
        saved = GetObjectCreationHooks();
        GetObjectCreationHooks().types = &types;
        for (int32_t i = 0; i < kObjects; ++i) {
            GAME_OBJECT& o = objects[i];
            o.type = &type;
            // Spreads the objects over five directions and all 100 pattern positions: object 107
            // gets direction 2 and position 7, where the pattern holds 1, while its neighbour 108
            // starts on a 0.
            o.direction = i % 5;
            o.speedPatternPosition = uint8_t(i % 100);
            o.animation = kStand;
            SetAnimation(o);
        }
    }
    ~Setup() { GetObjectCreationHooks() = saved; }
    uint8_t pattern[100] = {};
    OBJECT_TYPE_LIST types;
    std::unique_ptr<GAME_OBJECT[]> objects;
    OBJECT_CREATION_HOOKS saved;
};

void BM_StepAnimationStanding(benchmark::State& state) {
    Setup setup;
    double seconds = 0;
    int64_t ticks = 0, running = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The comparison adds 1 for each object still running, which the check after the loop
        // relies on.
        for (int32_t i = 0; i < kObjects; ++i) running += StepAnimation(setup.objects[i]) == kAnimationRunning;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++ticks;
        ++GAME_TICK;
    }
    benchmark::DoNotOptimize(running);
    // Ten ticks must count 40,000 running results; a single object returning anything else makes
    // the totals differ.
    if (running != ticks * kObjects) state.SkipWithError("an animation stopped");
    state.counters["tick_ms"] = seconds / double(ticks) * 1e3;
}
BENCHMARK(BM_StepAnimationStanding);

}  // namespace

BENCHMARK_MAIN();
