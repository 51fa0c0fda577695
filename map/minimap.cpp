// Holds Minimap: binding, terrain, explored mask, objects, frame, pulse markers, drawing, picking.
#include "map/minimap.h"

#include <algorithm>
#include <cmath>

#include "data/sound_samples.h"
#include "data/sprite_binding.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/stretch_blit.h"
#include "map/map_grid.h"

// The minimap that PingMinimap and AddMinimapAlert act on. While it is null both do nothing, and
// Release clears it when it still points at the minimap being released.
Minimap* CurrentMinimap = nullptr;
// Stays -1 until LoadMinimapSignal stores the sample that PingMinimap plays.
int MinimapSignalSample = -1;

namespace {

// Blits with transparency, rebuilding the source's colour key first when it changed.
constexpr int kKeyedBlit = kStretchKeyed | kStretchApplyKey;

// Truncated toward zero, then up by one when the part cut off is above one half.
int32_t RoundPicture(double v) {
    // Far beyond any picture; keeps the conversion defined for any cell.
    v = std::clamp(v, -1.0e9, 1.0e9);
    // An exact half stays down: 2.5 gives 2 and 2.6 gives 3. For a negative value v - t is never
    // positive, so -2.7 gives -2.
    const double t = std::trunc(v);
    return int32_t(t) + (v - t > 0.5 ? 1 : 0);
}

// The reference holds red in its low byte and blue in its third; the result is 5-5-5 with red on
// top. 0x0000FF becomes 0x7C00 and 0x00FFFF, yellow, becomes 0x7FE0.
uint16_t ColourRef15(uint32_t ref) {
    return uint16_t((((ref >> 3) & 31) << 10) | (((ref >> 11) & 31) << 5) | ((ref >> 19) & 31));
}
// Halves the three channels at once. The mask drops the bit that each channel's shift pushes into
// the one below, so white 0x7FFF becomes 0x3DEF, which is 15 in each channel.
uint16_t Darken(uint16_t p) { return uint16_t((p >> 1) & 0x3DEF); }

bool Inside(const GSurface& s, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < s.GetWidth() && y < s.GetHeight();
}
// Own buffers only: rows are the surface's width apart.
uint16_t& At(GSurface& s, int32_t x, int32_t y) { return s.GetPixels()[size_t(y) * size_t(s.GetWidth()) + size_t(x)]; }
uint16_t At(const GSurface& s, int32_t x, int32_t y) {
    return s.GetPixels()[size_t(y) * size_t(s.GetWidth()) + size_t(x)];
}

// The key may differ from the fill: output is filled with kMinimapClear but keyed on 0, so its
// black pixels are the ones that let the picture through.
void MakeSurface(GSurfaceKL& s, int32_t w, int32_t h, uint16_t key) {
    s.Allocate(w, h);
    std::fill_n(s.GetPixels(), size_t(w) * size_t(h), kMinimapClear);
    s.SetColourKey(key);
    s.SetKeyChanged(true);
    s.SetOpaqueFlag(false);
}

// The picture pixels of a 30 x 16 tile with its left corner at (0, 7), made once per process
// from the off-map tile sprite; while that sprite cannot be drawn a plain diamond stands in.
const std::vector<MINIMAP_POINT>& TileShape() {
    // The two shapes are cached apart so that the diamond never blocks the real tile: while shape
    // is empty, each call tries the sprite again.
    static std::vector<MINIMAP_POINT> shape;
    static std::vector<MINIMAP_POINT> diamond;
    if (!shape.empty()) return shape;
    if (OffMapSprite >= 0 && CurrentSpriteManager && CurrentSpriteManager->GetSprite(OffMapSprite)) {
        GSurfaceKL tile;
        tile.Allocate(30, 16);
        std::fill_n(tile.GetPixels(), 30 * 16, kMinimapClear);
        if (DrawSpriteIndexToSurface(OffMapSprite, &tile, 7))
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 30; ++x)
                    if (!IsMinimapClear(At(tile, x, y))) shape.push_back({x, y});
        if (!shape.empty()) return shape;
    }
    // Doubled coordinates put the centre at (14.5, 7.5) without fractions. Row 0 keeps only x = 14
    // and 15, row 7 keeps 1 to 28.
    if (diamond.empty())
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 30; ++x)
                if (std::abs(2 * x - 29) * 16 + std::abs(2 * y - 15) * 30 <= 30 * 16) diamond.push_back({x, y});
    return diamond;
}

}  // namespace

