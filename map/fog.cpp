#include "map/fog.h"

#include <algorithm>

#include "data/sprite_binding.h"

FogTileCache FogTiles;
uint8_t FogViewingPlayers = 0;
FOG_HOOKS FogHooks;

namespace {

// Bits a visible half-cell loses for each neighbour that is not visible (neighbour 0 is
// handled by the start value).
constexpr uint8_t kHiddenNeighbourClears[8] = {
    0x00,                          // up-left: the start value
    0x01 | 0x02 | 0x04,            // left
    0x04,                          // down-left
    0x01 | 0x08 | 0x20,            // up
    0x04 | 0x10 | 0x80,            // down
    0x20,                          // up-right
    0x20 | 0x40 | 0x80,            // right
    0x80,                          // down-right
};

// Bits an unexplored half-cell gains for each neighbour that is explored.
constexpr uint8_t kExploredNeighbourSets[8] = {0x0B, 0x1F, 0x16, 0x6B, 0xD6, 0x68, 0xF8, 0xD0};

}  // namespace

uint16_t ComputeFogTileBits(uint16_t value, const uint16_t neighbours[8]) {
    if (value == 1) return 0;
    if (value >= 2) {
        unsigned mask = neighbours[0] >= 2 ? 0xFF : 0xFE;
        for (int n = 1; n < 8; ++n)
            if (neighbours[n] < 2) mask &= ~unsigned(kHiddenNeighbourClears[n]);
        if ((mask & 0xA0) == 0) mask &= ~0x40u;
        return static_cast<uint16_t>(mask);
    }
    unsigned mask = 0;
    for (int n = 0; n < 8; ++n)
        if (neighbours[n] > 0) mask |= kExploredNeighbourSets[n];
    return static_cast<uint16_t>(mask | kFogUnexploredBit);
}

int GetFogTileState(uint16_t tile) {
    if (tile == static_cast<uint16_t>(FogFullSprite)) return kFogExplored;
    if (tile & kFogUnexploredBit) return kFogUnexplored;
    return kFogVisible;
}

void FogTileCache::Fit(int half_rows, int half_columns) {
    half_rows = std::max(half_rows, 0);
    half_columns = std::max(half_columns, 0);
    if (half_rows == half_rows_ && half_columns == half_columns_) return;
    half_rows_ = half_rows;
    half_columns_ = half_columns;
    entries_.assign(size_t(half_rows) * size_t(half_columns), kStale);
}

void FogTileCache::Advance() {
    generation_ = static_cast<uint16_t>(generation_ + kGenerationStep);
    // "At least": a generation set to the stale value from outside steps beyond it and must
    // still wrap.
    if (generation_ >= kStale) {
        generation_ = 0;
        std::fill(entries_.begin(), entries_.end(), kStale);
    }
}

int FogTileCache::Cached(int half_row, int half_column) const {
    // Between a reset and the next step the generation is the stale value itself, which the
    // cleared entries carry: nothing may match then.
    if (generation_ >= kStale) return -1;
    const uint16_t entry =
        entries_[size_t(half_row) * size_t(half_columns_) + size_t(half_column)];
    if ((entry & kGenerationMask) != generation_) return -1;
    return entry & kBitsMask;
}

void FogTileCache::Store(int half_row, int half_column, uint16_t bits) {
    Entry(half_row, half_column) = static_cast<uint16_t>(generation_ | (bits & kBitsMask));
}

void FogTileCache::MarkStale(int half_row, int half_column) {
    Entry(half_row, half_column) = static_cast<uint16_t>(generation_ - 1);
}
