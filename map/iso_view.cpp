/*
 * Draws an isometric cell map into the landscape surface and keeps it current as the view scrolls
 * and cells change. A rectangle is walked for the cells whose tile boxes meet it, these go into
 * queues with mark bits on the cells against double entries, and the queues are then drawn, ground
 * first and objects back to front with a depth value. Changed cells take another path: their look
 * is noted in a dirty list and compared with the map when the list is flushed. A second mode fills
 * terrain pixel by pixel and queues just the cells that need a drawing of their own. The queues
 * are shared by all maps and belong to one at a time, so marks have to be cleared before a queue
 * is emptied.
 */
#include "map/iso_view.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "data/game_config.h"
#include "data/sprite_binding.h"
#include "engine/raster/raster.h"
#include "engine/sprite/drawing_support.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface.h"
#include "map/fog.h"
#include "map/slope_system.h"
#include "map/texture_animation.h"

ISO_VIEW_HOOKS IsoViewHooks;
bool IsoViewTileBatches = true;

namespace {

// The texturing colour set while visible water is drawn; LookOf hands it out and DrawShapeTexture
// puts the former colour back afterwards.
constexpr uint16_t kWaterTexturingColour = 0x8000;
// Added to the diagonal line to make an object's depth. Lines of map cells start at 0, so the
// depth of an object on the map is not 0, the value FillDepth writes and CoveredPixels takes for
// "no object here".
constexpr int32_t kDepthBase = 2046;
constexpr int32_t kBuildingKind = 0x70;
// How far beyond the map the view may go (cells).
constexpr int32_t kViewLimit = 160;

// Rounds towards minus infinity, where C++ division rounds towards zero. Cells left of or above
// the origin need this: FloorDiv(-7, 2) first gets -3 with remainder -1, and the differing signs
// lower it to -4.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b) != 0 && (a < 0) != (b < 0)) --q;
    return q;
}
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }
// The remainder brought into 0 .. b - 1 for a positive b, so that negative map pixels still
// address a texel: Mod(-7, 16) is 9.
int64_t Mod(int64_t a, int64_t b) {
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}
// Coordinates are worked out in 64 bits and saturated here, so a far-off position ends at the
// limit of the type and does not wrap round into the view.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A ground cell as it was when queued. Drawing uses these values and not the cell's present ones,
// so a change after queueing shows up only when the cell is queued again.
struct GROUND_ENTRY {
    int32_t row, column;
    uint16_t ground;
    uint16_t fog_tile;
    uint8_t fog_state;
};
struct OFF_MAP_ENTRY {
    int32_t row, column;
};
struct OBJECT_ENTRY {
    int32_t row, column;
    uint16_t sprite;
    uint8_t fog_state;
    uint8_t colour_player;
};
// What a cell showed when it was marked dirty, to be compared with the map by FlushDirtyCells. The
// sprite stays kNoSprite unless the cell is the origin of the object it shows.
struct DIRTY_ENTRY {
    int32_t row, column;
    uint16_t fog_tile;
    uint16_t sprite;
    uint8_t fog_state;
};

// The queues of the current map; they start small and grow as needed.
struct QUEUES {
    // Compared by address alone; the map is not owned and is not read through this pointer.
    const MapGrid* owner = nullptr;
    std::vector<GROUND_ENTRY> ground, fog_ground;
    std::vector<OFF_MAP_ENTRY> off_map;
    std::vector<OBJECT_ENTRY> objects;
    std::vector<DIRTY_ENTRY> dirty;
    std::vector<uint8_t> ground_notes;  // TakeQueuedCells
    QUEUES() {
        ground.reserve(10);
        fog_ground.reserve(10);
        off_map.reserve(10);
        objects.reserve(10);
        dirty.reserve(50);
    }
};
QUEUES Queues;

// The queues belong to one map; another map finds them empty and its own marks cleared (marks
// left by a map that was not current when the queues were emptied).
void Adopt(MapGrid& map) {
    if (Queues.owner == &map) return;
    Queues.ground.clear();
    Queues.fog_ground.clear();
    Queues.off_map.clear();
    Queues.objects.clear();
    Queues.dirty.clear();
    MAP_CELL* cells = map.GridCells();
    // Multiplied as size_t so that the product of two large 32-bit sizes does not overflow.
    const size_t count = size_t(map.grid_rows()) * size_t(map.grid_cols());
    for (size_t i = 0; i < count; ++i) cells[i].flags &= static_cast<uint8_t>(~kCellRedrawFlags);
    map.redraw_pending = 0;
    Queues.owner = &map;
}

// Entries are checked against the map: a map may be made where one with older entries was.
void ClearFlags(MapGrid& map, int32_t row, int32_t column, uint8_t flags) {
    if (map.InMap(row, column)) map.Cell(row, column).flags &= static_cast<uint8_t>(~flags);
}

// Null stands for every way of having no picture: no sprite manager, a negative number, kNoSprite,
// an unknown number or an empty sprite. Callers take null as nothing to draw or fall back on the
// off-map tile.
Sprite* SpriteAt(int32_t n) {
    if (CurrentSpriteManager == nullptr || n < 0 || n == kNoSprite) return nullptr;
    Sprite* s = CurrentSpriteManager->GetSprite(n);
    return s != nullptr && !s->IsEmpty() ? s : nullptr;
}

// Ground and slope shapes are drawn from shape runs, objects from pixel runs.
bool EnsureShapeRuns(Sprite& s) {
    if (s.state != 2) {
        if (s.state != 1) {
            s.Unload();
            if (!s.LoadPixels()) return false;
        }
        s.ConvertToTexture(false, false);
    }
    return s.state == 2 && !s.pixel_data.empty();
}
// Also ends in state 2, the same state as shape runs, so a sprite already converted for one use is
// accepted here for the other. A sprite number therefore has to serve either as ground or as
// object.
bool EnsurePixelRuns(Sprite& s) {
    if (s.state != 2) {
        if (s.state == 3) s.Unload();
        s.ConvertToPixelRuns(false);
    }
    return s.state == 2 && !s.pixel_data.empty();
}

// One fog tile covers two by two cells: row 5, column 8 asks for half-row 2, half-column 4.
// GetFogTile takes the column before the row, the reverse of this function.
uint16_t CellFogTile(const MapGrid& map, int32_t row, int32_t column) {
    return GetFogTile(map, column / 2, row / 2);
}

// The terrain is held in bits 4 to 6 of the kind, so a kind of 0x35 is terrain 3. The answer can
// be as high as 7, or -1 without a sprite, so callers check it against kTerrainCount before
// indexing.
int TerrainOfGround(uint16_t ground) {
    const Sprite* s = SpriteAt(ground & kGroundSpriteMask);
    return s ? (s->landscape_kind >> 4) & 7 : -1;
}

// Rows are stepped in bytes because the pitch is a byte count, columns in whole texels. Both
// offsets may be negative, as the placed corner can lie above the cell's reference point.
const uint16_t* OffsetTexel(const uint16_t* texel, int64_t columns, int64_t rows, int64_t pitch) {
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(texel) + rows * pitch) +
           columns;
}

// The place of a terrain's frame 0, or of its tinted copy.
const ATLAS_PLACE* TerrainPlace(int terrain, bool dark) {
    const TERRAIN_TEXTURES& t = TerrainTextures;
    if (!dark) return &t.first_frames[terrain];
    // The tinted copy of frame 0: the second place for water (its copy was taken out of the
    // cycle), else half the frames further when several were loaded and tinted.
    const TextureAnimation* a = t.animations[terrain].get();
    // The places must reach frame_count before the half is used as an index: with 8 frames the
    // tinted copy of frame 0 is place 4.
    if (terrain != kWaterTerrain && a != nullptr && a->frame_count >= 4 && a->places.size() >= size_t(a->frame_count))
        return &a->places[size_t(a->frame_count / 2)];
    return &t.second_frames[terrain];
}

// The periods' remainders of GetAnimatedTexel by multiplying: for x below 2^24 and a period d
// below 2^16, (x * ceil'(2^40 / d)) >> 40 is x / d exactly (the error stays below 1 / d). The
// terrains' places are looked up once too: the textures do not change while a batch is made.
struct PERIOD_REMAINDERS {
    // The reciprocals are rounded up by the added 1. With a period of 100 and x = 250, 250 times
    // the reciprocal shifted down by 40 gives 2, and 250 - 2 * 100 leaves 50.
    explicit PERIOD_REMAINDERS(const TEXTURE_GEOMETRY& g)
        : period_x(g.period_x), period_y(g.period_y), usable(Fits(g.period_x) && Fits(g.period_y)),
          reciprocal_x(usable ? (uint64_t(1) << 40) / uint64_t(g.period_x) + 1 : 0),
          reciprocal_y(usable ? (uint64_t(1) << 40) / uint64_t(g.period_y) + 1 : 0) {
        for (int terrain = 0; terrain < kTerrainCount; ++terrain)
            for (int dark = 0; dark < 2; ++dark) places[terrain][dark] = TerrainPlace(terrain, dark != 0);
    }
    const ATLAS_PLACE* places[kTerrainCount][2];
    // Keeps out zero and negative periods, which could not be divided by, and periods too large
    // for the multiplication to be exact. The product also stays within 64 bits: x is below 2^24
    // and the reciprocal is at most 2^40 + 1.
    static bool Fits(int32_t d) { return d > 0 && d < (1 << 16); }
    // x: 0 .. 2^24 - 1.
    int32_t X(uint32_t x) const { return int32_t(x - uint32_t((uint64_t(x) * reciprocal_x) >> 40) * uint32_t(period_x)); }
    int32_t Y(uint32_t y) const { return int32_t(y - uint32_t((uint64_t(y) * reciprocal_y) >> 40) * uint32_t(period_y)); }
    int32_t period_x, period_y;
    // Must stay declared before the reciprocals: members are initialised in the order of
    // declaration, and both reciprocals read this one. While it is false X and Y must not be used,
    // which is why GroundBatch then passes null to LookOf.
    bool usable;
    uint64_t reciprocal_x, reciprocal_y;
};

