#pragma once
// What the route benchmark and the crossing test share: seeded maps of four kinds, start-goal
// pairs, a plain 8-connected A* on the same passability as the searches (walkable land; no
// corner cutting), a probe that runs a whole route (zone search and every local search) for one
// unit, and a small headless world of many units moving with UnitRoute through fakes of the
// simulation. The route and cell-query hooks are global, so one probe or world at a time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/movement_tables.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "map/route_hooks.h"
#include "map/route_planner.h"
#include "map/unit_route.h"

namespace kl::bench {

enum class MapKind { Open, Rooms, Maze, Islands };

inline const char* MapKindName(MapKind kind) {
    switch (kind) {
        case MapKind::Open: return "open";
        case MapKind::Rooms: return "rooms";
        case MapKind::Maze: return "maze";
        case MapKind::Islands: return "islands";
    }
    return "?";
}

inline bool IsLand(const MAP_CELL& cell) { return (cell.flags & kCellWalkable) && !(cell.flags & kCellWater); }

// Interior cells of a rows x columns map as a land mask (1 land), row-major.
using LandMask = std::vector<uint8_t>;

inline LandMask MakeLand(MapKind kind, int side, uint32_t seed) {
    std::mt19937 random(seed);
    LandMask land(size_t(side) * side, 1);
    auto at = [&](int r, int c) -> uint8_t& { return land[size_t(r) * side + c]; };
    auto block = [&](int r, int c, int h, int w, uint8_t v) {
        for (int i = std::max(0, r); i < std::min(side, r + h); ++i)
            for (int j = std::max(0, c); j < std::min(side, c + w); ++j) at(i, j) = v;
    };
    switch (kind) {
        case MapKind::Open: {
            // Scattered rocks of 1 to 3 cells a side over about 6 % of the map.
            const int rocks = side * side / 80;
            for (int i = 0; i < rocks; ++i)
                block(int(random() % side), int(random() % side), 1 + int(random() % 3), 1 + int(random() % 3), 0);
            break;
        }
        case MapKind::Rooms: {
            // Rooms of 32 cells with walls two thick and a door of four in most walls.
            constexpr int kPitch = 32, kWall = 2, kDoor = 4;
            for (int r = 0; r < side; r += kPitch) block(r, 0, kWall, side, 0);
            for (int c = 0; c < side; c += kPitch) block(0, c, side, kWall, 0);
            for (int r = 0; r < side; r += kPitch)
                for (int c = 0; c < side; c += kPitch) {
                    if (r > 0 && random() % 6 != 0)
                        block(r, c + kWall + int(random() % (kPitch - kWall - kDoor)), kWall, kDoor, 1);
                    if (c > 0 && random() % 6 != 0)
                        block(r + kWall + int(random() % (kPitch - kWall - kDoor)), c, kDoor, kWall, 1);
                }
            break;
        }
        case MapKind::Maze: {
            // A maze of corridors four wide between walls two thick, with a tenth of the walls
            // knocked out so that there are loops.
            constexpr int kPitch = 6, kWall = 2;
            const int cells = side / kPitch;
            std::fill(land.begin(), land.end(), uint8_t(0));
            std::vector<uint8_t> seen(size_t(cells) * cells, 0);
            std::vector<std::pair<int, int>> stack{{0, 0}};
            seen[0] = 1;
            auto open_cell = [&](int mr, int mc) { block(mr * kPitch + kWall, mc * kPitch + kWall, kPitch - kWall, kPitch - kWall, 1); };
            auto open_between = [&](int r1, int c1, int r2, int c2) {
                const int r = std::min(r1, r2), c = std::min(c1, c2);
                if (r1 != r2) block(r * kPitch + kPitch, c * kPitch + kWall, kWall, kPitch - kWall, 1);
                else block(r * kPitch + kWall, c * kPitch + kPitch, kPitch - kWall, kWall, 1);
            };
            open_cell(0, 0);
            constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            while (!stack.empty()) {
                const auto [mr, mc] = stack.back();
                int options[4], count = 0;
                for (int d = 0; d < 4; ++d) {
                    const int nr = mr + kSteps[d][0], nc = mc + kSteps[d][1];
                    if (nr >= 0 && nc >= 0 && nr < cells && nc < cells && !seen[size_t(nr) * cells + nc])
                        options[count++] = d;
                }
                if (count == 0) {
                    stack.pop_back();
                    continue;
                }
                const int d = options[random() % count];
                const int nr = mr + kSteps[d][0], nc = mc + kSteps[d][1];
                seen[size_t(nr) * cells + nc] = 1;
                open_cell(nr, nc);
                open_between(mr, mc, nr, nc);
                stack.push_back({nr, nc});
            }
            for (int mr = 0; mr < cells; ++mr)
                for (int mc = 0; mc < cells; ++mc) {
                    if (mr + 1 < cells && random() % 10 == 0) open_between(mr, mc, mr + 1, mc);
                    if (mc + 1 < cells && random() % 10 == 0) open_between(mr, mc, mr, mc + 1);
                }
            break;
        }
        case MapKind::Islands: {
            // Islands in a sea from a few sine waves with random phases; some rocks on land.
            const double p1 = (random() % 1000) * 0.00628, p2 = (random() % 1000) * 0.00628,
                         p3 = (random() % 1000) * 0.00628;
            for (int r = 0; r < side; ++r)
                for (int c = 0; c < side; ++c) {
                    const double v = std::sin(r * 0.045 + p1) + std::sin(c * 0.05 + p2) +
                                     0.8 * std::sin((r + c) * 0.021 + p3) + 0.5 * std::sin((r - c) * 0.07);
                    at(r, c) = v > -0.4 ? 1 : 0;
                }
            const int rocks = side * side / 200;
            for (int i = 0; i < rocks; ++i) block(int(random() % side), int(random() % side), 2, 2, 0);
            break;
        }
    }
    return land;
}

// The map of the land mask: land walkable, the rest water in the islands kind and rock elsewhere.
inline std::unique_ptr<MapGrid> MakeRouteMap(MapKind kind, int side, uint32_t seed) {
    const LandMask land = MakeLand(kind, side, seed);
    auto map = std::make_unique<MapGrid>(side, side, MAP_VIEW_SETUP{});
    const uint8_t other = kind == MapKind::Islands ? uint8_t(kCellWalkable | kCellWater) : uint8_t(0);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) map->Cell(r, c).flags = land[size_t(r) * side + c] ? kCellWalkable : other;
    return map;
}

