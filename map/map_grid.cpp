/*
 * Builds one map's cell, fog, visibility and route arrays, saves and restores them, converts
 * screen points to cells, and tracks which loaded map is current. Fog, visibility and detection
 * hold one entry per 2 x 2 block of cells, so both sides have to be even. Save writes no
 * dimensions: Load needs a map already built with the saved size and reads the same sequence back.
 * Status lines and attack pings leave through MapHooks, whose entries are tested before they are
 * called.
 */
#include "map/map_grid.h"

#include <string>

#include "data/game_config.h"
#include "engine/base/byte_io.h"
#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/text/language_texts.h"

MAP_HOOKS MapHooks;
uint16_t FogCacheGeneration = 0;
MapGrid* LoadedMaps[kMaxLoadedMaps] = {};
Minimap* LoadedMinimaps[kMaxLoadedMaps] = {};
int32_t LoadedMapCount = 0;
int32_t CurrentMapIndex = 0;

namespace {

// Floor division by a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // Division truncates toward zero: -1 / 16 gives 0 and is lowered to -1, while -16 / 16 leaves
    // no remainder and stays -1.
    if ((a % b) != 0 && a < 0) --q;
    return q;
}

// The cell's tile reference height: 8 x (column - row), raised by 1 when negative.
int64_t TileY(int64_t row, int64_t column) {
    int64_t y = 8 * (column - row);
    return y < 0 ? y + 1 : y;
}

// Saturates instead of wrapping when a 64-bit intermediate result is narrowed.
int32_t Clamp32(int64_t v) {
    if (v < INT32_MIN) return INT32_MIN;
    if (v > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(v);
}

void Report(const std::string& line) { kl::ReportErrorLine(line.c_str()); }

void ShowStatus(const char* label, int32_t n) {
    if (!MapHooks.status_message) return;
    std::string text = label;
    text += ' ';
    text += std::to_string(n);
    MapHooks.status_message(text.c_str());
}

// Bytes of the saved map state before the slope-cell count.
size_t FixedStateBytes(const MapGrid& map) {
    const size_t halves = size_t(map.half_rows()) * size_t(map.half_cols());
    const size_t cells = size_t(map.rows()) * size_t(map.cols());
    // Must match what Save writes: five 32-bit values, 2 bytes of fog per block, 3 bytes per
    // player and block (visibility 2, detection 1), then each cell record with its route area
    // byte. Load relies on this sum to find the slope-cell count.
    return 5 * 4 + halves * 2 + kMapPlayerSlots * halves * 3 + cells * (kMapCellBytes + 1);
}

}  // namespace

// Six 16-bit fields and two bytes, 14 bytes in all. ReadMapCell takes them in the same order, so a
// change to one needs the same change in the other and in kMapCellBytes.
void WriteMapCell(const MAP_CELL& cell, kl::ByteWriter& out) {
    out.U16(cell.seen_sprite);
    out.U16(cell.object_sprite);
    out.U16(cell.amount);
    out.U16(cell.air_object);
    out.U16(cell.ground);
    out.U16(cell.slope);
    out.U8(cell.flags);
    out.U8(cell.cell_class);
}

void ReadMapCell(MAP_CELL& cell, kl::ByteReader& in) {
    cell.seen_sprite = in.U16();
    cell.object_sprite = in.U16();
    cell.amount = in.U16();
    cell.air_object = in.U16();
    cell.ground = in.U16();
    cell.slope = in.U16();
    cell.flags = in.U8();
    cell.cell_class = in.U8();
}

// Works on a copy; cells that differ only in the seen sprite, the view flags or the ground bits
// outside the sprite mask come out equal.
MAP_CELL MaskViewState(const MAP_CELL& cell) {
    MAP_CELL out = cell;
    out.seen_sprite = kNoSprite;
    out.flags = static_cast<uint8_t>(out.flags & ~kCellViewFlags);
    out.ground = static_cast<uint16_t>(out.ground & kGroundSpriteMask);
    return out;
}

