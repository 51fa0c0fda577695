#pragma once
// What unit routes ask of the simulation, which sits above the map code. The simulation fills
// these at start-up; until then each does nothing harmful, and tests put fakes in. Objects are
// named by their object number (0 none). The zone search's detour (IssueDetourMove) is in the
// planner's hooks (map/route_planner.h).
#include <cstdint>
#include <functional>

class MapGrid;
class UnitRoute;

constexpr int kMoveClassFlying = 8;

// What the routes read of a live object.
struct ROUTE_OBJECT {
    bool exists = false;
    int32_t footprint_rows = 1;
    int32_t footprint_columns = 1;
    uint8_t move_class = 4;
    uint8_t kind = 0;            // 3 unit
    int32_t row = 0;             // interior cell
    int32_t column = 0;
    int32_t facing = 0;          // 0-7
    int32_t attack_range = 0;
    MapGrid* map = nullptr;      // the map the object stands on
    int32_t target_object = 0;   // command target; with has_target_cell a cell target
    bool has_target_cell = false;
    int32_t last_wait = 0;
    int32_t blocking_object = 0;
    UnitRoute* route = nullptr;  // none for objects that never move
};

struct ROUTE_HOOKS {
    std::function<ROUTE_OBJECT(int32_t object)> describe_object = [](int32_t) { return ROUTE_OBJECT{}; };
    // FindApproachCell with a route: fills the route's metric index and target rectangle for the
    // target object (0: the object's command target) and answers 2 when the target lies in
    // another route area, else 0. The default leaves the route as it is.
    std::function<int(int32_t object, int32_t target, UnitRoute& route)> find_approach_cell =
        [](int32_t, int32_t, UnitRoute&) { return 0; };
    // IsBusyMoving; the default asks the cell-query hooks' answer.
    std::function<bool(int32_t object)> is_busy_moving;
    std::function<bool(int32_t object)> has_free_neighbour = [](int32_t) { return false; };
    // Facings 0-7 from the object towards another object, a cell (interior) or its command target.
    std::function<int(int32_t object, int32_t other)> direction_to_object = [](int32_t, int32_t) { return 0; };
    std::function<int(int32_t row, int32_t object, int32_t column)> direction_to_cell = [](int32_t, int32_t,
                                                                                          int32_t) { return 0; };
    std::function<int(int32_t object)> direction_to_target = [](int32_t) { return 0; };
    // TurnTowards one turn step towards the facing of the direction code; true while still turning.
    std::function<bool(int32_t object, int direction)> turn_towards = [](int32_t, int) { return false; };
    std::function<void(int32_t object, int facing)> set_facing = [](int32_t, int) {};
    // Sets the next cell (interior) and applies the direction frame.
    std::function<void(int32_t object, int32_t row, int32_t column)> move_to = [](int32_t, int32_t, int32_t) {};
    // The wait counter grows by ticks and the last wait becomes ticks.
    std::function<void(int32_t object, int32_t ticks)> wait = [](int32_t, int32_t) {};
    // The wait counter becomes 0 (the object moves on).
    std::function<void(int32_t object)> clear_wait = [](int32_t) {};
    std::function<void(int32_t object, int32_t blocking)> set_blocking_object = [](int32_t, int32_t) {};
    // Both computer-player assignment indexes become -1.
    std::function<void(int32_t object)> release_assignments = [](int32_t) {};
};
ROUTE_HOOKS& GetRouteHooks();
void ResetRouteHooks();