// A plain 8-connected A*: binary heap, octile heuristic (orthogonal 1000, diagonal 1414), no
// corner cutting. Cells are interior cells; answers the path length in cells (diagonals
// sqrt 2) or -1 when the goal cannot be reached.
class PlainAStar {
public:
    explicit PlainAStar(const MapGrid& map) : rows_(map.rows()), cols_(map.cols()) {
        const size_t n = size_t(rows_) * cols_;
        open_.resize(n);
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c) open_[size_t(r) * cols_ + c] = IsLand(map.Cell(r, c)) ? 1 : 0;
        g_.resize(n);
        parent_.resize(n);
        stamp_.assign(n, 0);
        closed_.assign(n, 0);
    }

    double Find(int sr, int sc, int gr, int gc, std::vector<int32_t>* path = nullptr) {
        if (!Open(sr, sc) || !Open(gr, gc)) return -1;
        ++generation_;
        heap_.clear();
        const int32_t start = sr * cols_ + sc, goal = gr * cols_ + gc;
        Touch(start, 0, -1);
        Push(start, Heuristic(sr, sc, gr, gc));
        while (!heap_.empty()) {
            std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
            const int32_t cell = heap_.back().second;
            heap_.pop_back();
            if (closed_[cell] == generation_) continue;
            closed_[cell] = generation_;
            if (cell == goal) break;
            const int r = cell / cols_, c = cell % cols_;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    if (dr == 0 && dc == 0) continue;
                    const int nr = r + dr, nc = c + dc;
                    if (!Open(nr, nc)) continue;
                    if (dr != 0 && dc != 0 && (!Open(r + dr, c) || !Open(r, c + dc))) continue;
                    const int32_t next = nr * cols_ + nc;
                    if (closed_[next] == generation_) continue;
                    const int32_t cost = g_[cell] + (dr != 0 && dc != 0 ? 1414 : 1000);
                    if (stamp_[next] == generation_ && g_[next] <= cost) continue;
                    Touch(next, cost, cell);
                    Push(next, cost + Heuristic(nr, nc, gr, gc));
                }
        }
        if (closed_[goal] != generation_) return -1;
        double length = 0;
        if (path) path->clear();
        for (int32_t cell = goal; cell != start; cell = parent_[cell]) {
            if (path) path->push_back(cell);
            const int32_t from = parent_[cell];
            length += (from / cols_ != cell / cols_ && from % cols_ != cell % cols_) ? std::sqrt(2.0) : 1.0;
        }
        if (path) {
            path->push_back(start);
            std::reverse(path->begin(), path->end());
        }
        return length;
    }

    // Cells the last Find closed (expanded).
    int32_t ClosedCount() const {
        return int32_t(std::count(closed_.begin(), closed_.end(), generation_));
    }

    bool Open(int r, int c) const {
        return r >= 0 && c >= 0 && r < rows_ && c < cols_ && open_[size_t(r) * cols_ + c];
    }

