// Holds the depth rows, the selection filter, the placement cursor's look, DrawMapObjects and
// PickAt.
#include "map/map_objects.h"

#include <algorithm>

#include "data/object_derived.h"
#include "engine/raster/raster.h"
#include "engine/sprite/sprite_manager.h"
#include "map/cell_queries.h"
#include "map/fog.h"
#include "map/iso_view.h"

// Appends the object at the row's next free position. A row number out of range or a full row
// changes nothing and answers false, which DrawMapObject passes on as -1, so the object is left
// out of the layer.
bool OBJECT_ROWS::Add(int32_t row, int32_t object) {
    if (row < 0 || row >= kObjectRowCount || counts[size_t(row)] >= kObjectRowLength) return false;
    items[size_t(row)][counts[size_t(row)]++] = object;
    return true;
}

// Takes n neighbouring positions or none at all, so a group is never split. With 3 entries in the
// row and n = 4, positions 3 to 6 are taken, the count becomes 7 and the answer is 3.
int32_t OBJECT_ROWS::Reserve(int32_t row, int32_t n) {
    if (row < 0 || row >= kObjectRowCount || n < 1 || counts[size_t(row)] + n > kObjectRowLength) return -1;
    const int32_t first = counts[size_t(row)];
    // The positions may still hold numbers from earlier use of the row. Marking them -1 lets the
    // drawing loops skip those that no group member fills.
    for (int32_t i = 0; i < n; ++i) items[size_t(row)][size_t(first + i)] = -1;
    counts[size_t(row)] = uint16_t(first + n);
    return first;
}

int32_t DepthRowOf(int32_t line, int32_t first_visible_line) {
    // The difference is taken in 64 bits so that extreme lines cannot overflow. Lines beyond
    // either end are not dropped but share the first or last row.
    const int64_t row = int64_t(line) - first_visible_line + kRowLead;
    return int32_t(std::clamp<int64_t>(row, 0, kObjectRowCount - 1));
}

int32_t ObjectLine(const MapGrid& map, int32_t row, int32_t column, int32_t foot_rows, int32_t foot_columns) {
    // A footprint with more columns than rows is sorted by a cell further along its row: 2 rows by
    // 4 columns at column 10 is measured at column 12. Square and deeper footprints keep their own
    // column.
    if (foot_columns > foot_rows) column += foot_columns - foot_rows;
    return DiagonalLine(map, row, column);
}

int32_t ProgressPercent(int64_t progress, int64_t total) {
    // An order with no total counts as finished, which also keeps the division below from dividing
    // by zero. Otherwise the fraction is cut off: 1 of 3 gives 33.
    if (total <= 0) return 100;
    return int32_t(std::clamp<int64_t>(progress * 100 / total, 0, 100));
}

namespace {

Sprite* ManagerSprite(uint16_t sprite) {
    if (sprite == kNoSprite || CurrentSpriteManager == nullptr) return nullptr;
    return CurrentSpriteManager->GetSprite(sprite);
}

// Only bit 0 of the answer matters here. IfOnWindow needs a buffer for its details, so it gets a
// scratch one that is thrown away.
bool SpriteOnWindow(uint16_t sprite, int32_t x, int32_t y, int32_t mode) {
    Sprite* s = ManagerSprite(sprite);
    if (s == nullptr || s->IsEmpty()) return false;
    uint8_t scratch[sizeof(IF_ON_WINDOW_DATA)] = {};
    return (IfOnWindow(mode, &s->geometry, x, y, scratch, 0) & 1) != 0;
}

}  // namespace

