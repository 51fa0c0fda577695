#pragma once
// MapGrid: one world's map while a mission runs. It owns the cell grid (MAP_CELL, with a frame
// of six cells on every side), the fog grid of the viewing side (a frame of one half-cell),
// each player slot's visibility and detection counters on half-cells, the route-area ids, the
// view origin, the slope-cell list of the world file and the attack-alert timer. The fog,
// route-area and view algorithms live in their own files and work on these layers through the
// accessors below.
//
// Half-cells: half-cell (hr, hc) covers the four cells (2hr..2hr+1, 2hc..2hc+1). Maps have an
// even number of rows and columns, at most kMaxMapSide each (the fog-tile cache covers
// 260 x 260 half-cells); other sizes are refused by CheckMapSize.
//
// What belongs to the viewing side and the view, not to the simulation (a state hash leaves
// it out, see MaskViewState):
//   - every cell's seen object sprite (what the viewing side last saw there);
//   - the cell flags 0x01 (object not yet seen), 0x40 and 0x80 (queued for redraw);
//   - bit 15 of the ground texture (ground hidden under its slope drawing);
//   - the fog grid;
//   - the view origin, its cell, the scroll accumulators and the redraw-pending flag.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/slope_system.h"

namespace kl {
class ByteReader;
class ByteWriter;
}  // namespace kl

class Minimap;

constexpr int kMapPlayerSlots = 8;
constexpr int kMapFrame = 6;            // cells of frame around the interior
constexpr int kFogFrame = 1;            // half-cells of frame around the fog interior
constexpr int kMaxMapSide = 520;        // rows and columns, each
constexpr int kMaxLoadedMaps = 8;
constexpr int kAlertCheckTicks = 48;
constexpr int kAlertQuietTicks = 600;

constexpr uint16_t kNoSprite = 0xFFFF;
constexpr uint16_t kNoSlope = 0xFFFF;
constexpr uint16_t kGroundCovered = 0x8000;  // ground texture bit 15
constexpr uint16_t kGroundSpriteMask = 0x7FFF;

// MAP_CELL flags.
constexpr uint8_t kCellUnseen = 0x01;       // object not yet seen by the viewing side
constexpr uint8_t kCellReserved = 0x02;
constexpr uint8_t kCellWalkable = 0x08;
constexpr uint8_t kCellWater = 0x10;
constexpr uint8_t kCellOccupied = 0x20;     // amount holds the number of the object standing here
constexpr uint8_t kCellObjectQueued = 0x40;
constexpr uint8_t kCellGroundQueued = 0x80;
constexpr uint8_t kCellViewFlags = kCellUnseen | kCellObjectQueued | kCellGroundQueued;
constexpr uint8_t kCellRedrawFlags = kCellObjectQueued | kCellGroundQueued;

// Class byte: bits 5-7 terrain (the owner under a building placed from a world file), bits 0-4
// the placement class.
constexpr int kTerrainShift = 5;
constexpr uint8_t kPlacementClassMask = 0x1F;

struct MAP_CELL {
    uint16_t seen_sprite = kNoSprite;    // the object as the viewing side last saw it
    uint16_t object_sprite = kNoSprite;  // landscape object or building sprite covering the cell
    uint16_t amount = 0;                 // resource left; the object number while kCellOccupied
    uint16_t air_object = 0;             // flying unit above the cell, 0 none
    uint16_t ground = 0;                 // ground texture sprite, bit 15 kGroundCovered
    uint16_t slope = kNoSlope;           // slope word, or the slope drawer once slopes are built
    uint8_t flags = 0;
    uint8_t cell_class = 0;

    int Terrain() const { return cell_class >> kTerrainShift; }
    bool operator==(const MAP_CELL&) const = default;
};

// The stored form of a cell in saved games: the fields in order, little-endian.
constexpr size_t kMapCellBytes = 14;
void WriteMapCell(const MAP_CELL& cell, kl::ByteWriter& out);
void ReadMapCell(MAP_CELL& cell, kl::ByteReader& in);

// The cell without what belongs to the viewing side and the view (see the top of this file):
// seen sprite none, flags 0x01, 0x40 and 0x80 cleared, ground bit 15 cleared.
MAP_CELL MaskViewState(const MAP_CELL& cell);

// An entry of the slope-cell list: a sloped cell and its slope word as the world file gave it.
struct SLOPE_CELL {
    uint16_t row = 0;
    uint16_t column = 0;
    uint16_t slope = kNoSlope;
    bool operator==(const SLOPE_CELL&) const = default;
};

// What a new map takes from the drawing side: the view margins (the largest sprite width and
// height), the clip window's size, and whether the whole map is open.
struct MAP_VIEW_SETUP {
    int32_t margin_x = 0;
    int32_t margin_y = 0;
    int32_t window_width = 0;
    int32_t window_height = 0;
    bool open_map = false;
};
// From CurrentSpriteManager (zeros without one) and the "Открыть карту" setting.
MAP_VIEW_SETUP CurrentMapViewSetup();

