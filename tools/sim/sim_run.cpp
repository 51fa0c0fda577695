// The headless driver: loads the sample data and a map, runs a session for a number of game
// ticks with scripted orders on a manual clock (17 ms a frame, no display), and prints the
// state hash of every tick, or with --bench how fast the ticks ran; with --census it ends with
// what the object pools hold, and with --players it prints the nine player records after loading
// and at the end. Order lines can give objects commands as the local player's interface does
// or as IssueCommand takes them, and --queue prints one object's queue every tick. --trace and
// --anim-trace print one object's driver and animation state every tick (with a summary line at
// the end); --bench move orders every unit across the map first and times the ticks of the march,
// --bench mixed fills the map to a full session first (marching and idle units, producing
// buildings, passive objects) and times its ticks. --orders gather sends every worker to the
// nearest tree at tick 1, and --print stocks:N prints the playing players' stocks every N ticks.
// --scene battle sets two armies against each other and runs until one player is out (--print
// units:N counts them); --scene spells sets casters with fighters against each other.
// --trace stream puts the game's command stream in (else orders run at once), so that orders
// are recorded and run at the turn boundary as in a game, and prints every record the turns
// execute; chat lines and status texts are printed too. --record DIR keeps the session's
// command history in the data folder DIR, and --replay DIR plays it back from there;
// --hash-every K prints every K-th tick line only.
// --replay-save DIR replays and, at the end of the recorded turns, saves "Save/debug.kls" and
// records on into the same history; --frame-history keeps the frame history ("input.log") beside
// the command history. --demo DIR plays the data folder's demo ("Demo/demo.hsr" and
// "Demo/demo.inp") as the game's demo menu item does. Order lines given to a replay are the
// player's: the game drops them while recorded orders remain.
// --runs N runs the whole session N times in one process, each after a line "run K" and each
// started while the one before still runs. --trace laws prints every action of every law that
// fires and what it left (tools/sim/law_trace.h).
// --ai LIST gives exactly the listed players computer players: the lobby's slots say so as a
// lobby writes them (state 0 for the listed, 1 for the others, with the map's alliances), and a
// history keeps them, so a replay makes the same ones; without --ai nobody gets one. Loaded
// games bring their own. --print ai:K prints each computer player's bases, groups, commands
// and units every K ticks; --check ai checks the bookkeeping of every think round.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "data/object_derived.h"
#include "data/object_type.h"
#include "data/error_log.h"
#include "data/game_config.h"
#include "data/game_tables.h"
#include "engine/base/cp1251.h"
#include "engine/base/random.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_windows.h"
#include "engine/platform/tick_clock.h"
#include "map/game_resources.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/command_history.h"
#include "sim/command_stream.h"
#include "sim/game_speed.h"
#include "sim/game_step.h"
#include "sim/animation.h"
#include "sim/object_create.h"
#include "sim/object_visibility.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/saved_game.h"
#include "sim/session.h"
#include "sim/session_players.h"
#include "sim/spells.h"
#include "sim/session_messages.h"
#include "sim/state_hash.h"
#include "sim/type_database_hooks.h"
#include "sim/tool_use.h"
#include "sim/type_flags.h"
#include "tools/sim/law_trace.h"
#include "tools/sim/scenes.h"
#include "tools/sim/skirmish.h"
#include "ai/ai_timing.h"
#include "ai/intellect.h"
#include "ai/unit_traits.h"
#include "sim/command_history.h"
#include "sim/session_players.h"

namespace {

constexpr int32_t kSpellSceneCasters = 10;  // a side, each beside a fighter

constexpr uint32_t kFrameMs = 17;
constexpr int32_t kDemoGameMode = 5;
constexpr int32_t kDemoGameSpeed = 4;  // the demo always runs at the highest speed
// A script that pauses for good would otherwise run for ever.
constexpr int64_t kMaxFramesPerTick = 100000;

struct Options {
    std::string data;
    std::string map;
    std::string campaign;
    std::string mission;
    int32_t ticks = 0;
    int32_t speed = 2;
    bool split = true;
    bool seeded = false;
    uint32_t seed = 0;
    std::string orders;
    bool skirmish = false;  // --orders skirmish: the built-in script of tools/sim/skirmish.h
    std::vector<std::string> settings;
    std::vector<std::string> typeLives;  // --type-life NAME=V: the type's hit points made V
    bool bench = false;
    bool benchMove = false;   // --bench move: every unit of the map marches across it
    bool benchMixed = false;  // --bench mixed: a full session, part of it marching
    bool census = false;
    bool players = false;
    bool showQueue = false;
    int32_t queuePool = 0;
    int32_t queueSlot = 0;
    bool trace = false;
    bool traceStream = false;  // --trace stream
    int32_t tracePool = 0;
    int32_t traceSlot = 0;
    bool animTrace = false;
    int32_t animTracePool = 0;
    int32_t animTraceSlot = 0;
    int32_t stocksEvery = 0;  // --print stocks:N; 0 prints none
    int32_t unitsEvery = 0;   // --print units:N; 0 prints none
    bool battle = false;      // --scene battle
    bool spellScene = false;  // --scene spells: ten casters and ten fighters a side
    bool traceCasts = false;  // --trace casts
    bool traceLaws = false;   // --trace laws
    int32_t history = 0;      // --record DIR: 1, --replay DIR: 2, --replay-save DIR: 3 (the data folder DIR)
    bool frameHistory = false;  // --frame-history
    bool demo = false;        // --demo DIR: a replay as the demo menu item starts it
    int32_t hashEvery = 1;    // --hash-every K: the tick lines of every K-th tick
    int32_t saveAt = -1;      // --save-at T FILE
    std::string saveFile;
    std::string loadFile;     // --load FILE
    // --restore R:S:C: what a load leaves of the random state, the draw sum and STATS_COUNTDOWN
    // is set to the values a save printed, so that the loaded game plays on as the saved one.
    bool restore = false;
    uint32_t restoreRandom = 0, restoreSum = 0;
    int32_t restoreStats = 0;
    int32_t reloadAt = -1;    // --reload-at T FILE: saved at T and loaded into a new session
    std::string reloadFile;
    bool hashSave = false;    // --hash save: each tick line ends with the digest of a save
    int32_t runs = 1;         // --runs N: the whole session N times in this process
    int32_t battleUnits = 500;  // --units N: each side's army
    std::vector<int32_t> aiPlayers;  // --ai LIST: the players with a computer player
    int32_t aiEvery = 0;      // --print ai:K; 0 prints none
    bool checkAi = false;     // --check ai
    bool help = false;
};

// An object by pool and slot, as "P:S" names it.
struct ObjectRef {
    int32_t pool = -1;
    int32_t slot = -1;
};

// One scripted order: at the first frame on which GAME_TICK equals `tick`, or `frame` frames
// later while the tick is held (a pause or a slow game speed).
struct Order {
    int32_t tick = 0;
    int32_t frame = 0;
    std::string verb;  // speed, pause, lawpause, request, order, issue, gather, chat, gamespeed, diplomacy
    int32_t value = 0;
    std::string path;
    // order and issue: the object, the command code and its target (a cell, or an object when
    // target.pool is not -1).
    ObjectRef object;
    int32_t code = 0;
    int32_t x = -1, y = -1;
    ObjectRef target;
    bool shift = false;   // order: queued behind the others
    int32_t mode = 0;     // issue
    int32_t origin = 0;   // issue
    int32_t type = -1;    // issue: the type a build or production names, -1 none
    std::string text;     // chat: the text in UTF-8
};

// Scripts the driver knows by name. "gather": every worker goes gathering at tick 1.
const std::map<std::string, std::string>& BuiltInScripts() {
    static const std::map<std::string, std::string> scripts = {{"gather", "1 gather\n"}};
    return scripts;
}

constexpr const char* kSynopsis =
    "usage: sim_run --data DIR --map NAME|FILE --ticks N [options]\n"
    "       sim_run --replay DIR --ticks N [options]\n";

// What every option does; --help prints it.
constexpr const char* kOptions = R"(Runs a game session headless and prints a line a tick:
  tick T frame F seconds S sum D hash H

The session
  --data DIR              the program folder whose data is played (Maps, Object, game.cfg)
  --map NAME|FILE         a map or campaign of DIR's Maps by its name or its folder's name
                          ("Four Corners" or "FourCorners"), or a campaign file
  --campaign C --mission M  the campaign and the mission played of a campaign file
  --ticks N               plays until game tick N
  --speed S               the game speed (2)
  --seed S                the generator's state at the start
  --path split|inline     the game frame with its steps apart or inline (split)
  --set KEY=VALUE         a setting of game.cfg, KEY as the file names it
  --type-life NAME=V      gives the type NAME V hit points, so that a replay with changed data
                          goes out of step
  --runs N                the whole session N times in one process, each started while the
                          one before still runs

Orders
  --orders FILE           order lines ("#" starts a comment):
                            TICK speed|pause|lawpause|request VALUE [PATH]
                            TICK order P:S CODE (cell X Y | object P:S) [shift]
                                a player's order for the object in slot S of pool P
                            TICK issue P:S MODE ORIGIN CODE (cell X Y | object P:S) [type T]
                            TICK gather    every worker goes to the nearest tree
                            TICK chat TEXT, TICK gamespeed S, TICK diplomacy P A
                                session messages, sent with --trace stream
                          a line "TICK+F ..." is given F frames into a held tick
  --orders gather         every worker gathers from tick 1
  --orders skirmish       plays both sides of "Duel": they gather, produce and attack every two
                          game minutes

Scenes
  --scene battle          with --map Battle: N units a side (--units N, 500) in front of the two
                          buildings, sent at each other until one player is out
  --scene spells          ten casters and ten fighters a side against each other

What is printed
  --census                the objects by pool, at the end
  --players               the player records, at the start and the end
  --print stocks:N        the players' stocks every N ticks
  --print units:N         each side's units every N ticks
  --hash-every K          every K-th tick line only
  --queue P:S             that object's queue each tick
  --trace P:S             its command, action, waits and cell each tick
  --anim-trace P:S        its animation, frame, sprite, strikes, launches and cell switches
  --trace casts           every cast
  --trace stream          the orders go through the lock-step command stream; prints every
                          record a turn executes
  --trace laws            each action of every law that fires: "law tick T mission "M" law L
                          action C" and what it left (a trigger's value, the players' states,
                          the selection, ...)

