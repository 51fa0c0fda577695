#include "sim/route_probes.h"

#include <algorithm>
#include <cstdint>

#include "data/handler_tables.h"
#include "data/movement_tables.h"
#include "data/object_type.h"
#include "map/cell_queries.h"
#include "map/grid_path.h"
#include "map/map_grid.h"
#include "map/route_areas.h"
#include "map/route_hooks.h"
#include "map/unit_route.h"
#include "sim/command_driver.h"
#include "sim/object_create.h"
#include "sim/object_geometry.h"
#include "sim/object_pool.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/tool_use.h"
#include "sim/type_flags.h"

namespace {

constexpr int kPlacementFree = 10;
constexpr int32_t kNoBest = 1000;

struct RECT {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t Width() const { return x2 - x1 + 1; }
    int32_t Height() const { return y2 - y1 + 1; }
};

// The command TestRouteTo probes with, for the unit it probes; the routes' hook asks for the
// unit's own command otherwise.
const QUEUED_COMMAND* ProbeCommand = nullptr;
const GAME_OBJECT* ProbeUnit = nullptr;

int32_t Width(const GAME_OBJECT& o) { return o.type != nullptr ? std::max<int32_t>(1, o.type->footprintWidth) : 1; }
int32_t Height(const GAME_OBJECT& o) { return o.type != nullptr ? std::max<int32_t>(1, o.type->footprintHeight) : 1; }
uint8_t MoveClass(const GAME_OBJECT& o) { return o.type != nullptr ? o.type->moveClass : 4; }
bool Overlap(const RECT& a, const RECT& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }

RECT Clip(RECT r, const MapGrid& map) {
    r.x1 = std::clamp(r.x1, 0, map.rows() - 1);
    r.x2 = std::clamp(r.x2, 0, map.rows() - 1);
    r.y1 = std::clamp(r.y1, 0, map.cols() - 1);
    r.y2 = std::clamp(r.y2, 0, map.cols() - 1);
    return r;
}

// Calls visit on every cell of the rectangle's outline.
template <class Visit>
void ForOutline(const RECT& r, Visit visit) {
    for (int32_t x = r.x1; x <= r.x2; ++x) {
        visit(x, r.y1);
        if (r.y2 != r.y1) visit(x, r.y2);
    }
    for (int32_t y = r.y1 + 1; y < r.y2; ++y) {
        visit(r.x1, y);
        if (r.x2 != r.x1) visit(r.x2, y);
    }
}

const OBJECT_TYPE* TypeOfIndex(uint16_t index) {
    const OBJECT_TYPE_LIST* types = GetObjectCreationHooks().types;
    if (types == nullptr || index >= types->types.size()) return nullptr;
    return &types->types[index];
}

void SetOwnOccupied(GAME_OBJECT& unit, MapGrid& map, bool on) {
    const int32_t number = NumberOfObject(&unit);
    for (int32_t i = 0; i < Width(unit); ++i) {
        for (int32_t j = 0; j < Height(unit); ++j) {
            if (!map.InMap(unit.cellX + i, unit.cellY + j)) continue;
            MAP_CELL& cell = map.Cell(unit.cellX + i, unit.cellY + j);
            if (on && cell.amount == number) cell.flags |= kCellOccupied;
            if (!on && (cell.flags & kCellOccupied) != 0 && cell.amount == number) cell.flags &= ~kCellOccupied;
        }
    }
}

int RouteApproach(int32_t object, int32_t target, UnitRoute& route) {
    GAME_OBJECT* unit = ObjectOfNumber(object);
    if (unit == nullptr) return kApproachFound;
    QUEUED_COMMAND command = ProbeUnit == unit && ProbeCommand != nullptr ? *ProbeCommand : unit->command;
    if (target != 0) {
        command.target = ObjectOfNumber(target);
        command.x = command.y = -1;
        command.type_index = kNoTypeIndex;
    }
    return FindApproachCell(*unit, command, 0, nullptr, nullptr, nullptr, &route);
}

}  // namespace

