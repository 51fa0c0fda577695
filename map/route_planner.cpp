/*
 * Finds routes over a map on two levels: a coarse graph of 6 x 6 cell zones, whose connected parts
 * are linked to parts of neighbouring zones, and the single cells. Builders fill the part arrays
 * and link bytes, map changes renew the zones around them, and the graph can be saved and loaded.
 * Searches spread waves through the planner's shared open lists and stamp what they reach with its
 * generation, so old marks need no clearing. The route searches do not advance the generation
 * themselves, and a cell search expects its goal cells marked beforehand. Extraction then turns
 * stamps, costs and directions into path steps.
 */
#include "map/route_planner.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "data/simulation_hooks.h"
#include "engine/base/byte_io.h"
#include "engine/base/error_sink.h"
#include "map/area_scans.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"

// The index identifies a direction throughout: link bytes, stored directions and saved data use
// it, and the quick waves repeat the table as constants (0-3 straight, 4-7 diagonal). Reordering
// the rows means changing OppositeDirection and those constants too. Costs 2 and 3 weigh a
// diagonal as one and a half straight steps in whole numbers, so two straight steps and a diagonal
// cost 7.
const SEARCH_DIRECTION SearchDirections[kSearchDirectionCount] = {
    {-1, 0, 2}, {1, 0, 2}, {0, -1, 2}, {0, 1, 2}, {-1, -1, 3}, {-1, 1, 3}, {1, -1, 3}, {1, 1, 3},
};

// The 20 rim cells of a 6 x 6 zone (36 less the 16 inside), as offsets from the zone's first cell.
// The corners stand among the first twelve entries and are not repeated in the side columns.
const ZONE_CELL ZoneBorderCells[kZoneBorderCellCount] = {
    {0, 0}, {5, 0}, {0, 1}, {5, 1}, {0, 2}, {5, 2}, {0, 3}, {5, 3}, {0, 4}, {5, 4},
    {0, 5}, {5, 5}, {1, 0}, {1, 5}, {2, 0}, {2, 5}, {3, 0}, {3, 5}, {4, 0}, {4, 5},
};

// The object a search is run for, 0 for none. SearchLocalRoute passes it to the passability test
// while look_ahead lasts and SearchZoneRoute passes it to the detour hook, so it must be set
// before either runs.
int32_t RouteObject = 0;
RoutePlanner GameRoutePlanner;