Histories and saved games
  --record DIR            records the session into the data folder DIR ("keyboard.log")
  --replay DIR            replays it from there; stops with "replay out of step at tick T"
                          and a "debug.log" record when it goes another way
                          (recorded and replayed sessions take their players from the
                          lobby's slots, filled from the map and kept in the history, as the
                          game's do, so histories of both programs replay in both)
  --replay-save DIR       also saves "Save/debug.kls" at the end of the recorded turns and
                          records on into the same history
  --frame-history         keeps the frame history "input.log" beside the command history
  --demo DIR              plays DIR's demo "Demo/demo.hsr" and "Demo/demo.inp" (the build
                          records it with the skirmish)
  --save-at T FILE        saves the game at tick T and prints "saved tick T restore R:S:C"
                          (the random state, the draw sum and the statistics countdown, which
                          no save holds)
  --load FILE             starts from a saved game (the orders below its tick are dropped)
  --restore R:S:C         puts those three back after the load, so that the loaded game plays
                          on tick for tick as the saved one
  --reload-at T FILE      both in one process: saved at T, loaded into a new session
  --hash save             adds to each tick line the digest of a save made there

Computer players
  --ai LIST               computer players for exactly the listed players ("0,1"), none
                          without it; a recording's lobby slots keep them (the listed taken
                          by the computer, the others local, each with the map's alliance),
                          so its replay needs no --ai; a loaded game brings its own
  --print ai:K            every K ticks a line per computer player:
                            T ai P bases B groups G commands C units U placed N
  --check ai              checks the bookkeeping of every think round; a failure prints
                          "ai check failed tick T player P: ..." and exits with 3

Benchmarks
  --bench                 ticks a second and tick times instead of the tick lines
                          (with computer players also "ai mean_ms M share S round_p99_ms P
                          round_max_ms X", their time of a tick and of a think round)
  --bench move            the same while every unit of "Bench256" marches across the map
  --bench mixed           a full session, part of its units marching

  --help                  this text

For example
  printf '1 order 0:2 2 cell 26 32\n' > walk.txt
  sim_run --data build/GameKL --map Duel --ticks 600 --orders walk.txt --trace 0:2
walks a worker round the wall of trees.
)";

void Usage() { std::fprintf(stderr, "%ssim_run --help describes the options.\n", kSynopsis); }

bool ParseInt(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

bool ParseObjectRef(const std::string& text, ObjectRef& out) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    int64_t pool = 0, slot = 0;
    if (!ParseInt(text.substr(0, colon), 0, kPoolCount - 1, pool) || !ParseInt(text.substr(colon + 1), 0, INT32_MAX, slot))
        return false;
    out.pool = static_cast<int32_t>(pool);
    out.slot = static_cast<int32_t>(slot);
    return true;
}

// "0,1,3": distinct players 0-7.
bool ParsePlayerList(const std::string& text, std::vector<int32_t>& players) {
    players.clear();
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        int64_t p = 0;
        if (!ParseInt(item, 0, kPlayerCount - 1, p)) return false;
        if (std::find(players.begin(), players.end(), p) != players.end()) return false;
        players.push_back(static_cast<int32_t>(p));
    }
    return !players.empty();
}

// "R:S:C", as the line of a save prints them.
bool ParseRestore(const std::string& text, Options& o) {
    const size_t first = text.find(':');
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    int64_t random = 0, sum = 0, stats = 0;
    if (second == std::string::npos || !ParseInt(text.substr(0, first), 0, UINT32_MAX, random) ||
        !ParseInt(text.substr(first + 1, second - first - 1), 0, UINT32_MAX, sum) ||
        !ParseInt(text.substr(second + 1), INT32_MIN, INT32_MAX, stats))
        return false;
    o.restoreRandom = static_cast<uint32_t>(random);
    o.restoreSum = static_cast<uint32_t>(sum);
    o.restoreStats = static_cast<int32_t>(stats);
    return true;
}

bool ParseOptions(int argc, char** argv, Options& o) {
    static const std::set<std::string> kValued = {
        "--data", "--record",  "--replay", "--replay-save", "--demo",  "--hash-every", "--save-at",
        "--load", "--runs",    "--hash",   "--map",         "--campaign", "--mission", "--ticks",
        "--speed", "--path",   "--seed",   "--orders",      "--queue",  "--trace",     "--anim-trace",
        "--print", "--scene",  "--units",  "--set",         "--type-life", "--restore", "--reload-at",
        "--ai",    "--check"};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        int64_t n = 0;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--bench") {
            o.bench = true;
            if (i + 1 < argc && std::string(argv[i + 1]) == "move") {
                o.benchMove = true;
                ++i;
            } else if (i + 1 < argc && std::string(argv[i + 1]) == "mixed") {
                o.benchMixed = true;
                ++i;
            }
        } else if (arg == "--census") {
            o.census = true;
        } else if (arg == "--players") {
            o.players = true;
        } else if (arg == "--frame-history") {
            o.frameHistory = true;
        } else if (!kValued.contains(arg)) {
            std::fprintf(stderr, "sim_run: unknown option %s\n", arg.c_str());
            return false;
        } else if (!value(v)) {
            std::fprintf(stderr, "sim_run: %s needs a value\n", arg.c_str());
            return false;
        } else if (arg == "--data") {
            o.data = v;
        } else if (arg == "--record" || arg == "--replay" || arg == "--replay-save" || arg == "--demo") {
            o.data = v;
            o.history = arg == "--record" ? 1 : arg == "--replay-save" ? 3 : 2;
            o.demo = arg == "--demo";
        } else if (arg == "--hash-every" && ParseInt(v, 1, INT32_MAX, n)) {
            o.hashEvery = static_cast<int32_t>(n);
        } else if (arg == "--save-at" && ParseInt(v, 0, INT32_MAX, n) && value(o.saveFile)) {
            o.saveAt = static_cast<int32_t>(n);
        } else if (arg == "--load") {
            o.loadFile = v;
        } else if (arg == "--restore" && ParseRestore(v, o)) {
            o.restore = true;
        } else if (arg == "--reload-at" && ParseInt(v, 1, INT32_MAX, n) && value(o.reloadFile)) {
            o.reloadAt = static_cast<int32_t>(n);
        } else if (arg == "--runs" && ParseInt(v, 1, 100, n)) {
            o.runs = static_cast<int32_t>(n);
        } else if (arg == "--hash" && v == "save") {
            o.hashSave = true;
        } else if (arg == "--map") {
            o.map = v;
        } else if (arg == "--campaign") {
            o.campaign = v;
        } else if (arg == "--mission") {
            o.mission = v;
        } else if (arg == "--ticks" && ParseInt(v, 0, 100000000, n)) {
            o.ticks = static_cast<int32_t>(n);
        } else if (arg == "--speed" && ParseInt(v, -1000, 1000, n)) {
            o.speed = static_cast<int32_t>(n);
        } else if (arg == "--path" && (v == "split" || v == "inline")) {
            o.split = v == "split";
        } else if (arg == "--seed" && ParseInt(v, 0, UINT32_MAX, n)) {
            o.seeded = true;
            o.seed = static_cast<uint32_t>(n);
        } else if (arg == "--orders" && v == "skirmish") {
            o.skirmish = true;
        } else if (arg == "--orders") {
            o.orders = v;
        } else if (ObjectRef ref; arg == "--queue" && ParseObjectRef(v, ref)) {
            o.showQueue = true;
            o.queuePool = ref.pool;
            o.queueSlot = ref.slot;
        } else if (arg == "--trace" && v == "casts") {
            o.traceCasts = true;
        } else if (arg == "--trace" && v == "stream") {
            o.traceStream = true;
        } else if (arg == "--trace" && v == "laws") {
            o.traceLaws = true;
        } else if (ObjectRef ref; arg == "--trace" && ParseObjectRef(v, ref)) {
            o.trace = true;
            o.tracePool = ref.pool;
            o.traceSlot = ref.slot;
        } else if (ObjectRef ref; arg == "--anim-trace" && ParseObjectRef(v, ref)) {
            o.animTrace = true;
            o.animTracePool = ref.pool;
            o.animTraceSlot = ref.slot;
        } else if (arg == "--print" && v.rfind("stocks:", 0) == 0 && ParseInt(v.substr(7), 1, INT32_MAX, n)) {
            o.stocksEvery = static_cast<int32_t>(n);
        } else if (arg == "--print" && v.rfind("units:", 0) == 0 && ParseInt(v.substr(6), 1, INT32_MAX, n)) {
            o.unitsEvery = static_cast<int32_t>(n);
        } else if (arg == "--print" && v.rfind("ai:", 0) == 0 && ParseInt(v.substr(3), 1, INT32_MAX, n)) {
            o.aiEvery = static_cast<int32_t>(n);
        } else if (arg == "--check" && v == "ai") {
            o.checkAi = true;
        } else if (arg == "--ai" && ParsePlayerList(v, o.aiPlayers)) {
        } else if (arg == "--scene" && v == "battle") {
            o.battle = true;
        } else if (arg == "--scene" && v == "spells") {
            o.spellScene = true;
        } else if (arg == "--units" && ParseInt(v, 2, 20000, n)) {
            o.battleUnits = static_cast<int32_t>(n);
        } else if (arg == "--set") {
            o.settings.push_back(v);
        } else if (arg == "--type-life") {
            o.typeLives.push_back(v);
        } else {
            std::fprintf(stderr, "sim_run: bad option %s %s\n", arg.c_str(), v.c_str());
            return false;
        }
    }
    if (o.help) return true;
    if (o.data.empty() || (o.map.empty() && o.history < 2)) return false;
    return true;
}