// GetAnimatedTexel for positions already made non-negative (below 2^24), its divisions taken
// by PERIOD_REMAINDERS.
const uint16_t* AnimatedTexel(int32_t x, const ATLAS_PLACE& place, int32_t y, const TEXTURE_GEOMETRY& geometry,
                              const PERIOD_REMAINDERS& remainders) {
    if (place.first == nullptr || geometry.period_x <= 0 || geometry.period_y <= 0) return nullptr;
    int column = remainders.X(uint32_t(x));
    int row = remainders.Y(uint32_t(y));
    // A remainder of 0 reads the row nine above the frame's height instead, so a height of 137
    // gives row 128; heights below 9 stay at row 0.
    if (row == 0) row = std::max(geometry.height - 9, 0);
    const uint16_t* part = place.first;
    // A frame may lie in the atlas as two pieces side by side. With a first piece 100 texels wide,
    // column 130 is column 30 of the second; without a second piece the column is left as it is.
    if (column >= place.first_width && place.second != nullptr) {
        column -= place.first_width;
        part = place.second;
    }
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(part) + static_cast<ptrdiff_t>(row) * place.pitch) +
           column;
}

// The texel of the terrain frame under a map point; remainders: null, or of the textures'
// geometry and usable.
const uint16_t* TerrainTexel(int terrain, bool dark, int64_t mx, int64_t my, const PERIOD_REMAINDERS* remainders = nullptr) {
    // The range check comes before the places are indexed, and it also catches the -1 of
    // TerrainOfGround. Null reaches LookOf, which then chooses black.
    if (terrain < 0 || terrain >= kTerrainCount) return nullptr;
    const TERRAIN_TEXTURES& t = TerrainTextures;
    // The non-negative remainders modulo 2^24 are the low 24 bits.
    const int x = static_cast<int>(uint64_t(mx) & 0xFFFFFF), y = static_cast<int>(uint64_t(my + kTerrainTexelRowOffset) & 0xFFFFFF);
    if (remainders != nullptr) return AnimatedTexel(x, *remainders->places[terrain][dark ? 1 : 0], y, t.geometry, *remainders);
    return GetAnimatedTexel(x, *TerrainPlace(terrain, dark), y, t.geometry);
}

RASTER_STATE& Raster() { return GetRasterState(); }

// DrawCellTexture for a sprite already found and in shape runs.
void DrawShapeTexture(const CELL_DRAW& cell, Sprite& s, int32_t sprite, const uint16_t* source, bool slope_clip);
struct GROUND_ENTRY;
struct OFF_MAP_ENTRY;
struct SCREEN_PLACES;
// The ground queue's cells in turn, as DrawGroundEntry draws each (notes: TakeQueuedCells), then
// the off-map tiles as DrawOffMapEntry draws them.
void DrawGroundEntries(MapGrid& map, const SCREEN_PLACES& places, const std::vector<GROUND_ENTRY>& list,
                       const std::vector<uint8_t>& notes, const std::vector<OFF_MAP_ENTRY>& off_map,
                       DRAW_PASS pass);

// Null texels make the shape black. No geometry is passed, so a call to Place for the sprite has
// to come directly before.
int DrawBlackShape(int mode) { return AsmLandscapeTexture(mode, nullptr, 0, 0); }