namespace {

// Calls f with each of the eight directions as a compile-time constant, so that every step of a
// wave is written out.
template <class F>
inline void EachDirection(F&& f) {
    // The comma fold runs the calls in order 0 to 7. The waves depend on that order: it decides
    // which of two meetings of equal cost is kept and in what order new nodes join the next list.
    [&]<int... D>(std::integer_sequence<int, D...>) {
        (f(std::integral_constant<int, D>{}), ...);
    }(std::make_integer_sequence<int, 8>{});
}


// Values of a zone work grid: part labels from 0 up, link flood marks from 100 up, 254 for
// walkable land without a label and 255 for whatever blocks. Comparisons such as v < kOpen and v <
// count rely on these bands staying apart.
constexpr uint8_t kClosed = 255;
constexpr uint8_t kOpen = 254;
constexpr uint8_t kLinkFloodBase = 100;
constexpr int kLargeGrid = 10;
constexpr int kSmallGrid = 8;
constexpr int kCombinedGrid = 22;
constexpr int32_t kMaxGridSide = kMaxMapSide + 2 * kMapFrame;
// Limits of the nearest-node search after a failed route: radius 0 to 511 for cells and 0 to 99
// for zones.
constexpr int32_t kCellRings = 512;
constexpr int32_t kZoneRings = 100;

// The planner whose cells hold no node of its current generation: set by NextGeneration,
// cleared by whatever marks cells with it. A cell search that starts so knows that its own
// waves made every reached cell.
struct FreshCellGeneration {
    const RoutePlanner* planner = nullptr;
    uint16_t generation = 0;
};
// One record serves all planners. SearchLocalRoute accepts it only when both the planner and the
// generation match its own.
FreshCellGeneration FreshCells;

void CellsMarked() { FreshCells.planner = nullptr; }

// Rows row0..row1, columns column0..column1 of the cell grid.
struct CellBox {
    // By default the last row and column lie before the first, so the box holds no cell.
    int32_t row0 = 0, column0 = 0, row1 = -1, column1 = -1;
};

void Report(const std::string& line) { kl::ReportErrorLine(line.c_str()); }

// The planner's own clock hook wins when it is set; otherwise the simulation's tick is read.
uint32_t GameTick() {
    const ROUTE_PLANNER_HOOKS& hooks = GetRoutePlannerHooks();
    if (hooks.game_tick) return hooks.game_tick();
    return kl::GetSimulationHooks().gameTick();
}

// The opposite of a SearchDirections index.
int OppositeDirection(int d) {
    // Follows the order of SearchDirections: index 4 (-1, -1) maps to 7 (1, 1), index 5 (-1, 1) to
    // 6 (1, -1).
    static constexpr int kOpposite[kSearchDirectionCount] = {1, 0, 3, 2, 7, 6, 5, 4};
    return kOpposite[d];
}

// Costs stop at 32767 instead of wrapping. A wrapped cost would be negative, and the walk back
// along a wave ends at the first cost below 1, so the path would be cut short.
int16_t AddCost(int32_t cost, int32_t step) {
    return static_cast<int16_t>(std::min<int32_t>(cost + step, INT16_MAX));
}

// --- Zone builder work grids -------------------------------------------------------------------

// A square work grid of side n (at most Side).
template <int Side>
struct WorkGridOf {
    // Only the first n rows and columns are in use. Reset closes the whole array, so cells beyond
    // n read as blocked even by direct index.
    int n = 0;
    uint8_t v[Side][Side];
    void Reset(int side) {
        n = side;
        for (auto& row : v) std::fill(std::begin(row), std::end(row), kClosed);
    }
    // Out of range reads as closed, so a 2 x 2 block hanging over the edge is refused without a
    // test of its own.
    uint8_t At(int i, int j) const { return (i < 0 || j < 0 || i >= n || j >= n) ? kClosed : v[i][j]; }
};
using WorkGrid = WorkGridOf<kCombinedGrid>;
using ZoneGrid = WorkGridOf<kLargeGrid>;  // one zone with its ring

struct GridCellIndex {
    int8_t i = 0;
    int8_t j = 0;
};

// Scratch for one plain build at a time: BuildClassPlain keeps its zone in LargeGrid or SmallGrid
// while NeighbourGrid and CombinedGrid are filled anew for each direction.
WorkGrid LargeGrid, SmallGrid, NeighbourGrid, CombinedGrid;
std::vector<GridCellIndex> FloodFrontier;

// Walkable land, inside the grid; frame and outside cells are closed.
uint8_t OpenValue(const MapGrid& map, int32_t grid_row, int32_t grid_column) {
    // Water is closed here even where it is walkable, so the zone graph describes land only.
    if (grid_row < 0 || grid_column < 0 || grid_row >= map.grid_rows() || grid_column >= map.grid_cols()) return kClosed;
    const MAP_CELL& cell = map.GridCells()[size_t(grid_row) * map.grid_cols() + grid_column];
    return ((cell.flags & kCellWalkable) && !(cell.flags & kCellWater)) ? kOpen : kClosed;
}

// Labelled cells count as free; only 255 blocks. A flood may therefore run over cells that carry
// another label unless the caller closes them first.
bool BlockFree(const WorkGrid& g, int i, int j, int size) {
    for (int a = 0; a < size; ++a)
        for (int b = 0; b < size; ++b)
            if (g.At(i + a, j + b) == kClosed) return false;
    return true;
}

// Stricter than BlockFree: a labelled cell fails too, so a new part starts only where its whole
// block is still without a label.
bool BlockAllOpen(const WorkGrid& g, int i, int j, int size) {
    for (int a = 0; a < size; ++a)
        for (int b = 0; b < size; ++b)
            if (g.At(i + a, j + b) != kOpen) return false;
    return true;
}

// With size 2 a cell stands for the block whose top left corner it is: (i, j) is marked when the
// cells up to (i + 1, j + 1) are free, and the other three are marked only in their own right. A
// diagonal step asks nothing of the two cells beside it. The frontier is a stack, but the set of
// marked cells does not depend on the visiting order.
void FloodPart(WorkGrid& g, int i, int j, uint8_t value, int size) {
    g.v[i][j] = value;
    FloodFrontier.clear();
    FloodFrontier.push_back({static_cast<int8_t>(i), static_cast<int8_t>(j)});
    while (!FloodFrontier.empty()) {
        const GridCellIndex at = FloodFrontier.back();
        FloodFrontier.pop_back();
        for (const SEARCH_DIRECTION& d : SearchDirections) {
            const int ni = at.i + d.row, nj = at.j + d.column;
            if (ni < 0 || nj < 0 || ni >= g.n || nj >= g.n) continue;
            if (g.v[ni][nj] == value || !BlockFree(g, ni, nj, size)) continue;
            g.v[ni][nj] = value;
            FloodFrontier.push_back({static_cast<int8_t>(ni), static_cast<int8_t>(nj)});
        }
    }
}

// The zone's grid for a class: 254 open, 255 closed, the outermost ring closed. The zone's cells
// start at `origin` (2 large, 1 small).
void FillZoneGrid(WorkGrid& g, const MapGrid& map, int32_t zone_row, int32_t zone_column, bool large) {
    // The large grid is 10 wide, with the zone at 2..7 and the map cells around it at 1 and 8; the
    // small one is 8 wide, with the zone at 1..6. The ring lets a block that starts at the zone's
    // last cell (7) see the cell beyond it (8). For zone row 3 of the large class index 2 reads
    // grid row 18.
    const int n = large ? kLargeGrid : kSmallGrid;
    const int origin = large ? 2 : 1;
    const int ring = large ? 1 : 0;  // cells read around the zone
    g.Reset(n);
    for (int i = origin - ring; i < origin + kZoneSide + ring; ++i)
        for (int j = origin - ring; j < origin + kZoneSide + ring; ++j)
            g.v[i][j] = OpenValue(map, zone_row * kZoneSide - origin + i, zone_column * kZoneSide - origin + j);
}

// Labels the parts that start inside the zone; answers the count and their first cells.
int LabelZoneParts(WorkGrid& g, bool large, GridCellIndex* first) {
    // The scan goes row by row, so parts are numbered by their first cell in reading order.
    // LabelZonePartsFast must keep that numbering, because links name parts by number.
    const int origin = large ? 2 : 1;
    const int size = large ? 2 : 1;
    int count = 0;
    for (int i = origin; i < origin + kZoneSide; ++i)
        for (int j = origin; j < origin + kZoneSide; ++j) {
            if (!BlockAllOpen(g, i, j, size)) continue;
            // Once kMaxZoneParts labels are given out, the open cells left over keep 254 and are
            // stored as having no part.
            if (count == kMaxZoneParts) return count;
            first[count] = {static_cast<int8_t>(i), static_cast<int8_t>(j)};
            FloodPart(g, i, j, static_cast<uint8_t>(count), size);
            ++count;
        }
    return count;
}

// The labelled grid of a zone, or all closed for a zone outside the zone grid.
void LabelledZoneGrid(WorkGrid& g, const RoutePlanner& planner, const MapGrid& map, int32_t zone_row,
                      int32_t zone_column, bool large) {
    if (!planner.InZones(zone_row, zone_column)) {
        g.Reset(large ? kLargeGrid : kSmallGrid);
        return;
    }
    GridCellIndex first[kMaxZoneParts];
    FillZoneGrid(g, map, zone_row, zone_column, large);
    LabelZoneParts(g, large, first);
}

// Stores the zone's part nibbles, its parts and its border lists from the zone's labelled grid;
// false when the class has no part (the links need no work then).
template <class Grid>
bool StoreClassParts(RouteZone& zone, const Grid& g, int count, bool large, ZONE_PART* parts) {
    const int origin = large ? 2 : 1;
    if (count == 0) {
        // 0xF0 marks the large nibble as none and zeroes the small one, which the small class
        // fills afterwards; the small class leaves the large nibble alone.
        for (uint8_t& cell : zone.cell_parts)
            cell = large ? 0xF0 : static_cast<uint8_t>((cell & 0xF0) | kPartNibbleNone);
        return false;
    }
    for (int r = 0; r < kZoneSide; ++r)
        for (int c = 0; c < kZoneSide; ++c) {
            // A zone cell can still be 254 here: in the large class it is open, but no 2 x 2 block
            // of a part starts on it. It gets the none nibble like a closed cell.
            const uint8_t v = g.v[origin + r][origin + c];
            const uint8_t nibble = v < kOpen ? v : kPartNibbleNone;
            uint8_t& cell = zone.cell_parts[r * kZoneSide + c];
            cell = large ? static_cast<uint8_t>((nibble << 4) | (cell & 0x0F))
                         : static_cast<uint8_t>((cell & 0xF0) | nibble);
        }
    // The parts start from their defaults, so marks of earlier searches do not survive a rebuild
    // of the zone.
    for (int k = 0; k < count; ++k) parts[k] = ZONE_PART{};

    // Lists are needed only where a part does not own the whole open border. A single small part
    // owns each open border cell, so SeedZoneGoal can mark all 20. A single large part may leave
    // out border cells that are open but have no room for a block, and then it needs its list.
    bool lists = count >= 2;
    if (large && count == 1)
        for (const ZONE_CELL& b : ZoneBorderCells)
            if (g.v[origin + b.row][origin + b.column] == kOpen) lists = true;
    if (lists) {
        if (!zone.links) zone.links = std::make_unique<ZONE_LINK_SET>();
        std::vector<ZONE_LINK>& set = large ? zone.links->large_lists : zone.links->small_lists;
        set.assign(count, ZONE_LINK{});
        for (ZONE_LINK& link : set) link.cells.reserve(kZoneBorderCellCount);
        for (const ZONE_CELL& b : ZoneBorderCells) {
            const uint8_t v = g.v[origin + b.row][origin + b.column];
            if (v < count) set[v].cells.push_back(b);
        }
        for (ZONE_LINK& link : set) link.cells.shrink_to_fit();
    }
    return true;
}

// The plain builder: every neighbour labelled again, every link flooded cell by cell in the
// combined grid. The fast builder below must give the same zones. The parts go to `parts`;
// answers their count.
int BuildClassPlain(RoutePlanner& planner, RouteZone& zone, int32_t zone_row, int32_t zone_column,
                    const MapGrid& map, bool large, ZONE_PART* parts) {
    WorkGrid& g = large ? LargeGrid : SmallGrid;
    const int origin = large ? 2 : 1;
    const int size = large ? 2 : 1;
    FillZoneGrid(g, map, zone_row, zone_column, large);
    GridCellIndex first[kMaxZoneParts];
    const int count = LabelZoneParts(g, large, first);
    if (!StoreClassParts(zone, g, count, large, parts)) return 0;

    // Links: the zone beside one neighbour at a time in the combined grid.
    const int centre = 6 + origin;  // combined index of the zone's first cell
    for (int d = 0; d < kSearchDirectionCount; ++d) {
        const int dr = SearchDirections[d].row, dc = SearchDirections[d].column;
        WorkGrid& nb = NeighbourGrid;
        LabelledZoneGrid(nb, planner, map, zone_row + dr, zone_column + dc, large);
        WorkGrid& cg = CombinedGrid;
        cg.Reset(kCombinedGrid);
        // The zone's own grid lies at offset 6 and the neighbour's at 6 + 6 * step, that is 0, 6
        // or 12. With the large grid's 10 cells the last index is 21, which is why the combined
        // grid is 22 wide.
        const int oi = centre - origin + kZoneSide * dr, oj = centre - origin + kZoneSide * dc;
        for (int i = 0; i < nb.n; ++i)
            for (int j = 0; j < nb.n; ++j) cg.v[oi + i][oj + j] = nb.v[i][j];
        // Written after the neighbour, so the zone's own values win where the two grids overlap.
        const int own = large ? 1 : 0;  // the zone's ring that holds its own grid
        for (int i = origin - own; i < origin + kZoneSide + own; ++i)
            for (int j = origin - own; j < origin + kZoneSide + own; ++j)
                cg.v[centre - origin + i][centre - origin + j] = g.v[i][j];
        for (int k = 0; k < count; ++k) {
            // The other parts still carrying a label are closed while part k floods. Parts already
            // done hold marks of 100 and up by now, which the test below leaves passable.
            // BuildClassFast follows the same rule, so the two have to change together.
            uint8_t saved[kZoneSide][kZoneSide];
            for (int r = 0; r < kZoneSide; ++r)
                for (int c = 0; c < kZoneSide; ++c) {
                    uint8_t& v = cg.v[centre + r][centre + c];
                    saved[r][c] = v;
                    if (v < kMaxZoneParts && v != k) v = kClosed;
                }
            const uint8_t mark = static_cast<uint8_t>(kLinkFloodBase + k);
            FloodPart(cg, centre - origin + first[k].i, centre - origin + first[k].j, mark, size);
            // The closed labels come back for the next part, while the cells of part k keep their
            // flood mark.
            for (int r = 0; r < kZoneSide; ++r)
                for (int c = 0; c < kZoneSide; ++c)
                    if (saved[r][c] < kMaxZoneParts && saved[r][c] != k) cg.v[centre + r][centre + c] = saved[r][c];
            uint8_t bits = 0;
            for (int r = 0; r < kZoneSide; ++r)
                for (int c = 0; c < kZoneSide; ++c) {
                    // Only the neighbour's own 36 cells count, not its ring. Their part number is
                    // read from the neighbour's grid, because the combined one holds the flood
                    // mark there.
                    if (cg.v[oi + origin + r][oj + origin + c] != mark) continue;
                    const uint8_t np = nb.v[origin + r][origin + c];
                    // One bit for each neighbour part, so reaching parts 0 and 2 gives 5. The byte
                    // has no room for parts numbered 8 or higher.
                    if (np < 8) bits = static_cast<uint8_t>(bits | (1u << np));
                }
            parts[k].links[d] = bits;
        }
    }
    return count;
}

// --- The fast builder ------------------------------------------------------------------------------

// The combined grid as bit rows: bit j of row i is combined cell (i, j).
constexpr uint32_t kRowBits = (1u << kCombinedGrid) - 1;

// Each set bit also sets the bits beside it: 0b00100 becomes 0b01110. Applied to the row above or
// below, this gives the cells that can be stepped onto from there, diagonals included.
uint32_t Spread(uint32_t x) { return (x | (x << 1) | (x >> 1)) & kRowBits; }

// The cells that reach the start through free cells in eight directions (the start itself
// included), as FloodPart marks them; rows outside lo..hi - 1 hold no free cell. Rows are
// grown in sweeps, each row again only when a neighbour gained a cell beside a free one.
void FloodBits(const uint32_t* free, int lo, int hi, int si, int sj, uint32_t* reached) {
    for (int i = lo; i < hi; ++i) reached[i] = 0;
    reached[si] = 1u << sj;
    // A mask of the rows lo..hi - 1; lo 6 and hi 16 give 0xFFC0.
    const uint32_t rows = ((hi >= 32 ? 0u : 1u << hi) - 1) & ~((1u << lo) - 1);
    // The start row and the rows beside it are due first. For si 0 the shifts give 7 >> 1 = 3,
    // which is rows 0 and 1.
    uint32_t dirty = (7u << si >> 1) & rows;
    // Takes in what the rows above and below can reach, then spreads sideways until the row stops
    // growing. A neighbour row becomes due only when a newly gained cell touches a free cell it
    // has not reached, and so the sweeps come to an end.
    auto grow = [&](int i) {
        uint32_t from = Spread(reached[i]);
        if (i > lo) from |= Spread(reached[i - 1]);
        if (i + 1 < hi) from |= Spread(reached[i + 1]);
        uint32_t x = reached[i] | (from & free[i]);
        for (uint32_t y = x | (Spread(x) & free[i]); y != x; y = x | (Spread(x) & free[i])) x = y;
        const uint32_t gained = Spread(x & ~reached[i]);
        reached[i] = x;
        if (!gained) return;
        if (i > lo && (gained & free[i - 1] & ~reached[i - 1])) dirty |= 1u << (i - 1);
        if (i + 1 < hi && (gained & free[i + 1] & ~reached[i + 1])) dirty |= 1u << (i + 1);
    };
    // A row that becomes due ahead of the sweep is grown in the same pass, one behind it in the
    // next pass, which runs the other way.
    for (bool down = true; dirty; down = !down) {
        if (down) {
            for (int i = lo; i < hi; ++i)
                if (dirty & (1u << i)) {
                    dirty &= ~(1u << i);
                    grow(i);
                }
        } else {
            for (int i = hi - 1; i >= lo; --i)
                if (dirty & (1u << i)) {
                    dirty &= ~(1u << i);
                    grow(i);
                }
        }
    }
}

// FillZoneGrid reading the map's rows directly when the zone's cells and ring lie on the grid.
void FillZoneGridFast(ZoneGrid& g, const MapGrid& map, int32_t zone_row, int32_t zone_column, bool large) {
    const int n = large ? kLargeGrid : kSmallGrid;
    const int origin = large ? 2 : 1;
    const int ring = large ? 1 : 0;
    const int32_t row0 = zone_row * kZoneSide - ring, column0 = zone_column * kZoneSide - ring;
    const int side = kZoneSide + 2 * ring;
    // Zones at the edge go through OpenValue, which closes cells outside the grid. The direct copy
    // below has no such test and would read past the map.
    if (row0 < 0 || column0 < 0 || row0 + side > map.grid_rows() || column0 + side > map.grid_cols()) {
        WorkGrid full;
        FillZoneGrid(full, map, zone_row, zone_column, large);
        g.n = n;
        for (int i = 0; i < kLargeGrid; ++i)
            for (int j = 0; j < kLargeGrid; ++j) g.v[i][j] = full.v[i][j];
        return;
    }
    g.Reset(n);
    const MAP_CELL* cells = map.GridCells();
    for (int i = 0; i < side; ++i) {
        const MAP_CELL* row = cells + size_t(row0 + i) * map.grid_cols() + column0;
        uint8_t* out = &g.v[origin - ring + i][origin - ring];
        for (int j = 0; j < side; ++j)
            out[j] = ((row[j].flags & kCellWalkable) && !(row[j].flags & kCellWater)) ? kOpen : kClosed;
    }
}

// LabelZoneParts with each part flooded as bit rows: the same labels and first cells.
int LabelZonePartsFast(ZoneGrid& g, bool large, GridCellIndex* first) {
    const int origin = large ? 2 : 1;
    const int n = g.n;
    uint32_t closed[kLargeGrid + 1];
    uint32_t unlabelled[kLargeGrid + 1];  // cells still 254
    for (int i = 0; i <= kLargeGrid; ++i) {
        // Bits from n up stay closed, and so does the extra row under the last, so a block hanging
        // over the edge is never free.
        closed[i] = ~0u;
        unlabelled[i] = 0;
        if (i >= n) continue;
        for (int j = 0; j < n; ++j) {
            if (g.v[i][j] != kClosed) closed[i] &= ~(1u << j);
            if (g.v[i][j] == kOpen) unlabelled[i] |= 1u << j;
        }
    }
    uint32_t free[kLargeGrid];
    // A bit stays set when its cell, the one to the right (>> 1), the one below and the one below
    // right are all not closed. A closed cell in column 5 therefore also bars column 4 as the
    // start of a block.
    for (int i = 0; i < n; ++i)
        free[i] = large ? ~(closed[i] | (closed[i] >> 1) | closed[i + 1] | (closed[i + 1] >> 1)) & kRowBits
                        : ~closed[i] & kRowBits;
    int count = 0;
    for (int i = origin; i < origin + kZoneSide; ++i)
        for (int j = origin; j < origin + kZoneSide; ++j) {
            // BlockAllOpen on bits: for column 3 the large mask is 0b11000, asked of this row and
            // of the next.
            const uint32_t block = large ? 3u << j : 1u << j;
            if ((unlabelled[i] & block) != block) continue;
            if (large && (unlabelled[i + 1] & block) != block) continue;
            if (count == kMaxZoneParts) return count;
            first[count] = {static_cast<int8_t>(i), static_cast<int8_t>(j)};
            uint32_t reached[kLargeGrid];
            FloodBits(free, 0, n, i, j, reached);
            // Reached cells leave the unlabelled rows, so no later part can start on them. x &= x
            // - 1 drops the lowest set bit each time.
            for (int r = 0; r < n; ++r) {
                unlabelled[r] &= ~reached[r];
                for (uint32_t x = reached[r]; x; x &= x - 1) g.v[r][__builtin_ctz(x)] = static_cast<uint8_t>(count);
            }
            ++count;
        }
    return count;
}

// A zone's labelled grid of one class, kept for the length of one build: each zone's grid is
// then labelled once instead of once more for each of its eight neighbours. The bit rows say
// the same as the grid: bit j of open_rows[i] for an open cell (i, j), bit c of
// part_rows[p][r] for zone cell (r, c) of part p.
struct ZoneLabels {
    ZoneGrid g;
    int count = 0;
    GridCellIndex first[kMaxZoneParts];
    // Indexed like the grid itself, ring included, whereas part_rows counts from the zone's first
    // cell.
    uint16_t open_rows[kLargeGrid] = {};
    uint8_t part_rows[kMaxZoneParts][kZoneSide] = {};
};

// The labelled grids of the zones in a window of the zone grid, made when first asked for.
class ZoneLabelCache {
public:
    // Forgets the earlier labels but keeps the storage. It must run before each fast build, since
    // Get does not look at the map again for an entry marked ready. The window should hold the
    // zones to be built and one ring of zones around them.
    void Reset(const RoutePlanner& planner, const MapGrid& map, int32_t first_row, int32_t first_column, int32_t rows,
               int32_t columns) {
        planner_ = &planner;
        map_ = &map;
        first_row_ = first_row;
        first_column_ = first_column;
        rows_ = std::max(rows, 0);
        columns_ = std::max(columns, 0);
        const size_t n = size_t(rows_) * size_t(columns_) * 2;
        if (entries_.size() < n) entries_.resize(n);
        ready_.assign(n, 0);
    }
    const ZoneLabels& Get(int32_t zone_row, int32_t zone_column, bool large) {
        if (!planner_->InZones(zone_row, zone_column)) {
            ZoneLabels& none = large ? none_large_ : none_small_;
            none = ZoneLabels{};
            none.g.Reset(large ? kLargeGrid : kSmallGrid);
            return none;
        }
        const int32_t r = zone_row - first_row_, c = zone_column - first_column_;
        // Outside the window one scratch entry is shared, so its reference lasts only until the
        // next such request. BuildClassFast holds the reference to its own zone while it asks for
        // the neighbours, so that zone must lie inside the window.
        if (r < 0 || c < 0 || r >= rows_ || c >= columns_) {
            Label(scratch_, zone_row, zone_column, large);
            return scratch_;
        }
        // Two entries a zone, small then large: in a window 3 wide, zone (1, 2) keeps its large
        // grid at (1 * 3 + 2) * 2 + 1 = 11.
        const size_t at = (size_t(r) * size_t(columns_) + size_t(c)) * 2 + (large ? 1 : 0);
        if (!ready_[at]) {
            Label(entries_[at], zone_row, zone_column, large);
            ready_[at] = 1;
        }
        return entries_[at];
    }

private:
    void Label(ZoneLabels& out, int32_t zone_row, int32_t zone_column, bool large) const {
        FillZoneGridFast(out.g, *map_, zone_row, zone_column, large);
        out.count = LabelZonePartsFast(out.g, large, out.first);
        const int origin = large ? 2 : 1;
        // Entries are reused, so each row is cleared first; with a small grid rows 8 and 9 stay
        // empty.
        for (int i = 0; i < kLargeGrid; ++i) {
            out.open_rows[i] = 0;
            if (i < out.g.n)
                for (int j = 0; j < out.g.n; ++j)
                    if (out.g.v[i][j] != kClosed) out.open_rows[i] = static_cast<uint16_t>(out.open_rows[i] | (1u << j));
        }
        for (int p = 0; p < kMaxZoneParts; ++p)
            for (uint8_t& row : out.part_rows[p]) row = 0;
        for (int r = 0; r < kZoneSide; ++r)
            for (int c = 0; c < kZoneSide; ++c) {
                const uint8_t v = out.g.v[origin + r][origin + c];
                if (v < out.count) out.part_rows[v][r] = static_cast<uint8_t>(out.part_rows[v][r] | (1u << c));
            }
    }
    const RoutePlanner* planner_ = nullptr;
    const MapGrid* map_ = nullptr;
    int32_t first_row_ = 0, first_column_ = 0, rows_ = 0, columns_ = 0;
    std::vector<ZoneLabels> entries_;
    std::vector<uint8_t> ready_;
    ZoneLabels scratch_, none_small_, none_large_;
};

ZoneLabelCache LabelCache;

int BuildClassFast(RouteZone& zone, int32_t zone_row, int32_t zone_column, bool large, ZONE_PART* parts) {
    const ZoneLabels& own_labels = LabelCache.Get(zone_row, zone_column, large);
    const ZoneGrid& g = own_labels.g;
    const int count = own_labels.count;
    if (!StoreClassParts(zone, g, count, large, parts)) return 0;
    const int origin = large ? 2 : 1;
    const int own = large ? 1 : 0;
    const int n = g.n;
    const int centre = 6 + origin;
    const int base = centre - origin;  // combined index of the zone grid's first cell
    // The zone's own grid (its cells and, for the large class, one ring) covers the neighbour's.
    const int own_first = origin - own, own_end = origin + kZoneSide + own;
    // The bits of a combined row that the zone's own grid covers: 8 cells from index 7 for the
    // large class (0x7F80), 6 cells from index 7 for the small one (0x1F80).
    const uint32_t own_mask = ((1u << (own_end - own_first)) - 1) << (base + own_first);

    for (int d = 0; d < kSearchDirectionCount; ++d) {
        const int dr = SearchDirections[d].row, dc = SearchDirections[d].column;
        const ZoneLabels& nb = LabelCache.Get(zone_row + dr, zone_column + dc, large);
        // A neighbour without parts links to nothing.
        if (nb.count == 0) {
            for (int k = 0; k < count; ++k) parts[k].links[d] = 0;
            continue;
        }
        const int oi = base + kZoneSide * dr, oj = base + kZoneSide * dc;
        // The rows covered by either grid. With a large neighbour above they are 0 to 15; rows
        // outside are closed, so the flood leaves them out.
        const int lo = std::min(oi, base), hi = std::max(oi, base) + n;
        // Closed cells; one more row, closed, under the last for the 2 x 2 blocks.
        uint32_t closed[kCombinedGrid + 1];
        for (uint32_t& row : closed) row = ~0u;
        for (int i = 0; i < n; ++i) closed[oi + i] &= ~(uint32_t(nb.open_rows[i]) << oj);
        // Inside own_mask the neighbour's bits are dropped and the zone's open cells decide, which
        // matches the plain builder writing its own grid last.
        for (int i = own_first; i < own_end; ++i)
            closed[base + i] = (closed[base + i] & ~own_mask) | (~(uint32_t(own_labels.open_rows[i]) << base) & own_mask);
        uint8_t nb_present = 0;
        for (int p = 0; p < 8 && p < nb.count; ++p) nb_present = static_cast<uint8_t>(nb_present | (1u << p));
        for (int k = 0; k < count; ++k) {
            uint32_t shut[kCombinedGrid + 1];
            std::copy(std::begin(closed), std::end(closed), shut);
            // Only parts numbered after k are shut. In the plain builder the earlier ones hold
            // flood marks by this point and may be passed over, and the links must come out the
            // same.
            for (int j = k + 1; j < count; ++j)
                for (int r = 0; r < kZoneSide; ++r) shut[centre + r] |= uint32_t(own_labels.part_rows[j][r]) << centre;
            uint32_t free[kCombinedGrid];
            for (int i = lo; i < hi; ++i)
                free[i] = large ? ~(shut[i] | (shut[i] >> 1) | shut[i + 1] | (shut[i + 1] >> 1)) & kRowBits
                                : ~shut[i] & kRowBits;
            uint32_t reached[kCombinedGrid];
            FloodBits(free, lo, hi, base + own_labels.first[k].i, base + own_labels.first[k].j, reached);
            uint8_t bits = 0;
            for (int np = 0; np < 8; ++np) {
                if (!(nb_present & (1u << np))) continue;
                // One cell in common is enough for the link, so the loop ends at the first row
                // that has one.
                for (int r = 0; r < kZoneSide; ++r)
                    if (reached[oi + origin + r] & (uint32_t(nb.part_rows[np][r]) << (oj + origin))) {
                        bits = static_cast<uint8_t>(bits | (1u << np));
                        break;
                    }
            }
            parts[k].links[d] = bits;
        }
    }
    return count;
}

// --- Search helpers ------------------------------------------------------------------------------

bool GoodMetric(DistanceMetric metric) { return metric != nullptr; }

// One node's record in the search of its kind; null when the node names nothing.
struct NodeRecord {
    uint16_t* stamp = nullptr;
    int16_t* cost = nullptr;
    uint8_t* direction = nullptr;
    uint8_t* parent = nullptr;
};

// The pointers lead into the planner's own arrays and last only until these are rebuilt. parent
// stays null for cells, so callers may read it in zone mode only.
NodeRecord RecordOf(RoutePlanner& planner, const SEARCH_NODE& node, bool zone_mode, bool large) {
    NodeRecord rec;
    if (zone_mode) {
        if (!planner.InZones(node.row, node.column)) return rec;
        ZONE_PART_LIST& parts = planner.Zone(node.row, node.column).Parts(large);
        if (node.extra >= parts.size()) return rec;
        ZONE_PART& p = parts[node.extra];
        rec = {&p.stamp, &p.cost, &p.direction, &p.parent};
    } else {
        if (!planner.InGrid(node.row, node.column)) return rec;
        ROUTE_CELL& c = planner.Cell(node.row, node.column);
        rec = {&c.stamp, &c.cost, &c.direction, nullptr};
    }
    return rec;
}

// Appends the steps that lead from the start of the wave to the node, last step first; false
// when an append failed.
bool AppendBackSteps(RoutePlanner& planner, SEARCH_NODE node, bool zone_mode, bool large, ROUTE_SEARCH_STATE& route) {
    // Ends at the start of the wave, whose cost is 0, or at a node without a record or a valid
    // direction. A node's direction is the step that led onto it, so subtracting it goes back; in
    // zone mode the parent byte names the part in the zone stepped back to.
    for (;;) {
        const NodeRecord rec = RecordOf(planner, node, zone_mode, large);
        if (!rec.cost || *rec.cost < 1 || *rec.direction >= kSearchDirectionCount) return true;
        const SEARCH_DIRECTION& d = SearchDirections[*rec.direction];
        if (!route.AppendStep(zone_mode, MakePathStep(d.row, d.column, zone_mode ? node.extra : 0))) return false;
        node.row = static_cast<int16_t>(node.row - d.row);
        node.column = static_cast<int16_t>(node.column - d.column);
        node.extra = zone_mode ? *rec.parent : 0;
    }
}

void RecordMeeting(ROUTE_MEETING& best, uint16_t a, uint16_t b, const SEARCH_NODE& node, const SEARCH_NODE& target,
                   int32_t target_cost, int32_t t, int d) {
    // The goal wave runs with a = g + 1 and b = g, so b < a tells the two sides apart. The cost
    // compared is that of the start side alone: t, crossing step included, for the start wave, or
    // what the start wave paid for the target when the goal wave meets it. A later meeting of
    // equal cost changes nothing.
    const bool goal_wave = b < a;
    const int32_t candidate = goal_wave ? target_cost : t;
    if (candidate >= best.cost) return;
    best.found = true;
    best.cost = candidate;
    // Paths are told from start to goal, so a meeting found by the goal wave has its sides swapped
    // and its direction turned round.
    if (goal_wave) {
        best.start_side = target;
        best.goal_side = node;
        best.direction = OppositeDirection(d);
    } else {
        best.start_side = node;
        best.goal_side = target;
        best.direction = d;
    }
}

void TakeWaiting(OPEN_LIST& list) {
    // Nodes put off at the list's last turn become its current ones, and the new nodes of this
    // wave are added behind them. Swapping keeps the storage of both vectors.
    list.current.swap(list.waiting);
    list.waiting.clear();
}

}  // namespace

