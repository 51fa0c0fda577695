#include "data/shade_tables.h"

#include <vector>

namespace {

std::vector<SHADE_TABLE_ENTRY>& Cache() {
    static std::vector<SHADE_TABLE_ENTRY> cache;
    return cache;
}

int ScreenBits() { return GetRasterState().bits_per_pixel; }

}  // namespace

void BuildShadeTable(SHADE_TABLE_ENTRY& table, int percent, int bits_per_pixel) {
    if (percent < 0 || percent > 100) return;
    table.percent = percent;
    table.bitsPerPixel = bits_per_pixel == 16 ? 16 : 15;
    if (!table.colours) table.colours = std::make_unique<uint16_t[]>(kShadeTableColours);
    // In whole numbers: percent * channel / 100 truncates exactly where a binary fraction for
    // the percent could fall just short (70 % of 10 is 7, not 6).
    const uint32_t p = static_cast<uint32_t>(percent);
    const auto scale = [p](uint32_t channel) { return channel * p / 100u; };
    const bool wide_green = table.bitsPerPixel == 16;
    for (uint32_t i = 0; i < static_cast<uint32_t>(kShadeTableColours); ++i) {
        uint32_t shaded;
        if (wide_green)
            shaded = scale(i >> 11 & 0x1F) << 11 | scale(i >> 5 & 0x3F) << 5 | scale(i & 0x1F);
        else
            shaded = scale(i >> 10 & 0x1F) << 10 | scale(i >> 5 & 0x1F) << 5 | scale(i & 0x1F);
        table.colours[i] = static_cast<uint16_t>(shaded);
    }
}

void BuildShadeTable(SHADE_TABLE_ENTRY& table, int percent) { BuildShadeTable(table, percent, ScreenBits()); }

SHADE_TABLE GetShadeTable(int percent) {
    if (percent < 1 || percent > 100) percent = 100;
    const int bits = ScreenBits() == 16 ? 16 : 15;
    std::vector<SHADE_TABLE_ENTRY>& cache = Cache();
    for (SHADE_TABLE_ENTRY& entry : cache)
        if (entry.percent == percent) {
            // Rebuilt in place, so every holder of the table sees the new layout.
            if (entry.bitsPerPixel != bits) BuildShadeTable(entry, percent, bits);
            return entry.colours.get();
        }
    // No fixed room: the cache grows. Entries move when it grows, their colour arrays do not,
    // so answers stay valid.
    SHADE_TABLE_ENTRY& entry = cache.emplace_back();
    BuildShadeTable(entry, percent, bits);
    return entry.colours.get();
}

int ShadeTableCount() {
    return static_cast<int>(Cache().size());
}

int ShadeTablePercent(int index) {
    if (index < 0 || index >= ShadeTableCount()) return -1;
    return Cache()[static_cast<size_t>(index)].percent;
}

SHADE_TABLE GetMinimapDarkeningTable(int closed_shadow_percent) {
    if (ShadeTableCount() >= 5) return GetShadeTable(ShadeTablePercent(4));
    return GetShadeTable(closed_shadow_percent);
}