// The far edges are summed in 64 bits so that a large x plus width cannot overflow. {0, 0, 10, 10}
// and {6, 4, 10, 10} give {6, 4, 4, 6}; rectangles that merely touch give the empty result, which
// callers recognise by its width and height.
CLIP_RECT Intersect(const CLIP_RECT& a, const CLIP_RECT& b) {
    const int64_t x0 = std::max<int64_t>(a.x, b.x), y0 = std::max<int64_t>(a.y, b.y);
    const int64_t x1 = std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    const int64_t y1 = std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

// Functions that narrow the clip to a part of the view either put the window back themselves or,
// like RedrawStrip, leave that to their caller.
void SetClip(const CLIP_RECT& r) {
    if (CurrentSpriteManager)
        CurrentSpriteManager->SetClipWindow(r.x, r.y, r.width, r.height);
    else
        CSetWindow(r.x, r.y, r.width, r.height);
}

// The map rectangle under a screen rectangle.
CLIP_RECT ScreenToMapRect(const MapGrid& map, const CLIP_RECT& screen) {
    const CLIP_RECT window = ViewWindow(map);
    return {Clamp32(int64_t(screen.x) - window.x + map.margin_x + map.view_x),
            Clamp32(int64_t(screen.y) - window.y + map.margin_y + map.view_y), screen.width,
            screen.height};
}

CLIP_RECT Widen(const CLIP_RECT& r, int32_t dx, int32_t dy) {
    return {Clamp32(int64_t(r.x) - dx), Clamp32(int64_t(r.y) - dy), Clamp32(int64_t(r.width) + 2 * dx),
            Clamp32(int64_t(r.height) + 2 * dy)};
}

// The whole view area (the view window and the margins) in map pixels.
CLIP_RECT ViewArea(const MapGrid& map) {
    const CLIP_RECT window = ViewWindow(map);
    return {map.view_x, map.view_y, Clamp32(int64_t(window.width) + 2 * int64_t(map.margin_x)),
            Clamp32(int64_t(window.height) + 2 * int64_t(map.margin_y))};
}

// Where an object reaching into a rectangle can stand: the rectangle widened by the margins and
// a cell.
CLIP_RECT ObjectReach(const MapGrid& map, const CLIP_RECT& map_rect) {
    return Widen(map_rect, std::max(map.margin_x, 0) + 32, std::max(map.margin_y, 0) + 16);
}

// Places a sprite's anchor at (x, y) for drawing; bit 0 when some of it is in the clip window.
int Place(const SPRITE_GEOMETRY* geometry, int64_t x, int64_t y, int mode = 0) {
    return IfOnWindow(mode, geometry, Clamp32(x), Clamp32(y), nullptr, 0);
}

// The runs are made before the sprite is placed, so this test can load and convert a sprite. A
// failed conversion counts as not in the clip.
bool SpriteInClip(Sprite& s, const ISO_POINT& at, bool shape) {
    if (!(shape ? EnsureShapeRuns(s) : EnsurePixelRuns(s))) return false;
    return (Place(&s.geometry, at.x, at.y) & 1) != 0;
}

// --- Queueing ------------------------------------------------------------------------------------

// The fog tile of the half-cell asked about last: the walks go down a column, two cells a
// half-cell.
class FogTileMemo {
public:
    uint16_t Of(const MapGrid& map, int32_t row, int32_t column) {
        const int32_t half_row = row / 2, half_column = column / 2;
        // The known_ test is needed for the very first question: the fields start at 0, and
        // half-cell (0, 0) would otherwise match and get tile 0 without being looked up.
        if (half_row != half_row_ || half_column != half_column_ || !known_) {
            tile_ = GetFogTile(map, half_column, half_row);
            half_row_ = half_row;
            half_column_ = half_column;
            known_ = true;
        }
        return tile_;
    }

private:
    int32_t half_row_ = 0, half_column_ = 0;
    uint16_t tile_ = 0;
    bool known_ = false;
};

// The mark keeps a cell from being queued twice. AddDirty sets the same mark, so a cell waiting in
// the dirty list is passed over here; FlushDirtyCells for that reason clears all dirty marks
// before it queues anything.
void QueueGround(MapGrid& map, int32_t row, int32_t column, std::vector<GROUND_ENTRY>& list, FogTileMemo* memo = nullptr) {
    MAP_CELL& cell = map.Cell(row, column);
    if (cell.flags & kCellGroundQueued) return;
    cell.flags |= kCellGroundQueued;
    const uint16_t tile = memo ? memo->Of(map, row, column) : CellFogTile(map, row, column);
    list.push_back({row, column, cell.ground, tile, static_cast<uint8_t>(GetFogTileState(tile))});
}

// The object the cell shows, queued at its origin once.
void QueueObjectAt(MapGrid& map, int32_t row, int32_t column, bool in_clip) {
    int32_t origin_row = 0, origin_column = 0;
    if (!FindFootprintOrigin(map, row, column, true, origin_row, origin_column)) return;
    MAP_CELL& origin = map.Cell(origin_row, origin_column);
    if (origin.flags & kCellObjectQueued) return;
    const uint16_t sprite = map.Cell(row, column).seen_sprite;
    if (in_clip) {
        Sprite* s = SpriteAt(sprite);
        if (s == nullptr) return;
        // A building not yet in runs is judged by its geometry alone and stays as pixels, since
        // DrawObjectEntries has a separate way of drawing that state. SpriteInClip would convert
        // it to runs.
        const bool texture = (s->landscape_kind & kBuildingKind) == kBuildingKind && s->state != 2;
        if (texture) {
            if (s->state == 0 && !s->LoadPixels()) return;
            if ((Place(&s->geometry, CellToScreen(map, origin_row, origin_column).x,
                       CellToScreen(map, origin_row, origin_column).y) & 1) == 0)
                return;
        } else if (!SpriteInClip(*s, CellToScreen(map, origin_row, origin_column), false)) {
            return;
        }
    }
    origin.flags |= kCellObjectQueued;
    // The sprite comes from the cell that was met, while the fog state and the colour bits come
    // from the origin.
    Queues.objects.push_back({origin_row, origin_column, sprite,
                              static_cast<uint8_t>(GetSeenObjectFogState(map, origin_row, origin_column)),
                              static_cast<uint8_t>(origin.cell_class >> kTerrainShift)});
}

// The cells whose tile box meets a map rectangle (WalkRectCells), without a call through a
// std::function for each.
template <typename Visit>
void ForRectCells(const CLIP_RECT& r, Visit&& visit) {
    if (r.width <= 0 || r.height <= 0) return;
    const int64_t left = r.x, top = r.y;
    const int64_t right = left + r.width - 1, bottom = top + r.height - 1;
    // A tile box spans x .. x + 31 and y - 8 .. y + 7 with x = 16 (row + column), y = 8 (column - row).
    const int64_t s0 = CeilDiv(left - 31, 16), s1 = FloorDiv(right, 16);
    const int64_t d0 = CeilDiv(top - 7, 8), d1 = FloorDiv(bottom + 8, 8);
    // The column is (s + d) / 2, so its bounds are the halved sums, rounded inwards because
    // columns are whole.
    const int64_t c0 = CeilDiv(s0 + d0, 2), c1 = FloorDiv(s1 + d1, 2);
    for (int64_t column = c0; column <= c1; ++column) {
        // Solving both bounds for the row at this column: the row is at most s1 - column and
        // column - d0, and at least s0 - column and column - d1. Where high is below low the
        // column has no cell.
        const int64_t high = std::min(s1 - column, column - d0);
        const int64_t low = std::max(s0 - column, column - d1);
        // Rows go downwards in number, which is down the screen since y grows as the row falls.
        // Neighbouring visits then often share a fog half-cell, which FogTileMemo relies on for
        // its gain.
        for (int64_t row = high; row >= low; --row)
            if (row >= INT32_MIN && row <= INT32_MAX && column <= INT32_MAX)
                visit(static_cast<int32_t>(row), static_cast<int32_t>(column));
    }
}

// CellToScreen with the view's offsets taken once.
struct SCREEN_PLACES {
    explicit SCREEN_PLACES(const MapGrid& map) {
        const CLIP_RECT window = ViewWindow(map);
        dx = int64_t(window.x) - map.view_x - map.margin_x;
        dy = int64_t(window.y) - map.view_y - map.margin_y;
    }
    ISO_POINT At(int32_t row, int32_t column) const {
        return {Clamp32(16 * (int64_t(row) + column) + dx), Clamp32(8 * (int64_t(column) - row) + dy)};
    }
    int64_t dx, dy;
};

// Walks the rectangle and fills the ground, off-map and object queues. With in_clip each sprite is
// placed and tested against the clip window, so that window must be set first; without it the tile
// box test alone decides for tiles and each object met is taken.
void QueueCells(MapGrid& map, const CLIP_RECT& map_rect, bool in_clip) {
    Adopt(map);
    const int32_t off_map = OffMapSprite;
    // The walk reaches as far as objects can stand; a tile is only worth queueing when its box
    // meets the clip window.
    const RASTER_STATE& raster = Raster();
    const int64_t clip_x0 = raster.clip_x, clip_y0 = raster.clip_y;
    const int64_t clip_x1 = clip_x0 + raster.clip_width, clip_y1 = clip_y0 + raster.clip_height;
    const SCREEN_PLACES places(map);
    FogTileMemo fog_tiles;
    ForRectCells(map_rect, [&](int32_t row, int32_t column) {
        const ISO_POINT at = places.At(row, column);
        // The box reaches from x to x + 31 and from y - 8 to y + 7. A tile at x = -32 with the
        // clip starting at 0 is out, since -32 + 32 is not above 0; one at -31 has its last column
        // inside.
        const bool tile = at.x + 32 > clip_x0 && at.x < clip_x1 && at.y + 8 > clip_y0 && at.y - 8 < clip_y1;
        if (!map.InMap(row, column)) {
            if (!tile) return;
            if (in_clip) {
                Sprite* s = SpriteAt(off_map);
                if (s == nullptr || !SpriteInClip(*s, at, true)) return;
            }
            // Off-map places have no cell to carry a mark. A single walk visits each place once,
            // but two overlapping walks before a draw would queue it twice.
            Queues.off_map.push_back({row, column});
            return;
        }
        // A tile outside the clip window is not queued, yet the cell goes on to the object test
        // below: an object standing there may still reach into the window.
        if (!tile) {
        } else if (in_clip) {
            const MAP_CELL& cell = map.Cell(row, column);
            Sprite* ground = SpriteAt(cell.ground & kGroundSpriteMask);
            // Judged by the off-map tile when the ground has no picture, because DrawGroundEntry
            // will draw that tile in its place.
            if (ground == nullptr) ground = SpriteAt(off_map);
            if (ground != nullptr && SpriteInClip(*ground, at, true))
                QueueGround(map, row, column, Queues.ground, &fog_tiles);
        } else {
            QueueGround(map, row, column, Queues.ground, &fog_tiles);
        }
        if (map.Cell(row, column).seen_sprite != kNoSprite) QueueObjectAt(map, row, column, in_clip);
    });
}

// Notes the present look of a cell, and of the object it shows, before that look is compared at
// the next flush. A cell already marked keeps its first entry, so several changes between two
// flushes are compared with the oldest noted state.
void AddDirty(MapGrid& map, int32_t row, int32_t column) {
    MAP_CELL& cell = map.Cell(row, column);
    if (cell.flags & kCellGroundQueued) return;
    cell.flags |= kCellGroundQueued;
    // Added before the object is looked up, so the cell keeps an entry for its ground even when no
    // origin is found.
    Queues.dirty.push_back({row, column, CellFogTile(map, row, column), kNoSprite, 0});
    if (cell.seen_sprite == kNoSprite) return;
    int32_t origin_row = 0, origin_column = 0;
    if (!FindFootprintOrigin(map, row, column, true, origin_row, origin_column)) return;
    if (origin_row == row && origin_column == column) {
        cell.flags |= kCellObjectQueued;
        DIRTY_ENTRY& e = Queues.dirty.back();
        e.sprite = cell.seen_sprite;
        e.fog_state = static_cast<uint8_t>(GetSeenObjectFogState(map, row, column));
        return;
    }
    // The object is noted in the entry of its origin cell, which therefore gets one too, even if
    // it lies outside the rectangle being invalidated. The object is then judged once, however
    // many of its cells are dirty.
    if (!(map.Cell(origin_row, origin_column).flags & kCellObjectQueued)) AddDirty(map, origin_row, origin_column);
}

// --- Drawing -------------------------------------------------------------------------------------

CELL_DRAW CellRecord(const SCREEN_PLACES& places, int32_t row, int32_t column, uint16_t ground, uint16_t fog_tile,
                     uint8_t fog_state, DRAW_PASS pass) {
    CELL_DRAW cell;
    cell.row = row;
    cell.column = column;
    const ISO_POINT at = places.At(row, column);
    cell.x = at.x;
    cell.y = at.y;
    cell.ground = ground;
    cell.fog_tile = fog_tile;
    cell.fog_state = fog_state;
    cell.pass = pass;
    return cell;
}

// The pixels of a tile box where the depth is not 0 (an object covers them), to put back after a
// ground is drawn again under them. Ground images fit their tile box (FitsTileBox).
class CoveredPixels {
public:
    CoveredPixels(const SPRITE_GEOMETRY& g, int32_t x, int32_t y) {
        const RASTER_STATE& s = Raster();
        // Without a depth surface nothing tells covered pixels apart, so none are saved and the
        // ground is drawn over everything. Pitches below 2 bytes hold no pixel.
        if (s.target == nullptr || s.depth == nullptr || s.depth_pitch < 2 || s.pitch < 2) return;
        const CLIP_RECT box{Clamp32(int64_t(x) - g.anchor_x), Clamp32(int64_t(y) - g.anchor_y - g.lift),
                            std::min(g.width, 32), std::min(g.height, 16)};
        // The pitches are in bytes and a pixel takes 2, hence the half. The smaller of the two
        // widths keeps both the pixel and the depth reads within their rows.
        const CLIP_RECT target{0, 0, std::min(s.pitch, s.depth_pitch) / 2, s.height};
        const CLIP_RECT r = Intersect(Intersect(box, {s.clip_x, s.clip_y, s.clip_width, s.clip_height}), target);
        for (int row = r.y; row < r.y + r.height; ++row) {
            const auto* depth = reinterpret_cast<const uint16_t*>(s.depth + size_t(row) * s.depth_pitch);
            const auto* pixels = reinterpret_cast<const uint16_t*>(s.target + size_t(row) * s.pitch);
            for (int column = r.x; column < r.x + r.width; ++column)
                if (depth[column] != 0 && count_ < kMaxPixels) saved_[count_++] = {row, column, pixels[column]};
        }
    }
    ~CoveredPixels() {
        const RASTER_STATE& s = Raster();
        for (int i = 0; i < count_; ++i)
            reinterpret_cast<uint16_t*>(s.target + size_t(saved_[i].row) * s.pitch)[saved_[i].column] = saved_[i].pixel;
    }

private:
    // The box is cut to 32 by 16 in the constructor, so 512 entries hold all its pixels.
    static constexpr int kMaxPixels = 32 * 16;
    struct SAVED {
        int row, column;
        uint16_t pixel;
    };
    SAVED saved_[kMaxPixels];
    int count_ = 0;
};

// A slope layer through DrawCellTexture: the record's context is the cell.
void DrawSlopeLayer(const SLOPE_DRAW_RECORD& record, const uint16_t* source, const CLIP_RECT* clip) {
    const auto& cell = *static_cast<const CELL_DRAW*>(record.context);
    const int32_t ground = cell.ground & kGroundSpriteMask;
    if (clip == nullptr) {
        DrawCellTexture(cell, ground, source, false);
        return;
    }
    const RASTER_STATE& s = Raster();
    const CLIP_RECT saved{s.clip_x, s.clip_y, s.clip_width, s.clip_height};
    // The layer's clip is cut against the present one, so a strip or object rectangle being
    // redrawn still bounds it. An empty result returns before the window is touched.
    const CLIP_RECT narrowed = Intersect(saved, *clip);
    if (narrowed.width <= 0 || narrowed.height <= 0) return;
    CSetWindow(narrowed.x, narrowed.y, narrowed.width, narrowed.height);
    DrawCellTexture(cell, ground, source, true);
    CSetWindow(saved.x, saved.y, saved.width, saved.height);
}

void DrawSlope(const MapGrid& map, const CELL_DRAW& cell, const Sprite& ground) {
    SLOPE_DRAW_RECORD record =
        MakeSlopeDrawRecord(cell.row, cell.column, cell.x, cell.y, cell.fog_state, &ground.geometry);
    record.draw_layer = DrawSlopeLayer;
    // The cell is passed by address, so it has to outlive DrawSlopeCell; DrawSlopeLayer reads it
    // as const again.
    record.context = const_cast<CELL_DRAW*>(&cell);
    DrawSlopeCell(map, record);
}

// A ground image must lie inside its cell's tile box: the walks find tiles by their boxes, and
// the texture and fog reads stay inside the frames and fog tiles only for such images.
bool FitsTileBox(const SPRITE_GEOMETRY& g) {
    const int64_t x0 = -int64_t(g.anchor_x), y0 = -int64_t(g.anchor_y) - g.lift;
    return x0 >= 0 && x0 + g.width <= 32 && y0 >= -8 && y0 + g.height <= 8;
}

// places: of the view window drawn in (it does not change while the queues are drawn).
// sloped: the cell has a slope.
void DrawGroundEntry(MapGrid& map, const SCREEN_PLACES& places, const GROUND_ENTRY& e, DRAW_PASS pass, bool sloped) {
    const CELL_DRAW cell = CellRecord(places, e.row, e.column, e.ground, e.fog_tile, e.fog_state, pass);
    Sprite* ground = SpriteAt(e.ground & kGroundSpriteMask);
    if (ground == nullptr || !EnsureShapeRuns(*ground) || !FitsTileBox(ground->geometry)) {
        // No texture: the cell is drawn as the off-map tile, so no pixel keeps an old picture.
        Sprite* off = SpriteAt(OffMapSprite);
        if (off == nullptr || !EnsureShapeRuns(*off) || !FitsTileBox(off->geometry)) return;
        if ((Place(&off->geometry, cell.x, cell.y) & 1) == 0) return;
        if (pass == kPassFlush) {
            const CoveredPixels keep(off->geometry, cell.x, cell.y);
            DrawBlackShape(0);
        } else {
            DrawBlackShape(0);
        }
        return;
    }
    auto draw = [&] {
        // A covered ground is not drawn itself, but a slope on the cell still is.
        if (!(e.ground & kGroundCovered)) DrawShapeTexture(cell, *ground, e.ground & kGroundSpriteMask, nullptr, false);
        if (sloped) DrawSlope(map, cell, *ground);
    };
    if (pass == kPassFlush) {
        const CoveredPixels keep(ground->geometry, cell.x, cell.y);
        draw();
    } else {
        draw();
    }
}

// The queued cells are looked at once before anything is drawn, while the walk that queued them
// has left them in the cache (the drawing pushes them out): their marks are cleared (nothing reads
// them while a queue is drawn) and kKeepOut (outside the map), 1 (sloped) or 0 noted for each.
constexpr uint8_t kKeepOut = 2;
// Returns the shared notes vector, so the result is good until the next call. Notes and list run
// in step: notes[i] belongs to list[i], and the list must not change before it is drawn.
const std::vector<uint8_t>& TakeQueuedCells(MapGrid& map, const std::vector<GROUND_ENTRY>& list) {
    std::vector<uint8_t>& notes = Queues.ground_notes;
    notes.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const GROUND_ENTRY& e = list[i];
        // The entry may come from a larger map that stood at the same address, so it is checked
        // before the cell is touched.
        if (!map.InMap(e.row, e.column)) {
            notes[i] = kKeepOut;
            continue;
        }
        MAP_CELL& cell = map.Cell(e.row, e.column);
        cell.flags &= static_cast<uint8_t>(~kCellGroundQueued);
        notes[i] = cell.slope != kNoSlope ? 1 : 0;
    }
    return notes;
}