// Wraps both ways, so the texture repeats without end: with width 64, x = -1 reads column 63. A
// frame without pixels reads as black, and a pitch of 0 means rows are width apart.
uint16_t MINIMAP_TERRAIN_FRAME::Texel(int32_t x, int32_t y) const {
    if (!pixels || width <= 0 || height <= 0) return 0;
    const int32_t u = ((x % width) + width) % width, v = ((y % height) + height) % height;
    return pixels[size_t(v) * size_t(pitch > 0 ? pitch : width) + size_t(u)];
}

Minimap::Minimap() = default;

// Height comes before width. Terrain and landscape have the bare picture size, while framed and
// output add the border on each side. The map is only parked in waiting; Render binds it later.
// The 255 in explored is neither 0 nor 1, so Draw leaves those pixels as they are until
// SetCellVisibility writes them.
bool Minimap::Create(int32_t h, int32_t w, const MapGrid* m, int32_t b) {
    // Even sizes grow by one; sizes stay within what a surface may be.
    width = std::clamp<int32_t>(w, 1, 4095) | 1;
    height = std::clamp<int32_t>(h, 1, 4095) | 1;
    border = std::clamp<int32_t>(b, 0, 64);
    MakeSurface(terrain, width, height, kMinimapClear);
    MakeSurface(landscape, width, height, kMinimapClear);
    MakeSurface(framed, width + 2 * border, height + 2 * border, kMinimapClear);
    MakeSurface(output, width + 2 * border, height + 2 * border, 0);
    explored.assign(size_t(width) * size_t(height), 255);
    waiting = m;
    return true;
}

void Minimap::Release() {
    terrain.Free();
    landscape.Free();
    framed.Free();
    output.Free();
    explored.clear();
    map = waiting = nullptr;
    if (CurrentMinimap == this) CurrentMinimap = nullptr;
}

// Projects a cell onto the isometric map, then scales it to the picture; y is relative to the
// vertical middle, and the Bind offsets are not included. With side 100 the map is 3230 x 1616
// pixels, so in a 201 x 101 picture cell (10, 20) has X = 480 and Y = 80 and lands at (30, 5).
// Answers (0, 0) while no map has been measured.
MINIMAP_POINT Minimap::MapCellToPixel(int32_t row, int32_t column) const {
    if (map_pixel_width <= 0 || map_pixel_height <= 0) return {};
    const int64_t X = 16 * (int64_t(row) + column);
    int64_t Y = 8 * (int64_t(column) - row);
    if (Y < 0) Y += 1;
    return {RoundPicture(double(X) * width / map_pixel_width), RoundPicture(double(Y) * height / map_pixel_height)};
}

// The surface position of a cell's left corner, without the border. It can lie outside the
// picture, so callers test bounds before writing.
MINIMAP_POINT Minimap::PicturePos(int32_t row, int32_t column) const {
    const MINIMAP_POINT p = MapCellToPixel(row, column);
    return {p.x + offset_x, p.y + offset_y + height / 2};
}

// Scales the tile's pixels down to picture points relative to its left corner and drops
// duplicates, so that painting a cell touches each picture pixel once. With side 100 and a 201 x
// 101 picture, the 30 x 16 tile shrinks to at most 3 x 2 points. Needs map_pixel_width and
// map_pixel_height set, since it divides by them.
void Minimap::MakeCellShape() {
    cell_shape.clear();
    auto map_point = [&](int32_t x, int32_t y) {
        return MINIMAP_POINT{RoundPicture(double(x) * width / map_pixel_width),
                             RoundPicture(double(y) * height / map_pixel_height)};
    };
    const MINIMAP_POINT corner = map_point(0, 7);
    for (const MINIMAP_POINT t : TileShape()) {
        MINIMAP_POINT p = map_point(t.x, t.y);
        p.x -= corner.x;
        p.y -= corner.y;
        if (std::find(cell_shape.begin(), cell_shape.end(), p) == cell_shape.end()) cell_shape.push_back(p);
    }
}