// The words after "TICK order" or "TICK issue": OBJ CODE (cell X Y | object P:S) [shift] for
// an order, OBJ MODE ORIGIN CODE (cell X Y | object P:S) [type T] for an issue.
bool ParseCommandOrder(std::istringstream& words, Order& order) {
    std::string object, where;
    int64_t n = 0;
    auto number = [&](int64_t low, int64_t high, int32_t& out) {
        std::string word;
        if (!(words >> word) || !ParseInt(word, low, high, n)) return false;
        out = static_cast<int32_t>(n);
        return true;
    };
    if (!(words >> object) || !ParseObjectRef(object, order.object)) return false;
    if (order.verb == "issue" && (!number(INT32_MIN, INT32_MAX, order.mode) || !number(0, 2, order.origin)))
        return false;
    if (!number(INT32_MIN, INT32_MAX, order.code) || !(words >> where)) return false;
    if (where == "cell") {
        if (!number(-1, 1000000, order.x) || !number(-1, 1000000, order.y)) return false;
    } else if (std::string target; where != "object" || !(words >> target) || !ParseObjectRef(target, order.target)) {
        return false;
    }
    std::string rest;
    if (order.verb == "order" && words >> rest) {
        if (rest != "shift") return false;
        order.shift = true;
    }
    if (order.verb == "issue" && words >> rest) {
        if (rest != "type" || !number(0, 0xFFFE, order.type)) return false;
    }
    return !(words >> rest);
}

// Lines "TICK speed S", "TICK pause FRAMES", "TICK lawpause FRAMES", "TICK request CODE [PATH]",
// "TICK order ..." and "TICK issue ..." (ParseCommandOrder); the session messages of the local
// player, recorded through the command stream: "TICK chat TEXT", "TICK gamespeed S" and
// "TICK diplomacy PLAYER FLAGS" (bit 0 alliance, 1 shared view, 2 joint victory). "#" starts a
// comment. A line that does not read is reported and skipped. "TICK+F" in place of TICK gives the
// line F frames after the first frame of that tick while the tick is held (else on the first
// frame of the next tick).
std::vector<Order> ParseOrders(const std::string& text) {
    std::vector<Order> orders;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string tick, value;
        if (!(words >> tick)) continue;
        Order order;
        int64_t t = 0, v = 0;
        int64_t f = 0;
        if (const size_t plus = tick.find('+'); plus != std::string::npos) {
            if (!ParseInt(tick.substr(plus + 1), 0, kMaxFramesPerTick, f)) f = -1;
            tick.resize(plus);
        }
        order.frame = static_cast<int32_t>(f);
        bool known = f >= 0 && words >> order.verb && ParseInt(tick, 0, INT32_MAX, t);
        if (known && (order.verb == "order" || order.verb == "issue")) {
            known = ParseCommandOrder(words, order);
        } else if (known && order.verb == "gather") {
            known = !(words >> value);
        } else if (known && order.verb == "chat") {
            std::getline(words >> std::ws, order.text);
            known = !order.text.empty();
        } else if (known && order.verb == "diplomacy") {
            int64_t flags = 0;
            known = words >> value && ParseInt(value, 0, 8, v) && words >> order.path &&
                    ParseInt(order.path, 0, 7, flags) && !(words >> value);
            order.value = static_cast<int32_t>(v);
            order.type = static_cast<int32_t>(flags);
        } else {
            known = known && words >> value && ParseInt(value, -1000000, 1000000, v) &&
                    (order.verb == "speed" || order.verb == "pause" || order.verb == "lawpause" ||
                     order.verb == "request" || order.verb == "gamespeed");
            order.value = static_cast<int32_t>(v);
            words >> order.path;
        }
        if (!known) {
            std::fprintf(stderr, "sim_run: order line %d skipped: %s\n", number, line.c_str());
            continue;
        }
        order.tick = static_cast<int32_t>(t);
        orders.push_back(order);
    }
    std::stable_sort(orders.begin(), orders.end(),
                     [](const Order& a, const Order& b) { return a.tick != b.tick ? a.tick < b.tick : a.frame < b.frame; });
    return orders;
}

bool LoadOrders(const std::string& name, std::vector<Order>& orders) {
    if (name.empty()) return true;
    std::ifstream in(name, std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        orders = ParseOrders(text.str());
        return true;
    }
    const auto& scripts = BuiltInScripts();
    const auto it = scripts.find(name);
    if (it == scripts.end()) {
        std::fprintf(stderr, "sim_run: no order file or script named %s\n", name.c_str());
        return false;
    }
    orders = ParseOrders(it->second);
    return true;
}

// KEY=VALUE with the key in UTF-8, as "game.cfg" names it.
// "NAME=V": the loaded type NAME gets V hit points for every player, as if its file said so
// (a replay with changed data must go out of step).
bool ApplyTypeLife(const std::string& setting) {
    const size_t eq = setting.find('=');
    int64_t life = 0;
    if (eq == std::string::npos || !ParseInt(setting.substr(eq + 1), 1, 0xFFFF, life)) return false;
    const String name(kl::Utf8ToCp1251(setting.substr(0, eq)));
    OBJECT_TYPE_LIST* types = GetGameResources().types.get();
    if (types == nullptr) return false;
    const size_t count = std::min(types->types.size(), static_cast<size_t>(std::max(types->typeCount, 0)));
    for (size_t i = 0; i < count; ++i) {
        OBJECT_TYPE& type = types->types[i];
        if (type.name != name) continue;
        type.maxLife.base = static_cast<uint16_t>(life);
        type.maxLife.Fill(static_cast<uint16_t>(life));
        return true;
    }
    return false;
}

bool ApplySetting(const std::string& setting) {
    const size_t eq = setting.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = kl::Utf8ToCp1251(setting.substr(0, eq));
    const String value(kl::Utf8ToCp1251(setting.substr(eq + 1)));
    for (const GAME_CONFIG_KEY& k : GetGameConfigKeys()) {
        if (k.key != key) continue;
        if (k.flag) *k.flag = ParseConfigBool(value);
        if (k.number) *k.number = ParseConfigInt(value);
        if (k.real) *k.real = ParseConfigInt(value) / 10.0;
        if (k.text) *k.text = value;
        return k.flag || k.number || k.real || k.text;
    }
    return false;
}

// A map file by path, or a map (or a campaign's file) of the data folder's catalogue by its
// name or its folder's name; empty when there is none, with the names the catalogue has in
// `known` (UTF-8).
std::string MapFile(const Options& o, std::string& known) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_regular_file(o.map, error)) return fs::absolute(o.map, error).string();
    // Absolute: the catalogue resolves a relative folder against the platform's, not ours.
    const std::string maps = (fs::absolute(o.data, error) / "Maps").string();
    CEditKLDoc catalogue;
    catalogue.ScanCatalogueIn(maps.c_str());
    const std::string wanted = kl::Utf8ToCp1251(o.map);
    auto file_of = [&](const CMagicString& folder, const CMagicString& file) {
        return NameInFolder(NameInFolder(maps.c_str(), folder.c_str()).c_str(), file.c_str());
    };
    for (const bool by_folder : {false, true}) {
        for (const MAP_ENTRY& entry : catalogue.maps)
            if ((by_folder ? entry.folder : entry.name).view() == wanted) return file_of(entry.folder, entry.fileName);
        for (const CAMPAIGN_ENTRY& entry : catalogue.campaigns)
            if ((by_folder ? entry.folder : entry.name).view() == wanted) return file_of(entry.folder, entry.fileName);
    }
    const auto name_of = [](const CMagicString& name, const CMagicString& folder) {
        std::string text = "\"" + kl::Cp1251ToUtf8(name.view()) + "\"";
        if (folder.view() != name.view()) text += " (" + kl::Cp1251ToUtf8(folder.view()) + ")";
        return text;
    };
    known = "maps";
    for (size_t i = 0; i < catalogue.maps.size(); ++i)
        known += (i ? ", " : " ") + name_of(catalogue.maps[i].name, catalogue.maps[i].folder);
    if (catalogue.maps.empty()) known += " none";
    known += "; campaigns";
    for (size_t i = 0; i < catalogue.campaigns.size(); ++i)
        known += (i ? ", " : " ") + name_of(catalogue.campaigns[i].name, catalogue.campaigns[i].folder);
    if (catalogue.campaigns.empty()) known += " none";
    return {};
}