void DrawOffMapEntry(const MapGrid& map, const OFF_MAP_ENTRY& e) {
    Sprite* off = SpriteAt(OffMapSprite);
    if (off == nullptr || !EnsureShapeRuns(*off)) return;
    const ISO_POINT at = CellToScreen(map, e.row, e.column);
    if ((Place(&off->geometry, at.x, at.y) & 1) == 0) return;
    DrawBlackShape(0);
}

struct ORDERED_OBJECT {
    int32_t depth;
    OBJECT_ENTRY entry;
};

// Works out each object's depth, sorts, then draws. Buildings are drawn from runs or straight from
// pixels, whichever state their sprite is in; other objects are converted to pixel runs first. The
// queue itself is left for the caller to empty.
void DrawObjectEntries(MapGrid& map, DRAW_PASS pass) {
    // Back to front: the diagonal line, then the column, so that any set of objects comes out
    // the same whichever order it was queued in.
    std::vector<ORDERED_OBJECT> order;
    order.reserve(Queues.objects.size());
    for (const OBJECT_ENTRY& e : Queues.objects) {
        int32_t rows = 1, columns = 1;
        SpriteFootprint(e.sprite, rows, columns);
        // An object with more columns than rows is ordered by a column further along. A footprint
        // of 2 rows and 4 columns at column 10 counts as column 12 and so comes after single-cell
        // objects on the two lines before it.
        const int32_t column = columns > rows ? e.column + columns - rows : e.column;
        order.push_back({DiagonalLine(map, e.row, column) + kDepthBase, e});
    }
    std::stable_sort(order.begin(), order.end(), [](const ORDERED_OBJECT& a, const ORDERED_OBJECT& b) {
        if (a.depth != b.depth) return a.depth < b.depth;
        if (a.entry.column != b.entry.column) return a.entry.column < b.entry.column;
        return a.entry.row < b.entry.row;
    });
    for (const ORDERED_OBJECT& o : order) {
        const OBJECT_ENTRY& e = o.entry;
        // Cleared before the sprite is looked up, so an object that cannot be drawn still loses
        // its mark and can be queued again.
        ClearFlags(map, e.row, e.column, kCellObjectQueued);
        Sprite* s = SpriteAt(e.sprite);
        if (s == nullptr) continue;
        const ISO_POINT at = CellToScreen(map, e.row, e.column);
        if ((s->landscape_kind & kBuildingKind) == kBuildingKind) {
            // Buildings write depth (picking reads them back) and wear their owner's colour.
            const int team = IsoViewHooks.building_team_colour
                                 ? IsoViewHooks.building_team_colour(map, e.row, e.column)
                                 : -1;
            if (s->state == 2) {
                if (team >= 0) s->SetTextureTeamColour(false, team);
                if (Place(&s->geometry, at.x, at.y) & 1)
                    AsmLandscapeTexture(e.fog_state == kFogExplored ? 44 : 40, nullptr, 0, o.depth);
            } else {
                if (team >= 0) s->SetTeamColour(team, false, false);
                // State 0 has no pixels yet; if they cannot be loaded the building is skipped for
                // this pass.
                if (s->state == 0 && !s->LoadPixels()) continue;
                const int mode = e.fog_state == kFogExplored ? 336 : 16;
                // Placing and drawing use a matching pair of modes: 0 with 16 for a building in
                // sight, 80 with 336 for one in explored fog. Changing one of a pair calls for
                // changing the other.
                if (Place(&s->geometry, at.x, at.y, e.fog_state == kFogExplored ? 80 : 0) & 1) AsmSprite(mode, o.depth);
            }
            continue;
        }
        if (!EnsurePixelRuns(*s)) continue;
        if ((Place(&s->geometry, at.x, at.y) & 1) == 0) continue;
        // The flush pass adds 1 and explored fog adds 4, so an explored object drawn in a flush
        // uses mode 45.
        const int mode = (pass == kPassFlush ? 41 : 40) + (e.fog_state == kFogExplored ? 4 : 0);
        AsmLandscapeTexture(mode, nullptr, 0, o.depth);
    }
}

// Points the rasteriser at the landscape surface and the depth surface.
bool SelectSurfaces() {
    SpriteManager* m = CurrentSpriteManager;
    if (m == nullptr || m->landscape_surface == nullptr) return false;
    if (m->work_surface) {
        m->SelectDepthSurface();
    } else {
        // With no depth surface the pointer and width are cleared, so a depth buffer from earlier
        // drawing is not used by mistake.
        CSetZ(nullptr);
        CSetWidthZ(0);
    }
    m->SelectLandscapeSurface();
    return true;
}

