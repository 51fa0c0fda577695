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

#include "data/handler_tables.h"
#include "data/queued_command.h"
#include "sim/game_object.h"

// Answers of the placement search next to a building (besides a found cell, 10).
constexpr int32_t kPlacementImpossible = 12;  // nowhere to go
constexpr int32_t kPlacementUnitsInWay = 13;  // units stand there and may move away

struct OBJECT_TYPE;

struct ACTION_PRODUCE_HOOKS {
    // Empty entries take the built-in default named beside them.
    // Places the finished unit next to the producer (creating it, LastCreatedObject the unit);
    // false when no cell was found. Default: PlaceObjectNearBuilding below.
    std::function<bool(GAME_OBJECT& producer, int32_t type_index)> placeNearBuilding;
    // Counts a new object in its owner's statistics. Default: CountCreatedObject.
    std::function<void(GAME_OBJECT&)> countInPlayerStats;
    // Sends the unit created last to the producer's rally point. Default: a move (an armed
    // type: an attack move) to the rally cell, when the producer has one.
    std::function<void(GAME_OBJECT& producer)> sendToRallyPoint;
    // The base type whose cost a cancelled site or research gives back; -1 or 0xFFFF none.
    // Default: BaseTypeIndex of the type.
    std::function<int32_t(const OBJECT_TYPE&)> baseTypeOf;
    // Installs the next phase of action 1 as the object's tick handler. Default: the phase is
    // kept beside the object and TickProduction hands each tick to it.
    std::function<void(GAME_OBJECT&, ActionHandler next)> switchTickHandler;
    // Some footprint cell of the site is reserved (flag 02). Default: the map's cells.
    std::function<bool(int32_t x, int32_t y, int32_t type_index, int32_t layer)> siteReserved;
    // The unit standing on a site's footprint. Default: the map's cells.
    std::function<GAME_OBJECT*(int32_t x, int32_t y, int32_t type_index, int32_t layer)> siteBlocker;
    // The object standing on a map cell. Default: the map's cells.
    std::function<GAME_OBJECT*(int32_t x, int32_t y, int32_t layer)> objectAtCell;
    // Plays the type's animation of an action slot; false when it has none. Default: the
    // slot's animation through SetAnimation.
    std::function<bool(GAME_OBJECT&, int32_t slot)> playAnimation;
    // Takes the object off the map's cells and its sight off the fog before a transformation.
    // Default: the pass services' takeOffMap and RemoveObjectSight.
    std::function<void(GAME_OBJECT&)> leaveMapForTransform;
    // The type a transformation (0 first, 1 second) makes. Default: TransformationTarget.
    std::function<int32_t(const GAME_OBJECT&, int32_t which)> transformTarget;
    // Makes the object invisible (mask) or visible (unmask). Default: its invisible mode.
    std::function<void(GAME_OBJECT&, bool invisible)> setInvisible;

    // Whether a player is run by the computer.
    std::function<bool(int32_t player)> isComputerPlayer = [](int32_t) { return false; };
    // The computer player's unit command is told that production began.
    std::function<void(GAME_OBJECT& producer, const QUEUED_COMMAND&)> productionBegan =
        [](GAME_OBJECT&, const QUEUED_COMMAND&) {};
    // A computer player's producer moves on to its command index 1 after a unit is done.
    std::function<void(GAME_OBJECT& producer)> moveProducerToCommand1 = [](GAME_OBJECT&) {};
    // A unit is ready: the producer type's ready sound and the minimap alert (local player).
    std::function<void(GAME_OBJECT& producer, GAME_OBJECT& unit)> unitReady = [](GAME_OBJECT&, GAME_OBJECT&) {};
    // A computer player's new site joins its nearby base.
    std::function<void(GAME_OBJECT& site)> joinNearbyBase = [](GAME_OBJECT&) {};
    // The computer player's count of builders for a site: false drops this builder.
    std::function<bool(GAME_OBJECT& builder, const QUEUED_COMMAND&)> admitBuilder =
        [](GAME_OBJECT&, const QUEUED_COMMAND&) { return true; };
    // After a human player's site: the computer players' next-building timers.
    std::function<void(int32_t player)> afterHumanBuilding = [](int32_t) {};
    // The construction sound of the builder's side (local player).
    std::function<void(GAME_OBJECT& builder)> constructionSound = [](GAME_OBJECT&) {};
    // Why a site or a transformation cannot be placed (local player).
    std::function<void(GAME_OBJECT& object)> placementMessage = [](GAME_OBJECT&) {};
};
ACTION_PRODUCE_HOOKS& GetActionProduceHooks();
void ResetActionProduceHooks();
// Forgets every production's phase record; the session start calls it, since a record names
// its object by address and creation tick, which a new session's objects can repeat.
void ResetProductionPhases();

// A 16-bit stock of an object lowered by an amount, never below 0.
uint16_t LowerObjectStock(uint16_t stock, int32_t amount);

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