// The sessions that are recorded or replayed take their players from the lobby's slots as the
// game does: a recording fills them from the session file's map (or mission) as the lobby would,
// a replay reads them from the history. Headless, the local player keeps the map's own name. The
// slots must outlive the session.
void InstallLobby(CEditKLDoc& lobby, const Options& o, const std::string& map_file) {
    ResetSessionPlayerHooks();
    SetHistoryLobbySlots(nullptr);
    if (o.history == 0 && !o.demo) return;
    if (o.history == 1) {
        std::vector<uint8_t> bytes;
        if (!ReadNamedFile(map_file.c_str(), bytes)) return;
        const CMagicString name(map_file.c_str());
        lobby.campaignCount = lobby.mapCount = 0;
        kl::ByteReader counting(bytes.data(), bytes.size());
        lobby.ReadCatalogueFile(counting, name, false);
        lobby.PrepareFillingPass();
        kl::ByteReader filling(bytes.data(), bytes.size());
        lobby.ReadCatalogueFile(filling, name, true);
        lobby.FinishScan();
        // The entry the session loads: the named map or mission, else the file's last.
        const std::string campaign = kl::Utf8ToCp1251(o.campaign);
        const std::string mission = kl::Utf8ToCp1251(o.mission.empty() ? o.map : o.mission);
        const MAP_ENTRY* chosen = nullptr;
        for (const MAP_ENTRY& entry : lobby.maps)
            if (entry.name.view() == mission) chosen = &entry;
        for (const CAMPAIGN_ENTRY& entry : lobby.campaigns)
            for (const MAP_ENTRY& m : entry.missions)
                if (!chosen && entry.name.view() == campaign && m.name.view() == mission) chosen = &m;
        if (!chosen && !lobby.maps.empty()) chosen = &lobby.maps.back();
        if (!chosen && !lobby.campaigns.empty() && !lobby.campaigns.back().missions.empty())
            chosen = &lobby.campaigns.back().missions.back();
        if (!chosen) return;  // nothing to fill from: the file will not load either
        lobby.DescribeMap(*chosen);
        const int local = std::clamp(LOCAL_PLAYER, 0, kPlayerSlotCount - 1);
        lobby.profile.playerName = CMagicString(lobby.mapDescription.players[local].name.view());
        lobby.RebuildPlayerSlots(LOBBY_SETTINGS{LOCAL_PLAYER, 1});
        lobby.profile.playerName = CMagicString();  // no profile of its own to save
    }
    GetSessionPlayerHooks().lobbySlot = [&lobby](int slot) -> PLAYER_SLOT& { return lobby.slots[slot]; };
    SetHistoryLobbySlots(lobby.slots);
}

// The live object a reference names; null for a slot out of range or not in use.
GAME_OBJECT* FindObject(const ObjectRef& ref) {
    OBJECT_POOL* pool = GetPool(ref.pool);
    if (pool == nullptr || ref.slot < 0 || ref.slot >= std::clamp(pool->count, 0, pool->capacity)) return nullptr;
    GAME_OBJECT& object = (*pool)[ref.slot];
    return object.inUse ? &object : nullptr;
}

std::string RefText(const GAME_OBJECT* object) {
    if (object == nullptr) return "-";
    for (int id = 0; id < kPoolCount; ++id) {
        const OBJECT_POOL* pool = GetPool(id);
        if (pool == nullptr) continue;
        if (const int32_t slot = pool->SlotOf(object); slot >= 0) return std::to_string(id) + ":" + std::to_string(slot);
    }
    return "?";
}

std::string RefText(const ObjectRef& ref) { return std::to_string(ref.pool) + ":" + std::to_string(ref.slot); }

// The computer players of a headless game. A recording writes them into the lobby's slots as a
// lobby writes them (the listed players taken by the computer, state 0, the others local, state
// 1, each keeping the map's alliance) and a replay takes them back from the history's slots; a
// session without a history takes the list as it is. Without --ai nobody gets one.
void ChooseComputerPlayers(const Options& o, CEditKLDoc& lobby) {
    static std::vector<int32_t> listed;
    listed = o.aiPlayers;
    const auto is_listed = [](int p) { return std::find(listed.begin(), listed.end(), p) != listed.end(); };
    if (o.history == 1)
        for (int p = 0; p < kPlayerSlotCount; ++p)
            if (lobby.slots[p].state != kSlotAbsent) lobby.slots[p].state = is_listed(p) ? kSlotMapPlayer : kSlotLocalPlayer;
    if (o.history != 0 || o.demo)
        GetSessionPlayerHooks().computerPlayer = [&lobby](int p) {
            return p >= 0 && p < kPlayerSlotCount && lobby.slots[p].state == kSlotMapPlayer;
        };
    else
        GetSessionPlayerHooks().computerPlayer = is_listed;
}

// "T ai P bases B groups G commands C units U placed N" for each computer player: its present
// bases, their groups, its active dynamic commands, and its live objects that take orders with
// those of them a command holds.
void PrintAi() {
    for (int p = 0; p < kPlayerCount; ++p) {
        const kl::ai::Intellect* ai = kl::ai::IntellectOf(p);
        if (ai == nullptr) continue;
        int32_t bases = 0, groups = 0, commands = 0, units = 0, placed = 0;
        for (int32_t i = 0; i < ai->bases.count; ++i) {
            const kl::ai::INTELLECT_BASE* base = ai->Base(i);
            if (base == nullptr || !base->present) continue;
            ++bases;
            for (int32_t g = 0; g < base->groups.count; ++g) groups += base->groups.At(g) != nullptr ? 1 : 0;
        }
        for (int32_t slot = kl::ai::kFirstDynamicSlot; slot < ai->highestSlot; ++slot)
            if (const kl::ai::IntellectCommand* c = ai->Command(slot); c != nullptr && c->active) ++commands;
        if (const OBJECT_POOL* pool = GetPool(kPoolMain)) {
            const int32_t end = std::clamp(pool->count, 0, pool->capacity);
            for (int32_t slot = 0; slot < end; ++slot) {
                const GAME_OBJECT& o = (*pool)[slot];
                if (!o.inUse || o.dyingTicks != 0 || o.owner != p || !kl::ai::IsControllableType(o.type)) continue;
                ++units;
                if (ai->FindUnitCommand(o) != nullptr) ++placed;
            }
        }
        std::printf("%d ai %d bases %d groups %d commands %d units %d placed %d\n", GAME_TICK, p, bases, groups,
                    commands, units, placed);
    }
}

// --check ai: the first failure of a think round's bookkeeping, empty while none.
std::string ai_check_failure;

void FailAiCheck(const kl::ai::Intellect& ai, const std::string& why) {
    if (!ai_check_failure.empty()) return;
    ai_check_failure = "ai check failed tick " + std::to_string(GAME_TICK) + " player " + std::to_string(ai.player) +
                       ": " + why;
}

void CheckAiRound(const kl::ai::Intellect& ai, int step) {
    using namespace kl::ai;
    if (step == 2) {
        bool full = true;
        for (int32_t slot = kFirstDynamicSlot; slot < kCommandSlotCount && full; ++slot)
            full = ai.Command(slot) != nullptr;
        for (int32_t i = 0; i < ai.unassignedCount && !full; ++i) {
            const GAME_OBJECT* unit = ai.unassigned[static_cast<size_t>(i)].Get();
            if (unit == nullptr || unit->dyingTicks != 0 || IsCarried(*unit) || ai.FindUnitCommand(*unit) != nullptr)
                continue;
            full = true;
            for (int32_t slot = kFirstDynamicSlot; slot < kCommandSlotCount && full; ++slot)
                full = ai.Command(slot) != nullptr;
            if (!full) FailAiCheck(ai, "unit " + RefText(unit) + " placed in no command");
        }
        return;
    }
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return;
    const int32_t end = std::clamp(pool->count, 0, pool->capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        const GAME_OBJECT& o = (*pool)[slot];
        if (!o.inUse || o.dyingTicks != 0 || o.owner != ai.player) continue;
        const int32_t b = BaseIndexOf(o);
        const INTELLECT_BASE* base = ai.Base(b);
        if (b != -1 && (base == nullptr || !base->present))
            return FailAiCheck(ai, "object " + RefText(&o) + " names base " + std::to_string(b) + ", which is not there");
        if (o.type != nullptr && HasStoreFlags(*o.type) && GroupIndexOf(o) != -1) {
            const INTELLECT_GROUP* group = base != nullptr ? base->groups.At(GroupIndexOf(o)) : nullptr;
            if (group == nullptr || group->leader.Get() != &o)
                return FailAiCheck(ai, "store " + RefText(&o) + " names group " + std::to_string(GroupIndexOf(o)) +
                                           ", which it does not lead");
        }
        if (o.aiCommand >= ai.highestSlot && o.aiCommand >= kFirstDynamicSlot)
            return FailAiCheck(ai, "object " + RefText(&o) + " names command " + std::to_string(o.aiCommand) +
                                       " at or above the highest slot " + std::to_string(ai.highestSlot));
    }
}

// What a queue holds, to tell an order that changed nothing.
std::vector<QUEUED_COMMAND> QueueOf(const GAME_OBJECT& object) {
    std::vector<QUEUED_COMMAND> entries;
    if (object.queue == nullptr) return entries;
    const int32_t count = std::clamp(object.queueCount, 0, kObjectQueueCapacity);
    entries.assign(object.queue.get(), object.queue.get() + count);
    return entries;
}

