/*
 * Builds, caches and walks the half-cell patterns that raise or lower a player's sight counters.
 * GetSightMask turns sizes in cells into half-cells and returns the cached mask, or builds one by
 * casting rays from the footprint to the border. ApplySightMask finds an object's map and place,
 * and ApplySightMaskAt floods outward along the links those rays left. A walk writes stamps into
 * the shared mask, so two walks of one mask must not overlap, and each flooding walk ends by
 * advancing the generation.
 */
#include "sim/sight_mask.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "data/object_type.h"
#include "map/area_scans.h"
#include "map/fog.h"
#include "map/map_grid.h"
#include "sim/game_object.h"

namespace {

// The type data holds a sight range below 128 cells and footprints below 256 cells; larger
// requests are held to that, so that no request can make an outsized mask.
constexpr int kMaxRange = 64;
// Both limits are in half-cells, so 128 cells of sight become 64 and 256 cells of footprint become
// 128.
constexpr int kMaxFootprint = 128;

struct LINE_CELL {
    int32_t row, column;
};

// The straight line of cells from one cell to another, the same cells CollectLineCells lists;
// into a list of its own because a mask may be made in the middle of a scan that holds the
// shared list.
void LineCells(int32_t row1, int32_t column1, int32_t row2, int32_t column2, std::vector<LINE_CELL>& out) {
    out.clear();
    WalkLineCells(row1, column1, row2, column2, [&out](int32_t r, int32_t c) {
        out.push_back({r, c});
        return true;
    });
}

// Rounded Euclidean distance of a mask cell to the footprint rectangle.
int FootprintDistance(const SIGHT_MASK& mask, int32_t row, int32_t column) {
    const int32_t r = mask.range;
    const int32_t dr = row < r ? r - row : row > r + mask.width - 1 ? row - (r + mask.width - 1) : 0;
    const int32_t dc = column < r ? r - column : column > r + mask.height - 1 ? column - (r + mask.height - 1) : 0;
    return static_cast<int>(std::lround(std::sqrt(static_cast<double>(dr * dr + dc * dc))));
}

// Each step of the line is stored in the cell it leaves, so links lead outward. Steps that end
// inside the footprint store nothing, and therefore no link ever leads a walk back into it.
void CastRay(SIGHT_MASK& mask, int32_t row1, int32_t column1, int32_t row2, int32_t column2,
             std::vector<LINE_CELL>& line) {
    LineCells(row1, column1, row2, column2, line);
    LINE_CELL previous = line.front();
    for (size_t i = 1; i < line.size(); ++i) {
        const LINE_CELL cell = line[i];
        const int distance = FootprintDistance(mask, cell.row, cell.column);
        // This gives the mask its round outline. With range 4 and a 1 x 1 footprint, the diagonal
        // ray reaches distances 1, 3 and 4, then the corner at 5.66 rounds to 6 and ends the ray.
        if (distance > mask.range) break;
        if (distance > 0) {
            const uint8_t code = SightLinkCode(cell.row - previous.row, cell.column - previous.column);
            uint8_t* links = mask.At(previous.row, previous.column).links;
            // Links fill from the front without duplicates, because the walk stops reading at the
            // first kSightNoLink. Eight slots are enough for the eight steps to a neighbour.
            for (int k = 0; k < kSightLinksPerCell; ++k) {
                if (links[k] == code) break;
                if (links[k] == kSightNoLink) {
                    links[k] = code;
                    break;
                }
            }
        }
        previous = cell;
    }
}

// The rays to one border cell: from each cell of the footprint edges that face it.
void CastRaysTo(SIGHT_MASK& mask, int32_t row, int32_t column, std::vector<LINE_CELL>& line) {
    const int32_t r = mask.range, w = mask.width, h = mask.height;
    if (w == 1 && h == 1) {
        CastRay(mask, r, r, row, column, line);
        return;
    }
    // A border cell diagonal to the footprint faces two edges and gets rays from both. With range
    // 2 and a 2 x 2 footprint, cell (0, 0) gets four rays and cell (0, 2) gets two.
    if (row < r || row > r + w - 1) {
        const int32_t edge = row < r ? r : r + w - 1;
        for (int32_t c = r; c < r + h; ++c) CastRay(mask, edge, c, row, column, line);
    }
    if (column < r || column > r + h - 1) {
        const int32_t edge = column < r ? r : r + h - 1;
        for (int32_t rr = r; rr < r + w; ++rr) CastRay(mask, rr, edge, row, column, line);
    }
}

std::vector<std::unique_ptr<SIGHT_MASK>>& MaskCache() {
    // Each mask is its own allocation: objects and types point at them, so they never move.
    static std::vector<std::unique_ptr<SIGHT_MASK>> cache = [] {
        // Mask 0 is built directly, since GetSightMask would call back into this static while it
        // is still being initialised.
        std::vector<std::unique_ptr<SIGHT_MASK>> made;
        made.push_back(std::make_unique<SIGHT_MASK>());
        BuildSightMask(*made.back(), 0, 1, 1);
        return made;
    }();
    return cache;
}

// Rounds up, so 5 cells give 3 half-cells and 4 give 2.
int HalfUp(int cells) { return cells <= 0 ? 0 : (cells + 1) / 2; }

}  // namespace

