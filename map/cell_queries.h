#pragma once
// Cell queries and updates: which object covers a cell and where its origin lies, whether a
// unit may step on a cell, whether an object type may stand somewhere, and placing and
// removing objects on the cell grid. Sight is not touched here: the simulation adds and
// removes an object's sight once per placement.
//
// What the map needs of live objects and of the simulation comes through CellQueryHooks,
// filled by the upper layers at start-up (harmless defaults until then; tests put fakes in).
#include <cstdint>
#include <functional>
#include <vector>

#include "map/landscape_body.h"  // LANDSCAPE_SPRITE
#include "map/map_grid.h"

// Answers of the placement test and of the passability query.
constexpr int kPlaceAllowed = 10;
constexpr int kPlaceRefused = 12;
constexpr int kPlaceMustMove = 13;

constexpr uint16_t kNoNeighbour = 0xFFFF;  // neighbour type or distance: none

// Kind bits of landscape sprites (flags & 0x70).
constexpr int kLandscapeKindMask = 0x70;
constexpr int kKindTree = 0x10;
constexpr int kKindStone = 0x20;
constexpr int kKindMineral = 0x30;
constexpr int kKindMountain = 0x50;
constexpr int kKindDecoration = 0x60;
constexpr int kKindPlacedSprite = 0x70;

// Object kinds.
constexpr int kObjectKindResearch = 1;
constexpr int kObjectKindUnit = 3;
constexpr int kObjectKindBuilding = 4;

// Order codes the queries look at.
constexpr int kOrderGather = 8;

// What the queries read of an object type.
struct PLACEMENT_TYPE {
    int32_t footprint_rows = 1;
    int32_t footprint_columns = 1;
    uint8_t move_class = 0;  // 0, 8 free-placed; 4, 10 not on water; 5 only on water; 8, 10 fly
    uint8_t kind = 0;
    bool occupies_cells = true;
    uint16_t map_sprite = kNoSprite;
    uint16_t neighbour_type = kNoNeighbour;
    uint16_t neighbour_distance = kNoNeighbour;
    bool needs_clearance = false;  // room free of trees, stones and minerals
};

// What the queries read of a live object (by its object number; 0 is none).
struct LIVE_OBJECT_INFO {
    bool exists = false;
    int32_t type = -1;
    int32_t player = 0;
    int32_t row = 0;  // origin cell
    int32_t column = 0;
    int32_t order = 0;         // current order code
    bool blocking = false;     // the unit refuses to make way
    bool carried = false;
    int32_t wait_counter = 0;
    int32_t waits_for = 0;     // object it waits for, 0 none
    bool route_running = false;
    // Gathering: whether the retarget handler is the one the gather start installs, the target
    // object (0 none) and whether it is within the unit's largest weapon radius, the target cell.
    bool gather_start_handler = false;
    int32_t target_object = 0;
    bool target_in_reach = false;
    int32_t target_row = -1;
    int32_t target_column = -1;
};


// The cell-scan parameters the hit resolution reads.
struct CELL_SCAN_PARAMS {
    int32_t damage = 0;
    int32_t budget = 0;
    int32_t handler = 0;
    int32_t flags = 0;
    bool extra = false;
};
extern CELL_SCAN_PARAMS CellScanParams;

struct CELL_QUERY_HOOKS {
    std::function<PLACEMENT_TYPE(int32_t type)> describe_type = [](int32_t) { return PLACEMENT_TYPE{}; };
    std::function<LIVE_OBJECT_INFO(int32_t object)> describe_object = [](int32_t) { return LIVE_OBJECT_INFO{}; };
    // Default: the current sprite manager's entry (1 x 1, kind 0 without one).
    std::function<LANDSCAPE_SPRITE(uint16_t sprite)> describe_sprite;
    // Default: sets the kind bits of the current sprite manager's entry.
    std::function<void(uint16_t sprite, int32_t kind)> set_sprite_kind;
    // IsBusyMoving: not a building, and waiting or playing a move or turn animation.
    std::function<bool(int32_t object)> is_busy_moving = [](int32_t) { return false; };
    // RebuildZonesAround: the route zones over a footprint.
    std::function<void(MapGrid&, int32_t row, int32_t column, int32_t rows, int32_t columns)>
        rebuild_zones_around = [](MapGrid&, int32_t, int32_t, int32_t, int32_t) {};
    // Cell-scan handler 0 (the hit resolution) for a unit standing where an object arrives;
    // the simulation marks the unit and moves the arriving object for the call.
    std::function<void(int32_t unit, int32_t row, int32_t column, int32_t arriving, int32_t extra)>
        cell_scan_handler0 = [](int32_t, int32_t, int32_t, int32_t, int32_t) {};
    std::function<bool(int32_t player)> map_revealed = [](int32_t) { return false; };
    std::function<bool(int32_t a, int32_t b)> allied = [](int32_t a, int32_t b) { return a == b; };
    // Bit p for every ally of the player (itself included).
    std::function<uint8_t(int32_t player)> allies_of = [](int32_t p) {
        return static_cast<uint8_t>(p >= 0 && p < 8 ? 1u << p : 0u);
    };
    // The player's objects are hidden (its player-state flag).
    std::function<bool(int32_t player)> player_hidden = [](int32_t) { return false; };
    // Whether a footprint is visible on the screen of the current map (no invalidation pending).
    std::function<bool(const MapGrid&, int32_t row, int32_t column, int32_t rows, int32_t columns)>
        footprint_visible = [](const MapGrid&, int32_t, int32_t, int32_t, int32_t) { return false; };
    std::function<void(MapGrid&)> invalidate_view = [](MapGrid&) {};
    std::function<void(MapGrid&, int32_t row, int32_t column)> repaint_minimap_cell = [](MapGrid&, int32_t,
                                                                                         int32_t) {};
    // Reveals the remembered objects over a footprint.
    std::function<void(MapGrid&, int32_t row, int32_t column, int32_t rows, int32_t columns)> reveal_objects =
        [](MapGrid&, int32_t, int32_t, int32_t, int32_t) {};
    // A stone or mineral resource linked to the sprite at the origin is used up.
    std::function<void(MapGrid&, int32_t row, int32_t column)> resource_used_up = [](MapGrid&, int32_t,
                                                                                     int32_t) {};
};
CELL_QUERY_HOOKS& GetCellQueryHooks();
void ResetCellQueryHooks();

