#pragma once
// The isometric landscape view: the projection, the walk over the cells under a rectangle, the
// redraw queues and their flush, cell texturing, scrolling, the full redraw and the span drawing.
//
// The view keeps the sprite manager's landscape surface (and the depth surface, its work
// surface) equal to what a full redraw would draw. Cells that may have changed are put on the
// dirty list; the flush compares each with its fog tile and the object it showed and draws only
// what changed. Three things keep the incremental picture equal to a full redraw:
//   - objects are drawn in depth order (diagonal line, then column), never in queue order;
//   - a ground drawn again by the flush keeps the object pixels over it (depth not 0);
//   - an object that changes is redrawn through its whole rectangle: the depth there is cleared
//     and the ground and every object reaching into it are drawn again.
// The walks that look for objects reaching into a rectangle widen it by the view margins (the
// largest sprite), as the full redraw does with the view area.
#include <cstdint>
#include <functional>

#include "map/map_grid.h"
#include "map/terrain_textures.h"
#include "map/texture_animation.h"

class TextureAnimation;
struct G_RECT;

// --- Geometry ------------------------------------------------------------------------------
struct ISO_POINT {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const ISO_POINT&) const = default;
};
// The cell's reference point in map pixels, y raised by 1 when negative (row 1, column 0 gives
// (16, -7)).
ISO_POINT CellToIsoOffset(int32_t row, int32_t column);
// The cell's reference point on the screen: 16 (row + column) and 8 (column - row) less the view
// origin and margins, plus the view window's corner (no adjustment of negative values).
ISO_POINT CellToScreen(const MapGrid& map, int32_t row, int32_t column);
// 0x00BBGGRR to 5:6:5.
uint16_t ColorRefTo565(uint32_t colour_ref);
// column - row + rows - 1: 0 at the back of the scene, rows + cols - 2 at the front.
int32_t DiagonalLine(const MapGrid& map, int32_t row, int32_t column);
// The view window (the sprite manager's saved clip window; the map's window size at 0, 0
// without a manager).
CLIP_RECT ViewWindow(const MapGrid& map);

// The view draws from TerrainTextures (map/terrain_textures.h): frame 0 of each terrain and its
// darkened copy, the fog-tile masks, and in span mode the terrains' current frames. Texture rows
// are the map y + kTerrainTexelRowOffset.
constexpr int kTerrainTexelRowOffset = 20000;

// --- Drawing one cell ------------------------------------------------------------------------
enum DRAW_PASS : uint8_t { kPassFull, kPassFlush, kPassErase };

// What the drawing of one cell knows; handed to the slope drawers.
struct CELL_DRAW {
    int32_t row = 0;
    int32_t column = 0;
    int32_t x = 0;  // screen position of the cell's reference point
    int32_t y = 0;
    uint16_t ground = 0;    // ground word (bit 15: covered by its slope)
    uint16_t fog_tile = 0;  // the half-cell's fog tile
    uint8_t fog_state = 0;  // 0 visible, 1 unexplored, 2 explored
    DRAW_PASS pass = kPassFull;
};

// Cells without slopes are drawn by the full and the erase passes in batches of tiles (engine/
// raster AsmLandscapeTiles); false draws them one by one, to the same pixels.
extern bool IsoViewTileBatches;

// Draws the cell's diamond (the shape of `sprite`, a ground or slope sprite placed at the cell)
// textured and fogged. source: the texel that lands on the top-left of the sprite's image, in an
// atlas page (the pages' pitch), or null for the terrain of the cell's ground. slope_clip: a
// slope layer drawn with its rectangle as clip window.
void DrawCellTexture(const CELL_DRAW& cell, int32_t sprite, const uint16_t* source, bool slope_clip);

// --- The view ------------------------------------------------------------------------------
struct ISO_VIEW_HOOKS {
    // Recomputes the volumes of the playing placed sounds for the new view.
    void (*update_sound_channels)() = nullptr;
    // The team colour of the building whose footprint has its origin at the cell, -1 none.
    int (*building_team_colour)(const MapGrid& map, int32_t row, int32_t column) = nullptr;
};
extern ISO_VIEW_HOOKS IsoViewHooks;

// The map point at the view window's centre.
ISO_POINT GetViewCentre(const MapGrid& map);
// The diagonal line of the cell under the view window's top-left corner.
int32_t GetFirstVisibleLine(const MapGrid& map);

// Moves the view by step pixels in direction code (dr + 1) + 4 (dc + 1) (5 no move): flushes,
// moves, shifts the landscape and depth surfaces and draws the uncovered strips. A move that
// would take the view too far off the map is undone. Answers whether the view moved.
bool ScrollView(MapGrid& map, int32_t step, int32_t code);
// Draws the whole view area afresh.
void RedrawView(MapGrid& map);
// Puts every cell of the view area on the dirty list (nothing in span mode or while a redraw
// is pending) and sets the redraw-pending flag. Call it before the cells change.
void InvalidateView(MapGrid& map);
// Judges the dirty list and draws what changed; only while a redraw is pending.
void FlushDirtyCells(MapGrid& map);
// Clears the marks of every queued cell and empties every queue.
void ResetRedrawLists(MapGrid& map);

// Queues the cells under a rectangle in map pixels (right and bottom exclusive); see the .cpp.
void QueueScreenRect(MapGrid& map, const CLIP_RECT& map_rect);
void InvalidateScreenRect(MapGrid& map, const CLIP_RECT& map_rect);
// Draws the queues (full, flush or erase pass) into the landscape and depth surfaces.
void DrawQueued(MapGrid& map, DRAW_PASS pass);
// Ground, slopes and off-map tiles of the ground queue (fog false) or the fog-ground queue
// (fog true), without objects.
void DrawQueuedCells(MapGrid& map, bool fog_list);

// Calls visit(row, column) for every position (inside the map or not) whose tile box meets the
// rectangle (map pixels, right and bottom exclusive): column by column in increasing order,
// each column from its top-right cell down to the left.
void WalkRectCells(const CLIP_RECT& map_rect, const std::function<void(int32_t, int32_t)>& visit);

// The landscape objects under a screen rectangle for the draw list, each once, diagonal line by
// diagonal line; placed building sprites are left to the buildings.
using CellSpriteSink = std::function<void(int32_t row, int32_t column, uint16_t sprite)>;
void QueueRectObjects(MapGrid& map, const G_RECT& screen_rect, const CellSpriteSink& add);

// --- Span mode ---------------------------------------------------------------------------------
// Whether the landscape is drawn by spans ("Отдельный графический поток").
bool SpanMode();
// Draws a screen rectangle by spans: uniform cells are filled from their terrain's current frame
// (black where nothing is explored), the rest drawn cell by cell.
void DrawSpans(MapGrid& map, const CLIP_RECT& screen_rect);
// The water pass: the water cells of the view window filled from the water animation's frame.
void DrawWaterSpans(MapGrid& map);

// Sizes of the queues, for tests and benchmarks.
struct ISO_QUEUE_SIZES {
    size_t ground = 0, fog_ground = 0, off_map = 0, objects = 0, dirty = 0;
};
ISO_QUEUE_SIZES GetQueueSizes();
