// The computer players on the four-player sample map "Bench256x4" (four Intellects of some 300
// objects each): one player's think round as the game step makes it (BeginRound, the unit
// update's turn for each of the player's objects, Think), the take-over of the start objects
// inside StartSession, and writing and reading the four Intellects beside SaveGame and
// LoadGame. The reference W is a plain walk of a 4,000-slot pool measured in the same run.
// Targets: a round within 15 W on the mean and 70 W at the 99th percentile; the take-over
// within 10 % of StartSession; the four Intellects within 10 % of a save plus a load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ai/ai_timing.h"
#include "ai/intellect.h"
#include "ai/unit_traits.h"
#include "bench/sample_session.h"
#include "data/object_type.h"
#include "engine/base/byte_io.h"
#include "sim/object_pool.h"
#include "sim/object_update.h"
#include "sim/player_state.h"
#include "sim/saved_game.h"
#include "sim/session.h"
#include "sim/session_players.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kPlayers = 4;
constexpr int32_t kWarmUpTicks = 400;
constexpr int32_t kPoolSlots = 4000;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// W: what a tick pass decides per slot of a 4,000-slot pool of live objects, without the step.
double PlainWalkSeconds() {
    OBJECT_TYPE_LIST types;
    types.types.resize(1);
    types.typeCount = 1;
    types.types[0].kind = kObjectUnit;
    OBJECT_POOL pool(kPoolSlots);
    for (int32_t i = 0; i < kPoolSlots; ++i) AddObjectToPool(pool, types, 0, 0, 0, 0, 0, false);
    std::vector<double> batches;
    int32_t last = 0;
    for (int batch = 0; batch < 9; ++batch) {
        const auto start = Clock::now();
        for (int i = 0; i < 100; ++i) {
            for (int32_t slot = 0; slot < pool.count; ++slot) {
                const GAME_OBJECT& object = pool[slot];
                if (!object.inUse || object.dyingTicks != 0) continue;
                last = slot;
            }
            benchmark::DoNotOptimize(last);
        }
        batches.push_back(Seconds(start) / 100);
    }
    std::nth_element(batches.begin(), batches.begin() + 4, batches.end());
    return batches[4];
}

// The session with four computer players, started with the take-over timed.
class AiSession {
public:
    AiSession()
        : session_("ai_bench", {"Bench256x4"}, "Maps/Bench256x4/Bench256x4.klc", "Bench256x4", nullptr, false) {
        problem_ = session_.problem();
        if (!problem_.empty()) return;
        kl::ai::InstallComputerPlayers();
        GetSessionPlayerHooks().computerPlayer = [](int p) { return p < kPlayers; };
        kl::ai::AiTiming = kl::ai::AI_TIMING{};
        kl::ai::AiTiming.enabled = true;
        const kl::ai::AiClockRate rate;
        const auto start = Clock::now();
        const bool started = session_.Start();
        startSeconds_ = Seconds(start);
        takeOverSeconds_ = static_cast<double>(kl::ai::AiTiming.counts) / rate.CountsPerSecond();
        kl::ai::AiTiming.enabled = false;
        if (!started) {
            problem_ = session_.problem();
            return;
        }
        for (int p = 0; p < kPlayers; ++p)
            if (kl::ai::IntellectOf(p) == nullptr) problem_ = "a player has no computer player";
        for (int32_t tick = 0; tick < kWarmUpTicks && problem_.empty(); ++tick)
            if (!session_.Tick()) problem_ = "the session ended";
        path_ = session_.folder() + "bench.kls";
    }
    ~AiSession() {
        session_.Stop();
        kl::ai::RemoveComputerPlayers();
        GetSessionPlayerHooks().computerPlayer = nullptr;
    }

    const std::string& problem() const { return problem_; }
    double startSeconds() const { return startSeconds_; }
    double takeOverSeconds() const { return takeOverSeconds_; }
    const std::string& path() const { return path_; }
    bool Tick() { return session_.Tick(); }

private:
    kl::bench::SampleSession session_;
    std::string problem_, path_;
    double startSeconds_ = 0, takeOverSeconds_ = 0;
};

AiSession& Session() {
    static AiSession session;
    return session;
}

