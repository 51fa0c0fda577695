#pragma once
// The session's players: the records set up from the mission and the lobby at the start, the
// start objects of players that begin at a start location, the pairs of paired objects, the
// population balance, and the lobby's settings put into the chosen mission before its worlds.
#include <cstdint>
#include <functional>
#include <vector>

#include "data/catalogue.h"
#include "data/object_type.h"
#include "engine/text/string.h"
#include "sim/type_flags.h"

class GameMission;
struct PLAYER_STATE;

// An entry of the start-location table; x -1 once a player took it.
struct START_LOCATION {
    int32_t x = 0, y = 0;
    int32_t player = 0;
};
// The running mission's start locations, filled while its maps are placed.
extern std::vector<START_LOCATION> START_LOCATIONS;

// Draws for one start unit before it is given up with a line: a building walled in by blocked
// cells would otherwise draw for ever.
constexpr int kStartUnitTries = 64;


// What the players' setup asks of the front end; the defaults answer for a session without a
// lobby (eight slots taken by the computer, no profile, no default names).
struct SESSION_PLAYER_HOOKS {
    // The lobby's slot 0-7; none: no lobby, whose settings then never reach the mission. The game
    // puts its catalogue's slots here only while it runs with its menus ("Меню установлено");
    // the headless driver puts them in for the sessions it records or replays.
    std::function<PLAYER_SLOT&(int slot)> lobbySlot;
    std::function<String()> profileName = [] { return String(); };
    // Default name number n (0-6) of a race (2 Karvon, else Rovivadi); empty keeps the name.
    std::function<String(int32_t race, int n)> defaultName = [](int32_t, int) { return String(); };
    // Whether a playing player gets a computer player. Empty: every player but the local one;
    // with the menus in a lobby game only the slots taken by the computer ask (empty: all of
    // them get one).
    std::function<bool(int player)> computerPlayer;
};
SESSION_PLAYER_HOOKS& GetSessionPlayerHooks();
void ResetSessionPlayerHooks();
// The lobby's slot 0-7 (clamped); without a lobby a slot of the session's own, all zero.
PLAYER_SLOT& SessionLobbySlot(int slot);

// Fills the session services of the player steps, the start-location table's feed from the
// world loader and the mission reader's lobby hook.
void InstallSessionPlayers();

// The session start's steps: the records' defaults, the players from the mission and lobby
// (with their start objects), and the computer players taking over their start objects.
void ResetSessionPlayers();
void SetUpMissionPlayers();
void TakeOverStartObjects();

// Before each chosen world, with a lobby: the lobby's names, colours,
// alliances, presence and races (a lobby game), or the profile's name and the slots' states (a
// campaign).
void ApplyLobbyToMission(GameMission& mission);

// Each paired object of the unit pool links to the last object of its owner whose own pair
// number is the one it names; alone, it is its own pair.
void LinkObjectPairs();
// The main object off the map, and with a start mode the building and units at a start location.
void PlaceStartObjects(int player);
// After the statistics: whether the population overflows, and one unit of population moved
// into the building with the least room when the dwellings are full.
void BalancePopulation();
// A created object in its owner's results: units or buildings created, count and hit points.
void CountCreatedObject(PLAYER_STATE& record, const OBJECT_TYPE& type, int32_t player);
