#pragma once
// A session of the benchmarks on the generated sample data: the program folder's "Object",
// "game.cfg" and the maps asked for are copied into a folder of its own (loading writes caches
// beside them), the data is loaded and a session started on a map file there, on a manual
// clock of 17 ms frames.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "data/error_log.h"
#include "data/game_config.h"
#include "engine/platform/platform_windows.h"
#include "engine/platform/tick_clock.h"
#include "map/game_resources.h"
#include "sim/game_speed.h"
#include "sim/game_step.h"
#include "sim/session.h"
#include "sim/type_database_hooks.h"

#ifndef KL_PROGRAM_DIR
#define KL_PROGRAM_DIR "build/GameKL"
#endif

namespace kl::bench {

class SampleSession {
public:
    static constexpr uint32_t kFrameMs = 17;

    // `name` makes the folder's name; `maps` are folders of the program's "Maps" to copy;
    // `write_map` may write a map of its own into the folder and answer its file (empty: failed);
    // otherwise `map_file` names the session file relative to the folder. `start` false: the
    // data is loaded and Start() begins the session.
    SampleSession(const std::string& name, const std::vector<std::string>& maps, const std::string& map_file,
                  const std::string& mission,
                  const std::function<std::string(const std::filesystem::path&)>& write_map = nullptr,
                  bool start = true) {
        namespace fs = std::filesystem;
        folder_ = fs::temp_directory_path() / ("kl_" + name + "_" + std::to_string(::getpid()));
        const char* env = std::getenv("KL_PROGRAM_DIR");
        const fs::path program = env ? fs::path(env) : fs::path(KL_PROGRAM_DIR);
        std::error_code error;
        fs::remove_all(folder_, error);
        fs::create_directories(folder_ / "Maps");
        fs::copy(program / "Object", folder_ / "Object", fs::copy_options::recursive, error);
        for (const std::string& map : maps)
            if (!error) fs::copy(program / "Maps" / map, folder_ / "Maps" / map, fs::copy_options::recursive, error);
        if (!error) fs::copy_file(program / "game.cfg", folder_ / "game.cfg", error);
        if (error) {
            problem_ = "no sample data in " + program.string() + " (build the sample data first)";
            return;
        }
        const std::string file = write_map ? write_map(folder_) : (folder_ / map_file).string();
        if (file.empty()) {
            problem_ = "the map was not written";
            return;
        }
        data_ = folder_.string() + "/";
        platform_ = std::make_unique<GPlatformWindows>(nullptr, "GameKL", data_.c_str(), &clock_);
        SetErrorLogFolder(data_.c_str());
        GAME_RESOURCE_OPTIONS resources;
        resources.platform = platform_.get();
        InstallTypeDatabaseHooks();
        if (!LoadGameResourceData(resources)) {
            problem_ = "the sample data did not load";
            return;
        }
        SetSessionClock(&clock_);
        file_ = file;
        mission_ = mission;
        if (start) Start();
    }
    ~SampleSession() {
        Stop();
        FreeGameResources();
        SetSessionClock(nullptr);
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    SampleSession(const SampleSession&) = delete;
    SampleSession& operator=(const SampleSession&) = delete;

    const std::string& problem() const { return problem_; }
    const std::string& folder() const { return data_; }

    // A session on the map (a replay takes its map from the history); false when it did not start.
    bool Start() {
        if (!problem_.empty() && !started_) return false;
        GAME_CONFIG.separateGraphicsThread = true;
        GAME_MODE = 1;
        GAME_SPEED = 2;
        SESSION_MAP_FILE = String(file_.c_str());
        SESSION_CAMPAIGN_NAME = String();
        SESSION_MISSION_NAME = String(mission_.c_str());
        if (!StartSession() || SESSION_START_FAILED) {
            problem_ = "the session did not start";
            return false;
        }
        started_ = true;
        return true;
    }
    // Ends the running session; the data stays loaded.
    void Stop() {
        if (started_) FreeSession();
        started_ = false;
    }

    // One frame on the manual clock.
    void Frame() {
        RunGameFrame(VIEW_RECT{0, 0, SCREEN.width, SCREEN.height});
        clock_.Advance(kFrameMs);
    }

    // Runs frames until the game tick moves on; false when the session ended.
    bool Tick() {
        const int32_t before = GAME_TICK;
        for (int frame = 0; frame < 1000 && SESSION_RUNNING; ++frame) {
            Frame();
            if (GAME_TICK != before) return true;
        }
        return false;
    }

private:
    std::filesystem::path folder_;
    std::string data_;
    std::string problem_;
    std::string file_, mission_;
    GManualTickClock clock_{1000};
    std::unique_ptr<GPlatformWindows> platform_;
    bool started_ = false;
};

}  // namespace kl::bench
