// Object creation on the 256 x 256 benchmark map, against the reference of this run: a memcpy of
// a 1024 x 768 16-bit frame on warm buffers (bench_fixture.h).
// - BM_LoadBench256: a session start on the sample map "Bench256" (its landscape and its 1004
//   map objects), on a copy of the generated sample data (the program folder beside the
//   benchmark's build folder, or $KL_PROGRAM_DIR). Reported, no target.
// Run with SDL_VIDEODRIVER=dummy.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_fixture.h"
#include "data/error_log.h"
#include "engine/platform/platform_windows.h"
#include "engine/platform/tick_clock.h"
#include "map/game_resources.h"
#include "sim/game_speed.h"
#include "sim/object_pool.h"
#include "sim/session.h"

namespace {

namespace fs = std::filesystem;

using kl::bench::BM_FrameMemcpy;
BENCHMARK(BM_FrameMemcpy);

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