// --- Lists, zones, hooks ---------------------------------------------------------------------------

OPEN_LIST::OPEN_LIST() {
    current.reserve(kOpenListGrowth);
    waiting.reserve(kOpenListGrowth);
}
// Push adds to what the list's next turn reads; PushNext sets a node aside until TakeWaiting moves
// it over.
void OPEN_LIST::Push(const SEARCH_NODE& node) { current.push_back(node); }
void OPEN_LIST::PushNext(const SEARCH_NODE& node) { waiting.push_back(node); }

ROUTE_PLANNER_HOOKS& GetRoutePlannerHooks() {
    static ROUTE_PLANNER_HOOKS hooks;
    return hooks;
}
void ResetRoutePlannerHooks() { GetRoutePlannerHooks() = ROUTE_PLANNER_HOOKS{}; }

void InstallRoutePlanner() {
    // Ties the cell queries to the planner: a reported change rebuilds the zones around it in
    // GameRoutePlanner, which ignores maps other than the one it describes.
    GetCellQueryHooks().rebuild_zones_around = [](MapGrid& map, int32_t row, int32_t column, int32_t rows,
                                                  int32_t columns) {
        GameRoutePlanner.RebuildZonesAround(row, column, rows, columns, map);
    };
}

// --- RoutePlanner -----------------------------------------------------------------------------------

RoutePlanner::RoutePlanner() = default;
RoutePlanner::~RoutePlanner() = default;

// Leaves a planner that describes no map, so Describes refuses searches until a build or load
// succeeds. With the generation at its reset value the next NextGeneration wipes the stamps and
// starts at 0.
void RoutePlanner::Free() {
    cells_.clear();
    cells_.shrink_to_fit();
    zones_.clear();
    zones_.shrink_to_fit();
    for (int c = 0; c < 2; ++c) {
        class_parts_[c].clear();
        class_parts_[c].shrink_to_fit();
        part_starts_[c].clear();
        part_starts_[c].shrink_to_fit();
    }
    rows_ = columns_ = zone_rows_ = zone_columns_ = 0;
    generation = kGenerationReset;
    map_ = nullptr;
    CellsMarked();
}

bool RoutePlanner::Allocate(int32_t rows, int32_t columns) {
    // Freed before the size is tested, so a refused size leaves an empty planner and not the old
    // one.
    Free();
    if (rows < 2 * kMapFrame + 2 || columns < 2 * kMapFrame + 2 || rows > kMaxGridSide || columns > kMaxGridSide) {
        Report("Route planner: grid of " + std::to_string(rows) + " x " + std::to_string(columns) +
               " cells refused");
        return false;
    }
    rows_ = rows;
    columns_ = columns;
    // Whole zones only: a side of 50 gives 8 zones, and cells 48 and 49 belong to none.
    // GetCellPart answers kPartNone for them.
    zone_rows_ = rows / kZoneSide;
    zone_columns_ = columns / kZoneSide;
    cells_.assign(size_t(rows) * columns, ROUTE_CELL{});
    zones_.resize(size_t(zone_rows_) * zone_columns_);
    // One start more than there are zones: zone z owns the parts from starts[z] up to starts[z +
    // 1], and the last entry is the total.
    for (int c = 0; c < 2; ++c) part_starts_[c].assign(zones_.size() + 1, 0);
    LinkPartLists();
    return true;
}

// The zones' part lists only point into class_parts_, so this must run after whatever reallocates
// or shifts those arrays; otherwise the lists would point at freed or wrong parts.
void RoutePlanner::LinkPartLists() {
    for (int c = 0; c < 2; ++c) {
        if (part_starts_[c].size() != zones_.size() + 1) part_starts_[c].assign(zones_.size() + 1, 0);
        ZONE_PART* parts = class_parts_[c].data();
        const uint32_t* starts = part_starts_[c].data();
        for (size_t z = 0; z < zones_.size(); ++z) {
            ZONE_PART_LIST& list = zones_[z].Parts(c == 1);
            list.data_ = parts + starts[z];
            list.size_ = starts[z + 1] - starts[z];
        }
    }
}

void RoutePlanner::StoreBuiltZones(const std::vector<BuiltZone>& built) {
    // When no part count changed, the new parts are copied over the old in place and the lists
    // stay valid. Otherwise both arrays are put together again, because one part more or less
    // shifts the start of each zone behind it.
    bool same = true;
    for (const BuiltZone& b : built)
        for (int c = 0; c < 2; ++c)
            if (b.count[c] != part_starts_[c][size_t(b.index) + 1] - part_starts_[c][size_t(b.index)]) same = false;
    if (same) {
        for (const BuiltZone& b : built)
            for (int c = 0; c < 2; ++c)
                std::copy(b.parts[c], b.parts[c] + b.count[c],
                          class_parts_[c].begin() + part_starts_[c][size_t(b.index)]);
        return;
    }
    for (int c = 0; c < 2; ++c) {
        std::vector<ZONE_PART> parts;
        parts.reserve(class_parts_[c].size() + built.size() * 2);
        std::vector<uint32_t> starts(zones_.size() + 1, 0);
        // A single walk merges old and new parts, so built must be in ascending zone index without
        // repeats. An entry out of order would be passed over, along with those after it. The row
        // by row loop in RebuildAround gives the right order.
        size_t k = 0;
        for (size_t z = 0; z < zones_.size(); ++z) {
            starts[z] = static_cast<uint32_t>(parts.size());
            if (k < built.size() && size_t(built[k].index) == z) {
                parts.insert(parts.end(), built[k].parts[c], built[k].parts[c] + built[k].count[c]);
                ++k;
            } else {
                parts.insert(parts.end(), class_parts_[c].begin() + part_starts_[c][z],
                             class_parts_[c].begin() + part_starts_[c][z + 1]);
            }
        }
        starts[zones_.size()] = static_cast<uint32_t>(parts.size());
        class_parts_[c].swap(parts);
        part_starts_[c].swap(starts);
    }
    LinkPartLists();
}

bool RoutePlanner::Describes(const MapGrid& map, const char* what) const {
    // The address counts as well as the size, so another map of equal size is refused too: its
    // zones may differ.
    if (map_ == &map && rows_ == map.grid_rows() && columns_ == map.grid_cols()) return true;
    Report(std::string("Route planner: ") + (what ? what : "search") + " on map " + std::to_string(map.map_number) +
           ", which the planner does not describe, refused");
    return false;
}

void RoutePlanner::BuildZoneWith(int32_t zone_row, int32_t zone_column, const MapGrid& map, bool plain,
                                 BuiltZone& built) {
    built.index = zone_row * zone_columns_ + zone_column;
    RouteZone& zone = Zone(zone_row, zone_column);
    // Dropped first because StoreClassParts only adds lists where a class needs them, and old ones
    // would otherwise stay.
    zone.links.reset();
    // Large before small: an empty large class writes whole part bytes and would wipe the small
    // nibbles if it came second.
    for (bool large : {true, false}) {
        ZONE_PART* parts = built.parts[large];
        const int count = plain ? BuildClassPlain(*this, zone, zone_row, zone_column, map, large, parts)
                                : BuildClassFast(zone, zone_row, zone_column, large, parts);
        built.count[large] = static_cast<uint8_t>(count);
    }
}

void RoutePlanner::BuildZone(int32_t zone_row, int32_t zone_column, const MapGrid& map) {
    if (!InZones(zone_row, zone_column)) return;
    // The window holds the zone and the eight neighbours its links are worked out from. The
    // neighbours' own links into this zone are not renewed here.
    LabelCache.Reset(*this, map, zone_row - 1, zone_column - 1, 3, 3);
    built_zones_.resize(1);
    BuildZoneWith(zone_row, zone_column, map, false, built_zones_[0]);
    StoreBuiltZones(built_zones_);
}

