/*
 * Steers map objects along a two-level route: a coarse path of zones and, inside it, a short path
 * of cells that is searched again as each stretch is used up. AdvanceUnitRoute drives it one step
 * per call: it plans when no zone path exists, has FollowZonePath fill the local path, then checks
 * and reserves the next cells and moves. The searches share the planner's zone marks, which hold
 * for one generation, and the global RouteObject, which must name the moving object before a
 * search. Flying objects skip the zones and head straight for their aim. Read and Write carry the
 * route through a saved game, and Read checks every part before accepting it.
 */
#include "map/unit_route.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "data/error_log.h"
#include "data/movement_tables.h"
#include "data/simulation_hooks.h"
#include "engine/base/byte_io.h"
#include "engine/base/cp1251.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "map/route_hooks.h"

// RefreshLocalPath appends to this and does not reset the length or the overflow flag, so whoever
// wants a fresh path clears them first.
SCRATCH_ROUTE ScratchRoute;

namespace {

// Not owned. Null stands for GameRoutePlanner, so whoever sets a planner must put null back before
// destroying it.
RoutePlanner* PlannerInUse = nullptr;

// Arguments of hooks.wait, by the reason for the wait. kWaitReserved also serves a step that would
// leave the map, and kWaitStanding a moving occupant that has no local path.
constexpr int kWaitReserved = 15;
constexpr int kWaitNoPlan = 15;
constexpr int kWaitNoPath = 10;
constexpr int kWaitOccupant = 10;
constexpr int kWaitStanding = 3;

// The result is stored as plan_tick and compared with the build ticks of zones, so a replacement
// clock has to agree with the one that stamps the zones.
uint32_t CurrentTick() {
    const auto& tick = GetRoutePlannerHooks().game_tick;
    return tick ? tick() : kl::GetSimulationHooks().gameTick();
}

// The route's own hook takes precedence; without one the general cell query answers.
bool IsBusyMoving(int32_t object) {
    const auto& own = GetRouteHooks().is_busy_moving;
    if (own) return own(object);
    return GetCellQueryHooks().is_busy_moving(object);
}

// A direction code that moves: 0, 1, 2, 4, 6, 8, 9 or 10.
bool IsMovingCode(int code) { return code >= 0 && code <= 10 && code != 3 && code != 5 && code != 7; }

int Sign(int v) { return (v > 0) - (v < 0); }

// Targets are stored in map coordinates, while the searches count grid cells, which begin
// kMapFrame earlier in both directions.
ROUTE_TARGET GridTarget(const UnitRoute& route) {
    return {route.target_row1 + kMapFrame, route.target_column1 + kMapFrame, route.target_row2 + kMapFrame,
            route.target_column2 + kMapFrame};
}

// The mask keeps the index within 0 to 7 whatever the field holds; Read refuses larger values
// outright.
DistanceMetric MetricOf(const UnitRoute& route) { return DistanceMetrics[route.metric_index & 7]; }

void LogRefusedRoute(const char* why) {
    std::string line = "Сохранённый маршрут отвергнут: "_cp.c_str();
    line += why;
    WriteErrorLog(String(line));
}

// Whether the zone was rebuilt after the plan (or is not there any more).
bool ZoneChanged(const RoutePlanner& planner, int32_t zone_row, int32_t zone_column, uint32_t plan_tick) {
    // The bounds test has to come first, because the next line indexes the zone. The comparison is
    // strict: with a plan of tick 100, a zone built at 100 still counts as unchanged and one built
    // at 101 does not.
    if (!planner.InZones(zone_row, zone_column)) return true;
    return planner.Zone(zone_row, zone_column).build_tick > plan_tick;
}

// Clears (clear true) or restores the object flag of the footprint cells the object stands on.
void LiftFootprint(MapGrid& map, const ROUTE_OBJECT& o, int32_t object, bool clear) {
    // A large object overlaps its own cells when it steps, so its flags are lifted around the
    // local search. Each clearing call needs its restoring call, or the object would stand on
    // cells marked free.
    for (int32_t r = o.row; r < o.row + o.footprint_rows; ++r)
        for (int32_t c = o.column; c < o.column + o.footprint_columns; ++c) {
            if (!map.InMap(r, c)) continue;
            MAP_CELL& cell = map.Cell(r, c);
            // Cells that hold another object are left alone in both directions, so its flag is
            // neither cleared nor set here.
            if (cell.amount != uint16_t(object)) continue;
            if (clear) cell.flags &= uint8_t(~kCellOccupied);
            else cell.flags |= kCellOccupied;
        }
}

// Dropping the local path makes the next AdvanceUnitRoute call search again. Once the count
// reaches kRouteBlockLimit, FollowZonePath stops retrying the same zones and closes them instead.
void Blocked(UnitRoute& route) {
    ++route.blocked_count;
    route.ClearPath(false);
    route.look_ahead = kLookAheadBlocked;
}

}  // namespace