// Switches to the waiting map, which may be null or empty; either leaves the minimap without a
// map. The order matters: the side gives the map's pixel size, which the cell shape and offsets
// need, and these must be ready before the frame and the visibility are rebuilt.
void Minimap::Bind() {
    for (MINIMAP_PULSE& a : alerts) a.counter = 0;
    map = waiting;
    waiting = nullptr;
    if (!map || map->IsEmpty()) {
        map = nullptr;
        return;
    }
    side = std::max(map->rows(), map->cols());
    map_pixel_width = 32 * side + 30;
    map_pixel_height = 16 * side + 16;
    MakeCellShape();
    offset_x = offset_y = 0;
    // Centres the shorter side of a map that is not square within the S x S area. With 100 rows
    // and 60 columns the offset is the position of cell (0, 20), which is (20, 10) in a 201 x 101
    // picture.
    const MINIMAP_POINT off = map->rows() == side ? MapCellToPixel(0, (side - map->cols()) / 2)
                                                  : MapCellToPixel((side - map->rows()) / 2, 0);
    offset_x = off.x;
    offset_y = off.y;
    // The whole S x S area black, offsets ignored.
    for (int32_t r = 0; r < side; ++r)
        for (int32_t c = 0; c < side; ++c) {
            const MINIMAP_POINT p = MapCellToPixel(r, c);
            for (const MINIMAP_POINT s : cell_shape) {
                const int32_t x = p.x + s.x, y = p.y + s.y + height / 2;
                if (Inside(terrain, x, y)) At(terrain, x, y) = 0;
            }
        }
    terrain.SetKeyChanged(true);
    output.Blit(&terrain, border, border, 0, 0, 0, 0, false);
    if (frame_shown) RebuildFrame();
    // Restores the visibility from the map's fog, one value for each 2 x 2 block of cells.
    // SetCellVisibility takes the column first, hence j before i. Values above 2 are held to 2,
    // which Draw shows unchanged.
    if (explored_applied)
        for (int32_t i = 0; i < map->half_rows(); ++i)
            for (int32_t j = 0; j < map->half_cols(); ++j)
                SetCellVisibility(j, i, uint8_t(std::min<uint16_t>(map->Fog(i, j), 2)));
    terrain_due = terrain_shown;
    landscape_due = landscape_shown;
}

// Opens a frame: the fresh copy of the terrain wipes the markers of the last one, so PlotObject
// must be called after this and before Draw. The copy is made before Bind and the due repaints, so
// what they paint reaches framed at the next Render. Setting locked lets PaintTerrain and
// PaintLandscape paint at once until Draw ends.
void Minimap::Render() {
    if (framed.GetPixels() == nullptr) return;
    framed.Blit(&terrain, border, border, 0, 0, 0, 0, false);
    if (landscape_shown)
        StretchBlitAt(G_RECT{0, 0, width, height}, kKeyedBlit, border, border, &framed, &landscape);
    locked = true;
    if (waiting) Bind();
    if (terrain_due) PaintTerrainNow(false);
    if (landscape_due) PaintLandscapeNow();
    terrain_due = landscape_due = false;
}

// d shifts the write into a surface that has a border. Clipping is done before the shift, against
// the bare picture, so a cell never spills into the border.
void Minimap::PaintCell(int32_t row, int32_t column, uint16_t colour, GSurfaceKL& surface, int32_t d) {
    const MINIMAP_POINT p = PicturePos(row, column);
    for (const MINIMAP_POINT s : cell_shape) {
        const int32_t x = p.x + s.x, y = p.y + s.y;
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        At(surface, x + d, y + d) = colour;
    }
}

// Outside Render and Draw the repaint is only noted and done by the next Render. The frame's cells
// are painted at once in either case.
void Minimap::PaintTerrain(bool frame_only) {
    if (frame_only || locked) PaintTerrainNow(frame_only);
    else terrain_due = true;
}