void SIGHT_MASK::AdvanceGeneration() const {
    if (++generation != 0) return;
    for (SIGHT_CELL& cell : cells) cell.stamp = 0;
    generation = 1;
}

void BuildSightMask(SIGHT_MASK& mask, int range, int width, int height) {
    mask.range = std::max(range, 0);
    mask.width = std::max(width, 1);
    mask.height = std::max(height, 1);
    mask.cells.clear();
    if (mask.range > 0) {
        mask.cells.assign(static_cast<size_t>(mask.Rows()) * static_cast<size_t>(mask.Columns()), SIGHT_CELL{});
        std::vector<LINE_CELL> line;
        const int32_t rows = mask.Rows(), columns = mask.Columns();
        for (int32_t row = 0; row < rows; ++row) {
            CastRaysTo(mask, row, 0, line);
            CastRaysTo(mask, row, columns - 1, line);
        }
        // The corners were done with the rows above, so this loop leaves out the first and last
        // column.
        for (int32_t column = 1; column < columns - 1; ++column) {
            CastRaysTo(mask, 0, column, line);
            CastRaysTo(mask, rows - 1, column, line);
        }
    }
    // A new mask goes from generation 0 to 1; otherwise its zero stamps would read as already
    // visited.
    mask.AdvanceGeneration();
}

const SIGHT_MASK* GetSightMask(int footprint_width, int sight_range, int footprint_height) {
    const int range = std::min(HalfUp(sight_range), kMaxRange);
    const int width = std::clamp(HalfUp(footprint_width), 1, kMaxFootprint);
    const int height = std::clamp(HalfUp(footprint_height), 1, kMaxFootprint);
    std::vector<std::unique_ptr<SIGHT_MASK>>& cache = MaskCache();
    // The search uses the rounded sizes, so footprints of 3 x 3 and 4 x 4 cells share a mask when
    // their ranges round alike.
    for (const std::unique_ptr<SIGHT_MASK>& mask : cache)
        if (mask->range == range && mask->width == width && mask->height == height) return mask.get();
    // No fixed room: the cache grows with every new footprint and range.
    auto mask = std::make_unique<SIGHT_MASK>();
    BuildSightMask(*mask, range, width, height);
    cache.push_back(std::move(mask));
    return cache.back().get();
}

int SightMaskCount() { return static_cast<int>(MaskCache().size()); }

const SIGHT_MASK* SightMaskAt(int index) {
    if (index < 0 || index >= SightMaskCount()) return nullptr;
    return MaskCache()[static_cast<size_t>(index)].get();
}

