// The law second on the benchmark map "Bench256" (two bases of 500 units): a mission of 50 laws
// over 20 triggers (the timers, the user variables, the four stocks, "Team" and eleven per-type
// triggers, some inside a location) that are tested every second and never fire, so that every
// second costs the same. Reference: the mean game tick of the same session in the same run.
// Target: one law second at most 2% of a tick; reported as law_second_ratio_to_tick, and as
// per_tick_ratio with its cost spread over the 24 ticks of the second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_fixture.h"
#include "bench/sample_session.h"
#include "data/game_mission.h"
#include "data/law.h"
#include "data/law_run.h"
#include "engine/base/cp1251.h"
#include "sim/session_mission.h"

namespace {

using kl::bench::BM_FrameMemcpy;
BENCHMARK(BM_FrameMemcpy);

constexpr int kLaws = 50;
constexpr int32_t kWarmTicks = 48;
constexpr int32_t kMeasuredTicks = 480;

LAW_OPERAND Operand(const char* trigger, int32_t player, const char* location = "Everywhere") {
    LAW_OPERAND o;
    o.kind = kOperandTrigger;
    o.triggerName = trigger;
    o.player = player;
    o.location = location;
    return o;
}

LAW_OPERAND Number(int32_t n) {
    LAW_OPERAND o;
    o.kind = kOperandNumber;
    o.number = n;
    return o;
}

// Law i reads trigger i mod 20 (for player i mod 2, every other counted trigger inside the location
// round the west base) against a number it never reaches, with a victory it never runs; every
// fifth law has a second condition that always holds first.
void ReplaceLaws(GameMission& mission) {
    static const char* const triggers[] = {
        "System Timer", "User Timer", "User Timer back", "User Timer2 back", "User1", "User2", "User3", "User4",
        "User5", "Minerals", "Stones", "Wood", "Energy", "Team",
        "Работник"_cp, "Мечник"_cp, "Лучник"_cp, "Цитадель"_cp, "Страж"_cp, "Собиратель"_cp};
    static_assert(sizeof(triggers) / sizeof(triggers[0]) == 20);
    MISSION_LOCATION& base = mission.locations[0];
    InitMissionLocation(base);
    base.name = "West";
    base.worldName = mission.worlds[0] ? mission.worlds[0]->name : String();
    base.x0 = 16 * 80, base.x1 = 16 * 120, base.y0 = -400, base.y1 = 400;
    mission.locationCount = 1;
    for (int i = 0; i < kLaws; ++i) {
        auto law = std::make_unique<LAW_RECORD>();
        InitLaw(*law);
        int c = 0;
        if (i % 5 == 0) {
            law->conditions[c].comparison = 5;
            law->conditions[c].a = Operand("System Timer", 0);
            law->conditions[c++].b = Number(0);
        }
        const int t = i % 20;
        law->conditions[c].comparison = 4;  // greater: never
        law->conditions[c].a = Operand(triggers[t], i % 2, t >= 13 && i % 4 < 2 ? "West" : "Everywhere");
        law->conditions[c++].b = Number(1000000);
        law->conditionCount = c;
        law->actionCount = 1;
        law->actions[0].code = 160;
        law->actions[0].operands[0] = Operand("Team", 0);
        mission.laws[i] = std::move(law);
    }
    mission.lawCount = kLaws;
}

void BM_LawSecondOnBench256(benchmark::State& state) {
    kl::bench::SampleSession session("law_second_bench", {"Bench256"}, "Maps/Bench256/BENCH256.KLC", "Bench256");
    if (!session.problem().empty() || !CURRENT_MISSION) {
        state.SkipWithError(session.problem().empty() ? "no mission" : session.problem().c_str());
        return;
    }
    ReplaceLaws(*CURRENT_MISSION);
    for (int32_t i = 0; i < kWarmTicks; ++i) session.Tick();
    // The reference: game ticks of this session, law seconds included.
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kMeasuredTicks; ++i) session.Tick();
    const double tick_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kMeasuredTicks;
    for (auto _ : state) RunLaws();
    // Nothing fired: every law is still waiting.
    int waiting = 0;
    for (int i = 0; i < kLaws; ++i) waiting += CURRENT_MISSION->laws[i] && CURRENT_MISSION->laws[i]->mode == 0;
    if (waiting != kLaws) state.SkipWithError("a law fired");
    state.counters["tick_us"] = tick_seconds * 1e6;
    state.counters["law_second_us"] = benchmark::Counter(1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
    state.counters["law_second_ratio_to_tick"] =
        benchmark::Counter(tick_seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["per_tick_ratio"] = benchmark::Counter(
        tick_seconds * 24, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LawSecondOnBench256)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