bool SameCommand(const QUEUED_COMMAND& a, const QUEUED_COMMAND& b) {
    return a.code == b.code && a.type_index == b.type_index && a.x == b.x && a.y == b.y && a.target == b.target &&
           a.origin == b.origin && a.abilityItem == b.abilityItem;
}

bool SameQueue(const std::vector<QUEUED_COMMAND>& a, const std::vector<QUEUED_COMMAND>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameCommand);
}

void Refuse(const Order& order, const std::string& why) {
    std::printf("order at tick %d refused: %s %s code %d: %s\n", order.tick, order.verb.c_str(),
                RefText(order.object).c_str(), order.code, why.c_str());
}

// An order or issue line. The queue calls answer nothing, so an order counts as refused when
// the queue of a command that is queued (not run at once) is as it was.
void RunCommandOrder(const Order& order) {
    GAME_OBJECT* object = FindObject(order.object);
    if (object == nullptr) return Refuse(order, "no object");
    if (!IsCommandCode(order.code)) return Refuse(order, "no such command");
    GAME_OBJECT* target = nullptr;
    if (order.target.pool >= 0 && (target = FindObject(order.target)) == nullptr)
        return Refuse(order, "no target " + RefText(order.target));
    const std::vector<QUEUED_COMMAND> before = QueueOf(*object);
    if (order.verb == "order") {
        ORDER_TARGET where;
        where.object = target;
        where.kind = target != nullptr ? kOrderTargetObject : 0;
        where.x = order.x;
        where.y = order.y;
        // Shift is held for this order only, through the queue's own seam.
        COMMAND_QUEUE_SERVICES& services = GetCommandQueueServices();
        const std::function<bool()> held = services.shiftHeld;
        const bool shift = order.shift;
        services.shiftHeld = [shift] { return shift; };
        RecordPlayerOrder(*object, order.code, where);
        services.shiftHeld = held;
    } else {
        QUEUED_COMMAND command;
        command.code = order.code;
        command.x = target != nullptr ? -1 : order.x;
        command.y = target != nullptr ? -1 : order.y;
        command.target = target;
        if (order.type >= 0) command.type_index = static_cast<uint16_t>(order.type);
        // A player's order lets a unit that holds its position go, as the player's orders do.
        if (order.origin == kOriginPlayer) object->holdsPosition = 0;
        IssueCommand(order.mode, order.origin, *object, command, kNoAbilityItem);
    }
    // A recorded order runs at the turn boundary, not now.
    const bool recorded = order.verb == "order" && (GetCommandStream().Mode() == 1 || GetCommandStream().FrameLogOn());
    if (!recorded && !CommandInfoTable[order.code].immediate && SameQueue(before, QueueOf(*object)))
        Refuse(order, "the queue is unchanged");
}

// "queue P:S count N" and then each entry: code, type index, x, y, target P:S or -, origin, item.
void PrintQueue(const Options& o) {
    const ObjectRef ref{o.queuePool, o.queueSlot};
    const GAME_OBJECT* object = FindObject(ref);
    if (object == nullptr) {
        std::printf("queue %s none\n", RefText(ref).c_str());
        return;
    }
    const std::vector<QUEUED_COMMAND> entries = QueueOf(*object);
    std::printf("queue %s count %zu", RefText(ref).c_str(), entries.size());
    for (const QUEUED_COMMAND& c : entries)
        std::printf(" [%d %u %d %d %s %d %u]", c.code, c.type_index, c.x, c.y, RefText(c.target).c_str(), c.origin,
                    c.abilityItem);
    std::printf("\n");
}

// The action the object's running command is at: its action list's entry at the action step,
// -1 when the step is past the list.
int32_t CurrentAction(const GAME_OBJECT& object) {
    const int32_t code = object.command.code;
    if (!IsCommandCode(code)) return -1;
    const COMMAND_INFO& info = CommandInfoTable[code];
    if (object.actionStep < 0 || object.actionStep >= info.ActionCount()) return -1;
    return info.actions[static_cast<size_t>(object.actionStep)];
}

// "trace P:S code C action A step S queue N wait W stuck K cell X Y hp H of M built B carry K N",
// or "trace P:S none".
std::string TraceText(const ObjectRef& ref) {
    const GAME_OBJECT* object = FindObject(ref);
    if (object == nullptr) return "trace " + RefText(ref) + " none";
    char line[200];
    std::snprintf(line, sizeof line,
                  "trace %s code %d action %d step %d queue %d wait %u stuck %u cell %d %d hp %u of %u built %u "
                  "carry %u %u",
                  RefText(ref).c_str(), object->command.code, CurrentAction(*object), object->actionStep,
                  object->queueCount, unsigned{object->waitTicks}, unsigned{object->stuckTicks}, object->cellX,
                  object->cellY, unsigned{object->hitPoints}, unsigned{object->maxHitPoints},
                  unsigned{object->builtPoints}, unsigned{object->carriedKind}, unsigned{object->carriedAmount});
    return line;
}

// "anim P:S ..." by the animation machine's own format.
std::string AnimTraceText(const ObjectRef& ref) {
    const GAME_OBJECT* object = FindObject(ref);
    if (object == nullptr) return "anim " + RefText(ref) + " none";
    return "anim " + RefText(ref) + " " + FormatAnimationTrace(*object);
}

// Every live unit of the main pool (the first `limit` of them by slot) gets a move (code 2) to
// the cell mirrored through the map's centre, as the simulation gives commands (mode 0, origin
// 0). Answers the number ordered.
int32_t OrderMarchAcross(int32_t limit = INT32_MAX) {
    int32_t ordered = 0;
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return 0;
    const int32_t end = std::clamp(pool->count, 0, pool->capacity);
    for (int32_t slot = 0; slot < end && ordered < limit; ++slot) {
        GAME_OBJECT& o = (*pool)[slot];
        if (!o.inUse || o.dyingTicks != 0 || o.type == nullptr || o.type->kind != kObjectUnit) continue;
        const MapGrid* map = MapOfLayer(o.layer);
        if (map == nullptr) continue;
        // The mirror cell, or the nearest cell to it in the unit's own route area (a lake may
        // lie there), so that every march has somewhere to go.
        const int32_t rows = map->rows(), cols = map->cols();
        const int32_t mx = std::clamp(rows - 1 - o.cellX, 0, rows - 1), my = std::clamp(cols - 1 - o.cellY, 0, cols - 1);
        const uint8_t area = o.cellX >= 0 && o.cellX < rows && o.cellY >= 0 && o.cellY < cols ? map->RouteArea(o.cellX, o.cellY) : 0;
        int32_t tx = -1, ty = -1;
        for (int32_t r = 0; r < 64 && tx < 0; ++r)
            for (int32_t dx = -r; dx <= r && tx < 0; ++dx)
                for (int32_t dy = -r; dy <= r && tx < 0; ++dy) {
                    const int32_t x = mx + dx, y = my + dy;
                    if ((std::abs(dx) != r && std::abs(dy) != r) || x < 1 || y < 1 || x >= rows - 1 || y >= cols - 1)
                        continue;
                    if (map->RouteArea(x, y) == area && (map->Cell(x, y).flags & kCellWalkable)) tx = x, ty = y;
                }
        if (tx < 0) continue;
        QUEUED_COMMAND command;
        command.code = 2;
        command.x = tx;
        command.y = ty;
        command.target = nullptr;
        o.holdsPosition = 0;  // as a player's order lets it go
        IssueCommand(0, 0, o, command, kNoAbilityItem);
        ++ordered;
    }
    return ordered;
}

// Every live unit of the main pool that has a tool for trees gets command 8 at the nearest tree,
// as the simulation gives commands (mode 0, origin 0). Answers the number ordered.
int32_t OrderGathering() {
    int32_t ordered = 0;
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr) return 0;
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
        o.holdsPosition = 0;  // as a player's order lets it go
        IssueCommand(0, 0, o, command, kNoAbilityItem);
        ++ordered;
    }
    return ordered;
}

// "T stocks P wood W stone S minerals M energy E" for each player still playing.
void PrintStocks() {
    for (int p = 0; p < kPlayerCount; ++p) {
        const PLAYER_STATE& r = PLAYERS[p];
        if (r.state != kPlayerPlaying) continue;
        std::printf("%d stocks %d wood %d stone %d minerals %d energy %d\n", GAME_TICK, p, r.wood, r.stone, r.minerals,
                    r.energy);
    }
}

// What --bench mixed sets up: units in all (the first kMixedMoving of them marching, the rest
// idle), producing buildings and passive objects.
constexpr int32_t kMixedUnits = 2000;
constexpr int32_t kMixedMoving = 1000;
constexpr int32_t kMixedProducers = 500;
constexpr int32_t kMixedPassive = 1500;
constexpr int32_t kMixedQueued = 3;  // productions ordered in each new building

struct MixedCounts {
    int32_t units = 0, moving = 0, producers = 0, passive = 0;
};

int32_t LiveIn(int32_t pool_id, int kind) {
    const OBJECT_POOL* pool = GetPool(pool_id);
    if (pool == nullptr) return 0;
    int32_t live = 0;
    const int32_t end = std::clamp(pool->count, 0, pool->capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        const GAME_OBJECT& o = (*pool)[slot];
        if (o.inUse && o.dyingTicks == 0 && o.type != nullptr && (kind < 0 || o.type->kind == kind)) ++live;
    }
    return live;
}