private:
    static int32_t Heuristic(int r, int c, int gr, int gc) {
        const int32_t dr = std::abs(r - gr), dc = std::abs(c - gc);
        return 1000 * std::abs(dr - dc) + 1414 * std::min(dr, dc);
    }
    void Touch(int32_t cell, int32_t cost, int32_t parent) {
        stamp_[cell] = generation_;
        g_[cell] = cost;
        parent_[cell] = parent;
    }
    void Push(int32_t cell, int32_t f) {
        heap_.push_back({f, cell});
        std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
    }

    int rows_ = 0;
    int cols_ = 0;
    uint32_t generation_ = 0;
    std::vector<uint8_t> open_;
    std::vector<int32_t> g_;
    std::vector<int32_t> parent_;
    std::vector<uint32_t> stamp_;
    std::vector<uint32_t> closed_;
    std::vector<std::pair<int32_t, int32_t>> heap_;
};

// The connected parts of the land as the A* moves (no corner cutting); 0 for no land.
inline std::vector<int32_t> LandComponents(const PlainAStar& astar, int side) {
    std::vector<int32_t> label(size_t(side) * side, 0);
    std::vector<int32_t> queue;
    int32_t next = 0;
    for (int r0 = 0; r0 < side; ++r0)
        for (int c0 = 0; c0 < side; ++c0) {
            if (!astar.Open(r0, c0) || label[size_t(r0) * side + c0]) continue;
            label[size_t(r0) * side + c0] = ++next;
            queue.assign(1, r0 * side + c0);
            for (size_t head = 0; head < queue.size(); ++head) {
                const int r = queue[head] / side, c = queue[head] % side;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) {
                        const int nr = r + dr, nc = c + dc;
                        if (!astar.Open(nr, nc) || label[size_t(nr) * side + nc]) continue;
                        if (dr != 0 && dc != 0 && (!astar.Open(r + dr, c) || !astar.Open(r, c + dc))) continue;
                        label[size_t(nr) * side + nc] = next;
                        queue.push_back(nr * side + nc);
                    }
            }
        }
    return label;
}

struct RoutePair {
    int start_row = 0;
    int start_column = 0;
    int goal_row = 0;
    int goal_column = 0;
    int Distance() const { return std::max(std::abs(start_row - goal_row), std::abs(start_column - goal_column)); }
};

