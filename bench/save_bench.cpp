// Saving and loading a game of 1,000 units on the 128 x 128 sample map "Battle": the driver's
// battle scene is placed and played until the armies move, then saved and loaded again.
// References of the same run: a plain write of the save's bytes to a file, and a plain read of
// that file into memory.
// Targets: a save (the save built and written, SaveGame) within 20 ms, a load (LoadGame) within
// 40 ms; both reported beside the plain write and read, and the save built in memory alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/sample_session.h"
#include "engine/base/file_io.h"
#include "sim/object_pool.h"
#include "sim/saved_game.h"
#include "tools/sim/scenes.h"

namespace {

constexpr int32_t kUnitsPerSide = 500;
constexpr int32_t kTicksBeforeSaving = 100;

// One session of the battle scene, shared by the benchmarks.
class SaveSession {
public:
    SaveSession() : session_("save_bench", {"Battle"}, "Maps/Battle/BATTLE.KLC", "Battle") {
        problem_ = session_.problem();
        if (!problem_.empty()) return;
        if (SetUpBattle(kUnitsPerSide) != 2 * kUnitsPerSide) {
            problem_ = "the armies were not placed whole";
            return;
        }
        for (int32_t tick = 0; tick < kTicksBeforeSaving; ++tick)
            if (!session_.Tick()) {
                problem_ = "the session ended";
                return;
            }
        path_ = session_.folder() + "bench.kls";
        plain_ = session_.folder() + "plain.bin";
        bytes_ = BuildSavedGame();
    }

    const std::string& problem() const { return problem_; }
    const std::string& path() const { return path_; }
    const std::string& plain() const { return plain_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    kl::bench::SampleSession session_;
    std::string problem_, path_, plain_;
    std::vector<uint8_t> bytes_;
};

SaveSession& Session() {
    static SaveSession session;
    return session;
}

bool Ready(benchmark::State& state) {
    if (!Session().problem().empty()) {
        state.SkipWithError(Session().problem().c_str());
        return false;
    }
    return true;
}

int32_t LiveMainObjects() {
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    int32_t live = 0;
    for (int32_t slot = 0; pool != nullptr && slot < pool->count; ++slot) live += (*pool)[slot].inUse ? 1 : 0;
    return live;
}

void BM_PlainWrite(benchmark::State& state) {
    if (!Ready(state)) return;
    const std::vector<uint8_t>& bytes = Session().bytes();
    for (auto _ : state) {
        std::FILE* f = std::fopen(Session().plain().c_str(), "wb");
        if (f == nullptr) {
            state.SkipWithError("the plain file could not be written");
            return;
        }
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
    if (!Ready(state)) return;
    const std::vector<uint8_t>& bytes = Session().bytes();
    kl::WriteFileReplacing(Session().plain(), bytes.data(), bytes.size());
    std::vector<uint8_t> read(bytes.size());
    for (auto _ : state) {
        std::FILE* f = std::fopen(Session().plain().c_str(), "rb");
        if (f == nullptr) {
            state.SkipWithError("the plain file could not be read");
            return;
        }
        benchmark::DoNotOptimize(std::fread(read.data(), 1, read.size(), f));
        std::fclose(f);
    }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_SaveGame(benchmark::State& state) {
    if (!Ready(state)) return;
    const String path(Session().path().c_str());
    for (auto _ : state)
        if (!SaveGame(path)) {
            state.SkipWithError("the game was not saved");
            return;
        }
    state.counters["objects"] = LiveMainObjects();
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

// The save built in memory alone: what SaveGame spends beside the file.
void BM_BuildSavedGame(benchmark::State& state) {
    if (!Ready(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(BuildSavedGame());
}
BENCHMARK(BM_BuildSavedGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
    if (!Ready(state)) return;
    const String path(Session().path().c_str());
    if (!SaveGame(path)) {
        state.SkipWithError("the game was not saved");
        return;
    }
    for (auto _ : state)
        if (!LoadGame(path)) {
            state.SkipWithError("the game did not load");
            return;
        }
    state.counters["objects"] = LiveMainObjects();
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