// Fills Bench256 (or whatever map) to the mixed session: more units of the types each player
// has, new buildings of each player's non-main building type with productions of a unit type
// they make (ordered with code 1 as the simulation orders, the stocks filled so that they can
// be paid), and passive objects of the passive types on the open cells; then the march of
// the first units. The cells are tried in a fixed order, so the session is the same every run.
MixedCounts SetUpMixedSession() {
    MixedCounts counts;
    OBJECT_POOL* pool = GetPool(kPoolMain);
    const MapGrid* map = MapOfLayer(0);
    if (pool == nullptr || map == nullptr) return counts;
    // The unit and building types of the first two players, as the map placed them.
    std::vector<int32_t> unit_types[2], building_types[2];
    const int32_t end = std::clamp(pool->count, 0, pool->capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        const GAME_OBJECT& o = (*pool)[slot];
        if (!o.inUse || o.dyingTicks != 0 || o.type == nullptr || o.owner > 1) continue;
        std::vector<int32_t>* list = o.type->kind == kObjectUnit ? &unit_types[o.owner]
                                     : o.type->kind == kObjectBuilding && !IsMainObjectType(*o.type)
                                         ? &building_types[o.owner]
                                         : nullptr;
        if (list && std::find(list->begin(), list->end(), o.typeIndex) == list->end()) list->push_back(o.typeIndex);
    }
    std::vector<int32_t> passive_types;
    for (int32_t index = 0; const OBJECT_TYPE* type = SessionTypeAt(index); ++index)
        if (type->kind == kObjectResource && IsPassiveObjectType(*type, false)) passive_types.push_back(index);
    // A unit type a building makes: one produced by it, else the player's first unit type.
    auto made_by = [&](int32_t building, int owner) {
        for (int32_t index = 0; const OBJECT_TYPE* type = SessionTypeAt(index); ++index) {
            if (type->kind != kObjectUnit) continue;
            if (type->producedBy == building) return index;
            for (int16_t producer : type->producers)
                if (producer == building) return index;
        }
        return unit_types[owner].empty() ? -1 : unit_types[owner].front();
    };
    const int32_t rows = map->rows(), cols = map->cols();
    // Every `step`th cell from (first, first), row by row, the owner by the half of the map.
    auto fill = [&](int32_t step, int32_t first, auto&& place) {
        for (int32_t x = first; x < rows - 2; x += step)
            for (int32_t y = first; y < cols - 2; y += step)
                if (!place(x, y, x + y < rows ? 0 : 1)) return;
    };
    for (int owner = 0; owner < 2; ++owner) {
        PLAYERS[owner].wood = PLAYERS[owner].stone = PLAYERS[owner].minerals = PLAYERS[owner].energy = 1000000;
    }
    fill(7, 6, [&](int32_t x, int32_t y, int owner) {
        if (counts.producers >= kMixedProducers) return false;
        if (building_types[owner].empty()) return true;
        const int32_t building = building_types[owner].front();
        const int32_t made = made_by(building, owner);
        if (made < 0 || !CreateFinishedObject(building, x, y, owner, 0, false)) return true;
        GAME_OBJECT& producer = *LAST_CREATED_OBJECT;
        for (int32_t n = 0; n < kMixedQueued; ++n) {
            QUEUED_COMMAND command;
            command.code = 1;
            command.type_index = static_cast<uint16_t>(made);
            command.x = command.y = -1;
            command.target = nullptr;
            IssueCommand(n == 0 ? kIssueReplace : kIssueBottom, 0, producer, command, kNoAbilityItem);
        }
        ++counts.producers;
        return true;
    });
    int32_t units = LiveIn(kPoolMain, kObjectUnit);
    int32_t next_type = 0;
    fill(3, 4, [&](int32_t x, int32_t y, int owner) {
        if (units >= kMixedUnits) return false;
        if (unit_types[owner].empty()) return true;
        const std::vector<int32_t>& types = unit_types[owner];
        if (CreateFinishedObject(types[size_t(next_type) % types.size()], x, y, owner, 0, true)) {
            ++units;
            ++next_type;
        }
        return true;
    });
    int32_t passive = LiveIn(kPoolPassive, -1);
    fill(2, 3, [&](int32_t x, int32_t y, int) {
        if (passive >= kMixedPassive || passive_types.empty()) return false;
        if (!(map->Cell(x, y).flags & kCellWalkable)) return true;
        if (CreateObject(x, y, passive_types[size_t(passive) % passive_types.size()], kPlayerRecordCount - 1, 0,
                         nullptr))
            ++passive;
        return true;
    });
    counts.units = LiveIn(kPoolMain, kObjectUnit);
    counts.passive = LiveIn(kPoolPassive, -1);
    counts.moving = OrderMarchAcross(kMixedMoving);
    return counts;
}

// The reference the tick times are set against: a copy of a 1024 x 768 16-bit frame between two
// warm buffers, the median of nine batches of 50, in milliseconds.
double FrameMemcpyMs() {
    constexpr size_t kFrameBytes = size_t{1024} * 768 * 2;
    std::vector<uint8_t> from(kFrameBytes, 0x34), to(kFrameBytes, 0);
    volatile uint8_t sink = 0;
    for (int i = 0; i < 20; ++i) std::memcpy(to.data(), from.data(), kFrameBytes);
    std::vector<double> batches;
    for (int batch = 0; batch < 9; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 50; ++i) {
            from[static_cast<size_t>(i)] = static_cast<uint8_t>(i + batch);
            std::memcpy(to.data(), from.data(), kFrameBytes);
            sink = sink + to[static_cast<size_t>(i) * 997];
        }
        batches.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                          50);
    }
    std::nth_element(batches.begin(), batches.begin() + 4, batches.end());
    return batches[4];
}

// `frame`: the frames already run at this GAME_TICK.
void ApplyOrders(const std::vector<Order>& orders, size_t& next, int32_t& menu_pause_frames, int64_t frame) {
    while (next < orders.size() &&
           (orders[next].tick < GAME_TICK || (orders[next].tick == GAME_TICK && orders[next].frame <= frame))) {
        const Order& order = orders[next++];
        if (order.verb == "speed") {
            SetGameSpeed(order.value);
        } else if (order.verb == "pause") {
            menu_pause_frames = std::max(0, order.value);
        } else if (order.verb == "lawpause") {
            LAW_PAUSE_FRAMES = std::max(0, order.value);
        } else if (order.verb == "request") {
            UI_REQUEST = order.value;
            if (!order.path.empty()) SAVE_LOAD_PATH = String(order.path.c_str());
        } else if (order.verb == "order" || order.verb == "issue") {
            RunCommandOrder(order);
        } else if (order.verb == "gather") {
            std::printf("gather ordered %d workers\n", OrderGathering());
        } else if (order.verb == "chat") {
            SendChatText(String(kl::Utf8ToCp1251(order.text)));
        } else if (order.verb == "gamespeed") {
            SendGameSpeed(order.value);
        } else if (order.verb == "diplomacy") {
            SendDiplomacyOrder(order.value, order.type & 1, order.type & 2, order.type & 4);
        }
    }
}

// The session messages' view: chat lines and status texts printed as they come.
class PrintingMessageView : public SessionMessageView {
public:
    void AddChatMessage(const String& line, int sender) override {
        std::printf("chat %d %s\n", sender, kl::Cp1251ToUtf8(line.c_str()).c_str());
    }
    void ShowStatus(const String& text) override { std::printf("status %s\n", kl::Cp1251ToUtf8(text.c_str()).c_str()); }
};

// The demo menu item: the program folder's demo pair is copied over the two history files. Without
// its frame history no demo plays.
bool CopyDemoFiles(const std::string& data) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder(data);
    fs::copy_file(folder / "Demo" / "demo.hsr", folder / "keyboard.log", fs::copy_options::overwrite_existing, error);
    if (error) {
        std::fprintf(stderr, "sim_run: no demo in %sDemo\n", data.c_str());
        return false;
    }
    fs::copy_file(folder / "Demo" / "demo.inp", folder / "input.log", fs::copy_options::overwrite_existing, error);
    if (error) {
        fs::remove(folder / "input.log", error);
        std::fprintf(stderr, "sim_run: the demo in %sDemo has no frame history\n", data.c_str());
        return false;
    }
    return true;
}

uint64_t CurrentHash() {
    SIM_HASH_COUNTERS counters;
    counters.gameTick = static_cast<uint32_t>(GAME_TICK);
    counters.frameCounter = static_cast<uint32_t>(FRAME_COUNTER);
    counters.turnCounter = static_cast<uint32_t>(TURN_COUNTER);
    return SimStateHash(counters);
}

// FNV-1a over the bytes a save digest covers.
uint64_t SaveDigest() {
    SAVED_GAME_LAYOUT layout;
    const std::vector<uint8_t> save = BuildSavedGame(&layout);
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t b : SavedGameHashBytes(save, layout)) h = (h ^ b) * 0x100000001B3ull;
    return h;
}

// What a save does not hold and a continuation puts back (--restore).
struct RESTORED_STATE {
    bool pending = false;
    uint32_t random = 0, sum = 0;
    int32_t stats = 0;
};

