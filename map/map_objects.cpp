// Holds the depth rows, the selection filter, the placement cursor's look, DrawMapObjects and
// PickAt.
#include "map/map_objects.h"

#include <algorithm>

#include "engine/raster/raster.h"
#include "map/iso_view.h"

bool OBJECT_ROWS::Add(int32_t row, int32_t object) {
    if (row < 0 || row >= kObjectRowCount || counts[size_t(row)] >= kObjectRowLength) return false;
    items[size_t(row)][counts[size_t(row)]++] = object;
    return true;
}

int32_t OBJECT_ROWS::Reserve(int32_t row, int32_t n) {
    if (row < 0 || row >= kObjectRowCount || n < 1 || counts[size_t(row)] + n > kObjectRowLength) return -1;
    const int32_t first = counts[size_t(row)];
    for (int32_t i = 0; i < n; ++i) items[size_t(row)][size_t(first + i)] = -1;
    counts[size_t(row)] = uint16_t(first + n);
    return first;
}

int32_t DepthRowOf(int32_t line, int32_t first_visible_line) {
    const int64_t row = int64_t(line) - first_visible_line + kRowLead;
    return int32_t(std::clamp<int64_t>(row, 0, kObjectRowCount - 1));
}

int32_t ObjectLine(const MapGrid& map, int32_t row, int32_t column, int32_t foot_rows, int32_t foot_columns) {
    if (foot_columns > foot_rows) column += foot_columns - foot_rows;
    return DiagonalLine(map, row, column);
}

int32_t ProgressPercent(int64_t progress, int64_t total) {
    if (total <= 0) return 100;
    return int32_t(std::clamp<int64_t>(progress * 100 / total, 0, 100));
}

bool FilterActive(uint32_t code) { return code != 0 && code != kFilterNone; }

bool PassesSelectionFilter(uint32_t code, const FILTER_OBJECT& object, const FilterPredicate& predicate) {
    if (!FilterActive(code) || code == kFilterAll || !predicate) return true;
    return predicate(code, object);
}

BAND_RECT NormaliseBand(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return BAND_RECT{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

CURSOR_DECISION DecidePlacementCursor(const PLACEMENT_MARKS& marks, int bits_per_pixel) {
    CURSOR_DECISION d;
    if (marks.cells.empty()) return d;
    const bool all_good = std::all_of(marks.cells.begin(), marks.cells.end(), [](const auto& c) { return c.good; });
    if (all_good && marks.some_seen && marks.neighbour_ok) {
        d.look = CursorLook::kGood;
        d.colour = 31;
    } else {
        d.look = CursorLook::kBad;
        d.colour = bits_per_pixel == 16 ? 0xF800 : 0x7C00;
        d.cursor_state = 12;
    }
    return d;
}

void DrawMapObjects(OBJECT_LAYER_STATE& state, MapGrid& map, const OBJECT_LAYER_HOOKS& hooks) {
    if (state.band_active) state.band = NormaliseBand(state.band_ax, state.band_ay, state.band_bx, state.band_by);
    HOVER_RECORD& hover = state.hover;
    if (hover.map == map.map_number && hover.landscape) {
        // The object may have gone since the record was made (cut down, mined out): forget it
        // and skip its marker; the rest of the layer is still drawn.
        if (!map.InMap(hover.row, hover.column) || map.Cell(hover.row, hover.column).object_sprite == kNoSprite) {
            hover = HOVER_RECORD{};
        } else if (hooks.draw_hover_marker) {
            hooks.draw_hover_marker(hover.row, hover.column);
        }
    }
    for (const bool flying : {false, true}) {
        const OBJECT_ROWS& rows = flying ? state.flying : state.ground;
        for (int32_t r = 0; r < kObjectRowCount; ++r)
            for (int32_t i = 0; i < rows.counts[size_t(r)]; ++i) {
                const int32_t object = rows.items[size_t(r)][size_t(i)];
                if (object >= 0 && hooks.draw_object) hooks.draw_object(object, flying);
            }
    }
    if (hooks.mark_placement) {
        PLACEMENT_MARKS marks;
        if (hooks.mark_placement(marks)) {
            const CURSOR_DECISION d = DecidePlacementCursor(marks, GetRasterState().bits_per_pixel);
            state.cursor_state = d.cursor_state;
            if (hooks.draw_placement) hooks.draw_placement(d, marks);
        }
    }
    map.scroll_x = 0;
    map.scroll_y = 0;
}

int32_t CeilHalf(int32_t h) { return h >= 0 ? (h + 1) / 2 : -((-h) / 2); }
int32_t FloorHalf(int32_t h) { return h >= 0 ? h / 2 : -((-h + 1) / 2); }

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
    if (map_pixels) return 0;
    if (!map.InMap(cell.row, cell.column)) {
        result.clamped_row = std::clamp(cell.row, 0, map.rows() - 1);
        result.clamped_column = std::clamp(cell.column, 0, map.cols() - 1);
        result.cell_class = map.Cell(result.clamped_row, result.clamped_column).cell_class & kPlacementClassMask;
    }
    const int32_t v = hooks.depth_at ? hooks.depth_at(x, y) : 0;
    if (v <= kDepthBase) return 0;
    const int32_t line = DiagonalLine(map, result.clamped_row, result.clamped_column);
    const int32_t h = v - (kDepthBase + 1) - line;
    const int32_t start_row = result.clamped_row - CeilHalf(h);
    const int32_t start_column = result.clamped_column + FloorHalf(h);
    if (!map.InMap(start_row, start_column)) return 0;

    auto shows_object = [&](int32_t r, int32_t c) {
        const MAP_CELL& m = map.Cell(r, c);
        return m.seen_sprite != kNoSprite && m.seen_sprite == m.object_sprite;
    };
    // Each walker keeps the next cell it will look at; exhausted when it leaves the map.
    int32_t left_r = start_row, left_c = start_column;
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
        if (hooks.find_origin && !hooks.find_origin(r, c, orow, ocol)) return 0;
        if (!map.InMap(orow, ocol)) return 0;
        const uint16_t sprite = map.Cell(r, c).seen_sprite;
        if (!hooks.hit_test || !hooks.hit_test(orow, ocol, sprite, x, y, v - (kDepthBase + 1))) return 0;
        const int32_t kind = hooks.sprite_kind ? hooks.sprite_kind(sprite) & 0x70 : 0;
        const bool building = kind == 0x70;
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
