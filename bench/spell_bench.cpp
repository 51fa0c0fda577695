// Casting by itself at scale: 2,000 units of two players on a 128 x 128 map, 50 of them casters in
// danger (struck below 70 % of their hit points, timer limit 0), so that every caster picks a
// spell and a target on every tick. Targets: AutoCastSpells of the 50 casters within 1 ms a tick;
// ChooseSpellTarget of an area spell over 250 scored candidates reported; the five-tick statistics
// pass (UpdatePlayerStatistics) over 4,000 objects within 0.5 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "data/game_tables.h"
#include "data/object_type.h"
#include "engine/base/random.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/player_statistics.h"
#include "sim/spells.h"
#include "sim/tool_use.h"

namespace {

constexpr int kSide = 128;
constexpr int kUnits = 2000;
constexpr int kCasters = 50;
enum : uint16_t { kCaster, kSoldier, kFlyer, kTypeCount };

struct SpellScene {
    SpellScene() : map(kSide, kSide) {
        InitCommandInfoTable(nullptr);
        InstallSpells();
        types.types.resize(kTypeCount);
        types.typeCount = kTypeCount;
        for (OBJECT_TYPE& t : types.types) {
            t.kind = kObjectUnit;
            t.maxLife.Fill(100);
            t.actionSlots[kSlotMove] = 1;
            t.costWood = 10;
            t.optB5.Fill(1);
        }
        OBJECT_TYPE& caster = types.types[kCaster];
        caster.markB28 = 1;
        caster.radius.Fill(6);
        for (int code : {42, 43, 44, 47, 49}) {
            TYPE_COMMAND item;
            item.commandCode = static_cast<uint8_t>(code);
            caster.commands.push_back(item);
        }
        types.types[kSoldier].hasAttack = 1;
        types.types[kFlyer].moveClass = 8;
        types.types[kSoldier].actionSlots[kSlotEnemyConversion] = 2;
        saved_map = LoadedMaps[0];
        LoadedMaps[0] = &map;
        LoadedMapCount = 1;
        for (PLAYER_STATE& p : PLAYERS) p.allied.fill(0);
        CreateObjectPools(true);
        RANDOM_STATE = 777;
        OBJECT_POOL& pool = *GetPool(kPoolMain);
        for (int i = 0; i < kUnits; ++i) {
            const bool is_caster = i % (kUnits / kCasters) == 0;
            const uint16_t type = is_caster ? kCaster : i % 5 == 0 ? kFlyer : kSoldier;
            const int16_t x = static_cast<int16_t>((i * 37) % kSide), y = static_cast<int16_t>((i * 53 / 7) % kSide);
            GAME_OBJECT* o = AddObjectToPool(pool, types, x, y, type, static_cast<uint8_t>(i % 2), 0, false);
            if (o == nullptr) continue;
            o->cellX = x;
            o->cellY = y;
            o->root = o;
            o->hitPoints = 100;
            o->maxHitPoints = 100;
            o->magic = static_cast<uint16_t>(i % 40);
            o->queue = std::make_unique<QUEUED_COMMAND[]>(kObjectQueueCapacity);
            o->playerLinks.fill(o);
            if (is_caster) {
                o->hitPoints = 50;
                casters.push_back(o);
            } else {
                units.push_back(o);
            }
        }
    }
    ~SpellScene() {
        FreeObjectPools();
        LoadedMaps[0] = saved_map;
    }
    // Struck this tick; the marks of earlier casts are forgotten so that each tick finds targets.
    void NextTick() {
        for (GAME_OBJECT* u : units) u->allySpell = u->enemySpell = nullptr;
        for (GAME_OBJECT* c : casters) c->hitLinks[1] = units.front();
    }

    OBJECT_TYPE_LIST types;
    MapGrid map;
    MapGrid* saved_map = nullptr;
    std::vector<GAME_OBJECT*> casters, units;
};

void BM_AutoCastEndangered(benchmark::State& state) {
    SpellScene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.NextTick();
        state.ResumeTiming();
        for (GAME_OBJECT* c : scene.casters) AutoCastSpells(*c);
    }
    state.SetItemsProcessed(state.iterations() * kCasters);
    int casting = 0;
    for (const GAME_OBJECT* c : scene.casters) casting += SpellOfCommand(c->GetCurrentCommand().code) != nullptr;
    state.counters["casting"] = casting;  // casters whose last tick gave them a spell
}
BENCHMARK(BM_AutoCastEndangered)->Unit(benchmark::kMicrosecond);

void BM_ChooseAreaTarget250(benchmark::State& state) {
    SpellScene scene;
    SpellCandidates.scoredCount = 0;
    for (GAME_OBJECT* u : scene.units) {
        if (SpellCandidates.scoredCount == kMaxScoredSpellCandidates) break;
        SpellCandidates.scored[SpellCandidates.scoredCount++] = {u->magic + 1, u};
    }
    for (auto _ : state) benchmark::DoNotOptimize(ChooseSpellTarget(SpellTakeMagic));
}
BENCHMARK(BM_ChooseAreaTarget250)->Unit(benchmark::kMicrosecond);

// The statistics pass over 4,000 objects of two players: 3,000 units in the attack, magic and
// invisibility lists, 1,000 complete buildings in the store, producer and dwelling lists.
void BM_UpdatePlayerStatistics4000(benchmark::State& state) {
    enum : uint16_t { kFighter, kHall, kStatTypes };
    InstallPropertyHandlers();
    OBJECT_TYPE_LIST types;
    types.types.resize(kStatTypes);
    types.typeCount = kStatTypes;
    OBJECT_TYPE& fighter = types.types[kFighter];
    fighter.kind = kObjectUnit;
    fighter.maxLife.Fill(100);
    fighter.tickHandlers = {14, 15, 16, 17};
    fighter.optB5.Fill(1);
    fighter.optB6.Fill(3);
    OBJECT_TYPE& hall = types.types[kHall];
    hall.kind = kObjectBuilding;
    hall.maxLife.Fill(400);
    hall.tickHandlers = {0, 7, 11};
    hall.optA14 = 5;
    hall.optA15 = 6;
    for (PLAYER_STATE& p : PLAYERS) ClearPlayerState(p);
    CreateObjectPools(true);
    OBJECT_POOL& pool = *GetPool(kPoolMain);
    for (int i = 0; i < 4000; ++i) {
        const uint16_t type = i % 4 == 3 ? kHall : kFighter;
        const int16_t x = static_cast<int16_t>(i % 120), y = static_cast<int16_t>(i / 120 * 3 % 120);
        GAME_OBJECT* o = AddObjectToPool(pool, types, x, y, type, static_cast<uint8_t>(i % 2), 0, false);
        if (o == nullptr) continue;
        o->root = o;
        o->hitPoints = o->maxHitPoints = o->builtPoints = type == kHall ? 400 : 100;
        o->magic = static_cast<uint16_t>(i % 50);
    }
    for (auto _ : state) UpdatePlayerStatistics();
    state.counters["objects"] = pool.count;
    state.counters["units_0"] = PLAYERS[0].unitCount;
    FreeObjectPools();
    for (PLAYER_STATE& p : PLAYERS) ClearPlayerState(p);
}
BENCHMARK(BM_UpdatePlayerStatistics4000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