// Without a sprite manager the margins and window sizes keep their defaults; open_map is taken
// from the configuration either way.
MAP_VIEW_SETUP CurrentMapViewSetup() {
    MAP_VIEW_SETUP setup;
    if (const SpriteManager* m = CurrentSpriteManager) {
        setup.margin_x = m->largest_any_width;
        setup.margin_y = m->largest_any_height;
        setup.window_width = m->clip_width;
        setup.window_height = m->clip_height;
    }
    setup.open_map = GAME_CONFIG.openMap;
    return setup;
}

// Gives the cell and the offset within it, without checking that the cell lies on the map. For x =
// 100, y = 20: h is 50, row is 30 / 16 = 1, column is 70 / 16 = 4, dx is 100 - 80 = 20, and dy is
// 20 - 24 + 8 = 4.
CELL_POINT ScreenToCell(int32_t x, int32_t y) {
    const int64_t h = x / 2;  // truncates toward zero before the floored divisions
    const int64_t row = FloorDiv(h - y, 16);
    const int64_t column = FloorDiv(h + y, 16);
    CELL_POINT p;
    p.row = Clamp32(row);
    p.column = Clamp32(column);
    p.dx = Clamp32(int64_t(x) - 16 * (row + column));
    p.dy = Clamp32(int64_t(y) - TileY(row, column) + 8);
    return p;
}

bool CheckMapSize(int32_t rows, int32_t cols, const char* what) {
    if (rows >= 2 && cols >= 2 && rows <= kMaxMapSide && cols <= kMaxMapSide && rows % 2 == 0 &&
        cols % 2 == 0)
        return true;
    Report(std::string(what ? what : "map") + ": map size " + std::to_string(rows) + " x " +
           std::to_string(cols) + " refused (even sizes from 2 to " + std::to_string(kMaxMapSide) +
           " only)");
    return false;
}

MapGrid::MapGrid(int32_t rows, int32_t cols) { Build(rows, cols, CurrentMapViewSetup()); }

MapGrid::MapGrid(int32_t rows, int32_t cols, const MAP_VIEW_SETUP& setup) { Build(rows, cols, setup); }

MapGrid::~MapGrid() = default;

// A refused size is logged and the map is built as 0 x 0. The arrays are sized from the members
// set first, so those assignments have to stay ahead of them.
void MapGrid::Build(int32_t rows, int32_t cols, const MAP_VIEW_SETUP& setup) {
    const bool valid = CheckMapSize(rows, cols, "MapGrid");
    rows_ = valid ? rows : 0;
    cols_ = valid ? cols : 0;
    half_rows_ = rows_ / 2;
    half_cols_ = cols_ / 2;

    const size_t halves = size_t(half_rows_) * size_t(half_cols_);
    fog_.assign(size_t(fog_rows()) * size_t(fog_cols()), 0);
    if (setup.open_map)
        for (int32_t r = 0; r < half_rows_; ++r)
            for (int32_t c = 0; c < half_cols_; ++c) Fog(r, c) = 2;
    for (int p = 0; p < kMapPlayerSlots; ++p) {
        visibility_[p].assign(halves, setup.open_map ? 1 : 0);
        detection_[p].assign(halves, 0);
    }
    route_areas_.assign(size_t(rows_) * size_t(cols_), 0);
    cells_.assign(size_t(grid_rows()) * size_t(grid_cols()), MAP_CELL{});
    slope_cells_.clear();

    margin_x = setup.margin_x;
    margin_y = setup.margin_y;
    window_width = setup.window_width;
    window_height = setup.window_height;
    scroll_x = scroll_y = 0;
    redraw_pending = 0;
    // Has to follow the margin and window assignments, which CentreViewOn reads. For 64 x 32 cells
    // the centre is x = 8 * 96 = 768 and y = -255 / 2 = -127.
    CentreViewOn(8 * (rows_ + cols_), Clamp32(TileY(rows_, cols_) / 2));
    ResetAlert();
}

