#pragma once
// One tick of a unit or building (UpdateObject) and the per-frame view refresh of an object.
#include <cstdint>
#include <functional>

#include "data/queued_command.h"
#include "sim/carrying.h"
#include "sim/game_object.h"
#include "sim/type_flags.h"

// Row lists of the map drawing: producing buildings drawn over the scene, by screen row.
constexpr int kDrawRowCount = 180;
constexpr int kDrawRowCapacity = 90;
struct DRAW_ROW_LISTS {
    int32_t count[kDrawRowCount] = {};
    GAME_OBJECT* objects[kDrawRowCount][kDrawRowCapacity] = {};
};
extern DRAW_ROW_LISTS DRAW_ROWS;
// The drawing empties both lists before the objects are updated.
void ClearDrawRows();
// Enters the object at the screen row (relative to the view, +50, limited to 0-179); a full
// row takes no more.
void AddToDrawRow(GAME_OBJECT& object, int32_t screen_row);

// Sightings of the computer player that thinks this tick; at most kSightingsPerTick.
constexpr int kSightingsPerTick = 200;
struct SIGHTING_LIST {
    int32_t tick = -1;  // the game tick the list was filled on
    int32_t count = 0;
    GAME_OBJECT* objects[kSightingsPerTick] = {};
};
extern SIGHTING_LIST SIGHTINGS;
void ClearSightings();
// Adds a sighting unless the list of this tick is full; false then.
bool AddSighting(GAME_OBJECT& object);

// The wanted number of damage fires: F - round(F x hit points / maximum), F 5 for a footprint
// at least 5 wide, else 3; only fractions above one half round up. 0 for a maximum of 0.
int32_t WantedFires(int32_t footprint_width, int32_t hit_points, int32_t max_hit_points);

// The per-tick work of a carried object: the carrier's madness, its cell or layer, its unload
// request, and a carrier that died or changed its type (kill or let out by the carrier's type).
void CarriedStep(GAME_OBJECT& object);
// A computer player's loaded transport raises its unload request when attacked below 55 % of
// its hit points, or at its command's goal cell when its type unloads there.
void TransportUnloadRequest(GAME_OBJECT& object);
// Hit points below this share (in %) make an attacked computer transport unload.
constexpr int32_t kUnloadHitPercent = 55;

// Later parts the object tick calls by name; each does nothing until filled.
// The follow link: dropped once the followed object is gone; a follower standing (command 3)
// more than a cell from the followed object's root gets a move (code 2, mode 0) to it.
void FollowStep(GAME_OBJECT& object);

