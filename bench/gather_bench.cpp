// Gathering at scale on a forest map built here: 128 x 128 cells of blocks of trees (3 x 3, one
// free lane between blocks), two clearings with a store and 150 workers each, every worker
// sent to the nearest tree with command 8. The types are the generated sample types (the
// program folder's "Object"); the map is written as a world file into a folder of its own.
// Targets: a game tick of the 300 gatherers within 2 ms on average (p99 reported), and
// FindResourceToGather from a lane of the forest within 1 ms at the 99th percentile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_fixture.h"
#include "bench/sample_session.h"
#include "data/campaign_file.h"
#include "data/error_log.h"
#include "data/game_config.h"
#include "data/mission.h"
#include "data/object_type.h"
#include "engine/base/byte_io.h"
#include "engine/base/cp1251.h"
#include "engine/platform/platform_windows.h"
#include "engine/platform/tick_clock.h"
#include "map/cell_queries.h"
#include "map/game_resources.h"
#include "map/landscape_body.h"
#include "map/map_grid.h"
#include "map/world_file.h"
#include "sim/cell_searches.h"
#include "sim/command_queue.h"
#include "sim/game_speed.h"
#include "sim/game_step.h"
#include "sim/object_pool.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/tool_use.h"
#include "sim/type_database_hooks.h"
#include "tools/gen_data/gen_landscape.h"
#include "tools/sim/skirmish.h"


namespace {

namespace fs = std::filesystem;

constexpr int kSide = 128;
constexpr int kWorkersPerPlayer = 150;
constexpr int kClearing = 24;       // the clearings' side
constexpr int kClearingAt[2] = {12, kSide - 12 - kClearing};
constexpr int kGrass = 2;
constexpr int kStoreCells = 3;

struct RACE_NAMES {
    const char* store;
    const char* worker;
    int32_t storeHitPoints, workerHitPoints;
};
const RACE_NAMES kRaces[2] = {{"Цитадель"_cp, "Работник"_cp, 1600, 60}, {"Святилище"_cp, "Собиратель"_cp, 1400, 50}};

bool InClearing(int r, int c) {
    for (int at : kClearingAt)
        if (r >= at && r < at + kClearing && c >= at && c < at + kClearing) return true;
    return false;
}

// The first grass tree kind that has sample sprites.
int GrassTreeCode() {
    for (int k = 0; k < 10; ++k)
        if (SampleObjectFamilyCount(10 * kGrass + k) > 0) return 10 * kGrass + k;
    return -1;
}

// Grass everywhere; a tree on every cell of the forest blocks (rows and columns not divisible
// by 4, off the border and outside the clearings).
std::vector<LANDSCAPE_RECORD> ForestRecords() {
    std::vector<LANDSCAPE_RECORD> records(size_t(kSide) * kSide);
    const int tree = GrassTreeCode();
    const int variants = tree >= 0 ? SampleObjectFamilyCount(tree) : 0;
    const int grounds = std::max(1, SampleGroundFamilyCount(kGrass, 0));
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            LANDSCAPE_RECORD& rec = records[size_t(r) * kSide + c];
            rec.cell_class = static_cast<uint8_t>(kGrass << kTerrainShift);
            rec.flags = kCellWalkable;
            rec.texture_variant = static_cast<uint8_t>((r * 7 + c * 13) % grounds);
            const bool forest = r > 1 && c > 1 && r < kSide - 2 && c < kSide - 2 && r % 4 != 0 && c % 4 != 0;
            if (!forest || InClearing(r, c) || variants == 0) continue;
            const int variant = (r * 3 + c) % variants;
            rec.flags = 0;
            rec.object_code = static_cast<uint8_t>(tree);
            rec.object_variant = static_cast<uint8_t>(variant);
            rec.footprint_rows = rec.footprint_columns = 1;
            rec.amount = static_cast<uint16_t>((variant + 1) * 25);
        }
    return records;
}

