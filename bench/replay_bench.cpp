// A recorded ten-minute "skirmish" on the sample map "Duel" (both players gather, produce and
// attack-move, 35,294 frames of 17 ms at speed 2), replayed from its history headless as fast as
// the machine goes. The recording is made by a child process. Target: the replay within 6 s, at least 100 times real time; ticks a second
// and the longest tick reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "bench/sample_session.h"
#include "data/game_config.h"
#include "sim/command_history.h"
#include "sim/command_stream.h"
#include "sim/game_step.h"
#include "sim/session.h"
#include "tools/sim/skirmish.h"

namespace {

constexpr int32_t kRecordedFrames = 35294;

void UseHistory(int32_t mode) {
    MENUS_INSTALLED = false;
    GAME_CONFIG.commandLogMode = mode;
    GAME_CONFIG.inputLog = false;
}

void BM_ReplaySkirmish(benchmark::State& state) {
    kl::bench::SampleSession session("replay_bench", {"Duel"}, "Maps/Duel/DUEL.KLC", "Duel", nullptr, false);
    if (!session.problem().empty()) {
        state.SkipWithError(session.problem().c_str());
        return;
    }
    InstallCommandStream();
    InstallCommandHistory();
    // The recording runs in a child process, so that the replay below is the first session of
    // this one, as a replay started from the game's menu would be.
    const pid_t child = ::fork();
    if (child < 0) {
        state.SkipWithError("no child process for the recording");
        return;
    }
    if (child == 0) {
        UseHistory(COMMAND_LOG_RECORD);
        if (!session.Start()) ::_exit(1);
        StartSkirmish();
        for (int32_t frame = 0; frame < kRecordedFrames && SESSION_RUNNING; ++frame) {
            const int32_t before = GAME_TICK;
            session.Frame();
            if (GAME_TICK != before) SkirmishTick();
        }
        const int32_t ticks = GAME_TICK;
        session.Stop();
        std::FILE* out = std::fopen((session.folder() + "recorded_ticks").c_str(), "w");
        if (out != nullptr) std::fprintf(out, "%d\n", ticks), std::fclose(out);
        ::_exit(out != nullptr ? 0 : 1);
    }
    int status = 0;
    int32_t recorded_ticks = 0;
    std::FILE* in = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0
                        ? std::fopen((session.folder() + "recorded_ticks").c_str(), "r")
                        : nullptr;
    if (in == nullptr || std::fscanf(in, "%d", &recorded_ticks) != 1) {
        if (in != nullptr) std::fclose(in);
        state.SkipWithError("the recording failed");
        return;
    }
    std::fclose(in);

    double seconds = 0, longest = 0;
    int32_t ticks = 0;
    for (auto _ : state) {
        UseHistory(COMMAND_LOG_REPLAY);
        if (!session.Start()) {
            state.SkipWithError("the replay did not start");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        while (GAME_TICK < recorded_ticks && SESSION_RUNNING) {
            const auto tick_start = std::chrono::steady_clock::now();
            if (!session.Tick()) break;
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                                  tick_start).count());
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ticks = GAME_TICK;
        if (HistoryMismatchTick() >= 0) state.SkipWithError("the replay went out of step");
        session.Stop();
    }
    const double real_seconds = kRecordedFrames * (kl::bench::SampleSession::kFrameMs / 1000.0);
    state.counters["recorded_ticks"] = recorded_ticks;
    state.counters["replayed_ticks"] = ticks;
    state.counters["replay_s"] = seconds;
    state.counters["ratio_to_real_time"] = seconds > 0 ? real_seconds / seconds : 0;
    state.counters["ticks_per_s"] = seconds > 0 ? ticks / seconds : 0;
    state.counters["longest_tick_ms"] = longest;
}
BENCHMARK(BM_ReplaySkirmish)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