GAME_OBJECT* ObjectOfNumber(int32_t number) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr || number <= 0 || number >= pool->Capacity()) return nullptr;
    GAME_OBJECT& object = (*pool)[number];
    return object.inUse ? &object : nullptr;
}

int32_t NumberOfObject(const GAME_OBJECT* object) {
    const OBJECT_POOL* pool = GetPool(kPoolMain);
    const int32_t slot = pool != nullptr && object != nullptr ? pool->SlotOf(object) : -1;
    return slot > 0 ? slot : 0;
}

namespace {

// What the approach search aims at: the target rectangle, how exactly, and whether the target
// moved to the unit's own route area.
struct APPROACH {
    RECT target;
    int exact_mode = 0;
    bool moved = false;
    bool landscape = false;  // the landscape object covering the command's cell
};

bool IsComputerPlayer(int player) {
    const auto& own = GetCommandDriverHooks().isComputerPlayer;
    if (own) return own(player);
    return player >= 0 && player < kPlayerCount && PLAYER_AI[player] != nullptr;
}


// The nearest cell of the unit's own route area to the target, by rings of growing distance.
bool NearestCellOfArea(const MapGrid& map, const RECT& target, uint8_t area, int32_t& bx, int32_t& by) {
    const int32_t cx2 = target.x1 + target.x2, cy2 = target.y1 + target.y2;
    const int32_t limit = std::max(map.rows(), map.cols());
    int64_t best = -1;
    for (int32_t d = 1; d <= limit && best < 0; ++d) {
        const RECT ring{target.x1 - d, target.y1 - d, target.x2 + d, target.y2 + d};
        ForOutline(ring, [&](int32_t x, int32_t y) {
            if (!map.InMap(x, y) || map.RouteArea(x, y) != area) return;
            // Doubled coordinates keep the centre of an even-sided target whole.
            const int64_t dx = 2 * x - cx2, dy = 2 * y - cy2;
            const int64_t e = dx * dx + dy * dy;
            if (best < 0 || e < best) {
                best = e;
                bx = x;
                by = y;
            }
        });
    }
    return best >= 0;
}

// kApproachFound with the approach filled, or kApproachNone (a building site under the unit
// with no placeable cell around it).
int ResolveApproach(GAME_OBJECT& unit, const QUEUED_COMMAND& command, const MapGrid& map, APPROACH& out) {
    const int32_t uw = Width(unit), uh = Height(unit);
    const uint8_t move_class = MoveClass(unit);
    const bool flying = move_class == 8 || move_class == 10;
    const RECT own{unit.cellX, unit.cellY, unit.cellX + uw - 1, unit.cellY + uh - 1};
    RECT target;
    bool exact = true;
    if (command.type_index != kNoTypeIndex) {
        const OBJECT_TYPE* site = TypeOfIndex(command.type_index);
        const int32_t w = site != nullptr ? std::max<int>(1, site->footprintWidth) : 1;
        const int32_t h = site != nullptr ? std::max<int>(1, site->footprintHeight) : 1;
        target = {command.x, command.y, command.x + w - 1, command.y + h - 1};
        if (Overlap(own, target)) {
            // The unit stands on its own site: the nearest placeable cell around it.
            const RECT ring = Clip({target.x1 - uw, target.y1 - uh, target.x2 + uw, target.y2 + uh}, map);
            int32_t best = kNoBest, bx = -1, by = -1;
            ForOutline(ring, [&](int32_t x, int32_t y) {
                int32_t row = x, column = y;
                if (TestPlacement(map, row, column, unit.typeIndex, unit.owner, false, true, -1) != kPlacementFree)
                    return;
                const int32_t d = GetDistanceToCell(unit, x, y);
                if (d < best) {
                    best = d;
                    bx = x;
                    by = y;
                }
            });
            if (bx < 0) return kApproachNone;
            target = {bx, by, bx, by};
        }
    } else if (command.target != nullptr) {
        GAME_OBJECT& other = *command.target;
        target = {other.cellX, other.cellY, other.cellX + Width(other) - 1, other.cellY + Height(other) - 1};
        const bool other_flies = other.type != nullptr && (other.type->moveClass == 8 || other.type->moveClass == 10);
        if (flying != other_flies) exact = false;
        // A chased unit: the route compares this direction with the one to the unit later.
        if (other.type != nullptr && other.type->kind == kObjectUnit && &other != &unit)
            unit.direction = GetDirectionToObject(unit, other);
    } else {
        target = {command.x, command.y, command.x, command.y};
        exact = false;
        if (map.InMap(command.x, command.y)) {
            const MAP_CELL& cell = map.Cell(command.x, command.y);
            const bool computer_roams = IsComputerPlayer(unit.owner) && unit.command.code != kOrderGather;
            const bool covered = (cell.flags & kCellWalkable) == 0 && cell.object_sprite != kNoSprite;
            out.landscape = covered;
            if (!computer_roams && covered) {
                int32_t ox = command.x, oy = command.y;
                FindObjectOrigin(map, ox, oy);
                int32_t rows = 1, columns = 1;
                if (map.InMap(ox, oy)) LandscapeFootprint(map.Cell(ox, oy), rows, columns);
                target = {ox, oy, ox + rows - 1, oy + columns - 1};
                exact = true;
            }
        }
    }
    target = Clip(target, map);
    const EFFECT_RECORD* tool = unit.useRecord != nullptr ? CurrentTool(unit) : nullptr;
    int exact_mode = tool != nullptr ? ToolRangeMode(*tool) : (exact ? 1 : 0);
    bool moved = false;
    if (move_class == 4 && map.InMap(unit.cellX, unit.cellY)) {
        const uint8_t area = map.RouteArea(unit.cellX, unit.cellY);
        int32_t bx = -1, by = -1;
        // Another island: the nearest cell of the unit's own area stands in for the target.
        if (!ReachesRouteArea(map, target.x1, target.y1, target.x2, target.y2, area) && NearestCellOfArea(map, target, area, bx, by)) {
            target = {bx, by, bx, by};
            exact_mode = 0;
            moved = true;
            out.landscape = false;
        }
    }
    out.target = target;
    out.exact_mode = exact_mode;
    out.moved = moved;
    return kApproachFound;
}

int MetricOf(const GAME_OBJECT& unit, const APPROACH& approach) {
    return (approach.target.Width() > 1 || approach.target.Height() > 1 ? 1 : 0) +
           (approach.exact_mode >= 2 ? 2 : 0) + (Width(unit) > 1 || Height(unit) > 1 ? 4 : 0);
}

// The range the cell path must come within: the unit's action range; a cell under a landscape
// object can never be stood on, so it is reached from a neighbouring cell at least.
int32_t PathRange(const GAME_OBJECT& unit, const APPROACH& approach) {
    const int32_t range = unit.trajectoryFlags;
    return approach.landscape ? std::max<int32_t>(1, range) : range;
}

void SetDistanceReference(const GAME_OBJECT& unit, const APPROACH& approach) {
    DistanceReference.row1 = approach.target.x1;
    DistanceReference.column1 = approach.target.y1;
    DistanceReference.row2 = approach.target.x2;
    DistanceReference.column2 = approach.target.y2;
    DistanceReference.footprint_rows = Width(unit);
    DistanceReference.footprint_columns = Height(unit);
}

// With a step grid, the search reads it; an unprepared one is filled first, while the unit's
// own cells are free as in every search.
int RunApproachPath(GAME_OBJECT& unit, const APPROACH& approach, MapGrid& map, int32_t search_limit,
                    CELL_PATH& path, CELL_STEP_GRID* steps = nullptr) {
    const uint8_t move_class = MoveClass(unit);
    const int metric = MetricOf(unit, approach);
    SetDistanceReference(unit, approach);
    const bool ground = move_class != 8 && move_class != 10;
    if (ground) SetOwnOccupied(unit, map, false);
    PathSearchSettings.footprint_rows = Width(unit);
    PathSearchSettings.footprint_columns = Height(unit);
    PathSearchSettings.look_ahead = search_limit;
    const RECT& t = approach.target;
    const int32_t tx = t.x1 + (t.x2 - t.x1) / 2, ty = t.y1 + (t.y2 - t.y1) / 2;
    const PathCostHandler cost = PathCostHandlerFor(move_class);
    if (steps != nullptr && steps->cost != cost) PrepareStepGrid(*steps, map, cost);
    const int answer =
        steps != nullptr ? FindCellPathOn(*steps, tx, DistanceMetrics[metric], unit.cellX, unit.cellY, ty, map, path,
                                          PathRange(unit, approach), cost)
                         : FindCellPath(tx, DistanceMetrics[metric], unit.cellX, unit.cellY, ty, map, path,
                                        PathRange(unit, approach), cost);
    if (ground) SetOwnOccupied(unit, map, true);
    return answer;
}

// The fewest steps any path needs: each step changes the Chebyshev distance between the unit's
// footprint and the target by one at most, and every metric is at least that distance.
int32_t FewestSteps(const GAME_OBJECT& unit, const APPROACH& approach) {
    const RECT& t = approach.target;
    const int32_t x1 = unit.cellX, x2 = unit.cellX + Width(unit) - 1;
    const int32_t y1 = unit.cellY, y2 = unit.cellY + Height(unit) - 1;
    const int32_t dx = x1 > t.x2 ? x1 - t.x2 : (x2 < t.x1 ? t.x1 - x2 : 0);
    const int32_t dy = y1 > t.y2 ? y1 - t.y2 : (y2 < t.y1 ? t.y1 - y2 : 0);
    return std::max(dx, dy) - PathRange(unit, approach);
}

CELL_PATH SharedRoutePath;

}  // namespace