// Has to run while the lists are still filled, since they are the record of which cells carry
// marks. Off-map entries have none.
void ClearMarks(MapGrid& map) {
    for (const GROUND_ENTRY& e : Queues.ground) ClearFlags(map, e.row, e.column, kCellGroundQueued);
    for (const GROUND_ENTRY& e : Queues.fog_ground) ClearFlags(map, e.row, e.column, kCellGroundQueued);
    for (const OBJECT_ENTRY& e : Queues.objects) ClearFlags(map, e.row, e.column, kCellObjectQueued);
    for (const DIRTY_ENTRY& e : Queues.dirty) ClearFlags(map, e.row, e.column, kCellRedrawFlags);
}

// Leaves the dirty list alone, so a draw in the middle of other work does not lose noted changes.
// Marks are not touched here: they must be cleared beforehand or by the drawing.
void EmptyQueues() {
    Queues.ground.clear();
    Queues.fog_ground.clear();
    Queues.off_map.clear();
    Queues.objects.clear();
}

// Depth 0 means that no object covers the pixel, so objects drawn next are not held back by what
// stood there before.
void FillDepth(const CLIP_RECT& r) {
    if (CurrentSpriteManager && CurrentSpriteManager->work_surface)
        FillSpriteRect(CurrentSpriteManager->work_surface, 0, r.x, r.y, r.width, r.height);
}

// An object that changed: everything in its rectangle is drawn afresh (see the header).
void RedrawObjectRect(MapGrid& map, int32_t row, int32_t column, uint16_t sprite) {
    // Cells already queued are drawn first, while the clip is still the caller's: under the narrow
    // rectangle below they would be cut off and lost from the queue. It also clears their marks,
    // so they can be queued again for the rectangle.
    DrawQueued(map, kPassFlush);
    Sprite* s = SpriteAt(sprite);
    if (s == nullptr) return;
    const ISO_POINT at = CellToScreen(map, row, column);
    const SPRITE_GEOMETRY& g = s->geometry;
    const CLIP_RECT window = ViewWindow(map);
    // The sprite's box on the screen from its anchor and lift, cut to the view. An object wholly
    // out of view ends here with the clip unchanged.
    const CLIP_RECT rect = Intersect(
        {Clamp32(int64_t(at.x) - g.anchor_x), Clamp32(int64_t(at.y) - g.anchor_y - g.lift), g.width, g.height}, window);
    if (rect.width <= 0 || rect.height <= 0) return;
    // Comes before the queueing, which tests each sprite against this clip, and the depth is
    // emptied before anything is drawn into it.
    SetClip(rect);
    FillDepth(rect);
    QueueCells(map, ObjectReach(map, ScreenToMapRect(map, rect)), true);
    DrawQueued(map, kPassErase);
    SetClip(window);
}

// The four numbers are left, top, right and bottom, the last two exclusive. Scrolling along one
// axis can leave the other strip empty, and that returns at once. The clip stays on the strip
// afterwards; ScrollView sets it back.
void RedrawStrip(MapGrid& map, const int r[4]) {
    const CLIP_RECT strip{r[0], r[1], r[2] - r[0], r[3] - r[1]};
    if (strip.width <= 0 || strip.height <= 0) return;
    SetClip(strip);
    if (SpanMode()) {
        DrawSpans(map, strip);
        return;
    }
    FillDepth(strip);
    QueueCells(map, ObjectReach(map, ScreenToMapRect(map, strip)), true);
    DrawQueued(map, kPassFull);
}

// --- Span mode -------------------------------------------------------------------------------------

// The cell whose diamond holds a map pixel.
void PixelCell(int64_t mx, int64_t my, int32_t& row, int32_t& column) {
    const int64_t h = FloorDiv(mx, 2);
    row = Clamp32(FloorDiv(h - my, 16));
    column = Clamp32(FloorDiv(h + my, 16));
}

// 0 drawn by itself, 1 black, 2 + terrain visible, 8 + terrain explored.
int SpanClass(MapGrid& map, int32_t row, int32_t column) {
    if (!map.InMap(row, column)) return 1;
    const MAP_CELL& cell = map.Cell(row, column);
    const uint16_t tile = CellFogTile(map, row, column);
    const int state = GetFogTileState(tile);
    // An unexplored cell is plain black only under the full fog tile; any other unexplored tile
    // has an edge and is drawn by itself.
    if (state == kFogUnexplored) return (tile & 0x7FFF) == static_cast<uint16_t>(FogFullSprite) ? 1 : 0;
    if (tile != static_cast<uint16_t>(FogFullSprite) && tile != static_cast<uint16_t>(FogClearSprite)) return 0;
    if (cell.slope != kNoSlope || (cell.ground & kGroundCovered)) return 0;
    const int terrain = TerrainOfGround(cell.ground);
    if (terrain < 0 || terrain >= kTerrainCount) return 0;
    return (state == kFogVisible ? 2 : 8) + terrain;
}

// A texel of a terrain's current frame (or its dark copy) for a map pixel; false without one.
bool SpanTexel(int terrain, bool dark, int64_t mx, int64_t my, uint16_t& out) {
    if (const TextureAnimation* a = TerrainTextures.separate[terrain].get()) {
        const int half = a->frame_count / 2;
        if (half > 0) {
            // The double remainder keeps the index in the half even for a negative frame number.
            // With 8 frames and current frame 6, the bright frame is 2 and the dark one 6.
            const int frame = (a->current_frame % half + half) % half + (dark ? half : 0);
            GSurface* f = size_t(frame) < a->frames.size() ? a->frames[frame] : nullptr;
            if (f && f->GetPixels() && f->GetWidth() > 0 && f->GetHeight() > 0) {
                const int64_t u = Mod(mx + 2, f->GetWidth());
                const int64_t v = Mod(my + kTerrainTexelRowOffset + 1, f->GetHeight());
                out = f->GetPixels()[size_t(v) * f->GetWidth() + size_t(u)];
                return true;
            }
        }
    }
    const uint16_t* t = TerrainTexel(terrain, dark, mx, my);
    if (t == nullptr) return false;
    out = *t;
    return true;
}

// Fills the pixels of a screen rectangle by the class of their cells; `only_water` leaves every
// cell but visible or explored water alone.
void FillSpans(MapGrid& map, const CLIP_RECT& screen, bool only_water) {
    GSurface* surface = CurrentSpriteManager ? CurrentSpriteManager->landscape_surface : nullptr;
    if (surface == nullptr || surface->GetPixels() == nullptr) return;
    const CLIP_RECT r = Intersect(screen, {0, 0, surface->GetWidth(), surface->GetHeight()});
    const CLIP_RECT window = ViewWindow(map);
    const int64_t to_map_x = int64_t(map.margin_x) + map.view_x - window.x;
    const int64_t to_map_y = int64_t(map.margin_y) + map.view_y - window.y;
    uint16_t* pixels = surface->GetPixels();
    for (int y = r.y; y < r.y + r.height; ++y) {
        uint16_t* line = pixels + size_t(y) * surface->GetWidth();
        // A start value that no real cell has, so the first pixel of each line is classified;
        // after that the class is worked out again only when the cell changes.
        int32_t last_row = INT32_MIN, last_column = INT32_MIN;
        int span = 0;
        for (int x = r.x; x < r.x + r.width; ++x) {
            const int64_t mx = x + to_map_x, my = y + to_map_y;
            int32_t row = 0, column = 0;
            PixelCell(mx, my, row, column);
            if (row != last_row || column != last_column) {
                last_row = row;
                last_column = column;
                span = SpanClass(map, row, column);
                // The water flag of the cell and the water terrain of its ground must both hold.
                // Class -1 then passes through all the tests below without painting or queueing.
                if (only_water && (!map.InMap(row, column) || !(map.Cell(row, column).flags & kCellWater) ||
                                   (span != 2 + kWaterTerrain && span != 8 + kWaterTerrain)))
                    span = -1;
                // The same cell comes up again on each line it spans; the queue mark makes the
                // repeats harmless.
                if (span == 0 && !only_water) QueueGround(map, row, column, Queues.ground);
            }
            if (span == 1) {
                line[x] = 0;
            } else if (span >= 2) {
                const bool dark = span >= 8;
                uint16_t texel = 0;
                // Without a texel the pixel keeps what it had.
                if (SpanTexel(span - (dark ? 8 : 2), dark, mx, my, texel)) line[x] = texel;
            }
        }
    }
    surface->SetDirty(true);
}

}  // namespace

// --- Geometry ----------------------------------------------------------------------------------------

ISO_POINT CellToIsoOffset(int32_t row, int32_t column) {
    // A negative y is raised by one, unlike in CellToScreen: row 3, column 1 gives -16 and then
    // -15, while row 1, column 3 gives 16. Mixing the two functions shifts cells in the upper half
    // by a pixel.
    const int64_t y = 8 * (int64_t(column) - row);
    return {Clamp32(16 * (int64_t(row) + column)), Clamp32(y < 0 ? y + 1 : y)};
}

// The window comes from the sprite manager's saved clip, not from the current raster clip. The
// drawing code counts on it staying the whole view while the clip is narrowed to a strip or an
// object.
CLIP_RECT ViewWindow(const MapGrid& map) {
    if (const SpriteManager* m = CurrentSpriteManager)
        return {m->saved_clip_x, m->saved_clip_y, m->saved_clip_width, m->saved_clip_height};
    return {0, 0, map.window_width, map.window_height};
}

