#pragma once
// The object layer over the landscape: depth rows of units and buildings, the selection filter,
// the marker of the object under the cursor, the placement cursor's look, the rubber band and
// PickAt (the object under a screen point, read from the depth surface).
//
// Depth: drawing with key k stores k + 1 (engine/raster/draw_modes.h). An object on diagonal
// line L is drawn with key L + 2046, so a depth value V above 2046 names line V - 2047.
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "map/map_grid.h"

class Sprite;

constexpr int kObjectRowCount = 180;
constexpr int kObjectRowLength = 90;
constexpr int kRowLead = 50;             // rows kept in front of the first visible line
constexpr int32_t kDepthBase = 2046;     // key of diagonal line 0
constexpr uint32_t kFilterAll = 0x100000;
constexpr uint32_t kFilterNone = 0xE00000;

// One table of depth rows. Rows hold kObjectRowLength objects; a full row refuses more.
struct OBJECT_ROWS {
    std::array<uint16_t, kObjectRowCount> counts{};
    std::array<std::array<int32_t, kObjectRowLength>, kObjectRowCount> items{};
    void Clear() { counts.fill(0); }
    // False (the object is not added) when row is outside 0..179 or the row is full.
    bool Add(int32_t row, int32_t object);
    // Reserves n consecutive slots in a row; the first slot, or -1 when they do not fit.
    int32_t Reserve(int32_t row, int32_t n);
};

// The depth row of diagonal line `line`, clamped to 0..179.
int32_t DepthRowOf(int32_t line, int32_t first_visible_line);

// The diagonal line of an object: that of its origin cell, with column + footprint columns -
// footprint rows in place of the column when the footprint is wider than deep.
int32_t ObjectLine(const MapGrid& map, int32_t row, int32_t column, int32_t foot_rows, int32_t foot_columns);

// The progress percentage of an order: progress * 100 / total, 100 when the total is 0 or less,
// held to 0..100.
int32_t ProgressPercent(int64_t progress, int64_t total);

// The selection filter: one predicate for every code. 0 and kFilterNone are "no filter";
// kFilterAll passes every object; the other codes ask the game view's predicate, and pass
// every object while none is installed.
struct FILTER_OBJECT {
    int32_t object = -1;
    int32_t type = -1;
};
using FilterPredicate = std::function<bool(uint32_t code, const FILTER_OBJECT& object)>;
bool FilterActive(uint32_t code);
bool PassesSelectionFilter(uint32_t code, const FILTER_OBJECT& object, const FilterPredicate& predicate);

