// The front end's steps on the real game object over a copy of the sample data (a memory display
// device, a manual clock; run with SDL_AUDIODRIVER=dummy for the music): scene switches and the
// main menu's paint against the frame memcpy, entering and leaving a game on "Duel" against the
// warm start-up to the main menu, and the idle main menu's CPU with music against none. The map
// lobby and the campaign choice: entering the lobby with 500 maps and filling the campaign tree
// with 50 campaigns of 20 missions, opening and painting a slot's popup, a colour preview that
// redraws one slot (all against the frame memcpy), and the idle lobby's CPU against the idle
// main menu's, with the frames it presented meanwhile. The result screens: the own list of 10,000
// results entered, a page shown and laid out, a result inserted into 100,000 own results, the
// 100,000th append against the 1,000th, and the frames an idle result screen presents.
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
#include "data/game_config.h"
#include "engine/audio/squall.h"
#include "engine/platform/main_window.h"
#include "engine/platform/tick_clock.h"
#include "frontend/game_karvonia.h"
#include "frontend/music.h"
#include "frontend/result_lists.h"
#include "frontend/result_table.h"
#include "frontend/scene_campaign.h"
#include "frontend/scene_map.h"
#include "frontend/scene_results.h"
#include "frontend/scenes.h"
#include "frontend/slot_menu.h"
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

// The lobby entered with the catalogue's maps copied up to 500 (renamed), the profile's map among
// them: the list rebuilt and its map chosen, described and its slots drawn.
void BM_LobbyEnter500Maps(benchmark::State& state) {
    FrontEnd front;
    BenchKarvonia& game = front.Start();
    CEditKLDoc& doc = *front.document;
    const std::vector<MAP_ENTRY> sample = doc.maps;
    doc.maps.clear();
    for (int i = 0; i < 500; ++i) {
        doc.maps.push_back(sample[size_t(i) % sample.size()]);
        doc.maps.back().name = CMagicString(("Map " + std::to_string(i)).c_str());
    }
    doc.mapCount = 500;
    doc.SetProfileMap(250);
    GameMode = 1;
    game.SwitchScene(kSceneMap);
    auto& lobby = *static_cast<GSceneMap*>(game.GetScene(kSceneMap));
    kl::bench::ReportFrameBatches(state, [&] { lobby.OnEnter(); });
    state.counters["items"] = lobby.GetMapList()->GetItemCount();
}
BENCHMARK(BM_LobbyEnter500Maps);

// The campaign tree filled with 50 campaigns of 20 missions, every mission listed, a mission in
// the middle chosen.
void BM_CampaignFillTree50x20(benchmark::State& state) {
    FrontEnd front;
    BenchKarvonia& game = front.Start();
    CEditKLDoc& doc = *front.document;
    const CAMPAIGN_ENTRY sample = doc.campaigns[0];
    doc.campaigns.assign(50, sample);
    for (int i = 0; i < 50; ++i) {
        CAMPAIGN_ENTRY& c = doc.campaigns[size_t(i)];
        c.name = CMagicString(("Campaign " + std::to_string(i)).c_str());
        c.missions.assign(20, sample.missions[0]);
        for (int j = 0; j < 20; ++j) c.missions[size_t(j)].name = CMagicString(("Mission " + std::to_string(j)).c_str());
        c.missionCount = 20;
    }
    doc.campaignCount = 50;
    doc.SetProfileCampaign(25, 10);
    GAME_CONFIG.openAllMissions = true;
    game.SwitchScene(kSceneCampaign);
    auto& campaigns = *static_cast<GSceneCampaign*>(game.GetScene(kSceneCampaign));
    kl::bench::ReportFrameBatches(state, [&] { campaigns.FillTree(); });
    GAME_CONFIG.openAllMissions = false;
}
BENCHMARK(BM_CampaignFillTree50x20);

// "Meadow" confirmed in the lobby, the frame painted: the setup stage at rest.
GSceneMap& MeadowSetUp(FrontEnd& front) {
    BenchKarvonia& game = *front.game;
    GameMode = 1;
    const int meadow = front.document->FindMap("Meadow");
    front.document->SetProfileMap(meadow);
    game.SwitchScene(kSceneMap);
    auto& lobby = *static_cast<GSceneMap*>(game.GetScene(kSceneMap));
    lobby.ShowMissionSetup();
    game.PaintDirtyComponents();
    return lobby;
}