RoutePlanner& RoutePlannerInUse() { return PlannerInUse ? *PlannerInUse : GameRoutePlanner; }
void SetRoutePlannerInUse(RoutePlanner* planner) { PlannerInUse = planner; }

// The hooks are created on first use and live until the program ends. ResetRouteHooks assigns over
// the same object, so references taken earlier stay valid.
ROUTE_HOOKS& GetRouteHooks() {
    static ROUTE_HOOKS hooks;
    return hooks;
}
void ResetRouteHooks() { GetRouteHooks() = ROUTE_HOOKS{}; }

// A capacity of 0 marks a route without buffers: AppendStep then refuses steps of both kinds, and
// Write and Read leave out the path bytes. Reset sets the remaining fields.
void UnitRoute::Init(bool with_buffers) {
    zone_capacity = with_buffers ? kZonePathGrowth : 0;
    zone_path.assign(size_t(zone_capacity), 0);
    std::fill(std::begin(local_path), std::end(local_path), uint8_t(0));
    metric_index = 0;
    target_row1 = target_column1 = target_row2 = target_column2 = 0;
    current_zone_row = current_zone_column = 0;
    covered_zones = 0;
    zone_result = 0;
    local_result = 0;
    plan_tick = 0;
    Reset();
}

// Drops both paths but keeps the target, metric, current zone and results. The zone length of 0 is
// what makes the next AdvanceUnitRoute call plan afresh.
void UnitRoute::Reset() {
    look_ahead = 1;
    for (int16_t& z : remembered_zones) z = -1;
    zone_slot = 0;
    local_length = local_position = 0;
    zone_length = zone_position = 0;
    blocked_count = 0;
}

bool UnitRoute::AppendStep(bool zone, uint8_t step) {
    if (zone) {
        if (zone_capacity == 0) return false;
        if (zone_length >= kZonePathMax) {
            // A path that outgrows its limit is thrown away whole rather than cut short, so no
            // caller follows a path that stops partway. The local path below does the same.
            zone_length = 0;
            return false;
        }
        // The buffer grows by a fixed amount and keeps its size when the path is cleared, so
        // zone_capacity must stay equal to the vector's size.
        if (zone_length >= zone_capacity) {
            zone_capacity += kZonePathGrowth;
            zone_path.resize(size_t(zone_capacity), 0);
        }
        zone_path[size_t(zone_length++)] = step;
        return true;
    }
    if (zone_capacity == 0) return false;
    if (local_length >= kLocalPathMax) {
        local_length = 0;
        return false;
    }
    local_path[local_length++] = step;
    return true;
}

void UnitRoute::ReversePath(bool zone) {
    // Turns the used part alone; bytes past the length are leftovers and must not be mixed in.
    if (zone) std::reverse(zone_path.begin(), zone_path.begin() + zone_length);
    else std::reverse(local_path, local_path + local_length);
}

// The positions are left as they were, so a cleared path can have a position beyond its length;
// Read accepts such a state.
void UnitRoute::ClearPath(bool zone) {
    if (zone) zone_length = 0;
    else local_length = 0;
}

uint8_t UnitRoute::PathStep(bool zone, int32_t index) const {
    // An index outside the path gives 5, which IsMovingCode rejects, so callers need no bounds
    // test of their own.
    if (zone) return index >= 0 && index < zone_length ? zone_path[size_t(index)] : uint8_t(5);
    return index >= 0 && index < local_length ? local_path[index] : uint8_t(5);
}

// Runs after find_approach_cell, whose verdict in zone_result decides the range: with verdict 2
// the search must reach the target itself (range 0), otherwise the attack range is enough.
void UnitRoute::SearchZonePath(int32_t object) {
    ROUTE_OBJECT o = GetRouteHooks().describe_object(object);
    RoutePlanner& planner = RoutePlannerInUse();
    int result = kRouteNotFound;
    if (o.map != nullptr && planner.Describes(*o.map, "unit route")) {
        // Marks left in the zones by earlier searches stop counting from here.
        planner.NextGeneration();
        ZONE_SEARCH search;
        search.planner = &planner;
        // The number of rows alone decides which set of zone parts is used.
        search.large = o.footprint_rows > 1;
        search.range = zone_result == 2 ? 0 : o.attack_range;
        search.metric = MetricOf(*this);
        search.map = o.map;
        search.start_row = o.row + kMapFrame;
        search.start_column = o.column + kMapFrame;
        search.target = GridTarget(*this);
        search.route = this;
        result = SearchZoneRoute(search);
    } else {
        zone_length = 0;
    }
    // A verdict other than 0 from the approach search outranks the result of the zone search.
    if (zone_result == 0) zone_result = result;
    // Stamped even when nothing was found; zones built after this tick make the plan stale.
    plan_tick = CurrentTick();
}