bool Ready(benchmark::State& state) {
    if (!Session().problem().empty()) {
        state.SkipWithError(Session().problem().c_str());
        return false;
    }
    return true;
}

// One round of the player as the step makes it: BeginRound, the unit update's turn for each of
// the player's objects, Think.
void Round(int player) {
    ::Intellect* ai = PLAYER_AI[player].get();
    ai->BeginRound();
    OBJECT_UPDATE_HOOKS& hooks = GetObjectUpdateHooks();
    OBJECT_POOL& pool = *GetPool(kPoolMain);
    for (int32_t slot = 0; slot < pool.count; ++slot) {
        GAME_OBJECT& o = pool[slot];
        if (o.inUse && o.dyingTicks == 0 && o.owner == player) hooks.computerPlayerTurn(o);
    }
    ai->Think();
}

void BM_ThinkRound(benchmark::State& state) {
    if (!Ready(state)) return;
    const double w = PlainWalkSeconds();
    std::vector<double> rounds;
    int player = 0;
    const kl::ai::AiClockRate rate;
    for (auto _ : state) {
        // A few ticks between the rounds, so that the units act on what the rounds ordered.
        state.PauseTiming();
        for (int i = 0; i < 4; ++i)
            if (!Session().Tick()) {
                state.SkipWithError("the session ended");
                return;
            }
        state.ResumeTiming();
        // Only the computer player's calls: the walk of the pool that reaches its objects is
        // the unit update's.
        kl::ai::AiTiming.enabled = true;
        const uint64_t before = kl::ai::AiTiming.counts;
        Round(player);
        rounds.push_back(static_cast<double>(kl::ai::AiTiming.counts - before));
        kl::ai::AiTiming.enabled = false;
        player = (player + 1) % kPlayers;
    }
    const double per_second = rate.CountsPerSecond();
    for (double& r : rounds) r /= per_second;
    std::sort(rounds.begin(), rounds.end());
    double total = 0;
    for (double r : rounds) total += r;
    const double mean = total / static_cast<double>(rounds.size());
    const double p99 = rounds[std::min(rounds.size() - 1, rounds.size() * 99 / 100)];
    state.counters["walk_us"] = w * 1e6;
    state.counters["round_us"] = mean * 1e6;
    state.counters["round_p99_us"] = p99 * 1e6;
    state.counters["round_mean_w"] = mean / w;
    state.counters["round_p99_w"] = p99 / w;
}
BENCHMARK(BM_ThinkRound)->Iterations(400)->Unit(benchmark::kMicrosecond);

void BM_StartTakeOver(benchmark::State& state) {
    if (!Ready(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(Session().takeOverSeconds());
    state.counters["start_ms"] = Session().startSeconds() * 1e3;
    state.counters["takeover_ms"] = Session().takeOverSeconds() * 1e3;
    state.counters["takeover_share"] = Session().takeOverSeconds() / Session().startSeconds();
}
BENCHMARK(BM_StartTakeOver)->Iterations(1);

// The four records written and read back into new Intellects (their making included) beside a
// save and a load of the whole game.
void BM_SaveAndLoad(benchmark::State& state) {
    if (!Ready(state)) return;
    const String path(Session().path().c_str());
    double games = 0, intellects = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (!SaveGame(path)) {
            state.SkipWithError("the game was not saved");
            return;
        }
        if (!LoadGame(path)) {
            state.SkipWithError("the game did not load");
            return;
        }
        games += Seconds(start);
        start = Clock::now();
        kl::ByteWriter out;
        for (int p = 0; p < kPlayers; ++p) kl::ai::IntellectOf(p)->Write(out);
        kl::ByteReader in(out.bytes());
        for (int p = 0; p < kPlayers; ++p) {
            kl::ai::Intellect copy(p);
            if (!copy.Read(in)) {
                state.SkipWithError("an Intellect did not read back");
                return;
            }
        }
        intellects += Seconds(start);
        bytes = static_cast<int64_t>(out.size());
    }
    state.counters["game_ms"] = games / static_cast<double>(state.iterations()) * 1e3;
    state.counters["intellects_ms"] = intellects / static_cast<double>(state.iterations()) * 1e3;
    state.counters["intellects_share"] = intellects / games;
    state.counters["intellect_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveAndLoad)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