// The whole lobby in its player setup painted into the back surface (what an idle tick paints
// while the scene has the focus), against the same of the main menu above.
void BM_LobbySetupPaint(benchmark::State& state) {
    FrontEnd front;
    BenchKarvonia& game = front.Start();
    GSceneMap& lobby = MeadowSetUp(front);
    kl::bench::ReportFrameBatches(state, [&] {
        lobby.MarkDirty();
        game.PaintDirtyComponents();
    });
}
BENCHMARK(BM_LobbySetupPaint);

// Slot `row`'s picture, the pointer put on it (20, 20 inside).
GComponent* PointAtSlot(BenchKarvonia& game, GSceneMap& lobby, int row) {
    GComponent* slot = GComponent::FindChildById(&lobby, GSceneMap::kFirstPicture + row);
    int sx = 0, sy = 0;
    slot->GetScreenPosition(sx, sy);
    game.SetMousePosition(sx + 20, sy + 20);
    return slot;
}

// Slot 2's popup made, opened and painted (then closed, its repaint of the scene left out).
void BM_SlotPopupOpenAndPaint(benchmark::State& state) {
    FrontEnd front;
    BenchKarvonia& game = front.Start();
    GSceneMap& lobby = MeadowSetUp(front);
    GComponent* slot = PointAtSlot(game, lobby, 2);
    kl::bench::ReportFrameBatches(state, [&] {
        slot->OnLeftDown(0, 20, 20);
        game.PaintDirtyComponents();
        lobby.GetSlotMenu().EndModal();
        game.ClearRepaintList();
    });
    state.counters["items"] = lobby.GetSlotMenu().GetItemCount();
}
BENCHMARK(BM_SlotPopupOpenAndPaint);

// The pointer moving between two colours of the picker: each move previews its colour on the
// slot, which is drawn again and painted.
void BM_PreviewMoveRedrawsOneSlot(benchmark::State& state) {
    FrontEnd front;
    BenchKarvonia& game = front.Start();
    GSceneMap& lobby = MeadowSetUp(front);
    GComponent* slot = PointAtSlot(game, lobby, 2);
    slot->OnLeftDown(0, 20, 20);
    GMenuCfg& menu = lobby.GetSlotMenu();
    game.PaintDirtyComponents();
    // Two points of the wheel of different colours.
    GItem* picker = menu.GetFirstItem();
    G_RECT rect;
    picker->GetRect(rect);
    int mx = 0, my = 0, cx = 0, cy = 0, ox = 0, oy = 0;
    menu.GetScreenPosition(mx, my);
    menu.GetClientOffset(cx, cy);
    menu.GetContentOffset(ox, oy);
    const int x = mx + cx + ox + (rect.left + rect.right) / 2, y = my + cy + oy + (rect.top + rect.bottom) / 2;
    const int points[2][2] = {{x + 20, y}, {x - 20, y}};
    int n = 0;
    int32_t seen[2] = {-1, -1};
    kl::bench::ReportFrameBatches(state, [&] {
        game.SetMousePosition(points[n][0], points[n][1]);
        game.OnMouseMove(0);
        game.PaintDirtyComponents();
        seen[n] = menu.GetPreviewColour();
        n ^= 1;
    });
    // Every move previews another colour, so every step redraws the slot.
    state.counters["colours_differ"] = seen[0] != seen[1] ? 1 : 0;
    menu.EndModal();
}
BENCHMARK(BM_PreviewMoveRedrawsOneSlot);