struct OBJECT_UPDATE_HOOKS {
    // The frozen flag of the root object: its whole tree holds still.
    std::function<bool(const GAME_OBJECT& root)> isFrozen = [](const GAME_OBJECT&) { return false; };
    // Whether the type is never shown in the fog.
    std::function<bool(const GAME_OBJECT&)> neverShownInFog = [](const GAME_OBJECT&) { return false; };
    // The follow-up type a complete object grows into (owner's research done), 0xFFFF none.
    std::function<uint16_t(const GAME_OBJECT&)> growthTarget = [](const GAME_OBJECT&) -> uint16_t { return 0xFFFF; };
    // The follow link's step (a standing follower walks after the followed object).
    std::function<void(GAME_OBJECT&)> followStep = [](GAME_OBJECT& o) { FollowStep(o); };
    // A computer player's guard: whether the unit's command is a detect command.
    std::function<bool(const GAME_OBJECT&)> runsDetectCommand = [](const GAME_OBJECT&) { return false; };
    // The repair (4) and heal (8) alarm flags of a damaged complete object.
    std::function<int32_t(const GAME_OBJECT&)> repairHealFlags = [](const GAME_OBJECT&) { return 0; };
    // Whether the engaged enemy can see the object.
    std::function<bool(const GAME_OBJECT& object, const GAME_OBJECT& enemy)> enemySees =
        [](const GAME_OBJECT&, const GAME_OBJECT&) { return true; };
    // Automatic targeting of the owner's turn (the search conditions and the attack).
    std::function<void(GAME_OBJECT&)> autoTarget = [](GAME_OBJECT&) {};
    // A playing owner's object next to one of an owner in end state 3: that player, -1 none.
    std::function<int(const GAME_OBJECT&)> adjacentPlayer = [](const GAME_OBJECT&) { return -1; };
    // A computer player's loaded transport: the unload request when attacked or arrived.
    std::function<void(GAME_OBJECT&)> transportUnloadRequest = [](GAME_OBJECT& o) { TransportUnloadRequest(o); };
    // Whether the player is run by the computer. Empty: PLAYER_AI.
    std::function<bool(int player)> isComputerPlayer;
    // The carrier type's passenger rules (sim/type_flags.h).
    std::function<bool(const OBJECT_TYPE&)> killsPassengers = [](const OBJECT_TYPE& t) { return KillsPassengers(t); };
    std::function<bool(const OBJECT_TYPE&)> unloadsAtGoal = [](const OBJECT_TYPE& t) { return UnloadsAtGoal(t); };
    // Lets a passenger out by its carrier's exit (LeaveCarrier); false when no place was found.
    std::function<bool(GAME_OBJECT&)> letOut = [](GAME_OBJECT& o) { return LeaveCarrier(o, false); };
    // The root type's climb and descent steps and the height of its slow zone.
    std::function<int32_t(const GAME_OBJECT&)> fastHeightStep = [](const GAME_OBJECT&) { return 1; };
    std::function<int32_t(const GAME_OBJECT&)> slowHeightStep = [](const GAME_OBJECT&) { return 1; };
    std::function<int32_t(const GAME_OBJECT&)> slowZoneHeight = [](const GAME_OBJECT&) { return 0; };
    // A hovering type at its height: counts its hover countdown and steps its hover animation.
    std::function<void(GAME_OBJECT&)> hoverStep = [](GAME_OBJECT&) {};
    // ChooseAttackTarget: the target found, none.
    std::function<GAME_OBJECT*(GAME_OBJECT&)> chooseAttackTarget = [](GAME_OBJECT&) -> GAME_OBJECT* { return nullptr; };
    std::function<void(GAME_OBJECT&, GAME_OBJECT& target)> orderAttack = [](GAME_OBJECT&, GAME_OBJECT&) {};
    std::function<void(GAME_OBJECT&, int32_t flags)> callForHelp = [](GAME_OBJECT&, int32_t) {};
    std::function<void(GAME_OBJECT&)> autoCastSpells = [](GAME_OBJECT&) {};
    std::function<void(GAME_OBJECT&)> updatePlayerVisibility = [](GAME_OBJECT&) {};
    std::function<void(GAME_OBJECT&)> killGameObject = [](GAME_OBJECT&) {};
    std::function<void(GAME_OBJECT&, int player)> changeOwner = [](GAME_OBJECT&, int) {};
    std::function<void(GAME_OBJECT&, int layer)> moveToLayer = [](GAME_OBJECT&, int) {};
    // The animation step; empty: StepAnimation.
    std::function<int(GAME_OBJECT&)> stepAnimation;
    std::function<bool(const GAME_OBJECT&)> isVisibleToLocalPlayer = [](const GAME_OBJECT&) { return false; };
    // The type switch of a pending transformation (map, statistics and sight bookkeeping).
    std::function<void(GAME_OBJECT&, uint16_t typeIndex)> transform = [](GAME_OBJECT&, uint16_t) {};
    // Places one damage fire on the building at a random spot of its picture with a random
    // start frame; false when none could be made. The draws count in the draw sum.
    std::function<bool(GAME_OBJECT& building)> placeFire = [](GAME_OBJECT&) { return false; };
    // Whether the building has a picture to put fires on.
    std::function<bool(const GAME_OBJECT& building)> hasPicture = [](const GAME_OBJECT&) { return false; };
    // The object's screen row relative to the view (for the row lists).
    std::function<int32_t(const GAME_OBJECT&)> screenRow = [](const GAME_OBJECT&) { return 0; };
    std::function<void(GAME_OBJECT&, bool ownLayer)> plotOnMinimap = [](GAME_OBJECT&, bool) {};
    std::function<void(GAME_OBJECT&)> refreshDrawing = [](GAME_OBJECT&) {};
    std::function<bool(const GAME_OBJECT&)> mayBeDrawn = [](const GAME_OBJECT&) { return false; };
    // The building fog bookkeeping of one tick (the state word, redraws, ghosts).
    std::function<void(GAME_OBJECT&)> updateBuildingFog = [](GAME_OBJECT&) {};
    // The computer player that thinks this tick: re-register, ask for an order, fill a transport.
    std::function<void(GAME_OBJECT&)> computerPlayerTurn = [](GAME_OBJECT&) {};
    // The carried object's per-tick work (madness, cell, unload request, a dead carrier).
    std::function<void(GAME_OBJECT&)> carriedStep = [](GAME_OBJECT& o) { CarriedStep(o); };
    std::function<void(GAME_OBJECT&)> alertAttacker = [](GAME_OBJECT&) {};
    // The shown layer and the number of map layers.
    std::function<int32_t()> shownLayer = [] { return 0; };
    std::function<int32_t()> layerCount = [] { return 1; };
};
OBJECT_UPDATE_HOOKS& GetObjectUpdateHooks();
void ResetObjectUpdateHooks();

void UpdateObject(GAME_OBJECT& object);
// Always 1.
int RefreshObjectView(GAME_OBJECT& object);

// Puts UpdateObject and RefreshObjectView into the pool passes and the route probes into the
// route hooks.
void InstallObjectUpdate();