void Minimap::PaintTerrainNow(bool frame_only) {
    if (!map || map->IsEmpty() || terrain.GetPixels() == nullptr) return;
    if (frame_only) {
        // The frame keeps the map's own cells black (its colour key), so that the terrain, the
        // objects and the markers of the framed surface show through it.
        for (int32_t r = 0; r < map->rows(); ++r)
            for (int32_t c = 0; c < map->cols(); ++c) PaintCell(r, c, 0, output, border);
        output.SetKeyChanged(true);
        return;
    }
    for (int32_t r = 0; r < map->rows(); ++r)
        for (int32_t c = 0; c < map->cols(); ++c) {
            // The remainder keeps the index inside terrain_frames when a cell has a higher terrain
            // number than there are frames.
            const int32_t t = map->Cell(r, c).Terrain() % int32_t(terrain_frames.size());
            const MINIMAP_TERRAIN_FRAME& f = terrain_frames[size_t(t)];
            const MINIMAP_POINT p = PicturePos(r, c);
            for (const MINIMAP_POINT s : cell_shape) {
                const int32_t x = p.x + s.x, y = p.y + s.y;
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                // The texture is read at picture coordinates, not from the cell's corner, so it
                // runs on without seams across neighbouring cells of one terrain.
                At(terrain, x, y) = f.Texel(x, y) & 0x7FFF;
            }
        }
    terrain.SetKeyChanged(true);
    // Slopes need a pass of their own: cell shapes can overlap once scaled, and a neighbour
    // painted later would cover the single white pixel.
    for (int32_t r = 0; r < map->rows(); ++r)
        for (int32_t c = 0; c < map->cols(); ++c)
            if (map->Cell(r, c).slope != kNoSlope) {
                const MINIMAP_POINT p = PicturePos(r, c);
                if (Inside(terrain, p.x, p.y)) At(terrain, p.x, p.y) = 0x7FFF;
            }
}

// Paints a square down and right from the cell's position, or clears the same square when draw is
// false. Only bits 0x70 of the class choose colour and size; 0x50 is a black 4 x 4 square, the
// other three are 3 x 3, and any other value paints nothing.
void Minimap::PaintLandscapeObject(int32_t row, int32_t column, int32_t cls, bool draw) {
    if (landscape.GetPixels() == nullptr) return;
    uint32_t ref = 0;
    int32_t n = 3;
    switch (cls & 0x70) {
        case 0x10: ref = 0x00A000; break;
        case 0x20: ref = 0xB0B0B0; break;
        case 0x30: ref = 0xF08000; break;
        case 0x50: ref = 0; n = 4; break;
        default: return;
    }
    const uint16_t colour = draw ? ColourRef15(ref) : kMinimapClear;
    const MINIMAP_POINT p = PicturePos(row, column);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x)
            if (Inside(landscape, p.x + x, p.y + y)) At(landscape, p.x + x, p.y + y) = colour;
    landscape.SetKeyChanged(true);
}

void Minimap::PaintLandscape() {
    if (locked) PaintLandscapeNow();
    else landscape_due = true;
}

// Starts from an empty layer, so objects that are gone vanish without being erased one by one.
// Without landscape_class, or without a map, the layer stays empty.
void Minimap::PaintLandscapeNow() {
    if (landscape.GetPixels() == nullptr) return;
    std::fill_n(landscape.GetPixels(), size_t(width) * size_t(height), kMinimapClear);
    if (map && landscape_class)
        for (int32_t r = 0; r < map->rows(); ++r)
            for (int32_t c = 0; c < map->cols(); ++c)
                if (const int32_t cls = landscape_class(r, c)) PaintLandscapeObject(r, c, cls, true);
    landscape.ApplyColourKey();
}

// Class 0 asks landscape_class for the cell. If that answers 0 too, nothing changes, so erasing an
// object the callback no longer reports needs its class passed in.
void Minimap::RepaintLandscapeCell(int32_t cls, int32_t row, int32_t column, bool draw) {
    if (!map || !map->InMap(row, column)) return;
    if (cls == 0 && landscape_class) cls = landscape_class(row, column);
    PaintLandscapeObject(row, column, cls, draw);
}

// Covers the four cells of a half cell: half_row 5 and half_column 3 mean rows 10 and 11, columns
// 6 and 7. Cells past the edge of a map with odd sizes are skipped.
void Minimap::SetCellVisibility(int32_t half_column, int32_t half_row, uint8_t value) {
    if (!map || explored.empty()) return;
    for (int32_t a = 0; a < 2; ++a)
        for (int32_t c = 0; c < 2; ++c) {
            const int32_t row = 2 * half_row + a, column = 2 * half_column + c;
            if (!map->InMap(row, column)) continue;
            const MINIMAP_POINT p = PicturePos(row, column);
            for (const MINIMAP_POINT s : cell_shape) {
                const int32_t x = p.x + s.x, y = p.y + s.y;
                // The explored mask is stored column by column, unlike the surfaces, and Draw
                // reads it with the same formula; change both together.
                if (x >= 0 && y >= 0 && x < width && y < height) explored[size_t(x) * size_t(height) + size_t(y)] = value;
            }
        }
}

