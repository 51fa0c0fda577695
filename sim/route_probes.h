#pragma once
// Route probes: the cell from which a unit reaches its target, and whether a cell can be
// reached at all. The routes reach FindApproachCell through their hooks; InstallRouteProbes
// puts it (and the object queries the routes ask) there.
#include <cstdint>
#include <vector>

#include "data/queued_command.h"
#include "map/grid_path.h"
#include "sim/game_object.h"

class MapGrid;
class UnitRoute;
struct MAP_CELL;
struct CELL_PATH;

// FindApproachCell's answers.
constexpr int kApproachFound = 0;
constexpr int kApproachNone = 2;

// With a route: fills the route's metric index and target rectangle and answers 2 when the
// target moved to the unit's own route area (moved_out is set then), else 0. Without one: the
// cell path search towards the target up to search_limit, path and length filled.
int FindApproachCell(GAME_OBJECT& unit, const QUEUED_COMMAND& command, int32_t search_limit, CELL_PATH* path,
                     int32_t* length, bool* moved_out, UnitRoute* route);

// The path length FindApproachCell finds for a move to the cell (up to search_limit), -1 when no
// path reaches it. With RouteLengthShortcut on, a cell whose path could not be shorter than
// `below` answers -1 without a search.
int32_t MeasureRouteBelow(GAME_OBJECT& unit, int32_t x, int32_t y, int32_t search_limit, int32_t below);
// On by default; off measures every cell (the tests compare the two).
extern bool RouteLengthShortcut;

// Route lengths from one unit to many cells, with a cheap bound to skip the cells that cannot
// win: the count of steps over the cells a ground unit may enter (not those other units hold),
// layer by layer as needed.
class RouteLengthProbe {
public:
    explicit RouteLengthProbe(GAME_OBJECT& unit);
    // What a bound for one cell needs, worked out once: the cells a path to it may end on and
    // the straight count of steps to them.
    struct TARGET {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int32_t fewest = 0;
        bool none = true;  // no approach: every bound is the cap
        // What the count told so far: the nearest end cell's count once one is known, else
        // that none lies within `clear` steps.
        mutable int32_t nearest = -1;
        mutable int32_t clear = -1;
        mutable bool pocket_tried = false;  // whether Walled has looked at its end cells
        // The approach the path search aims at, so that Measure need not work it out again:
        // the target rectangle, the exactness and whether a landscape object covers the cell.
        int32_t ax1 = 0, ay1 = 0, ax2 = 0, ay2 = 0;
        int32_t exact_mode = 0;
        bool landscape = false;
    };
    TARGET Target(int32_t x, int32_t y);
    // The fewest steps any path to the cell could take, or cap when that is cap or more (also
    // when no path can reach it).
    int32_t LowerBound(const TARGET& target, int32_t cap);
    int32_t LowerBound(int32_t x, int32_t y, int32_t cap) { return LowerBound(Target(x, y), cap); }
    // The least layer with LowerBound(target, layer + 1) <= layer that what the count told so
    // far allows: the layers below it need not ask.
    int32_t Floor(const TARGET& target) const;
    // Every bound below the cap is less than layer: the count has spread over all it can reach.
    bool ReachedAll(int32_t layer) const { return map_ == nullptr || (flood_ && frontier_size_ == 0 && layer >= depth_); }
    // What GetRouteLengthTo answers. The map must not change while the probe lives: with
    // RouteLengthShortcut on, each cell's answer is kept for the next ask.
    int32_t Measure(int32_t x, int32_t y);
    // The same for the cell whose target this is.
    int32_t Measure(const TARGET& target, int32_t x, int32_t y);

private:
    // The look-ahead of Measure's searches.
    static constexpr int32_t kMeasureSearchLimit = 300;
    // How many layers past its straight count a target waits before Walled looks at it.
    static constexpr int32_t kPocketAfter = 16;
    // A probe that makes more path searches than this prepares the steps once for the rest.
    static constexpr int32_t kSearchesBeforeGrid = 32;
    void Spread();
    bool Walled(const TARGET& target);
    int32_t Remembered(int32_t x, int32_t y, size_t& n) const;
    void Remember(size_t n, int32_t length);
    uint32_t GridIndex(int32_t x, int32_t y) const;
    GAME_OBJECT& unit_;
    MapGrid* map_ = nullptr;
    bool flood_ = false;
    uint8_t blocked_ = 0;  // flags that shut a walkable cell to the count
    int32_t depth_ = 0;
    int32_t grid_cols_ = 0;  // the count works on the map's framed grid
    // Cells of the framed grid: the frame next to the map's edge is marked shut, so that the
    // count never needs a bounds check.
    size_t frontier_size_ = 0;
    // Shared by all probes: one runs at a time. counts_ covers the framed grid: the probe's
    // generation above kCountBits, below them the count of a reached cell or kShut for a cell
    // found closed to it. measured_ covers the map.
    static constexpr uint32_t kCountBits = 10;
    static constexpr uint32_t kShut = (1u << kCountBits) - 1;
    static constexpr uint32_t kLastGeneration = (1u << (32 - kCountBits)) - 1;
    static inline std::vector<uint32_t> counts_;
    // The cells of the last layer, and room for the next: each cell joins one layer at most.
    static inline std::vector<uint32_t> frontier_, next_;
    // Walled's flood: the cells it has marked (its stamp) and those still to look at.
    static inline std::vector<uint32_t> pocket_marks_, pocket_;
    static inline uint32_t pocket_stamp_ = 0;
    // The steps the measured searches read (see CELL_STEP_GRID), prepared by each probe anew.
    static inline CELL_STEP_GRID steps_;
    int32_t searches_ = 0;
    static inline std::vector<int16_t> measured_;
    static inline std::vector<uint32_t> measured_stamps_;
    static inline uint32_t generation_ = 0;
};

// Whether the cell can be reached. A straight probe (always for flyers) only lists the direct
// line; x and y get the route's end cell unless keep_target is set.
bool TestRouteTo(GAME_OBJECT& unit, int32_t& x, int32_t& y, bool straight, bool keep_target);

// Whether a target on the cells x1..x2, y1..y2 lies in the route area: one of its cells does, or,
// for cells of no area (a building, a tree), a cell next to them does.
bool ReachesRouteArea(const MapGrid& map, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t area);
// The route area such a target is reached from: its first cell's, or the first cell next to it
// that has one; -1 none.
int32_t ReachedRouteArea(const MapGrid& map, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The footprint of the landscape object whose origin is the cell (1 x 1 without a description).
void LandscapeFootprint(const MAP_CELL& cell, int32_t& rows, int32_t& columns);

// The object of pool 0 with the map code's object number; none for 0 and numbers out of use.
GAME_OBJECT* ObjectOfNumber(int32_t number);
int32_t NumberOfObject(const GAME_OBJECT* object);

// Puts FindApproachCell, HasFreeNeighbour and IsBusyMoving into the route hooks.
void InstallRouteProbes();