// Random pairs of land cells that the A* connects; with max_distance > 0 the goal lies within
// that many cells (Chebyshev) of the start.
inline std::vector<RoutePair> MakePairs(const PlainAStar& astar, int side, int count, uint32_t seed,
                                        int max_distance = 0) {
    const std::vector<int32_t> label = LandComponents(astar, side);
    std::mt19937 random(seed);
    std::vector<RoutePair> pairs;
    for (int tries = 0; int(pairs.size()) < count && tries < count * 10000; ++tries) {
        RoutePair p;
        p.start_row = int(random() % side);
        p.start_column = int(random() % side);
        if (max_distance > 0) {
            const int span = 2 * max_distance + 1;
            p.goal_row = p.start_row - max_distance + int(random() % span);
            p.goal_column = p.start_column - max_distance + int(random() % span);
        } else {
            p.goal_row = int(random() % side);
            p.goal_column = int(random() % side);
        }
        if (!astar.Open(p.start_row, p.start_column) || !astar.Open(p.goal_row, p.goal_column)) continue;
        const int32_t a = label[size_t(p.start_row) * side + p.start_column];
        if (a == 0 || a != label[size_t(p.goal_row) * side + p.goal_column] || p.Distance() == 0) continue;
        pairs.push_back(p);
    }
    return pairs;
}

// Length in cells of a path of direction codes (diagonals sqrt 2).
inline double StepsLength(const uint8_t* steps, int32_t count) {
    double length = 0;
    for (int32_t i = 0; i < count; ++i) {
        const DIRECTION_STEP s = DirectionSteps[steps[i] & 0x0F];
        length += (s.row != 0 && s.column != 0) ? std::sqrt(2.0) : 1.0;
    }
    return length;
}

// Whole routes for one unit standing alone on a map: the zone search, then the local searches
// of every zone step, the full path gathered in ScratchRoute.
class RouteProbe {
public:
    explicit RouteProbe(MapGrid& map) : map_(map) {
        GetRoutePlannerHooks().game_tick = [] { return uint32_t(1); };
        planner_.BuildZones(map);
        SetRoutePlannerInUse(&planner_);
        ROUTE_HOOKS& hooks = GetRouteHooks();
        hooks.describe_object = [this](int32_t n) {
            ROUTE_OBJECT o;
            if (n != kObject) return o;
            o.exists = true;
            o.kind = kObjectKindUnit;
            o.row = pair_.start_row;
            o.column = pair_.start_column;
            o.map = &map_;
            o.route = &route_;
            return o;
        };
        hooks.find_approach_cell = [this](int32_t, int32_t, UnitRoute& r) {
            r.metric_index = 0;
            r.target_row1 = r.target_row2 = uint16_t(pair_.goal_row);
            r.target_column1 = r.target_column2 = uint16_t(pair_.goal_column);
            return 0;
        };
    }
    ~RouteProbe() {
        ResetRouteHooks();
        ResetRoutePlannerHooks();
        SetRoutePlannerInUse(nullptr);
    }
    RouteProbe(const RouteProbe&) = delete;
    RouteProbe& operator=(const RouteProbe&) = delete;

    // Plans and expands the route; true when the full path ends on the goal.
    bool Run(const RoutePair& pair) {
        Plan(pair);
        return Expand();
    }
    // The zone search alone, as a unit's first tick does.
    void Plan(const RoutePair& pair) {
        pair_ = pair;
        route_.Init(true);
        route_.Plan(kObject);
    }
    // The local searches along the planned zone path; true when the full path ends on the goal.
    bool Expand() {
        const RoutePair& pair = pair_;
        ScratchRoute.full_length = 0;
        ScratchRoute.full_overflow = false;
        int32_t end_row = 0, end_column = 0;
        route_.RefreshLocalPath(end_row, end_column, kObject);
        return end_row == pair.goal_row && end_column == pair.goal_column;
    }
    double Length() const { return StepsLength(ScratchRoute.full_path, ScratchRoute.full_length); }
    RoutePlanner& planner() { return planner_; }

private:
    static constexpr int32_t kObject = 1;
    MapGrid& map_;
    RoutePlanner planner_;
    UnitRoute route_;
    RoutePair pair_;
};

// Many units crossing a map, each tick advanced in number order. The fakes: a move takes one
// tick (the unit stands on the next cell at once), a unit is busy moving until it reached its
// goal, waits count down one a tick, and a route that ends short of its goal is given again after
// a pause, a few times.
class CrossingWorld {
public:
    static constexpr int kRestartPause = 15;
    static constexpr int kRestartLimit = 6;

