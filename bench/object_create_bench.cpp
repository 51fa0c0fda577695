// Object creation on the 256 x 256 benchmark map, against the reference of this run: a memcpy of
// a 1024 x 768 16-bit frame on warm buffers (bench_fixture.h).
// - BM_Create1000Units: 1000 units created on an empty 256 x 256 map. Target: within 5 ms.
// - BM_LoadBench256: a session start on the sample map "Bench256" (its landscape and its 1004
//   map objects), on a copy of the generated sample data (the program folder beside the
//   benchmark's build folder, or $KL_PROGRAM_DIR). Reported, no target.
// Run with SDL_VIDEODRIVER=dummy.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_fixture.h"
#include "data/error_log.h"
#include "engine/platform/platform_windows.h"
#include "engine/platform/tick_clock.h"
#include "data/object_type.h"
#include "map/game_resources.h"
#include "map/map_grid.h"
#include "sim/game_speed.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/session.h"

namespace {

namespace fs = std::filesystem;

using kl::bench::BM_FrameMemcpy;
BENCHMARK(BM_FrameMemcpy);

constexpr int32_t kBenchCells = 256;
constexpr int kBenchUnits = 1000;

// A unit type and an empty 256 x 256 map as layer 0; the pools are made afresh for each round.
struct CreationSetup {
    CreationSetup() {
        types.types.resize(1);
        types.typeCount = 1;
        OBJECT_TYPE& unit = types.types[0];
        unit.kind = kObjectUnit;
        unit.maxLife.base = 60;
        unit.maxLife.Fill(60);
        GetObjectCreationHooks().types = &types;
    }
    ~CreationSetup() {
        LoadedMaps[0] = nullptr;
        GetObjectCreationHooks().types = nullptr;
        FreeObjectPools();
    }
    void Fresh() {
        FreeObjectPools();
        CreateObjectPools();
        LoadedMaps[0] = nullptr;
        map = std::make_unique<MapGrid>(kBenchCells, kBenchCells);
        LoadedMaps[0] = map.get();
    }
    OBJECT_TYPE_LIST types;
    std::unique_ptr<MapGrid> map;
};

// 1000 units on a grid of every other cell, as the world loader places them (no placement
// test). Target: within 5 ms.
void BM_Create1000Units(benchmark::State& state) {
    CreationSetup setup;
    const bool saved_check = PLACEMENT_CHECK;
    PLACEMENT_CHECK = false;
    double seconds = 0;
    int64_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.Fresh();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBenchUnits; ++i)
            made += CreateObject(8 + 2 * (i % 100), 8 + 2 * (i / 100), 0, i % 2, 0, nullptr) ? 1 : 0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    PLACEMENT_CHECK = saved_check;
    if (made != int64_t(state.iterations()) * kBenchUnits) state.SkipWithError("a unit was refused");
    const double each = seconds / static_cast<double>(state.iterations());
    state.counters["create_ms"] = each * 1e3;
    state.counters["ratio_to_memcpy"] = each / kl::bench::FrameMemcpySeconds();
}
BENCHMARK(BM_Create1000Units)->Unit(benchmark::kMillisecond);

fs::path SampleData() {
    if (const char* dir = std::getenv("KL_PROGRAM_DIR")) return dir;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "GameKL";
}

// The loading writes lookup caches beside the data: a copy of what a session reads.
fs::path DataCopy() {
    const fs::path to = fs::temp_directory_path() / ("object_create_bench_" + std::to_string(::getpid()));
    fs::remove_all(to);
    fs::create_directories(to);
    for (const char* part : {"Object", "Maps", "game.cfg"})
        fs::copy(SampleData() / part, to / part, fs::copy_options::recursive);
    return to;
}

void BM_LoadBench256(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path root = DataCopy();
    const std::string data = root.string() + "/";
    {
        GManualTickClock clock(1000);
        GPlatformWindows platform(nullptr, "GameKL", data.c_str(), &clock);
        SetErrorLogFolder(data.c_str());
        GAME_RESOURCE_OPTIONS resources;
        resources.platform = &platform;
        if (!LoadGameResourceData(resources)) {
            state.SkipWithError("the sample data did not load");
        } else {
            SetSessionClock(&clock);
            GAME_MODE = 1;
            SESSION_MAP_FILE = String((root / "Maps" / "Bench256" / "Bench256.klc").string().c_str());
            SESSION_CAMPAIGN_NAME = String();
            SESSION_MISSION_NAME = String("Bench256");
            SAVE_LOAD_PATH = String();
            int64_t objects = 0;
            double seconds = 0;
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                const bool started = StartSession();
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (!started) {
                    state.SkipWithError("the session did not start");
                    break;
                }
                state.PauseTiming();
                if (const OBJECT_POOL* pool = GetPool(kPoolMain)) objects = pool->count;
                FreeSession();
                state.ResumeTiming();
            }
            state.counters["main_pool_count"] = static_cast<double>(objects);
            if (state.iterations() > 0) {
                const double each = seconds / static_cast<double>(state.iterations());
                state.counters["load_ms"] = each * 1e3;
                state.counters["ratio_to_memcpy"] = each / kl::bench::FrameMemcpySeconds();
            }
            SetSessionClock(nullptr);
            FreeGameResources();
        }
    }
    fs::remove_all(root);
}
BENCHMARK(BM_LoadBench256)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
