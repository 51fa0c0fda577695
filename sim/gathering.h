#pragma once
// Gathering (command 8): four actions repeated forever. A unit looks for a resource cell (16),
// waits while another gatherer works it (17), gathers until it carries its load (8) and takes
// the load to a store (14). Also the store search shared by delivery and TickFindStore.
#include <cstdint>
#include <functional>

#include "data/queued_command.h"
#include "sim/game_object.h"

class UnitRoute;

// What a unit carries before it goes to deliver: 15 for the second side, 8 for others.
int32_t CarryLimit(const GAME_OBJECT& unit);
// The resource kind (16, 32, 48) of a target kind of GetTargetKind: 2 wood, 4 stone, else 48.
int32_t ResourceKindOfTarget(int32_t target_kind);

int StartResourceSearch(GAME_OBJECT& object, QUEUED_COMMAND* command);
int CheckNearerResource(GAME_OBJECT& object, QUEUED_COMMAND* command);
bool FindNextResourceCell(GAME_OBJECT& object, QUEUED_COMMAND* command);
int StartResourceWait(GAME_OBJECT& object, QUEUED_COMMAND* command);
int TickResourceWait(GAME_OBJECT& object, QUEUED_COMMAND* command);
int TickResourceRetry(GAME_OBJECT& object, QUEUED_COMMAND* command);
int StartGather(GAME_OBJECT& object, QUEUED_COMMAND* command);
int CheckGather(GAME_OBJECT& object, QUEUED_COMMAND* command);
int StartDelivery(GAME_OBJECT& object, QUEUED_COMMAND* command);
int CheckDelivery(GAME_OBJECT& object, QUEUED_COMMAND* command);
bool FindDeliveryStore(GAME_OBJECT& object, QUEUED_COMMAND* command);
int TickFindStore(GAME_OBJECT& object, QUEUED_COMMAND* command);

// The nearest (by route) complete, living store of the owner for the carried kind in the unit's
// route area becomes its home store (storeObject); false when none is below 1000 steps.
bool ReturnResourceToStore(GAME_OBJECT& unit);

// The scratch route the store searches measure with, made at start-up and freed at exit.
UnitRoute& StoreSearchRoute();

// What gathering asks of the cell searches, the routes and the computer players. The defaults
// are the real searches and a game without computer players; tests put fakes in.
struct GATHERING_HOOKS {
    // FindResourceToGather.
    std::function<bool(int32_t& x, int32_t& y, bool prefer_store, int32_t kind, GAME_OBJECT& unit)> findResource;
    // GetRouteLengthTo: the path length to the cell (search limit 300), -1 unreachable.
    std::function<int32_t(int32_t x, int32_t y, GAME_OBJECT& unit)> routeLength;
    // IsResourceCellTaken.
    std::function<bool(const GAME_OBJECT& unit, int32_t x, int32_t y)> resourceTaken;
    // The route length from the unit to the store, measured on StoreSearchRoute; -1 none.
    std::function<int32_t(GAME_OBJECT& unit, GAME_OBJECT& store)> storeRouteLength;

    // Computer players. Whether the player has one (empty: the command driver's answer).
    std::function<bool(int player)> isComputerPlayer;
    // The gatherers' kind-choice lock (0: the kind may be switched); the computer player
    // counts it down.
    std::function<int32_t(int player)> kindChoiceLock = [](int) { return 0; };
    std::function<void(int player, int32_t value)> setKindChoiceLock = [](int, int32_t) {};
    // The kind the computer player lacks most (16, 32, 48); 0 keeps the unit's kind.
    std::function<int32_t(const GAME_OBJECT& unit)> chooseResourceKind = [](const GAME_OBJECT&) { return 0; };
    // Whether a store request is pending or its cooldown still runs.
    std::function<bool(int player)> storeRequestOpen = [](int) { return true; };
    // Raises the request to build a store at the cell, with the cooldown in ticks.
    std::function<void(int player, int32_t x, int32_t y, int32_t cooldown)> requestStore = [](int, int32_t, int32_t,
                                                                                               int32_t) {};
};
GATHERING_HOOKS& GetGatheringHooks();
void ResetGatheringHooks();

// A store request waits this long before the computer player may raise another.
constexpr int32_t kStoreRequestCooldown = 4320;
// The resource kind (16, 32, 48) of the landscape object at the cell; 0 when the cell holds
// none (walkable, occupied, no sprite, or a sprite of another kind).
int32_t ResourceKindAt(int layer, int32_t x, int32_t y);
