/*
 * Finds a path by drawing a straight line to the target and sending walkers along it. A walker
 * stopped by an obstacle becomes two that follow its outline on either side, and one that comes
 * back to the line can send a follower along it. SearchCellPath chooses between a general walk
 * that calls the cost operation and a fast one that reads cell flags. Both share static marks,
 * walker records and PathSearchSettings, so a cost or distance callback must not start another
 * search.
 */
#include "map/grid_path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/error_log.h"
#include "engine/base/cp1251.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"

// A search writes look_ahead here before each walker's turn, so afterwards it holds what some
// walker had left, and the next search starts from that value unless the caller sets it again.
PATH_SEARCH_SETTINGS PathSearchSettings;

namespace {

// Zero off the line, 1 to 8 on a line cell that no line walker has taken, that mark plus
// kPathVisited once one has, and kPathTargetMark on the target. Only line cells are written, so
// wiping the line returns the grid to the zeros the next search relies on.
uint8_t PathDirectionGrid[kPathGridSide * kPathGridSide];
// Walkers use the records from 1 on. A WalkResult points into these records or to BestWalker, so
// it holds only until the next search.
PATH_WALKER Walkers[kPathWalkerRecords];
PATH_WALKER BestWalker;

// Ring place of each direction code; codes that do not move have none.
constexpr int8_t kRingPlace[11] = {0, 1, 2, -1, 7, -1, 3, -1, 6, 5, 4};

int RingPlace(int code) { return kRingPlace[code]; }
uint8_t RingAt(int place) { return DirectionRing[((place % 8) + 8) % 8]; }
// A code is (row step + 1) + 4 * (column step + 1), so the low two bits give the row step and the
// next two the column step: code 8 is row -1, column +1, and code 5 stands still.
int StepRow(int code) { return (code & 3) - 1; }
int StepColumn(int code) { return ((code >> 2) & 3) - 1; }
// Both fields run from 0 to 2 and 10 holds 2 in each, so the subtraction turns both steps round
// without a borrow: 8 (row -1, column +1) becomes 2 (row +1, column -1).
uint8_t Opposite(uint8_t code) { return uint8_t(10 - code); }

bool InGrid(int row, int column) {
    return row >= 0 && column >= 0 && row < kPathGridSide && column < kPathGridSide;
}
uint8_t& GridAt(int row, int column) { return PathDirectionGrid[size_t(row) * kPathGridSide + size_t(column)]; }

void CopyWalker(PATH_WALKER& to, const PATH_WALKER& from) {
    to.heading = from.heading;
    to.best = from.best;
    to.row = from.row;
    to.column = from.column;
    to.side = from.side;
    to.length = from.length;
    to.look_ahead = from.look_ahead;
    to.delay = from.delay;
    to.left = from.left;
    std::memcpy(to.steps, from.steps, size_t(from.length));
}

void Append(PATH_WALKER& walker, uint8_t step) {
    if (walker.length < kWalkerSteps) walker.steps[walker.length++] = step;
}

struct WalkResult {
    int result = kCellPathStopped;
    const PATH_WALKER* path = nullptr;  // null: empty path
};

// Marks each cell with its ring place plus 1, so that 0 can mean off the line. From (0, 0) to (2,
// 5) it takes two steps of code 10 (mark 5), then three of code 9 (mark 6). The steps stay in
// record 0 for ClearPathLine.
void DrawLine(int row, int column, int target_row, int target_column) {
    PATH_WALKER& line = Walkers[0];
    line.length = 0;
    line.row = row;
    line.column = column;
    while (row != target_row || column != target_column) {
        int dr = (target_row > row) - (target_row < row);
        int dc = (target_column > column) - (target_column < column);
        uint8_t code = uint8_t((dr + 1) + 4 * (dc + 1));
        GridAt(row, column) = uint8_t(RingPlace(code) + 1);
        Append(line, code);
        row += dr;
        column += dc;
    }
    GridAt(target_row, target_column) = kPathTargetMark;
}

// The direction of the line at a marked cell, from its mark.
uint8_t LineDirection(uint8_t mark) {
    return mark > kPathVisited ? RingAt(mark - kPathVisited - 1) : RingAt(mark - 1);
}

// Whether an outline walker at (row, column) may take the direction: the step is free and it
// does not slip diagonally between two line cells.
bool MayTake(const PATH_WALKER& walker, int place, const MapGrid& map, PathCostHandler cost) {
    uint8_t code = RingAt(place);
    if (FootprintStepCost(code, walker.row, walker.column, map, cost) != kStepFree) return false;
    int nr = walker.row + StepRow(code), nc = walker.column + StepColumn(code);
    if (!(nr >= 0 && nc >= 0) || !InGrid(nr, nc) || GridAt(nr, nc) != 0) return true;
    // Between two marked cells a walker would cross the line without standing on it, and the
    // meeting would be missed. One unmarked neighbour beside the step is enough to allow it.
    for (int beside : {place + walker.side, place - walker.side}) {
        uint8_t b = RingAt(beside);
        int br = walker.row + StepRow(b), bc = walker.column + StepColumn(b);
        if (InGrid(br, bc) && GridAt(br, bc) == 0) return true;
    }
    return false;
}

// Runs the walkers in passes until one comes within range, the last one is retired, one is boxed
// in or the passes run out. Returns the successful walker itself, or BestWalker when the last one
// is given up.
WalkResult RunPathWalkers(int start_row, int start_column, int target_row, int target_column, const MapGrid& map,
                          int32_t range, DistanceMetric distance, PathCostHandler cost) {
    BestWalker.best = 0xFFFF;
    BestWalker.length = 0;
    DrawLine(start_row, start_column, target_row, target_column);
    PATH_WALKER& first = Walkers[1];
    first.heading = 0;
    first.best = 0xFFFF;
    first.row = start_row;
    first.column = start_column;
    first.side = 0;
    first.length = 0;
    first.look_ahead = PathSearchSettings.look_ahead;
    first.delay = 0;
    first.left = 0;
    int end = 2;  // records 1 .. end - 1 are active

    // The last active record fills the gap, so the loop does not step past slot afterwards: the
    // walker moved there still has its turn in this pass.
    auto retire = [&](int slot) {
        CopyWalker(Walkers[slot], Walkers[end - 1]);
        --end;
    };
    // Strictly less: between walkers equally close, the one retired first stays.
    auto rate = [&](const PATH_WALKER& walker) {
        if (walker.best < BestWalker.best) CopyWalker(BestWalker, walker);
    };

    for (int pass = 0; pass < kPathPasses; ++pass) {
        int slot = 1;
        while (slot < end) {
            PATH_WALKER& w = Walkers[slot];
            // Each walker carries its own look-ahead, but Held reads the shared one, so it is
            // loaded before the cost operation is asked.
            PathSearchSettings.look_ahead = w.look_ahead;
            // An overlong walker is given up while others go on. Starting again at slot 1 gives
            // the earlier walkers another turn in the same pass.
            if (w.length > kWalkerMaxLength) {
                rate(w);
                if (end == 2) return {kCellPathTooLong, &BestWalker};
                retire(slot);
                slot = 1;
                continue;
            }
            // The distance is measured only when the walker could have arrived, provided a step
            // brings it at most one nearer. With distance 10 and range 2, d is 8 and delay 7:
            // seven turns count down, and the next measuring comes after eight steps.
            if (w.delay == 0) {
                int dist = distance(w.row, w.column);
                int d = dist - range;
                w.best = std::min(w.best, d);
                if (d < 1) return {kCellPathFound, &w};
                w.delay = std::max(0, dist - range - 1);
            } else {
                --w.delay;
            }
            if (w.side == 0) {
                uint8_t mark = GridAt(w.row, w.column);
                // A mark raised by kPathVisited means another line walker has already been here,
                // so this one is dropped unrated instead of walking the same stretch again.
                if (mark >= 1 && mark <= 8) {
                    GridAt(w.row, w.column) = uint8_t(mark + kPathVisited);
                    uint8_t d = RingAt(mark - 1);
                    if (FootprintStepCost(d, w.row, w.column, map, cost) == kStepFree) {
                        --w.look_ahead;
                        w.row += StepRow(d);
                        w.column += StepColumn(d);
                        Append(w, uint8_t(d | kLineStepBit));
                    } else {
                        // The heading is set at right angles so that the first direction tried
                        // next is the blocked one. For d = code 9 (place 5) the heading is place
                        // 3, and 3 + 2 = 5; the twin heads for place 7, and 7 - 2 = 5. From there
                        // they turn in opposite senses.
                        w.side = 1;
                        w.heading = RingAt(RingPlace(d) - 2);
                        // With all records in use only one side is followed. The twin goes to the
                        // end of the active records, so it still has its turn in this pass.
                        if (end < kPathWalkerRecords) {
                            PATH_WALKER& twin = Walkers[end++];
                            CopyWalker(twin, w);
                            twin.side = -1;
                            twin.heading = Opposite(w.heading);
                            twin.delay = 0;
                            twin.left = 0;
                        }
                    }
                } else {
                    retire(slot);
                    // Nothing is left to walk: the answer is the best of the walkers rated so far,
                    // or an empty path if none was.
                    if (end == 1) return {kCellPathStopped, &BestWalker};
                    continue;
                }
            } else {
                // Starts two places towards the obstacle and sweeps away from it through all eight
                // directions, the way back included, so the walker keeps close to the outline.
                int from = RingPlace(w.heading) + 2 * w.side;
                // Ring places run round: one found below 0 is as good as any other.
                int taken = 0;
                bool found = false;
                for (int k = 0; k < 8 && !found; ++k)
                    if (MayTake(w, from - k * w.side, map, cost)) {
                        taken = from - k * w.side;
                        found = true;
                    }
                // One boxed-in walker ends the whole search with no path, even while others are
                // active.
                if (!found) return {kCellPathTrapped, nullptr};
                uint8_t code = RingAt(taken);
                --w.look_ahead;
                w.row += StepRow(code);
                w.column += StepColumn(code);
                w.heading = code;
                Append(w, code);
                uint8_t mark = GridAt(w.row, w.column);
                if (mark != 0) {
                    uint8_t line = LineDirection(mark);
                    // The line is taken up again only if this cell is untaken and the walker did
                    // not arrive straight back along it; the outline walker itself goes on. With
                    // delay 0 the follower measures its distance on its first turn.
                    if (mark >= 1 && mark <= 8 && line != Opposite(w.heading) && end < kPathWalkerRecords) {
                        PATH_WALKER& follower = Walkers[end++];
                        CopyWalker(follower, w);
                        follower.side = 0;
                        follower.delay = 0;
                        follower.left = 0;
                    }
                    // The first meeting with the line, other than straight back along it, is only
                    // noted. The next one retires the walker, which keeps it from going round the
                    // obstacle again and again.
                    if (!w.left) {
                        if (line != Opposite(w.heading)) w.left = 1;
                    } else {
                        rate(w);
                        if (end == 2) return {kCellPathStopped, &BestWalker};
                        retire(slot);
                        continue;
                    }
                }
            }
            ++slot;
        }
    }
    return {kCellPathStopped, nullptr};
}

// The step test of the cost operations that only look at a cell's flags, for a one-cell
// walker: the same free or not free answer as FootprintStepCost, without a call per
// neighbour. The search only asks whether a step is free.
struct FLAG_STEP {
    const MAP_CELL* origin = nullptr;  // interior cell (0, 0)
    int32_t grid_cols = 0, rows = 0, cols = 0;
    uint8_t mask = 0, want = 0;
    bool held_blocks = false;  // reserved or occupied cells block during the look-ahead