// The cell under a map pixel and the pixel's offsets inside that cell's tile box.
struct CELL_POINT {
    int32_t row = 0;
    int32_t column = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    bool operator==(const CELL_POINT&) const = default;
};
CELL_POINT ScreenToCell(int32_t x, int32_t y);

// True when a map of rows x cols can be held: both even, 2..kMaxMapSide. Otherwise writes one
// line naming `what` (the file or caller) and the size to the error log and answers false.
bool CheckMapSize(int32_t rows, int32_t cols, const char* what);

class MapGrid {
public:
    // Builds every layer for rows x cols cells and centres the view. A size that CheckMapSize
    // refuses (it writes its line) makes an empty map (0 x 0, IsEmpty), so that callers never
    // index past a layer.
    MapGrid(int32_t rows, int32_t cols);
    MapGrid(int32_t rows, int32_t cols, const MAP_VIEW_SETUP& setup);
    ~MapGrid();
    MapGrid(const MapGrid&) = delete;
    MapGrid& operator=(const MapGrid&) = delete;

    // --- Sizes ----------------------------------------------------------------------------
    int32_t rows() const { return rows_; }
    int32_t cols() const { return cols_; }
    int32_t half_rows() const { return half_rows_; }
    int32_t half_cols() const { return half_cols_; }
    int32_t fog_rows() const { return half_rows_ + 2 * kFogFrame; }  // with the frame
    int32_t fog_cols() const { return half_cols_ + 2 * kFogFrame; }
    int32_t grid_rows() const { return rows_ + 2 * kMapFrame; }      // with the frame
    int32_t grid_cols() const { return cols_ + 2 * kMapFrame; }
    bool IsEmpty() const { return rows_ == 0 || cols_ == 0; }

    bool InMap(int32_t row, int32_t column) const {
        return row >= 0 && column >= 0 && row < rows_ && column < cols_;
    }
    bool InHalfMap(int32_t half_row, int32_t half_column) const {
        return half_row >= 0 && half_column >= 0 && half_row < half_rows_ && half_column < half_cols_;
    }

    // --- Cells: interior (0, 0) is grid cell (6, 6); rows and columns -6 .. size + 5 -------
    MAP_CELL& Cell(int32_t row, int32_t column) { return cells_[CellIndex(row, column)]; }
    const MAP_CELL& Cell(int32_t row, int32_t column) const { return cells_[CellIndex(row, column)]; }
    // The interior row: [0] is cell (row, 0); valid from [-6] to [cols + 5].
    MAP_CELL* CellRow(int32_t row) { return &cells_[CellIndex(row, 0)]; }
    const MAP_CELL* CellRow(int32_t row) const { return &cells_[CellIndex(row, 0)]; }
    // The whole grid, frame included, grid_rows() x grid_cols() row by row (route code works
    // in these coordinates: interior + 6).
    MAP_CELL* GridCells() { return cells_.data(); }
    const MAP_CELL* GridCells() const { return cells_.data(); }

    // --- Route-area ids: rows x cols bytes ----------------------------------------------------
    uint8_t& RouteArea(int32_t row, int32_t column) { return route_areas_[size_t(row) * cols_ + column]; }
    uint8_t RouteArea(int32_t row, int32_t column) const { return route_areas_[size_t(row) * cols_ + column]; }
    uint8_t* RouteAreas() { return route_areas_.data(); }
    const uint8_t* RouteAreas() const { return route_areas_.data(); }

    // --- Per player slot (0-7), half_rows x half_cols each ----------------------------------
    uint16_t& Visibility(int player, int32_t half_row, int32_t half_column) {
        return visibility_[player][size_t(half_row) * half_cols_ + half_column];
    }
    uint16_t Visibility(int player, int32_t half_row, int32_t half_column) const {
        return visibility_[player][size_t(half_row) * half_cols_ + half_column];
    }
    uint16_t* VisibilityLayer(int player) { return visibility_[player].data(); }
    const uint16_t* VisibilityLayer(int player) const { return visibility_[player].data(); }
    uint8_t& Detection(int player, int32_t half_row, int32_t half_column) {
        return detection_[player][size_t(half_row) * half_cols_ + half_column];
    }
    uint8_t Detection(int player, int32_t half_row, int32_t half_column) const {
        return detection_[player][size_t(half_row) * half_cols_ + half_column];
    }
    uint8_t* DetectionLayer(int player) { return detection_[player].data(); }
    const uint8_t* DetectionLayer(int player) const { return detection_[player].data(); }

    // --- Fog grid of the viewing side: interior (0, 0) is grid (1, 1); -1 .. half size -------
    uint16_t& Fog(int32_t half_row, int32_t half_column) { return fog_[FogIndex(half_row, half_column)]; }
    uint16_t Fog(int32_t half_row, int32_t half_column) const { return fog_[FogIndex(half_row, half_column)]; }
    // The interior half-row: [0] is half-cell (half_row, 0); [-1] and [half_cols] the frame.
    uint16_t* FogRow(int32_t half_row) { return &fog_[FogIndex(half_row, 0)]; }
    const uint16_t* FogRow(int32_t half_row) const { return &fog_[FogIndex(half_row, 0)]; }
    // fog_rows() x fog_cols(), frame included.
    uint16_t* FogGrid() { return fog_.data(); }
    const uint16_t* FogGrid() const { return fog_.data(); }