// The idle main menu and the idle lobby for five seconds each at the game's 17 ms ticks, no
// music: the process's CPU time of each and the frames presented meanwhile (none: nothing
// changed). The focused component is painted on every tick, so the cost follows the focus: the
// main menu and the lobby's map choice as a switch leaves them (the scene focused, painted whole
// every tick), and "Meadow"'s player setup as a player reaches it (Select clicked, which hides
// it: nothing focused).
void BM_IdleLobbyCpu(benchmark::State& state) {
    FrontEnd front;
    BenchKarvonia& game = front.Start();
    if (Music.channel != -1) SQUALL_Channel_Stop(Music.channel);
    Music.channel = -1;
    int presented = 0;
    auto idle_cpu = [&] {
        for (int i = 0; i < 5; ++i) front.Tick();  // what a switch left to paint
        const int before = game.GetPresentedFrameCount();
        const double cpu = ProcessCpuSeconds();
        Clock::time_point next = Clock::now();
        const Clock::time_point end = next + std::chrono::seconds(5);
        while (Clock::now() < end) {
            front.Tick();
            next += std::chrono::milliseconds(17);
            std::this_thread::sleep_until(next);
        }
        presented += game.GetPresentedFrameCount() - before;
        return ProcessCpuSeconds() - cpu;
    };
    double menu = 0, choice = 0, setup = 0;
    for (auto _ : state) {
        game.SwitchScene(kSceneMenuMain);
        menu = idle_cpu();
        GameMode = 1;
        front.document->SetProfileMap(front.document->FindMap("Meadow"));
        game.SwitchScene(kSceneMap);
        choice = idle_cpu();
        GComponent* select = GComponent::FindChildById(game.GetCurrentScene(), 58);
        int sx = 0, sy = 0;
        select->GetScreenPosition(sx, sy);
        game.SetMousePosition(sx + 10, sy + 10);
        PressMouseButton(game, 0);
        ReleaseMouseButton(game, 0);
        setup = idle_cpu();
    }
    state.counters["cpu_menu_ms"] = menu * 1e3;
    state.counters["cpu_map_choice_ms"] = choice * 1e3;
    state.counters["cpu_setup_ms"] = setup * 1e3;
    state.counters["map_choice_cpu_ratio"] = menu > 0 ? choice / menu : 0;
    state.counters["setup_cpu_ratio"] = menu > 0 ? setup / menu : 0;
    state.counters["setup_reached"] =
        static_cast<GSceneMap*>(game.GetScene(kSceneMap))->GetStage() == GSceneMap::kPlayerSetup ? 1 : 0;
    state.counters["frames_presented"] = presented;
}
BENCHMARK(BM_IdleLobbyCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// A game of two named players with its numbers, on a map of its own name.
GAME_RESULT BenchResult(int n, int32_t score) {
    GAME_RESULT r;
    r.player = CMagicString("Player");
    r.map = CMagicString(std::string_view("Map " + std::to_string(n)));
    r.file = CMagicString("MAP.KLC");
    r.time = CMagicString("1:25");
    r.score = score;
    for (int p = 0; p < 2; ++p) {
        PLAYER_RESULT& line = r.players[p];
        line.name = CMagicString(p == 0 ? "Player" : "East");
        line.values[0] = p == 0 ? 0xC0 : 0xC000;
        line.values[1] = 2 - p;
        for (int i = 2; i < kPlayerResultValues; ++i) line.values[i] = (score + i * 37) % 1000;
        line.won = p == 0;
        line.ally = p == 0;
    }
    return r;
}

// Scene 7 entered over 10,000 own results: a row each.
void BM_OwnResultsEnter(benchmark::State& state) {
    FrontEnd front;
    BenchKarvonia& game = front.Start();
    for (int i = 0; i < 10000; ++i) front.document->profile.ownResults.push_back(BenchResult(i, 100000 - i));
    game.SwitchScene(kSceneResultsOwn);
    GScene* scene = game.GetScene(kSceneResultsOwn);
    std::vector<double> times;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        scene->OnEnter();
        times.push_back(Seconds(start));
    }
    const double median = Median(times);
    state.counters["rows"] = static_cast<GSceneResults*>(scene)->GetList()->GetItemCount();
    state.counters["enter_ms"] = median * 1e3;
    state.counters["ratio_to_memcpy"] = median / kl::bench::FrameMemcpySeconds();
}
BENCHMARK(BM_OwnResultsEnter)->Iterations(7)->Unit(benchmark::kMillisecond);

