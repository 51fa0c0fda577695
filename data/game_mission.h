#pragma once
// The running mission of a game session: a Mission that also holds the worlds loaded for the
// session and the deferred orders the move actions of the laws leave behind. Here too: the law
// tick once a game second, the test for a victory action, the default victory rules and the
// law state of saved games.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "data/law_services.h"
#include "data/mission.h"
#include "engine/base/byte_io.h"

constexpr int kGameWorldCapacity = 8;
constexpr int32_t kDeferredOrderGrowth = 5;
// Far more than one move action can leave for every unit of a pool: a saved capacity above it
// is refused rather than allocated.
constexpr int32_t kDeferredOrderLimit = 65536;
constexpr int32_t kGameTicksPerSecond = 24;
constexpr int32_t kVictoryActionCode = 160;

// An order a law keeps giving until the unit stands in the location.
struct DEFERRED_ORDER {
    int32_t row = 0;  // target cell
    int32_t column = 0;
    int32_t command = 0;  // 2 move, 5 attack-move
    int32_t object = -1;  // slot of the unit in the first object pool
    int32_t location = -1;  // index of the mission location to reach
};
constexpr size_t kDeferredOrderMinBytes = 4 * 4 + 4;

struct DEFERRED_ORDER_LIST {
    int32_t count = 0;
    int32_t capacity = kDeferredOrderGrowth;
    std::unique_ptr<DEFERRED_ORDER[]> records = std::make_unique<DEFERRED_ORDER[]>(kDeferredOrderGrowth);
};

// The record at the end, for the caller to fill; a full list grows by 5 first.
DEFERRED_ORDER& AppendDeferredOrder(DEFERRED_ORDER_LIST& list);
// True to keep the record: the unit is alive, not dying, not yet in the location; when its
// running command is another one, the order is given again (appended to its queue).
bool CheckDeferredOrder(const DEFERRED_ORDER& order);
// Drops the records CheckDeferredOrder does not keep; the rest keep their order.
void PruneDeferredOrders(DEFERRED_ORDER_LIST& list);

class GameWorld : public World {
public:
    using World::World;
};

class GameMission : public Mission {
public:
    explicit GameMission(const OBJECT_TYPE_LIST* types = nullptr);
    // Deletes the worlds (each takes its locations, user-object triggers and map with it).
    ~GameMission() override;

    // In load order; the first `worldCount` (of Mission) are in use.
    std::unique_ptr<GameWorld> worlds[kGameWorldCapacity];
    DEFERRED_ORDER_LIST deferredOrders;

    // The faults of its laws already written to "error.log": each once, not once a second.
    std::set<std::string> reportedProblems;

    GameWorld* WorldAt(int32_t index) const;
    // The first world of the name in load order, -1 when none.
    int32_t FindWorldIndex(const String& world_name) const;
};

// The mission the laws, triggers and locations look things up in: the one LoadGameWorld made
// current. None until then.
void SetRunningMission(GameMission* mission);
GameMission* GetRunningMission();
// A fault of the running mission's laws (a name the session has nothing of): one "error.log"
// line the first time, nothing after; nothing without a running mission.
void ReportLawProblem(std::string_view line);

// What loading a world's map asks of the world-file code, which sits above this file: make the
// world's map and its layer, read its world file, put it into the map cache (where it becomes
// the current map) and build what the routes need. False when the map could not be loaded (the
// world code has written its line). Until filled, worlds load without maps.
struct GAME_WORLD_SEAM {
    std::function<bool(GameWorld& world)> loadMap;
};
GAME_WORLD_SEAM& GetGameWorldSeam();

// Makes the next world of the mission from a world record (the running mission becomes this
// one): the world is attached, its header read, its map loaded. A ninth world, or a header that
// does not read, is refused with a line: its record is read and dropped, so the caller's file
// stays in step, and the answer is false. A map that does not load leaves the world without one.
bool LoadGameWorld(GameMission& mission, kl::ByteReader& in);

// Every law of the running mission in order, then the deferred orders are pruned.
void RunLaws();
// The law tick of the simulation step: on the game ticks t with (t - 1) a multiple of 24 while
// the local player is still playing (state 0), RunLaws and then TickTimers. True when it ran.
bool RunLawSecond(uint32_t game_tick, int32_t local_player_state);

// True when no counted action of any law of the running mission (switched off or not) is a
// victory; the default victory rules then hold for player 0 too.
bool HasNoVictoryAction();

// ---- the default victory rules, after every pass over the units and buildings ----
struct VICTORY_PLAYER {
    int32_t state = 0;  // 0 playing, 1 defeated, 2 won
    bool hadBuildings = false;  // at the start of the session
    bool buildingUpdated = false;  // some building of the player was updated this tick
    bool commonVictory = false;  // the player's joint-victory setting
    bool allyToward[kLawPlayers] = {};
};
struct VICTORY_CHANGES {
    uint8_t defeated = 0;  // bit per player newly defeated, in player order
    uint8_t won = 0;
};
// A playing player that had buildings and updated none is defeated. Of the players still
// playing that had buildings (and player 0 while playing), a lone one, or a group all allied
// to each other with the common-victory setting on, wins, unless player 0 is among them and the
// mission has a victory action of its own. The states change in place; the caller stops the
// players' objects and shows the lines.
VICTORY_CHANGES ApplyDefaultVictoryRules(VICTORY_PLAYER players[kLawPlayers], bool mission_has_victory_action);

// ---- the law state of a saved game ----
// Trigger count, first user-object index, each trigger's saved form, the locations, the
// deferred-order capacity, count and records.
bool WriteLawState(kl::ByteWriter& out);
// Reads into the running mission, whose trigger table must already hold the saved game's
// triggers (the same count and first user-object index). Counts are checked against the table,
// the capacities and the bytes left; anything refused writes one line, leaves the mission as it
// was and answers false.
bool ReadLawState(kl::ByteReader& in);
