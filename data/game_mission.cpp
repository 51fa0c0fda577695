/*
 * Keeps the running mission going: it loads the mission's worlds, steps the laws once per game
 * second, reissues deferred orders until they are fulfilled or pointless, works out default
 * victory and defeat, and carries the law state through saved games. The free functions meet in
 * one shared pointer to the running mission, which LoadGameWorld sets and the mission's destructor
 * clears. Control enters the law tick through RunLawSecond, which runs the laws, then prunes the
 * deferred orders, then ticks the timers. Counts taken from a mission are clamped to their table's
 * capacity before they bound a loop.
 */
#include "data/game_mission.h"

#include <string>
#include <utility>
#include <vector>

#include "data/law_run.h"
#include "data/law_services.h"
#include "engine/base/error_sink.h"

namespace {

int32_t Held(int32_t count, int32_t capacity) { return count < 0 ? 0 : (count > capacity ? capacity : count); }

void Report(const std::string& line) { kl::ReportErrorLine(line.c_str()); }

GameMission* running_mission = nullptr;

}  // namespace

// ---- deferred orders ----

DEFERRED_ORDER& AppendDeferredOrder(DEFERRED_ORDER_LIST& list) {
    // A negative count is treated as an empty list, so the index below stays valid.
    if (list.count < 0) list.count = 0;
    if (list.count >= list.capacity || !list.records) {
        // The new capacity is measured from the count, so a list without records also gets its
        // first block here. Growing moves the records: a reference returned by an earlier call is
        // dangling after that.
        const int32_t capacity = list.count + kDeferredOrderGrowth;
        auto records = std::make_unique<DEFERRED_ORDER[]>(static_cast<size_t>(capacity));
        for (int32_t i = 0; i < list.count && list.records; ++i) records[i] = list.records[i];
        list.records = std::move(records);
        list.capacity = capacity;
    }
    DEFERRED_ORDER& order = list.records[list.count++];
    // The slot may still hold an order that PruneDeferredOrders dropped or moved down, so it is
    // reset to the defaults before the caller fills it.
    order = DEFERRED_ORDER();
    return order;
}

// Answers whether the order stays in the list. It is dropped when its object is gone or dying,
// when its location no longer exists, or when the object has arrived. Otherwise it is kept, and as
// a side effect the command is issued again if the object is now doing something else.
bool CheckDeferredOrder(const DEFERRED_ORDER& order) {
    TriggerGame& game = GetTriggerGame();
    TRIGGER_OBJECT object;
    if (order.object < 0 || order.object >= game.ObjectCount() || !game.GetObject(order.object, object) ||
        object.dying)
        return false;
    // A location that is gone (its world was unloaded) can never be reached.
    GameMission* mission = GetRunningMission();
    if (!mission || order.location < 0 || order.location >= Held(mission->locationCount, kLocationCapacity))
        return false;
    if (game.IsInsideLocation(order.object, mission->locations[order.location])) return false;
    LawServices& services = GetLawServices();
    // An object already carrying out the command is left alone, so the command is not restarted on
    // each check.
    if (services.GetCommandCode(order.object) == order.command) return true;
    QUEUED_COMMAND command;
    command.code = order.command;
    command.type_index = 0xFFFF;
    command.x = order.row;
    command.y = order.column;
    command.target = nullptr;
    command.origin = 2;
    command.abilityItem = 255;
    services.IssueCommand(order.object, command, 2);
    return true;
}

// Compacts the list in place and keeps the order of the survivors. With four records of which
// index 1 is dropped, 2 moves to 1, 3 moves to 2 and the count becomes 3. The capacity is
// unchanged, so later appends reuse the freed slots.
void PruneDeferredOrders(DEFERRED_ORDER_LIST& list) {
    if (!list.records) return;
    const int32_t count = Held(list.count, list.capacity);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!CheckDeferredOrder(list.records[i])) continue;
        if (kept != i) list.records[kept] = list.records[i];
        ++kept;
    }
    list.count = kept;
}

// ---- the mission and its worlds ----

GameMission::GameMission(const OBJECT_TYPE_LIST* types) : Mission(types) {}