    bool Free(int code, int row, int column, int32_t look_ahead) const {
        const int nr = row + StepRow(code), nc = column + StepColumn(code);
        if (uint32_t(nr) >= uint32_t(rows) || uint32_t(nc) >= uint32_t(cols)) return false;
        const uint8_t flags = origin[ptrdiff_t(nr) * grid_cols + nc].flags;
        if ((flags & mask) != want) return false;
        return !(held_blocks && look_ahead > 0 && (flags & (kCellReserved | kCellOccupied)) != 0);
    }
};

// The flag test standing for the cost operation, or false when the plain search must ask it.
bool FlagStepFor(PathCostHandler cost, const MapGrid& map, FLAG_STEP& step) {
    if (PathSearchSettings.footprint_rows != 1 || PathSearchSettings.footprint_columns != 1) return false;
    // Each mask and want repeats the flag test of its cost operation and must change with it:
    // ground is walkable without water, so the mask has both flags and want only one.
    // BuildingAwareStepCost has no entry because it also asks about the object's sprite.
    if (cost == &GroundStepCost) {
        step.mask = kCellWalkable | kCellWater;
        step.want = kCellWalkable;
        step.held_blocks = true;
    } else if (cost == &WaterStepCost) {
        step.mask = step.want = kCellWalkable | kCellWater;
        step.held_blocks = true;
    } else if (cost == &WalkableStepCost) {
        step.mask = step.want = kCellWalkable;
        step.held_blocks = true;
    } else if (cost == &WaterOnlyStepCost) {
        step.mask = kCellWater;
        step.want = 0;
        step.held_blocks = false;
    } else {
        return false;
    }
    step.origin = &map.Cell(0, 0);
    step.grid_cols = map.grid_cols();
    step.rows = map.rows();
    step.cols = map.cols();
    return true;
}

// The flag test read from a prepared grid.
struct GRID_STEP {
    const uint8_t* cells = nullptr;
    int32_t rows = 0, cols = 0;