void RoutePlanner::BuildAllZones(const MapGrid& map, bool plain) {
    // A planner of another size, or one without zones, is laid out anew, which also resets its
    // generation.
    if (rows_ != map.grid_rows() || columns_ != map.grid_cols() || zones_.empty()) {
        if (!Allocate(map.grid_rows(), map.grid_cols())) return;
    }
    const uint32_t tick = GameTick();
    if (!plain) LabelCache.Reset(*this, map, 0, 0, zone_rows_, zone_columns_);
    BuiltZone built;
    // Zones come in index order, so parts are simply appended and each start is the running total:
    // part counts 2, 0, 3 give the starts 0, 2, 2, 5.
    for (int c = 0; c < 2; ++c) {
        class_parts_[c].clear();
        part_starts_[c].assign(zones_.size() + 1, 0);
    }
    for (int32_t zr = 0; zr < zone_rows_; ++zr)
        for (int32_t zc = 0; zc < zone_columns_; ++zc) {
            BuildZoneWith(zr, zc, map, plain, built);
            for (int c = 0; c < 2; ++c) {
                class_parts_[c].insert(class_parts_[c].end(), built.parts[c], built.parts[c] + built.count[c]);
                part_starts_[c][size_t(built.index) + 1] = static_cast<uint32_t>(class_parts_[c].size());
            }
            Zone(zr, zc).build_tick = tick;
        }
    LinkPartLists();
    // Set last, so that a map new to the planner is not described before its zones are complete.
    map_ = &map;
}

void RoutePlanner::BuildZones(const MapGrid& map) { BuildAllZones(map, false); }
void RoutePlanner::BuildZonesPlain(const MapGrid& map) { BuildAllZones(map, true); }

void RoutePlanner::RebuildZonesAround(int32_t row, int32_t column, int32_t height, int32_t width, const MapGrid& map) {
    RebuildAround(row, column, height, width, map, false);
}
void RoutePlanner::RebuildZonesAroundPlain(int32_t row, int32_t column, int32_t height, int32_t width,
                                           const MapGrid& map) {
    RebuildAround(row, column, height, width, map, true);
}

void RoutePlanner::RebuildAround(int32_t row, int32_t column, int32_t height, int32_t width, const MapGrid& map,
                                 bool plain) {
    // While the editor runs, changes leave the zones as they are, so the graph catches up only
    // with a later build.
    if (GetRoutePlannerHooks().editor_running()) return;
    // Changes on a map the planner does not describe leave its zones alone.
    if (map_ != &map || rows_ != map.grid_rows() || columns_ != map.grid_cols()) return;
    // The outermost zone row and column are left out only where they hold frame cells alone:
    // when the grid side is not a multiple of 6 the last zone holds the last interior cells.
    const int32_t last_row_zones = std::min(zone_rows_, (rows_ - kMapFrame - 1) / kZoneSide + 1);
    const int32_t last_column_zones = std::min(zone_columns_, (columns_ - kMapFrame - 1) / kZoneSide + 1);
    // The ends are exclusive. A change at row 20 with height 2 lies in zone row 3, so zone rows 2
    // to 6 are rebuilt as far as the limits allow. The neighbours must be included because their
    // links name parts of the changed zones by number, and the numbering may have changed.
    const int32_t first_row = std::max(row / kZoneSide - 1, 1);
    const int32_t end_row = std::min((row + height - 1) / kZoneSide + 4, last_row_zones);
    const int32_t first_column = std::max(column / kZoneSide - 1, 1);
    const int32_t end_column = std::min((column + width - 1) / kZoneSide + 4, last_column_zones);
    const uint32_t tick = GameTick();
    if (!plain)
        LabelCache.Reset(*this, map, first_row - 1, first_column - 1, end_row - first_row + 2,
                         end_column - first_column + 2);
    built_zones_.clear();
    for (int32_t zr = first_row; zr < end_row; ++zr)
        for (int32_t zc = first_column; zc < end_column; ++zc) {
            built_zones_.emplace_back();
            BuildZoneWith(zr, zc, map, plain, built_zones_.back());
            Zone(zr, zc).build_tick = tick;
        }
    StoreBuiltZones(built_zones_);
    // The zones just outside the rebuilt ones get the new tick too, although their parts and links
    // stay. end_row and end_column are the first ones not rebuilt, so here they are included.
    for (int32_t zr = std::max(first_row - 1, 0); zr <= std::min(end_row, zone_rows_ - 1); ++zr)
        for (int32_t zc = std::max(first_column - 1, 0); zc <= std::min(end_column, zone_columns_ - 1); ++zc)
            Zone(zr, zc).build_tick = tick;
}

void RoutePlanner::NextGeneration() {
    // Counts in twos because a search uses two stamps, g for the start wave and g + 1 for the
    // goal. After 4 comes 6, and whatever is stamped 4 or 5 then counts as unvisited.
    if (generation != kGenerationReset) generation = static_cast<uint16_t>(generation + 2);
    if (generation != kGenerationReset) {
        FreshCells = {this, generation};
        return;
    }
    // The counter has come round to its reset value. Stamps of the old run could equal those to
    // come, so they are wiped and counting starts again at 0.
    for (ROUTE_CELL& cell : cells_) {
        cell.stamp = kGenerationReset;
        cell.cost = 0;
    }
    for (std::vector<ZONE_PART>& parts : class_parts_)
        for (ZONE_PART& part : parts) {
            part.stamp = kGenerationReset;
            part.cost = 0;
        }
    generation = 0;
    FreshCells = {this, generation};
}

uint8_t GetCellPart(const RoutePlanner& planner, int32_t column, int32_t row, bool large) {
    if (!planner.InGrid(row, column)) return kPartNone;
    const int32_t zr = row / kZoneSide, zc = column / kZoneSide;
    if (!planner.InZones(zr, zc)) return kPartNone;
    // The high nibble is the large class, the low one the small class: 0x21 is large part 2 and
    // small part 1. Grid row 20, column 9 is entry 2 * 6 + 3 = 15 of zone (3, 1). Note that the
    // column comes first in the parameters.
    const uint8_t parts = planner.Zone(zr, zc).cell_parts[(row % kZoneSide) * kZoneSide + column % kZoneSide];
    const uint8_t nibble = large ? parts >> 4 : parts & 0x0F;
    return nibble == kPartNibbleNone ? kPartNone : nibble;
}

// --- Saved form ----------------------------------------------------------------------------------------

namespace {

void WritePart(const ZONE_PART& p, kl::ByteWriter& out) {
    // A part takes 14 bytes: stamp 2, cost 2, direction 1, parent 1 and links 8. ReadParts asks
    // for the same size, so the two change together.
    out.U16(p.stamp);
    out.U16(static_cast<uint16_t>(p.cost));
    out.U8(p.direction);
    out.U8(p.parent);
    for (uint8_t link : p.links) out.U8(link);
}

void WriteLists(const std::vector<ZONE_LINK>& lists, kl::ByteWriter& out) {
    out.U8(static_cast<uint8_t>(lists.size()));
    for (const ZONE_LINK& link : lists) {
        out.U8(static_cast<uint8_t>(link.cells.size()));
        for (const ZONE_CELL& c : link.cells) {
            out.U8(c.row);
            out.U8(c.column);
        }
    }
}

bool IsBorderCell(const ZONE_CELL& c) {
    // SeedZoneGoal adds these offsets to a zone's first cell without a further test, so a value
    // outside the rim must not get into a list.
    return c.row < kZoneSide && c.column < kZoneSide &&
           (c.row == 0 || c.row == kZoneSide - 1 || c.column == 0 || c.column == kZoneSide - 1);
}

// Reads one class's parts onto the end of `parts`; false for a bad count or direction.
bool ReadParts(std::vector<ZONE_PART>& parts, kl::ByteReader& in) {
    const uint8_t count = in.U8();
    // Tested before the array grows, so a bad count neither passes the part limit nor sends the
    // reader beyond its data.
    if (in.failed() || count > kMaxZoneParts || !in.Require(size_t(count) * 14)) return false;
    const size_t first = parts.size();
    parts.resize(first + count);
    for (size_t k = first; k < parts.size(); ++k) {
        ZONE_PART& p = parts[k];
        p.stamp = in.U16();
        p.cost = in.I16();
        p.direction = in.U8();
        p.parent = in.U8();
        for (uint8_t& link : p.links) link = in.U8();
        // The direction indexes SearchDirections when a path is walked back; the none value is the
        // one exception let through.
        if (p.direction >= kSearchDirectionCount && p.direction != kDirectionNone) return false;
        if (p.parent >= kMaxZoneParts) return false;
    }
    return in.ok();
}

bool ReadLists(std::vector<ZONE_LINK>& lists, size_t part_count, kl::ByteReader& in) {
    const uint8_t count = in.U8();
    // Either no lists at all or one for each part, since SeedZoneGoal picks the list by part
    // number.
    if (in.failed() || (count != 0 && count != part_count)) return false;
    lists.assign(count, ZONE_LINK{});
    for (ZONE_LINK& link : lists) {
        const uint8_t cells = in.U8();
        if (in.failed() || cells > kZoneBorderCellCount || !in.Require(size_t(cells) * 2)) return false;
        link.cells.resize(cells);
        for (ZONE_CELL& c : link.cells) {
            c.row = in.U8();
            c.column = in.U8();
            if (!IsBorderCell(c)) return false;
        }
    }
    return in.ok();
}

}  // namespace

void RoutePlanner::Save(kl::ByteWriter& out) const {
    // Order of the data: sides, generation, cells of 5 bytes, then for each zone its small and
    // large parts, a flag with the border lists if there are any, the build tick and the part
    // bytes. Load reads in this order. The search marks are written too, so stamps and generation
    // belong together.
    out.I32(rows_);
    out.I32(columns_);
    out.U16(generation);
    for (const ROUTE_CELL& cell : cells_) {
        out.U16(cell.stamp);
        out.U16(static_cast<uint16_t>(cell.cost));
        out.U8(cell.direction);
    }
    for (const RouteZone& zone : zones_) {
        for (bool large : {false, true}) {
            out.U8(static_cast<uint8_t>(zone.Parts(large).size()));
            for (const ZONE_PART& p : zone.Parts(large)) WritePart(p, out);
        }
        out.I32(zone.links ? 1 : 0);
        if (zone.links) {
            WriteLists(zone.links->small_lists, out);
            WriteLists(zone.links->large_lists, out);
        }
        out.I32(static_cast<int32_t>(zone.build_tick));
        out.Bytes(zone.cell_parts, kZoneCellCount);
    }
}

bool RoutePlanner::Load(kl::ByteReader& in, const MapGrid& map) {
    // Each refusal frees the planner, so a graph read halfway is not left behind.
    auto refuse = [&](const char* why) {
        Free();
        Report(std::string("Route planner: saved zone graph refused (") + why + ")");
        return false;
    };
    const int32_t rows = in.I32();
    const int32_t columns = in.I32();
    if (in.failed()) return refuse("short");
    if (map.IsEmpty() || rows != map.grid_rows() || columns != map.grid_cols()) return refuse("size differs from the map");
    // Allocate empties the part arrays and sets the starts to 0, which the appending below counts
    // on.
    if (!Allocate(rows, columns)) return refuse("size");
    const uint16_t stored_generation = in.U16();
    if (in.failed()) return refuse("short");
    // Searches run with even generations up to 0xFFFA; 0xFFFC waits for the reset.
    if ((stored_generation & 1) != 0 || stored_generation == 0xFFFE) return refuse("generation");
    // A stamp above the next goal stamp would pass for a visit in a later search.
    auto stamp_ok = [&](uint16_t stamp) {
        // With a stored generation of 6, stamps up to 7 pass, while 8 would be the start stamp of
        // the next search. The sum is an int, so it does not wrap.
        return stamp <= stored_generation + 1 || stamp == kGenerationReset || stamp == kPartStampBuilt;
    };
    if (!in.Require(cells_.size() * 5)) return refuse("short");
    for (ROUTE_CELL& cell : cells_) {
        cell.stamp = in.U16();
        cell.cost = in.I16();
        cell.direction = in.U8();
        if (cell.direction >= kSearchDirectionCount) return refuse("cell direction");
        if (!stamp_ok(cell.stamp) || cell.stamp == kPartStampBuilt) return refuse("cell stamp");
    }
    for (size_t z = 0; z < zones_.size(); ++z) {
        RouteZone& zone = zones_[z];
        size_t count[2];
        for (int c = 0; c < 2; ++c) {
            if (!ReadParts(class_parts_[c], in)) return refuse("zone parts");
            part_starts_[c][z + 1] = static_cast<uint32_t>(class_parts_[c].size());
            count[c] = part_starts_[c][z + 1] - part_starts_[c][z];
            for (size_t k = part_starts_[c][z]; k < part_starts_[c][z + 1]; ++k)
                if (!stamp_ok(class_parts_[c][k].stamp)) return refuse("part stamp");
        }
        const int32_t flag = in.I32();
        if (in.failed()) return refuse("short");
        if (flag != 0) {
            zone.links = std::make_unique<ZONE_LINK_SET>();
            if (!ReadLists(zone.links->small_lists, count[0], in) ||
                !ReadLists(zone.links->large_lists, count[1], in))
                return refuse("border lists");
        }
        zone.build_tick = in.U32();
        if (!in.Bytes(zone.cell_parts, kZoneCellCount)) return refuse("short");
        // A nibble must name a part just read for its class, because searches index the part list
        // with it.
        for (uint8_t cell : zone.cell_parts) {
            const uint8_t small = cell & 0x0F, large = cell >> 4;
            if ((small != kPartNibbleNone && small >= count[0]) || (large != kPartNibbleNone && large >= count[1]))
                return refuse("cell parts");
        }
    }
    // The part arrays have stopped growing, so pointers into them can be set now; the link check
    // below needs the list sizes.
    LinkPartLists();
    // Every link names a part of an existing neighbour.
    for (int32_t zr = 0; zr < zone_rows_; ++zr)
        for (int32_t zc = 0; zc < zone_columns_; ++zc)
            for (bool large : {false, true})
                for (const ZONE_PART& p : Zone(zr, zc).Parts(large))
                    for (int d = 0; d < kSearchDirectionCount; ++d) {
                        if (!p.links[d]) continue;
                        const int32_t nr = zr + SearchDirections[d].row, nc = zc + SearchDirections[d].column;
                        // Bits from the neighbour's part count up must be clear. With 3 parts
                        // there, 0b0101 >> 3 is 0 and passes, 0b1000 >> 3 is 1 and is refused.
                        if (!InZones(nr, nc) || (p.links[d] >> Zone(nr, nc).Parts(large).size()) != 0)
                            return refuse("zone links");
                    }
    generation = stored_generation;
    // Loaded cells may carry stamps of the loaded generation, so a search in it must not take them
    // for fresh.
    CellsMarked();
    map_ = &map;
    return true;
}

// --- Waves --------------------------------------------------------------------------------------------------

