#pragma once
// The per-object steps of the pool passes, the draw and frame passes, defeat and victory, the
// removal of an object from the game and the small finders other parts use.
//
// What later parts of the simulation do for one object (its tick, its animation, its commands,
// its map cells) is reached through OBJECT_PASS_SERVICES; each entry does the narrow exact case
// (or nothing) until those parts fill it. Objects without a type (the placeholder holding slot 0
// of the unit pool) are skipped by every pass here.
#include <cstdint>
#include <functional>

#include "data/queued_command.h"
#include "engine/text/string.h"
#include "sim/game_object.h"
#include "sim/object_pool.h"

class MapGrid;

// The draw list as the draw passes hand objects to it.
class ObjectDrawList {
public:
    virtual ~ObjectDrawList() = default;
    virtual void AddObject(GAME_OBJECT& object, bool ghost, int32_t order) = 0;
};

struct OBJECT_PASS_SERVICES {
    std::function<bool(const GAME_OBJECT&)> isVisibleToLocalPlayer = [](const GAME_OBJECT&) { return false; };
    std::function<void(GAME_OBJECT&)> animationStep = [](GAME_OBJECT&) {};
    std::function<void(GAME_OBJECT&)> updateObject = [](GAME_OBJECT&) {};
    // The per-frame object step of the command driver.
    std::function<void(GAME_OBJECT&)> frameStep = [](GAME_OBJECT&) {};
    // Empty: mode 0 replaces the queue of an object that has one.
    std::function<void(GAME_OBJECT&, const QUEUED_COMMAND&, int mode)> issueCommand;
    // A status-line text with the status sound.
    std::function<void(const String& text)> showStatus = [](const String&) {};
    // Takes a unit or building off the map cells and out of the other players' object lists.
    std::function<void(GAME_OBJECT&)> takeOffMap = [](GAME_OBJECT&) {};
    // Refreshes an object's screen position (sound); the view centre and the volume setting.
    std::function<void(GAME_OBJECT&)> refreshScreenPosition = [](GAME_OBJECT&) {};
    std::function<void(int32_t layer, int32_t& x, int32_t& y)> viewCentre = [](int32_t, int32_t& x, int32_t& y) {
        x = y = 0;
    };
    std::function<int32_t()> soundVolume = [] { return 100; };
    // The type's store mask (which resources its buildings take in); bit 3 is not a store.
    std::function<uint32_t(const OBJECT_TYPE&)> storeMask = [](const OBJECT_TYPE&) { return 0u; };
};
OBJECT_PASS_SERVICES& GetObjectPassServices();

// Fills the pool-pass hooks (sim/object_pool.h) and the session's named calls with this file's
// steps. The session calls it before its first pass; tests call it themselves.
void InstallObjectPasses();

// Whether a linked object still lives: in use and not dying.
bool IsLiveObject(const GAME_OBJECT* object);
// The type's flag word bit 0 clear and kind 4: counted as a building.
bool CountsAsBuilding(const GAME_OBJECT& object);
// A type's commanded flag: its objects take orders.
bool IsCommandedType(const OBJECT_TYPE* type);

// Frame and draw passes; the frame pass runs pools 3, 0, 1 and 2 in that order.
void RunFramePasses();
void DrawObjectPools(ObjectDrawList& list);

void CheckTeamDefeat(OBJECT_POOL& pool);
void StopPlayerObjects(OBJECT_POOL& pool, int player);
void CentreViewOnStartObject(const OBJECT_POOL& pool, int local_player);

void KillObject(GAME_OBJECT& object);
void DetachFromParent(GAME_OBJECT& object, bool renumber);

GAME_OBJECT* FindResourceObjectAt(OBJECT_POOL& pool, int32_t y, int32_t x);
struct OBJECT_STATE_COUNTS {
    int32_t units = 0, buildings = 0, hiddenUnits = 0, hiddenBuildings = 0, dying = 0, free = 0;
};
OBJECT_STATE_COUNTS CountObjectsByState(const OBJECT_POOL& pool);
int32_t GetSightRange(const GAME_OBJECT& object);
// player -1: any enemy of the object's owner sees its half-cell; else any ally of player.
bool IsObjectSeenByTeam(int player, const GAME_OBJECT& object);

void RemoveLayerObjects(OBJECT_POOL& pool, int32_t layer);
void ShiftLayerIndices(OBJECT_POOL& pool, int32_t layer);

// Both out values start at 1000000 and are 0 when nothing was found.
void MeasureDistanceToStores(int32_t x, int32_t y, int32_t width, int32_t height, int32_t layer, int player,
                             int32_t& enemy, int32_t& store);
int32_t GetObjectSoundVolume(GAME_OBJECT& object, bool attack);