// Works out where the object stands on the window and files its number in a depth row; no pixels
// are drawn here. The answer is the row, or -1 when the object is hidden, out of view or finds no
// room. The position fields of o are written only once it is known to be in view.
int32_t DrawMapObject(OBJECT_LAYER_STATE& state, const MapGrid& map, LAYER_OBJECT& o, const DRAW_OBJECT_HOOKS& hooks) {
    if (o.sprite == kNoSprite || o.carried_hidden) return -1;
    const CLIP_RECT window = ViewWindow(map);
    // Map pixels become window pixels by taking off the view origin and margin and adding the
    // window corner. With map_x 500, view_x 300, margin 64 and window x 0 the result is 136.
    // PickAt does the reverse, so the two must change together.
    const int64_t sx = int64_t(o.map_x) + window.x - map.view_x - map.margin_x;
    const int64_t sy = int64_t(o.map_y) + window.y - map.view_y - map.margin_y;
    // Clamping to half the 32-bit range leaves later code room to add sprite offsets without
    // overflow.
    const int32_t x = int32_t(std::clamp<int64_t>(sx, INT32_MIN / 2, INT32_MAX / 2));
    const int32_t shadow_y = int32_t(std::clamp<int64_t>(sy, INT32_MIN / 2, INT32_MAX / 2));
    // Altitude lifts only the body; the shadow stays at ground height.
    const int32_t y = int32_t(std::clamp<int64_t>(int64_t(shadow_y) - o.altitude, INT32_MIN / 2, INT32_MAX / 2));

    const auto on_window = [&](uint16_t sprite, int32_t px, int32_t py) {
        return hooks.on_window ? hooks.on_window(sprite, px, py, o.mode) : SpriteOnWindow(sprite, px, py, o.mode);
    };
    bool visible = on_window(o.sprite, x, y);
    // The shadow is the sprite with the next number. A high flyer whose body is above the window
    // is still kept when its shadow shows. The bound keeps the next number from becoming
    // kNoSprite.
    if (!visible && o.has_shadow && o.sprite + 1 < kNoSprite) visible = on_window(uint16_t(o.sprite + 1), x, shadow_y);

    o.marker = 0;
    // The marker is tested apart from the sprite, and by default only its anchor point must lie in
    // the window, right and bottom edges excluded. A marker in view keeps the object in the layer
    // even when its sprite test failed.
    if (o.selected && !o.building) {
        const bool marker_in = hooks.marker_on_window
                                   ? hooks.marker_on_window(o, x, y)
                                   : x >= window.x && x < window.x + window.width && y >= window.y &&
                                         y < window.y + window.height;
        if (marker_in) {
            o.marker = o.marker_state ? 5 : 1;
            o.marker_x = x;
            o.marker_y = y;
        }
    }
    if (!visible && o.marker == 0) return -1;

    const int32_t line = ObjectLine(map, o.row, o.column, o.foot_rows, o.foot_columns);
    const int32_t row = DepthRowOf(line, GetFirstVisibleLine(map));
    o.x = x;
    o.y = y;
    o.shadow_y = shadow_y;
    // The depth comes from the unclamped line, so it stays exact even for an object that was
    // sorted into an edge row.
    o.depth = line + kDepthBase;

    // Flying objects are filed one by one; leaders and followers matter only on the ground.
    if (o.flying) return state.flying.Add(row, o.number) ? row : -1;
    const bool leads = o.followers > 0 && o.kind != 2 && (o.leader == 0 || o.leader == o.number);
    if (leads) {
        const auto members = hooks.group_members ? hooks.group_members(o.number)
                                                 : std::vector<std::pair<int32_t, int32_t>>{};
        // The leader takes the first position and each member the one at its slot number: with
        // first = 10, slot 2 goes to position 12. If the row cannot hold the leader and all its
        // followers, none of them is filed.
        const int32_t first = state.ground.Reserve(row, o.followers + 1);
        if (first < 0) return -1;
        auto& items = state.ground.items[size_t(row)];
        items[size_t(first)] = o.number;
        for (const auto& [member, slot] : members)
            if (slot >= 1 && slot <= o.followers) items[size_t(first + slot)] = member;
        return row;
    }
    // A follower is put in its row by its leader.
    if (o.leader != 0 && o.leader != o.number) return row;
    // This also takes objects of kind 2 that have followers but no other leader: they are filed
    // alone, without reserving places for a group.
    return state.ground.Add(row, o.number) ? row : -1;
}

// Adds blending bits to the object's own mode. A ghost in the fog takes a fixed set and ignores
// the other rules. Otherwise they add up: mode 0 with some transparency and no flying class gives
// 0x110 | 0x20 = 0x130.
int32_t RowObjectMode(const ROW_OBJECT& o) {
    if (o.fog_ghost) return o.mode | 0x170;
    int32_t mode = o.mode;
    if (o.type_blend) mode |= 0x100;
    if (o.transparency > 0) mode |= 0x110;
    if (!o.flying_class || o.kind == 2) mode |= 0x20;
    return mode;
}