namespace {

// GetCellPassability with the plain cases inline: a cell another unit stands on or holds
// reserved still goes through GetCellPassability, which asks the simulation.
struct InlinePassability {
    static constexpr bool kPrefetch = true;
    static int Cell(const MapGrid& map, int32_t grid_column, int32_t unit, int32_t grid_row) {
        // InMap takes interior coordinates, so the frame is subtracted first. The parameters run
        // column, unit, row, as in GetCellPassability.
        if (!map.InMap(grid_row - kMapFrame, grid_column - kMapFrame)) return kPlaceRefused;
        const MAP_CELL& cell = map.GridCells()[size_t(grid_row) * map.grid_cols() + grid_column];
        // Unit 0 asks about the ground alone: the reserved and occupied flags are then passed
        // over.
        if (unit && (cell.flags & (kCellReserved | kCellOccupied)))
            return GetCellPassability(map, grid_column, unit, grid_row);
        if (!(cell.flags & kCellWalkable) || (cell.flags & kCellWater)) return kPlaceRefused;
        return kPlaceAllowed;
    }
};
struct PlainPassability {
    static constexpr bool kPrefetch = false;
    static int Cell(const MapGrid& map, int32_t grid_column, int32_t unit, int32_t grid_row) {
        return GetCellPassability(map, grid_column, unit, grid_row);
    }
};

// Asks for the map cells and search records around a node a few nodes ahead in the wave.
void PrefetchCells(const RoutePlanner& planner, const MapGrid& map, const SEARCH_NODE& node, bool large) {
    // A large step also reads the second row and column of its block, so the square around the
    // node reaches 2 cells down and right instead of 1. Nodes too near an edge are left out, which
    // costs only speed.
    const int32_t last = large ? 2 : 1;
    const int32_t c0 = node.column - 1;
    if (node.row < 1 || c0 < 0 || node.row + last >= planner.rows() || node.column + last >= planner.columns() ||
        node.row + last >= map.grid_rows() || node.column + last >= map.grid_cols())
        return;
    for (int32_t r = node.row - 1; r <= node.row + last; ++r) {
        const MAP_CELL* cells = map.GridCells() + size_t(r) * map.grid_cols() + c0;
        __builtin_prefetch(cells);
        __builtin_prefetch(cells + last + 1);
        const ROUTE_CELL* route = &planner.Cell(r, c0);
        __builtin_prefetch(route);
        __builtin_prefetch(route + last + 1, 1);
    }
}

template <class Passability>
int BlockPassabilityOf(const MapGrid& map, int32_t row, int32_t column, int32_t object, int32_t& blocked_row,
                       int32_t& blocked_column) {
    // One refused cell refuses the block and is reported, so that a resource scan can look at what
    // stands there. One must-move cell makes the whole block must-move.
    int answer = kPlaceAllowed;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            const int p = Passability::Cell(map, column + b, object, row + a);
            if (p == kPlaceRefused) {
                blocked_row = row + a;
                blocked_column = column + b;
                return kPlaceRefused;
            }
            if (p == kPlaceMustMove) answer = kPlaceMustMove;
        }
    return answer;
}

// One wave: the nodes of list step in eight directions and newly claimed cells go to other, which
// the caller expands next with the lists swapped. a is this wave's stamp, b that of the wave it
// may meet. An empty list answers kWaveExhausted. A meeting does not end the wave at once, because
// a later node may offer a cheaper one.
template <class Passability>
int ExpandCellWaveOf(RoutePlanner& planner, OPEN_LIST& list, OPEN_LIST& other, uint16_t a, uint16_t b,
                     ROUTE_MEETING& best, const MapGrid& map, int32_t object, RESOURCE_SCAN* scan, bool large) {
    TakeWaiting(other);
    best = ROUTE_MEETING{};
    if (list.current.empty()) return kWaveExhausted;
    constexpr bool kPrefetch = Passability::kPrefetch;
    constexpr size_t kCellsAhead = 8;
    const size_t count = list.current.size();
    if (kPrefetch)
        for (size_t i = 0; i < count && i < kCellsAhead; ++i) PrefetchCells(planner, map, list.current[i], large);
    for (size_t i = 0; i < list.current.size(); ++i) {
        if (kPrefetch && i + kCellsAhead < count) PrefetchCells(planner, map, list.current[i + kCellsAhead], large);
        const SEARCH_NODE node = list.current[i];
        // In a cell wave extra is a delay, not a part. A node entered with 3 is put back with 2, 1
        // and 0 at its list's turns before it steps out, which gives a free way round time to
        // claim the cells behind it first.
        if (node.extra > 0) {
            list.PushNext({node.row, node.column, static_cast<uint8_t>(node.extra - 1)});
            continue;
        }
        if (!planner.InGrid(node.row, node.column)) continue;
        const int32_t cost = planner.Cell(node.row, node.column).cost;
        for (int d = 0; d < kSearchDirectionCount; ++d) {
            const int32_t r = node.row + SearchDirections[d].row, c = node.column + SearchDirections[d].column;
            if (!planner.InGrid(r, c)) continue;
            int32_t blocked_row = r, blocked_column = c;
            const int pass = large ? BlockPassabilityOf<Passability>(map, r, c, object, blocked_row, blocked_column)
                                   : Passability::Cell(map, c, object, r);
            if (pass == kPlaceRefused) {
                // A refused cell may hold a tree, stone or deposit, so the scan gets to see it.
                // When the scan answers true it has all it wants and the wave ends.
                if (scan && planner.InGrid(blocked_row, blocked_column) &&
                    ScanCellForResource(blocked_column, blocked_row, *scan, planner, map, a))
                    return kRouteFound;
                continue;
            }
            const int16_t t = AddCost(cost, SearchDirections[d].cost);
            ROUTE_CELL& to = planner.Cell(r, c);
            const SEARCH_NODE target{static_cast<int16_t>(r), static_cast<int16_t>(c), 0};
            // Neither wave of this generation holds the cell; whatever an older search left in it
            // is overwritten.
            if (to.stamp != a && to.stamp != b) {
                to.stamp = a;
                to.cost = t;
                to.direction = static_cast<uint8_t>(d);
                other.Push({target.row, target.column, static_cast<uint8_t>(pass == kPlaceMustMove ? 3 : 0)});
            } else if (to.stamp == b) {
                RecordMeeting(best, a, b, {node.row, node.column, 0}, target, to.cost, t, d);
            } else if (to.cost > t) {
                // Only the record changes and the cell is not queued again. If it was claimed in
                // this same wave it still waits in other, and its lower cost is read when its turn
                // comes.
                to.cost = t;
                to.direction = static_cast<uint8_t>(d);
            }
        }
    }
    return best.found ? kRouteFound : kWaveGoesOn;
}

// The cell wave for searches without a resource scan. Nodes whose neighbourhood lies wholly in
// the map interior take a quick path: the eight steps written out with flat offsets instead of
// bound checks, and a neighbour the wave already holds at no higher cost passed over before its
// map cell is read (nothing would change: the passability queries only ask). Everything else
// as ExpandCellWaveOf.
template <bool kLarge>
int ExpandCellWaveQuickOf(RoutePlanner& planner, OPEN_LIST& list, OPEN_LIST& other, uint16_t a, uint16_t b,
                          ROUTE_MEETING& best, const MapGrid& map, int32_t object) {
    TakeWaiting(other);
    best = ROUTE_MEETING{};
    if (list.current.empty()) return kWaveExhausted;
    const int32_t columns = planner.columns();
    constexpr int32_t kLast = kLarge ? 2 : 1;
    // Nodes with rows row_lo..row_hi and columns column_lo..column_hi have every cell they read
    // (up to the block's far corner) inside the interior and the planner's grid.
    const int32_t row_lo = kMapFrame + 1, column_lo = kMapFrame + 1;
    // Leaves room for the step and the far side of the block: a large unit on row_hi steps to
    // row_hi + 1 and its block ends on row_hi + 2, the last row inside.
    const int32_t row_hi = std::min(kMapFrame + map.rows(), planner.rows()) - 1 - kLast;
    const int32_t column_hi = std::min(kMapFrame + map.cols(), columns) - 1 - kLast;
    // One flat offset serves both grids only when their rows are equally long. Otherwise row_span
    // is 0 and each node takes the checked path.
    const bool same_width = map.grid_cols() == columns;
    // Quick nodes: row - row_lo below row_span and column - column_lo below column_span.
    const uint32_t row_span = same_width && row_hi >= row_lo ? uint32_t(row_hi - row_lo + 1) : 0;
    // The spans are compared unsigned: a row above row_lo gives a huge number, so a single
    // comparison tests both ends.
    const uint32_t column_span = column_hi >= column_lo ? uint32_t(column_hi - column_lo + 1) : 0;
    const MAP_CELL* grid = map.GridCells();
    ROUTE_CELL* cells = &planner.Cell(0, 0);
    auto cell_pass = [&](const MAP_CELL& cell, int32_t r, int32_t c) __attribute__((always_inline)) {
        const uint8_t flags = cell.flags;
        if (object && (flags & (kCellReserved | kCellOccupied))) return GetCellPassability(map, c, object, r);
        return ((flags & kCellWalkable) && !(flags & kCellWater)) ? kPlaceAllowed : kPlaceRefused;
    };
    constexpr size_t kCellsAhead = 8;
    const size_t count = list.current.size();
    for (size_t i = 0; i < count && i < kCellsAhead; ++i) PrefetchCells(planner, map, list.current[i], kLarge);
    // The new nodes go straight into room made ahead (eight a node at least), cut back at the end.
    std::vector<SEARCH_NODE>& out = other.current;
    // other already holds the nodes TakeWaiting brought over, so writing starts behind them.
    size_t pushed = out.size(), room = pushed;
    SEARCH_NODE* pushes = out.data();
    // What a step onto a cell the wave may enter does: claim it, meet the other wave, or lower it.
    auto take = [&](ROUTE_CELL& to, const SEARCH_NODE& node, int32_t r, int32_t c, int16_t t, int d,
                    int pass) __attribute__((always_inline)) {
        if (to.stamp != a && to.stamp != b) {
            to.stamp = a;
            to.cost = t;
            to.direction = static_cast<uint8_t>(d);
            pushes[pushed++] = {static_cast<int16_t>(r), static_cast<int16_t>(c),
                                static_cast<uint8_t>(pass == kPlaceMustMove ? 3 : 0)};
        } else if (to.stamp == b) {
            RecordMeeting(best, a, b, {node.row, node.column, 0}, {static_cast<int16_t>(r), static_cast<int16_t>(c), 0},
                          to.cost, t, d);
        } else if (to.cost > t) {
            to.cost = t;
            to.direction = static_cast<uint8_t>(d);
        }
    };
    for (size_t i = 0; i < count; ++i) {
        if (i + kCellsAhead < count) PrefetchCells(planner, map, list.current[i + kCellsAhead], kLarge);
        const SEARCH_NODE node = list.current[i];
        if (node.extra > 0) {
            list.PushNext({node.row, node.column, static_cast<uint8_t>(node.extra - 1)});
            continue;
        }
        if (!planner.InGrid(node.row, node.column)) continue;
        // A node adds at most eight others, so one test a node is enough. Resizing may move the
        // storage, so the pointer has to be taken again before the next write.
        if (room - pushed < kSearchDirectionCount) {
            room = pushed + kSearchDirectionCount + (count - i);
            out.resize(room);
            pushes = out.data();
        }
        const int32_t here = node.row * columns + node.column;
        const int32_t cost = cells[here].cost;
        const bool quick =
            uint32_t(node.row - row_lo) < row_span && uint32_t(node.column - column_lo) < column_span;
        if (!quick) {
            for (int d = 0; d < kSearchDirectionCount; ++d) {
                const int32_t r = node.row + SearchDirections[d].row, c = node.column + SearchDirections[d].column;
                if (!planner.InGrid(r, c)) continue;
                int32_t blocked_row = r, blocked_column = c;
                const int pass = kLarge
                                     ? BlockPassabilityOf<InlinePassability>(map, r, c, object, blocked_row, blocked_column)
                                     : InlinePassability::Cell(map, c, object, r);
                if (pass == kPlaceRefused) continue;
                take(planner.Cell(r, c), node, r, c, AddCost(cost, SearchDirections[d].cost), d, pass);
            }
            continue;
        }
        // Only two different costs can leave a node, so both are worked out once.
        const int16_t straight = AddCost(cost, 2), diagonal = AddCost(cost, 3);
        // The three rows around the node, so that each step is a fixed distance from one.
        ROUTE_CELL* const record_rows[3] = {cells + here - columns, cells + here, cells + here + columns};
        const MAP_CELL* const map_rows[3] = {grid + here - columns, grid + here, grid + here + columns};
        auto step = [&](auto direction) __attribute__((always_inline)) {
            constexpr int d = decltype(direction)::value;
            // Row and column of SearchDirections[d] as constants, up for 0, 4, 5 and down for 1,
            // 6, 7. They must agree with the table, since paths are walked back by the table.
            constexpr int32_t dr = d == 0 || d == 4 || d == 5 ? -1 : d == 1 || d == 6 || d == 7 ? 1 : 0;
            constexpr int32_t dc = d == 2 || d == 4 || d == 6 ? -1 : d == 3 || d == 5 || d == 7 ? 1 : 0;
            const int16_t t = d < 4 ? straight : diagonal;
            ROUTE_CELL& to = record_rows[dr + 1][dc];
            if (to.stamp == a && to.cost <= t) return;
            const int32_t r = node.row + dr, c = node.column + dc;
            const MAP_CELL* const at = map_rows[dr + 1] + dc;
            int pass;
            if (kLarge) {
                pass = kPlaceAllowed;
                // k runs through the block as (0, 0), (0, 1), (1, 0), (1, 1). A must-move answer
                // stays unless a later refusal replaces it, which gives the same result as
                // BlockPassabilityOf.
                for (int k = 0; k < 4 && pass != kPlaceRefused; ++k) {
                    const int32_t ka = k >> 1, kb = k & 1;
                    const int p = cell_pass(at[ka * columns + kb], r + ka, c + kb);
                    if (p != kPlaceAllowed) pass = p;
                }
            } else {
                pass = cell_pass(*at, r, c);
            }
            if (pass == kPlaceRefused) return;
            take(to, node, r, c, t, d, pass);
        };
        EachDirection(step);
    }
    // Cuts off the unused room; otherwise blank nodes would be expanded in the next wave.
    out.resize(pushed);
    return best.found ? kRouteFound : kWaveGoesOn;
}

int ExpandCellWaveQuick(RoutePlanner& planner, OPEN_LIST& list, OPEN_LIST& other, uint16_t a, uint16_t b,
                        ROUTE_MEETING& best, const MapGrid& map, int32_t object, bool large) {
    return large ? ExpandCellWaveQuickOf<true>(planner, list, other, a, b, best, map, object)
                 : ExpandCellWaveQuickOf<false>(planner, list, other, a, b, best, map, object);
}