// The approach search must come before the zone search, which reads both its verdict and the
// target. Replan differs in passing no target and in leaving RouteObject alone, so its caller must
// have set that already.
void UnitRoute::Plan(int32_t object, int32_t target) {
    RouteObject = object;
    zone_result = GetRouteHooks().find_approach_cell(object, target, *this);
    zone_position = 0;
    SearchZonePath(object);
    blocked_count = 0;
}

void UnitRoute::Replan(int32_t object) {
    zone_result = GetRouteHooks().find_approach_cell(object, 0, *this);
    zone_position = 0;
    SearchZonePath(object);
    blocked_count = 0;
}

// Fills the local path for the next stretch. False tells AdvanceUnitRoute to give the route up.
// True may still come with an empty local path, for instance after a new plan; the caller then
// waits and tries again.
bool UnitRoute::FollowZonePath(int32_t object) {
    RoutePlanner& planner = RoutePlannerInUse();
    ROUTE_OBJECT o = GetRouteHooks().describe_object(object);
    if (o.map == nullptr || !planner.Describes(*o.map, "unit route")) return false;
    if (ZoneChanged(planner, current_zone_row, current_zone_column, plan_tick)) {
        Replan(object);
        return true;
    }
    const bool large = o.footprint_rows > 1;
    // Taken now because planning round the closed parts overwrites both numbers; it decides at the
    // end whether another plan is worth trying.
    const int32_t old_remaining = zone_length - zone_position;
    look_ahead = kLookAheadBlocked;
    planner.NextGeneration();
    // Stands unless the final goal is seeded below, so the later test for 0 can succeed only on
    // that goal's own result.
    local_result = 2;
    ZONE_GOAL goal;
    goal.planner = &planner;
    goal.large = large;
    goal.metric = MetricOf(*this);
    goal.map = o.map;
    goal.start_row = o.row + kMapFrame;
    goal.start_column = o.column + kMapFrame;
    goal.target = GridTarget(*this);
    int32_t zone_row = current_zone_row, zone_column = current_zone_column;
    // Offers the next two zones as goals at once, the farther with the lower cost. With 4 zones in
    // the path and position 3, the first turn seeds the last zone at cost -1 and the second the
    // final target in that zone at -2. With position 4 the first turn seeds the target in the
    // current zone and stops.
    for (int i = 0; i < 2; ++i) {
        goal.cost = int16_t(-1 - i);
        if (zone_position + i == zone_length) {
            if (ZoneChanged(planner, zone_row, zone_column, plan_tick)) {
                Replan(object);
                return true;
            }
            goal.range = o.attack_range;
            goal.final = true;
            goal.zone_row = zone_row;
            goal.zone_column = zone_column;
            local_result = SeedZoneGoal(goal);
            break;
        }
        if (zone_position + i > zone_length) break;
        // The low nibble is the direction, the high one the part of the zone entered: 0x26 goes in
        // direction 6 into part 2.
        uint8_t step = zone_path[size_t(zone_position + i)];
        zone_row += DirectionSteps[step & 0x0F].row;
        zone_column += DirectionSteps[step & 0x0F].column;
        uint8_t part = uint8_t(step >> 4);
        // A changed zone may have fewer parts than the step expects. ZoneChanged also covers zones
        // off the grid, so it must stay ahead of the part lookup.
        if (ZoneChanged(planner, zone_row, zone_column, plan_tick) ||
            part >= planner.Zone(zone_row, zone_column).Parts(large).size()) {
            Replan(object);
            return true;
        }
        if (blocked_count < kRouteBlockLimit) {
            goal.range = 0;
            goal.final = false;
            goal.zone_row = zone_row;
            goal.zone_column = zone_column;
            goal.part = part;
            SeedZoneGoal(goal);
        } else {
            // After too many blocks the parts ahead are marked as visited in this generation, with
            // cost -1, so the zone search below goes round them. A NextGeneration call before that
            // search would undo the marks.
            ZONE_PART& closed = planner.Zone(zone_row, zone_column).Parts(large)[part];
            closed.stamp = planner.generation;
            closed.cost = -1;
        }
    }
    local_position = 0;
    LOCAL_SEARCH local;
    local.large = large;
    local.map = o.map;
    local.start_row = o.row + kMapFrame;
    local.start_column = o.column + kMapFrame;
    local.target = GridTarget(*this);
    local.route = this;
    if (blocked_count < kRouteBlockLimit) {
        // The final goal needs no search here, so the path stays empty and the caller waits.
        if (local_result == 0) {
            ClearPath(false);
            return true;
        }
        if (large) LiftFootprint(*o.map, o, object, true);
        local_result = SearchLocalRoute(local, planner);
        if (large) LiftFootprint(*o.map, o, object, false);
        // Gives up when nothing was found, fewer than four zones remain and the object must reach
        // the target itself. With position 3, a length of 6 ends the route and a length of 7 lets
        // the caller wait and retry.
        if (local_length == 0 && zone_length < zone_position + 4 && o.attack_range == 0) return false;
        return true;
    }
    // Re-plan round the closed parts within the same generation.
    blocked_count = 0;
    // Kept apart from zone_result, which may take the search's result below, because the approach
    // verdict is needed again after a failed search.
    const int approach = GetRouteHooks().find_approach_cell(object, 0, *this);
    zone_result = approach;
    zone_position = 0;
    local_length = 0;
    ZONE_SEARCH search;
    search.planner = &planner;
    search.large = large;
    search.range = approach == 2 ? 0 : o.attack_range;
    search.metric = MetricOf(*this);
    search.map = o.map;
    search.start_row = local.start_row;
    search.start_column = local.start_column;
    search.target = local.target;
    search.route = this;
    const int found = SearchZoneRoute(search);
    if (zone_result == 0) zone_result = found;
    if (found == kRouteFound) {
        // A longer detour is left for the next call to follow. A path of one zone or none is
        // searched at once for the final goal, in a new generation so that the closed parts no
        // longer count.
        if (zone_length >= 2) {
            local_result = 0;
            return true;
        }
        planner.NextGeneration();
        goal.cost = -1;
        goal.range = o.attack_range;
        goal.final = true;
        goal.zone_row = current_zone_row;
        goal.zone_column = current_zone_column;
        SeedZoneGoal(goal);
        local_result = SearchLocalRoute(local, planner);
        if (local_result == 2) zone_result = 2;
        return true;
    }
    if (approach == 2) return true;
    // With no way round, a route that had fewer than four zones left ends; a longer one is planned
    // again without the closed parts.
    if (old_remaining < 4) return false;
    Replan(object);
    return true;
}