void ApplySightMaskAt(const SIGHT_MASK& mask, MapGrid& map, const SIGHT_PLACE& place, bool add, bool skip_border) {
    const auto view = add ? AddViewer : RemoveViewer;
    // The footprint is counted here alone, with no class test; the floods start outside it and
    // cannot enter it.
    for (int32_t i = 0; i < mask.width; ++i)
        for (int32_t j = 0; j < mask.height; ++j)
            view(map, place.player, place.halfRow + i, place.halfColumn + j, place.detects);
    if (mask.Empty() || skip_border) return;

    const int32_t r = mask.range, w = mask.width, h = mask.height;
    const int32_t columns = mask.Columns();
    const int32_t row0 = place.halfRow - r, column0 = place.halfColumn - r;
    const bool flying = place.ownClass == kFlyingSight;
    const uint16_t generation = mask.generation;
    // The walk queue is reused: walks run one at a time on the main thread.
    static std::vector<int32_t> queue;
    // A cell enters the queue at most once per walk, so one slot per mask cell is always enough.
    if (queue.size() < mask.cells.size()) queue.resize(mask.cells.size());

    // Stamps the cell and counts it; answers whether its links are to be followed.
    const auto visit = [&](int32_t row, int32_t column) {
        SIGHT_CELL& cell = mask.At(row, column);
        if (cell.stamp == generation) return false;
        // Stamping comes before the tests, so a refused cell is not tested again through another
        // link.
        cell.stamp = generation;
        const int32_t half_row = row0 + row, half_column = column0 + column;
        if (!map.InHalfMap(half_row, half_column)) return false;
        if (!flying && (map.Cell(half_row * 2, half_column * 2).cell_class & kPlacementClassMask) > place.ownClass)
            return false;
        view(map, place.player, half_row, half_column, place.detects);
        return true;
    };
    const auto flood = [&](int32_t row, int32_t column) {
        if (!visit(row, column)) return;
        size_t head = 0, tail = 0;
        // Row and column are packed into one number: with 6 columns, (2, 3) is stored as 15 and
        // unpacked by division and remainder.
        queue[tail++] = row * columns + column;
        while (head < tail) {
            const int32_t at = queue[head++];
            const int32_t at_row = at / columns, at_column = at % columns;
            for (const uint8_t code : mask.cells[static_cast<size_t>(at)].links) {
                if (code == kSightNoLink) break;
                const int32_t next_row = at_row + SightLinkRowStep(code);
                const int32_t next_column = at_column + SightLinkColumnStep(code);
                if (visit(next_row, next_column)) queue[tail++] = next_row * columns + next_column;
            }
        }
    };
    // These two loops take the ring's corners, the next two only the sides between them. A start
    // cell that an earlier flood has stamped is turned down by visit.
    for (int32_t row = r - 1; row <= r + w; ++row) flood(row, r - 1);
    for (int32_t row = r - 1; row <= r + w; ++row) flood(row, r + h);
    for (int32_t column = r; column < r + h; ++column) flood(r - 1, column);
    for (int32_t column = r; column < r + h; ++column) flood(r + w, column);
    // Without this step the next walk of the same mask would take every stamp for its own and
    // count only the footprint.
    mask.AdvanceGeneration();
}

SIGHT_PLACE SightPlaceOf(const MapGrid& map, const GAME_OBJECT& object) {
    SIGHT_PLACE place;
    place.player = object.owner;
    // Integer halving maps cells 6 and 7 both to half-cell 3.
    place.halfRow = object.cellX / 2;
    place.halfColumn = object.cellY / 2;
    const bool flying = object.type != nullptr && (object.type->moveClass == 8 || object.type->moveClass == 10);
    if (flying)
        place.ownClass = kFlyingSight;
    else if (map.InMap(object.cellX, object.cellY))
        place.ownClass = map.Cell(object.cellX, object.cellY).cell_class & kPlacementClassMask;
    else
        place.ownClass = 0;
    place.detects = false;
    return place;
}

void ApplySightMask(const SIGHT_MASK& mask, const GAME_OBJECT& object, bool add, bool skip_border) {
    if (object.type == nullptr || object.owner >= kMapPlayerSlots) return;
    if (object.layer >= kMaxLoadedMaps || LoadedMaps[object.layer] == nullptr) return;
    MapGrid& map = *LoadedMaps[object.layer];
    ApplySightMaskAt(mask, map, SightPlaceOf(map, object), add, skip_border);
}