// One step of a zone wave onto a neighbour part: claimed for wave a, a meeting with wave b, or
// a cheaper way to a part a already holds.
[[gnu::always_inline]] inline void VisitZonePart(ZONE_PART& to, const SEARCH_NODE& target, const SEARCH_NODE& node,
                                                 int d, int16_t t, uint16_t a, uint16_t b, OPEN_LIST& other,
                                                 ROUTE_MEETING& best) {
    // A part with the other wave's stamp but cost -1 counts as unclaimed and is taken over instead
    // of met. The parent part is stored with the direction, because the zone stepped from may have
    // several parts.
    if ((to.stamp != a && to.stamp != b) || (to.stamp == b && to.cost == -1)) {
        to.stamp = a;
        to.cost = t;
        to.direction = static_cast<uint8_t>(d);
        to.parent = node.extra;
        other.Push(target);
    } else if (to.stamp == b) {
        RecordMeeting(best, a, b, node, target, to.cost, t, d);
    } else if (to.cost > t) {
        to.cost = t;
        to.direction = static_cast<uint8_t>(d);
        to.parent = node.extra;
    }
}

// The plain zone wave.
int ExpandZoneWavePlain(RoutePlanner& planner, OPEN_LIST& list, OPEN_LIST& other, uint16_t a, uint16_t b,
                        ROUTE_MEETING& best, bool large) {
    TakeWaiting(other);
    best = ROUTE_MEETING{};
    if (list.current.empty()) return kWaveExhausted;
    for (size_t i = 0; i < list.current.size(); ++i) {
        const SEARCH_NODE node = list.current[i];
        if (!planner.InZones(node.row, node.column)) continue;
        const ZONE_PART_LIST& parts = planner.Zone(node.row, node.column).Parts(large);
        if (node.extra >= parts.size()) continue;
        const ZONE_PART from = parts[node.extra];
        for (int d = 0; d < kSearchDirectionCount; ++d) {
            const int32_t zr = node.row + SearchDirections[d].row, zc = node.column + SearchDirections[d].column;
            if (!from.links[d] || !planner.InZones(zr, zc)) continue;
            ZONE_PART_LIST& next = planner.Zone(zr, zc).Parts(large);
            for (int bit = 0; bit < 8; ++bit) {
                if (!(from.links[d] & (1u << bit)) || bit >= static_cast<int>(next.size())) continue;
                const int16_t t = AddCost(from.cost, SearchDirections[d].cost);
                VisitZonePart(next[bit], {static_cast<int16_t>(zr), static_cast<int16_t>(zc), static_cast<uint8_t>(bit)},
                              node, d, t, a, b, other, best);
            }
        }
    }
    return best.found ? kRouteFound : kWaveGoesOn;
}


// The zone wave on the part arrays, the parts of the nodes a few places ahead asked for early
// (the wave walks its node list in order): the same visits in the same order as the plain wave,
// the eight directions written out.
int ExpandZoneWaveFlat(RoutePlanner& planner, OPEN_LIST& list, OPEN_LIST& other, uint16_t a, uint16_t b,
                       ROUTE_MEETING& best, bool large) {
    TakeWaiting(other);
    best = ROUTE_MEETING{};
    if (list.current.empty()) return kWaveExhausted;
    const int32_t zone_rows = planner.zone_rows(), zone_columns = planner.zone_columns();
    ZONE_PART* const parts = planner.ClassParts(large);
    const uint32_t* const starts = planner.PartStarts(large);
    // Inner nodes (rows 1..zone_rows - 2, columns 1..zone_columns - 2) have all eight neighbours.
    const uint32_t inner_rows = zone_rows > 2 ? uint32_t(zone_rows - 2) : 0;
    const uint32_t inner_columns = zone_columns > 2 ? uint32_t(zone_columns - 2) : 0;
    // The parts of the three zone rows around a node, each row's parts lying together.
    auto prefetch = [&](const SEARCH_NODE& node) {
        if (node.row < 1 || node.column < 1 || node.row + 1 >= zone_rows || node.column + 1 >= zone_columns) return;
        const int32_t here = node.row * zone_columns + node.column;
        for (int32_t z = here - zone_columns; z <= here + zone_columns; z += zone_columns) {
            // Parts are stored zone by zone, so those of zones z - 1, z and z + 1 lie between
            // starts[z - 1] and starts[z + 2]. The first and last of them are asked for.
            const uint32_t p0 = starts[z - 1], p1 = starts[z + 2];
            if (p1 == p0) continue;
            __builtin_prefetch(parts + p0, 1);
            __builtin_prefetch(parts + p1 - 1, 1);
        }
    };
    constexpr size_t kAhead = 4;
    const size_t count = list.current.size();
    for (size_t i = 0; i < count && i < kAhead; ++i) prefetch(list.current[i]);
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) prefetch(list.current[i + kAhead]);
        const SEARCH_NODE node = list.current[i];
        if (!planner.InZones(node.row, node.column)) continue;
        const int32_t here = node.row * zone_columns + node.column;
        const uint32_t own = starts[here];
        if (node.extra >= starts[here + 1] - own) continue;
        // The node's part is in another zone than every part it reaches: nothing below changes it.
        const ZONE_PART& from = parts[own + node.extra];
        uint64_t all_links;
        static_assert(sizeof(from.links) == sizeof(all_links));
        // The eight link bytes in one word. Direction d is taken out by shifting 8 * d bits, which
        // relies on little-endian byte order. A direction without links is then dropped before the
        // neighbour is looked up.
        std::memcpy(&all_links, from.links, sizeof(all_links));
        const bool inner = uint32_t(node.row - 1) < inner_rows && uint32_t(node.column - 1) < inner_columns;
        const int16_t straight = AddCost(from.cost, 2), diagonal = AddCost(from.cost, 3);
        // Where the parts of the three zone rows around the node start.
        const uint32_t* const start_rows[3] = {starts + here - zone_columns, starts + here,
                                               starts + here + zone_columns};
        auto step = [&](auto direction) __attribute__((always_inline)) {
            constexpr int d = decltype(direction)::value;
            constexpr int32_t dr = d == 0 || d == 4 || d == 5 ? -1 : d == 1 || d == 6 || d == 7 ? 1 : 0;
            constexpr int32_t dc = d == 2 || d == 4 || d == 6 ? -1 : d == 3 || d == 5 || d == 7 ? 1 : 0;
            const uint32_t links = uint32_t(all_links >> (8 * d)) & 0xFFu;
            if (!links) return;
            // Only nodes on the rim of the zone grid need the test. It must come before the starts
            // are read, as they exist only for zones inside.
            if (!inner && !planner.InZones(node.row + dr, node.column + dc)) return;
            const uint32_t* const there = start_rows[dr + 1] + dc;
            const uint32_t first = there[0], next_count = there[1] - first;
            // Drops bits for parts the neighbour does not have: 3 parts give 0b111. From 8 parts
            // up the whole byte counts.
            const uint32_t present = next_count >= 8 ? 0xFFu : (1u << next_count) - 1;
            const int16_t t = d < 4 ? straight : diagonal;
            auto visit = [&](int bit) __attribute__((always_inline)) {
                ZONE_PART& to = parts[first + uint32_t(bit)];
                // Already held by this wave at no higher cost: nothing changes.
                if (to.stamp == a && to.cost <= t) return;
                VisitZonePart(to, {static_cast<int16_t>(node.row + dr), static_cast<int16_t>(node.column + dc),
                                   static_cast<uint8_t>(bit)},
                              node, d, t, a, b, other, best);
            };
            uint32_t m = links & present;
            // m & (m - 1) is 0 when at most one bit is set. With more, the bits are taken from the
            // lowest up, which is the order of the plain wave.
            if (!(m & (m - 1))) {
                if (m) visit(__builtin_ctz(m));
                return;
            }
            for (; m; m &= m - 1) visit(__builtin_ctz(m));
        };
        EachDirection(step);
    }
    return best.found ? kRouteFound : kWaveGoesOn;
}

}  // namespace

int ExpandCellWave(RoutePlanner& planner, OPEN_LIST& list, OPEN_LIST& other, uint16_t a, uint16_t b,
                   ROUTE_MEETING& best, const MapGrid& map, int32_t object, RESOURCE_SCAN* scan, bool large) {
    if (planner.plain_searches)
        return ExpandCellWaveOf<PlainPassability>(planner, list, other, a, b, best, map, object, scan, large);
    // A scan has to be shown the refused cells, which the quick form passes over, so it takes the
    // general form.
    if (scan) return ExpandCellWaveOf<InlinePassability>(planner, list, other, a, b, best, map, object, scan, large);
    return ExpandCellWaveQuick(planner, list, other, a, b, best, map, object, large);
}

int ExpandZoneWave(RoutePlanner& planner, OPEN_LIST& list, OPEN_LIST& other, uint16_t a, uint16_t b,
                   ROUTE_MEETING& best, bool large) {
    if (planner.plain_searches) return ExpandZoneWavePlain(planner, list, other, a, b, best, large);
    return ExpandZoneWaveFlat(planner, list, other, a, b, best, large);
}

// --- Extraction -------------------------------------------------------------------------------------------------

namespace {

// The reached node nearest the target for an extraction that found no route: ring by ring
// around the target (the cells CollectRingCells lists), the first ring holding a reached node
// gives the node of least distance plus a fifth of its cost, the first in ring order on a tie.
bool NearestReachedPlain(RoutePlanner& planner, bool zone_mode, bool large, int32_t target_row,
                         int32_t target_column, SEARCH_NODE& best_node) {
    // Only the start wave's stamp counts. Nodes held by the goal wave carry g + 1, and their
    // directions do not lead back to the start.
    const uint16_t g = planner.generation;
    const int32_t centre_row = zone_mode ? target_row / kZoneSide : target_row;
    const int32_t centre_column = zone_mode ? target_column / kZoneSide : target_column;
    const int32_t row_bound = zone_mode ? planner.zone_rows() : planner.rows();
    const int32_t column_bound = zone_mode ? planner.zone_columns() : planner.columns();
    const int32_t rings = zone_mode ? kZoneRings : kCellRings;
    bool found = false;
    int32_t best_rating = 0;
    // The first ring with a reached node ends the search, so a node further out is not considered
    // even if its rating would be lower.
    for (int32_t radius = 0; radius < rings && !found; ++radius) {
        CollectRingCells(centre_row, radius, centre_column, radius, row_bound, column_bound);
        // GetEuclidDistance is given only the cell; the point to measure from is set here.
        DistanceReference.row1 = centre_row;
        DistanceReference.column1 = centre_column;
        for (int32_t i = 0; i < SharedCells.count; ++i) {
            const SHARED_CELL cell = SharedCells.cells[i];
            auto rate = [&](int32_t cost, uint8_t part) {
                // Whole division: cost 14 adds 2, just as cost 10 does. The cost makes a node that
                // is cheaper to get to win over one only slightly nearer.
                const int32_t rating = GetEuclidDistance(cell.row, cell.column) + cost / 5;
                if (!found || rating < best_rating) {
                    found = true;
                    best_rating = rating;
                    best_node = {static_cast<int16_t>(cell.row), static_cast<int16_t>(cell.column), part};
                }
            };
            if (zone_mode) {
                const ZONE_PART_LIST& parts = planner.Zone(cell.row, cell.column).Parts(large);
                for (size_t p = 0; p < parts.size(); ++p)
                    if (parts[p].stamp == g && parts[p].cost >= 0) rate(parts[p].cost, static_cast<uint8_t>(p));
            } else if (planner.InGrid(cell.row, cell.column)) {
                const ROUTE_CELL& rc = planner.Cell(cell.row, cell.column);
                if (rc.stamp == g) rate(rc.cost, 0);
            }
        }
    }
    return found;
}

// NearestReachedPlain without the shared list: the same rings walked in the same order, the
// stamp read before anything else. The shared list and the distance reference are left as the
// plain form leaves them, the last ring listed.
bool NearestReachedFast(RoutePlanner& planner, bool zone_mode, bool large, int32_t target_row,
                        int32_t target_column, const CellBox* reach, SEARCH_NODE& best_node) {
    const uint16_t g = planner.generation;
    const int32_t centre_row = zone_mode ? target_row / kZoneSide : target_row;
    const int32_t centre_column = zone_mode ? target_column / kZoneSide : target_column;
    const int32_t row_bound = zone_mode ? planner.zone_rows() : planner.rows();
    const int32_t column_bound = zone_mode ? planner.zone_columns() : planner.columns();
    const int32_t rings = zone_mode ? kZoneRings : kCellRings;
    // Only the cells of the box can hold a reached node; the others are passed over unread.
    // A ring the shared list would cut short is walked whole.
    CellBox box{0, 0, row_bound - 1, column_bound - 1};
    // A ring has at most two full columns and two full rows, 440 cells on a grid of 100 x 120. The
    // box is used only where the shared list has room for that, so that no cut-off point depends
    // on the skipped cells.
    if (reach && !zone_mode && 2 * (int64_t{row_bound} + column_bound) <= kSharedCellCapacity) box = *reach;
    DistanceReference.row1 = centre_row;
    DistanceReference.column1 = centre_column;
    bool found = false;
    int32_t best_rating = 0;
    int32_t radius = 0;
    for (; radius < rings && !found; ++radius) {
        // The ring as ListRing lists it (clipped to the bounds, a side outside left out), with
        // the shared list's room as its limit.
        const int32_t r0 = centre_row - radius, r1 = centre_row + radius;
        const int32_t c0 = centre_column - radius, c1 = centre_column + radius;
        const int32_t lo_r = std::max(r0, 0), hi_r = std::min(r1, row_bound - 1);
        const int32_t lo_c = std::max(c0, 0), hi_c = std::min(c1, column_bound - 1);
        if (lo_r > hi_r || lo_c > hi_c) continue;
        // A side is walked only if it lies inside the bounds. A ring of radius 2 wholly inside has
        // two columns of 5 and two rows of 3 cells, 16 in all.
        const bool top = r0 >= 0, bottom = r1 < row_bound, left = c0 >= 0, right = c1 < column_bound;
        // Skipped cells use up room as well, so a ring longer than the shared list stops where the
        // plain form would.
        int32_t room = kSharedCellCapacity;
        auto visit = [&](int32_t row, int32_t column) {
            if (room <= 0) return;
            --room;
            auto rate = [&](int32_t cost, uint8_t part) {
                const int32_t rating = GetEuclidDistance(row, column) + cost / 5;
                if (!found || rating < best_rating) {
                    found = true;
                    best_rating = rating;
                    best_node = {static_cast<int16_t>(row), static_cast<int16_t>(column), part};
                }
            };
            if (zone_mode) {
                const ZONE_PART_LIST& parts = planner.Zone(row, column).Parts(large);
                for (size_t p = 0; p < parts.size(); ++p)
                    if (parts[p].stamp == g && parts[p].cost >= 0) rate(parts[p].cost, static_cast<uint8_t>(p));
            } else if (planner.InGrid(row, column)) {
                const ROUTE_CELL& rc = planner.Cell(row, column);
                if (rc.stamp == g) rate(rc.cost, 0);
            }
        };
        // The corners belong to the columns, so the rows start one cell in wherever a column is
        // listed. At radius 0 left and right are the same column and it is visited once.
        const bool left_listed = left;
        const bool right_listed = right && (hi_c > lo_c || !left);
        // A column of the ring, then a row: the part inside the box, skipping the room of the rest.
        auto column_side = [&](int32_t c) {
            const int32_t length = hi_r - lo_r + 1;
            if (c < box.column0 || c > box.column1) {
                room -= length;
                return;
            }
            const int32_t a = std::max(lo_r, box.row0), b = std::min(hi_r, box.row1);
            room -= std::max(0, a - lo_r);
            for (int32_t r = a; r <= b; ++r) visit(r, c);
            room -= std::max(0, hi_r - std::max(b, a - 1));
        };
        auto row_side = [&](int32_t r, int32_t from, int32_t to) {
            if (from > to) return;
            const int32_t length = to - from + 1;
            if (r < box.row0 || r > box.row1) {
                room -= length;
                return;
            }
            const int32_t a = std::max(from, box.column0), b = std::min(to, box.column1);
            room -= std::max(0, a - from);
            for (int32_t c = a; c <= b; ++c) visit(r, c);
            room -= std::max(0, to - std::max(b, a - 1));
        };
        if (left_listed) column_side(lo_c);
        if (right_listed) column_side(hi_c);
        const int32_t from = lo_c + (left_listed ? 1 : 0), to = hi_c - (right_listed ? 1 : 0);
        if (top) row_side(lo_r, from, to);
        if (bottom && (hi_r > lo_r || !top)) row_side(hi_r, from, to);
    }
    // radius is one past the last ring walked, hence the - 1.
    if (radius > 0) CollectRingCells(centre_row, radius - 1, centre_column, radius - 1, row_bound, column_bound);
    return found;
}

}  // namespace

