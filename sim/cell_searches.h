#pragma once
// Searches for cells: a random free spot near an object, a spot no enemy sees, the nearest
// resource to gather, the route length to a cell, a stopping point along a route, and where
// units that leave a building go. (FindApproachCell and TestRouteTo: sim/route_probes.h.)
#include <cstdint>
#include <functional>

#include "data/queued_command.h"
#include "sim/game_object.h"

// Moves (x, y) to a random cell within 5 that keeps out of the two outer rows and columns;
// unchanged after 12 tries.
void PickRandomCellNear(const GAME_OBJECT& object, int32_t& x, int32_t& y);
bool HasReachedGroupTarget(int32_t x, int32_t y, GAME_OBJECT& object, bool second_flag);
bool IsAreaSeenByEnemy(int32_t radius, const GAME_OBJECT& object);
bool PickUnseenSpotNear(const GAME_OBJECT& object, int32_t radius, QUEUED_COMMAND& out);

// The cell of a resource to gather (kind 16, 32, 48, or 0 the kind the owner needs most), near
// the unit's store building and store point.
bool FindResourceToGather(int32_t& x, int32_t& y, bool prefer_store, int32_t kind, GAME_OBJECT& unit);
// The nearest cell of each kind on the rings 1 .. radius-1 around (x, y); a kind not found keeps
// index -1 in its candidate (see sim/resource_choice.h).
struct RESOURCE_CANDIDATE;
void ScanResourceRings(GAME_OBJECT& unit, int32_t x, int32_t y, int32_t radius, RESOURCE_CANDIDATE& wood,
                       RESOURCE_CANDIDATE& stone, RESOURCE_CANDIDATE& minerals, bool free_test, int32_t kind_filter);
// Another gatherer works the resource whose origin is (x, y).
bool IsResourceCellTaken(const GAME_OBJECT& unit, int32_t x, int32_t y);
// The path length to the cell (search limit 300), -1 unreachable.
int32_t GetRouteLengthTo(int32_t x, int32_t y, GAME_OBJECT& unit);
void SendUnitToRallyPoint(GAME_OBJECT& building);
bool PickStopAlongRoute(GAME_OBJECT& unit, int32_t x, int32_t y, bool straight, bool long_step, int32_t& out_x,
                        int32_t& out_y);

// What the searches ask of the computer players; each does nothing until they put theirs in.
struct CELL_SEARCH_HOOKS {
    // The search radius of the unit's resource slot in its computer player's group, 0 none.
    std::function<int32_t(const GAME_OBJECT& unit)> resourceSlotRadius = [](const GAME_OBJECT&) { return 0; };
    // A store or point command of the unit's computer player takes the unit as its arrived gatherer.
    std::function<void(GAME_OBJECT& unit)> recordArrivedGatherer = [](GAME_OBJECT&) {};
};
CELL_SEARCH_HOOKS& GetCellSearchHooks();
void ResetCellSearchHooks();

// The two settle flags of a computer player's unit: the first while it has not yet reached its
// group's target, the second for the second leg of a group's move.
uint8_t& SettleFlag(GAME_OBJECT& object, bool second);

// Whether the type has a gathering tool (tool slots 9-12).
bool HasGatheringTool(const OBJECT_TYPE& type);