// Later rules win: white for a held object replaces its colour, and the attack colour replaces
// both, for a building only, during 16 of every 32 ticks. The one-pixel edge shows the relation
// when relation_colours is set and otherwise matches the fill.
void Minimap::PlotObject(const MINIMAP_OBJECT& o, uint32_t tick) {
    if (framed.GetPixels() == nullptr) return;
    const int32_t n = o.building ? 5 : 4;
    uint16_t fill = o.colour;
    if (o.held) fill = 0x7FFF;
    if (o.building && o.under_attack && (tick & 16) != 0) fill = kMinimapAttacked;
    uint16_t ring = fill;
    if (relation_colours)
        ring = o.relation == MinimapRelation::kOwn      ? kMinimapOwn
               : o.relation == MinimapRelation::kAllied ? kMinimapAllied
                                                        : kMinimapEnemy;
    const MINIMAP_POINT p = PicturePos(o.row, o.column);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            const int32_t px = p.x + x, py = p.y + y;
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            const bool edge = x == 0 || y == 0 || x == n - 1 || y == n - 1;
            At(framed, px + border, py + border) = edge ? ring : fill;
        }
}

// Draws the border diamond into output. White serves as a working fill that is then turned into a
// dot lattice, one dot every 5 pixels both ways, on black. The map's cells are painted black over
// that, and since black is the colour key the picture shows through them. Pixels outside the
// diamond stay kMinimapClear.
void Minimap::RebuildFrame() {
    if (output.GetPixels() == nullptr) return;
    const int32_t w = output.GetWidth(), h = output.GetHeight();
    std::fill_n(output.GetPixels(), size_t(w) * size_t(h), kMinimapClear);
    const int line = int(frame_colour & 0xFFFFFF);
    auto outline = [&] {
        for (int32_t k = 0; k < 2; ++k) {
            const MINIMAP_POINT p[4] = {{2 + k, h / 2}, {w / 2, 2 + k}, {w - 3 - k, h / 2}, {w / 2, h - 3 - k}};
            for (int32_t i = 0; i < 4; ++i) output.DrawLine(p[i].x, p[i].y, p[(i + 1) % 4].x, p[(i + 1) % 4].y, line);
        }
    };
    outline();
    output.FloodFill(w / 2, h / 2, 0xFFFFFF, line);
    const uint16_t dot = ColourRef15(frame_colour);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint16_t& px = At(output, x, y);
            if ((px & 0x7FFF) == 0x7FFF) px = (x % 5 == 0 && y % 5 == 0) ? dot : 0;
        }
    PaintTerrainNow(true);
    // Drawn a second time because the dot pass and the black cells may have overwritten parts of
    // the line.
    outline();
    output.SetColourKey(0);
    output.SetKeyChanged(true);
}

void Minimap::SetFrameColour(uint32_t colour) {
    if (colour == frame_colour) return;
    frame_colour = colour;
    if (frame_shown) RebuildFrame();
}

// Turns the centre into the top left corner of the image, border included. The result may be
// negative; Draw deals with that.
void Minimap::SetScreenCentre(int32_t x, int32_t y) {
    screen_x = x - (width + 2 * border) / 2;
    screen_y = y - (height + 2 * border) / 2;
}

// Undoes PicturePos: takes off the screen position, border, offsets and half the height, scales up
// to map pixels and asks ScreenToCell. Answers (-1, -1) outside the picture or on a clear pixel.
// The black area beside a map that is not square still counts, which is why the cell is clamped to
// the nearest one on the map.
MINIMAP_POINT Minimap::PickMapPoint(int32_t x, int32_t y) const {
    const int64_t px = int64_t(x) - screen_x - border, py = int64_t(y) - screen_y - border;
    if (!map || map->IsEmpty() || terrain.GetPixels() == nullptr || px < 0 || py < 0 || px >= width ||
        py >= height || IsMinimapClear(At(terrain, int32_t(px), int32_t(py))))
        return {-1, -1};
    const int64_t ix = (px - offset_x) * map_pixel_width / width;
    const int64_t iy = (py - offset_y - height / 2) * map_pixel_height / height;
    const CELL_POINT cell = ScreenToCell(int32_t(ix), int32_t(iy));
    return {std::clamp(cell.row, 0, map->rows() - 1), std::clamp(cell.column, 0, map->cols() - 1)};
}

