#include "data/shade_tables.h"

#include <vector>

namespace {

std::vector<SHADE_TABLE_ENTRY>& Cache() {
    static std::vector<SHADE_TABLE_ENTRY> cache;
    return cache;
}

}  // namespace

void BuildShadeTable(SHADE_TABLE_ENTRY& table, int percent) {
    if (percent < 0 || percent > 100) return;
    table.percent = percent;
    if (!table.colours) table.colours = std::make_unique<uint16_t[]>(kShadeTableSize);
    // Single precision, as the game computes.
    const float s = static_cast<float>(percent) / 100.0f;
    const auto scale = [s](uint32_t channel) { return static_cast<uint32_t>(s * static_cast<float>(channel)); };
    for (uint32_t i = 0; i < static_cast<uint32_t>(kShadeTableSize); ++i) {
        const uint32_t r = scale((i >> 10) & 0x1F);
        const uint32_t g = scale((i >> 5) & 0x1F);
        const uint32_t b = scale(i & 0x1F);
        table.colours[i] = static_cast<uint16_t>((r << 10) | (g << 5) | b);
    }
}

SHADE_TABLE GetShadeTable(int percent) {
    if (percent < 1 || percent > 100) percent = 100;
    std::vector<SHADE_TABLE_ENTRY>& cache = Cache();
    for (const SHADE_TABLE_ENTRY& entry : cache)
        if (entry.percent == percent) return entry.colours.get();
    // At most 100 distinct tables: the cache grows instead of having a fixed room. Entries
    // move when it grows, their colour arrays do not, so answers stay valid.
    SHADE_TABLE_ENTRY& entry = cache.emplace_back();
    BuildShadeTable(entry, percent);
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