// Traces the whole zone path without moving the object: each local search starts where the
// previous one ended, and its steps are appended to ScratchRoute. The route's own local path is
// overwritten and finally holds the last stretch. If the map cannot be searched, the end is the
// object's own cell.
void UnitRoute::RefreshLocalPath(int32_t& end_row, int32_t& end_column, int32_t object) {
    RoutePlanner& planner = RoutePlannerInUse();
    ROUTE_OBJECT o = GetRouteHooks().describe_object(object);
    end_row = o.row;
    end_column = o.column;
    if (o.map == nullptr || !planner.Describes(*o.map, "route test")) return;
    RouteObject = object;
    look_ahead = 0;
    const bool large = o.footprint_rows > 1;
    int32_t row = o.row + kMapFrame, column = o.column + kMapFrame;
    int32_t zone_row = row / kZoneSide, zone_column = column / kZoneSide;
    ZONE_GOAL goal;
    goal.planner = &planner;
    goal.large = large;
    goal.metric = MetricOf(*this);
    goal.map = o.map;
    goal.target = GridTarget(*this);
    // One turn more than there are zones: with 3 zones, turns 0 to 2 enter them at costs -1 to -3
    // and turn 3 seeks the final goal in the last one.
    for (int32_t i = 0; i <= zone_length && !ScratchRoute.full_overflow; ++i) {
        planner.NextGeneration();
        goal.start_row = row;
        goal.start_column = column;
        goal.cost = int16_t(-1 - i);
        if (i == zone_length) {
            goal.range = o.attack_range;
            goal.final = true;
            goal.zone_row = zone_row;
            goal.zone_column = zone_column;
            if (SeedZoneGoal(goal) == 0) break;
        } else {
            uint8_t step = zone_path[size_t(i)];
            zone_row += DirectionSteps[step & 0x0F].row;
            zone_column += DirectionSteps[step & 0x0F].column;
            // Only the grid bounds are tested; a zone rebuilt since the plan does not trigger a
            // new plan here.
            if (!planner.InZones(zone_row, zone_column)) break;
            goal.range = 0;
            goal.final = false;
            goal.zone_row = zone_row;
            goal.zone_column = zone_column;
            goal.part = uint8_t(step >> 4);
            SeedZoneGoal(goal);
        }
        // The next search heads for the zone after this one's goal: its cells are asked for now.
        if (i + 1 < zone_length) {
            const uint8_t next = zone_path[size_t(i + 1)];
            PrefetchAround(planner, *o.map, (zone_row + DirectionSteps[next & 0x0F].row) * kZoneSide + 2,
                           (zone_column + DirectionSteps[next & 0x0F].column) * kZoneSide + 2);
        }
        LOCAL_SEARCH local;
        local.large = large;
        local.map = o.map;
        local.start_row = row;
        local.start_column = column;
        local.target = goal.target;
        local.route = this;
        SearchLocalRoute(local, planner);
        for (int32_t k = 0; k < local_length; ++k) {
            // A full buffer also ends the outer loop, and the reported end is then the cell where
            // the recorded path was cut.
            if (ScratchRoute.full_length >= kFullPathCapacity) {
                ScratchRoute.full_overflow = true;
                break;
            }
            uint8_t code = local_path[k] & 0x0F;
            ScratchRoute.full_path[ScratchRoute.full_length++] = code;
            row += DirectionSteps[code].row;
            column += DirectionSteps[code].column;
        }
    }
    end_row = row - kMapFrame;
    end_column = column - kMapFrame;
}

