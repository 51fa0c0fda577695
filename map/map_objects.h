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
#include <vector>

#include "map/map_grid.h"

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
};
struct OBJECT_LAYER_STATE {
    OBJECT_ROWS ground;
    OBJECT_ROWS flying;
    HOVER_RECORD hover;
    int32_t cursor_state = 10;
    bool band_active = false;
    int32_t band_ax = 0, band_ay = 0, band_bx = 0, band_by = 0;
    BAND_RECT band;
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