// Set by the placement test: the last unit found standing on the footprint (0 none) and
// whether the last refusal was for want of the required neighbour.
extern int32_t PlacementBlockingUnit;
extern bool PlacementNeighbourRefused;
// Set around a call by callers that place without regard to what the player has seen.
extern bool IgnoreSeenArea;

struct PLACEMENT_CELL {
    int32_t row = 0;
    int32_t column = 0;
    uint8_t good = 0;
    bool operator==(const PLACEMENT_CELL&) const = default;
};
// The building cursor's cells, filled by MarkPlacementCells.
extern std::vector<PLACEMENT_CELL> PlacementCells;

// Moves (row, column) to the origin of the landscape object covering it.
void FindObjectOrigin(const MapGrid& map, int32_t& row, int32_t& column);
// The same for the remembered object; true when the origin is not queued for redraw (0x40).
bool FindSeenObjectOrigin(const MapGrid& map, int32_t& row, int32_t& column);

// Placement class bits 0-4; -1 outside the map.
int GetCellClass(const MapGrid& map, int32_t column, int32_t row);
// The flying unit above the cell, else the unit or building on it; 0 none.
int32_t GetObjectAt(const MapGrid& map, int32_t column, int32_t row);
// Passability for the path search, in grid coordinates (interior + 6): 10, 12 or 13. unit is
// the asking unit's number, 0 none.
int GetCellPassability(const MapGrid& map, int32_t grid_column, int32_t unit, int32_t grid_row);

// The placement test: 10, 12 or 13. row and column are the scan cursor (see the .cpp). cell_class
// is the placement class every footprint cell must have, -1 any.
int TestPlacement(const MapGrid& map, int32_t& row, int32_t& column, int32_t type, int32_t player,
                  bool units_refuse, bool check_reserved, int cell_class);

// Fills PlacementCells for a building of the type placed by the player at (row, column).
// Answers bit 0 some footprint cell seen, bit 1 the required neighbour present.
int MarkPlacementCells(const MapGrid& map, int32_t column, int32_t row, int32_t type, int32_t player);

bool TestFreeBlock(int32_t size, const MapGrid& map, int32_t row, int32_t column, int32_t margin,
                   int32_t viewing_player, bool unseen);
// Tries the nine positions step away (row by row); area -1 any route area.
bool FindFreeBlockAround(int32_t& row, int32_t step, int32_t& column, const MapGrid& map, int32_t margin,
                         int32_t viewing_player, int32_t area, bool unseen);

// Puts an object of the type on the cells (row .. end_row - 1, column .. end_column - 1 clear
// landscape for a building).
void PlaceObject(MapGrid& map, int32_t object, int32_t type, int32_t row, int32_t column, int32_t end_row,
                 int32_t end_column);
void RemoveObject(MapGrid& map, int32_t object);
// Frees the footprint of the type at (row, column) for the arriving object.
void ClearFootprint(MapGrid& map, int32_t row, int32_t column, int32_t arriving, int32_t type);
// Removes the landscape object whose origin is (row, column).
void RemoveLandscapeObject(MapGrid& map, int32_t row, int32_t column);
// Puts a building's remains; answers whether they were visible.
bool PlaceSprite(MapGrid& map, int32_t row, int32_t column, uint16_t sprite);

// True when another gatherer works the landscape resource whose origin is (row, column).
bool IsResourceTaken(const MapGrid& map, int32_t row, int32_t column);