    // Bit 0 says the cell passes the flag test, bit 1 that it is reserved or occupied, as
    // PrepareStepGrid writes them.
    bool Free(int code, int row, int column, int32_t look_ahead) const {
        const int nr = row + StepRow(code), nc = column + StepColumn(code);
        if (uint32_t(nr) >= uint32_t(rows) || uint32_t(nc) >= uint32_t(cols)) return false;
        const uint8_t bits = cells[ptrdiff_t(nr) * cols + nc];
        return (bits & 1) != 0 && !((bits & 2) != 0 && look_ahead > 0);
    }
};

// The low three bits wrap negative places too: -3 & 7 is 5, the same as in RingAt.
uint8_t RingAtFast(int place) { return DirectionRing[place & 7]; }

// MayTake with the flag test. A free step stays in the map, so its cell is on the grid.
template <class Step>
bool MayTakeFast(const PATH_WALKER& walker, int place, const Step& step) {
    const uint8_t code = RingAtFast(place);
    if (!step.Free(code, walker.row, walker.column, walker.look_ahead)) return false;
    // No grid check here, because SearchCellPath refuses maps larger than the grid. The cells
    // beside the step may lie off the map, so they are checked below.
    if (GridAt(walker.row + StepRow(code), walker.column + StepColumn(code)) != 0) return true;
    for (int beside : {place + walker.side, place - walker.side}) {
        const uint8_t b = RingAtFast(beside);
        const int br = walker.row + StepRow(b), bc = walker.column + StepColumn(b);
        if (InGrid(br, bc) && GridAt(br, bc) == 0) return true;
    }
    return false;
}

// The cells of the line as DrawLine draws them, each with its direction code: diagonal until
// one coordinate matches the target's, then straight.
template <class Visit>
void ForLineCells(int row, int column, int target_row, int target_column, Visit visit) {
    const int dr = (target_row > row) - (target_row < row);
    const int dc = (target_column > column) - (target_column < column);
    const int rows = std::abs(target_row - row), columns = std::abs(target_column - column);
    const uint8_t diagonal = uint8_t((dr + 1) + 4 * (dc + 1));
    for (int i = std::min(rows, columns); i > 0; --i) {
        visit(row, column, diagonal);
        row += dr;
        column += dc;
    }
    // From (6, 0) to (1, 2) there are two diagonal visits with code 8, then three with code 4 on
    // rows 4 to 2. The target is not visited, so callers mark and clear it themselves.
    const uint8_t straight = rows > columns ? uint8_t((dr + 1) + 4) : uint8_t(1 + 4 * (dc + 1));
    for (int i = std::abs(rows - columns); i > 0; --i) {
        visit(row, column, straight);
        row += StepRow(straight);
        column += StepColumn(straight);
    }
}

// DrawLine without keeping the line's steps: ClearLineMarks walks it again.
void DrawLineMarks(int row, int column, int target_row, int target_column) {
    ForLineCells(row, column, target_row, target_column,
                 [](int r, int c, uint8_t code) { GridAt(r, c) = uint8_t(RingPlace(code) + 1); });
    GridAt(target_row, target_column) = kPathTargetMark;
}

void ClearLineMarks(int row, int column, int target_row, int target_column) {
    ForLineCells(row, column, target_row, target_column, [](int r, int c, uint8_t) { GridAt(r, c) = 0; });
    GridAt(target_row, target_column) = 0;
}

// RunPathWalkers with the flag test, the walkers reached through pointers so that retiring
// one moves no steps. Same moves, same answers, same look-ahead left in PathSearchSettings.
template <class Step>
WalkResult RunPathWalkersFast(int start_row, int start_column, int target_row, int target_column, int32_t range,
                              DistanceMetric distance, const Step& step) {
    BestWalker.best = 0xFFFF;
    BestWalker.length = 0;
    DrawLineMarks(start_row, start_column, target_row, target_column);
    // Holds each record exactly once. Retiring swaps pointers, so the retired record moves behind
    // end and is ready for the next twin or follower.
    PATH_WALKER* active[kPathWalkerRecords];
    for (int i = 0; i < kPathWalkerRecords; ++i) active[i] = &Walkers[i];
    PATH_WALKER& first = *active[1];
    first.heading = 0;
    first.best = 0xFFFF;
    first.row = start_row;
    first.column = start_column;
    first.side = 0;
    first.length = 0;
    first.look_ahead = PathSearchSettings.look_ahead;
    first.delay = 0;
    first.left = 0;
    int end = 2;

    auto retire = [&](int slot) {
        std::swap(active[slot], active[end - 1]);
        --end;
    };
    auto rate = [&](const PATH_WALKER& walker) {
        if (walker.best < BestWalker.best) CopyWalker(BestWalker, walker);
    };

    for (int pass = 0; pass < kPathPasses; ++pass) {
        int slot = 1;
        while (slot < end) {
            PATH_WALKER& w = *active[slot];
            PathSearchSettings.look_ahead = w.look_ahead;
            if (w.length > kWalkerMaxLength) {
                rate(w);
                if (end == 2) return {kCellPathTooLong, &BestWalker};
                retire(slot);
                slot = 1;
                continue;
            }
            if (w.delay == 0) {
                int dist = distance(w.row, w.column);
                int d = dist - range;
                w.best = std::min(w.best, d);
                if (d < 1) return {kCellPathFound, &w};
                w.delay = std::max(0, dist - range - 1);
            } else {
                --w.delay;
            }
            if (w.side == 0) {
                uint8_t& mark = GridAt(w.row, w.column);
                if (mark >= 1 && mark <= 8) {
                    // Read before the mark is raised: mark is a reference into the grid, and the
                    // direction comes from the untaken value.
                    const uint8_t d = RingAtFast(mark - 1);
                    mark = uint8_t(mark + kPathVisited);
                    if (step.Free(d, w.row, w.column, w.look_ahead)) {
                        --w.look_ahead;
                        w.row += StepRow(d);
                        w.column += StepColumn(d);
                        Append(w, uint8_t(d | kLineStepBit));
                    } else {
                        w.side = 1;
                        w.heading = RingAtFast(RingPlace(d) - 2);
                        if (end < kPathWalkerRecords) {
                            PATH_WALKER& twin = *active[end++];
                            CopyWalker(twin, w);
                            twin.side = -1;
                            twin.heading = Opposite(w.heading);
                            twin.delay = 0;
                            twin.left = 0;
                        }
                    }
                } else {
                    retire(slot);
                    if (end == 1) return {kCellPathStopped, &BestWalker};
                    continue;
                }
            } else {
                const int from = RingPlace(w.heading) + 2 * w.side;
                int taken = 0;
                bool found = false;
                for (int k = 0; k < 8; ++k) {
                    const int place = from - k * w.side;
                    if (MayTakeFast(w, place, step)) {
                        taken = place;
                        found = true;
                        break;
                    }
                }
                if (!found) return {kCellPathTrapped, nullptr};
                const uint8_t code = RingAtFast(taken);
                --w.look_ahead;
                w.row += StepRow(code);
                w.column += StepColumn(code);
                w.heading = code;
                Append(w, code);
                const uint8_t mark = GridAt(w.row, w.column);
                if (mark != 0) {
                    const uint8_t line = LineDirection(mark);
                    if (mark >= 1 && mark <= 8 && line != Opposite(w.heading) && end < kPathWalkerRecords) {
                        PATH_WALKER& follower = *active[end++];
                        CopyWalker(follower, w);
                        follower.side = 0;
                        follower.delay = 0;
                        follower.left = 0;
                    }
                    if (!w.left) {
                        if (line != Opposite(w.heading)) w.left = 1;
                    } else {
                        rate(w);
                        if (end == 2) return {kCellPathStopped, &BestWalker};
                        retire(slot);
                        continue;
                    }
                }
            }
            ++slot;
        }
    }
    return {kCellPathStopped, nullptr};
}

void ClearPathLine(int start_row, int start_column, int target_row, int target_column) {
    const PATH_WALKER& line = Walkers[0];
    int row = start_row, column = start_column;
    for (int i = 0; i < line.length; ++i) {
        GridAt(row, column) = 0;
        row += StepRow(line.steps[i]);
        column += StepColumn(line.steps[i]);
    }
    GridAt(target_row, target_column) = 0;
}

void LogUncoveredMap(const MapGrid& map) {
    std::string line = "Поиск пути не охватывает карту "_cp.c_str();
    line += std::to_string(map.rows()) + " x " + std::to_string(map.cols()) + ".";
    WriteErrorLog(String(line));
}

const MAP_CELL* CellOf(int row, int column, const MapGrid* map) {
    if (map == nullptr || !map->InMap(row, column)) return nullptr;
    return &map->Cell(row, column);
}

// Reserved or occupied cells count only for the first look_ahead steps of a path; look_ahead falls
// by one with each step, and after that the search goes through them.
bool Held(uint8_t flags) {
    return PathSearchSettings.look_ahead > 0 && (flags & (kCellReserved | kCellOccupied)) != 0;
}

}  // namespace