    struct Unit {
        ROUTE_OBJECT info;
        int32_t wait_counter = 0;
        int goal_row = 0;
        int goal_column = 0;
        bool arrived = false;
        bool gave_up = false;
        int restarts = 0;
        int moves = 0;
        int arrival_tick = -1;
        std::unique_ptr<UnitRoute> route;
    };

    explicit CrossingWorld(std::unique_ptr<MapGrid> map) : map_(std::move(map)) {
        GetRoutePlannerHooks().game_tick = [this] { return tick_; };
        planner_.BuildZones(*map_);
        SetRoutePlannerInUse(&planner_);
        ROUTE_HOOKS& h = GetRouteHooks();
        h.describe_object = [this](int32_t n) { return Valid(n) ? units_[size_t(n - 1)].info : ROUTE_OBJECT{}; };
        h.find_approach_cell = [this](int32_t n, int32_t, UnitRoute& r) {
            const Unit& u = units_[size_t(n - 1)];
            r.metric_index = 0;
            r.target_row1 = r.target_row2 = uint16_t(u.goal_row);
            r.target_column1 = r.target_column2 = uint16_t(u.goal_column);
            return 0;
        };
        h.move_to = [this](int32_t n, int32_t r, int32_t c) { Arrive(n, r, c); };
        h.wait = [this](int32_t n, int32_t ticks) {
            units_[size_t(n - 1)].wait_counter += ticks;
            units_[size_t(n - 1)].info.last_wait = ticks;
        };
        h.clear_wait = [this](int32_t n) { units_[size_t(n - 1)].wait_counter = 0; };
        h.set_blocking_object = [this](int32_t n, int32_t b) { units_[size_t(n - 1)].info.blocking_object = b; };
        h.set_facing = [this](int32_t n, int f) { units_[size_t(n - 1)].info.facing = f; };
        CELL_QUERY_HOOKS& q = GetCellQueryHooks();
        q.is_busy_moving = [this](int32_t n) { return Valid(n) && !units_[size_t(n - 1)].arrived; };
        q.describe_object = [this](int32_t n) {
            LIVE_OBJECT_INFO info;
            if (!Valid(n)) return info;
            const Unit& u = units_[size_t(n - 1)];
            info.exists = true;
            info.row = u.info.row;
            info.column = u.info.column;
            info.wait_counter = u.wait_counter;
            info.waits_for = u.info.blocking_object;
            info.route_running = !u.arrived && u.route->local_length > 0;
            return info;
        };
    }
    ~CrossingWorld() {
        ResetRouteHooks();
        ResetCellQueryHooks();
        ResetRoutePlannerHooks();
        SetRoutePlannerInUse(nullptr);
    }
    CrossingWorld(const CrossingWorld&) = delete;
    CrossingWorld& operator=(const CrossingWorld&) = delete;

    // A unit on a free land cell, heading for a goal cell (interior cells).
    void AddUnit(int row, int column, int goal_row, int goal_column) {
        Unit& u = units_.emplace_back();
        const int32_t n = int32_t(units_.size());
        u.info.exists = true;
        u.info.kind = kObjectKindUnit;
        u.info.row = row;
        u.info.column = column;
        u.info.map = map_.get();
        u.goal_row = goal_row;
        u.goal_column = goal_column;
        u.route = std::make_unique<UnitRoute>();
        u.info.route = u.route.get();
        MAP_CELL& cell = map_->Cell(row, column);
        cell.flags |= kCellOccupied;
        cell.amount = uint16_t(n);
        u.arrived = row == goal_row && column == goal_column;
    }

    void Tick() {
        for (size_t i = 0; i < units_.size(); ++i) {
            Unit& u = units_[i];
            if (u.arrived || u.gave_up) continue;
            if (u.wait_counter > 0) {
                --u.wait_counter;
                continue;
            }
            const int32_t n = int32_t(i + 1);
            const bool ended = AdvanceUnitRoute(*u.route, n);
            if (u.info.row == u.goal_row && u.info.column == u.goal_column) {
                u.arrived = true;
                u.arrival_tick = int(tick_);
            } else if (ended) {
                if (++u.restarts > kRestartLimit) {
                    u.gave_up = true;
                    continue;
                }
                u.route->Init(true);
                u.wait_counter = kRestartPause;
            }
        }
        ++tick_;
    }