MAP_OBJECT Record(const char* type, int row, int column, int owner, int facing, int32_t hit_points) {
    MAP_OBJECT r;
    InitMapObject(r);
    r.typeName = type;
    r.type = -1;
    r.row = row;
    r.column = column;
    r.facing = facing;
    r.owner = owner;
    r.hitPoints = r.maxHitPoints = hit_points;
    return r;
}

// Each clearing: the store at its corner, the workers row by row behind it with a free row
// between rows: the route tests count other units as walls, so a packed crowd would wall its
// inner workers in and they would never start.
std::vector<MAP_OBJECT> ForestObjects() {
    std::vector<MAP_OBJECT> objects;
    for (int p = 0; p < 2; ++p) {
        const int at = kClearingAt[p] + 2;
        objects.push_back(Record(kRaces[p].store, at, at, p, 0, kRaces[p].storeHitPoints));
        for (int i = 0; i < kWorkersPerPlayer; ++i) {
            const int row = at + kStoreCells + 1 + 2 * (i / (kClearing - 4)), column = at + i % (kClearing - 4);
            objects.push_back(Record(kRaces[p].worker, row, column, p, kDrawnFacing, kRaces[p].workerHitPoints));
        }
    }
    return objects;
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

// Writes "Maps/Forest/Forest.klc" and its world into the folder; answers the campaign file.
std::string WriteForestMap(const fs::path& folder) {
    Mission mission;
    mission.name = "Forest";
    mission.description = "Gatherers in a forest.";
    mission.tasks = "Gather.";
    for (int p = 0; p < 2; ++p) {
        MISSION_PLAYER& player = mission.players[p];
        player.name = p == 0 ? "West" : "East";
        player.race = p == 0 ? kRaceKarvon : kRaceRovivadi;
        player.alliance = p + 1;
        player.present = 1;
        player.wood = player.stones = player.minerals = 100;
    }
    const std::vector<MAP_OBJECT> objects = ForestObjects();
    World world(&mission);
    world.name = "Forest";
    world.mapId = 128;
    world.rows = world.columns = kSide;
    for (const MAP_OBJECT& o : objects) ++world.objects[o.owner];
    kl::ByteWriter map;
    for (const LANDSCAPE_RECORD& r : ForestRecords()) WriteLandscapeRecord(r, map);
    map.I32(0);
    map.I32(static_cast<int32_t>(objects.size()));
    for (const MAP_OBJECT& o : objects) WriteMapObject(map, o);
    CampaignFileWriter writer;
    kl::ByteWriter campaign;
    if (!writer.AddSingleMission(mission) || !writer.AddWorld(world) || !writer.Write(campaign)) return {};
    const fs::path maps = folder / "Maps" / "Forest";
    if (!WriteFile(maps / "Forest128.klm", map.bytes()) || !WriteFile(maps / "Forest.klc", campaign.bytes())) return {};
    return (maps / "Forest.klc").string();
}

// One running session on the forest map with every worker gathering; made once.
class ForestSession {
public:
    ForestSession() : session_("gather_bench", {}, "", "Forest", WriteForestMap) {
        if (session_.problem().empty()) OrderGathering();
    }

    const std::string& problem() const { return session_.problem(); }
    int32_t workers() const { return static_cast<int32_t>(workers_.size()); }
    const std::vector<GAME_OBJECT*>& gatherers() const { return workers_; }

    bool Tick() { return session_.Tick(); }

private:
    void OrderGathering() {
        OBJECT_POOL* pool = GetPool(kPoolMain);
        if (pool == nullptr) return;
        const int32_t end = std::clamp(pool->count, 0, pool->capacity);
        for (int32_t slot = 0; slot < end; ++slot) {
            GAME_OBJECT& o = (*pool)[slot];
            if (!o.inUse || o.dyingTicks != 0 || o.type == nullptr || o.type->kind != kObjectUnit) continue;
            if (o.owner >= kPlayerCount || !o.type->effects[kToolGatherTree]) continue;
            const MapGrid* map = MapOfLayer(o.layer);
            int32_t x = -1, y = -1;
            if (map == nullptr || !NearestTreeCell(*map, o.cellX, o.cellY, {}, x, y)) continue;
            QUEUED_COMMAND command;
            command.code = 8;
            command.x = x;
            command.y = y;
            command.target = nullptr;
            o.holdsPosition = 0;
            IssueCommand(0, 0, o, command, kNoAbilityItem);
            workers_.push_back(&o);
        }
    }

    kl::bench::SampleSession session_;
    std::vector<GAME_OBJECT*> workers_;
};

ForestSession& Forest() {
    static ForestSession session;
    return session;
}

double Percentile99(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

// One game tick of the whole forest session a iteration.
void BM_GatherTick(benchmark::State& state) {
    ForestSession& forest = Forest();
    if (!forest.problem().empty()) {
        state.SkipWithError(forest.problem().c_str());
        return;
    }
    std::vector<double> ms;
    auto stocks = [] {
        int64_t sum = 0;
        for (int p = 0; p < kPlayerCount; ++p) sum += PLAYERS[p].wood + PLAYERS[p].stone + PLAYERS[p].minerals;
        return sum;
    };
    const int64_t before = stocks();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!forest.Tick()) {
            state.SkipWithError("the session stopped ticking");
            break;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    double total = 0;
    for (double v : ms) total += v;
    const double mean = ms.empty() ? 0 : total / ms.size();
    int32_t gathering = 0;
    for (const GAME_OBJECT* o : forest.gatherers()) gathering += o->inUse && o->commandCode == 8 ? 1 : 0;
    state.counters["workers"] = forest.workers();
    // What the run delivered, and how many workers still gather at its end: a tick that does no
    // work would be fast for nothing.
    state.counters["delivered"] = static_cast<double>(stocks() - before);
    state.counters["gathering"] = gathering;
    state.counters["mean_ms"] = mean;
    state.counters["p99_ms"] = Percentile99(ms);
    state.counters["mean_ratio_to_memcpy"] = mean / (kl::bench::FrameMemcpySeconds() * 1e3);
}

// The resource search from the lanes of the forest: each call starts at the next lane crossing
// and names the next worker, so that the stores and store points vary.
void BM_FindResourceToGather(benchmark::State& state) {
    ForestSession& forest = Forest();
    if (!forest.problem().empty() || forest.workers() == 0) {
        state.SkipWithError(forest.problem().empty() ? "no workers" : forest.problem().c_str());
        return;
    }
    std::vector<std::pair<int32_t, int32_t>> starts;
    for (int r = 4; r < kSide - 4; r += 12)
        for (int c = 4; c < kSide - 4; c += 12)
            if (!InClearing(r, c)) starts.emplace_back(r, c);
    std::vector<double> ms;
    size_t next = 0;
    int64_t found = 0;
    uint64_t answers = 0;  // a digest of the cells found: a faster search must find the same
    for (auto _ : state) {
        const auto& [r, c] = starts[next % starts.size()];
        GAME_OBJECT& unit = *forest.gatherers()[next % forest.gatherers().size()];
        ++next;
        int32_t x = r, y = c;
        const auto start = std::chrono::steady_clock::now();
        const bool hit = FindResourceToGather(x, y, false, 16, unit);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        found += hit ? 1 : 0;
        answers = answers * 1000003u + (hit ? uint64_t(x) * 131u + uint64_t(y) + 1u : 0u);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
    double total = 0;
    for (double v : ms) total += v;
    state.counters["mean_ms"] = ms.empty() ? 0 : total / ms.size();
    state.counters["p99_ms"] = Percentile99(ms);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    state.counters["found_share"] = ms.empty() ? 0 : double(found) / ms.size();
    state.counters["answer_digest"] = static_cast<double>(answers % 1000000u);
}

}  // namespace

BENCHMARK(kl::bench::BM_FrameMemcpy);
BENCHMARK(BM_GatherTick)->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindResourceToGather)->Iterations(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
