// The sample maps and campaigns of the "Maps" folder: the single map "Duel" (two opposing
// players, each with a store and workers beside rich resource fields, the west with a tower
// and a wall of trees east of its base that the way to the east has to go round), a
// four-player map of start points, the benchmark maps "Bench256" (two hostile bases of 500
// units each on the large landscape) and "Bench256x4" (two allied pairs of bases of 296 units,
// 60 of them workers, each), and the campaign file "Maps/Campaign/Campaign.klc": three
// missions for Karvon and one for Rovivadi, whose laws show a timer and grant the victory.
// The campaign file "Maps/Trials/Trials.klc" holds the campaign "Law Trials": four short missions
// on the open field whose laws, between them, use every law action and every kind of trigger,
// each with a result a headless run can see (Conquest is won by destroying the enemy, Last Stand
// lost with the main building, Alliance won jointly through player sets, Trials runs the rest).
// Every world has a fixed map id, and its world file lies beside its campaign file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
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
#include "tools/gen_data/sample_types.h"

bool GenerateMaps(const GEN_CONTEXT& ctx);

namespace {

// The loaded types the missions are made on, while GenerateMaps runs.
const OBJECT_TYPE_LIST* g_types = nullptr;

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
    Mission mission(g_types);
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
    Mission mission(g_types);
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
    Mission mission(g_types);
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
    Mission mission(g_types);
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
    Mission mission(g_types);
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
            auto mission = std::make_unique<Mission>(g_types);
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

// ---- the law trials ----

enum Comparison : int32_t { kEqual = 0, kLess = 2, kLessOrEqual = 3, kGreaterOrEqual = 5 };

// Action codes of the laws.
enum : int32_t {
    kMessage = 10, kCounterCaption = 15, kSet = 20, kAdd = 30, kSubtract = 40, kRandom = 45,
    kRemainder = 47, kKilledEnemies = 48, kShowTimer = 50, kHideTimers = 60, kCreate = 80,
    kDestroy = 90, kAttackMove = 100, kMove = 105, kPause = 110, kMoveScreen = 120,
    kUnlockScreen = 125, kSound = 130, kSelect = 140, kDeselect = 150, kLockControl = 152,
    kUnlockControl = 154, kAttack = 156, kVictory = 160, kDefeat = 170, kIntellectOff = 180,
    kIntellectOn = 181, kForbidStores = 190, kForbidBarracks = 200, kChangeTeam = 210,
    kRevealTeam = 220,
};
constexpr int32_t kInGame = 8, kEnemiesOfZero = 9, kAlliesOfZero = 10;

LAW_OPERAND Within(LAW_OPERAND o, const char* location) {
    o.location = location;
    return o;
}

// A message: text 2 of the operand (the first of the four that are joined).
LAW_OPERAND MessageText(const char* text) {
    LAW_OPERAND o;
    ResetLawOperand(o);
    o.texts[1] = text;
    return o;
}

LAW_OPERAND SampleName(const char* name) {
    LAW_OPERAND o;
    ResetLawOperand(o);
    o.texts[0] = name;
    return o;
}

LAW_OPERAND Team(int32_t player) { return TriggerOperand("Team", player); }

class LawWriter {
public:
    explicit LawWriter(int32_t mode = 0) : law_(std::make_unique<LAW_RECORD>()) {
        InitLaw(*law_);
        law_->mode = mode;
    }
    LawWriter& When(const LAW_OPERAND& a, int32_t comparison, const LAW_OPERAND& b) {
        LAW_CONDITION& c = law_->conditions[law_->conditionCount++];
        c.comparison = comparison;
        c.a = a;
        c.b = b;
        return *this;
    }
    LawWriter& Do(int32_t code, const LAW_OPERAND& op1 = LAW_OPERAND(), const LAW_OPERAND& op2 = LAW_OPERAND(),
                  const LAW_OPERAND& op3 = LAW_OPERAND()) {
        LAW_ACTION& a = law_->actions[law_->actionCount++];
        a.code = code;
        a.operands[0] = op1;
        a.operands[1] = op2;
        a.operands[2] = op3;
        return *this;
    }
    void AddTo(Mission& mission) { mission.laws[mission.lawCount++] = std::move(law_); }

private:
    std::unique_ptr<LAW_RECORD> law_;
};

LAW_OPERAND Timer() { return TriggerOperand("System Timer", 0); }

// A named rectangle round the cells within `radius` of (row, column), as map pixels cover them.
void AddLocation(Mission& mission, const char* name, const char* world, int row, int column, int radius) {
    MISSION_LOCATION& l = mission.locations[mission.locationCount++];
    InitMissionLocation(l);
    l.name = name;
    l.worldName = world;
    l.x0 = 16 * (row + column - 2 * radius);
    l.x1 = 16 * (row + column + 2 * radius) + 31;
    l.y0 = 8 * (column - row - 2 * radius) - 8;
    l.y1 = 8 * (column - row + 2 * radius) + 7;
}

// A building near (row, column) and the given units in a row in front of it.
void AddCamp(const GENERATED_LANDSCAPE& land, std::vector<MAP_OBJECT>& objects, int owner, const char* building,
             int32_t building_points, int building_cells, const char* unit, int32_t unit_points, int units, int row,
             int column) {
    FindFree(land, row, column, building_cells + 2);
    objects.push_back(Record(building, row, column, owner, 0, building_points));
    for (int i = 0; i < units; ++i)
        objects.push_back(Record(unit, row + building_cells + 1 + i / 8, column + i % 8, owner, kDrawnFacing, unit_points));
}

struct TRIAL {
    const char* worldName;
    std::unique_ptr<Mission> mission;
    std::unique_ptr<World> world;
    std::vector<MAP_OBJECT> objects;
};

TRIAL NewTrial(const char* name, const char* world, const char* description) {
    TRIAL t;
    t.worldName = world;
    t.mission = std::make_unique<Mission>(g_types);
    t.mission->name = name;
    t.mission->description = description;
    t.mission->tasks = description;
    return t;
}

// Won by destroying the enemy: the raiders and the swordsmen attack-move towards each other's
// camp and meet on the way, and "Team" of the raiders at 0 gives the victory.
TRIAL ConquestTrial(const GENERATED_LANDSCAPE& land) {
    TRIAL t = NewTrial("Conquest", "Conquest", "Destroy the raiders.");
    Mission& m = *t.mission;
    SetPlayer(m, 0, "Commander", kRaceKarvon, 1);
    SetPlayer(m, 1, "Raiders", kRaceRovivadi, 2);
    const RACE_NAMES& k = kKarvonNames;
    const RACE_NAMES& r = kRovivadiNames;
    AddCamp(land, t.objects, 0, k.store, k.storeHitPoints, kStoreCells, k.melee, k.meleeHitPoints, 0, 40, 40);
    AddLocation(m, "Camp", "Conquest", 70, 70, 2);
    AddLocation(m, "Citadel", "Conquest", 46, 42, 2);
    LawWriter().When(Timer(), kGreaterOrEqual, NumberOperand(1))
        .Do(kCreate, Within(TriggerOperand(k.melee, 0), "Citadel"), NumberOperand(12))
        .Do(kCreate, Within(TriggerOperand(r.melee, 1), "Camp"), NumberOperand(4))
        .AddTo(m);
    LawWriter().When(Timer(), kGreaterOrEqual, NumberOperand(2))
        .Do(kAttackMove, TriggerOperand(k.melee, 0), Within(NumberOperand(0), "Camp"), NumberOperand(100))
        .Do(kAttackMove, TriggerOperand(r.melee, 1), Within(NumberOperand(0), "Citadel"), NumberOperand(100))
        .AddTo(m);
    LawWriter().When(Timer(), kGreaterOrEqual, NumberOperand(3))
        .When(Team(1), kEqual, NumberOperand(0))
        .Do(kVictory, Team(0))
        .AddTo(m);
    return t;
}

// Lost by losing the main building: the named citadel "Keep" falls, and the law of its trigger
// gives the defeat while the player still has a house.
TRIAL LastStandTrial(const GENERATED_LANDSCAPE& land) {
    TRIAL t = NewTrial("Last Stand", "LastStand", "Hold the keep.");
    Mission& m = *t.mission;
    SetPlayer(m, 0, "Commander", kRaceKarvon, 1);
    SetPlayer(m, 1, "Besiegers", kRaceRovivadi, 2);
    AddBase(land, t.objects, 0, kRaceKarvon, 40, 40);
    t.objects.front().objectName = "Keep";
    int row = 40, column = 50;
    FindFree(land, row, column, 4);
    t.objects.push_back(Record("Жилище"_cp, row, column, 0, 0, 450));
    AddBase(land, t.objects, 1, kRaceRovivadi, 80, 80);
    LawWriter().When(Timer(), kGreaterOrEqual, NumberOperand(3)).Do(kDestroy, TriggerOperand("Keep", 0), NumberOperand(1)).AddTo(m);
    LawWriter().When(TriggerOperand("Keep", 0), kEqual, NumberOperand(0)).Do(kDefeat, Team(0)).AddTo(m);
    return t;
}

// A joint victory through player sets: player 0's allies get wood, the enemy's objects go over
// to player 0, and with no enemy left player 0 wins with its ally.
TRIAL AllianceTrial(const GENERATED_LANDSCAPE& land) {
    TRIAL t = NewTrial("Alliance", "Alliance", "Win together.");
    Mission& m = *t.mission;
    SetPlayer(m, 0, "Commander", kRaceKarvon, 1);
    SetPlayer(m, 1, "Ally", kRaceKarvon, 1);
    SetPlayer(m, 2, "Rival", kRaceRovivadi, 2);
    AddBase(land, t.objects, 0, kRaceKarvon, 30, 30);
    AddBase(land, t.objects, 1, kRaceKarvon, 30, 80);
    AddBase(land, t.objects, 2, kRaceRovivadi, 80, 60);
    LawWriter().When(Timer(), kGreaterOrEqual, NumberOperand(1))
        .Do(kAdd, TriggerOperand("Wood", kAlliesOfZero), NumberOperand(100))
        .AddTo(m);
    LawWriter().When(Timer(), kGreaterOrEqual, NumberOperand(2))
        .Do(kChangeTeam, Team(2), Team(0), NumberOperand(1000))
        .AddTo(m);
    LawWriter().When(Team(kEnemiesOfZero), kEqual, NumberOperand(0))
        .When(TriggerOperand("Wood", kInGame), kGreaterOrEqual, NumberOperand(1))
        .Do(kVictory, Team(0))
        .AddTo(m);
    return t;
}

// The rest of the actions and triggers, one step after another: each law adds 1 to "User1", the
// counter line shows it, and the sixth step wins.
TRIAL TrialsTrial(const GENERATED_LANDSCAPE& land) {
    TRIAL t = NewTrial("Trials", "Trials", "Pass every trial.");
    Mission& m = *t.mission;
    SetPlayer(m, 0, "Commander", kRaceKarvon, 1);
    SetPlayer(m, 1, "Watchers", kRaceRovivadi, 2);
    AddBase(land, t.objects, 0, kRaceKarvon, 30, 30);
    AddBase(land, t.objects, 1, kRaceRovivadi, 90, 90);
    AddLocation(m, "Spawn", "Trials", 30, 50, 2);
    AddLocation(m, "Gate", "Trials", 50, 50, 2);
    AddLocation(m, "7", "Trials", 45, 30, 1);
    AddLocation(m, "Post1", "Trials", 20, 45, 1);
    AddLocation(m, "Post2", "Trials", 20, 55, 1);
    const RACE_NAMES& k = kKarvonNames;
    const LAW_OPERAND user1 = TriggerOperand("User1", 0);
    const LAW_OPERAND one = NumberOperand(1);
    LawWriter().When(Timer(), kGreaterOrEqual, one)
        .Do(kMessage, MessageText("The trials begin."))
        .Do(kCounterCaption, MessageText("Trials passed: "))
        .Do(kShowTimer, TriggerOperand("User Timer back", 0))
        .Do(kSet, TriggerOperand("User Timer back", 0), NumberOperand(3))
        .Do(kSet, TriggerOperand("User5", 0), NumberOperand(7))
        .AddTo(m);
    LawWriter().When(Timer(), kGreaterOrEqual, NumberOperand(2))
        .Do(kSet, TriggerOperand("Wood", 0), NumberOperand(1000))
        .Do(kAdd, TriggerOperand("Stones", 0), NumberOperand(250))
        .Do(kSubtract, TriggerOperand("Minerals", 0), NumberOperand(50))
        .Do(kAdd, TriggerOperand("Energy", 0), NumberOperand(25))
        .Do(kRandom)
        .Do(kRemainder, TriggerOperand("User2", 0), NumberOperand(7))
        .Do(kKilledEnemies, Team(0))
        .Do(kAdd, user1, one)
        .AddTo(m);
    // The back timer set to 3 reaches 0 three seconds later.
    LawWriter().When(TriggerOperand("User Timer back", 0), kEqual, NumberOperand(0))
        .When(Timer(), kGreaterOrEqual, NumberOperand(3))
        .Do(kCreate, Within(TriggerOperand(k.melee, 0), "Spawn"), NumberOperand(3))
        .Do(kCreate, TriggerOperand("Тайное знание"_cp, 0), one)
        .Do(kCreate, Within(TriggerOperand(k.worker, 0), "User5"), one)
        .Do(kAdd, user1, one)
        .AddTo(m);
    // Twice: at "Post1", then at the next numbered location.
    LawWriter(2).When(Timer(), kGreaterOrEqual, NumberOperand(3))
        .Do(kCreate, Within(TriggerOperand(k.worker, 0), "Post1"), one)
        .AddTo(m);
    LawWriter().When(TriggerOperand("Тайное знание"_cp, 0), kEqual, one)
        .Do(kSelect, Within(TriggerOperand(k.melee, 0), "Spawn"))
        .Do(kMove, TriggerOperand(k.melee, 0), Within(NumberOperand(0), "Gate"), NumberOperand(3))
        .Do(kAdd, user1, one)
        .AddTo(m);
    LawWriter().When(Within(TriggerOperand(k.melee, 0), "Gate"), kGreaterOrEqual, NumberOperand(3))
        .Do(kDeselect)
        .Do(kMoveScreen, Within(NumberOperand(0), "Gate"))
        .Do(kLockControl)
        .Do(kPause, NumberOperand(48))
        .Do(kSet, TriggerOperand("User Timer", 0), NumberOperand(0))
        .Do(kAdd, user1, one)
        .AddTo(m);
    LawWriter().When(user1, kGreaterOrEqual, NumberOperand(4))
        .When(TriggerOperand("User Timer", 0), kGreaterOrEqual, NumberOperand(2))
        .Do(kUnlockScreen)
        .Do(kUnlockControl)
        .Do(kSound, SampleName("Horn.wav"))
        .Do(kRevealTeam, Team(1))
        .Do(kHideTimers)
        .Do(kSet, TriggerOperand("User Timer2 back", 0), NumberOperand(2))
        .Do(kAdd, user1, one)
        .AddTo(m);
    LawWriter().When(user1, kGreaterOrEqual, NumberOperand(5))
        .When(TriggerOperand("User Timer2 back", 0), kEqual, NumberOperand(0))
        .Do(kAttack, Team(1), Team(0))
        .Do(kIntellectOff, Team(1))
        .Do(kIntellectOn, Team(1))
        .Do(kForbidStores, Team(1))
        .Do(kForbidBarracks, Team(1))
        .Do(kAdd, user1, one)
        .AddTo(m);
    LawWriter().When(user1, kGreaterOrEqual, NumberOperand(6)).Do(kVictory, Team(0)).AddTo(m);
    return t;
}

bool GenerateTrials(const GEN_CONTEXT& ctx) {
    const GENERATED_LANDSCAPE land = GenerateOpenLandscape();
    Company campaign;
    campaign.name = "Law Trials";
    campaign.race = kRaceKarvon;
    campaign.description = "Short missions whose laws show what laws can do.";
    CampaignFileWriter writer;
    if (!writer.AddCampaign(campaign)) return false;
    TRIAL trials[] = {ConquestTrial(land), LastStandTrial(land), AllianceTrial(land), TrialsTrial(land)};
    int32_t map_id = 501;
    bool written = true;
    for (TRIAL& t : trials) {
        t.world = MakeWorld(*t.mission, t.worldName, map_id++, land, t.objects);
        if (!writer.AddMission(*t.mission) || !writer.AddWorld(*t.world)) return false;
        written = written && WriteWorld(ctx, "Trials", *t.world, land, t.objects);
    }
    written = written && WriteCampaignBytes(ctx, "Maps/Trials/Trials.klc", writer);
    for (TRIAL& t : trials) t.world.reset();  // before their missions
    return written;
}

}  // namespace

bool GenerateMaps(const GEN_CONTEXT& ctx) {
    // Missions list the loaded types in their race tables, as the editor writes them.
    const SampleTypes types(ctx);
    g_types = types.List();
    const GENERATED_LANDSCAPE land = GenerateSampleLandscape();
    const bool written = GenerateDuel(ctx, GenerateDuelLandscape()) && GenerateFourCorners(ctx, land) &&
                         GenerateCampaigns(ctx, land) && GenerateBench(ctx) && GenerateBattle(ctx) &&
                         GenerateTrials(ctx) && GenerateBench4(ctx);
    g_types = nullptr;
    return written;
}