// Draws one step of a growing square and answers whether the pulse still runs. Counter 0 means
// idle, and also marks an alert slot as free. The radius is 0.13 times the counter: 0 up to 7, 1
// from 8, and with a limit of 10 the pulse ends at 77.
bool Minimap::DrawPulse(MINIMAP_PULSE& pulse, int32_t limit, uint16_t colour) {
    if (pulse.counter <= 0) return false;
    const int32_t r = int32_t(float(pulse.counter) * 0.13f);
    if (r >= limit) {
        pulse.counter = 0;
        return false;
    }
    ++pulse.counter;
    if (framed.GetPixels() == nullptr) return true;
    const MINIMAP_POINT p = PicturePos(pulse.row, pulse.column);
    auto put = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint16_t& px = At(framed, x + border, y + border);
        // Clear pixels stay clear, so the square is cut to the diamond and never marks the
        // transparent corners.
        if (!IsMinimapClear(px)) px = colour;
    };
    for (int32_t i = -r; i <= r; ++i) {
        put(p.x + i, p.y - r);
        put(p.x + i, p.y + r);
        put(p.x - r, p.y + i);
        put(p.x + r, p.y + i);
    }
    return true;
}

// Outlines the visible part of the map, using the clip window or the map's window when no view
// size is set. With side 100, width 201 and no offset, a view at x = 800 that is 640 wide spans
// columns 49 to 89.
void Minimap::DrawViewFrame() {
    if (!map || map_pixel_width <= 0 || framed.GetPixels() == nullptr) return;
    int64_t wc = view_width, hc = view_height;
    if (wc <= 0 || hc <= 0) {
        wc = CurrentSpriteManager ? CurrentSpriteManager->clip_width : map->window_width;
        hc = CurrentSpriteManager ? CurrentSpriteManager->clip_height : map->window_height;
    }
    const int64_t vx = int64_t(map->margin_x) + map->view_x, vy = int64_t(map->margin_y) + map->view_y;
    int64_t left = width * vx / map_pixel_width + offset_x;
    int64_t right = width * (vx + wc) / map_pixel_width + offset_x;
    int64_t top = vy * height / map_pixel_height + offset_y + height / 2;
    int64_t bottom = (vy + hc) * height / map_pixel_height + offset_y + height / 2;
    if (right < 0 || bottom < 0 || left >= width || top >= height || right < left || bottom < top) return;
    // An edge outside the picture is drawn along the picture's rim instead of being left out.
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, width - 1);
    bottom = std::min<int64_t>(bottom, height - 1);
    auto put = [&](int64_t x, int64_t y) {
        uint16_t& px = At(framed, int32_t(x) + border, int32_t(y) + border);
        if (!IsMinimapClear(px)) px = 0x7FFF;
    };
    for (int64_t x = left; x <= right; ++x) {
        put(x, top);
        put(x, bottom);
    }
    for (int64_t y = top; y <= bottom; ++y) {
        put(left, y);
        put(right, y);
    }
}

// A new ping replaces the running one and starts again from radius 0.
void Minimap::Ping(int32_t row, int32_t column) {
    ping = MINIMAP_PULSE{row, column, 1, false};
    last_alert = {row, column};
}

// Takes the first idle slot. When every slot is running the alert is dropped, and last_alert keeps
// its earlier place.
bool Minimap::AddAlert(int32_t row, int32_t column, bool building) {
    for (MINIMAP_PULSE& a : alerts)
        if (a.counter == 0) {
            a = MINIMAP_PULSE{row, column, 1, building};
            last_alert = {row, column};
            return true;
        }
    return false;
}