ISO_POINT CellToScreen(const MapGrid& map, int32_t row, int32_t column) {
    const CLIP_RECT window = ViewWindow(map);
    return {Clamp32(16 * (int64_t(row) + column) - map.view_x - map.margin_x + window.x),
            Clamp32(8 * (int64_t(column) - row) - map.view_y - map.margin_y + window.y)};
}

uint16_t ColorRefTo565(uint32_t c) {
    // The red byte is the lowest and the blue one the third; the top 5, 6 and 5 bits are kept.
    // 0x00FF8040 gives 0x4000 for red, 0x0400 for green and 0x001F for blue, together 0x441F.
    return static_cast<uint16_t>(((c >> 5) & 0x7E0) | ((c >> 19) & 0x1F) | ((c & 0xF8) << 8));
}

int32_t DiagonalLine(const MapGrid& map, int32_t row, int32_t column) {
    return Clamp32(int64_t(column) - row + map.rows() - 1);
}

void WalkRectCells(const CLIP_RECT& r, const std::function<void(int32_t, int32_t)>& visit) {
    ForRectCells(r, visit);
}

// --- Cell texture ------------------------------------------------------------------------------------

void DrawCellTexture(const CELL_DRAW& cell, int32_t sprite, const uint16_t* source, bool slope_clip) {
    Sprite* s = SpriteAt(sprite);
    if (s == nullptr || !EnsureShapeRuns(*s)) return;
    DrawShapeTexture(cell, *s, sprite, source, slope_clip);
}

namespace {

// What a cell's shape is drawn with: texels (null: black) from the corner of the placed image,
// the fog mask's pixel there or null, the mode and the texturing colour it is drawn with.
struct GROUND_LOOK {
    const uint16_t* texels = nullptr;
    const uint16_t* mask = nullptr;
    int mode = 0;
    uint16_t skip = 0;
};

// corner: the placed image's top-left corner less the cell's reference point.
// remainders: for TerrainTexel.
GROUND_LOOK LookOf(const CELL_DRAW& cell, const Sprite& s, int32_t sprite, const uint16_t* source, bool slope_clip,
                   int64_t corner_x, int64_t corner_y, int64_t pitch, const PERIOD_REMAINDERS* remainders = nullptr) {
    const bool erase = cell.pass == kPassErase;
    // The base depends on the pass, a slope clip adds 2 and a fog mask 8. A masked slope layer in
    // the flush pass is therefore 21 + 2 + 8 = 31.
    int base = cell.pass == kPassFull ? 16 : cell.pass == kPassFlush ? 21 : 20;
    if (slope_clip) base += 2;
    const int64_t mx = 16 * (int64_t(cell.row) + cell.column);
    const int64_t my = 8 * (int64_t(cell.column) - cell.row);
    // The sprite drawn is the cell's ground but for callers drawing another one.
    const int terrain = sprite == (cell.ground & kGroundSpriteMask) ? (s.landscape_kind >> 4) & 7 : TerrainOfGround(cell.ground);
    const uint16_t full = static_cast<uint16_t>(FogFullSprite);
    const uint16_t tile = cell.fog_tile;
    const int black_mode = erase ? 4 : 0;

    auto corner = [&](const uint16_t* ref) { return ref ? OffsetTexel(ref, corner_x, corner_y, pitch) : nullptr; };
    auto terrain_texels = [&](bool dark) { return corner(TerrainTexel(terrain, dark, mx, my, remainders)); };
    // The quarter of the fog tile that belongs to this cell.
    auto mask = [&]() -> const uint16_t* {
        // The fog tiles are numbered on from the full one, so the difference is the index into the
        // table. Tiles outside the table have no mask.
        const int m = int(tile & 0x7FFF) - int(full);
        if (FogFullSprite < 0 || m < 0 || m >= kFogTileCount) return nullptr;
        const uint16_t* entry = TerrainTextures.fog_tiles[m];
        if (entry == nullptr) return nullptr;
        // A fog tile spans two by two cells, and the low bits of row and column pick the quarter.
        // Row 5, column 8 gives a = 1 and b = 0: 16 texels to the right and 7 rows up, counting
        // the extra row.
        const int a = cell.row & 1, b = cell.column & 1;
        // The entry is one row above the tile's left corner row.
        return OffsetTexel(entry, 16 * (a + b) + corner_x, 1 + 8 * (b - a) + corner_y, pitch);
    };
    auto look = [&](int mode, const uint16_t* texels, const uint16_t* mask_texels, uint16_t skip) {
        GROUND_LOOK l;
        // A missing texture, or an atlas without a pitch, becomes a black shape, so the cell is
        // still painted over.
        if (texels == nullptr || pitch <= 0) {
            l.mode = black_mode;
            return l;
        }
        l.texels = texels;
        l.mask = mask_texels;
        l.mode = mode;
        l.skip = skip;
        return l;
    };
    const uint16_t skip = Raster().texturing_colour;

    if (cell.fog_state == kFogUnexplored) {
        if ((tile & 0x7FFF) == full) return look(black_mode, nullptr, nullptr, skip);
        const uint16_t* m = mask();
        const uint16_t* texels = source ? source : terrain_texels(true);
        // An unexplored edge needs its mask: without one the dark terrain would show through fog,
        // so null is passed and the cell comes out black.
        return look(base + 8, m ? texels : nullptr, m, skip);
    }
    const bool dark = cell.fog_state == kFogExplored;
    const uint16_t* texels = source ? source : terrain_texels(dark);
    const bool plain = tile == full || tile == static_cast<uint16_t>(FogClearSprite);
    const uint16_t* m = plain ? nullptr : mask();
    // Needs the terrain's own texture, a cell in sight and the non-span mode. Water then uses
    // modes of its own: in the full pass 8 unmasked and 32 masked.
    const bool water = source == nullptr && terrain == kWaterTerrain && cell.fog_state == kFogVisible && !SpanMode();
    if (water) return look(m ? base + 16 : base - 8, texels, m, kWaterTexturingColour);
    return look(m ? base + 8 : base, texels, m, skip);
}

int64_t AtlasPitch() { return TerrainTextures.atlas ? TerrainTextures.atlas->GetPagePitch() : 0; }

void DrawShapeTexture(const CELL_DRAW& cell, Sprite& image, int32_t sprite, const uint16_t* source, bool slope_clip) {
    Sprite* const s = &image;
    // Placing has to come first, because the placement read below is its result. An image wholly
    // outside the clip returns before any texture is looked up.
    if ((Place(&s->geometry, cell.x, cell.y) & 1) == 0) return;
    const IF_ON_WINDOW_DATA& p = Raster().placement;
    // Textures are addressed from the placed image's corner.
    const int64_t pitch = AtlasPitch();
    // The corner is passed relative to the cell, so a texture lines up between neighbouring cells
    // whatever the anchors of their images are.
    const GROUND_LOOK l = LookOf(cell, image, sprite, source, slope_clip, int64_t(p.origin_x) - cell.x,
                                 int64_t(p.origin_y) - cell.y, pitch);
    if (l.texels == nullptr) {
        DrawBlackShape(l.mode);
        return;
    }
    RASTER_STATE& raster = Raster();
    const uint16_t saved = raster.texturing_colour;
    // The colour is global raster state, so it is changed only when the look asks for another and
    // is put back right after the drawing.
    if (l.skip != saved) CSetTexturingColor(l.skip);
    AsmLandscapeTexture(l.mode, l.texels, static_cast<int>(pitch), reinterpret_cast<intptr_t>(l.mask));
    if (l.skip != saved) CSetTexturingColor(saved);
}

// Plain cells (no slope) of the full and erase passes are drawn in batches of tiles: the tiles
// come out as DrawGroundEntry would draw them one by one, in the same order. The flush pass
// keeps covered pixels cell by cell and is drawn one by one.
class GroundBatch {
public:
    // The pitch and the terrain places are taken once here, so the batch must be made after the
    // atlas pages are locked and must not outlive a change of textures.
    explicit GroundBatch(DRAW_PASS pass) : pass_(pass), pitch_(AtlasPitch()), remainders_(TerrainTextures.geometry) {}
    // Draws the remaining tiles, so all ground is on the surface when DrawGroundEntries returns
    // and objects can go over it.
    ~GroundBatch() { Flush(); }
    GroundBatch(const GroundBatch&) = delete;
    GroundBatch& operator=(const GroundBatch&) = delete;

