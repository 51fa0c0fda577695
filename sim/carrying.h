#pragma once
// Carriers and their passengers: who may board, boarding, and leaving again (by the carrier's
// exit, or to a random place for a carrier that teleports).
#include <cstdint>
#include <functional>

#include "sim/game_object.h"
#include "sim/type_flags.h"

// What carrying asks of the rest of the simulation; each default answers as a game without that
// part would.
struct CARRYING_SERVICES {
    // The player whose view is shown; a local unit boarding a neutral carrier captures it.
    int32_t localPlayer = 0;
    // The placement test at a cell (true allows); used for teleport exits.
    std::function<bool(const GAME_OBJECT& object, int32_t layer, int32_t x, int32_t y)> placementAllows =
        [](const GAME_OBJECT&, int32_t, int32_t, int32_t) { return false; };
    // Whether the object can stand at the cell; the exit rings ask it.
    std::function<bool(const GAME_OBJECT& object, int32_t layer, int32_t x, int32_t y)> canStandAt =
        [](const GAME_OBJECT&, int32_t, int32_t, int32_t) { return false; };
    // The number of loaded map layers (teleport exits draw one).
    int32_t layerCount = 1;
    // The size of a layer's map, for random teleport cells.
    std::function<void(int32_t layer, int32_t& width, int32_t& height)> mapSize = [](int32_t, int32_t& w, int32_t& h) {
        w = h = 0;
    };
    // Takes the object off its map cells and out of the other players' sight lists.
    std::function<void(GAME_OBJECT&)> leaveMap = [](GAME_OBJECT&) {};
    // Puts the object on the map at its cell (cells, sight).
    std::function<void(GAME_OBJECT&)> enterMap = [](GAME_OBJECT&) {};
    // Gives the type's cost back to the owner's stocks.
    std::function<void(GAME_OBJECT&)> refundCost = [](GAME_OBJECT&) {};
    // Removes the object from the game.
    std::function<void(GAME_OBJECT&)> removeObject = [](GAME_OBJECT&) {};
    // Recomputes the object's screen position.
    std::function<void(GAME_OBJECT&)> refreshScreenPosition = [](GAME_OBJECT&) {};
    // A computer player's base bookkeeping for an object that left its carrier.
    std::function<void(GAME_OBJECT&)> aiLeftCarrier = [](GAME_OBJECT&) {};
    // The object's two visibility-change flags are raised.
    std::function<void(GAME_OBJECT&)> visibilityChanged = [](GAME_OBJECT&) {};
    // The carrier type's exit mode, refund and population rules (sim/type_flags.h).
    std::function<int32_t(const OBJECT_TYPE&)> exitMode = [](const OBJECT_TYPE& t) { return CarrierExitMode(t); };
    std::function<bool(const OBJECT_TYPE&)> refunds = [](const OBJECT_TYPE& t) { return RefundsBlockedPassengers(t); };
    std::function<bool(const OBJECT_TYPE&)> grantsPopulation = [](const OBJECT_TYPE& t) { return GrantsPopulation(t); };
    // The carrier's capture sound.
    std::function<void(GAME_OBJECT& carrier)> playCaptureSound = [](GAME_OBJECT&) {};
};
CARRYING_SERVICES& GetCarryingServices();
void ResetCarryingServices();

// Tries of a teleport exit before it gives up.
constexpr int32_t kTeleportTries = 256;

// Whether the carrier has room for the passenger and accepts its type.
bool CanCarry(const GAME_OBJECT& carrier, const GAME_OBJECT& passenger);
// The object boards the carrier: off the map, attached to a slot, in the carrier's cell.
void BoardCarrier(GAME_OBJECT& object, GAME_OBJECT& carrier);
// The object leaves its carrier; with stay it takes the carrier's own cell. False when no place
// was found (the object may have been refunded and removed).
bool LeaveCarrier(GAME_OBJECT& object, bool stay);