GameMission::~GameMission() {
    // The worlds are destroyed first, while the mission's other members still exist and
    // GetRunningMission can still answer this mission.
    for (std::unique_ptr<GameWorld>& world : worlds) world.reset();
    // Destroying a mission that is not the running one must leave the pointer alone.
    if (running_mission == this) running_mission = nullptr;
}

GameWorld* GameMission::WorldAt(int32_t index) const {
    return index >= 0 && index < kGameWorldCapacity ? worlds[index].get() : nullptr;
}

int32_t GameMission::FindWorldIndex(const String& world_name) const {
    for (int32_t i = 0; i < kGameWorldCapacity; ++i)
        if (worlds[i] && worlds[i]->name == world_name) return i;
    return -1;
}

void SetRunningMission(GameMission* mission) { running_mission = mission; }
GameMission* GetRunningMission() { return running_mission; }

// Each distinct line is reported once per mission: the insertion into reportedProblems fails for a
// repeat. This matters because laws run every second and would repeat the same problem. Without a
// running mission the line is dropped.
void ReportLawProblem(std::string_view line) {
    if (!running_mission || !running_mission->reportedProblems.emplace(line).second) return;
    Report("Mission \"" + std::string(running_mission->name.view()) + "\": " + std::string(line));
}

GAME_WORLD_SEAM& GetGameWorldSeam() {
    static GAME_WORLD_SEAM seam;
    return seam;
}

bool LoadGameWorld(GameMission& mission, kl::ByteReader& in) {
    SetRunningMission(&mission);
    const int32_t index = mission.worldCount;
    if (index < 0 || index >= kGameWorldCapacity || mission.worlds[index]) {
        // The surplus world is still read, into a temporary, so that the reader moves past its
        // record and its name can appear in the report.
        World dropped;
        dropped.Read(in, false);
        Report("Mission \"" + std::string(mission.name.view()) + "\": world \"" + std::string(dropped.name.view()) +
               "\" is left out; a mission loads at most " + std::to_string(kGameWorldCapacity) + " worlds");
        return false;
    }
    auto world = std::make_unique<GameWorld>(&mission);
    if (!world->Read(in, false)) {
        Report("Mission \"" + std::string(mission.name.view()) + "\": a world record is cut short; it is left out");
        return false;
    }
    // The reference is taken before the move, which leaves the world pointer null. The world is in
    // its slot before loadMap runs, so the hook can find it through the mission.
    GameWorld& loaded = *world;
    mission.worlds[index] = std::move(world);
    if (GetGameWorldSeam().loadMap) GetGameWorldSeam().loadMap(loaded);
    return true;
}

// ---- the law tick ----

void RunLaws() {
    GameMission* mission = GetRunningMission();
    if (!mission) return;
    TriggerGame& game = GetTriggerGame();
    game.BeginLawSecond();
    const int32_t laws = Held(mission->lawCount, kLawCapacity);
    for (int32_t i = 0; i < laws; ++i) {
        if (!mission->laws[i]) continue;
        // The index is published before the step so that code called from the law can tell which
        // law is running; -1 after the loop means none.
        SetRunningLaw(i);
        StepLaw(*mission->laws[i]);
    }
    SetRunningLaw(-1);
    // Right after the laws, so an order a law made is given in the same tick.
    PruneDeferredOrders(mission->deferredOrders);
    game.EndLawSecond();
}

// True only on ticks where the laws are due: tick 1, then every kGameTicksPerSecond ticks after
// it. Any local player state other than 0 stops both laws and timers.
bool RunLawSecond(uint32_t game_tick, int32_t local_player_state) {
    if (local_player_state != 0 || (game_tick - 1u) % kGameTicksPerSecond != 0) return false;
    RunLaws();
    TickTimers();
    return true;
}

bool HasNoVictoryAction() {
    const GameMission* mission = GetRunningMission();
    if (!mission) return true;
    const int32_t laws = Held(mission->lawCount, kLawCapacity);
    for (int32_t i = 0; i < laws; ++i) {
        const LAW_RECORD* law = mission->laws[i].get();
        if (!law) continue;
        const int32_t actions = law->UsedActions();
        for (int32_t a = 0; a < actions; ++a)
            if (law->actions[a].code == kVictoryActionCode) return false;
    }
    return true;
}

