#pragma once
// The eight footprint-border scans (the cells just outside one side or corner of an object's
// footprint, by effective facing) and the screen centre of a footprint. The distance metrics
// themselves live with the movement tables (data/movement_tables.h: DistanceMetrics and the
// shared DistanceReference words, whose result word every metric fills).
#include <cstdint>
#include <functional>

#include "data/movement_tables.h"

struct GAME_OBJECT;

// What a border scan runs on each cell. kind picks the cell effect handler; slotMode bit 0
// asks for the ground pass, bit 1 for the air pass; the scan stops once remaining is 0 after
// a cell. handler (x, y, object, pass) with pass 0 ground, 1 air.
struct FOOTPRINT_SCAN_STATE {
    int32_t kind = 0;
    int32_t slotMode = 1;
    int32_t remaining = 1;
    std::function<void(int32_t x, int32_t y, GAME_OBJECT& object, int32_t pass)> handler;
};
extern FOOTPRINT_SCAN_STATE FootprintScanState;

// The map size the scans clip to (cells 0..rows-1 along x, 0..columns-1 along y). Default:
// the map of the object's layer; none there: nothing is scanned.
extern std::function<bool(const GAME_OBJECT& object, int32_t& rows, int32_t& columns)> FootprintScanBounds;

// The facing a scan takes: the stored one, or its mirror image (8 - facing) modulo 8.
int EffectiveFacing(const GAME_OBJECT& object);

using FootprintBorderScan = void (*)(GAME_OBJECT& object);
constexpr int kFootprintBorderScanCount = 8;
extern const FootprintBorderScan FootprintBorderScans[kFootprintBorderScanCount];

// The cells a scan would visit for a footprint of w x h at (x, y) facing f, in order, before
// map clipping; the scans and their tests share it.
struct BORDER_CELL {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const BORDER_CELL&) const = default;
};
constexpr int kMaxBorderCells = 2 * 256 + 2;
int ListBorderCells(int facing, int32_t x, int32_t y, int32_t w, int32_t h, BORDER_CELL* out);

// The screen point of a w x h footprint's centre standing at the cell (x, y).
void CellToScreenCentre(int32_t& x, int32_t& y, int32_t w, int32_t h);