namespace {

// Moves one cell towards the middle of the target without any path search. Here local_length is
// just a marker: 1 means the aim is settled. True means arrived, or no map.
bool AdvanceFlying(UnitRoute& route, int32_t object, const ROUTE_OBJECT& o) {
    ROUTE_HOOKS& hooks = GetRouteHooks();
    if (route.local_length == 0) {
        route.zone_result = hooks.find_approach_cell(object, 0, route);
        hooks.set_facing(object, o.facing);
        ROUTE_OBJECT target = hooks.describe_object(o.target_object);
        // While the target is an existing unit the marker stays 0, so the approach cell is looked
        // up again on every call and the flight follows the unit.
        if (o.target_object == 0 || !target.exists || target.kind != kObjectKindUnit) route.local_length = 1;
        if (o.target_object == 0) hooks.set_facing(object, hooks.direction_to_target(object));
    }
    // Described again because the calls above may have changed the facing that is read below.
    ROUTE_OBJECT now = hooks.describe_object(object);
    if (now.map == nullptr) return true;
    const MapGrid& map = *now.map;
    int32_t aim_row = route.target_row1 + (route.target_row2 - route.target_row1) / 2;
    int32_t aim_column = route.target_column1 + (route.target_column2 - route.target_column1) / 2;
    // Keeps the whole footprint on the map: with 64 rows and a footprint of 2, the aim row is at
    // most 62.
    aim_row = std::max(0, std::min(aim_row, map.rows() - now.footprint_rows));
    aim_column = std::max(0, std::min(aim_column, map.cols() - now.footprint_columns));
    if (now.row == aim_row && now.column == aim_column) {
        route.local_result = 0;
        return true;
    }
    const int dr = aim_row - now.row, dc = aim_column - now.column;
    // Turns two signs into an index of a three by three table: up and right (-1, 1) gives 3 * 0 +
    // 2 = 2.
    auto facing_of = [](int sr, int sc) { return int(SignToFacing[3 * (sr + 1) + (sc + 1)]); };
    // Goes along the longer axis; equal distances go along the columns.
    auto larger_alone = [&] {
        return std::abs(dr) > std::abs(dc) ? facing_of(Sign(dr), 0) : facing_of(0, Sign(dc));
    };
    int facing = now.facing & 7;
    // On a straight line or an exact diagonal the object heads directly for the aim. Otherwise it
    // keeps its facing, so it does not turn back and forth on the way.
    if (std::abs(dr) == std::abs(dc) || dr == 0 || dc == 0) facing = facing_of(Sign(dr), Sign(dc));
    const int toward = hooks.direction_to_cell(aim_row, object, aim_column) & 7;
    // The kept facing may be at most one eighth of a turn off, counted round the circle: for 0 the
    // facings 7, 0 and 1 pass.
    if (facing != toward && facing != ((toward + 1) & 7) && facing != ((toward + 7) & 7)) facing = larger_alone();
    auto step_of = [](int f) { return DirectionSteps[FacingToDirectionCode[f]]; };
    auto inside = [&](DIRECTION_STEP s) {
        const int r = now.row + s.row, c = now.column + s.column;
        return r >= 0 && c >= 0 && r + now.footprint_rows <= map.rows() && c + now.footprint_columns <= map.cols();
    };
    DIRECTION_STEP step = step_of(facing);
    // A kept facing can point over the map's edge. The longer axis leads towards the aim, which
    // was clamped to the map.
    if (!inside(step)) {
        facing = larger_alone();
        step = step_of(facing);
    }
    // While the object is still turning, the move waits for a later call.
    if (hooks.turn_towards(object, FacingToDirectionCode[facing])) return false;
    hooks.move_to(object, now.row + step.row, now.column + step.column);
    return false;
}

}  // namespace