    // --- Slope-cell list --------------------------------------------------------------------
    std::vector<SLOPE_CELL>& SlopeCells() { return slope_cells_; }
    const std::vector<SLOPE_CELL>& SlopeCells() const { return slope_cells_; }

    // --- View -----------------------------------------------------------------------------
    // Puts the map point (x, y) at the centre of the view window; recomputes the origin cell.
    void CentreViewOn(int32_t x, int32_t y);
    // The view origin cell from the view origin and margins.
    void UpdateViewOriginCell();

    // --- Attack alert ---------------------------------------------------------------------
    // A hit on an object of the local player: ignored while the quiet timer runs or once an
    // object seen on screen is recorded; otherwise kept as seen on screen or as waiting.
    void RecordAttack(int32_t object, bool on_screen);
    // Once a tick for the current map.
    void TickAlert();
    void ResetAlert();

    // --- Saved map state ------------------------------------------------------------------
    void Save(kl::ByteWriter& out) const;
    // Reads what Save wrote into a map built with the same size. False, with a line in the
    // error log, when the input is short or a slope entry lies outside the map; the map is
    // then left as far as it was read.
    bool Load(kl::ByteReader& in);

    // Fields the view, the simulation and the map cache use directly.
    int32_t map_number = 0;
    CELL_POINT view_origin_cell;
    int32_t view_x = 0;
    int32_t view_y = 0;
    int32_t margin_x = 0;
    int32_t margin_y = 0;
    int32_t window_width = 0;   // the clip window's size at construction, for centring
    int32_t window_height = 0;
    int32_t scroll_x = 0;       // view moves since the object layer was last drawn
    int32_t scroll_y = 0;
    uint8_t redraw_pending = 0;
    int32_t alert_quiet = 0;
    int32_t alert_check = kAlertCheckTicks;
    int32_t alert_seen_object = -1;     // attacked own object seen on screen, -1 none
    int32_t alert_waiting_object = -1;  // attacked own object waiting for an alert, -1 none

    // --- Slope drawers (map/slope_system.h) -------------------------------------------------
    // Filled by BuildSlopes; after it the cells' slope fields hold drawer numbers. The pool and
    // the current layer exist only while the builder runs.
    SLOPE_DRAWERS slope_drawers;
    SlopePool* slope_pool = nullptr;
    uint8_t slope_layer = kNoSlopeLayer;
    // --- End of slope drawers ---------------------------------------------------------------

private:
    size_t CellIndex(int32_t row, int32_t column) const {
        return size_t(row + kMapFrame) * size_t(cols_ + 2 * kMapFrame) + size_t(column + kMapFrame);
    }
    size_t FogIndex(int32_t half_row, int32_t half_column) const {
        return size_t(half_row + kFogFrame) * size_t(half_cols_ + 2 * kFogFrame) + size_t(half_column + kFogFrame);
    }
    void Build(int32_t rows, int32_t cols, const MAP_VIEW_SETUP& setup);

    int32_t rows_ = 0;
    int32_t cols_ = 0;
    int32_t half_rows_ = 0;
    int32_t half_cols_ = 0;
    std::vector<uint16_t> visibility_[kMapPlayerSlots];
    std::vector<uint16_t> fog_;
    std::vector<uint8_t> detection_[kMapPlayerSlots];
    std::vector<uint8_t> route_areas_;
    std::vector<MAP_CELL> cells_;
    std::vector<SLOPE_CELL> slope_cells_;
};

// Hooks the upper layers fill at start-up; null does nothing.
struct MAP_HOOKS {
    // A status-line message (the map switch).
    void (*status_message)(const char* text) = nullptr;
    // The centre cell of an object's footprint; false when the object is gone.
    bool (*object_centre)(int32_t object, int32_t& row, int32_t& column) = nullptr;
    // Pings the current minimap at a cell and plays the alert sound.
    void (*ping_minimap)(int32_t row, int32_t column) = nullptr;
};
extern MAP_HOOKS MapHooks;

// The fog-tile cache's current generation (bits 9-14, stepped by 512). A refresh that brings it
// to kFogGenerationWrap clears the cache, so SwitchMapAndResetFog sets it there.
constexpr uint16_t kFogGenerationWrap = 0x7E00;
extern uint16_t FogCacheGeneration;

// The table of loaded maps, kept by the map cache (not owned here), and the current map.
extern MapGrid* LoadedMaps[kMaxLoadedMaps];
extern Minimap* LoadedMinimaps[kMaxLoadedMaps];
extern int32_t LoadedMapCount;
extern int32_t CurrentMapIndex;
// The current map, or null.
MapGrid* CurrentMap();

// Makes map n current; false (with a message when n is not loaded) when nothing changed.
bool SwitchMap(int32_t n);
// SwitchMap, and on a change sets the fog generation so that the next refresh clears the cache.
bool SwitchMapAndResetFog(int32_t n);