// Finishes the frame opened by Render and copies it to the target. With without_refresh the framed
// picture is shown as last composed: no fog, pulse or view frame is added and the pulse counters
// stand still.
void Minimap::Draw(GSurface* target, bool without_refresh) {
    if (framed.GetPixels() == nullptr) {
        locked = false;
        return;
    }
    if (!without_refresh) {
        // Runs after the objects were plotted, so unexplored ground hides them too, and before the
        // pulses and the view frame, which stay visible over it. Value 1 darkens, 0 blackens, and
        // others leave the pixel alone.
        if (explored_applied && shown)
            for (int32_t x = 0; x < width; ++x)
                for (int32_t y = 0; y < height; ++y) {
                    const uint8_t m = explored[size_t(x) * size_t(height) + size_t(y)];
                    uint16_t& px = At(framed, x + border, y + border);
                    if (IsMinimapClear(px)) continue;
                    if (m == 1) px = darkening ? darkening[px & 0x7FFF] : Darken(px);
                    else if (m == 0) px = 0;
                }
        for (MINIMAP_PULSE& a : alerts)
            DrawPulse(a, kPingLimit, a.building ? ColourRef15(0x00FFFF) : ColourRef15(0xFFFF00));
        DrawPulse(ping, kPingLimit, ColourRef15(0x0000FF));
        DrawPulse(order_target, kOrderTargetLimit, 0x7FFF);
        if (view_frame_shown) DrawViewFrame();
    }
    if (shown) {
        if (!without_refresh) {
            // Lays the frame over the finished picture; its black pixels are keyed out. The clear
            // corners of output are copied as well and are skipped in turn by the copy to the
            // target.
            StretchBlitAt(G_RECT{0, 0, output.GetWidth(), output.GetHeight()}, kKeyedBlit, 0, 0, &framed, &output);
            framed.SetKeyChanged(true);
        }
        // A position left of or above the target cuts the image and is kept at 0 from then on.
        int32_t skip_x = 0, skip_y = 0;
        if (screen_x < 0) {
            skip_x = -screen_x;
            screen_x = 0;
        }
        if (screen_y < 0) {
            skip_y = -screen_y;
            screen_y = 0;
        }
        const int32_t fw = framed.GetWidth(), fh = framed.GetHeight();
        // A null target gives a view without pixels, and view.pixels is tested first, so target is
        // not touched in that case.
        const SURFACE_LOCK view = target ? target->Lock() : SURFACE_LOCK{};
        if (view.pixels && skip_x < fw && skip_y < fh && screen_x < target->GetWidth() &&
            screen_y < target->GetHeight()) {
            const int32_t w = std::min(fw - skip_x, target->GetWidth() - screen_x);
            const int32_t h = std::min(fh - skip_y, target->GetHeight() - screen_y);
            // Bit 1 of draw_bits records that the keyed blit has been tried out, bit 2 that this
            // target needs the copy by pixels. The test runs once, on the image's first pixel, and
            // later draws reuse its answer.
            bool by_pixels = (draw_bits & 2) != 0;
            if (!by_pixels) {
                StretchBlitAt(G_RECT{skip_x, skip_y, skip_x + w, skip_y + h}, kKeyedBlit, screen_x, screen_y, target,
                              &framed);
                if ((draw_bits & 1) == 0) {
                    draw_bits |= 1;
                    // A target that took the key colour as a colour is copied to by pixels.
                    if ((kl::PixelRow(view, screen_y)[screen_x] & 0x7FFF) == kMinimapClear) {
                        draw_bits |= 2;
                        by_pixels = true;
                    }
                }
            }
            if (by_pixels)
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        const uint16_t p = At(framed, skip_x + x, skip_y + y);
                        if (!IsMinimapClear(p)) kl::PixelRow(view, screen_y + y)[screen_x + x] = p;
                    }
        }
    }
    // From here paint requests wait for the next Render.
    locked = false;
}

void LoadMinimapSignal() { MinimapSignalSample = LoadSampleIfSoundOn(GetSoundManager(), "Signal.wav"); }

// Without a current minimap there is neither a mark nor a sound.
void PingMinimap(int32_t row, int32_t column) {
    if (!CurrentMinimap) return;
    CurrentMinimap->Ping(row, column);
    GetSoundManager().Play(MinimapSignalSample, nullptr);
}

bool AddMinimapAlert(int32_t row, int32_t column, bool building) {
    return CurrentMinimap && CurrentMinimap->AddAlert(row, column, building);
}
