// One frame of an empty session (no mission, no objects, null view and computer players) on
// both paths, against the reference of this run: a memcpy of a 1024 x 768 16-bit frame on warm
// buffers (bench_fixture.h). Reported: the frame's cost as a ratio to the reference; the frame
// is the floor under every session's per-frame cost.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_fixture.h"
#include "engine/platform/tick_clock.h"
#include "sim/game_speed.h"
#include "sim/game_step.h"
#include "sim/session.h"

namespace {

using kl::bench::BM_FrameMemcpy;
BENCHMARK(BM_FrameMemcpy);

void RunEmptySessionFrames(benchmark::State& state, bool split) {
    GManualTickClock clock(1000);
    SetSessionClock(&clock);
    // The session start's empty logs go to the temporary folder, not the working one.
    SESSION_DATA_FOLDER = String((std::filesystem::temp_directory_path().string() + "/").c_str());
    SESSION_MAP_FILE = String();
    SESSION_MISSION_NAME = String();
    SAVE_LOAD_PATH = String();
    GAME_SPEED = 4;
    SPLIT_FRAME_PATH = split;
    if (!StartSession()) {
        state.SkipWithError("the session did not start");
        return;
    }
    const VIEW_RECT rect{0, 0, SCREEN.width, SCREEN.height};
    for (auto _ : state) {
        RunGameFrame(rect);
        clock.Advance(17);
    }
    benchmark::DoNotOptimize(GAME_TICK);
    FreeSession();
    SetSessionClock(nullptr);
}

void BM_EmptySessionFrameSplit(benchmark::State& state) { RunEmptySessionFrames(state, true); }
void BM_EmptySessionFrameInline(benchmark::State& state) { RunEmptySessionFrames(state, false); }
BENCHMARK(BM_EmptySessionFrameSplit);
BENCHMARK(BM_EmptySessionFrameInline);

}  // namespace

BENCHMARK_MAIN();