int GroundStepCost(int row, int column, const MapGrid* map) {
    const MAP_CELL* cell = CellOf(row, column, map);
    if (cell == nullptr || (cell->flags & kCellWater) || !(cell->flags & kCellWalkable)) return kStepBlocked;
    return Held(cell->flags) ? kStepOccupied : kStepFree;
}

int WaterStepCost(int row, int column, const MapGrid* map) {
    const MAP_CELL* cell = CellOf(row, column, map);
    if (cell == nullptr || (cell->flags & (kCellWalkable | kCellWater)) != (kCellWalkable | kCellWater))
        return kStepBlocked;
    return Held(cell->flags) ? kStepOccupied : kStepFree;
}

int WalkableStepCost(int row, int column, const MapGrid* map) {
    const MAP_CELL* cell = CellOf(row, column, map);
    if (cell == nullptr || !(cell->flags & kCellWalkable)) return kStepBlocked;
    return Held(cell->flags) ? kStepOccupied : kStepFree;
}

int WaterOnlyStepCost(int row, int column, const MapGrid* map) {
    const MAP_CELL* cell = CellOf(row, column, map);
    if (cell == nullptr || (cell->flags & kCellWater)) return kStepBlocked;
    return kStepFree;
}

// A walkable cell without water is free here even when reserved or occupied, as Held is not asked.
// An unwalkable one passes only if its object's kind is kKindPlacedSprite; without an object or
// the hook it blocks.
int BuildingAwareStepCost(int row, int column, const MapGrid* map) {
    const MAP_CELL* cell = CellOf(row, column, map);
    if (cell == nullptr || (cell->flags & kCellWater)) return kStepBlocked;
    if (cell->flags & kCellWalkable) return kStepFree;
    if (cell->object_sprite == kNoSprite) return kStepBlocked;
    const auto& describe = GetCellQueryHooks().describe_sprite;
    if (!describe) return kStepBlocked;
    return (describe(cell->object_sprite).kind & kLandscapeKindMask) == kKindPlacedSprite ? kStepFree : kStepBlocked;
}

