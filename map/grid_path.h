#pragma once
// The grid path search: a cell path from an object's cell towards a target cell without zones.
// The straight line to the target is drawn; walkers follow it, and a walker that meets an
// obstacle splits into two that follow the obstacle's outline in opposite senses until they
// meet the line again. The first walker within range of the target wins. All cells are
// interior map cells. The search works on a bare MapGrid and needs nothing of the simulation
// beyond the path-cost operation it is given.
//
// Module state (the direction grid, the walker records) serves one search at a time and is
// left clean after each one, so a search never depends on what searches ran before it.
#include <cstdint>
#include <vector>

#include "data/handler_tables.h"   // PathCostHandler
#include "data/movement_tables.h"  // DistanceMetric, DistanceReference

class MapGrid;

// Maps up to this many rows and columns are covered by the direction grid; larger ones are
// refused (result kCellPathStopped, empty path, a line in "error.log").
constexpr int kPathGridSide = 512;
// A walker retires once its path is longer than this; a path handed back has at most
// kCellPathMax steps.
constexpr int kWalkerMaxLength = 239;
constexpr int kCellPathMax = kWalkerMaxLength + 1;
constexpr int kWalkerSteps = 3000;
constexpr int kPathWalkerRecords = 25;  // 0 the line, 1-24 the walkers
constexpr int kPathPasses = 1001;

// Values of the direction grid during a search.
constexpr uint8_t kPathTargetMark = 129;
constexpr uint8_t kPathVisited = 128;

// Results of FindCellPath.
constexpr int kCellPathFound = 0;
constexpr int kCellPathTrapped = 1;
constexpr int kCellPathStopped = 2;
constexpr int kCellPathTooLong = 3;

// Path-cost answers.
constexpr int kStepFree = 0;
constexpr int kStepBlocked = 1000;
constexpr int kStepOccupied = 1003;

// The eight direction codes in circular order; two places apart is a right angle.
inline constexpr uint8_t DirectionRing[8] = {0, 1, 2, 6, 10, 9, 8, 4};

// A step byte of a walker: the direction code, bit 7 when the step followed the line.
constexpr uint8_t kLineStepBit = 0x80;

struct PATH_WALKER {
    uint8_t heading = 0;
    int32_t best = 0xFFFF;
    int32_t row = 0;
    int32_t column = 0;
    int8_t side = 0;  // 0 on the line, 1 or -1 following an outline in that sense
    int32_t length = 0;
    int32_t look_ahead = 0;
    int32_t delay = 0;
    uint8_t left = 0;
    uint8_t steps[kWalkerSteps] = {};
};

// Settings shared by the search and the path-cost operations, set by the caller.
struct PATH_SEARCH_SETTINGS {
    int32_t footprint_rows = 1;
    int32_t footprint_columns = 1;
    int32_t look_ahead = 0;  // steps during which reserved or occupied cells count as blocked
};
extern PATH_SEARCH_SETTINGS PathSearchSettings;

// A path handed back: direction codes, bit 7 clear.
struct CELL_PATH {
    uint8_t steps[kCellPathMax] = {};
    int32_t length = 0;
};

// The path-cost operations of the movement classes (interior cells): kStepFree, kStepBlocked
// or kStepOccupied. The look-ahead is PathSearchSettings.look_ahead.
int GroundStepCost(int row, int column, const MapGrid* map);        // class 4
int WaterStepCost(int row, int column, const MapGrid* map);         // class 5
int WalkableStepCost(int row, int column, const MapGrid* map);      // class 9
int WaterOnlyStepCost(int row, int column, const MapGrid* map);     // class 10
int BuildingAwareStepCost(int row, int column, const MapGrid* map); // class 0

// Whether the footprint of PathSearchSettings may stand one step away from (row, column) in
// the direction: kStepBlocked outside the map, else the first non-zero answer of cost, row by
// row. A null cost blocks everything.
int FootprintStepCost(int direction, int row, int column, const MapGrid& map, PathCostHandler cost);

// The search. distance measures from a cell to the reference of DistanceReference, set by the
// caller. Answers kCellPathFound (the path ends within range), kCellPathTrapped (empty path),
// kCellPathStopped (the best walker's path cut at its closest point, or empty) or
// kCellPathTooLong (the best walker's path).
int FindCellPath(int32_t target_row, DistanceMetric distance, int32_t start_row, int32_t start_column,
                 int32_t target_column, const MapGrid& map, CELL_PATH& path, int32_t range, PathCostHandler cost);
// The same search asking the cost operation for every step. FindCellPath answers as it does;
// for one-cell walkers of the cost operations that only look at flags it tests the flags itself.
int FindCellPathPlain(int32_t target_row, DistanceMetric distance, int32_t start_row, int32_t start_column,
                      int32_t target_column, const MapGrid& map, CELL_PATH& path, int32_t range,
                      PathCostHandler cost);

// The steps of one-cell walkers over a map that does not change, worked out once for many
// searches: for each interior cell bit 0 when the cost operation answers free outside the
// look-ahead, bit 1 when the cell is held (reserved or occupied) and so blocks during it.
struct CELL_STEP_GRID {
    std::vector<uint8_t> cells;
    int32_t rows = 0, cols = 0;
    PathCostHandler cost = nullptr;  // null: not prepared
};
// Fills the grid from the map as it is now; false (cost left null) when the cost operation
// looks at more than a cell's flags.
bool PrepareStepGrid(CELL_STEP_GRID& grid, const MapGrid& map, PathCostHandler cost);
// FindCellPath reading the prepared grid for the map's cells: the map must not have changed
// since it was prepared. Other costs, maps or footprints search as FindCellPath does.
int FindCellPathOn(const CELL_STEP_GRID& grid, int32_t target_row, DistanceMetric distance, int32_t start_row,
                   int32_t start_column, int32_t target_column, const MapGrid& map, CELL_PATH& path, int32_t range,
                   PathCostHandler cost);