// Saves the game and prints "saved tick T restore R:S:C": what --restore puts back after a load.
bool SaveAndPrint(const std::string& file) {
    if (!SaveGame(String(file.c_str()))) {
        std::fprintf(stderr, "sim_run: the game was not saved to %s\n", file.c_str());
        return false;
    }
    std::printf("saved tick %d restore %u:%u:%d\n", GAME_TICK, RANDOM_STATE, RANDOM_DRAW_SUM, STATS_COUNTDOWN);
    return true;
}

// "T units P N" for each of the first two players: their living units.
void PrintUnits() {
    int32_t counts[2] = {};
    CountBattleUnits(counts);
    for (int p = 0; p < 2; ++p) std::printf("%d units %d %d\n", GAME_TICK, p, counts[p]);
}


// "T cast P:S spell C at P:S" for a cast at an object, "... at cell X Y" for one at a cell.
void PrintCast(GAME_OBJECT& caster, int32_t spell, GAME_OBJECT* target, int32_t x, int32_t y) {
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    const int32_t slot = pool != nullptr ? pool->SlotOf(&caster) : -1;
    if (target != nullptr) {
        const int32_t at = pool != nullptr ? pool->SlotOf(target) : -1;
        std::printf("%d cast %d:%d spell %d at %d:%d\n", GAME_TICK, caster.owner, slot, spell, target->owner, at);
    } else {
        std::printf("%d cast %d:%d spell %d at cell %d %d\n", GAME_TICK, caster.owner, slot, spell, x, y);
    }
}

// "battle over at tick T" and each player's state and its six result pairs (count, score).
void PrintBattleEnd() {
    std::printf("battle over at tick %d\n", GAME_TICK);
    for (int p = 0; p < 2; ++p) {
        std::printf("battle player %d state %d", p, PLAYERS[p].state);
        for (int i = 8; i < kResultCount; ++i) std::printf(" %d", PLAYERS[p].results[static_cast<size_t>(i)]);
        std::printf("\n");
    }
}

constexpr int kKindCount = 6;  // resource, research, projectile, unit, building, effect

// One line a pool: its used count, the live and the dying objects below it, the free-list entries
// not yet handed out, and the live objects of each kind (a slot without a type counts as live
// only).
void PrintCensus() {
    for (int id = 0; id < kPoolCount; ++id) {
        const OBJECT_POOL* pool = GetPool(id);
        if (pool == nullptr) {
            std::printf("census pool %d none\n", id);
            continue;
        }
        int32_t live = 0, dying = 0;
        int32_t kinds[kKindCount] = {};
        const int32_t end = std::clamp(pool->count, 0, pool->capacity);
        for (int32_t slot = 0; slot < end; ++slot) {
            const GAME_OBJECT& object = (*pool)[slot];
            if (!object.inUse) continue;
            if (object.dyingTicks != 0) {
                ++dying;
                continue;
            }
            ++live;
            if (object.type != nullptr && object.type->kind < kKindCount) ++kinds[object.type->kind];
        }
        const FREE_INDEX_LIST& free = pool->freeCurrent;
        const int32_t unread = std::max(0, std::min(free.count, kFreeIndexEntries) - free.readPosition);
        std::printf("census pool %d count %d live %d dying %d free %d kinds", id, pool->count, live, dying, unread);
        for (int32_t n : kinds) std::printf(" %d", n);
        std::printf("\n");
    }
}

// One line a record: name, race, state, the four stocks, the players it counts as allies (one
// digit each, the neutral side last), what it owns in the main pool (main object, buildings,
// units) and the 20 results.
void PrintPlayers(const char* when) {
    int32_t mains[kPlayerRecordCount] = {}, buildings[kPlayerRecordCount] = {}, units[kPlayerRecordCount] = {};
    if (const OBJECT_POOL* pool = GetPool(kPoolMain)) {
        const int32_t end = std::clamp(pool->count, 0, pool->capacity);
        for (int32_t slot = 0; slot < end; ++slot) {
            const GAME_OBJECT& o = (*pool)[slot];
            if (!o.inUse || o.dyingTicks != 0 || o.type == nullptr || o.owner >= kPlayerRecordCount) continue;
            if (IsMainObjectType(*o.type))
                ++mains[o.owner];
            else if (o.type->kind == kObjectBuilding)
                ++buildings[o.owner];
            else if (o.type->kind == kObjectUnit)
                ++units[o.owner];
        }
    }
    for (int p = 0; p < kPlayerRecordCount; ++p) {
        const PLAYER_STATE& r = PLAYERS[p];
        std::string allies;
        for (uint8_t a : r.allied) allies += a ? '1' : '0';
        std::printf("players %s %d name \"%s\" race %d state %d wood %d stone %d minerals %d energy %d allies %s"
                    " main %d buildings %d units %d results",
                    when, p, kl::Cp1251ToUtf8(r.name.c_str()).c_str(), r.race, r.state, r.wood, r.stone, r.minerals,
                    r.energy, allies.c_str(), mains[p], buildings[p], units[p]);
        for (int32_t v : r.results) std::printf(" %d", v);
        std::printf("\n");
    }
}

