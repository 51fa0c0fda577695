#pragma once
// Fog and visibility on half-cells: half-cell (row / 2, column / 2) covers four cells.
//
// Each player slot counts its viewers per half-cell: 0 never seen, 1 explored but seen by
// nobody now, 1 + n while n viewers see it. A counter that is 0 when a viewer comes is first
// raised to 1, so once seen it never returns to 0, and a removal at 1 or 0 is ignored. The
// detection counters count the viewers that detect invisible objects; their floor is 0. The
// fog grid holds the same kind of value for the viewing side (every player marked in
// FogViewingPlayers together); its frame of one half-cell stays 0.
//
// The fog tile of a half-cell is one of 256 shadow sprites from FogFullSprite ("Тень255", mask
// 0, the full shadow) to mask 255 ("Тень000", hides nothing), chosen by which of its eight
// neighbours are visible or explored; bit 15 marks an unexplored half-cell. Tiles are cached
// per half-cell under a generation that the periodic fog refresh steps.
//
// Sight masks belong to the simulation (sim/sight_mask.h); AddSight takes a plain list of
// half-cell offsets.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/map_grid.h"

constexpr uint16_t kFogUnexploredBit = 0x8000;

// Fog states of a cell as the view draws it.
constexpr int kFogVisible = 0;
constexpr int kFogUnexplored = 1;
constexpr int kFogExplored = 2;

