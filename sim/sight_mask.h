#pragma once
// Sight masks: the line-of-sight pattern of a footprint and a sight range on half-cells, and
// the walk that adds an object's sight to its owner's visibility counters or takes it away.
//
// A mask is (width + 2 range) rows of (height + 2 range) cells, all in half-cells; the
// footprint occupies rows range .. range + width - 1 and columns range .. range + height - 1.
// Each cell holds the steps of the rays that pass through it (up to 8 links) and the stamp of
// the walk that visited it last. Rays run from the footprint's edges to every border cell, so
// a walk along the links reaches every cell within the range, and a ground unit that stops at
// higher ground stops the whole ray behind it.
//
// Masks are shared: types hold one per player, objects point at the one they see with. Each
// mask is made once, never moves and lives until exit.
#include <cstddef>
#include <cstdint>
#include <vector>

class MapGrid;
struct GAME_OBJECT;

// A link is the step to the next cell of a ray: column step * 4 + row step + 5, each step -1,
// 0 or +1; 5 is no step, so no link.
constexpr uint8_t kSightNoLink = 5;
constexpr int kSightLinksPerCell = 8;

inline constexpr uint8_t SightLinkCode(int row_step, int column_step) {
    return static_cast<uint8_t>(column_step * 4 + row_step + 5);
}
inline constexpr int SightLinkRowStep(uint8_t code) { return (code + 1) % 4 - 2; }
inline constexpr int SightLinkColumnStep(uint8_t code) { return (code + 1) / 4 - 1; }

struct SIGHT_CELL {
    uint8_t links[kSightLinksPerCell] = {kSightNoLink, kSightNoLink, kSightNoLink, kSightNoLink,
                                         kSightNoLink, kSightNoLink, kSightNoLink, kSightNoLink};
    uint16_t stamp = 0;
};

struct SIGHT_MASK {
    int32_t range = 0;   // half-cells
    int32_t width = 1;   // footprint rows in half-cells
    int32_t height = 1;  // footprint columns in half-cells
    // Rows() x Columns(), row by row; none for a range of 0. The stamps and the generation
    // change with every walk, even through a shared mask.
    mutable std::vector<SIGHT_CELL> cells;
    mutable uint16_t generation = 0;

    int32_t Rows() const { return width + 2 * range; }
    int32_t Columns() const { return height + 2 * range; }
    bool Empty() const { return range <= 0 || cells.empty(); }
    SIGHT_CELL& At(int32_t row, int32_t column) const {
        return cells[static_cast<size_t>(row) * static_cast<size_t>(Columns()) + static_cast<size_t>(column)];
    }
    // Adds 1; on wrapping to 0 every stamp is cleared and the generation becomes 1, so no
    // stamp left from before can pass for the current walk.
    void AdvanceGeneration() const;
};

// Fills the mask for a range, width and height already in half-cells (each below 1 counts as
// 0, 1 and 1): rays from the footprint's edges to every border cell, every stamp fresh.
void BuildSightMask(SIGHT_MASK& mask, int range, int width, int height);

// The shared mask of a footprint (cells) and a sight range (cells), made on first use:
// range ceil(sight / 2), width ceil(footprint width / 2), height ceil(footprint height / 2).
// Mask 0 is the empty one {range 0, width 1, height 1}. Never null.
const SIGHT_MASK* GetSightMask(int footprint_width, int sight_range, int footprint_height);
// The number of masks made so far, the empty one included, and each by number (null outside).
int SightMaskCount();
const SIGHT_MASK* SightMaskAt(int index);

// Whom a sight walk counts for and from where.
struct SIGHT_PLACE {
    int player = 0;          // player slot 0-7
    int32_t halfRow = 0;     // the footprint's first half-cell
    int32_t halfColumn = 0;
    // The placement class of the viewer's own cell, or kFlyingSight for a flyer, which sees
    // over every height.
    int ownClass = 0;
    bool detects = false;
};
constexpr int kFlyingSight = -1;

// Adds (add) or removes the sight: the width x height half-cells of the footprint always,
// then, unless the mask is empty or skip_border is set, four floods from the ring just
// outside the footprint along the links. A ground viewer neither counts nor passes a cell off
// the map or of a higher placement class than its own; a flyer skips only cells off the map.
// The same call with add false takes exactly what it added, as long as the map's classes
// stay the same.
void ApplySightMaskAt(const SIGHT_MASK& mask, MapGrid& map, const SIGHT_PLACE& place, bool add, bool skip_border);

// The place an object sees from now: its owner, the half-cell of its cell, the class of its
// cell (flyers: movement class 8 or 10, kFlyingSight) and no detection.
SIGHT_PLACE SightPlaceOf(const MapGrid& map, const GAME_OBJECT& object);
// ApplySightMaskAt on the object's map (its layer) from where it stands; nothing without a
// map, a type or a player owner.
void ApplySightMask(const SIGHT_MASK& mask, const GAME_OBJECT& object, bool add, bool skip_border);