// A page of a four-player result shown and laid out in scene 8.
void BM_ShowPageAndLayOut(benchmark::State& state) {
    FrontEnd front;
    BenchKarvonia& game = front.Start();
    game.SwitchScene(kSceneResultsOwn);
    GAME_RESULT result = BenchResult(0, 500);
    for (int p = 2; p < 4; ++p) {
        result.players[p] = result.players[p % 2];
        result.players[p].name = CMagicString(p == 2 ? "North" : "West");
    }
    GResults& list = *static_cast<GSceneResults*>(game.GetScene(kSceneResultsAdvanced))->GetList();
    CopyGameResult(result, list.GetResult());
    game.SwitchScene(kSceneResultsAdvanced);
    int page = 0;
    kl::bench::ReportFrameBatches(state, [&] {
        list.ShowPage(page, list.GetResult());
        list.LayOut(list.GetTopLine());
        page = (page + 1) % kResultPageCount;
    });
}
BENCHMARK(BM_ShowPageAndLayOut);

// Own results of `count` entries by falling score.
void FillOwnResults(GAME_RESULT_LIST& list, int count) {
    list.clear();
    list.reserve(size_t(count));
    for (int i = 0; i < count; ++i) list.push_back(BenchResult(i, 2 * (count - i)));
}

// New maps at random scores into a full list of 100,000 own results (each drops the last).
void BM_InsertInto100000OwnResults(benchmark::State& state) {
    GAME_RESULT_LIST list;
    FillOwnResults(list, kOwnResultLimit);
    std::vector<GAME_RESULT> added;
    for (int i = 0; i < 1000; ++i) added.push_back(BenchResult(kOwnResultLimit + i, int32_t((i * 7919) % (2 * kOwnResultLimit))));
    size_t next = 0;
    InsertGameResult(added[next++], list, kOwnResultLimit);  // the index is built once
    kl::bench::ReportFrameBatches(state, [&] {
        GAME_RESULT& result = added[next++ % added.size()];
        result.map = CMagicString(std::string_view("New " + std::to_string(next)));
        benchmark::DoNotOptimize(InsertGameResult(result, list, kOwnResultLimit));
    });
    state.counters["entries"] = double(list.size());
}
BENCHMARK(BM_InsertInto100000OwnResults);

// The lowest score appended as the 1,000th and as the 100,000th entry, each undone again.
void BM_AppendLowest(benchmark::State& state) {
    auto append_seconds = [](int count) {
        GAME_RESULT_LIST list;
        FillOwnResults(list, count - 1);
        const GAME_RESULT lowest = BenchResult(-1, -5);
        InsertGameResult(lowest, list, kOwnResultLimit);  // the index is built once
        list.PopBack();
        std::vector<double> times;
        for (int i = 0; i < 2000; ++i) {
            const Clock::time_point start = Clock::now();
            const bool taken = InsertGameResult(lowest, list, kOwnResultLimit);
            times.push_back(Seconds(start));
            if (!taken || list.size() != size_t(count)) std::abort();
            list.PopBack();
        }
        return Median(times);
    };
    double thousandth = 0, last = 0;
    for (auto _ : state) {
        thousandth = append_seconds(1000);
        last = append_seconds(kOwnResultLimit);
    }
    state.counters["append_1000th_us"] = thousandth * 1e6;
    state.counters["append_100000th_us"] = last * 1e6;
    state.counters["ratio_100000th_to_1000th"] = last / thousandth;
}
BENCHMARK(BM_AppendLowest)->Iterations(1)->Unit(benchmark::kMillisecond);

// Five seconds of ticks on each result screen once it is shown: the frames presented.
void BM_IdleResultScreenFrames(benchmark::State& state) {
    FrontEnd front;
    BenchKarvonia& game = front.Start();
    front.document->profile.ownResults.push_back(BenchResult(0, 500));
    int presented = 0;
    for (auto _ : state) {
        presented = 0;
        for (int scene : {kSceneResultsBest, kSceneResultsOwn, kSceneResultsAdvanced}) {
            game.SwitchScene(scene);
            for (int i = 0; i < 3; ++i) front.Tick();
            const int before = game.GetPresentedFrameCount();
            for (int i = 0; i < 5000 / 17; ++i) front.Tick();
            presented += game.GetPresentedFrameCount() - before;
        }
    }
    state.counters["frames_presented"] = presented;
}
BENCHMARK(BM_IdleResultScreenFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