namespace {

// ExtractRoutePath; `reach`, when given, holds every cell the search reached.
void ExtractRoutePathWithin(RoutePlanner& planner, int32_t& end_row, int32_t& end_column, bool large, bool zone_mode,
                            int status, int32_t target_row, int32_t target_column, ROUTE_SEARCH_STATE& route,
                            const ROUTE_MEETING& meeting, const CellBox* reach) {
    // The end is set to the start first, so a return before any path is complete reports no
    // movement.
    const int32_t start_row = zone_mode ? route.current_zone_row : planner.search_start_row;
    const int32_t start_column = zone_mode ? route.current_zone_column : planner.search_start_column;
    end_row = start_row;
    end_column = start_column;
    if (status == kRouteFound && meeting.found) {
        // The start half is collected from the meeting backwards and then reversed. The crossing
        // step follows, and after it the goal half, which comes in the right order because it is
        // walked from the meeting towards the goal.
        if (!AppendBackSteps(planner, meeting.start_side, zone_mode, large, route)) return;
        route.ReversePath(zone_mode);
        const SEARCH_DIRECTION& m = SearchDirections[meeting.direction & 7];
        SEARCH_NODE node = meeting.goal_side;
        if (!route.AppendStep(zone_mode, MakePathStep(m.row, m.column, zone_mode ? node.extra : 0))) {
            // If a step of the goal half cannot be added, the start wave's side of the meeting is
            // reported as the end.
            end_row = meeting.start_side.row;
            end_column = meeting.start_side.column;
            return;
        }
        for (;;) {
            const NodeRecord rec = RecordOf(planner, node, zone_mode, large);
            if (!rec.cost || *rec.cost < 1 || *rec.direction >= kSearchDirectionCount) break;
            const SEARCH_DIRECTION& d = SearchDirections[*rec.direction];
            // The goal wave's directions lead away from the goal, so the path takes them negated:
            // a stored (0, 1) becomes the step (0, -1).
            SEARCH_NODE into{static_cast<int16_t>(node.row - d.row), static_cast<int16_t>(node.column - d.column),
                             static_cast<uint8_t>(zone_mode ? *rec.parent : 0)};
            if (!route.AppendStep(zone_mode, MakePathStep(-d.row, -d.column, into.extra))) {
                end_row = meeting.start_side.row;
                end_column = meeting.start_side.column;
                return;
            }
            node = into;
        }
        end_row = node.row;
        end_column = node.column;
        return;
    }

    // Not found: the reached node nearest the target, in rings around it.
    SEARCH_NODE best_node;
    const bool found = planner.plain_searches
                           ? NearestReachedPlain(planner, zone_mode, large, target_row, target_column, best_node)
                           : NearestReachedFast(planner, zone_mode, large, target_row, target_column, reach, best_node);
    // Nothing reached within the rings: no steps are added and the end stays at the start.
    if (!found) return;
    if (!AppendBackSteps(planner, best_node, zone_mode, large, route)) return;
    route.ReversePath(zone_mode);
    end_row = best_node.row;
    end_column = best_node.column;
}

}  // namespace

void ExtractRoutePath(RoutePlanner& planner, int32_t& end_row, int32_t& end_column, bool large, bool zone_mode,
                      int status, int32_t target_row, int32_t target_column, ROUTE_SEARCH_STATE& route,
                      const ROUTE_MEETING& meeting) {
    ExtractRoutePathWithin(planner, end_row, end_column, large, zone_mode, status, target_row, target_column, route,
                           meeting, nullptr);
}

// --- Seeding ----------------------------------------------------------------------------------------------------

bool SeedTargetContour(RoutePlanner& planner, const ROUTE_TARGET& target, int32_t range, DistanceMetric metric,
                       bool large, bool zone_mode, int16_t cost, uint16_t stamp, const MapGrid& map, OPEN_LIST* list) {
    // Answers true when the start wave already holds a part on the contour, so that no search is
    // needed. False is the normal outcome, and also the answer without a metric or for a map the
    // planner does not describe, when nothing is seeded.
    if (!GoodMetric(metric) || planner.described_map() != &map) return false;
    if (!zone_mode) CellsMarked();
    // A 2 x 2 unit is placed by its top left cell, so it already touches the target from one row
    // above or one column to the left. Target rows 10..12 are therefore taken as 9..12.
    const int32_t row1 = large ? target.row1 - 1 : target.row1;
    const int32_t column1 = large ? target.column1 - 1 : target.column1;
    CollectRangeContour(column1, row1, target.row2, target.column2, range, metric);
    const uint16_t g = planner.generation;
    for (int32_t i = 0; i < SharedCells.count; ++i) {
        const SHARED_CELL cell = SharedCells.cells[i];
        if (!planner.InGrid(cell.row, cell.column)) continue;
        if (zone_mode) {
            const uint8_t part = GetCellPart(planner, cell.column, cell.row, large);
            if (part == kPartNone) continue;
            const int32_t zr = cell.row / kZoneSide, zc = cell.column / kZoneSide;
            ZONE_PART& p = planner.Zone(zr, zc).Parts(large)[part];
            // Several contour cells may lie in one part, which is seeded and queued only once.
            if (p.stamp == stamp) continue;
            // The start part itself lies on the contour. This is noticed only if the start was
            // stamped before the call, as SearchZoneRoute does.
            if (p.stamp == g) {
                if (p.cost < 0) continue;
                return true;
            }
            p.stamp = stamp;
            p.cost = cost;
            if (list) list->Push({static_cast<int16_t>(zr), static_cast<int16_t>(zc), part});
        } else {
            const MAP_CELL& mc = map.GridCells()[size_t(cell.row) * map.grid_cols() + cell.column];
            if (!(mc.flags & kCellWalkable) || (mc.flags & kCellWater)) continue;
            ROUTE_CELL& rc = planner.Cell(cell.row, cell.column);
            rc.stamp = stamp;
            rc.cost = cost;
            if (list) list->Push({static_cast<int16_t>(cell.row), static_cast<int16_t>(cell.column), 0});
        }
    }
    return false;
}

int SeedZoneGoal(const ZONE_GOAL& goal) {
    // Marks the goal cells for the coming cell search. kRouteNotFound is the usual answer and
    // means only that the search has to run; kRouteFound means the start is already in range and
    // nothing was marked. The search must run in the same generation, or the marks mean nothing to
    // it.
    if (!goal.planner || !goal.map) return kRouteNotFound;
    RoutePlanner& planner = *goal.planner;
    if (planner.described_map() != goal.map) return kRouteNotFound;
    const uint16_t stamp = static_cast<uint16_t>(planner.generation + 1);
    const ROUTE_TARGET& t = goal.target;
    if (goal.final) {
        if (IsInRange(goal.start_column, goal.start_row, goal.range, goal.large, t.row1, t.column1, t.row2, t.column2,
                      goal.metric))
            return kRouteFound;
        if (goal.range == 0) {
            // The rectangle is clipped to the grid. The ground is not looked at here, since a wave
            // tests each cell before it steps onto it.
            for (int32_t r = std::max(t.row1, 0); r <= std::min(t.row2, planner.rows() - 1); ++r)
                for (int32_t c = std::max(t.column1, 0); c <= std::min(t.column2, planner.columns() - 1); ++c) {
                    planner.Cell(r, c).stamp = stamp;
                    planner.Cell(r, c).cost = goal.cost;
                }
        } else {
            SeedTargetContour(planner, t, goal.range, goal.metric, goal.large, false, goal.cost, stamp, *goal.map,
                              nullptr);
        }
        return kRouteNotFound;
    }
    if (!planner.InZones(goal.zone_row, goal.zone_column)) return kRouteNotFound;
    const RouteZone& zone = planner.Zone(goal.zone_row, goal.zone_column);
    const int32_t base_row = goal.zone_row * kZoneSide, base_column = goal.zone_column * kZoneSide;
    auto mark = [&](const ZONE_CELL& c) {
        ROUTE_CELL& rc = planner.Cell(base_row + c.row, base_column + c.column);
        rc.stamp = stamp;
        rc.cost = goal.cost;
    };
    // For a zone on the way the goal is its border: the cells of the wanted part where the zone
    // keeps lists, otherwise all 20. Inner cells need no mark, because a wave from outside crosses
    // the border first.
    const std::vector<ZONE_LINK>* lists = nullptr;
    if (zone.links) lists = goal.large ? &zone.links->large_lists : &zone.links->small_lists;
    if (lists && !lists->empty() && goal.part < lists->size()) {
        for (const ZONE_CELL& c : (*lists)[goal.part].cells) mark(c);
    } else {
        for (const ZONE_CELL& c : ZoneBorderCells) mark(c);
    }
    return kRouteNotFound;
}

// --- Searches -------------------------------------------------------------------------------------------------------

// Asks for the map cells and search records a local search's first passes read: its waves are
// small, too small for the prefetch inside the wave to run ahead.
void PrefetchAround(const RoutePlanner& planner, const MapGrid& map, int32_t row, int32_t column) {
    constexpr int32_t kReach = 7;
    if (planner.plain_searches || planner.described_map() != &map) return;
    const int32_t r0 = std::max(row - kReach, 0), r1 = std::min({row + kReach, planner.rows() - 1, map.grid_rows() - 1});
    const int32_t c0 = std::max(column - kReach, 0);
    const int32_t c1 = std::min({column + kReach + 1, planner.columns() - 1, map.grid_cols() - 1});
    if (r0 > r1 || c0 > c1) return;
    for (int32_t r = r0; r <= r1; ++r) {
        const char* cells = reinterpret_cast<const char*>(map.GridCells() + size_t(r) * map.grid_cols());
        // One request for every 64 bytes. The request after the loop covers the last cell, which
        // may lie on a further cache line when the row does not start on one.
        for (size_t at = size_t(c0) * sizeof(MAP_CELL); at < size_t(c1 + 1) * sizeof(MAP_CELL); at += 64)
            __builtin_prefetch(cells + at);
        __builtin_prefetch(cells + size_t(c1) * sizeof(MAP_CELL));
        const char* route = reinterpret_cast<const char*>(&planner.Cell(r, 0));
        for (size_t at = size_t(c0) * sizeof(ROUTE_CELL); at < size_t(c1 + 1) * sizeof(ROUTE_CELL); at += 64)
            __builtin_prefetch(route + at, 1);
        __builtin_prefetch(route + size_t(c1) * sizeof(ROUTE_CELL), 1);
    }
}