// The rubber band with its corners in order (left <= right, top <= bottom).
struct BAND_RECT {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Contains(int32_t x, int32_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
BAND_RECT NormaliseBand(int32_t ax, int32_t ay, int32_t bx, int32_t by);

struct OBJECT_LAYER_STATE;

// --- Adding an object to the rows -----------------------------------------------------------
// The fields of a live object that the object layer reads and writes (the simulation's object
// fills the first part and takes the drawn part back).
struct LAYER_OBJECT {
    int32_t number = 0;
    int32_t map = 0;
    uint16_t sprite = kNoSprite;    // current sprite, kNoSprite none
    bool carried_hidden = false;    // carried, and the carrier's type does not show it
    int32_t map_x = 0, map_y = 0;   // map position
    int32_t altitude = 0;
    int32_t mode = 0;
    bool has_shadow = false;        // the next sprite number is its shadow
    int32_t row = 0, column = 0;    // origin cell
    int32_t foot_rows = 1, foot_columns = 1;
    bool flying = false;            // movement class 8
    bool building = false;
    int32_t kind = 0;
    bool selected = false;          // selected, on this map
    bool marker_state = false;      // the state value that asks for marker 5
    int32_t followers = 0;          // a group leader's followers
    int32_t leader = 0;             // the group leader, 0 none (a leader leads itself)
    // Drawn part.
    int32_t x = 0, y = 0, shadow_y = 0;
    int32_t depth = 0;
    uint8_t marker = 0;             // 0 none, 1 or 5
    int32_t marker_x = 0, marker_y = 0;
};
struct DRAW_OBJECT_HOOKS {
    // Whether the sprite placed at (x, y) with the mode meets the clip window; default: the
    // current sprite manager's sprite through IfOnWindow.
    std::function<bool(uint16_t sprite, int32_t x, int32_t y, int32_t mode)> on_window;
    // Whether the marker of the object at its position meets the clip window; default: true
    // when the point lies in the view window.
    std::function<bool(const LAYER_OBJECT& object, int32_t x, int32_t y)> marker_on_window;
    // A group leader's members besides itself: (object, slot in the group), slot 1 and up.
    std::function<std::vector<std::pair<int32_t, int32_t>>(int32_t leader)> group_members;
};
// Computes the object's screen position and appends it to its row: answers the depth row, -1
// when the object is not drawn (no sprite, hidden in its carrier, off the window and unmarked,
// or its row is full). A group leader takes one run of slots for itself (slot 0) and its
// members; members are appended by their leader, not by themselves.
int32_t DrawMapObject(OBJECT_LAYER_STATE& state, const MapGrid& map, LAYER_OBJECT& object,
                      const DRAW_OBJECT_HOOKS& hooks = {});

// --- Drawing one object of a row ------------------------------------------------------------
// What DrawObjectRows reads of one object.
struct ROW_OBJECT {
    int32_t number = 0;
    int32_t type = -1;
    uint16_t sprite = kNoSprite;
    int32_t x = 0, y = 0, shadow_y = 0, depth = 0;
    int32_t mode = 0;
    bool has_shadow = false;
    bool flying_class = false;      // movement class 8 or 10
    bool move_class8 = false;
    int32_t kind = 0;
    bool type_blend = false;        // the type asks for mode | 0x100
    uint8_t transparency = 0;       // above 0: invisible
    bool fog_ghost = false;
    int32_t team_colour = 0;
    uint8_t marker = 0;
    bool alive = true, hidden = false;
    bool selectable = false;        // a selectable unit not yet in a group
    // The current order, for a building in the flying table.
    int32_t order_code = 0;
    int32_t order_type = -1;
    bool order_type_is_building = false;
    int64_t progress = 0, total = 0;
};
// The drawing mode of an object of a row.
int32_t RowObjectMode(const ROW_OBJECT& object);
struct ROW_HOOKS {
    std::function<ROW_OBJECT(int32_t object)> describe;
    // Draws the sprite with the team colour and mode (its shadow first when it has one).
    std::function<void(const ROW_OBJECT& object, int32_t mode)> draw_sprite;
    std::function<void(const ROW_OBJECT& object)> draw_marker_and_bars;
    // The order's type icon over the building with its percentage text and frame.
    std::function<void(const ROW_OBJECT& object, int32_t percent)> draw_progress;
    // The hit test of the sprite (mode | 8) against the cursor.
    std::function<bool(const ROW_OBJECT& object, int32_t mode)> under_cursor;
    std::function<bool(uint32_t code, const FILTER_OBJECT& object)> filter;
    std::function<void(int32_t object)> select;
};
struct ROWS_RESULT {
    int32_t kind = 0;         // 2: an object under the cursor
    int32_t object = 0;
    int32_t selected = 0;     // objects the filter added
};
// Draws one table of rows, far rows first. With a filter active, objects that pass are added
// to the selection when they lie in the band (or whole_selection) and are selectable; without
// one, the object under the cursor is found by hit test.
void DrawObjectRows(ROWS_RESULT& result, const OBJECT_ROWS& rows, bool flying, uint32_t filter_code,
                    bool whole_selection, const BAND_RECT& band, const ROW_HOOKS& hooks);

// --- Placement cursor --------------------------------------------------------------------
// What MarkPlacementCells reports for the footprint under the mouse.
struct PLACEMENT_MARKS {
    struct CELL {
        int32_t row = 0, column = 0;
        bool good = false;
    };
    std::vector<CELL> cells;     // the listed footprint cells
    bool some_seen = false;      // some footprint cell has been seen
    bool neighbour_ok = false;   // the required neighbour is present
};
enum class CursorLook : uint8_t { kNormal, kGood, kBad };
struct CURSOR_DECISION {
    CursorLook look = CursorLook::kNormal;
    uint16_t colour = 0;        // the single colour for kGood and kBad
    int32_t cursor_state = 10;  // 10 allowed, 12 refused
};
// Good (colour 31) when both reports hold and every listed cell is good; bad (red at the depth)
// otherwise; with no listed cell the building is drawn normally and the state stays 10.
CURSOR_DECISION DecidePlacementCursor(const PLACEMENT_MARKS& marks, int bits_per_pixel);

// --- The marker of the object under the cursor ---------------------------------------------
struct HOVER_RECORD {
    int32_t map = -1;             // the map it names, -1 none
    int32_t row = -1, column = -1;
    bool landscape = false;       // a landscape object (else a building)
    int32_t object = -1;
};

// --- Drawing the object layer ---------------------------------------------------------------
struct OBJECT_LAYER_HOOKS {
    // Draws one object of a row table (flying: the flying table).
    std::function<void(int32_t object, bool flying)> draw_object;
    // Draws the marker of a landscape object at a cell.
    std::function<void(int32_t row, int32_t column)> draw_hover_marker;
    // Lists the footprint of the type being placed at the mouse cell; null: no placement.
    std::function<bool(PLACEMENT_MARKS& marks)> mark_placement;
    std::function<void(const CURSOR_DECISION&, const PLACEMENT_MARKS&)> draw_placement;
    // The hovered building's marker over its footprint and its bars (unless its type forbids).
    std::function<void(int32_t object)> draw_building_marker;
    // The full row drawing; without describe, draw_object is called for each object instead.
    ROW_HOOKS rows;
    std::function<void()> clear_selection;
    // After a filter selected several objects: keeps only the local player's when it has some.
    std::function<void()> keep_own_selection;
};
struct OBJECT_LAYER_STATE {
    OBJECT_ROWS ground;
    OBJECT_ROWS flying;
    HOVER_RECORD hover;
    int32_t cursor_state = 10;
    bool band_active = false;
    int32_t band_ax = 0, band_ay = 0, band_bx = 0, band_by = 0;
    BAND_RECT band;
    uint32_t filter_code = 0;
    bool whole_selection = false;
    ROWS_RESULT result;  // the object under the cursor and the filter's count, this frame
};
// Steps 1 to 6. A hovered landscape cell that no longer holds an object clears the record and
// skips only its marker: the rows are drawn in that frame all the same.
void DrawMapObjects(OBJECT_LAYER_STATE& state, MapGrid& map, const OBJECT_LAYER_HOOKS& hooks);

// --- Picking --------------------------------------------------------------------------------

struct PICK_RESULT {
    int32_t row = -1, column = -1;
    int32_t clamped_row = -1, clamped_column = -1;
    uint8_t cell_class = 255;
    int32_t origin_row = -1, origin_column = -1;  // the landscape object picked
    int32_t building = -1;                        // the building picked, -1 none
    int32_t kind = 0;  // the landscape kind of what was picked, 0 none
};
struct PICK_HOOKS {
    // The depth-surface value at a screen point (0 outside it).
    std::function<uint16_t(int32_t x, int32_t y)> depth_at;
    // The origin cell of the seen object covering a cell; false when none.
    std::function<bool(int32_t row, int32_t column, int32_t& origin_row, int32_t& origin_column)> find_origin;
    // Hit test of the seen sprite at an origin against the point with a depth key (raster depth key+1).
    std::function<bool(int32_t origin_row, int32_t origin_column, uint16_t sprite, int32_t x, int32_t y,
                       int32_t key)> hit_test;
    // The landscape kind bits of a sprite (0x70 a placed building sprite).
    std::function<int32_t(uint16_t sprite)> sprite_kind;
    // Whether a hit counts: landscape footprint unexplored state 0, or a pickable building.
    std::function<bool(int32_t origin_row, int32_t origin_column, bool building)> counts;
};
// ceil(h / 2) and floor(h / 2) for any sign (C division truncates toward zero).
int32_t CeilHalf(int32_t h);
int32_t FloorHalf(int32_t h);
// The full pick of a point: screen pixels unless map_pixels. The screen point becomes a map
// pixel through the view window, margins and view origin. Answers the kind picked, 0 none.
int32_t PickAt(const MapGrid& map, int32_t x, int32_t y, bool map_pixels, PICK_RESULT& result,
               const PICK_HOOKS& hooks);

// Pick hooks over the current sprite manager and the map's seen sprites: the depth surface's
// word at a point, FindSeenObjectOrigin, Sprite::HitTest at the origin, the sprite's kind; a
// landscape hit counts when its footprint's fog state is 0, a building when accepts_building
// says so (any building when null).
PICK_HOOKS MakeSpritePickHooks(const MapGrid& map, std::function<bool(int32_t building)> accepts_building = {});

// The placement cursor drawn from the decision: the building sprite at the footprint's origin
// in one colour (or normally), then each listed cell's marker. Null sprites are skipped.
void DrawPlacementCursor(const MapGrid& map, int32_t row, int32_t column, Sprite* building,
                         const CURSOR_DECISION& decision, const PLACEMENT_MARKS& marks, Sprite* good_marker,
                         Sprite* bad_marker);

// Fills the map's part of FindBuildPosition (data/object_derived.h): the placement test and
// the ring check over LoadedMaps.
void InstallBuildSiteHooks();