// One whole session as the options give it, from StartSession to its last tick (the session is
// left running); 0 when it ran, else the exit code.
int RunSession(const Options& options, const std::vector<Order>& orders, GManualTickClock& clock, const std::string& data,
               CEditKLDoc& lobby) {
    std::error_code error;
    SetSessionClock(&clock);
    // A history is kept as game.cfg would ask for it: the command history, and the frame history
    // with --frame-history. The demo runs as the game's menus start it instead.
    if (options.history != 0) {
        InstallCommandStream();
        InstallCommandHistory();
        MENUS_INSTALLED = false;
        GAME_CONFIG.commandLogMode = options.history == 1   ? COMMAND_LOG_RECORD
                                     : options.history == 3 ? COMMAND_LOG_REPLAY_AND_RECORD
                                                            : COMMAND_LOG_REPLAY;
        GAME_CONFIG.inputLog = options.frameHistory;
    }
    if (options.demo && !CopyDemoFiles(data)) {
        FreeGameResources();
        return 1;
    }
    // Without the stream the driver's orders run at once, as a session without one runs them.
    if (options.traceStream) {
        InstallCommandStream();
        if (GAME_CONFIG.commandLogMode == COMMAND_LOG_NONE) GAME_CONFIG.commandLogMode = COMMAND_LOG_RECORD;
        GetCommandStreamServices().traceRecord = [](int slot, const STREAM_ORDER& record) {
            std::printf("stream tick %d slot %d %s\n", GAME_TICK, slot, DescribeStreamOrder(record).c_str());
        };
    }
    GAME_CONFIG.separateGraphicsThread = options.split;
    GAME_MODE = 1;
    GAME_SPEED = options.speed;
    if (options.demo) {
        MENUS_INSTALLED = true;
        GAME_MODE = kDemoGameMode;
        GAME_SPEED = kDemoGameSpeed;
    }
    // A replay takes its map from the history.
    std::string known;
    const std::string map_file =
        options.history >= 2 && options.map.empty() ? std::string("-") : MapFile(options, known);
    if (map_file.empty()) {
        std::fprintf(stderr, "sim_run: no map or campaign named \"%s\" in %sMaps (%s)\n", options.map.c_str(),
                     data.c_str(), known.c_str());
        return 2;
    }
    SESSION_MAP_FILE = String(map_file.c_str());
    InstallLobby(lobby, options, map_file);
    SESSION_CAMPAIGN_NAME = String(kl::Utf8ToCp1251(options.campaign));
    SESSION_MISSION_NAME = String(kl::Utf8ToCp1251(options.mission.empty() ? options.map : options.mission));
    // A saved game is loaded by the session's first frame.
    if (!options.loadFile.empty()) SAVE_LOAD_PATH = String(std::filesystem::absolute(options.loadFile, error).string().c_str());
    // The session draws its own seed from the generator's state.
    if (options.seeded) RANDOM_STATE = options.seed;
    // Before the start, which looks the laws' samples up.
    if (options.traceLaws) StartLawTrace();
    ChooseComputerPlayers(options, lobby);
    ai_check_failure.clear();
    kl::ai::IntellectRoundObserver = options.checkAi ? CheckAiRound : nullptr;
    kl::ai::AiTiming = kl::ai::AI_TIMING{};
    kl::ai::AiTiming.enabled = options.bench;
    if (!StartSession()) {
        std::fprintf(stderr, "sim_run: the session did not start\n");
        return 1;
    }

    std::fprintf(stderr, "sim_run: %s with %d map layers\n", SESSION_MAP_FILE.c_str(), LAYER_COUNT);
    if (options.players) PrintPlayers("start");
    const VIEW_RECT rect{0, 0, SCREEN.width, SCREEN.height};
    if (options.benchMove) std::printf("bench move ordered %d units\n", OrderMarchAcross());
    if (options.benchMixed) {
        const MixedCounts c = SetUpMixedSession();
        std::printf("bench mixed units %d moving %d producers %d passive %d main %d\n", c.units, c.moving, c.producers,
                    c.passive, LiveIn(kPoolMain, -1));
    }
    const ObjectRef trace_ref{options.tracePool, options.traceSlot};
    const ObjectRef anim_ref{options.animTracePool, options.animTraceSlot};
    int32_t trace_ticks = 0;
    // A loaded game brings its armies along.
    const bool place_scene = options.loadFile.empty();
    if (options.battle && place_scene) std::printf("battle placed %d units\n", SetUpBattle(options.battleUnits));
    if (options.spellScene && place_scene) std::printf("spells placed %d units\n", SetUpSpellBattle(kSpellSceneCasters));
    if (options.traceCasts) GetSpellServices().onCast = PrintCast;
    if (options.skirmish) StartSkirmish();
    if (options.stocksEvery > 0 && !options.bench) PrintStocks();
    if (options.unitsEvery > 0 && !options.bench) PrintUnits();
    size_t next_order = 0;
    int32_t menu_pause_frames = 0;
    std::vector<double> tick_ms;
    // The computer players' time of each tick and of the ticks with a round, in clock counts
    // until the end turns them into milliseconds.
    std::vector<double> ai_ms, round_ms;
    const kl::ai::AiClockRate ai_rate;
    uint64_t hash = 0;
    int64_t frames_since_tick = 0;
    auto tick_start = std::chrono::steady_clock::now();
    // A load leaves the game at its saved tick; the orders below it were given before the save.
    bool loaded = false, reloaded = false, reload_failed = false;
    RESTORED_STATE restore{options.restore, options.restoreRandom, options.restoreSum, options.restoreStats};
    SetLoadedGameHook([&] {
        loaded = true;
        if (!restore.pending) return;
        restore.pending = false;
        RANDOM_STATE = restore.random;
        RANDOM_DRAW_SUM = restore.sum;
        STATS_COUNTDOWN = restore.stats;
    });
    while (GAME_TICK < options.ticks && SESSION_RUNNING) {
        ApplyOrders(orders, next_order, menu_pause_frames, frames_since_tick);
        if (options.skirmish) SkirmishTick();
        MENU_PAUSE = menu_pause_frames > 0;
        if (menu_pause_frames > 0) --menu_pause_frames;
        const int32_t before = GAME_TICK;
        const uint64_t ai_before = kl::ai::AiTiming.counts;
        RunGameFrame(rect);
        clock.Advance(kFrameMs);
        if (!ai_check_failure.empty()) {
            std::printf("%s\n", ai_check_failure.c_str());
            return 3;
        }
        if (loaded) {
            loaded = false;
            while (next_order < orders.size() && orders[next_order].tick < GAME_TICK) ++next_order;
        }
        if (GAME_TICK == before) {
            if (++frames_since_tick > kMaxFramesPerTick) {
                std::fprintf(stderr, "sim_run: no tick in %" PRId64 " frames\n", frames_since_tick);
                break;
            }
            continue;
        }
        frames_since_tick = 0;
        // The times are the game's ticks, without the driver's hash of them.
        const auto now = std::chrono::steady_clock::now();
        tick_ms.push_back(std::chrono::duration<double, std::milli>(now - tick_start).count());
        if (options.bench) {
            const double spent = static_cast<double>(kl::ai::AiTiming.counts - ai_before);
            ai_ms.push_back(spent);
            if (AI_ROUND_PLAYER >= 0 && AI_ROUND_PLAYER < kPlayerCount && PLAYER_AI[AI_ROUND_PLAYER])
                round_ms.push_back(spent);
        }
        hash = CurrentHash();
        tick_start = std::chrono::steady_clock::now();
        if (!options.bench && GAME_TICK % options.hashEvery == 0) {
            std::printf("tick %d frame %d seconds %d sum %d hash %016" PRIx64, GAME_TICK, FRAME_COUNTER, GAME_SECONDS,
                        static_cast<int32_t>(RANDOM_DRAW_SUM), hash);
            if (options.hashSave) std::printf(" save %016" PRIx64, SaveDigest());
            std::printf("\n");
        }
        if (GAME_TICK == options.saveAt) SaveAndPrint(options.saveFile);
        if (GAME_TICK == options.reloadAt && !reloaded) {
            // The new session loads the save on its first frame and gets what the save lacks.
            reloaded = true;
            reload_failed = !SaveAndPrint(options.reloadFile);
            if (reload_failed) break;
            restore = RESTORED_STATE{true, RANDOM_STATE, RANDOM_DRAW_SUM, STATS_COUNTDOWN};
            SAVE_LOAD_PATH = String(std::filesystem::absolute(options.reloadFile, error).string().c_str());
            if (!StartSession()) {
                std::fprintf(stderr, "sim_run: the session for the reload did not start\n");
                reload_failed = true;
                break;
            }
        }
        if (options.showQueue && !options.bench) PrintQueue(options);
        if (options.trace && !options.bench) std::printf("%s\n", TraceText(trace_ref).c_str());
        if (options.animTrace && !options.bench) std::printf("%s\n", AnimTraceText(anim_ref).c_str());
        if (options.stocksEvery > 0 && !options.bench && GAME_TICK % options.stocksEvery == 0) PrintStocks();
        if (options.unitsEvery > 0 && !options.bench && GAME_TICK % options.unitsEvery == 0) PrintUnits();
        if (options.aiEvery > 0 && !options.bench && GAME_TICK % options.aiEvery == 0) PrintAi();
        ++trace_ticks;
        if (options.battle && BattleOver()) break;
    }
    SetLoadedGameHook({});
    if (reload_failed) return 1;
    if (options.battle) {
        if (BattleOver())
            PrintBattleEnd();
        else
            std::printf("battle not over after %d ticks\n", GAME_TICK);
    }
    if (options.history >= 2 && HistoryMismatchTick() >= 0)
        std::printf("replay out of step at tick %d\n", HistoryMismatchTick());
    if (options.bench && !tick_ms.empty()) {
        double total = 0;
        for (double ms : tick_ms) total += ms;
        std::vector<double> sorted = tick_ms;
        std::sort(sorted.begin(), sorted.end());
        const double p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
        std::printf("ticks %zu ticks/s %.1f mean_ms %.4f p99_ms %.4f hash %016" PRIx64 "\n", tick_ms.size(),
                    total > 0 ? tick_ms.size() * 1000.0 / total : 0.0, total / tick_ms.size(), p99, hash);
        if (!round_ms.empty() || !ai_ms.empty()) {
            const double per_ms = ai_rate.CountsPerSecond() / 1000.0;
            for (double& v : ai_ms) v /= per_ms;
            for (double& v : round_ms) v /= per_ms;
            double ai_total = 0;
            for (double ms : ai_ms) ai_total += ms;
            std::vector<double> rounds = round_ms;
            std::sort(rounds.begin(), rounds.end());
            const double round_p99 = rounds.empty() ? 0.0 : rounds[std::min(rounds.size() - 1, rounds.size() * 99 / 100)];
            std::printf("ai mean_ms %.4f share %.4f round_p99_ms %.4f round_max_ms %.4f\n",
                        ai_ms.empty() ? 0.0 : ai_total / ai_ms.size(), total > 0 ? ai_total / total : 0.0, round_p99,
                        rounds.empty() ? 0.0 : rounds.back());
        }
        if (options.benchMove || options.benchMixed) {
            const double copy_ms = FrameMemcpyMs();
            std::printf("bench %s memcpy_ms %.4f mean_ratio %.2f p99_ratio %.2f\n", options.benchMove ? "move" : "mixed", copy_ms,
                        copy_ms > 0 ? total / tick_ms.size() / copy_ms : 0.0, copy_ms > 0 ? p99 / copy_ms : 0.0);
        }
    }
    if (options.trace) std::printf("trace end after %d ticks: %s\n", trace_ticks, TraceText(trace_ref).c_str());
    if (options.census) PrintCensus();
    if (options.players) PrintPlayers("end");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    if (options.help) {
        std::printf("%s%s", kSynopsis, kOptions);
        return 0;
    }
    std::vector<Order> orders;
    if (!LoadOrders(options.orders, orders)) return 2;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const uint32_t initial_random = RANDOM_STATE;

    std::error_code error;
    const std::string data = std::filesystem::absolute(options.data, error).string() + "/";
    GManualTickClock clock(1000);
    GPlatformWindows platform(nullptr, "GameKL", data.c_str(), &clock);
    SetErrorLogFolder(data.c_str());
    GAME_RESOURCE_OPTIONS resources;
    resources.platform = &platform;
    InstallTypeDatabaseHooks();
    if (!LoadGameResourceData(resources)) {
        std::fprintf(stderr, "sim_run: the data in %s did not load\n", data.c_str());
        return 1;
    }
    for (const std::string& setting : options.settings) {
        if (!ApplySetting(setting)) {
            std::fprintf(stderr, "sim_run: unknown setting %s\n", setting.c_str());
            FreeGameResources();
            return 2;
        }
    }
    for (const std::string& life : options.typeLives) {
        if (!ApplyTypeLife(life)) {
            std::fprintf(stderr, "sim_run: no type for --type-life %s\n", life.c_str());
            FreeGameResources();
            return 2;
        }
    }
    PrintingMessageView message_view;
    SetSessionMessageView(&message_view);
    kl::ai::InstallComputerPlayers();
    int result = 0;
    CEditKLDoc lobby;
    for (int32_t run = 1; run <= options.runs && result == 0; ++run) {
        if (options.runs > 1) std::printf("run %d\n", run);
        // Each run starts as a fresh process would: the generator where the process began.
        RANDOM_STATE = initial_random;
        // The session stays up: the next run's StartSession ends it while it runs, as a new game
        // started from a running one does.
        result = RunSession(options, orders, clock, data, lobby);
    }
    FreeSession();
    ResetSessionPlayerHooks();
    SetHistoryLobbySlots(nullptr);
    StopLawTrace();
    kl::ai::RemoveComputerPlayers();
    SetSessionMessageView(nullptr);
    FreeGameResources();
    return result;
}
