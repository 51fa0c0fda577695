// The battle scene on the sample map "Battle": 500 units a side (half melee, half ranged) attack-
// move at each other until the defeat rules put one player out. The types and the map are the
// generated sample data (the program folder's "Object" and "Maps/Battle"), copied into a folder of
// their own since loading writes caches beside them.
// Targets: a game tick within 3 ms on average over the 2,000 ticks after the armies meet (p99 and
// max reported), and one automatic-targeting turn of 500 units against 500 seen enemies within 5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_fixture.h"
#include "bench/sample_session.h"
#include "data/object_type.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/targeting.h"
#include "tools/sim/scenes.h"

namespace {

constexpr int32_t kUnitsPerSide = 500;
constexpr int32_t kMeasuredTicks = 2000;

// One session of the battle scene, started afresh for each benchmark.
class BattleSession {
public:
    BattleSession() : session_("battle_bench", {"Battle"}, "Maps/Battle/BATTLE.KLC", "Battle") {
        problem_ = session_.problem();
        if (problem_.empty() && SetUpBattle(kUnitsPerSide) != 2 * kUnitsPerSide)
            problem_ = "the armies were not placed whole";
    }

    const std::string& problem() const { return problem_; }
    bool Tick() { return session_.Tick(); }

    // Ticks until the first unit is hurt or dies; false when that never comes.
    bool RunToContact() {
        for (int32_t tick = 0; tick < 20000; ++tick) {
            if (Hurt()) return true;
            if (!Tick()) return false;
        }
        return false;
    }

private:
    static bool Hurt() {
        const OBJECT_POOL* pool = GetPool(kPoolMain);
        if (pool == nullptr) return false;
        int32_t units[2] = {};
        CountBattleUnits(units);
        if (units[0] < kUnitsPerSide || units[1] < kUnitsPerSide) return true;
        const int32_t end = std::clamp(pool->count, 0, pool->capacity);
        for (int32_t slot = 0; slot < end; ++slot) {
            const GAME_OBJECT& o = (*pool)[slot];
            if (o.inUse && o.type != nullptr && o.type->kind == kObjectUnit && o.owner < 2 && o.hitPoints < o.maxHitPoints)
                return true;
        }
        return false;
    }

    kl::bench::SampleSession session_;
    std::string problem_;
};

struct TIMES {
    double mean = 0, p99 = 0, max = 0;
};

TIMES Summarise(std::vector<double> ms) {
    TIMES t;
    if (ms.empty()) return t;
    double total = 0;
    for (double v : ms) total += v;
    t.mean = total / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    t.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    t.max = ms.back();
    return t;
}

// The 2,000 ticks after contact, one game tick a sample; the whole battle once an iteration.
void BM_BattleTick(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BattleSession battle;
        if (!battle.problem().empty()) {
            state.SkipWithError(battle.problem().c_str());
            return;
        }
        if (!battle.RunToContact()) {
            state.SkipWithError("the armies never met");
            return;
        }
        const int32_t contact = GAME_TICK;
        std::vector<double> ms;
        state.ResumeTiming();
        while (static_cast<int32_t>(ms.size()) < kMeasuredTicks && !BattleOver()) {
            const auto start = std::chrono::steady_clock::now();
            if (!battle.Tick()) break;
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.PauseTiming();
        int32_t units[2] = {};
        CountBattleUnits(units);
        const TIMES t = Summarise(ms);
        state.counters["contact_tick"] = contact;
        state.counters["ticks"] = static_cast<double>(ms.size());
        state.counters["left_0"] = units[0];
        state.counters["left_1"] = units[1];
        state.counters["mean_ms"] = t.mean;
        state.counters["p99_ms"] = t.p99;
        state.counters["max_ms"] = t.max;
        state.counters["mean_ratio_to_memcpy"] = t.mean / (kl::bench::FrameMemcpySeconds() * 1e3);
        state.ResumeTiming();
    }
}

// One automatic-targeting turn: every unit of the first player picks its target among the
// enemies its owner sees, at the moment the armies meet (both still whole), with every enemy
// object put into the first player's seen list.
void BM_TargetingTurn(benchmark::State& state) {
    BattleSession battle;
    if (!battle.problem().empty()) {
        state.SkipWithError(battle.problem().c_str());
        return;
    }
    if (!battle.RunToContact()) {
        state.SkipWithError("the armies never met");
        return;
    }
    std::vector<GAME_OBJECT*> army;
    if (OBJECT_POOL* pool = GetPool(kPoolMain)) {
        const int32_t end = std::clamp(pool->count, 0, pool->capacity);
        for (int32_t slot = 0; slot < end; ++slot) {
            GAME_OBJECT& o = (*pool)[slot];
            if (o.inUse && o.dyingTicks == 0 && o.type != nullptr && o.type->kind == kObjectUnit && o.owner == 0)
                army.push_back(&o);
        }
    }
    // Every enemy seen, as when the armies stand mixed: the search looks at all 500.
    PLAYER_STATE& viewer = PLAYERS[0];
    if (!viewer.visibleLists || viewer.visibleLayerCount < 1) {
        state.SkipWithError("the first player has no seen lists");
        return;
    }
    VISIBLE_LIST& enemies = viewer.visibleLists[0][1];
    if (OBJECT_POOL* pool = GetPool(kPoolMain)) {
        const int32_t end = std::clamp(pool->count, 0, pool->capacity);
        for (int32_t slot = 0; slot < end; ++slot) {
            GAME_OBJECT& o = (*pool)[slot];
            if (o.inUse && o.dyingTicks == 0 && o.type != nullptr && o.owner == 1 && o.layer == 0 &&
                o.playerLinks[0] == nullptr)
                enemies.AddVisibleObject(&o);
        }
    }
    const int32_t seen = enemies.count;
    std::vector<double> ms;
    int64_t found = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (GAME_OBJECT* unit : army) found += ChooseAttackTarget(*unit) != nullptr ? 1 : 0;
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const TIMES t = Summarise(ms);
    state.counters["units"] = static_cast<double>(army.size());
    state.counters["seen_enemies"] = seen;
    state.counters["found_share"] = ms.empty() || army.empty() ? 0 : double(found) / double(ms.size() * army.size());
    state.counters["mean_ms"] = t.mean;
    state.counters["p99_ms"] = t.p99;
    state.counters["max_ms"] = t.max;
}

}  // namespace

BENCHMARK(kl::bench::BM_FrameMemcpy);
BENCHMARK(BM_BattleTick)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TargetingTurn)->Iterations(50)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