// ---- default victory ----

VICTORY_CHANGES ApplyDefaultVictoryRules(VICTORY_PLAYER players[kLawPlayers], bool mission_has_victory_action) {
    VICTORY_CHANGES changes;
    for (int p = 0; p < kLawPlayers; ++p) {
        VICTORY_PLAYER& player = players[p];
        if (player.state == 0 && player.hadBuildings && !player.buildingUpdated) {
            player.state = 1;
            changes.defeated |= static_cast<uint8_t>(1u << p);
        }
    }
    int remaining[kLawPlayers];
    int count = 0;
    // Player 0 counts as remaining even if he never had buildings; other players without any are
    // ignored.
    for (int p = 0; p < kLawPlayers; ++p)
        if (players[p].state == 0 && (players[p].hadBuildings || p == 0)) remaining[count++] = p;
    if (count == 0) return changes;
    // Several remaining players win only together: each must accept a common victory and be allied
    // toward each of the others, in both directions. If players 0 and 3 qualify, won becomes 1 + 8
    // = 9. A single remaining player skips this test.
    if (count >= 2) {
        for (int i = 0; i < count; ++i) {
            const VICTORY_PLAYER& a = players[remaining[i]];
            if (!a.commonVictory) return changes;
            for (int j = 0; j < count; ++j)
                if (i != j && !a.allyToward[remaining[j]]) return changes;
        }
    }
    // The list is ascending, so its first entry is 0 exactly when player 0 remains. His victory is
    // then left to the mission's own victory action. The flag has the opposite sense of
    // HasNoVictoryAction.
    if (remaining[0] == 0 && mission_has_victory_action) return changes;
    for (int i = 0; i < count; ++i) {
        players[remaining[i]].state = 2;
        changes.won |= static_cast<uint8_t>(1u << remaining[i]);
    }
    return changes;
}

// ---- the law state of saved games ----

namespace {

// Rejects a count the remaining bytes cannot hold, before anything is allocated for it. The
// product is formed in 64 bits so that a large count cannot wrap round to a small size.
bool CountFits(kl::ByteReader& in, int32_t count, size_t min_bytes) {
    return in.ok() && count >= 0 && static_cast<uint64_t>(count) * min_bytes <= in.remaining();
}

// Empty slots write nothing, not even a marker, so ReadTriggerForms needs a table with the same
// slots filled.
void WriteTriggerForms(kl::ByteWriter& out, const GameMission& mission, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (mission.triggers[i]) mission.triggers[i]->Write(out);
}

bool ReadTriggerForms(kl::ByteReader& in, GameMission& mission, int32_t count) {
    for (int32_t i = 0; i < count && in.ok(); ++i)
        if (mission.triggers[i]) mission.triggers[i]->Read(in);
    return in.ok();
}

}  // namespace

// The order is trigger count, first user trigger, trigger forms, locations, then the deferred
// orders' capacity, count and records; ReadLawState depends on it. False means there was no
// mission or a location was not written whole.
bool WriteLawState(kl::ByteWriter& out) {
    const GameMission* mission = GetRunningMission();
    if (!mission) {
        // An empty state that reads back as one.
        for (int32_t v : {0, 0, 0, kDeferredOrderGrowth, 0}) out.I32(v);
        return false;
    }
    const int32_t triggers = Held(mission->triggerCount, kTriggerTableCapacity);
    out.I32(triggers);
    out.I32(mission->firstUserTrigger);
    WriteTriggerForms(out, *mission, triggers);
    const int32_t locations = Held(mission->locationCount, kLocationCapacity);
    out.I32(locations);
    bool whole = true;
    // The write stands before the "&&" so that later locations are still written after one has
    // failed.
    for (int32_t i = 0; i < locations; ++i) whole = WriteMissionLocation(out, mission->locations[i]) && whole;
    const DEFERRED_ORDER_LIST& orders = mission->deferredOrders;
    const int32_t count = orders.records ? Held(orders.count, orders.capacity) : 0;
    out.I32(orders.capacity);
    out.I32(count);
    const LawServices& services = GetLawServices();
    for (int32_t i = 0; i < count; ++i) {
        const DEFERRED_ORDER& o = orders.records[i];
        out.I32(o.row);
        out.I32(o.column);
        out.I32(o.command);
        out.I32(o.location);
        services.WriteObjectRef(out, o.object);
    }
    return whole;
}

