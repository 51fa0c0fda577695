/*
 * Lists the cells along one side or corner of a footprint, runs a handler on those inside the map,
 * and converts a footprint to its screen centre. A caller fills the global FootprintScanState,
 * then calls the table entry for the facing; the scan does not read the object's direction itself.
 * The handler can end a scan early by bringing the state's remaining to 0, so the order of the
 * listed cells matters.
 */
#include "sim/footprint_scans.h"

#include "data/object_type.h"
#include "map/map_grid.h"
#include "sim/game_object.h"
#include "sim/object_visibility.h"

FOOTPRINT_SCAN_STATE FootprintScanState;

std::function<bool(const GAME_OBJECT&, int32_t&, int32_t&)> FootprintScanBounds =
    [](const GAME_OBJECT& object, int32_t& rows, int32_t& columns) {
        const MapGrid* map = MapOfLayer(object.layer);
        if (map == nullptr || map->IsEmpty()) return false;
        rows = map->rows();
        columns = map->cols();
        return true;
    };

int EffectiveFacing(const GAME_OBJECT& object) {
    // The remainder of a negative number is negative in C++, so 8 is added: -1 becomes 7.
    // Mirroring then turns 2 into 6 and leaves 0 and 4 alone.
    const int stored = ((object.direction % 8) + 8) % 8;
    return object.mirrored ? (8 - stored) % 8 : stored;
}

// Writes to out without a bound check, so the caller provides kMaxBorderCells entries. Facing 0
// with a 4 x 2 footprint at (10, 10) lists (9, 12), (10, 12), (11, 12) and (9, 11).
int ListBorderCells(int facing, int32_t x, int32_t y, int32_t w, int32_t h, BORDER_CELL* out) {
    int n = 0;
    auto add = [&](int32_t cx, int32_t cy) { out[n++] = {cx, cy}; };
    // A corner takes the corner cell and half of each side next to it; a side the whole side.
    switch (facing & 7) {
    case 0:
        // The inclusive loop takes the corner cell and the second loop starts one cell past it, so
        // the corner is listed once.
        for (int32_t j = 0; j <= w / 2; ++j) add(x - 1 + j, y + h);
        for (int32_t k = 0; k < h / 2; ++k) add(x - 1, y + h - 1 - k);
        break;
    case 1:
        for (int32_t i = 0; i < h; ++i) add(x - 1, y + i);
        break;
    case 2:
        for (int32_t j = 0; j <= w / 2; ++j) add(x - 1 + j, y - 1);
        for (int32_t k = 0; k < h / 2; ++k) add(x - 1, y + k);
        break;
    case 3:
        for (int32_t i = 0; i < w; ++i) add(x + i, y - 1);
        break;
    case 4:
        for (int32_t j = 0; j <= w / 2; ++j) add(x + w - j, y - 1);
        for (int32_t k = 0; k < h / 2; ++k) add(x + w, y + k);
        break;
    case 5:
        for (int32_t i = 0; i < h; ++i) add(x + w, y + i);
        break;
    case 6:
        // Here the inclusive run follows the h side, unlike the other corners.
        for (int32_t j = 0; j <= h / 2; ++j) add(x + w, y + h - j);
        for (int32_t l = 0; l < w / 2; ++l) add(x + w - 1 - l, y + h);
        break;
    default:
        for (int32_t i = 0; i < w; ++i) add(x + i, y + h);
        break;
    }
    return n;
}

namespace {

template <int Facing>
void ScanBorder(GAME_OBJECT& object) {
    int32_t rows = 0, columns = 0;
    if (!FootprintScanBounds || !FootprintScanBounds(object, rows, columns)) return;
    // Footprint bytes are u8, so the list always fits.
    const int32_t w = object.type != nullptr ? object.type->footprintWidth : 1;
    const int32_t h = object.type != nullptr ? object.type->footprintHeight : 1;
    BORDER_CELL cells[kMaxBorderCells];
    const int count = ListBorderCells(Facing, object.cellX, object.cellY, w, h, cells);
    FOOTPRINT_SCAN_STATE& s = FootprintScanState;
    for (int i = 0; i < count; ++i) {
        const BORDER_CELL c = cells[i];
        if (c.x < 0 || c.y < 0 || c.x >= rows || c.y >= columns) continue;
        if (s.handler) {
            // Both passes run on a cell before remaining is read, so a ground pass that brings it
            // to 0 does not stop the air pass there.
            if (s.slotMode & 1) s.handler(c.x, c.y, object, 0);
            if (s.slotMode & 2) s.handler(c.x, c.y, object, 1);
        }
        // Read after the cell, so a scan begun with 0 still handles its first cell inside the map.
        if (s.remaining == 0) return;
    }
}

}  // namespace

const FootprintBorderScan FootprintBorderScans[kFootprintBorderScanCount] = {
    ScanBorder<0>, ScanBorder<1>, ScanBorder<2>, ScanBorder<3>,
    ScanBorder<4>, ScanBorder<5>, ScanBorder<6>, ScanBorder<7>,
};

void CellToScreenCentre(int32_t& x, int32_t& y, int32_t w, int32_t h) {
    // Copied because x is overwritten before y is computed.
    const int32_t cx = x, cy = y;
    // Integer division truncates toward zero, which the centre of a wide flat footprint needs.
    x = (cx + cy) * 16 + ((w + h) * 16 - 1) / 2;
    // A 3 x 1 footprint gives (8 - 24 - 1) / 2 = -8, where rounding down would give -9.
    y = cy * 8 + (h * 8 - w * 8 - 1) / 2 - cx * 8;
}