bool RouteLengthShortcut = true;

int FindApproachCell(GAME_OBJECT& unit, const QUEUED_COMMAND& command, int32_t search_limit, CELL_PATH* path,
                     int32_t* length, bool* moved_out, UnitRoute* route) {
    if (moved_out != nullptr) *moved_out = false;
    if (length != nullptr) *length = 0;
    MapGrid* map = MapOfLayer(unit.layer);
    if (map == nullptr || map->IsEmpty() || unit.type == nullptr) return kApproachNone;
    APPROACH approach;
    if (ResolveApproach(unit, command, *map, approach) != kApproachFound) return kApproachNone;
    if (moved_out != nullptr) *moved_out = approach.moved;
    const int metric = MetricOf(unit, approach);
    SetDistanceReference(unit, approach);
    if (route != nullptr) {
        route->metric_index = static_cast<uint8_t>(metric);
        route->target_row1 = static_cast<uint16_t>(approach.target.x1);
        route->target_column1 = static_cast<uint16_t>(approach.target.y1);
        route->target_row2 = static_cast<uint16_t>(approach.target.x2);
        route->target_column2 = static_cast<uint16_t>(approach.target.y2);
        return approach.moved ? kApproachNone : kApproachFound;
    }
    if (path == nullptr) return kApproachNone;
    const int answer = RunApproachPath(unit, approach, *map, search_limit, *path);
    if (length != nullptr) *length = path->length;
    return answer;
}

