// The editor's benchmarks on a copy of the generated program folder (the one beside the
// benchmark's build folder, or $KL_PROGRAM_DIR), under the offscreen platform.
//
// Start-up: the editor started warm on the sample campaign until its window is shown, against
// the game's later start (as bench/startup_bench.cpp starts it) in the same run, alternating.
// Target: editor / game <= 1.5. Run with SDL_VIDEODRIVER=dummy.
//
// Campaign files: a campaign of 50 missions, each with a 504 x 504 map (not loaded), opened
// into the started editor's document (the missions on its loaded types), and the autosave after
// the first one (the first copies every map into the work folder once: first_autosave_ms,
// reported). Each against the frame memcpy of bench/bench_fixture.h. Target: each <= 50x.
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
#include "data/campaign_file.h"
#include "data/catalogue.h"
#include "editor/campaign_tree_file.h"
#include "editor/editor_document.h"
#include "editor/qt/edit_kl_app.h"
#include "editor/qt/main_frame.h"
#include "engine/base/file_io.h"
#include "engine/platform/main_window.h"
#include "engine/platform/tick_clock.h"
#include "engine/text/language_texts.h"
#include "frontend/game_karvonia.h"
#include "map/game_resources.h"
#include "map/landscape_body.h"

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
            name == "listgia.lig" || name.ends_with(".aac") || name == "EditKL.ini" || name == "EditorWork")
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

constexpr int kBigMissions = 50;
constexpr int kBigMapSide = 504;

// The editor started on a copy of the program folder with the large campaign beside the sample.
struct BigCampaign {
    BigCampaign() : root(FreshCopy()), editor(EDITOR_ENGINE_OPTIONS{root.string()}) {
        editor.InitInstance(EDITOR_COMMAND_LINE());
        const fs::path folder = root / "Maps" / "Big";
        fs::create_directories(folder);
        file = (folder / "Big.klc").string();
        // The maps are never read: a file of a 504 x 504 map's size each.
        const std::vector<uint8_t> map(size_t(kBigMapSide) * kBigMapSide * kLandscapeRecordBytes + 8, 0);
        Company campaign;
        campaign.name = "Big";
        std::vector<std::unique_ptr<Mission>> missions;
        std::vector<std::unique_ptr<World>> worlds;
        CampaignFileWriter writer;
        writer.AddCampaign(campaign);
        for (int i = 0; i < kBigMissions; ++i) {
            missions.push_back(std::make_unique<Mission>(GetGameResources().types.get()));
            Mission& mission = *missions.back();
            mission.name = ("Mission " + std::to_string(i + 1)).c_str();
            worlds.push_back(std::make_unique<World>(&mission));
            World& world = *worlds.back();
            world.name = ("Map" + std::to_string(i + 1)).c_str();
            world.mapId = i + 1;
            world.rows = world.columns = kBigMapSide;
            writer.AddMission(mission);
            writer.AddWorld(world);
            kl::WriteFileReplacing(folder / ("Map" + std::to_string(i + 1) + std::to_string(i + 1) + ".klm"), map.data(),
                                   map.size());
        }
        kl::ByteWriter out;
        writer.Write(out);
        kl::WriteFileReplacing(file, out.bytes().data(), out.size());
        worlds.clear();
    }
    ~BigCampaign() { fs::remove_all(root); }
    CEditKLEditorDoc& Document() { return *editor.GetDocument(); }

    fs::path root;
    CEditKLApp editor;
    std::string file;
};
std::unique_ptr<BigCampaign> g_big;

BigCampaign& Big() {
    if (!g_big) g_big = std::make_unique<BigCampaign>();
    return *g_big;
}

void BM_CampaignOpen(benchmark::State& state) {
    BigCampaign& big = Big();
    kl::bench::ReportFrameBatches(state, [&] { benchmark::DoNotOptimize(big.Document().OnOpenDocument(big.file)); });
    state.counters["nodes"] = double(big.Document().Tree().NodeCount());
}
BENCHMARK(BM_CampaignOpen)->Unit(benchmark::kMicrosecond);

void BM_CampaignAutosave(benchmark::State& state) {
    BigCampaign& big = Big();
    big.Document().OnOpenDocument(big.file);
    const Clock::time_point start = Clock::now();
    const bool first = WriteCampaignFile(big.Document().Tree(), std::string(), false, true);
    const double first_seconds = Seconds(start);
    kl::bench::ReportFrameBatches(
        state, [&] { benchmark::DoNotOptimize(WriteCampaignFile(big.Document().Tree(), std::string(), false, true)); });
    state.counters["first_autosave_ms"] = first ? first_seconds * 1e3 : -1;
    state.counters["first_ratio_to_memcpy"] = first_seconds / kl::bench::FrameMemcpySeconds();
}
BENCHMARK(BM_CampaignAutosave)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("SDL_VIDEODRIVER")) qputenv("SDL_VIDEODRIVER", "dummy");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_big.reset();
    benchmark::Shutdown();
    return 0;
}