// Does one step of the route. True means the route is over, with local_result telling how it
// ended; false means call again. At most one cell is moved per call, and many calls only turn,
// wait or search.
bool AdvanceUnitRoute(UnitRoute& route, int32_t object) {
    ROUTE_HOOKS& hooks = GetRouteHooks();
    ROUTE_OBJECT o = hooks.describe_object(object);
    if (!o.exists || o.map == nullptr || o.map->IsEmpty()) return true;
    // The searches of this step ask the passability for this object, whoever planned last.
    RouteObject = object;
    if (o.move_class == kMoveClassFlying) return AdvanceFlying(route, object, o);
    if (route.local_length == 0) {
        // The position passes the length once a local path has covered the final goal as well: 3
        // zones, position 2 and 2 covered give 4. A position equal to the length still leaves the
        // final stretch to do.
        if (route.zone_position > route.zone_length) {
            if (route.zone_result == 2) route.local_result = 2;
            return true;
        }
        if (route.zone_length == 0) {
            route.Plan(object);
            // Neither an approach nor a zone path: the object gives up its assignments and waits,
            // but the route is not ended, so a later call plans again.
            if (route.zone_length == 0 && route.zone_result == 2) {
                hooks.wait(object, kWaitNoPlan);
                hooks.release_assignments(object);
                hooks.set_blocking_object(object, 0);
                return false;
            }
        }
        if (!route.FollowZonePath(object)) {
            route.local_result = 2;
            return true;
        }
        if (route.local_length == 0) {
            if (route.zone_result == 2) route.local_result = 2;
            // An object shut in on all sides does not count as blocked, since closing the zones
            // ahead would not free it.
            if (hooks.has_free_neighbour(object)) ++route.blocked_count;
            hooks.wait(object, kWaitNoPath);
            return false;
        }
    }
    if (route.local_position >= route.local_length) {
        route.ClearPath(false);
        return false;
    }
    const uint8_t code = route.PathStep(false, route.local_position) & 0x0F;
    if (!IsMovingCode(code)) {
        route.ClearPath(false);
        return false;
    }
    // A chased unit that moved off the line the route began on: plan again. A building or any
    // other object that stays put keeps the route.
    if (o.target_object != 0 && !o.has_target_cell &&
        hooks.describe_object(o.target_object).kind == kObjectKindUnit &&
        hooks.direction_to_object(object, o.target_object) != o.facing) {
        // Clears the zone path too, so the next call goes through Plan with the unit's new place.
        route.Reset();
        return false;
    }
    if (hooks.turn_towards(object, code)) return false;
    // Forgets what held the object up last time; the checks below name a new occupant if there is
    // one.
    hooks.set_blocking_object(object, 0);
    MapGrid& map = *o.map;
    const int32_t row = o.row + DirectionSteps[code].row, column = o.column + DirectionSteps[code].column;
    // The whole footprint at its new place is checked before any cell is reserved, so a refused
    // step leaves no reservations behind.
    for (int32_t r = row; r < row + o.footprint_rows; ++r)
        for (int32_t c = column; c < column + o.footprint_columns; ++c) {
            if (!map.InMap(r, c)) {
                hooks.wait(object, kWaitReserved);
                return false;
            }
            const MAP_CELL& cell = map.Cell(r, c);
            if (cell.flags & kCellReserved) {
                hooks.wait(object, kWaitReserved);
                return false;
            }
            // A large footprint overlaps the cells it is leaving, so its own cells do not stop it.
            if (!(cell.flags & kCellOccupied) || cell.amount == uint16_t(object)) continue;
            const int32_t occupant = cell.amount;
            const ROUTE_OBJECT other = hooks.describe_object(occupant);
            // An occupant that is not moving will not clear the cell by itself, so the path is
            // dropped and the block counted.
            if (!IsBusyMoving(occupant)) {
                Blocked(route);
                hooks.wait(object, kWaitStanding);
                hooks.set_blocking_object(object, 0);
                return false;
            }
            // The occupant is moving and not waiting, so the path is kept and the object waits for
            // the cell to clear.
            if (other.last_wait == 0) {
                hooks.wait(object, kWaitOccupant);
                hooks.set_blocking_object(object, occupant);
                return false;
            }
            if (other.blocking_object != 0) {
                bool clean = false;
                int32_t link = other.blocking_object;
                // Follows who waits for whom. If 5 is held by 7, 7 by 9, and 9 has a path and is
                // held by nobody, the chain will dissolve and 5 just waits. If 9 is held by 5, the
                // chain is a ring and 5 drops its path to break it. A link without a path, or too
                // long a chain, counts the same way.
                for (int i = 0; i < kBlockingChainLinks; ++i) {
                    if (link == object) break;
                    const ROUTE_OBJECT next = hooks.describe_object(link);
                    if (next.route == nullptr || next.route->local_length == 0) break;
                    if (next.blocking_object == 0) {
                        clean = true;
                        break;
                    }
                    link = next.blocking_object;
                }
                if (!clean) Blocked(route);
                hooks.wait(object, kWaitOccupant);
                // Recorded for a dissolving chain only; otherwise the object stays unlinked, so
                // others following the chain do not run through it.
                if (clean) hooks.set_blocking_object(object, occupant);
                return false;
            }
            if (other.route == nullptr || other.route->local_length == 0) {
                Blocked(route);
                hooks.wait(object, kWaitStanding);
                hooks.set_blocking_object(object, occupant);
                return false;
            }
            hooks.wait(object, kWaitOccupant);
            hooks.set_blocking_object(object, occupant);
            return false;
        }
    // Every cell was found inside the map above, so no bounds test is needed.
    for (int32_t r = row; r < row + o.footprint_rows; ++r)
        for (int32_t c = column; c < column + o.footprint_columns; ++c) map.Cell(r, c).flags |= kCellReserved;
    hooks.clear_wait(object);
    hooks.move_to(object, row, column);
    ++route.local_position;
    if (route.local_position >= route.local_length) {
        // The path ended short of its goal, so the zone position stays and the same zones are
        // searched again.
        if (route.local_result != 0) {
            route.look_ahead = kLookAheadBlocked;
            route.ClearPath(false);
        } else {
            for (int k = 0; k < route.covered_zones; ++k) {
                const int32_t index = route.zone_position + k;
                // The covered count may include the final goal, which has no zone step of its own,
                // so the current zone stops at the path's last one.
                if (index >= route.zone_length) break;
                const uint8_t step = route.PathStep(true, index) & 0x0F;
                route.current_zone_row = uint16_t(route.current_zone_row + DirectionSteps[step].row);
                route.current_zone_column = uint16_t(route.current_zone_column + DirectionSteps[step].column);
            }
            // Added in full even past the length, because that excess is what ends the route on
            // the next call.
            route.zone_position += route.covered_zones;
            route.blocked_count = 0;
            route.look_ahead = 1;
            route.ClearPath(false);
        }
    }
    return false;
}