// The eight neighbours of a half-cell by bit number, as (row, column) steps.
constexpr int kFogNeighbourRow[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int kFogNeighbourColumn[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

// The tile bits of a half-cell from its fog value and its neighbours' (numbered as above):
// 0 for an explored half-cell nobody sees, the mask of the visible neighbours for a visible
// one, the mask of the explored neighbours | 0x8000 for an unexplored one.
uint16_t ComputeFogTileBits(uint16_t value, const uint16_t neighbours[8]);

// 2 for the full-shadow tile itself (explored, not visible), 1 for an unexplored tile (bit
// 15), else 0 (visible).
int GetFogTileState(uint16_t tile);

// Cached tile bits per half-cell, each entry generation (bits 9-14) | bits (0-8 and 15). The
// cache is sized to the map it serves, so a map of any size fits.
class FogTileCache {
public:
    static constexpr uint16_t kGenerationMask = 0x7E00;
    static constexpr uint16_t kBitsMask = 0x81FF;
    static constexpr uint16_t kGenerationStep = 512;
    // A generation that no entry can match once the cache is cleared with it.
    static constexpr uint16_t kStale = kFogGenerationWrap;

    // Sizes the cache for half_rows x half_columns half-cells (every entry stale) unless it
    // already has that size.
    void Fit(int half_rows, int half_columns);
    // Steps the generation; once it reaches 0x7E00 (or lies beyond it) it starts again at 0
    // and every entry is made stale, so nothing cached before can match.
    void Advance();
    // Makes the next Advance clear every entry (used when the current map changes).
    // The generation is FogCacheGeneration (map_grid.h), which the map switch also sets.
    void ResetGeneration() { FogCacheGeneration = kStale; }
    uint16_t Generation() const { return FogCacheGeneration; }
    void SetGeneration(uint16_t generation) { FogCacheGeneration = generation; }

    int HalfRows() const { return half_rows_; }
    int HalfColumns() const { return half_columns_; }
    // The raw entry; the half-cell must lie inside the cache.
    uint16_t& Entry(int half_row, int half_column) {
        return entries_[size_t(half_row) * size_t(half_columns_) + size_t(half_column)];
    }
    // The entry's bits when it belongs to the current generation; -1 otherwise.
    int Cached(int half_row, int half_column) const;
    void Store(int half_row, int half_column, uint16_t bits);
    // Marks one entry as computed in an earlier generation, so that it is computed afresh.
    void MarkStale(int half_row, int half_column);

private:
    std::vector<uint16_t> entries_;
    int half_rows_ = 0;
    int half_columns_ = 0;
};

// The cache of the current map.
extern FogTileCache FogTiles;

// The players whose sight the fog grid shows (bit p for player slot p).
extern uint8_t FogViewingPlayers;

// What the fog tells the layers above it. Each hook may be null.
struct FOG_HOOKS {
    // A half-cell of the viewing side became visible (2) or stopped being visible (1).
    void (*minimap_half_cell)(MapGrid& map, int half_row, int half_column, int value) = nullptr;
    // An object's picture changes on the minimap: shown false takes the remembered sprite at
    // the origin off it, shown true draws the real one.
    void (*minimap_object)(MapGrid& map, int row, int column, int sprite, bool shown) = nullptr;
    // The refresh asks the view to compare every visible cell's tile on its next flush.
    void (*invalidate_view)(MapGrid& map) = nullptr;
};
extern FOG_HOOKS FogHooks;

// A sight shape as a plain list: the half-cells a viewer sees, as offsets from the half-cell
// it stands on.
struct SIGHT_OFFSET {
    int16_t half_row = 0;
    int16_t half_column = 0;
};
struct SIGHT_OFFSETS {
    std::vector<SIGHT_OFFSET> offsets;
};

// Adds a viewer of player slot 0-7 to a half-cell (see the top of this file). When the player
// belongs to the viewing side and the half-cell turns visible, the objects not yet seen on
// its four cells are revealed and the minimap hears of it. A player or half-cell outside the
// map changes nothing; answers whether anything changed.
bool AddViewer(MapGrid& map, int player, int32_t half_row, int32_t half_column, bool detects);
// Takes the viewer away again. A counter at 1 or 0 stays (the removal is ignored and, in
// debug builds, reported); a detection counter at 0 stays 0.
bool RemoveViewer(MapGrid& map, int player, int32_t half_row, int32_t half_column, bool detects);

// AddViewer / RemoveViewer on every half-cell of the shape around (half_row, half_column);
// offsets that fall off the map are skipped.
void AddSight(MapGrid& map, int player, const SIGHT_OFFSETS& sight, int32_t half_row,
              int32_t half_column, bool detects);
void RemoveSight(MapGrid& map, int player, const SIGHT_OFFSETS& sight, int32_t half_row,
                 int32_t half_column, bool detects);

// True when a player of `allies` (bit p for slot p; the simulation knows the alliances) sees
// the cell's half-cell now; false outside the map.
bool IsSeenByTeam(int32_t row, uint8_t allies, int32_t column, const MapGrid& map);

// The fog tile word of a half-cell of the map the cache serves: FogFullSprite + the cached
// bits, computed afresh when the entry is of an older generation. Note the order of the
// arguments: column first. Outside the map: the unexplored tile without neighbours.
uint16_t GetFogTile(const MapGrid& map, int32_t half_column, int32_t half_row);

// The periodic fog refresh: asks the view to compare every visible tile (except during the
// fog-only pass of a full redraw) and steps the cache generation. The caller keeps the
// refresh countdown.
void RefreshFog(MapGrid& map, bool full_redraw_pass = false);

// Fog states over footprints, from the fog grid. The cells tested are rows r .. r + ceil(h/2)
// + (r & 1) - 1 and columns c .. c + ceil(w/2) + (c & 1) - 1, each taken to its half-cell.
// The remembered object at the cell: 0 when some tested half-cell is visible, else 2.
int GetSeenObjectFogState(const MapGrid& map, int32_t row, int32_t column);
// A sprite's footprint at the cell: 0 when some tested half-cell is visible, else 2 when one
// is explored, else 1.
int GetFootprintFogState(const MapGrid& map, int32_t sprite, int32_t row, int32_t column);
// True when some half-cell of rows r .. r + ceil(rows/2) - 1, columns c .. c + ceil(cols/2) - 1
// (cells, taken to their half-cells) is visible.
bool IsRectVisible(const MapGrid& map, int32_t rows, int32_t row, int32_t column, int32_t cols);

// Makes what the viewing side remembers at and around a cell equal to what is there: every
// remembered object overlapping a real one found there, and every real one overlapping those,
// is copied into the seen sprites of its footprint (flag 0x01 cleared), the remembered ones
// taken off the minimap and the real ones drawn on it. Note the order: column first.
void RevealObjectsAt(MapGrid& map, int32_t column, int32_t row);

// The origin (smallest row and column) of the object covering a cell, real (seen false) or as
// remembered (seen true), as FindObjectOrigin finds it. False when the cell has no such object.
bool FindFootprintOrigin(const MapGrid& map, int32_t row, int32_t column, bool seen,
                         int32_t& origin_row, int32_t& origin_column);
// A sprite's footprint rows and columns from the sprite manager, each at least 1.
void SpriteFootprint(int32_t sprite, int32_t& rows, int32_t& columns);
