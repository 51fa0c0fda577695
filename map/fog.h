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
// Sight shapes belong to the simulation: AddSight takes one as a list of half-cell offsets.
#include <cstdint>
#include <vector>

class MapGrid;

constexpr int kFogPlayerSlots = 8;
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
    static constexpr uint16_t kStale = 0x7E00;

    // Sizes the cache for half_rows x half_columns half-cells (every entry stale) unless it
    // already has that size.
    void Fit(int half_rows, int half_columns);
    // Steps the generation; once it reaches 0x7E00 (or lies beyond it) it starts again at 0
    // and every entry is made stale, so nothing cached before can match.
    void Advance();
    // Makes the next Advance clear every entry (used when the current map changes).
    void ResetGeneration() { generation_ = kStale; }
    uint16_t Generation() const { return generation_; }
    void SetGeneration(uint16_t generation) { generation_ = generation; }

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
    uint16_t generation_ = 0;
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