// Walks the rows from the first to the last and each row in filing order, so later objects are
// painted over earlier ones. It adds to result without clearing it, because the ground and flying
// passes share one.
void DrawObjectRows(ROWS_RESULT& result, const OBJECT_ROWS& rows, bool flying, uint32_t filter_code,
                    bool whole_selection, const BAND_RECT& band, const ROW_HOOKS& hooks) {
    if (!hooks.describe) return;
    const bool filtering = FilterActive(filter_code);
    for (int32_t r = 0; r < kObjectRowCount; ++r)
        for (int32_t i = 0; i < rows.counts[size_t(r)]; ++i) {
            const int32_t number = rows.items[size_t(r)][size_t(i)];
            if (number < 0) continue;  // a group slot nobody took
            const ROW_OBJECT o = hooks.describe(number);
            if (o.sprite == kNoSprite) continue;
            // Entries of the flying rows without move_class8 end here, so they are neither drawn
            // as sprites nor selected nor found under the cursor.
            if (flying && !o.move_class8) {
                // A building at work: the progress of its order instead of the object.
                if (o.order_code == 1 && !o.order_type_is_building && hooks.draw_progress)
                    hooks.draw_progress(o, ProgressPercent(o.progress, o.total));
                continue;
            }
            // The marker goes first so that the sprite is painted over it.
            if (o.marker != 0 && hooks.draw_marker_and_bars) hooks.draw_marker_and_bars(o);
            const int32_t mode = RowObjectMode(o);
            // While a filter is active this pass makes the selection and skips the cursor test.
            // The sprite is drawn before the checks, so objects that fail the filter still appear.
            if (filtering) {
                if (hooks.draw_sprite) hooks.draw_sprite(o, mode);
                if (!o.alive || o.hidden) continue;
                if (!PassesSelectionFilter(filter_code, FILTER_OBJECT{number, o.type}, hooks.filter)) continue;
                // A whole selection ignores the band, but the object must be selectable either
                // way. The count rises even without a select hook.
                if ((whole_selection || band.Contains(o.x, o.y)) && o.selectable) {
                    if (hooks.select) hooks.select(number);
                    ++result.selected;
                }
                continue;
            }
            if (hooks.draw_sprite) hooks.draw_sprite(o, mode);
            // A later hit overwrites an earlier one, so the topmost object under the cursor wins.
            // Ghosts, hidden and dead objects cannot be hit.
            if (hooks.under_cursor && o.alive && !o.hidden && !o.fog_ghost && hooks.under_cursor(o, mode | 8)) {
                result.kind = 2;
                result.object = number;
            }
        }
}

bool FilterActive(uint32_t code) { return code != 0 && code != kFilterNone; }

bool PassesSelectionFilter(uint32_t code, const FILTER_OBJECT& object, const FilterPredicate& predicate) {
    // Without a predicate there is nothing to judge by, so every object passes; kFilterAll never
    // asks it.
    if (!FilterActive(code) || code == kFilterAll || !predicate) return true;
    return predicate(code, object);
}