// Tests the footprint where the step leads, with (row, column) as its top left cell. The first
// answer other than kStepFree is returned, so an occupied cell met first hides a blocked one
// further on.
int FootprintStepCost(int direction, int row, int column, const MapGrid& map, PathCostHandler cost) {
    if (direction < 0 || direction > 10) return kStepBlocked;
    int top = row + StepRow(direction), left = column + StepColumn(direction);
    for (int r = top; r < top + PathSearchSettings.footprint_rows; ++r)
        for (int c = left; c < left + PathSearchSettings.footprint_columns; ++c) {
            if (!map.InMap(r, c) || cost == nullptr) return kStepBlocked;
            if (int answer = cost(r, c, &map); answer != kStepFree) return answer;
        }
    return kStepFree;
}

namespace {

int SearchCellPath(int32_t target_row, DistanceMetric distance, int32_t start_row, int32_t start_column,
                   int32_t target_column, const MapGrid& map, CELL_PATH& path, int32_t range, PathCostHandler cost,
                   bool plain, const CELL_STEP_GRID* prepared) {
    // Cleared before the early answers so that each leaves an empty path. A start on the target
    // counts as found even off the map, because that is tested first.
    path.length = 0;
    if (start_row == target_row && start_column == target_column) return kCellPathFound;
    if (map.rows() > kPathGridSide || map.cols() > kPathGridSide) {
        LogUncoveredMap(map);
        return kCellPathStopped;
    }
    if (!map.InMap(start_row, start_column) || !map.InMap(target_row, target_column) || distance == nullptr)
        return kCellPathStopped;
    FLAG_STEP step;
    WalkResult walk;
    // The grid is used only for the cost operation, map size and one-cell footprint it was made
    // for; otherwise another walk quietly takes over. It is a snapshot, so flags changed since
    // PrepareStepGrid don't show in it.
    if (!plain && prepared != nullptr && prepared->cost == cost && cost != nullptr &&
        prepared->rows == map.rows() && prepared->cols == map.cols() && PathSearchSettings.footprint_rows == 1 &&
        PathSearchSettings.footprint_columns == 1) {
        const GRID_STEP from_grid{prepared->cells.data(), prepared->rows, prepared->cols};
        walk = RunPathWalkersFast(start_row, start_column, target_row, target_column, range, distance, from_grid);
        ClearLineMarks(start_row, start_column, target_row, target_column);
    } else if (!plain && FlagStepFor(cost, map, step)) {
        walk = RunPathWalkersFast(start_row, start_column, target_row, target_column, range, distance, step);
        ClearLineMarks(start_row, start_column, target_row, target_column);
    } else {
        walk = RunPathWalkers(start_row, start_column, target_row, target_column, map, range, distance, cost);
        ClearPathLine(start_row, start_column, target_row, target_column);
    }
    if (walk.path == nullptr) return walk.result;
    const PATH_WALKER& best = *walk.path;
    // At most kCellPathMax steps are handed over; a longer path is cut to its beginning and the
    // result stays as it was.
    int length = std::min<int>(best.length, kCellPathMax);
    // A walker goes on past its nearest point, so the path is cut at the first cell as near as its
    // best measure. If best is 4 and the cell after 12 of 30 steps is the first with distance -
    // range at 4, length becomes 12.
    if (walk.result == kCellPathStopped) {
        int row = start_row, column = start_column;
        for (int i = 0; i <= length; ++i) {
            if (distance(row, column) - range <= best.best) {
                length = i;
                break;
            }
            if (i < length) {
                row += StepRow(best.steps[i] & 0x0F);
                column += StepColumn(best.steps[i] & 0x0F);
            }
        }
    }
    for (int i = 0; i < length; ++i) path.steps[i] = uint8_t(best.steps[i] & ~kLineStepBit);
    path.length = length;
    return walk.result;
}

}  // namespace