int32_t MeasureRouteBelow(GAME_OBJECT& unit, int32_t x, int32_t y, int32_t search_limit, int32_t below) {
    MapGrid* map = MapOfLayer(unit.layer);
    if (map == nullptr || map->IsEmpty() || unit.type == nullptr) return -1;
    QUEUED_COMMAND move;
    move.code = 2;
    move.type_index = kNoTypeIndex;
    move.x = x;
    move.y = y;
    move.target = nullptr;
    APPROACH approach;
    if (ResolveApproach(unit, move, *map, approach) != kApproachFound) return -1;
    if (RouteLengthShortcut) {
        const int32_t fewest = FewestSteps(unit, approach);
        // No path is longer than the search hands back, and none shorter than the fewest steps.
        if (fewest >= below || fewest > kCellPathMax) return -1;
    }
    if (RunApproachPath(unit, approach, *map, search_limit, SharedRoutePath) != kCellPathFound) return -1;
    return SharedRoutePath.length;
}

uint32_t RouteLengthProbe::GridIndex(int32_t x, int32_t y) const {
    return static_cast<uint32_t>((x + kMapFrame) * grid_cols_ + y + kMapFrame);
}

RouteLengthProbe::RouteLengthProbe(GAME_OBJECT& unit) : unit_(unit) {
    steps_.cost = nullptr;
    map_ = MapOfLayer(unit.layer);
    if (map_ == nullptr || map_->IsEmpty() || unit.type == nullptr) {
        map_ = nullptr;
        return;
    }
    // The layered count serves one-cell walkers; others fall back on the Chebyshev bound.
    flood_ = MoveClass(unit) == 4 && Width(unit) == 1 && Height(unit) == 1 && map_->InMap(unit.cellX, unit.cellY);
    const size_t cells = size_t(map_->rows()) * size_t(map_->cols());
    const size_t grid = size_t(map_->grid_rows()) * size_t(map_->grid_cols());
    if (counts_.size() != grid || measured_.size() != cells) {
        counts_.assign(grid, 0);
        pocket_marks_.assign(grid, 0);
        pocket_stamp_ = 0;
        frontier_.assign(grid, 0);
        next_.assign(grid, 0);
        measured_.assign(cells, 0);
        measured_stamps_.assign(cells, 0);
        generation_ = 0;
    }
    if (++generation_ > kLastGeneration) {
        std::fill(counts_.begin(), counts_.end(), 0u);
        std::fill(measured_stamps_.begin(), measured_stamps_.end(), 0u);
        generation_ = 1;
    }
    if (!flood_) return;
    // The measured searches look ahead further than any walker walks, so a cell another unit
    // holds stays shut to them all the way: the count may treat it as a wall.
    static_assert(kMeasureSearchLimit > kCellPathMax);
    blocked_ = kCellWater;
    if (PathCostHandlerFor(4) == &GroundStepCost) blocked_ |= kCellReserved | kCellOccupied;
    grid_cols_ = map_->grid_cols();
    const int32_t rows = map_->rows(), cols = map_->cols();
    static_assert(kCellPathMax + 1 < kShut);
    const uint32_t shut = generation_ << kCountBits | kShut;
    for (int32_t x = -1; x <= rows; ++x) {
        counts_[GridIndex(x, -1)] = shut;
        counts_[GridIndex(x, cols)] = shut;
    }
    for (int32_t y = 0; y < cols; ++y) {
        counts_[GridIndex(-1, y)] = shut;
        counts_[GridIndex(rows, y)] = shut;
    }
    const uint32_t start = GridIndex(unit.cellX, unit.cellY);
    counts_[start] = generation_ << kCountBits;
    frontier_[0] = start;
    frontier_size_ = 1;
    depth_ = 0;
}

