// The front end's steps on the real game object over a copy of the sample data (a memory display
// device, a manual clock; run with SDL_AUDIODRIVER=dummy for the music): scene switches and the
// main menu's paint against the frame memcpy, entering and leaving a game on "Duel" against the
// warm start-up to the main menu, and the idle main menu's CPU with music against none.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_fixture.h"
#include "data/catalogue.h"
#include "data/error_log.h"
#include "engine/audio/squall.h"
#include "engine/platform/tick_clock.h"
#include "frontend/game_karvonia.h"
#include "frontend/music.h"
#include "frontend/scenes.h"
#include "sim/session.h"
#include "tests/harness/test_device.h"
#include "tests/harness/test_platform.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path SampleData() {
    if (const char* dir = std::getenv("KL_PROGRAM_DIR")) return dir;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "GameKL";
}

// The sample data without what a run writes and without the demo (a first start would play it).
fs::path FreshCopy() {
    const fs::path to = fs::temp_directory_path() / ("frontend_bench_" + std::to_string(::getpid()));
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(SampleData())) {
        const std::string name = entry.path().filename().string();
        if (name == "GameKL" || name == "EditKL" || name == "Demo" || name.ends_with(".ctl") || name.ends_with(".log") ||
            name == "Users" || name == "listgia.lig" || name == "rizud_game.aac")
            continue;
        fs::copy(entry.path(), to / name, fs::copy_options::recursive);
    }
    return to;
}

class BenchKarvonia final : public GGameKarvonia {
public:
    BenchKarvonia(std::string folder, GManualTickClock& clock)
        : GGameKarvonia(0, 0, 0, 0), folder_(std::move(folder)), clock_(clock) {}
    GDevice* CreateDevice(void*) override { return new GTestDevice(1024, 768); }
    GPlatform* CreatePlatform(GGame* game, const CMagicString& name) override {
        auto* platform = new GTestPlatform(game, name.c_str(), folder_.c_str(), &clock_);
        SetErrorLogFolder(platform->GetDataFolder());
        return platform;
    }

private:
    std::string folder_;
    GManualTickClock& clock_;
};

// A copy of the data started once (its first-run files and caches written), and the game
// object with its catalogue while one runs.
struct FrontEnd {
    FrontEnd() : root(FreshCopy()) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        Start();
        Stop();
    }
    ~FrontEnd() {
        Stop();
        fs::remove_all(root);
    }
    BenchKarvonia& Start() {
        Stop();
        document = std::make_unique<CEditKLDoc>();
        CurrentDocument = document.get();
        game = std::make_unique<BenchKarvonia>(root.string() + "/", clock);
        game->Init(nullptr);
        return *game;
    }
    void Stop() {
        game.reset();
        document.reset();
        CurrentDocument = nullptr;
    }
    void Tick() {
        clock.Advance(17);
        game->Tick();
    }

    fs::path root;
    GManualTickClock clock{1000};
    std::unique_ptr<CEditKLDoc> document;
    std::unique_ptr<BenchKarvonia> game;
};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void BM_FrameMemcpy(benchmark::State& state) { kl::bench::BM_FrameMemcpy(state); }
BENCHMARK(BM_FrameMemcpy);

// The main menu to the unused test scene and back, nothing painted in between.
void BM_SwitchSceneUnpainted(benchmark::State& state) {
    FrontEnd front;
    BenchKarvonia& game = front.Start();
    kl::bench::ReportFrameBatches(state, [&] {
        game.SwitchScene(kSceneTest);
        game.SwitchScene(kSceneMenuMain);
    });
}
BENCHMARK(BM_SwitchSceneUnpainted);

// The whole main menu painted into the back surface.
void BM_MainMenuPaint(benchmark::State& state) {
    FrontEnd front;
    BenchKarvonia& game = front.Start();
    GScene* menu = game.GetScene(kSceneMenuMain);
    kl::bench::ReportFrameBatches(state, [&] {
        menu->MarkDirty();
        game.PaintDirtyComponents();
    });
}
BENCHMARK(BM_MainMenuPaint);

// "Duel" entered from the starting screen (scene 4 to 5) and its session ended to the result
// screen, each against the warm start-up to the main menu.
void BM_EnterAndLeaveDuel(benchmark::State& state) {
    FrontEnd front;
    std::vector<double> starts;
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point start = Clock::now();
        front.Start();
        starts.push_back(Seconds(start));
    }
    BenchKarvonia& game = *front.game;
    CEditKLDoc& doc = *front.document;
    std::vector<double> enters, ends;
    for (auto _ : state) {
        const int duel = doc.FindMap("Duel");
        GameMode = 1;
        doc.SelectMap(duel, LOBBY_SETTINGS{LOCAL_PLAYER, 1});
        doc.SetProfileMap(duel);
        RUNNING_OPTIONS.screenMode = doc.profile.settings.screenMode;
        Clock::time_point t = Clock::now();
        game.SwitchScene(kSceneStarting);
        enters.push_back(Seconds(t));
        for (int i = 0; i < 10; ++i) front.Tick();
        t = Clock::now();
        EndSessionToScene(kSceneResultsAdvanced);
        ends.push_back(Seconds(t));
        game.SwitchScene(kSceneMenuMain);
    }
    const double start = Median(starts);
    state.counters["warm_start_ms"] = start * 1e3;
    state.counters["enter_ms"] = Median(enters) * 1e3;
    state.counters["end_ms"] = Median(ends) * 1e3;
    state.counters["enter_ratio_to_start"] = Median(enters) / start;
    state.counters["end_ratio_to_start"] = Median(ends) / start;
}
BENCHMARK(BM_EnterAndLeaveDuel)->Iterations(7)->Unit(benchmark::kMillisecond);

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The idle main menu at the game's 17 ms ticks for two seconds of real time: the process's CPU
// time (the mixer's thread included) with the menus' music playing against none.
void BM_IdleMainMenuMusicCpu(benchmark::State& state) {
    FrontEnd front;
    BenchKarvonia& game = front.Start();
    (void)game;
    auto idle_cpu = [&] {
        const double cpu = ProcessCpuSeconds();
        Clock::time_point next = Clock::now();
        const Clock::time_point end = next + std::chrono::seconds(2);
        while (Clock::now() < end) {
            front.Tick();
            next += std::chrono::milliseconds(17);
            std::this_thread::sleep_until(next);
        }
        return ProcessCpuSeconds() - cpu;
    };
    double none = 0, music = 0;
    for (auto _ : state) {
        if (Music.channel != -1) SQUALL_Channel_Stop(Music.channel);
        Music.channel = -1;
        none = idle_cpu();
        PlayMusic(0);
        music = idle_cpu();
    }
    state.counters["music_playing"] = Music.channel >= 0 ? 1 : 0;
    state.counters["cpu_none_ms"] = none * 1e3;
    state.counters["cpu_music_ms"] = music * 1e3;
    state.counters["music_cpu_ratio"] = none > 0 ? music / none : 0;
}
BENCHMARK(BM_IdleMainMenuMusicCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
