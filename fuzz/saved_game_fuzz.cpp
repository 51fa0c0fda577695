// A whole saved game from arbitrary bytes, read into a small session built once in code: three
// types (unit, building, research) and a mission of one or two layers. Reading never crashes
// nor reads past the input; an accepted file is saved again, and that save loads and saves to
// the same bytes.
//
// With KL_SAVED_GAME_SEEDS set to a folder, the program writes its seed inputs there instead:
// saves of the session at three ticks, a save of two layers and cut copies.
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
        GetGameResources().types = std::move(types);
        GAME_MODE = 1;
        LOCAL_PLAYER = 0;
        SESSION_MAP_FILE = SESSION_CAMPAIGN_NAME = SESSION_MISSION_NAME = SAVE_LOAD_PATH = String();
        if (!StartSession()) std::abort();
        for (PLAYER_STATE& record : PLAYERS) SizePlayerResearch(record, kTypeCount);
    }

    // The session of the seeds: a named unit with a queue and a route carried by a building, a
    // free slot below the used count, a research in progress, a selection; `tick` moves the
    // counters and the unit's state.
    void Build(int layers, int32_t tick) {
        CURRENT_MISSION = std::make_unique<GameMission>(GetGameResources().types.get());
        SetRunningMission(CURRENT_MISSION.get());
        CURRENT_MISSION->name = "First";
        ClearMapCache();
        AddLayer(0, 24, 32);
        if (layers > 1) AddLayer(1, 16, 20);
        SwitchMap(0);
        GameRoutePlanner.BuildZones(*LoadedMaps[0]);

        GAME_OBJECT& unit = Put(kPoolMain, 0, kUnitType, 5);
        GAME_OBJECT& free_slot = Put(kPoolMain, 1, kUnitType, 3);
        GAME_OBJECT& building = Put(kPoolMain, 2, kBuildingType, 6);
        free_slot.inUse = 0;
        OBJECT_POOL& main = *OBJECT_POOLS[kPoolMain];
        main.count = 3;
        main.freeNext.Clear();
        main.freeNext.Append(1);
        unit.owner = 1;
        unit.hitPoints = static_cast<uint16_t>(70 - tick / 100);
        unit.cellX = static_cast<int16_t>(4 + tick / 500);
        unit.cellY = 5;
        unit.name = "Scout";
        AddUserObjectTrigger(*CURRENT_MISSION, unit.name, unit.type->selectPicture, -1, 0, false);
        unit.queue = std::make_unique<QUEUED_COMMAND[]>(kObjectQueueCapacity);
        unit.queue[0].code = 2;
        unit.queue[0].x = 5;
        unit.queue[0].y = 6;
        unit.queueCount = 1;
        unit.route = new UnitRoute();
        UnitRoute& route = *unit.route;
        route.target_row1 = 3;
        route.target_column1 = 4;
        route.target_row2 = 5;
        route.target_column2 = 7;
        for (uint8_t step : {0x19, 0x2A, 0x06}) route.AppendStep(true, step);
        for (uint8_t step : {9, 10, 6, 4}) route.AppendStep(false, step);
        unit.parent = unit.root = &building;
        unit.parentTick = building.creationTick;
        unit.parentTypeIndex = kBuildingType;
        unit.hidden = 1;
        building.owner = 1;
        building.childCount = 1;
        building.carriedLoad = 1;
        if (layers > 1) building.layer = 1;

        GAME_OBJECT& research = Put(kPoolResearch, 0, kResearchType, 12);
        research.owner = 1;
        research.hitPoints = research.builtPoints = static_cast<uint16_t>(tick / 50);
        OBJECT_POOLS[kPoolResearch]->count = 1;
        PLAYERS[1].research[kResearchType] = 1;
        ClearSelection(PlayerSelection(1));
        AddToSelection(PlayerSelection(1), building);
        GAME_TICK = tick;
        FRAME_COUNTER = 2 * tick;
        GAME_SECONDS = tick / 24;
        SESSION_SEED = 0;
        LAW_TEXT = "Hold the bridge";
        VIEW_REQUEST = {300, 400};
        MISSION_TASK_TEXT = "Win";
    }

private:
    void AddLayer(int index, int32_t rows, int32_t columns) {
        GameMission& mission = *CURRENT_MISSION;
        mission.worlds[index] = std::make_unique<GameWorld>(index == 0 ? &mission : nullptr);
        GameWorld& world = *mission.worlds[index];
        if (index == 0) world.name = "Plains";
        world.map = new WORLD_MAP();
        world.map->layer = std::make_unique<MapGrid>(rows, columns);
        CacheWorldMap(*world.map);
        LoadedMaps[index]->FogGrid()[3] = static_cast<uint16_t>(1 + index);
    }

    static GAME_OBJECT& Put(int pool, int32_t slot, uint16_t type, int32_t tick) {
        GAME_OBJECT& o = (*OBJECT_POOLS[pool])[slot];
        o.ReleaseOwned();
        o.~GAME_OBJECT();
        new (&o) GAME_OBJECT();
        o.type = &GetGameResources().types->types[type];
        o.typeIndex = type;
        o.inUse = 1;
        o.creationTick = tick;
        o.root = o.partner = &o;
        o.linkSlot = &EmptySlotEntry;
        o.linkRecord = &EmptyLinkEntry;
        return o;
    }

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