// One more layer of the count: every cell the ground search could step on, so that the count
// is never more than any path it could find.
void RouteLengthProbe::Spread() {
    const int32_t g = grid_cols_;
    const int32_t offsets[8] = {-g - 1, -g, -g + 1, -1, 1, g - 1, g, g + 1};
    const uint32_t generation = generation_;
    const uint32_t reached = generation << kCountBits | static_cast<uint32_t>(depth_ + 1);
    const uint32_t shut = generation << kCountBits | kShut;
    const uint8_t blocked = blocked_;
    const MAP_CELL* cells = map_->GridCells();
    uint32_t* counts = counts_.data();
    const uint32_t* frontier = frontier_.data();
    uint32_t* next = next_.data();
    size_t size = 0;
    for (size_t f = 0; f < frontier_size_; ++f) {
        const uint32_t cell = frontier[f];
        for (const int32_t offset : offsets) {
            const uint32_t n = cell + static_cast<uint32_t>(offset);
            if (counts[n] >> kCountBits == generation) continue;
            const uint8_t flags = cells[n].flags;
            // A shut cell stays shut while the probe lives: marked, it is not looked at again.
            if ((flags & kCellWalkable) == 0 || (flags & blocked) != 0) {
                counts[n] = shut;
                continue;
            }
            counts[n] = reached;
            next[size++] = n;
        }
    }
    frontier_.swap(next_);
    frontier_size_ = size;
    ++depth_;
}