// Takes the point to be centred and stores the view's corner, half a window and one margin before
// it: x = 768 with a window of 640 and a margin of 100 gives view_x = 348.
void MapGrid::CentreViewOn(int32_t x, int32_t y) {
    view_x = Clamp32(int64_t(x) - window_width / 2 - margin_x);
    view_y = Clamp32(int64_t(y) - window_height / 2 - margin_y);
    UpdateViewOriginCell();
}

void MapGrid::UpdateViewOriginCell() { view_origin_cell = ScreenToCell(view_x, view_y); }

void MapGrid::ResetAlert() {
    alert_quiet = 0;
    alert_check = kAlertCheckTicks;
    alert_seen_object = -1;
    alert_waiting_object = -1;
}

// Attacks count only outside the quiet time and until one on screen has been noted. A later attack
// off screen replaces the waiting one.
void MapGrid::RecordAttack(int32_t object, bool on_screen) {
    if (object < 0 || alert_quiet > 0 || alert_seen_object >= 0) return;
    if (on_screen)
        alert_seen_object = object;
    else
        alert_waiting_object = object;
}

// The quiet time runs out first, then the check countdown, and the tick after that decides. A ping
// needs a waiting attack and no seen one, so an attack the player had on screen suppresses it.
void MapGrid::TickAlert() {
    if (alert_quiet > 0) {
        --alert_quiet;
        return;
    }
    if (alert_check > 0) {
        --alert_check;
        return;
    }
    if (alert_waiting_object >= 0 && alert_seen_object < 0) {
        int32_t row = 0, column = 0;
        if (CurrentMap() == this && MapHooks.object_centre && MapHooks.ping_minimap &&
            MapHooks.object_centre(alert_waiting_object, row, column))
            MapHooks.ping_minimap(row, column);
        // The long quiet time starts even if no ping was made because this map is not current or
        // object_centre returned false.
        alert_check = kAlertCheckTicks;
        alert_quiet = kAlertQuietTicks;
    } else {
        alert_check = kAlertCheckTicks;
        alert_quiet = kAlertCheckTicks;
    }
    alert_seen_object = -1;
    alert_waiting_object = -1;
}

// The order written here is shared with Load and FixedStateBytes; all three have to change
// together.
void MapGrid::Save(kl::ByteWriter& out) const {
    out.I32(map_number);
    out.I32(view_x);
    out.I32(view_y);
    out.I32(scroll_x);
    out.I32(scroll_y);
    for (int32_t r = 0; r < half_rows_; ++r)
        for (int32_t c = 0; c < half_cols_; ++c) out.U16(Fog(r, c));
    for (int p = 0; p < kMapPlayerSlots; ++p)
        for (size_t i = 0; i < visibility_[p].size(); ++i) {
            out.U16(visibility_[p][i]);
            out.U8(detection_[p][i]);
        }
    for (int32_t r = 0; r < rows_; ++r)
        for (int32_t c = 0; c < cols_; ++c) {
            // The redraw queues are not saved, so neither are their marks.
            MAP_CELL cell = Cell(r, c);
            cell.flags = static_cast<uint8_t>(cell.flags & ~kCellRedrawFlags);
            WriteMapCell(cell, out);
            out.U8(RouteArea(r, c));
        }
    out.I32(static_cast<int32_t>(slope_cells_.size()));
    for (const SLOPE_CELL& s : slope_cells_) {
        out.U16(s.row);
        out.U16(s.column);
        out.U16(s.slope);
    }
}