    // False: the entry is not one for a batch; the tiles so far are drawn.
    bool Add(const SCREEN_PLACES& places, const GROUND_ENTRY& e, bool sloped) {
        if (sloped) return Refuse();
        Sprite* ground = Ground(e.ground & kGroundSpriteMask);
        // The same fallback as in DrawGroundEntry: a ground that cannot be drawn as itself becomes
        // the black off-map tile.
        if (ground == nullptr) {
            Sprite* off = SpriteAt(OffMapSprite);
            if (off == nullptr || !Ready(*off) || !FitsTileBox(off->geometry)) return true;
            const ISO_POINT at = places.At(e.row, e.column);
            Push({&off->geometry, at.x, at.y, nullptr, nullptr, 0});
            return true;
        }
        if (e.ground & kGroundCovered) return true;
        const CELL_DRAW cell = CellRecord(places, e.row, e.column, e.ground, e.fog_tile, e.fog_state, pass_);
        const SPRITE_GEOMETRY& g = ground->geometry;
        // Textures are addressed from the placed image's corner.
        const GROUND_LOOK l = LookOf(cell, *ground, e.ground & kGroundSpriteMask, nullptr, false, -int64_t(g.anchor_x),
                                     -int64_t(g.anchor_y) - g.lift, pitch_, remainders_.usable ? &remainders_ : nullptr);
        Push({&g, cell.x, cell.y, l.texels, l.mask, l.skip});
        return true;
    }
    // An off-map tile.
    void AddOffMap(const ISO_POINT& at) {
        Sprite* off = SpriteAt(OffMapSprite);
        if (off == nullptr || !Ready(*off)) return;
        Push({&off->geometry, at.x, at.y, nullptr, nullptr, 0});
    }
    void Flush() {
        if (count_ > 0) AsmLandscapeTiles(tiles_, count_, static_cast<int>(pitch_));
        count_ = 0;
        // Forgotten because a flush may be followed by a conversion that changes the remembered
        // sprite.
        last_ground_ = -1;
    }

private:
    bool Refuse() {
        Flush();
        return false;
    }
    // The ground sprite when it is drawn as itself (in shape runs, fitting its tile box): the
    // last one is kept, sprites do not change while the tiles wait.
    Sprite* Ground(int32_t n) {
        // Neighbouring cells often share a ground. A null answer is remembered too, so a run of
        // cells with an unusable sprite does not look it up and try it again each time.
        if (n == last_ground_ && last_ground_ >= 0) return last_sprite_;
        Sprite* s = SpriteAt(n);
        if (s == nullptr || !Ready(*s) || !FitsTileBox(s->geometry)) s = nullptr;
        // Set after Ready, since a flush inside Ready resets it.
        last_ground_ = n;
        last_sprite_ = s;
        return s;
    }
    // Shape runs made now may change what sprites hold: the tiles so far are drawn first.
    bool Ready(Sprite& s) {
        if (s.state == 2 && !s.pixel_data.empty()) return true;
        Flush();
        return EnsureShapeRuns(s);
    }
    void Push(const LANDSCAPE_TILE& t) {
        // Room is made before the tile is stored, so the count cannot pass kTiles. Flushing here
        // keeps the drawing order, as the waiting tiles all come before the new one.
        if (count_ == kTiles) Flush();
        tiles_[count_++] = t;
    }
    static constexpr size_t kTiles = 256;
    DRAW_PASS pass_;
    int64_t pitch_;
    PERIOD_REMAINDERS remainders_;
    int32_t last_ground_ = -1;
    Sprite* last_sprite_ = nullptr;
    LANDSCAPE_TILE tiles_[kTiles];
    size_t count_ = 0;
};

void DrawGroundEntries(MapGrid& map, const SCREEN_PLACES& places, const std::vector<GROUND_ENTRY>& list,
                       const std::vector<uint8_t>& notes, const std::vector<OFF_MAP_ENTRY>& off_map,
                       DRAW_PASS pass) {
    // In the flush pass each cell has to save and restore the pixels under objects around its own
    // drawing, which a batch has no place for.
    if (pass == kPassFlush || !IsoViewTileBatches) {
        for (size_t i = 0; i < notes.size(); ++i)
            if (notes[i] != kKeepOut) DrawGroundEntry(map, places, list[i], pass, notes[i] != 0);
        for (const OFF_MAP_ENTRY& e : off_map) DrawOffMapEntry(map, e);
        return;
    }
    GroundBatch batch(pass);
    // A refused entry is drawn right after the batch has flushed, so it lands between its
    // neighbours in the order of the queue.
    for (size_t i = 0; i < notes.size(); ++i)
        if (notes[i] != kKeepOut && !batch.Add(places, list[i], notes[i] != 0))
            DrawGroundEntry(map, places, list[i], pass, notes[i] != 0);
    for (const OFF_MAP_ENTRY& e : off_map) batch.AddOffMap(places.At(e.row, e.column));
}

}  // namespace

// --- View --------------------------------------------------------------------------------------------

ISO_POINT GetViewCentre(const MapGrid& map) {
    const CLIP_RECT w = ViewWindow(map);
    return {Clamp32(int64_t(w.width / 2) + map.margin_x + map.view_x),
            Clamp32(int64_t(w.height / 2) + map.margin_y + map.view_y)};
}

// The line of the cell at the top left corner of the view window, the margins being stepped over
// first.
int32_t GetFirstVisibleLine(const MapGrid& map) {
    const CELL_POINT p = ScreenToCell(Clamp32(int64_t(map.view_x) + map.margin_x), Clamp32(int64_t(map.view_y) + map.margin_y));
    return DiagonalLine(map, p.row, p.column);
}

void ResetRedrawLists(MapGrid& map) {
    Adopt(map);
    // The marks go before the lists do, as the lists are what says where they are.
    ClearMarks(map);
    EmptyQueues();
    Queues.dirty.clear();
    map.redraw_pending = 0;
}

void QueueScreenRect(MapGrid& map, const CLIP_RECT& map_rect) { QueueCells(map, map_rect, false); }

// Notes cells without setting redraw_pending, and FlushDirtyCells does nothing while that is 0, so
// a caller has to set it for the change to be drawn.
void InvalidateScreenRect(MapGrid& map, const CLIP_RECT& map_rect) {
    Adopt(map);
    WalkRectCells(map_rect, [&](int32_t row, int32_t column) {
        if (map.InMap(row, column)) AddDirty(map, row, column);
    });
}

void InvalidateView(MapGrid& map) {
    Adopt(map);
    // Span mode keeps no dirty cells. When a redraw is already pending the earlier notes stay,
    // because they hold the look that is on the screen.
    if (SpanMode() || map.redraw_pending) return;
    InvalidateScreenRect(map, ViewArea(map));
    map.redraw_pending = 1;
}

// Draws and empties the ground, off-map and object queues under the clip window that is set. The
// dirty list is not touched.
void DrawQueued(MapGrid& map, DRAW_PASS pass) {
    Adopt(map);
    const kl::RasterTargetScope keep;
    if (!SelectSurfaces()) {
        ClearMarks(map);
        EmptyQueues();
        return;
    }
    // Done before the ground is drawn, as that is where the pitch and the texel addresses are
    // taken from the atlas.
    if (TerrainTextures.atlas) TerrainTextures.atlas->LockPages();
    const SCREEN_PLACES places(map);
    // Ground comes before objects, so that objects stand on top of it in passes that draw both
    // anew.
    DrawGroundEntries(map, places, Queues.ground, TakeQueuedCells(map, Queues.ground), Queues.off_map, pass);
    DrawObjectEntries(map, pass);
    EmptyQueues();
}

// Draws one ground list with the off-map tiles and leaves queued objects where they are, with
// their marks. The off-map queue is used up by whichever list is drawn first.
void DrawQueuedCells(MapGrid& map, bool fog_list) {
    Adopt(map);
    const kl::RasterTargetScope keep;
    std::vector<GROUND_ENTRY>& list = fog_list ? Queues.fog_ground : Queues.ground;
    if (!SelectSurfaces()) {
        for (const GROUND_ENTRY& e : list) ClearFlags(map, e.row, e.column, kCellGroundQueued);
        list.clear();
        Queues.off_map.clear();
        return;
    }
    if (TerrainTextures.atlas) TerrainTextures.atlas->LockPages();
    const SCREEN_PLACES places(map);
    DrawGroundEntries(map, places, list, TakeQueuedCells(map, list), Queues.off_map, kPassFull);
    list.clear();
    Queues.off_map.clear();
}

// Compares each noted cell with the map as it is now and redraws what differs: the ground when its
// fog tile changed, the object's rectangle when the object appeared, went, changed sprite or
// changed fog state.
void FlushDirtyCells(MapGrid& map) {
    Adopt(map);
    if (!map.redraw_pending) return;
    map.redraw_pending = 0;
    // Judging may draw, and drawing never adds to the dirty list: take it whole.
    std::vector<DIRTY_ENTRY> dirty;
    dirty.swap(Queues.dirty);
    // All marks go before the first entry is judged. Otherwise QueueGround and QueueObjectAt would
    // pass over cells still waiting further on in the list, and a redrawn rectangle would have
    // holes.
    for (const DIRTY_ENTRY& e : dirty) ClearFlags(map, e.row, e.column, kCellRedrawFlags);
    const CLIP_RECT window = ViewWindow(map);
    SetClip(window);
    for (const DIRTY_ENTRY& e : dirty) {
        if (!map.InMap(e.row, e.column)) continue;
        MAP_CELL& cell = map.Cell(e.row, e.column);
        const uint16_t tile = CellFogTile(map, e.row, e.column);
        if (tile != e.fog_tile && !(cell.flags & kCellGroundQueued)) QueueGround(map, e.row, e.column, Queues.ground);
        // Objects not yet seen come to light once their cell is visible; the entry is then judged
        // again, once.
        const bool visible = tile != static_cast<uint16_t>(FogFullSprite) && !(tile & kFogUnexploredBit);
        if ((cell.flags & kCellUnseen) && visible) {
            RevealObjectsAt(map, e.column, e.row);
            int32_t origin_row = 0, origin_column = 0;
            // An object just revealed may have its origin in another cell, whose entry might have
            // been judged already or not exist, so it is drawn from here.
            if (FindFootprintOrigin(map, e.row, e.column, true, origin_row, origin_column) &&
                !(origin_row == e.row && origin_column == e.column))
                RedrawObjectRect(map, origin_row, origin_column, map.Cell(origin_row, origin_column).seen_sprite);
        }
        // Looked up afresh, as revealing objects may have changed what the cell shows.
        int32_t origin_row = 0, origin_column = 0;
        const bool shows = FindFootprintOrigin(map, e.row, e.column, true, origin_row, origin_column);
        if (shows && origin_row == e.row && origin_column == e.column) {
            const uint16_t now = cell.seen_sprite;
            // Nothing was noted here and an object stands here now: it has appeared. An unchanged
            // sprite is redrawn just for a new fog state, for instance when the cell falls from
            // sight into explored fog.
            if (e.sprite == kNoSprite) {
                RedrawObjectRect(map, e.row, e.column, now);
            } else if (e.sprite == now) {
                if (GetSeenObjectFogState(map, e.row, e.column) != e.fog_state) RedrawObjectRect(map, e.row, e.column, now);
            } else {
                // The old sprite's rectangle is redrawn first, which removes it even where the new
                // one is smaller; the second call covers whatever the new one takes up beyond
                // that.
                RedrawObjectRect(map, e.row, e.column, e.sprite);
                RedrawObjectRect(map, e.row, e.column, now);
            }
        } else if (e.sprite != kNoSprite) {
            // The object noted has gone, so its former rectangle is redrawn with what the map
            // shows there now.
            RedrawObjectRect(map, e.row, e.column, e.sprite);
        }
    }
    // Draws the ground cells still queued since the last object rectangle, or all of them when no
    // object changed.
    DrawQueued(map, kPassFlush);
    dirty.clear();
    if (Queues.dirty.empty()) Queues.dirty.swap(dirty);  // keep the room
}