// Whether no cell a path to the target may end on can be reached at all: the open cells
// around them (those the count may enter, 8 ways) form a closed pocket that holds neither the
// unit's cell nor a cell the count reached. The flood gives up past a few hundred cells:
// then the count goes on to tell.
bool RouteLengthProbe::Walled(const TARGET& target) {
    constexpr size_t kPocketCells = 384;
    target.pocket_tried = true;
    if (++pocket_stamp_ == 0) {
        std::fill(pocket_marks_.begin(), pocket_marks_.end(), 0u);
        pocket_stamp_ = 1;
    }
    const uint32_t stamp = pocket_stamp_;
    const int32_t g = grid_cols_;
    const int32_t offsets[8] = {-g - 1, -g, -g + 1, -1, 1, g - 1, g, g + 1};
    const uint8_t blocked = blocked_;
    const MAP_CELL* cells = map_->GridCells();
    uint32_t* counts = counts_.data();
    uint32_t* marks = pocket_marks_.data();
    const uint32_t shut = generation_ << kCountBits | kShut;
    pocket_.clear();
    // Answers false when the cell ends the proof (the count reached it), else puts an open one in.
    auto visit = [&](uint32_t n) {
        if (marks[n] == stamp) return true;
        const uint32_t count = counts[n];
        if (count >> kCountBits == generation_) return count == shut;
        const uint8_t flags = cells[n].flags;
        if ((flags & kCellWalkable) == 0 || (flags & blocked) != 0) {
            // Shut to the count as well: Spread would mark it so.
            counts[n] = shut;
            return true;
        }
        marks[n] = stamp;
        pocket_.push_back(n);
        return true;
    };
    for (int32_t cx = target.x1; cx <= target.x2; ++cx)
        for (int32_t cy = target.y1; cy <= target.y2; ++cy)
            if (!visit(GridIndex(cx, cy))) return false;
    for (size_t i = 0; i < pocket_.size(); ++i) {
        if (pocket_.size() > kPocketCells) return false;
        const uint32_t cell = pocket_[i];
        for (const int32_t offset : offsets)
            if (!visit(cell + static_cast<uint32_t>(offset))) return false;
    }
    return true;
}

RouteLengthProbe::TARGET RouteLengthProbe::Target(int32_t x, int32_t y) {
    TARGET target;
    if (map_ == nullptr) return target;
    QUEUED_COMMAND move;
    move.code = 2;
    move.type_index = kNoTypeIndex;
    move.x = x;
    move.y = y;
    APPROACH approach;
    if (ResolveApproach(unit_, move, *map_, approach) != kApproachFound) return target;
    target.none = false;
    target.fewest = FewestSteps(unit_, approach);
    target.ax1 = approach.target.x1;
    target.ay1 = approach.target.y1;
    target.ax2 = approach.target.x2;
    target.ay2 = approach.target.y2;
    target.exact_mode = approach.exact_mode;
    target.landscape = approach.landscape;
    // The path ends on a cell within range of the target.
    const int32_t range = std::max(0, PathRange(unit_, approach));
    const RECT area = Clip({approach.target.x1 - range, approach.target.y1 - range, approach.target.x2 + range,
                            approach.target.y2 + range},
                           *map_);
    target.x1 = area.x1;
    target.y1 = area.y1;
    target.x2 = area.x2;
    target.y2 = area.y2;
    return target;
}