// The order and widths of the fields are the save format, and Read must mirror them. Of the path
// buffers just the used bytes are written, and none for a route without buffers.
void UnitRoute::Write(kl::ByteWriter& out) const {
    out.U8(look_ahead);
    out.U8(metric_index);
    for (uint16_t v : {target_row1, target_column1, target_row2, target_column2, current_zone_row,
                       current_zone_column})
        out.U16(v);
    out.U8(covered_zones);
    out.U8(blocked_count);
    out.I32(zone_length);
    out.I32(zone_capacity);
    out.I32(zone_position);
    out.I32(zone_result);
    if (zone_capacity != 0) out.Bytes(zone_path.data(), size_t(zone_length));
    out.I32(local_length);
    out.I32(local_position);
    out.I32(local_result);
    if (zone_capacity != 0) out.Bytes(local_path, size_t(local_length));
    out.I32(int32_t(plan_tick));
    for (int16_t z : remembered_zones) out.I16(z);
    out.U8(zone_slot);
}

// Reads into a separate route and replaces this one after all checks pass. On a fault this route
// becomes an empty one with buffers, and the reader may stand short of the record's end because
// path bytes can be skipped.
bool UnitRoute::Read(kl::ByteReader& in, const MapGrid& map) {
    UnitRoute r(false);
    r.look_ahead = in.U8();
    r.metric_index = in.U8();
    r.target_row1 = in.U16();
    r.target_column1 = in.U16();
    r.target_row2 = in.U16();
    r.target_column2 = in.U16();
    r.current_zone_row = in.U16();
    r.current_zone_column = in.U16();
    r.covered_zones = in.U8();
    r.blocked_count = in.U8();
    r.zone_length = in.I32();
    r.zone_capacity = in.I32();
    r.zone_position = in.I32();
    r.zone_result = in.I32();
    const char* fault = nullptr;
    auto refuse = [&](const char* why) {
        // Keeps the first reason, since later ones may merely follow from it.
        if (fault == nullptr) fault = why;
    };
    // Checked before the buffer is allocated, so a damaged size cannot ask for a huge one or let
    // the read run past it.
    if (r.zone_capacity < 0 || r.zone_capacity > kZonePathCapacityMax) refuse("zone path capacity");
    else if (r.zone_length < 0 || r.zone_length > std::min(r.zone_capacity, kZonePathMax))
        refuse("zone path length");
    if (fault == nullptr && r.zone_capacity != 0) {
        r.zone_path.assign(size_t(r.zone_capacity), 0);
        if (!in.Bytes(r.zone_path.data(), size_t(r.zone_length))) refuse("short");
    }
    r.local_length = in.I32();
    r.local_position = in.I32();
    r.local_result = in.I32();
    // A route without buffers has no local bytes in the save, so its length must be 0.
    const int32_t local_max = r.zone_capacity != 0 ? kLocalPathMax : 0;
    if (fault == nullptr && (r.local_length < 0 || r.local_length > local_max)) refuse("local path length");
    if (fault == nullptr && r.zone_capacity != 0 && !in.Bytes(r.local_path, size_t(r.local_length))) refuse("short");
    r.plan_tick = uint32_t(in.I32());
    for (int16_t& z : r.remembered_zones) z = in.I16();
    r.zone_slot = in.U8();
    if (!in.ok()) refuse("short");
    if (fault == nullptr) {
        // Zones are counted over the grid, frame included, as the current zone's numbers are.
        const int32_t zone_rows = map.grid_rows() / kZoneSide, zone_columns = map.grid_cols() / kZoneSide;
        auto in_zones = [&](int32_t zr, int32_t zc) { return zr >= 0 && zc >= 0 && zr < zone_rows && zc < zone_columns; };
        if (map.IsEmpty()) refuse("no map");
        else if (r.metric_index > 7) refuse("metric");
        else if (r.target_row1 > r.target_row2 || r.target_column1 > r.target_column2 ||
                 r.target_row2 >= map.rows() || r.target_column2 >= map.cols())
            refuse("target");
        else if (!in_zones(r.current_zone_row, r.current_zone_column)) refuse("zone");
        // A finished or cleared path keeps its position until the next one starts: the zone
        // position may lie past the path by the zones a local path covered (a byte), the local
        // position anywhere in the local buffer.
        else if (r.zone_position < 0 || r.zone_position > kZonePathCapacityMax + 255) refuse("zone position");
        else if (r.local_position < 0 || r.local_position > kLocalPathMax) refuse("local position");
        else if (r.zone_slot > 1) refuse("slot");
        // The four numbers are two pairs of row and column. A pair is either -1, -1 for none or a
        // zone on the grid; a single -1 is refused.
        for (int i = 0; i < 4 && fault == nullptr; i += 2) {
            const int16_t zr = r.remembered_zones[i], zc = r.remembered_zones[i + 1];
            if (!(zr == -1 && zc == -1) && !in_zones(zr, zc)) refuse("remembered zone");
        }
        // Zone steps: a moving direction and a part nibble below 15; local steps: a moving
        // direction and nothing above it.
        for (int32_t i = 0; i < r.zone_length && fault == nullptr; ++i) {
            const uint8_t step = r.zone_path[size_t(i)];
            if (!IsMovingCode(step & 0x0F) || (step >> 4) >= kPartNibbleNone) refuse("zone step");
        }
        for (int32_t i = 0; i < r.local_length && fault == nullptr; ++i) {
            const uint8_t step = r.local_path[i];
            if (!IsMovingCode(step)) refuse("local step");
        }
    }
    if (fault != nullptr) {
        LogRefusedRoute(fault);
        Init(true);
        return false;
    }
    *this = r;
    return true;
}

// Compares the used parts of the paths, so leftover bytes do not make two routes differ. The
// lengths are tested earlier in the chain, which keeps the path comparisons within the other
// route's buffers.
bool UnitRoute::operator==(const UnitRoute& o) const {
    auto same_base = look_ahead == o.look_ahead && covered_zones == o.covered_zones &&
                     current_zone_row == o.current_zone_row && current_zone_column == o.current_zone_column &&
                     std::equal(std::begin(remembered_zones), std::end(remembered_zones), std::begin(o.remembered_zones)) &&
                     zone_slot == o.zone_slot;
    return same_base && metric_index == o.metric_index && target_row1 == o.target_row1 &&
           target_column1 == o.target_column1 && target_row2 == o.target_row2 &&
           target_column2 == o.target_column2 && blocked_count == o.blocked_count && zone_length == o.zone_length &&
           zone_capacity == o.zone_capacity && zone_position == o.zone_position && zone_result == o.zone_result &&
           local_length == o.local_length && local_position == o.local_position && local_result == o.local_result &&
           plan_tick == o.plan_tick && std::equal(zone_path.begin(), zone_path.begin() + zone_length, o.zone_path.begin()) &&
           std::equal(local_path, local_path + local_length, o.local_path);
}
