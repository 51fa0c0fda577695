#pragma once
// Shade tables: each scales every 15-bit colour by a percentage, so that shadows and
// transparency cost one table lookup a pixel. Tables are made on first request and kept, in
// request order, until exit.
#include <cstdint>
#include <memory>

#include "engine/raster/raster.h"

struct SHADE_TABLE_ENTRY {
    int32_t percent = 0;
    std::unique_ptr<uint16_t[]> colours;  // kShadeTableSize entries once built
};

// The table for the percent (outside 1-100: 100), made on its first request.
SHADE_TABLE GetShadeTable(int percent);
// Fills the entry for the percent; a percent outside 0-100 leaves the entry as it was.
void BuildShadeTable(SHADE_TABLE_ENTRY& table, int percent);

// The cache as it stands: the number of tables and the percent of each, in request order.
int ShadeTableCount();
int ShadeTablePercent(int index);  // -1 outside the cache

// The table the minimap darkens explored but unseen ground with: the fifth table made at
// start-up. With fewer than five distinct percentages configured there is none; the closed
// shadow's percentage stands in, so the minimap still darkens.
SHADE_TABLE GetMinimapDarkeningTable(int closed_shadow_percent);
