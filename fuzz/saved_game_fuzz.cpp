// A whole saved game from arbitrary bytes, read into a small session built once in code: three
// types (unit, building, research) and a mission of one or two layers. Reading never crashes
// nor reads past the input; an accepted file is saved again, and that save loads and saves to
// the same bytes.
//
// With KL_SAVED_GAME_SEEDS set to a folder, the program writes its seed inputs there instead:
// saves of the session at three ticks, a save of two layers and cut copies. The seed
// "older_build.kls" is kept from a build whose saves held no route or combat fields in the rows
// left to the implementation (52, 73, 98, 130 and 139 as 0 or none).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/error_log.h"
#include "data/game_config.h"
#include "data/game_mission.h"
#include "data/object_type.h"
#include "data/trigger.h"
#include "engine/platform/tick_clock.h"
#include "map/game_resources.h"
#include "map/map_grid.h"
#include "map/route_planner.h"
#include "map/unit_route.h"
#include "map/world_file.h"
#include "sim/command_queue.h"
#include "sim/game_speed.h"
#include "sim/object_create.h"
#include "sim/game_step.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/saved_game.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "sim/session_mission.h"
#include "tests/sim/saved_game_scene.h"

namespace {

enum FixtureType : uint16_t { kUnitType, kBuildingType, kResearchType, kTypeCount };

class Fixture {
public:
    Fixture() {
        GAME_CONFIG.disableErrorLog = true;  // refusals are expected here by the million
        folder_ = std::filesystem::temp_directory_path() / ("kl_saved_game_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        const std::string data = folder_.string() + "/";
        SetErrorLogFolder(data.c_str());
        SESSION_DATA_FOLDER = String(data.c_str());
        SetSessionClock(&clock_);
        InstallWorldMapSeam();
        SetRouteDeleter([](UnitRoute* route) { delete route; });
        auto types = std::make_unique<OBJECT_TYPE_LIST>();
        const uint8_t kinds[kTypeCount] = {kObjectUnit, kObjectBuilding, kObjectResearch};
        types->types.resize(kTypeCount);
        types->typeCount = kTypeCount;
        for (int i = 0; i < kTypeCount; ++i) {
            OBJECT_TYPE& t = types->types[static_cast<size_t>(i)];
            t.kind = kinds[i];
            t.maxLife.Fill(100);
            t.maxLife.base = 100;
            t.name = String(("type" + std::to_string(i)).c_str());
        }
        // A tool, so that the seeds hold the use record the unit last aimed with.
        types->types[kUnitType].effects[0] = std::make_unique<EFFECT_RECORD>();
        types->types[kUnitType].effects[0]->firstWeapons.resize(2);
        GetGameResources().types = std::move(types);
        GAME_MODE = 1;
        LOCAL_PLAYER = 0;
        SESSION_MAP_FILE = SESSION_CAMPAIGN_NAME = SESSION_MISSION_NAME = SAVE_LOAD_PATH = String();
        if (!StartSession()) std::abort();
        for (PLAYER_STATE& record : PLAYERS) SizePlayerResearch(record, kTypeCount);
    }

    // The session of the seeds at the tick.
    void Build(int layers, int32_t tick) {
        ClearMapCache();
        if (!kl::test::BuildSavedGameScene(layers, tick)) std::abort();
        SESSION_SEED = 0;
    }

private:
    std::filesystem::path folder_;
    GManualTickClock clock_{1000};
};

Fixture& Session() {
    static Fixture* fixture = new Fixture();
    return *fixture;
}

void WriteSeed(const std::filesystem::path& folder, const char* name, const std::vector<uint8_t>& bytes, size_t size) {
    std::FILE* f = std::fopen((folder / name).string().c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(bytes.data(), 1, std::min(size, bytes.size()), f);
    std::fclose(f);
}

void WriteSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    SAVED_GAME_LAYOUT layout;
    std::vector<uint8_t> save;
    for (int32_t tick : {500, 1000, 2000}) {
        Session().Build(1, tick);
        save = BuildSavedGame(&layout);
        WriteSeed(folder, ("tick" + std::to_string(tick) + ".kls").c_str(), save, save.size());
    }
    // Cut inside the map state, inside the objects and before the law switches.
    WriteSeed(folder, "cut_landscape.kls", save, (layout.sectionStart[6] + layout.sectionStart[7]) / 2);
    WriteSeed(folder, "cut_objects.kls", save, (layout.sectionStart[10] + layout.sectionStart[11]) / 2);
    WriteSeed(folder, "cut_switches.kls", save, layout.sectionStart[18]);
    Session().Build(2, 1500);
    save = BuildSavedGame(&layout);
    WriteSeed(folder, "two_layers.kls", save, save.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seeds = std::getenv("KL_SAVED_GAME_SEEDS")) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    Session().Build(1, 1000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Session();
    if (!ReadSavedGame(std::span(data, size), "fuzz")) return 0;
    // What a loaded game saves is a save that loads back to itself.
    const std::vector<uint8_t> first = BuildSavedGame();
    if (!ReadSavedGame(first, "again")) std::abort();
    if (BuildSavedGame() != first) std::abort();
    return 0;
}