// The band may be dragged in any direction: corners (40, 10) and (5, 30) become left 5, top 10,
// right 40, bottom 30.
BAND_RECT NormaliseBand(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return BAND_RECT{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

CURSOR_DECISION DecidePlacementCursor(const PLACEMENT_MARKS& marks, int bits_per_pixel) {
    CURSOR_DECISION d;
    if (marks.cells.empty()) return d;
    const bool all_good = std::all_of(marks.cells.begin(), marks.cells.end(), [](const auto& c) { return c.good; });
    // One bad cell, no seen cell or a failed neighbour rule is enough to turn the whole cursor
    // bad. An empty cell list has already left with the default look.
    if (all_good && marks.some_seen && marks.neighbour_ok) {
        d.look = CursorLook::kGood;
        // The low five bits are full blue in both 16-bit and 15-bit pixels, so this colour needs
        // no choice by depth.
        d.colour = 31;
    } else {
        d.look = CursorLook::kBad;
        // Pure red sits in different bits: 0xF800 in 5-6-5 pixels, 0x7C00 in 5-5-5 pixels.
        d.colour = bits_per_pixel == 16 ? 0xF800 : 0x7C00;
        d.cursor_state = 12;
    }
    return d;
}

// Draws the object layer from the rows that DrawMapObject filled beforehand: hover marker, ground
// rows, flying rows, then the placement cursor on top. Each missing hook just leaves out its step.
void DrawMapObjects(OBJECT_LAYER_STATE& state, MapGrid& map, const OBJECT_LAYER_HOOKS& hooks) {
    if (state.band_active) state.band = NormaliseBand(state.band_ax, state.band_ay, state.band_bx, state.band_by);
    HOVER_RECORD& hover = state.hover;
    // A hover record made on another map is neither drawn nor cleared.
    if (hover.map == map.map_number && hover.landscape) {
        // The object may have gone since the record was made (cut down, mined out): forget it
        // and skip its marker; the rest of the layer is still drawn.
        if (!map.InMap(hover.row, hover.column) || map.Cell(hover.row, hover.column).object_sprite == kNoSprite) {
            hover = HOVER_RECORD{};
        } else if (hooks.draw_hover_marker) {
            hooks.draw_hover_marker(hover.row, hover.column);
        }
    } else if (hover.map == map.map_number && hover.object > 0 && hooks.draw_building_marker) {
        hooks.draw_building_marker(hover.object);
    }
    // Cleared once before both passes, since DrawObjectRows only adds to it.
    state.result = ROWS_RESULT{};
    const bool filtering = FilterActive(state.filter_code);
    // The old selection must go before the passes, because they add the newly chosen objects while
    // they draw.
    if (filtering && hooks.clear_selection) hooks.clear_selection();
    // With no active band the right edge lies left of the left edge, so no point falls between
    // them.
    const BAND_RECT band = state.band_active ? state.band : BAND_RECT{0, 0, -1, -1};
    // Flying objects come second, so they cover the ground and a hit on one replaces a ground hit.
    for (const bool flying : {false, true}) {
        const OBJECT_ROWS& rows = flying ? state.flying : state.ground;
        if (hooks.rows.describe) {
            DrawObjectRows(state.result, rows, flying, state.filter_code, state.whole_selection, band, hooks.rows);
            continue;
        }
        for (int32_t r = 0; r < kObjectRowCount; ++r)
            for (int32_t i = 0; i < rows.counts[size_t(r)]; ++i) {
                const int32_t object = rows.items[size_t(r)][size_t(i)];
                if (object >= 0 && hooks.draw_object) hooks.draw_object(object, flying);
            }
    }
    // Waits for both passes, as the count covers ground and flying objects together.
    if (filtering && state.result.selected > 1 && hooks.keep_own_selection) hooks.keep_own_selection();
    if (hooks.mark_placement) {
        PLACEMENT_MARKS marks;
        if (hooks.mark_placement(marks)) {
            const CURSOR_DECISION d = DecidePlacementCursor(marks, GetRasterState().bits_per_pixel);
            state.cursor_state = d.cursor_state;
            if (hooks.draw_placement) hooks.draw_placement(d, marks);
        }
    }
    // These hold the view's moves since this layer was last drawn, so they start again from zero.
    map.scroll_x = 0;
    map.scroll_y = 0;
}

// Halves rounding up, for negative numbers too, where plain division would round toward zero: 5
// gives 3 and -5 gives -2. Together with FloorHalf the two halves add up to h again.
int32_t CeilHalf(int32_t h) { return h >= 0 ? (h + 1) / 2 : -((-h) / 2); }
// Halves rounding down: 5 gives 2 and -5 gives -3.
int32_t FloorHalf(int32_t h) { return h >= 0 ? h / 2 : -((-h + 1) / 2); }

// Finds the cell under a point and, for window points, the object drawn there. The depth surface
// tells which diagonal the visible pixel belongs to, and the cells of that diagonal are then
// hit-tested. Answers the object's kind or 0; the cell fields of result are filled in even when no
// object is found.
int32_t PickAt(const MapGrid& map, int32_t x, int32_t y, bool map_pixels, PICK_RESULT& result,
               const PICK_HOOKS& hooks) {
    result = PICK_RESULT{};
    if (map.IsEmpty()) return 0;
    int64_t mx = x, my = y;
    if (!map_pixels) {
        const CLIP_RECT window = ViewWindow(map);
        mx = int64_t(x) - window.x + map.margin_x + map.view_x;
        my = int64_t(y) - window.y + map.margin_y + map.view_y;
    }
    const CELL_POINT cell = ScreenToCell(int32_t(std::clamp<int64_t>(mx, INT32_MIN / 2, INT32_MAX / 2)),
                                         int32_t(std::clamp<int64_t>(my, INT32_MIN / 2, INT32_MAX / 2)));
    result.row = result.clamped_row = cell.row;
    result.column = result.clamped_column = cell.column;
    if (map.InMap(cell.row, cell.column)) result.cell_class = map.Cell(cell.row, cell.column).cell_class & kPlacementClassMask;
    // Map pixels have no matching place on the depth surface, so such a call answers only the
    // cell.
    if (map_pixels) return 0;
    if (!map.InMap(cell.row, cell.column)) {
        // A point beyond the edge takes the nearest cell: on a map of 100 rows, row 104 becomes
        // 99. The plain row and column keep the unclamped cell.
        result.clamped_row = std::clamp(cell.row, 0, map.rows() - 1);
        result.clamped_column = std::clamp(cell.column, 0, map.cols() - 1);
        result.cell_class = map.Cell(result.clamped_row, result.clamped_column).cell_class & kPlacementClassMask;
    }
    const int32_t v = hooks.depth_at ? hooks.depth_at(x, y) : 0;
    if (v <= kDepthBase) return 0;
    const int32_t line = DiagonalLine(map, result.clamped_row, result.clamped_column);
    // h is how many diagonals the drawn object lies from the cell under the point. Splitting it
    // over row and column moves column minus row by exactly h: for h = 3 the row drops by 2 and
    // the column rises by 1.
    const int32_t h = v - (kDepthBase + 1) - line;
    const int32_t start_row = result.clamped_row - CeilHalf(h);
    const int32_t start_column = result.clamped_column + FloorHalf(h);
    if (!map.InMap(start_row, start_column)) return 0;

    auto shows_object = [&](int32_t r, int32_t c) {
        const MAP_CELL& m = map.Cell(r, c);
        // The viewing side must have seen an object here and it must still be the same one;
        // remembered objects that are gone and unseen new ones are passed over.
        return m.seen_sprite != kNoSprite && m.seen_sprite == m.object_sprite;
    };
    // Each walker keeps the next cell it will look at; exhausted when it leaves the map.
    int32_t left_r = start_row, left_c = start_column;
    // The start cell belongs to the left walker and the right one begins a step further, so no
    // cell is examined twice. Both keep column minus row unchanged and so stay on the diagonal.
    int32_t right_r = start_row + 1, right_c = start_column + 1;
    auto next_left = [&]() -> bool {
        while (map.InMap(left_r, left_c) && !shows_object(left_r, left_c)) { --left_r; --left_c; }
        return map.InMap(left_r, left_c);
    };
    auto next_right = [&]() -> bool {
        while (map.InMap(right_r, right_c) && !shows_object(right_r, right_c)) { ++right_r; ++right_c; }
        return map.InMap(right_r, right_c);
    };
    // Answers 1 for a counting hit, -1 for a hit that does not count, 0 for a miss.
    auto examine = [&](int32_t r, int32_t c) -> int {
        int32_t orow = r, ocol = c;
        // A large sprite covers several cells, while the hit test needs the cell it is placed at.
        // Without the hook each cell is its own origin.
        if (hooks.find_origin && !hooks.find_origin(r, c, orow, ocol)) return 0;
        if (!map.InMap(orow, ocol)) return 0;
        const uint16_t sprite = map.Cell(r, c).seen_sprite;
        if (!hooks.hit_test || !hooks.hit_test(orow, ocol, sprite, x, y, v - (kDepthBase + 1))) return 0;
        const int32_t kind = hooks.sprite_kind ? hooks.sprite_kind(sprite) & 0x70 : 0;
        const bool building = kind == 0x70;
        // A hit that does not count ends the search instead of letting it go on to objects
        // elsewhere on the diagonal.
        if (hooks.counts && !hooks.counts(orow, ocol, building)) return -1;
        if (building) {
            const MAP_CELL& origin = map.Cell(orow, ocol);
            // Object number 0 means none.
            if (!(origin.flags & kCellOccupied) || origin.amount == 0) return -1;
            result.building = origin.amount;
        } else {
            result.origin_row = orow;
            result.origin_column = ocol;
        }
        result.kind = kind;
        return 1;
    };
    bool left_alive = next_left(), right_alive = next_right();
    // The walkers take turns, so the search spreads outward from the start cell. Each must step
    // past an examined cell before looking for the next, or it would find the same one again.
    while (left_alive || right_alive) {
        if (right_alive) {
            const int answer = examine(right_r, right_c);
            if (answer != 0) return answer > 0 ? result.kind : 0;
            ++right_r;
            ++right_c;
            right_alive = next_right();
        }
        if (left_alive) {
            const int answer = examine(left_r, left_c);
            if (answer != 0) return answer > 0 ? result.kind : 0;
            --left_r;
            --left_c;
            left_alive = next_left();
        }
    }
    return 0;
}

// The hooks keep a reference to map, so they must not outlive it.
PICK_HOOKS MakeSpritePickHooks(const MapGrid& map, std::function<bool(int32_t building)> accepts_building) {
    PICK_HOOKS h;
    h.depth_at = [](int32_t x, int32_t y) -> uint16_t {
        GSurface* depth = CurrentSpriteManager ? CurrentSpriteManager->work_surface : nullptr;
        // Points outside the surface read as 0, which PickAt takes as nothing drawn.
        if (depth == nullptr || x < 0 || y < 0 || x >= depth->GetWidth() || y >= depth->GetHeight()) return 0;
        const uint16_t* pixels = depth->GetPixels();
        return pixels ? pixels[size_t(y) * size_t(depth->GetWidth()) + size_t(x)] : 0;
    };
    h.find_origin = [&map](int32_t r, int32_t c, int32_t& orow, int32_t& ocol) {
        orow = r;
        ocol = c;
        FindSeenObjectOrigin(map, orow, ocol);
        return map.InMap(orow, ocol);
    };
    h.hit_test = [&map](int32_t orow, int32_t ocol, uint16_t sprite, int32_t x, int32_t y, int32_t key) {
        Sprite* s = ManagerSprite(sprite);
        if (s == nullptr || s->IsEmpty()) return false;
        const ISO_POINT at = CellToScreen(map, orow, ocol);
        // The hit test compares with the depth surface the view drew, inside the landscape
        // surface's frame; the drawing target is put back after.
        const RASTER_STATE& raster = GetRasterState();
        // raster refers to the live state that the selections below change, so the old values must
        // be copied first.
        uint8_t* const target = raster.target;
        const int32_t pitch = raster.pitch, height = raster.height;
        CurrentSpriteManager->SelectDepthSurface();
        if (CurrentSpriteManager->landscape_surface) CurrentSpriteManager->SelectLandscapeSurface();
        // The test point must be set before HitTest, which receives only the sprite's position and
        // the depth key.
        CSetIfKrd(x, y);
        const bool hit = s->HitTest(at.x, at.y, key);
        CSetVideoAdr(target);
        CSetWidthHeight(pitch, height);
        return hit;
    };
    h.sprite_kind = [](uint16_t sprite) {
        const Sprite* s = ManagerSprite(sprite);
        return s ? s->landscape_kind : 0;
    };
    h.counts = [&map, accepts = std::move(accepts_building)](int32_t orow, int32_t ocol, bool building) {
        if (building) return !accepts || accepts(map.Cell(orow, ocol).amount);
        // A landscape object counts only when the fog state over its whole footprint is 0.
        return GetFootprintFogState(map, map.Cell(orow, ocol).seen_sprite, orow, ocol) == 0;
    };
    return h;
}

// Draws the building first and the cell markers over it. A null building or an origin off the map
// leaves out only the building; the markers are checked one by one.
void DrawPlacementCursor(const MapGrid& map, int32_t row, int32_t column, Sprite* building,
                         const CURSOR_DECISION& decision, const PLACEMENT_MARKS& marks, Sprite* good_marker,
                         Sprite* bad_marker) {
    if (building != nullptr && map.InMap(row, column)) {
        const ISO_POINT at = CellToScreen(map, row, column);
        if (decision.look == CursorLook::kNormal) {
            building->Draw(0, at.x, at.y, 0);
        } else {
            // The tinted drawing uses the current colour, so it is set just before.
            CSetColor(decision.colour);
            building->Draw(112, at.x, at.y, 0);
        }
    }
    for (const PLACEMENT_MARKS::CELL& c : marks.cells) {
        Sprite* marker = c.good ? good_marker : bad_marker;
        if (marker == nullptr || !map.InMap(c.row, c.column)) continue;
        const ISO_POINT at = CellToScreen(map, c.row, c.column);
        marker->Draw(0, at.x, at.y, 0);
    }
}

void InstallBuildSiteHooks() {
    BUILD_SITE_HOOKS& hooks = GetBuildSiteHooks();
    const auto map_of = [](int number) -> const MapGrid* {
        return number >= 0 && number < kMaxLoadedMaps ? LoadedMaps[number] : nullptr;
    };
    hooks.testPlacement = [map_of](int number, int type, int player, int32_t row, int32_t column) {
        const MapGrid* map = map_of(number);
        if (map == nullptr) return kPlaceRefused;
        // Without the clearance rule and without regard to what the player has seen.
        CELL_QUERY_HOOKS& cells = GetCellQueryHooks();
        // The old function is copied because the replacement calls it and because it is put back
        // afterwards.
        const auto describe = cells.describe_type;
        cells.describe_type = [describe, type](int32_t t) {
            PLACEMENT_TYPE p = describe(t);
            if (t == type) p.needs_clearance = false;
            return p;
        };
        const bool ignore = IgnoreSeenArea;
        IgnoreSeenArea = true;
        int32_t r = row, c = column;
        const int answer = TestPlacement(*map, r, c, type, player, false, true, -1);
        // Both overrides are shared by other queries, so each gets back its earlier value before
        // returning. An early exit added above would leave them changed.
        IgnoreSeenArea = ignore;
        cells.describe_type = describe;
        return answer;
    };
    hooks.ringClear = [map_of](int number, int type, int32_t row, int32_t column, int radius, bool strict) {
        const MapGrid* map = map_of(number);
        if (map == nullptr) return false;
        CELL_QUERY_HOOKS& cells = GetCellQueryHooks();
        const PLACEMENT_TYPE t = cells.describe_type(type);
        // A footprint of zero still counts as one cell.
        const int32_t rows = std::max(1, t.footprint_rows), cols = std::max(1, t.footprint_columns);
        // Covers the footprint and radius cells around it. For 2 x 3 cells at (10, 20) and radius
        // 1 these are rows 9 to 12 and columns 19 to 23: 20 cells, of which the 6 of the footprint
        // are skipped. Cells off the map do not block.
        for (int32_t r = row - radius; r < row + rows + radius; ++r)
            for (int32_t c = column - radius; c < column + cols + radius; ++c) {
                if (r >= row && r < row + rows && c >= column && c < column + cols) continue;
                if (!map->InMap(r, c)) continue;
                const MAP_CELL& cell = map->Cell(r, c);
                if (cell.flags & kCellWalkable) continue;
                // In strict mode every cell that is not walkable blocks. Otherwise a placed sprite
                // is forgiven when its owner's type has an aiSubclass of at most 2. The occupied
                // flag is checked first because amount holds an object number only then.
                if (!strict && cell.object_sprite != kNoSprite && (cell.flags & kCellOccupied) && cell.amount != 0) {
                    const LANDSCAPE_SPRITE sprite = cells.describe_sprite ? cells.describe_sprite(cell.object_sprite)
                                                                          : LANDSCAPE_SPRITE{};
                    const OBJECT_TYPE* owner = GetBuildSiteHooks().typeOf(cells.describe_object(cell.amount).type);
                    if ((sprite.kind & kLandscapeKindMask) == kKindPlacedSprite && owner && owner->aiSubclass <= 2)
                        continue;
                }
                return false;
            }
        return true;
    };
}