int32_t RouteLengthProbe::LowerBound(const TARGET& target, int32_t cap) {
    if (target.none) return cap;
    const int32_t chebyshev = target.fewest;
    if (chebyshev >= cap || chebyshev > kCellPathMax) return cap;
    if (!flood_) return std::max(0, chebyshev);
    if (target.nearest >= 0) return std::min(target.nearest, cap);
    // The count to the nearest cell a path may end on.
    const int32_t limit = std::min(cap, kCellPathMax + 1);
    if (target.clear >= limit) return cap;
    for (;;) {
        if (target.clear < depth_) {
            int32_t best = INT32_MAX;
            for (int32_t cx = target.x1; cx <= target.x2; ++cx) {
                const uint32_t row = GridIndex(cx, 0);
                for (int32_t cy = target.y1; cy <= target.y2; ++cy) {
                    const uint32_t n = row + static_cast<uint32_t>(cy);
                    const uint32_t count = counts_[n];
                    if (count >> kCountBits == generation_ && (count & kShut) != kShut)
                        best = std::min<int32_t>(best, static_cast<int32_t>(count & kShut));
                }
            }
            // Every cell up to the depth counted so far is known, so a known one is the nearest.
            if (best != INT32_MAX) {
                target.nearest = best;
                return std::min(best, cap);
            }
            target.clear = depth_;
        }
        if (frontier_size_ == 0) target.clear = INT32_MAX;
        if (depth_ >= limit || frontier_size_ == 0) return cap;
        // Well past the straight count and still not reached: perhaps walled in, which a
        // small flood shows sooner than a count over everything the unit can reach.
        if (!target.pocket_tried && depth_ >= target.fewest + kPocketAfter && Walled(target)) {
            target.clear = INT32_MAX;
            return cap;
        }
        // Layers in bursts: counted in one go, the cells stay in the cache. A count spread
        // further than asked gives the same bounds.
        const int32_t until = std::min(kCellPathMax + 1, 2 * depth_ + 1);
        do Spread();
        while (depth_ < until && frontier_size_ != 0);
    }
}

int32_t RouteLengthProbe::Floor(const TARGET& target) const {
    if (target.none) return INT32_MAX;
    if (!flood_) return std::max(0, target.fewest);
    const int32_t counted = target.nearest >= 0 ? target.nearest
                            : target.clear == INT32_MAX ? INT32_MAX
                                                        : target.clear + 1;
    return std::max(target.fewest, counted);
}

// The kept answer for the cell, or -2 when there is none; n is where one would be kept
// (SIZE_MAX: nowhere, the plain rule measures afresh every time).
int32_t RouteLengthProbe::Remembered(int32_t x, int32_t y, size_t& n) const {
    const bool known = RouteLengthShortcut && map_ != nullptr && map_->InMap(x, y);
    n = known ? size_t(x) * size_t(map_->cols()) + size_t(y) : SIZE_MAX;
    return known && measured_stamps_[n] == generation_ ? measured_[n] : -2;
}

void RouteLengthProbe::Remember(size_t n, int32_t length) {
    if (n == SIZE_MAX) return;
    // Lengths never pass kCellPathMax, so they fit.
    measured_stamps_[n] = generation_;
    measured_[n] = static_cast<int16_t>(length);
}

int32_t RouteLengthProbe::Measure(int32_t x, int32_t y) {
    size_t n = 0;
    if (const int32_t kept = Remembered(x, y, n); kept != -2) return kept;
    const bool shortcut = RouteLengthShortcut;
    RouteLengthShortcut = false;
    const int32_t length = MeasureRouteBelow(unit_, x, y, kMeasureSearchLimit, INT32_MAX);
    RouteLengthShortcut = shortcut;
    Remember(n, length);
    return length;
}

int32_t RouteLengthProbe::Measure(const TARGET& target, int32_t x, int32_t y) {
    size_t n = 0;
    if (const int32_t kept = Remembered(x, y, n); kept != -2) return kept;
    // What MeasureRouteBelow would do, from the approach Target worked out: it depends on the
    // unit and the map alone, and neither changes while the probe lives.
    int32_t length = -1;
    if (!target.none && map_ != nullptr) {
        APPROACH approach;
        approach.target = {target.ax1, target.ay1, target.ax2, target.ay2};
        approach.exact_mode = target.exact_mode;
        approach.landscape = target.landscape;
        // Many searches on the same map: past the first few, they read the map's steps from a
        // grid of their own, prepared once.
        CELL_STEP_GRID* steps = ++searches_ > kSearchesBeforeGrid ? &steps_ : nullptr;
        if (RunApproachPath(unit_, approach, *map_, kMeasureSearchLimit, SharedRoutePath, steps) == kCellPathFound)
            length = SharedRoutePath.length;
    }
    Remember(n, length);
    return length;
}