// Locations and orders are read into temporaries and replace the mission's own only after
// everything has been read. Triggers are read in place, so a later refusal puts them back from the
// backup.
bool ReadLawState(kl::ByteReader& in) {
    GameMission* mission = GetRunningMission();
    if (!mission) {
        Report("Saved game: law state without a running mission");
        return false;
    }
    const int32_t triggers = in.I32();
    const int32_t first_user = in.I32();
    if (!in.ok()) {
        Report("Saved game: the law state is cut short");
        return false;
    }
    // The saved-game reader has rebuilt the table (the mission's triggers, then the map objects'):
    // a state for another table cannot be read into it.
    if (triggers != Held(mission->triggerCount, kTriggerTableCapacity) || first_user != mission->firstUserTrigger) {
        Report("Saved game: the law state holds " + std::to_string(triggers) + " triggers from " +
               std::to_string(first_user) + ", the mission " + std::to_string(mission->triggerCount) + " from " +
               std::to_string(mission->firstUserTrigger) + "; it is not read");
        return false;
    }
    // Triggers read in place: keep their forms to put back should a later part be refused.
    kl::ByteWriter backup;
    WriteTriggerForms(backup, *mission, triggers);
    auto refuse = [&](const std::string& why) {
        kl::ByteReader restore(backup.bytes().data(), backup.bytes().size());
        ReadTriggerForms(restore, *mission, triggers);
        Report("Saved game: " + why + "; the law state is not read");
        return false;
    };
    if (!ReadTriggerForms(in, *mission, triggers)) return refuse("a trigger is cut short");

    const int32_t locations = in.I32();
    if (!CountFits(in, locations, kMinLocationBytes) || locations > kLocationCapacity)
        return refuse("a location count of " + std::to_string(locations) + " does not fit");
    std::vector<MISSION_LOCATION> read_locations(static_cast<size_t>(locations));
    for (MISSION_LOCATION& l : read_locations) ReadMissionLocation(in, l);
    if (!in.ok()) return refuse("a location is cut short");

    const int32_t capacity = in.I32();
    const int32_t count = in.I32();
    // Both numbers are bounded before the allocation below, and count may not exceed capacity
    // because the records are filled by index.
    if (!in.ok() || capacity < 0 || capacity > kDeferredOrderLimit || count < 0 || count > capacity ||
        !CountFits(in, count, kDeferredOrderMinBytes))
        return refuse("a deferred-order count of " + std::to_string(count) + " in " + std::to_string(capacity) +
                      " does not fit");
    DEFERRED_ORDER_LIST orders;
    orders.capacity = capacity;
    orders.records = std::make_unique<DEFERRED_ORDER[]>(static_cast<size_t>(capacity));
    orders.count = count;
    const LawServices& services = GetLawServices();
    for (int32_t i = 0; i < count && in.ok(); ++i) {
        DEFERRED_ORDER& o = orders.records[i];
        o.row = in.I32();
        o.column = in.I32();
        o.command = in.I32();
        o.location = in.I32();
        o.object = services.ReadObjectRef(in);
    }
    if (!in.ok()) return refuse("a deferred order is cut short");

    // From here on nothing can be refused, so the mission never ends up with half of the new
    // state.
    mission->locationCount = locations;
    for (int32_t i = 0; i < locations; ++i) mission->locations[i] = std::move(read_locations[static_cast<size_t>(i)]);
    // Slots behind the loaded ones are reset, or locations from before the load would linger
    // there.
    for (int32_t i = locations; i < kLocationCapacity; ++i) InitMissionLocation(mission->locations[i]);
    mission->selectedLocation = -1;
    mission->deferredOrders = std::move(orders);
    return true;
}