    // Ticks until every unit arrived or gave up, at most max_ticks; answers the ticks run.
    int Run(int max_ticks) {
        int t = 0;
        for (; t < max_ticks && Moving() > 0; ++t) Tick();
        return t;
    }
    int Moving() const {
        int count = 0;
        for (const Unit& u : units_) count += !u.arrived && !u.gave_up;
        return count;
    }
    int Arrived() const {
        int count = 0;
        for (const Unit& u : units_) count += u.arrived;
        return count;
    }

    const std::vector<Unit>& units() const { return units_; }
    MapGrid& map() { return *map_; }
    uint32_t tick() const { return tick_; }

private:
    bool Valid(int32_t n) const { return n >= 1 && n <= int32_t(units_.size()); }
    void Arrive(int32_t n, int32_t r, int32_t c) {
        Unit& u = units_[size_t(n - 1)];
        MAP_CELL& from = map_->Cell(u.info.row, u.info.column);
        from.flags &= uint8_t(~kCellOccupied);
        from.amount = 0;
        MAP_CELL& to = map_->Cell(r, c);
        to.flags = uint8_t((to.flags | kCellOccupied) & ~kCellReserved);
        to.amount = uint16_t(n);
        u.info.row = r;
        u.info.column = c;
        ++u.moves;
    }

    std::unique_ptr<MapGrid> map_;
    RoutePlanner planner_;
    std::vector<Unit> units_;
    uint32_t tick_ = 1;
};

// The crossing: a square map of land with two walls across the middle, each with a gap of four
// cells in every 16 rows, and rocks between them; units start on free cells of the left band
// (every other row and column) and head for cells of the right band, spaced the same way, so
// that units standing on their goals never wall off the others.
inline std::unique_ptr<MapGrid> MakeCrossingMap(int side, uint32_t seed) {
    std::mt19937 random(seed);
    auto map = std::make_unique<MapGrid>(side, side, MAP_VIEW_SETUP{});
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) map->Cell(r, c).flags = kCellWalkable;
    const int band = side / 4;
    for (int wall : {side / 2 - side / 8, side / 2 + side / 8}) {
        for (int r = 0; r < side; ++r)
            for (int c = wall; c < wall + 2; ++c) map->Cell(r, c).flags = 0;
        for (int r = 0; r + 16 <= side; r += 16) {
            const int gap = r + int(random() % 12);
            for (int g = gap; g < gap + 4; ++g)
                for (int c = wall; c < wall + 2; ++c) map->Cell(g, c).flags = kCellWalkable;
        }
    }
    const int rocks = side * (side - 2 * band) / 60;
    for (int i = 0; i < rocks; ++i) {
        const int r = int(random() % side), c = band + 2 + int(random() % (side - 2 * band - 4));
        map->Cell(r, c).flags = 0;
    }
    return map;
}

// count units from the left band to distinct goals in the right band, in random order; with
// both_ways every other unit starts on the right and heads left, so the two streams meet.
inline void PlaceCrossingUnits(CrossingWorld& world, int count, uint32_t seed, bool both_ways = false) {
    const int side = world.map().rows();
    const int band = side / 4;
    std::vector<std::pair<int, int>> starts, goals;
    for (int r = 1; r < side - 1; r += 2)
        for (int c = 1; c < band; c += 2) {
            starts.push_back({r, c});
            goals.push_back({r, side - 1 - c});
        }
    std::mt19937 random(seed);
    std::shuffle(starts.begin(), starts.end(), random);
    std::shuffle(goals.begin(), goals.end(), random);
    for (int i = 0; i < count && i < int(starts.size()); ++i) {
        auto from = starts[size_t(i)], to = goals[size_t(i)];
        if (both_ways && i % 2 == 1) {
            from.second = side - 1 - from.second;
            to.second = side - 1 - to.second;
        }
        world.AddUnit(from.first, from.second, to.first, to.second);
    }
}

}  // namespace kl::bench