// The code holds a horizontal part in its low two bits and a vertical part in the next two, each
// 0, 1 or 2 for -1, 0 or +1. Code 6 is 2 across and 1 down the scale, so the view's x falls by
// step; code 5 is no movement. False means that the view did not move.
bool ScrollView(MapGrid& map, int32_t step, int32_t code) {
    if (code == 5 || code < 0 || code > 10) return false;
    Adopt(map);
    // Pending changes are drawn at the old position, before the picture is shifted; afterwards
    // their cells would be at other places on the screen.
    FlushDirtyCells(map);
    const int32_t dx = Clamp32(int64_t(step) * ((code & 3) - 1));
    const int32_t dy = Clamp32(int64_t(step) * (((code >> 2) & 3) - 1));
    if (dx == 0 && dy == 0) return false;
    const int32_t old_x = map.view_x, old_y = map.view_y;
    const int32_t new_x = Clamp32(int64_t(old_x) - dx), new_y = Clamp32(int64_t(old_y) - dy);
    const CLIP_RECT window = ViewWindow(map);
    // The limits are checked on the whole area with margins, not just the window. On a map of 100
    // rows the cell at the top right corner must have a row below 259, and the lowest row and
    // column allowed are -160.
    const int64_t right = int64_t(new_x) + window.width + 2 * int64_t(map.margin_x) - 1;
    const int64_t bottom = int64_t(new_y) + window.height + 2 * int64_t(map.margin_y) - 1;
    const CELL_POINT top_right = ScreenToCell(Clamp32(right), new_y);
    const CELL_POINT bottom_right = ScreenToCell(Clamp32(right), Clamp32(bottom));
    const CELL_POINT bottom_left = ScreenToCell(new_x, Clamp32(bottom));
    const CELL_POINT top_left = ScreenToCell(new_x, new_y);
    if (!(top_right.row < map.rows() + kViewLimit - 1 && top_right.column < map.cols() + kViewLimit - 1 &&
          bottom_right.column < map.cols() + kViewLimit - 1 && bottom_left.row >= -kViewLimit &&
          top_left.column >= -kViewLimit))
        return false;
    map.view_x = new_x;
    map.view_y = new_y;
    map.UpdateViewOriginCell();
    // The distance really moved, which is less than asked for when a coordinate was saturated.
    const int32_t moved_x = Clamp32(int64_t(old_x) - new_x), moved_y = Clamp32(int64_t(old_y) - new_y);
    if (SpriteManager* m = CurrentSpriteManager) {
        ShiftWindowImage(m->landscape_surface, -moved_x, -moved_y);
        // The depth picture has to move with the colours, or covered pixels would be looked for in
        // the wrong places. Span mode leaves the depth alone.
        if (!SpanMode()) ShiftWindowImage(m->work_surface, -moved_x, -moved_y);
        const int first[2] = {new_x, new_y};
        const int second[2] = {old_x, old_y};
        int vertical[4] = {}, horizontal[4] = {};
        // Gives the two strips that the shift left without a valid picture. They are redrawn after
        // the view's new position is set, since their cells are found through it.
        GetScrollRects(first, second, vertical, horizontal);
        RedrawStrip(map, vertical);
        RedrawStrip(map, horizontal);
        SetClip(window);
    }
    map.scroll_x = Clamp32(int64_t(map.scroll_x) + moved_x);
    map.scroll_y = Clamp32(int64_t(map.scroll_y) + moved_y);
    return true;
}

void RedrawView(MapGrid& map) {
    // A full redraw makes all noted changes pointless, and leftover marks would keep cells out of
    // the new queue.
    ResetRedrawLists(map);
    if (IsoViewHooks.update_sound_channels) IsoViewHooks.update_sound_channels();
    // Must come before the queueing, as each entry records its fog tile at that moment.
    RefreshFog(map, true);
    const CLIP_RECT window = ViewWindow(map);
    SetClip(window);
    if (SpanMode()) {
        DrawSpans(map, window);
        return;
    }
    FillDepth(window);
    QueueScreenRect(map, ViewArea(map));
    DrawQueued(map, kPassFull);
}

// Reports the seen objects other than buildings in a screen rectangle, each once, in the order of
// lines and then columns of the cells where they were first met. It reveals unseen objects in
// visible cells on the way, even when no sink is given.
void QueueRectObjects(MapGrid& map, const G_RECT& screen_rect, const CellSpriteSink& add) {
    const CLIP_RECT screen{screen_rect.left, screen_rect.top, screen_rect.right - screen_rect.left,
                           screen_rect.bottom - screen_rect.top};
    struct CELL {
        int32_t line, row, column;
    };
    std::vector<CELL> cells;
    WalkRectCells(ScreenToMapRect(map, screen), [&](int32_t row, int32_t column) {
        if (map.InMap(row, column)) cells.push_back({DiagonalLine(map, row, column), row, column});
    });
    std::sort(cells.begin(), cells.end(), [](const CELL& a, const CELL& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    struct FOUND {
        int32_t row, column, rows, columns;
        uint16_t sprite;
    };
    std::vector<FOUND> found;
    // Here the object mark is borrowed for the whole footprint, not just the origin as in the
    // queue, so later cells of the same object are skipped without looking for the origin. Parts
    // of a footprint outside the map are left out.
    auto mark = [&](const FOUND& f, bool on) {
        for (int32_t r = f.row; r < f.row + f.rows; ++r)
            for (int32_t c = f.column; c < f.column + f.columns; ++c)
                if (map.InMap(r, c)) {
                    uint8_t& flags = map.Cell(r, c).flags;
                    flags = on ? uint8_t(flags | kCellObjectQueued) : uint8_t(flags & ~kCellObjectQueued);
                }
    };
    for (const CELL& k : cells) {
        MAP_CELL& cell = map.Cell(k.row, k.column);
        // Done before the sprite is read below, because revealing can give the cell one.
        if ((cell.flags & kCellUnseen) && GetFogTileState(CellFogTile(map, k.row, k.column)) == kFogVisible)
            RevealObjectsAt(map, k.column, k.row);
        if (cell.seen_sprite == kNoSprite || (cell.flags & kCellObjectQueued)) continue;
        const Sprite* s = SpriteAt(cell.seen_sprite);
        if (s != nullptr && (s->landscape_kind & kBuildingKind) == kBuildingKind) continue;
        FOUND f{};
        if (!FindFootprintOrigin(map, k.row, k.column, true, f.row, f.column)) continue;
        if (map.Cell(f.row, f.column).flags & kCellObjectQueued) continue;
        f.sprite = cell.seen_sprite;
        SpriteFootprint(f.sprite, f.rows, f.columns);
        mark(f, true);
        found.push_back(f);
    }
    // All borrowed marks are taken off before the first call of add, so the sink may itself queue
    // objects without finding them marked.
    for (const FOUND& f : found) mark(f, false);
    if (add)
        for (const FOUND& f : found) add(f.row, f.column, f.sprite);
}

// --- Span mode -------------------------------------------------------------------------------------

bool SpanMode() { return GAME_CONFIG.separateGraphicsThread; }

// Fills plain cells pixel by pixel, then draws over that the cells FillSpans queued. The rectangle
// is cut to the view first, and the clip is narrowed to the same part so that queued tiles do not
// spill out of it. The narrowed clip is not put back here.
void DrawSpans(MapGrid& map, const CLIP_RECT& screen_rect) {
    Adopt(map);
    const CLIP_RECT r = Intersect(screen_rect, ViewWindow(map));
    if (r.width <= 0 || r.height <= 0) return;
    FillSpans(map, r, false);
    const kl::RasterTargetScope keep;
    SetClip(r);
    DrawQueuedCells(map, false);
}

// Repaints plain water in the whole view with the current frame and leaves the rest of the picture
// alone. Nothing is queued, so no drawing has to follow.
void DrawWaterSpans(MapGrid& map) { FillSpans(map, ViewWindow(map), true); }

ISO_QUEUE_SIZES GetQueueSizes() {
    return {Queues.ground.size(), Queues.fog_ground.size(), Queues.off_map.size(), Queues.objects.size(),
            Queues.dirty.size()};
}