// Mind the argument order: the target row comes first, its column only fifth, after the start.
int FindCellPath(int32_t target_row, DistanceMetric distance, int32_t start_row, int32_t start_column,
                 int32_t target_column, const MapGrid& map, CELL_PATH& path, int32_t range, PathCostHandler cost) {
    return SearchCellPath(target_row, distance, start_row, start_column, target_column, map, path, range, cost, false,
                          nullptr);
}

int FindCellPathOn(const CELL_STEP_GRID& grid, int32_t target_row, DistanceMetric distance, int32_t start_row,
                   int32_t start_column, int32_t target_column, const MapGrid& map, CELL_PATH& path, int32_t range,
                   PathCostHandler cost) {
    return SearchCellPath(target_row, distance, start_row, start_column, target_column, map, path, range, cost, false,
                          &grid);
}

// Turns each cell's flags into one byte and answers false for a cost operation that FlagStepFor
// doesn't know. The cost is cleared first and set last, so SearchCellPath passes over a grid that
// was refused.
bool PrepareStepGrid(CELL_STEP_GRID& grid, const MapGrid& map, PathCostHandler cost) {
    grid.cost = nullptr;
    FLAG_STEP step;
    // The flag test for one-cell walkers is what the grid holds.
    const PATH_SEARCH_SETTINGS saved = PathSearchSettings;
    // FlagStepFor refuses larger footprints, so the size is one cell for this question only and
    // the caller's settings are put back at once.
    PathSearchSettings.footprint_rows = PathSearchSettings.footprint_columns = 1;
    const bool flags_only = FlagStepFor(cost, map, step);
    PathSearchSettings = saved;
    if (!flags_only) return false;
    grid.rows = map.rows();
    grid.cols = map.cols();
    grid.cells.resize(size_t(grid.rows) * size_t(grid.cols));
    for (int32_t r = 0; r < grid.rows; ++r) {
        const MAP_CELL* row = map.CellRow(r);
        uint8_t* out = grid.cells.data() + size_t(r) * size_t(grid.cols);
        for (int32_t c = 0; c < grid.cols; ++c) {
            const uint8_t flags = row[c].flags;
            const bool held = step.held_blocks && (flags & (kCellReserved | kCellOccupied)) != 0;
            // For the ground operation a walkable, reserved cell without water gives 1 | 2 = 3:
            // closed during the look-ahead, open after it.
            out[c] = uint8_t(((flags & step.mask) == step.want ? 1 : 0) | (held ? 2 : 0));
        }
    }
    grid.cost = cost;
    return true;
}

// Passes plain as true, so the cost operation itself is called even where a flag test exists.
int FindCellPathPlain(int32_t target_row, DistanceMetric distance, int32_t start_row, int32_t start_column,
                      int32_t target_column, const MapGrid& map, CELL_PATH& path, int32_t range,
                      PathCostHandler cost) {
    return SearchCellPath(target_row, distance, start_row, start_column, target_column, map, path, range, cost, true,
                          nullptr);
}