bool TestRouteTo(GAME_OBJECT& unit, int32_t& x, int32_t& y, bool straight, bool keep_target) {
    UnitRoute& route = ScratchRoute.route;
    route.Reset();
    ScratchRoute.full_length = 0;
    ScratchRoute.full_overflow = false;
    if (MoveClass(unit) == 8) straight = true;
    const void* tool = unit.useRecord;
    const int32_t slot = unit.toolSlot;
    unit.useRecord = nullptr;
    unit.toolSlot = -1;
    bool planned = true;
    if (!straight) {
        QUEUED_COMMAND probe;
        probe.code = 3;
        probe.x = x;
        probe.y = y;
        if (const MapGrid* map = MapOfLayer(unit.layer); map != nullptr && map->InMap(x, y)) {
            const MAP_CELL& cell = map->Cell(x, y);
            if ((cell.flags & kCellOccupied) != 0 && (cell.flags & kCellWalkable) == 0) {
                probe.target = ObjectOfNumber(cell.amount);
                if (probe.target == &unit) probe.target = nullptr;
            }
        }
        ProbeCommand = &probe;
        ProbeUnit = &unit;
        route.Plan(NumberOfObject(&unit), 0);
        ProbeCommand = nullptr;
        ProbeUnit = nullptr;
        planned = route.zone_result == 0;
    }
    if (planned && !keep_target) {
        if (straight) {
            int32_t cx = unit.cellX, cy = unit.cellY;
            while ((cx != x || cy != y) && ScratchRoute.full_length < kFullPathCapacity) {
                const int32_t dx = (x > cx) - (x < cx), dy = (y > cy) - (y < cy);
                ScratchRoute.full_path[ScratchRoute.full_length++] = static_cast<uint8_t>(dy * 4 + dx + 5);
                cx += dx;
                cy += dy;
            }
        } else {
            int32_t end_row = x, end_column = y;
            route.RefreshLocalPath(end_row, end_column, NumberOfObject(&unit));
            x = end_row;
            y = end_column;
        }
    }
    unit.useRecord = tool;
    unit.toolSlot = slot;
    return planned;
}

void InstallRouteProbes() {
    ROUTE_HOOKS& hooks = GetRouteHooks();
    hooks.find_approach_cell = RouteApproach;
    hooks.has_free_neighbour = [](int32_t object) {
        const GAME_OBJECT* o = ObjectOfNumber(object);
        return o != nullptr && HasFreeNeighbour(*o);
    };
    hooks.is_busy_moving = [](int32_t object) {
        const GAME_OBJECT* o = ObjectOfNumber(object);
        return o != nullptr && IsBusyMoving(*o);
    };
}

bool ReachesRouteArea(const MapGrid& map, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t area) {
    bool blocked = true;
    for (int32_t x = x1; x <= x2; ++x)
        for (int32_t y = y1; y <= y2; ++y) {
            if (!map.InMap(x, y)) continue;
            const uint8_t here = map.RouteArea(x, y);
            if (here == area) return true;
            if (here != kNoRouteArea) blocked = false;
        }
    if (!blocked) return false;
    bool next_to = false;
    ForOutline({x1 - 1, y1 - 1, x2 + 1, y2 + 1}, [&](int32_t x, int32_t y) {
        if (map.InMap(x, y) && map.RouteArea(x, y) == area) next_to = true;
    });
    return next_to;
}

int32_t ReachedRouteArea(const MapGrid& map, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (map.InMap(x1, y1) && map.RouteArea(x1, y1) != kNoRouteArea) return map.RouteArea(x1, y1);
    int32_t found = -1;
    ForOutline({x1 - 1, y1 - 1, x2 + 1, y2 + 1}, [&](int32_t x, int32_t y) {
        if (found < 0 && map.InMap(x, y) && map.RouteArea(x, y) != kNoRouteArea) found = map.RouteArea(x, y);
    });
    return found;
}

void LandscapeFootprint(const MAP_CELL& cell, int32_t& rows, int32_t& columns) {
    rows = columns = 1;
    const auto& describe = GetCellQueryHooks().describe_sprite;
    if (!describe || cell.object_sprite == kNoSprite) return;
    const LANDSCAPE_SPRITE sprite = describe(cell.object_sprite);
    rows = std::max(1, sprite.rows);
    columns = std::max(1, sprite.columns);
}
