// The sample maps and campaigns of the "Maps" folder: the single map "Duel" (two opposing
// players, each with a store and workers beside rich resource fields, the west with a tower
// and a wall of trees east of its base that the way to the east has to go round), a
// four-player map of start points, the benchmark maps "Bench256" (two hostile bases of 500
// units each on the large landscape) and "Bench256x4" (two allied pairs of bases of 296 units
// (60 workers) each), and the campaign file "Maps/Campaign/Campaign.klc": three missions for Karvon and
// one for Rovivadi, whose laws show a timer and grant the victory.
// Every world has a fixed map id, and its world file lies beside its campaign file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/campaign_file.h"
#include "data/law.h"
#include "data/mission.h"
#include "data/players.h"
#include "engine/base/byte_io.h"
#include "engine/base/cp1251.h"
#include "map/world_file.h"
#include "tools/gen_data/gen_landscape.h"
#include "tools/gen_data/generator.h"

bool GenerateMaps(const GEN_CONTEXT& ctx);

namespace {

// Type names of the generated object types (tools/gen_data/gen_objects.cpp), CP1251.
struct RACE_NAMES {
    const char* store;
    const char* worker;
    int32_t storeHitPoints;
    int32_t workerHitPoints;
    const char* barracks;
    const char* melee;
    const char* ranged;
    const char* tower;
    int32_t barracksHitPoints;
    int32_t meleeHitPoints;
    int32_t rangedHitPoints;
    int32_t towerHitPoints;
    const char* house;
    int32_t houseHitPoints;
};
const RACE_NAMES kKarvonNames{"Цитадель"_cp, "Работник"_cp, 1600, 60, "Казарма"_cp, "Мечник"_cp,
                              "Лучник"_cp, "Сторожевая башня"_cp, 900, 130, 85, 650, "Жилище"_cp, 450};
const RACE_NAMES kRovivadiNames{"Святилище"_cp, "Собиратель"_cp, 1400, 50, "Логово"_cp, "Страж"_cp,
                                "Пращник"_cp, "Дозорный шпиль"_cp, 760, 110, 72, 540, "Хижина"_cp, 140};
const char* const kStartPointName = "Точка старта"_cp;
constexpr int kStoreCells = 3;
constexpr int kBarracksCells = 3;
constexpr int kTowerCells = 2;
constexpr int kHouseCells = 2;
constexpr int kWorkersPerBase = 3;
constexpr int kBenchUnitsPerPlayer = 500;
// A world holds 1200 placed objects: four players of four buildings and 296 units (60 workers).
constexpr int kBench4UnitsPerPlayer = 296;
constexpr int kBench4WorkersPerPlayer = 60;

const RACE_NAMES& NamesOf(int32_t race) { return race == kRaceKarvon ? kKarvonNames : kRovivadiNames; }

// A free place for a size x size object near (row, column): no water under it and no
// landscape object whose footprint could reach it (objects are stored at their last cell, at
// most three cells on).
bool IsFree(const GENERATED_LANDSCAPE& land, int row, int column, int size) {
    if (row < 1 || column < 1 || row + size + 3 > land.rows || column + size + 3 > land.cols) return false;
    for (int r = row; r < row + size + 3; ++r)
        for (int c = column; c < column + size + 3; ++c) {
            const LANDSCAPE_RECORD& rec = land.records[size_t(r) * land.cols + c];
            if (rec.object_code != kNoFamily) return false;
            if (r < row + size && c < column + size && (rec.flags & kCellWater)) return false;
        }
    return true;
}

// The cells the map's own objects hold, so that a crowded map places none over another.
class Occupancy {
public:
    explicit Occupancy(const GENERATED_LANDSCAPE& land) : cols_(land.cols), taken_(size_t(land.rows) * land.cols) {}
    bool Free(int row, int column, int size) const {
        for (int r = row; r < row + size; ++r)
            for (int c = column; c < column + size; ++c)
                if (taken_[size_t(r) * cols_ + c]) return false;
        return true;
    }
    void Take(int row, int column, int size) {
        for (int r = row; r < row + size; ++r)
            for (int c = column; c < column + size; ++c) taken_[size_t(r) * cols_ + c] = true;
    }

private:
    int cols_;
    std::vector<bool> taken_;
};

// The nearest free place in rings around (row, column); false (and nothing moved) when the map
// has none.
bool FindFree(const GENERATED_LANDSCAPE& land, int& row, int& column, int size, const Occupancy* held = nullptr) {
    for (int d = 0; d < land.rows; ++d)
        for (int r = row - d; r <= row + d; ++r)
            for (int c = column - d; c <= column + d; ++c) {
                if (std::max(std::abs(r - row), std::abs(c - column)) != d) continue;
                if (IsFree(land, r, c, size) && (!held || held->Free(r, c, size))) {
                    row = r;
                    column = c;
                    return true;
                }
            }
    return false;
}

MAP_OBJECT Record(const char* type, int row, int column, int owner, int facing, int32_t hit_points) {
    MAP_OBJECT r;
    r.typeName = type;
    r.type = -1;  // found by its name when the map is placed
    r.row = row;
    r.column = column;
    r.facing = facing;
    r.owner = owner;
    r.hitPoints = r.maxHitPoints = hit_points;
    return r;
}

// A store with workers in front of it for the player, near (row, column).
void AddBase(const GENERATED_LANDSCAPE& land, std::vector<MAP_OBJECT>& objects, int owner, int32_t race, int row,
             int column) {
    const RACE_NAMES& names = NamesOf(race);
    FindFree(land, row, column, kStoreCells + 2);
    objects.push_back(Record(names.store, row, column, owner, 0, names.storeHitPoints));
    for (int i = 0; i < kWorkersPerBase; ++i)
        objects.push_back(Record(names.worker, row + kStoreCells + 1, column + i, owner, kDrawnFacing,
                                 names.workerHitPoints));
}

void AddStartPoint(const GENERATED_LANDSCAPE& land, std::vector<MAP_OBJECT>& objects, int owner, int row,
                   int column) {
    FindFree(land, row, column, 1);
    objects.push_back(Record(kStartPointName, row, column, owner, 0, 0));
}

std::vector<uint8_t> WorldFileBytes(const GENERATED_LANDSCAPE& land, const std::vector<MAP_OBJECT>& objects) {
    kl::ByteWriter out;
    for (const LANDSCAPE_RECORD& r : land.records) WriteLandscapeRecord(r, out);
    out.I32(0);
    out.I32(static_cast<int32_t>(objects.size()));
    for (const MAP_OBJECT& o : objects) WriteMapObject(out, o);
    return out.bytes();
}

void SetPlayer(Mission& mission, int slot, const char* name, int32_t race, int32_t alliance) {
    MISSION_PLAYER& p = mission.players[slot];
    p.name = name;
    p.race = race;
    p.alliance = alliance;
    p.present = 1;
    p.wood = 500;
    p.stones = 300;
    p.minerals = 200;
}

LAW_OPERAND TriggerOperand(const char* trigger, int32_t player) {
    LAW_OPERAND o;
    ResetLawOperand(o);
    o.kind = kOperandTrigger;
    o.triggerName = trigger;
    o.player = player;
    return o;
}

LAW_OPERAND NumberOperand(int32_t number) {
    LAW_OPERAND o;
    ResetLawOperand(o);
    o.kind = kOperandNumber;
    o.number = number;
    return o;
}

// One condition "System Timer" >= seconds and one action.
std::unique_ptr<LAW_RECORD> TimerLaw(int32_t seconds, int32_t code, const LAW_OPERAND& operand) {
    auto law = std::make_unique<LAW_RECORD>();
    InitLaw(*law);
    law->conditionCount = 1;
    law->conditions[0].comparison = 5;  // greater or equal
    law->conditions[0].a = TriggerOperand("System Timer", 0);
    law->conditions[0].b = NumberOperand(seconds);
    law->actionCount = 1;
    law->actions[0].code = code;
    law->actions[0].operands[0] = operand;
    return law;
}

constexpr int32_t kShowTimerAction = 50;
constexpr int32_t kVictoryAction = 160;

// From the first second the system timer is shown; the player wins by holding out.
void AddLaws(Mission& mission, int32_t victory_seconds) {
    mission.laws[0] = TimerLaw(0, kShowTimerAction, TriggerOperand("System Timer", 0));
    mission.laws[1] = TimerLaw(victory_seconds, kVictoryAction, TriggerOperand("Team", 0));
    mission.lawCount = 2;
}

struct WORLD_PLAN {
    std::unique_ptr<World> world;
    std::vector<MAP_OBJECT> objects;
};

// The world's header fields and counts from its objects; the world file is written later.
std::unique_ptr<World> MakeWorld(Mission& mission, const char* name, int32_t map_id,
                                 const GENERATED_LANDSCAPE& land, const std::vector<MAP_OBJECT>& objects) {
    auto world = std::make_unique<World>(&mission);
    world->name = name;
    world->mapId = map_id;
    world->rows = land.rows;
    world->columns = land.cols;
    for (const MAP_OBJECT& o : objects) {
        if (o.owner < 0 || o.owner >= kMissionPlayerCount) continue;
        if (o.typeName == String(kStartPointName))
            ++world->startPoints[o.owner];
        else
            ++world->objects[o.owner];
    }
    return world;
}

bool WriteWorld(const GEN_CONTEXT& ctx, const std::string& folder, const World& world,
                const GENERATED_LANDSCAPE& land, const std::vector<MAP_OBJECT>& objects) {
    const std::vector<uint8_t> bytes = WorldFileBytes(land, objects);
    const std::string file = std::string(world.name.view()) + std::to_string(world.mapId) + ".klm";
    return WriteGeneratedFile(ctx, std::filesystem::path("Maps") / folder / file, bytes.data(), bytes.size());
}

bool WriteCampaignBytes(const GEN_CONTEXT& ctx, const std::string& relative, CampaignFileWriter& writer) {
    kl::ByteWriter out;
    if (!writer.Write(out)) {
        std::fprintf(stderr, "gen_data: a text of %s is too long\n", relative.c_str());
        return false;
    }
    return WriteGeneratedFile(ctx, relative, out.bytes().data(), out.size());
}

// Two opposing bases: player 0 by the grove, player 1 by the stone field.
std::vector<MAP_OBJECT> DuelObjects(const GENERATED_LANDSCAPE& land, int32_t race0, int32_t race1) {
    std::vector<MAP_OBJECT> objects;
    AddBase(land, objects, 0, race0, 20, 20);
    AddBase(land, objects, 1, race1, 44, 44);
    return objects;
}

// The single map adds a tower to the west's base (its landscape has the wall of trees).
std::vector<MAP_OBJECT> DuelMapObjects(const GENERATED_LANDSCAPE& land) {
    std::vector<MAP_OBJECT> objects = DuelObjects(land, kRaceKarvon, kRaceRovivadi);
    const RACE_NAMES& names = NamesOf(kRaceKarvon);
    int row = 20, column = 28;
    FindFree(land, row, column, kTowerCells + 2);
    objects.push_back(Record(names.tower, row, column, 0, 0, names.towerHitPoints));
    return objects;
}

// A benchmark base near (row, column): the main building, a barracks beside it and the units
// in a crowd around them, a fifth workers and the rest soldiers of both kinds.
void AddBenchBase(const GENERATED_LANDSCAPE& land, Occupancy& held, std::vector<MAP_OBJECT>& objects, int owner,
                  int32_t race, int row, int column) {
    const RACE_NAMES& names = NamesOf(race);
    int r = row, c = column;
    if (FindFree(land, r, c, kStoreCells + 2, &held)) {
        held.Take(r, c, kStoreCells + 2);
        objects.push_back(Record(names.store, r, c, owner, 0, names.storeHitPoints));
    }
    r = row;
    c = column + kStoreCells + 4;
    if (FindFree(land, r, c, kBarracksCells + 2, &held)) {
        held.Take(r, c, kBarracksCells + 2);
        objects.push_back(Record(names.barracks, r, c, owner, 0, names.barracksHitPoints));
    }
    for (int i = 0; i < kBenchUnitsPerPlayer; ++i) {
        const bool worker = i % 5 == 0;
        const bool melee = !worker && i % 2 == 0;
        r = row + kStoreCells + 3;
        c = column;
        if (!FindFree(land, r, c, 1, &held)) break;
        held.Take(r, c, 1);
        const char* type = worker ? names.worker : melee ? names.melee : names.ranged;
        const int32_t hit_points = worker ? names.workerHitPoints : melee ? names.meleeHitPoints : names.rangedHitPoints;
        objects.push_back(Record(type, r, c, owner, kDrawnFacing, hit_points));
    }
}

// A base of the four-player benchmark near (row, column): a store, a barracks, a house and a
// tower side by side, 60 of the units as workers behind them and the soldiers in a crowd
// in front of them.
void AddBench4Base(const GENERATED_LANDSCAPE& land, Occupancy& held, std::vector<MAP_OBJECT>& objects, int owner,
                   int32_t race, int row, int column) {
    const RACE_NAMES& names = NamesOf(race);
    struct BUILDING {
        const char* type;
        int cells;
        int32_t hitPoints;
    };
    const BUILDING buildings[] = {{names.store, kStoreCells, names.storeHitPoints},
                                  {names.barracks, kBarracksCells, names.barracksHitPoints},
                                  {names.house, kHouseCells, names.houseHitPoints},
                                  {names.tower, kTowerCells, names.towerHitPoints}};
    int c = column;
    for (const BUILDING& b : buildings) {
        int r = row, at = c;
        if (FindFree(land, r, at, b.cells + 2, &held)) {
            held.Take(r, at, b.cells + 2);
            objects.push_back(Record(b.type, r, at, owner, 0, b.hitPoints));
        }
        c += b.cells + 3;
    }
    // The workers between the store and the grove north of it, the soldiers in front (south).
    for (int i = 0; i < kBench4UnitsPerPlayer; ++i) {
        const bool worker = i < kBench4WorkersPerPlayer;
        const bool melee = !worker && i % 2 == 0;
        int r = worker ? row - 3 : row + kStoreCells + 6, at = worker ? column + 2 : column + 8;
        if (!FindFree(land, r, at, 1, &held)) break;
        held.Take(r, at, 1);
        const char* type = worker ? names.worker : melee ? names.melee : names.ranged;
        const int32_t hit_points = worker ? names.workerHitPoints : melee ? names.meleeHitPoints : names.rangedHitPoints;
        objects.push_back(Record(type, r, at, owner, kDrawnFacing, hit_points));
    }
}

// Two allied pairs on the large landscape: players 0 and 1 in the western corners against 2
// and 3 in the eastern ones.
bool GenerateBench4(const GEN_CONTEXT& ctx) {
    constexpr int kNear = 30, kFar = 186;
    const GENERATED_LANDSCAPE land = GenerateLargeLandscape({{kNear, kNear}, {kFar, kNear}, {kNear, kFar}, {kFar, kFar}});
    Mission mission;
    mission.name = "Bench256x4";
    mission.description = "Two allied pairs of crowded bases on a large map.";
    mission.tasks = "Destroy the enemy alliance.";
    SetPlayer(mission, 0, "North-west", kRaceKarvon, 1);
    SetPlayer(mission, 1, "South-west", kRaceRovivadi, 1);
    SetPlayer(mission, 2, "North-east", kRaceKarvon, 2);
    SetPlayer(mission, 3, "South-east", kRaceRovivadi, 2);
    Occupancy held(land);
    std::vector<MAP_OBJECT> objects;
    AddBench4Base(land, held, objects, 0, kRaceKarvon, kNear, kNear);
    AddBench4Base(land, held, objects, 1, kRaceRovivadi, kFar, kNear);
    AddBench4Base(land, held, objects, 2, kRaceKarvon, kNear, kFar);
    AddBench4Base(land, held, objects, 3, kRaceRovivadi, kFar, kFar);
    std::unique_ptr<World> world = MakeWorld(mission, "Bench256x4", 257, land, objects);
    CampaignFileWriter writer;
    if (!writer.AddSingleMission(mission) || !writer.AddWorld(*world)) return false;
    return WriteWorld(ctx, "Bench256x4", *world, land, objects) &&
           WriteCampaignBytes(ctx, "Maps/Bench256x4/Bench256x4.klc", writer);
}

// Two hostile bases in opposite corners of the large landscape.
std::vector<MAP_OBJECT> BenchObjects(const GENERATED_LANDSCAPE& land) {
    Occupancy held(land);
    std::vector<MAP_OBJECT> objects;
    AddBenchBase(land, held, objects, 0, kRaceKarvon, 40, 40);
    AddBenchBase(land, held, objects, 1, kRaceRovivadi, land.rows - 60, land.cols - 60);
    return objects;
}

bool GenerateBench(const GEN_CONTEXT& ctx) {
    const GENERATED_LANDSCAPE land = GenerateLargeLandscape();
    Mission mission;
    mission.name = "Bench256";
    mission.description = "Two crowded bases on a large map.";
    mission.tasks = "Destroy the enemy.";
    SetPlayer(mission, 0, "West", kRaceKarvon, 1);
    SetPlayer(mission, 1, "East", kRaceRovivadi, 2);
    const std::vector<MAP_OBJECT> objects = BenchObjects(land);
    std::unique_ptr<World> world = MakeWorld(mission, "Bench256", 256, land, objects);
    CampaignFileWriter writer;
    if (!writer.AddSingleMission(mission) || !writer.AddWorld(*world)) return false;
    return WriteWorld(ctx, "Bench256", *world, land, objects) &&
           WriteCampaignBytes(ctx, "Maps/Bench256/Bench256.klc", writer);
}

// Two hostile main buildings across an open field; the headless driver's battle scene puts the
// armies in front of them.
bool GenerateBattle(const GEN_CONTEXT& ctx) {
    const GENERATED_LANDSCAPE land = GenerateOpenLandscape();
    Mission mission;
    mission.name = "Battle";
    mission.description = "An open field between two strongholds.";
    mission.tasks = "Destroy the enemy.";
    SetPlayer(mission, 0, "West", kRaceKarvon, 1);
    SetPlayer(mission, 1, "East", kRaceRovivadi, 2);
    std::vector<MAP_OBJECT> objects;
    const int middle = kBattleSide / 2 - kStoreCells / 2;
    for (int owner = 0; owner < 2; ++owner) {
        const RACE_NAMES& names = NamesOf(owner == 0 ? kRaceKarvon : kRaceRovivadi);
        int row = owner == 0 ? 8 : kBattleSide - 8 - kStoreCells, column = middle;
        FindFree(land, row, column, kStoreCells + 2);
        objects.push_back(Record(names.store, row, column, owner, 0, names.storeHitPoints));
    }
    std::unique_ptr<World> world = MakeWorld(mission, "Battle", 128, land, objects);
    CampaignFileWriter writer;
    if (!writer.AddSingleMission(mission) || !writer.AddWorld(*world)) return false;
    return WriteWorld(ctx, "Battle", *world, land, objects) &&
           WriteCampaignBytes(ctx, "Maps/Battle/Battle.klc", writer);
}

bool GenerateDuel(const GEN_CONTEXT& ctx, const GENERATED_LANDSCAPE& land) {
    Mission mission;
    mission.name = "Duel";
    mission.description = "Two commanders, one valley.";
    mission.tasks = "Destroy the enemy.";
    SetPlayer(mission, 0, "West", kRaceKarvon, 1);
    SetPlayer(mission, 1, "East", kRaceRovivadi, 2);
    const std::vector<MAP_OBJECT> objects = DuelMapObjects(land);
    std::unique_ptr<World> world = MakeWorld(mission, "Duel", 101, land, objects);
    CampaignFileWriter writer;
    if (!writer.AddSingleMission(mission) || !writer.AddWorld(*world)) return false;
    return WriteWorld(ctx, "Duel", *world, land, objects) && WriteCampaignBytes(ctx, "Maps/Duel/Duel.klc", writer);
}

bool GenerateFourCorners(const GEN_CONTEXT& ctx, const GENERATED_LANDSCAPE& land) {
    Mission mission;
    mission.name = "Four Corners";
    mission.description = "Two allies against one, watched by a fourth.";
    mission.tasks = "Defeat the enemy alliance.";
    SetPlayer(mission, 0, "North", kRaceKarvon, 1);
    SetPlayer(mission, 1, "West", kRaceKarvon, 1);
    SetPlayer(mission, 2, "South", kRaceRovivadi, 2);
    SetPlayer(mission, 3, "Watcher", kRaceRovivadi, 9);  // allied with everybody: an observer
    SetPlayer(mission, 4, "Player5", kRaceKarvon, 0);
    mission.players[4].present = 0;  // named, but not taking part
    std::vector<MAP_OBJECT> objects;
    AddStartPoint(land, objects, 0, 8, 8);
    AddStartPoint(land, objects, 1, 8, 54);
    AddStartPoint(land, objects, 2, 54, 54);
    AddStartPoint(land, objects, 3, 54, 16);
    std::unique_ptr<World> world = MakeWorld(mission, "FourCorners", 202, land, objects);
    CampaignFileWriter writer;
    if (!writer.AddSingleMission(mission) || !writer.AddWorld(*world)) return false;
    return WriteWorld(ctx, "FourCorners", *world, land, objects) &&
           WriteCampaignBytes(ctx, "Maps/FourCorners/FourCorners.klc", writer);
}

struct MISSION_PLAN {
    const char* name;
    const char* world;
    int32_t mapId;
    int32_t victorySeconds;
};

bool GenerateCampaigns(const GEN_CONTEXT& ctx, const GENERATED_LANDSCAPE& land) {
    struct CAMPAIGN_PLAN {
        const char* name;
        int32_t race;
        int32_t level;
        std::vector<MISSION_PLAN> missions;
    };
    const CAMPAIGN_PLAN plans[] = {
        {"Karvon Frontier", kRaceKarvon, 0,
         {{"Outpost", "Outpost", 301, 300}, {"Crossing", "Crossing", 302, 600}, {"Stronghold", "Stronghold", 303, 900}}},
        {"Rovivadi Awakening", kRaceRovivadi, 1, {{"Shrine", "Shrine", 401, 600}}},
    };
    std::vector<std::unique_ptr<Company>> campaigns;
    std::vector<std::unique_ptr<Mission>> missions;
    std::vector<std::unique_ptr<World>> worlds;
    CampaignFileWriter writer;
    for (const CAMPAIGN_PLAN& plan : plans) {
        auto campaign = std::make_unique<Company>();
        campaign->name = plan.name;
        campaign->race = plan.race;
        campaign->level = plan.level;
        campaign->description = "A sample campaign.";
        if (!writer.AddCampaign(*campaign)) return false;
        const int32_t enemy = plan.race == kRaceKarvon ? kRaceRovivadi : kRaceKarvon;
        for (const MISSION_PLAN& m : plan.missions) {
            auto mission = std::make_unique<Mission>();
            mission->name = m.name;
            mission->description = "Hold out until the timer runs out.";
            mission->tasks = "Survive.";
            SetPlayer(*mission, 0, "Commander", plan.race, 1);
            SetPlayer(*mission, 1, "Enemy", enemy, 2);
            AddLaws(*mission, m.victorySeconds);
            const std::vector<MAP_OBJECT> objects = DuelObjects(land, plan.race, enemy);
            std::unique_ptr<World> world = MakeWorld(*mission, m.world, m.mapId, land, objects);
            if (!writer.AddMission(*mission) || !writer.AddWorld(*world)) return false;
            if (!WriteWorld(ctx, "Campaign", *world, land, objects)) return false;
            missions.push_back(std::move(mission));
            worlds.push_back(std::move(world));
        }
        campaigns.push_back(std::move(campaign));
    }
    const bool written = WriteCampaignBytes(ctx, "Maps/Campaign/Campaign.klc", writer);
    worlds.clear();  // before their missions
    return written;
}

}  // namespace

bool GenerateMaps(const GEN_CONTEXT& ctx) {
    const GENERATED_LANDSCAPE land = GenerateSampleLandscape();
    return GenerateDuel(ctx, GenerateDuelLandscape()) && GenerateFourCorners(ctx, land) && GenerateCampaigns(ctx, land) &&
           GenerateBench(ctx) && GenerateBench4(ctx) && GenerateBattle(ctx);
}