int SearchZoneRoute(const ZONE_SEARCH& s) {
    if (!s.planner || !s.map || !s.route) return kRouteNotFound;
    RoutePlanner& planner = *s.planner;
    ROUTE_SEARCH_STATE& route = *s.route;
    // Cleared before any test, so an early answer leaves no old zone path behind.
    route.ClearPath(true);
    if (!planner.Describes(*s.map, "zone search")) return kRouteNotFound;
    if (!planner.InGrid(s.start_row, s.start_column)) return kRouteNotFound;
    const int16_t zr = static_cast<int16_t>(s.start_row / kZoneSide);
    const int16_t zc = static_cast<int16_t>(s.start_column / kZoneSide);
    route.current_zone_row = static_cast<uint16_t>(zr);
    route.current_zone_column = static_cast<uint16_t>(zc);
    const ROUTE_TARGET& t = s.target;
    // Already in range: found, with an empty path.
    if (IsInRange(s.start_column, s.start_row, s.range, s.large, t.row1, t.column1, t.row2, t.column2, s.metric))
        return kRouteFound;

    // Oscillation guard: back in the start zone of two searches ago.
    int16_t* zones = route.remembered_zones;
    // slot is the entry to be overwritten next, so it holds the older of the two start zones. With
    // (3, 4) and then (3, 5) remembered, a start in (3, 4) again means going to and fro.
    int slot = route.zone_slot & 1;
    const bool differ = zones[0] != zones[2] || zones[1] != zones[3];
    if (differ && zones[2 * slot] == zr && zones[2 * slot + 1] == zc) {
        // Both zones are forgotten, so the guard cannot fire again at the very next search. The
        // hook's answer 2 ends this search as found and 1 as not found; with any other it goes on.
        std::fill(zones, zones + 4, int16_t(-1));
        route.zone_slot = 0;
        slot = 0;
        const int answer = GetRoutePlannerHooks().issue_detour_move(RouteObject);
        if (answer == 2) return kRouteFound;
        if (answer == 1) return kRouteNotFound;
    }
    zones[2 * slot] = zr;
    zones[2 * slot + 1] = zc;
    route.zone_slot = static_cast<uint8_t>(slot ^ 1);

    // The generation is used as it stands. The caller must have moved it on, or parts reached by
    // the last search would count as reached now.
    const uint16_t g = planner.generation;
    const uint16_t goal_stamp = static_cast<uint16_t>(g + 1);
    OPEN_LIST& A = planner.list_a;
    OPEN_LIST& B = planner.list_b;
    OPEN_LIST& C = planner.list_c;
    OPEN_LIST& D = planner.list_d;
    A.Clear();
    B.Clear();
    C.Clear();
    D.Clear();
    const uint8_t start_part = GetCellPart(planner, s.start_column, s.start_row, s.large);
    if (start_part != kPartNone) {
        A.Push({zr, zc, start_part});
        ZONE_PART& p = planner.Zone(zr, zc).Parts(s.large)[start_part];
        p.stamp = g;
        p.cost = 0;
    }
    // The target's first cell stands for the goal. If it has no part, nothing is seeded here and
    // the branches below decide how to go on.
    const uint8_t goal_part = GetCellPart(planner, t.column1, t.row1, s.large);
    const int16_t gzr = static_cast<int16_t>(t.row1 / kZoneSide), gzc = static_cast<int16_t>(t.column1 / kZoneSide);
    if (goal_part != kPartNone) {
        C.Push({gzr, gzc, goal_part});
        ZONE_PART& p = planner.Zone(gzr, gzc).Parts(s.large)[goal_part];
        p.stamp = goal_stamp;
        p.cost = 0;
    }
    const bool both = start_part != kPartNone && goal_part != kPartNone;
    // Start and goal in the same part need no zone path. The comparison also holds when both lie
    // in one zone and neither has a part; then the answer is not found.
    if (zr == gzr && zc == gzc && start_part == goal_part) return both ? kRouteFound : kRouteNotFound;

    const bool one_cell = t.row1 == t.row2 && t.column1 == t.column2;
    ROUTE_MEETING meeting;
    bool met = false;
    // Only the start side expands when the range is above 1, or when the target is one cell and
    // either end has no part. The contour is marked but not queued, so it just waits to be met. If
    // it is not met the wave runs dry, and the extraction takes the reached part nearest the
    // target.
    if (s.range > 1 || (!both && one_cell)) {
        if (s.range > 0 &&
            SeedTargetContour(planner, t, s.range, s.metric, s.large, true, 0, goal_stamp, *s.map, nullptr))
            return kRouteFound;
        for (bool forward = true;; forward = !forward) {
            const int r = forward ? ExpandZoneWave(planner, A, B, g, goal_stamp, meeting, s.large)
                                  : ExpandZoneWave(planner, B, A, g, goal_stamp, meeting, s.large);
            if (r == kWaveGoesOn) continue;
            met = r == kRouteFound;
            break;
        }
    } else {
        if (!one_cell) {
            // A target of several cells is approached from around it: the goal wave starts from
            // the parts on its contour at range 1 instead of the part of its first cell.
            C.Clear();
            if (SeedTargetContour(planner, t, 1, DistanceMetrics[5], s.large, true, 0, goal_stamp, *s.map, &C))
                return kRouteFound;
        }
        bool start_done = false, goal_done = false;
        // The sides take turns, start first, each switching between its own two lists. A side that
        // has run dry is skipped while the other goes on. A meeting has to be used at once,
        // because the next wave clears it.
        while (!met && !(start_done && goal_done)) {
            struct Pass {
                OPEN_LIST& from;
                OPEN_LIST& to;
                bool start;
            };
            const Pass passes[4] = {{A, B, true}, {C, D, false}, {B, A, true}, {D, C, false}};
            for (const Pass& p : passes) {
                bool& done = p.start ? start_done : goal_done;
                if (done) continue;
                const int r = p.start ? ExpandZoneWave(planner, p.from, p.to, g, goal_stamp, meeting, s.large)
                                      : ExpandZoneWave(planner, p.from, p.to, goal_stamp, g, meeting, s.large);
                if (r == kRouteFound) {
                    met = true;
                    break;
                }
                if (r == kWaveExhausted) done = true;
            }
        }
    }
    const int status = met ? kRouteFound : kRouteNotFound;
    int32_t end_row = 0, end_column = 0;
    ExtractRoutePath(planner, end_row, end_column, s.large, true, status, t.row1, t.column1, route, meeting);
    // The path may hold steps even when the answer is not found; it then leads to the reached part
    // nearest the target.
    return (both || s.range > 0) ? status : kRouteNotFound;
}

int SearchLocalRoute(const LOCAL_SEARCH& s, RoutePlanner& planner, int32_t* end_row_out, int32_t* end_column_out) {
    if (!s.map || !s.route) return kRouteNotFound;
    ROUTE_SEARCH_STATE& route = *s.route;
    route.ClearPath(false);
    if (end_row_out) *end_row_out = s.start_row;
    if (end_column_out) *end_column_out = s.start_column;
    if (!planner.Describes(*s.map, "cell search")) return kRouteNotFound;
    if (!planner.InGrid(s.start_row, s.start_column)) return kRouteNotFound;
    const uint16_t g = planner.generation;
    const uint16_t goal_stamp = static_cast<uint16_t>(g + 1);
    // Every wave steps one cell at most, so a search on fresh cells reaches no further than this.
    const bool fresh = FreshCells.planner == &planner && FreshCells.generation == g;
    // From here on cells carry the stamp g, so a second search in this generation does not count
    // as fresh.
    CellsMarked();
    const CellBox reach{s.start_row - kLocalSearchPasses - 1, s.start_column - kLocalSearchPasses - 1,
                        s.start_row + kLocalSearchPasses + 1, s.start_column + kLocalSearchPasses + 1};
    OPEN_LIST& A = planner.list_a;
    OPEN_LIST& B = planner.list_b;
    A.Clear();
    B.Clear();
    planner.search_start_row = s.start_row;
    planner.search_start_column = s.start_column;
    A.Push({static_cast<int16_t>(s.start_row), static_cast<int16_t>(s.start_column), 0});
    ROUTE_CELL& start = planner.Cell(s.start_row, s.start_column);
    start.stamp = g;
    start.cost = 0;
    PrefetchAround(planner, *s.map, s.start_row, s.start_column);
    ROUTE_MEETING meeting;
    int status = kRouteNotFound;
    for (int pass = 0; pass < kLocalSearchPasses; ++pass) {
        // Other units matter only during the first look_ahead waves: with 3, waves 0 to 2 ask
        // about them and later ones see the ground alone. The count is used up in the route
        // itself, so the caller must set it again for the next search.
        const int32_t object = route.look_ahead > 0 ? RouteObject : 0;
        if (route.look_ahead > 0) --route.look_ahead;
        const int r = (pass % 2 == 0)
                          ? ExpandCellWave(planner, A, B, g, goal_stamp, meeting, *s.map, object, nullptr, s.large)
                          : ExpandCellWave(planner, B, A, g, goal_stamp, meeting, *s.map, object, nullptr, s.large);
        if (r == kWaveGoesOn) continue;
        if (r == kRouteFound) status = kRouteFound;
        break;
    }
    int32_t end_row = s.start_row, end_column = s.start_column;
    ExtractRoutePathWithin(planner, end_row, end_column, s.large, false, status, s.target.row1, s.target.column1, route,
                           meeting, fresh ? &reach : nullptr);
    // A partial path is kept only if its end is strictly nearer the target than the start; at
    // equal distance it is dropped. The end cell handed back is still the one reached.
    if (status != kRouteFound) {
        const ROUTE_TARGET& t = s.target;
        const int before = GetRangeDistance(s.start_column, t.row1, s.start_row, s.large, t.column1, t.row2, t.column2);
        const int after = GetRangeDistance(end_column, t.row1, end_row, s.large, t.column1, t.row2, t.column2);
        if (!(after < before)) route.ClearPath(false);
    }
    // Whatever the name suggests, this holds the end cell's cost, negated in one byte: cost 10
    // gives 246 and cost 0 gives 0.
    if (planner.InGrid(end_row, end_column))
        route.covered_zones = static_cast<uint8_t>(0u - static_cast<uint8_t>(planner.Cell(end_row, end_column).cost));
    if (end_row_out) *end_row_out = end_row;
    if (end_column_out) *end_column_out = end_column;
    return status;
}

// --- Reachable resources ----------------------------------------------------------------------------------------------

bool ScanCellForResource(int32_t column, int32_t row, RESOURCE_SCAN& scan, RoutePlanner& planner, const MapGrid& map,
                         uint16_t stamp) {
    // The column comes before the row in the parameters. True is answered only when the scan is
    // for a building and all three kinds are found; without a building the waves are never cut
    // short from here.
    if (!planner.InGrid(row, column) || row >= map.grid_rows() || column >= map.grid_cols()) return false;
    CellsMarked();
    ROUTE_CELL& rc = planner.Cell(row, column);
    // The wave's stamp doubles as a visited mark on blocked cells, so an object touched from
    // several sides is not examined again.
    if (rc.stamp == stamp) return false;
    const MAP_CELL& cell = map.GridCells()[size_t(row) * map.grid_cols() + column];
    if (cell.object_sprite == kNoSprite || (cell.flags & kCellOccupied)) {
        rc.stamp = stamp;
        return false;
    }
    const CELL_QUERY_HOOKS& hooks = GetCellQueryHooks();
    const LANDSCAPE_SPRITE sprite = hooks.describe_sprite ? hooks.describe_sprite(cell.object_sprite) : LANDSCAPE_SPRITE{};
    int slot = -1;
    switch (sprite.kind & kLandscapeKindMask) {
        case kKindTree: slot = 0; break;
        case kKindStone: slot = 1; break;
        case kKindMineral: slot = 2; break;
        default: return false;
    }
    // From here on coordinates are interior ones, without the frame. FindObjectOrigin moves them
    // to the object's first cell, where its amount is read.
    int32_t origin_row = row - kMapFrame, origin_column = column - kMapFrame;
    FindObjectOrigin(map, origin_row, origin_column);
    if (!map.InMap(origin_row, origin_column)) return false;
    const MAP_CELL& origin = map.Cell(origin_row, origin_column);
    const LANDSCAPE_SPRITE body =
        hooks.describe_sprite && origin.object_sprite != kNoSprite ? hooks.describe_sprite(origin.object_sprite) : sprite;
    // The whole body is stamped, not just the cell touched, so a 3 x 3 deposit counts once however
    // many of its cells the wave meets. A size of 0 is taken as 1.
    for (int32_t r = 0; r < std::max(body.rows, 1); ++r)
        for (int32_t c = 0; c < std::max(body.columns, 1); ++c) {
            const int32_t gr = origin_row + kMapFrame + r, gc = origin_column + kMapFrame + c;
            if (planner.InGrid(gr, gc)) planner.Cell(gr, gc).stamp = stamp;
        }
    // For a building one resource of each kind is enough. One that is taken leaves its slot open
    // for the next of that kind.
    if (scan.building) {
        if (scan.found_kind[slot]) return false;
        const bool taken = scan.mode ? IsResourceTaken(map, origin_row, origin_column)
                                     : GetRoutePlannerHooks().is_resource_cell_taken(scan.building, origin_row,
                                                                                     origin_column);
        if (taken) return false;
    } else {
        // With a threshold of 100 an amount of 100 does not count as rich, 150 counts once, and
        // 250 counts twice if flag is set.
        if (origin.amount > scan.threshold) {
            ++scan.rich_count;
            if (scan.flag && origin.amount > 2 * scan.threshold) ++scan.rich_count;
        }
    }
    // Without a building a later object replaces the origin kept for its kind, while the amounts
    // add up.
    scan.found_kind[slot] = true;
    scan.origin_row[slot] = origin_row;
    scan.origin_column[slot] = origin_column;
    scan.amount_sum[slot] += origin.amount;
    ++scan.found_count;
    return scan.building && scan.found_kind[0] && scan.found_kind[1] && scan.found_kind[2];
}

void ScanReachableCells(RESOURCE_SCAN& scan, int32_t object, int32_t passes, MapGrid& map, RoutePlanner& planner) {
    if (!planner.Describes(map, "resource scan")) return;
    // Unlike the route searches, the scan moves the generation on itself, so goal marks set before
    // it no longer count.
    planner.NextGeneration();
    CellsMarked();
    const uint16_t g = planner.generation;
    OPEN_LIST& A = planner.list_a;
    OPEN_LIST& B = planner.list_b;
    A.Clear();
    B.Clear();
    const CELL_QUERY_HOOKS& hooks = GetCellQueryHooks();
    const LIVE_OBJECT_INFO info = hooks.describe_object(object);
    const PLACEMENT_TYPE type = hooks.describe_type(info.type);
    bool large = false;
    // A building starts from the walkable cells around its footprint, a unit from its own cell.
    // For a building the class follows the size of the building the scan is for or, without one,
    // flag.
    if (type.kind == kObjectKindBuilding) {
        if (scan.building) {
            const LIVE_OBJECT_INFO b = hooks.describe_object(scan.building);
            large = hooks.describe_type(b.type).footprint_rows > 1;
        } else {
            large = scan.flag == 0;
        }
        const ROUTE_TARGET footprint{info.row + kMapFrame, info.column + kMapFrame,
                                     info.row + kMapFrame + type.footprint_rows - 1,
                                     info.column + kMapFrame + type.footprint_columns - 1};
        SeedTargetContour(planner, footprint, 1, DistanceMetrics[5], large, false, 0, g, map, &A);
    } else {
        large = type.footprint_rows > 1;
        const int32_t r = info.row + kMapFrame, c = info.column + kMapFrame;
        if (!planner.InGrid(r, c)) return;
        A.Push({static_cast<int16_t>(r), static_cast<int16_t>(c), 0});
        planner.Cell(r, c).stamp = g;
        planner.Cell(r, c).cost = 0;
    }
    // A large scan would meet the building itself in its 2 x 2 tests.
    std::vector<MAP_CELL*> lifted;
    if (large && scan.building) {
        const LIVE_OBJECT_INFO b = hooks.describe_object(scan.building);
        const PLACEMENT_TYPE bt = hooks.describe_type(b.type);
        for (int32_t r = 0; r < bt.footprint_rows; ++r)
            for (int32_t c = 0; c < bt.footprint_columns; ++c)
                if (map.InMap(b.row + r, b.column + c)) {
                    MAP_CELL& cell = map.Cell(b.row + r, b.column + c);
                    // Only cells that had the flag are remembered, so putting it back cannot set
                    // it on others.
                    if (cell.flags & kCellOccupied) {
                        cell.flags &= static_cast<uint8_t>(~kCellOccupied);
                        lifted.push_back(&cell);
                    }
                }
    }
    ROUTE_MEETING meeting;
    // Nothing in the scan stamps cells with g + 1, so the waves meet no one and kRouteFound comes
    // from the resource scan alone.
    const uint16_t other = static_cast<uint16_t>(g + 1);
    while (passes > 0) {
        if (ExpandCellWave(planner, A, B, g, other, meeting, map, scan.building, &scan, large) != kWaveGoesOn) break;
        // Waves go in pairs because the lists swap roles; an odd number stops after the first of a
        // pair, so 5 passes run as 2 + 2 + 1.
        if (passes == 1) break;
        if (ExpandCellWave(planner, B, A, g, other, meeting, map, scan.building, &scan, large) != kWaveGoesOn) break;
        passes -= 2;
    }
    // Each way out of the loop leads here. A return added in between would leave the building's
    // cells without their occupied flag.
    for (MAP_CELL* cell : lifted) cell->flags |= kCellOccupied;
}
