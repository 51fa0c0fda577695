#include "sim/footprint_scans.h"

FOOTPRINT_SCAN_STATE FootprintScanState;
std::function<bool(const GAME_OBJECT&, int32_t&, int32_t&)> FootprintScanBounds;
int EffectiveFacing(const GAME_OBJECT&) { return 0; }
namespace {
void NoScan(GAME_OBJECT&) {}
}  // namespace
const FootprintBorderScan FootprintBorderScans[kFootprintBorderScanCount] = {NoScan, NoScan, NoScan, NoScan,
                                                                             NoScan, NoScan, NoScan, NoScan};
int ListBorderCells(int, int32_t, int32_t, int32_t, int32_t, BORDER_CELL*) { return 0; }
void CellToScreenCentre(int32_t&, int32_t&, int32_t, int32_t) {}
