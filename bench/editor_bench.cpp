// The editor's benchmarks on a copy of the generated program folder (the one beside the
// benchmark's build folder, or $KL_PROGRAM_DIR), under the offscreen platform.
//
// Start-up: the editor started warm on the sample campaign until its window is shown, against
// the game's later start (as bench/startup_bench.cpp starts it) in the same run, alternating.
// Target: editor / game <= 1.5. Run with SDL_VIDEODRIVER=dummy.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_fixture.h"
#include "data/catalogue.h"
#include "editor/qt/edit_kl_app.h"
#include "editor/qt/main_frame.h"
#include "engine/platform/main_window.h"
#include "engine/platform/tick_clock.h"
#include "engine/text/language_texts.h"
#include "frontend/game_karvonia.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A copy without what a run leaves there.
fs::path FreshCopy() {
    const fs::path to = fs::temp_directory_path() / ("editor_bench_" + std::to_string(::getpid()));
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(kl::bench::SampleProgramFolder())) {
        const std::string name = entry.path().filename().string();
        if (name == "GameKL" || name == "EditKL" || name.ends_with(".ctl") || name == "Users" || name == "error.log" ||
            name == "listgia.lig" || name.ends_with(".aac") || name == "EditKL.ini")
            continue;
        fs::copy(entry.path(), to / name, fs::copy_options::recursive);
    }
    return to;
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double StartGame(const fs::path& root) {
    GManualTickClock clock(1000);
    CEditKLDoc document;
    CurrentDocument = &document;
    const Clock::time_point start = Clock::now();
    double seconds = 0;
    {
        GGameKarvonia_DX9 game(root.string() + "/", &clock);
        benchmark::DoNotOptimize(game.Init(nullptr));
        seconds = Seconds(start);
    }
    CurrentDocument = nullptr;
    // What the game leaves for the rest of the process: its window and its language.
    DestroyMainWindow();
    GetLanguageTexts()->Release();
    return seconds;
}

double StartEditor(const fs::path& root) {
    const Clock::time_point start = Clock::now();
    CEditKLApp editor(EDITOR_ENGINE_OPTIONS{root.string()});
    EDITOR_COMMAND_LINE line;
    line.file = (root / "Maps/Campaign/Campaign.klc").string();
    if (!editor.InitInstance(line) || !QTest::qWaitForWindowExposed(editor.GetFrame())) return 0;
    return Seconds(start);
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void BM_EditorStartUpVsGame(benchmark::State& state) {
    const fs::path root = FreshCopy();
    // Warm: both have written their caches and first-run files once.
    StartGame(root);
    StartEditor(root);
    std::vector<double> game, editor;
    for (auto _ : state) {
        game.push_back(StartGame(root));
        editor.push_back(StartEditor(root));
    }
    fs::remove_all(root);
    const double game_median = Median(game);
    const double editor_median = Median(editor);
    state.counters["game_ms"] = game_median * 1e3;
    state.counters["editor_ms"] = editor_median * 1e3;
    state.counters["ratio_to_game"] = game_median > 0 ? editor_median / game_median : 0;
    state.counters["best_ratio_to_game"] =
        *std::min_element(editor.begin(), editor.end()) / *std::min_element(game.begin(), game.end());
}
BENCHMARK(BM_EditorStartUpVsGame)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("SDL_VIDEODRIVER")) qputenv("SDL_VIDEODRIVER", "dummy");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
