#pragma once
// Shade tables: each scales every 16-bit colour by a percentage, so that shadows and
// transparency cost one table lookup a pixel. A table follows the screen's colour layout:
// 5:6:5 on a 16-bit screen, else 5:5:5 (bit 15 always 0). Tables are made on first request
// and kept, in request order, until exit; their colours never move.
#include <cstdint>
#include <memory>

#include "engine/raster/raster.h"

// Every 16-bit value has an entry, so a 5:6:5 colour indexes the table as well as a 5:5:5 one.
constexpr int kShadeTableColours = 65536;

struct SHADE_TABLE_ENTRY {
    int32_t percent = 0;
    int32_t bitsPerPixel = 15;            // the colour layout it was built for: 16 is 5:6:5
    std::unique_ptr<uint16_t[]> colours;  // kShadeTableColours entries once built
};

// The table for the percent (outside 1-100: 100) in the screen's colour layout, made on its
// first request. When the screen's layout changed since, the table is made again in place.
SHADE_TABLE GetShadeTable(int percent);
// Fills the entry for the percent in a colour layout (16: 5:6:5, else 5:5:5), each channel
// scaled by percent / 100 and truncated; a percent outside 0-100 leaves the entry as it was.
void BuildShadeTable(SHADE_TABLE_ENTRY& table, int percent, int bits_per_pixel);
// The same in the screen's layout (GetRasterState().bits_per_pixel).
void BuildShadeTable(SHADE_TABLE_ENTRY& table, int percent);

// The cache as it stands: the number of tables and the percent of each, in request order.
int ShadeTableCount();
int ShadeTablePercent(int index);  // -1 outside the cache

// The table the minimap darkens explored but unseen ground with: the fifth table made at
// start-up. With fewer than five distinct percentages configured there is none; the closed
// shadow's percentage stands in, so the minimap still darkens.
SHADE_TABLE GetMinimapDarkeningTable(int closed_shadow_percent);
