// The game's start-up to the main menu on a copy of the generated sample data (the program
// folder beside the benchmark's build folder, or $KL_PROGRAM_DIR): a first start (fresh copy:
// first-run files, lookup cache and type files written) and a later one (everything in place).
// Run with SDL_VIDEODRIVER=dummy.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/catalogue.h"
#include "engine/platform/tick_clock.h"
#include "frontend/game_karvonia.h"

namespace {

namespace fs = std::filesystem;

fs::path SampleData() {
    if (const char* dir = std::getenv("KL_PROGRAM_DIR")) return dir;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "GameKL";
}

fs::path FreshCopy(const char* tag) {
    const fs::path to = fs::temp_directory_path() / ("startup_bench_" + std::string(tag) + std::to_string(::getpid()));
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(SampleData())) {
        const std::string name = entry.path().filename().string();
        // Without the demo: a first start would play it instead of showing the main menu.
        if (name == "GameKL" || name == "EditKL" || name == "Demo" || name.ends_with(".ctl") || name == "Users" || name == "error.log" ||
            name == "listgia.lig" || name == "rizud_game.aac")
            continue;
        fs::copy(entry.path(), to / name, fs::copy_options::recursive);
    }
    return to;
}

void StartOnce(const fs::path& root) {
    GManualTickClock clock(1000);
    CEditKLDoc document;
    CurrentDocument = &document;
    {
        GGameKarvonia_DX9 game(root.string() + "/", &clock);
        benchmark::DoNotOptimize(game.Init(nullptr));
    }
    CurrentDocument = nullptr;
}

void BM_FirstStart(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path root = FreshCopy("first");
        state.ResumeTiming();
        StartOnce(root);
        state.PauseTiming();
        fs::remove_all(root);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LaterStart(benchmark::State& state) {
    const fs::path root = FreshCopy("later");
    StartOnce(root);
    StartOnce(root);
    for (auto _ : state) StartOnce(root);
    fs::remove_all(root);
}
BENCHMARK(BM_LaterStart)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
BENCHMARK_MAIN();