bool MapGrid::Load(kl::ByteReader& in) {
    // Everything is checked before the map changes, so a refused state leaves it whole.
    const size_t fixed = FixedStateBytes(*this);
    if (!in.Require(fixed + 4)) {
        Report("Saved map " + std::to_string(map_number) + ": the map state is cut off");
        return false;
    }
    // The probe is a copy with its own position, so reading ahead to the slope cells does not move
    // the caller's reader.
    kl::ByteReader probe = in;
    probe.Skip(fixed);
    const int32_t count = probe.I32();
    const int64_t cells = int64_t(rows_) * cols_;
    // Checked before the vector is allocated, so a damaged count cannot ask for a huge block. A
    // slope cell takes 6 bytes, and there can be no more of them than map cells.
    if (count < 0 || count > cells || !probe.Require(size_t(count) * 6)) {
        Report("Saved map " + std::to_string(map_number) + ": slope-cell count " +
               std::to_string(count) + " refused");
        in.Fail();
        return false;
    }
    std::vector<SLOPE_CELL> slopes(static_cast<size_t>(count));
    for (SLOPE_CELL& s : slopes) {
        s.row = probe.U16();
        s.column = probe.U16();
        s.slope = probe.U16();
        if (!InMap(s.row, s.column)) {
            Report("Saved map " + std::to_string(map_number) + ": slope cell " +
                   std::to_string(s.row) + ", " + std::to_string(s.column) + " lies outside the map");
            in.Fail();
            return false;
        }
    }

    map_number = in.I32();
    view_x = in.I32();
    view_y = in.I32();
    scroll_x = in.I32();
    scroll_y = in.I32();
    for (int32_t r = 0; r < half_rows_; ++r)
        for (int32_t c = 0; c < half_cols_; ++c) Fog(r, c) = in.U16();
    for (int p = 0; p < kMapPlayerSlots; ++p)
        for (size_t i = 0; i < visibility_[p].size(); ++i) {
            visibility_[p][i] = in.U16();
            detection_[p][i] = in.U8();
        }
    for (int32_t r = 0; r < rows_; ++r)
        for (int32_t c = 0; c < cols_; ++c) {
            MAP_CELL& cell = Cell(r, c);
            ReadMapCell(cell, in);
            RouteArea(r, c) = in.U8();
            // Slopes are built again after loading; queue marks belong to no queue yet.
            cell.slope = kNoSlope;
            cell.ground = static_cast<uint16_t>(cell.ground & kGroundSpriteMask);
            cell.flags = static_cast<uint8_t>(cell.flags & ~kCellRedrawFlags);
        }
    // Passes over the count and records the probe has already read, leaving the reader just after
    // the map state: three slope cells make 4 + 18 = 22 bytes.
    in.Skip(4 + slopes.size() * 6);
    slope_drawers.Clear();  // the slope fields hold slope words again
    slope_cells_ = std::move(slopes);
    // Has to come after the cell loop, which set every slope to kNoSlope.
    for (const SLOPE_CELL& s : slope_cells_) Cell(s.row, s.column).slope = s.slope;
    redraw_pending = 0;
    // The origin cell is not saved; it follows from the view position just read.
    UpdateViewOriginCell();
    ResetAlert();
    return in.ok();
}

// Null when the index names no loaded map, as when the count is still 0.
MapGrid* CurrentMap() {
    if (CurrentMapIndex < 0 || CurrentMapIndex >= LoadedMapCount || CurrentMapIndex >= kMaxLoadedMaps)
        return nullptr;
    return LoadedMaps[CurrentMapIndex];
}

// True only when the current map really changed: a number out of range is reported and refused,
// and the map already current gives false without a message.
bool SwitchMap(int32_t n) {
    if (n < 0 || n >= LoadedMapCount) {
        ShowStatus(GetLanguageTexts()->GetText("Ошибка смены карты"_cp), n);
        return false;
    }
    if (n == CurrentMapIndex) return false;
    ShowStatus(GetLanguageTexts()->GetText("Смена карты"_cp), n);
    CurrentMapIndex = n;
    return true;
}

// The fog generation is touched only after a real change of map, so choosing the current map again
// leaves it alone.
bool SwitchMapAndResetFog(int32_t n) {
    if (!SwitchMap(n)) return false;
    FogCacheGeneration = kFogGenerationWrap;
    return true;
}
