#pragma once
// The actions that produce, build, cancel, transform and mask: the tick handlers of actions 0,
// 1, 13, 22, 23, 25, 26 and 41 and the start handler of action 1. All follow the action handler
// contract of data/handler_tables.h (tick: 0 finished, 1 again next tick, other end).
//
// What belongs to later parts (the computer players' bookkeeping, joining a base, the sounds and
// alerts of the local player, the animation machine's transformation and mask steps) is reached
// through ACTION_PRODUCE_HOOKS; each default does what a game without that part would.
#include <cstdint>
#include <functional>

#include "data/queued_command.h"
#include "sim/game_object.h"

// Answers of the placement search next to a building (besides a found cell, 10).
constexpr int32_t kPlacementImpossible = 12;  // nowhere to go
constexpr int32_t kPlacementUnitsInWay = 13;  // units stand there and may move away

struct ACTION_PRODUCE_HOOKS {
    // Places the finished unit (LastCreatedObject's type, owner) next to the producer: creates
    // it and answers true when a cell was found. Empty: PlaceObjectNearBuilding below.
    std::function<bool(GAME_OBJECT& producer, int32_t type_index)> placeNearBuilding;
    // Counts a new object in its owner's statistics (units or buildings created).
    std::function<void(GAME_OBJECT&)> countInPlayerStats;
    // Whether a player is run by the computer.
    std::function<bool(int32_t player)> isComputerPlayer = [](int32_t) { return false; };
    // The computer player's unit command is told that production began.
    std::function<void(GAME_OBJECT& producer, const QUEUED_COMMAND&)> productionBegan =
        [](GAME_OBJECT&, const QUEUED_COMMAND&) {};
    // A computer player's producer moves on to its command index 1 after a unit is done.
    std::function<void(GAME_OBJECT& producer)> moveProducerToCommand1 = [](GAME_OBJECT&) {};
    // Units ready: the producer type's ready sound and the minimap alert, for the local player.
    std::function<void(GAME_OBJECT& producer, GAME_OBJECT& unit)> unitReady = [](GAME_OBJECT&, GAME_OBJECT&) {};
    // Sends the unit created last to the producer's rally point.
    std::function<void(GAME_OBJECT& producer)> sendToRallyPoint = [](GAME_OBJECT&) {};
    // A new site joins its owner's nearby base.
    std::function<void(GAME_OBJECT& site)> joinNearbyBase = [](GAME_OBJECT&) {};
    // The computer players' count of builders for a site: false drops this builder (limit 10).
    std::function<bool(GAME_OBJECT& builder, const QUEUED_COMMAND&)> admitBuilder =
        [](GAME_OBJECT&, const QUEUED_COMMAND&) { return true; };
    // After a human player's site: the computer players' next-building timers.
    std::function<void(int32_t player)> afterHumanBuilding = [](int32_t) {};
    // The construction sound of the builder's side, for the local player.
    std::function<void(GAME_OBJECT& builder)> constructionSound = [](GAME_OBJECT&) {};
    // The placement message for the local player (a site that cannot be placed).
    std::function<void(GAME_OBJECT& object)> placementMessage = [](GAME_OBJECT&) {};
    // The map cell test of a site: some footprint cell is reserved (flag 02).
    std::function<bool(int32_t x, int32_t y, int32_t type_index, int32_t layer)> siteReserved =
        [](int32_t, int32_t, int32_t, int32_t) { return false; };
    // The object standing on a site's footprint that blocked its creation, or none.
    std::function<GAME_OBJECT*(int32_t x, int32_t y, int32_t type_index, int32_t layer)> siteBlocker =
        [](int32_t, int32_t, int32_t, int32_t) -> GAME_OBJECT* { return nullptr; };
    // The object at a cell of the map (the site's reference cell), or none.
    std::function<GAME_OBJECT*(int32_t x, int32_t y, int32_t layer)> objectAtCell =
        [](int32_t, int32_t, int32_t) -> GAME_OBJECT* { return nullptr; };
    // The map's rows and columns of a layer; 0 when no map is loaded (every cell off the map).
    std::function<void(int32_t layer, int32_t& rows, int32_t& columns)> mapSize;
    // The population-full flag of a player.
    std::function<bool(int32_t player)> populationFull = [](int32_t) { return false; };
    // Plays an animation of the object by action slot; false when the type has none.
    std::function<bool(GAME_OBJECT&, int32_t slot)> playAnimation;
    // Leaves the map's occupancy and the sight registration before a transformation.
    std::function<void(GAME_OBJECT&)> leaveMapForTransform = [](GAME_OBJECT&) {};
    // The target type a transformation animation names (first or second); -1 none.
    std::function<int32_t(const GAME_OBJECT&, int32_t which)> transformTarget;
    // Makes the object visible (unmask) or invisible (mask).
    std::function<void(GAME_OBJECT&, bool invisible)> setInvisible;
};
ACTION_PRODUCE_HOOKS& GetActionProduceHooks();
void ResetActionProduceHooks();

// Creates an object of the type for the producer's owner on a free cell next to its footprint
// (the ring around it, then wider rings). False when none is free.
bool PlaceObjectNearBuilding(GAME_OBJECT& producer, int32_t type_index);

// Action 0 (the immediate command 0): cancel a site or a production and refund it.
int TickProductionQueue(GAME_OBJECT* object, QUEUED_COMMAND* command);
// Action 1.
int StartProduction(GAME_OBJECT* object, QUEUED_COMMAND* command);
int TickProduction(GAME_OBJECT* object, QUEUED_COMMAND* command);
int TickProductionProgress(GAME_OBJECT* object, QUEUED_COMMAND* command);
int TickConstruction(GAME_OBJECT* object, QUEUED_COMMAND* command);
// Actions 13 and 22 (first transformation), 23 and 41 (second).
int TickTransform(GAME_OBJECT* object, QUEUED_COMMAND* command);
int TickTransform2(GAME_OBJECT* object, QUEUED_COMMAND* command);
// Actions 26 and 25.
int TickMask(GAME_OBJECT* object, QUEUED_COMMAND* command);
int TickUnmask(GAME_OBJECT* object, QUEUED_COMMAND* command);
