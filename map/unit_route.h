#pragma once
// The route a moving object carries: the target it heads for, the zone path the planner found
// from its zone to the target, and a short local path of cells through the next one or two
// zones. AdvanceUnitRoute, once a tick, plans, re-plans, searches the next local path, waits for
// cells held by other units and moves the object one cell. Flying objects fly straight.
//
// Step bytes: the low nibble is the direction code (row step + 1) + 4 (column step + 1); in the
// zone path the high nibble is the part entered in the next zone. Saved games store both.
#include <cstdint>
#include <vector>

#include "map/route_planner.h"

class MapGrid;
namespace kl {
class ByteReader;
class ByteWriter;
}  // namespace kl

constexpr int32_t kZonePathGrowth = 50;
constexpr int32_t kZonePathMax = 1000;       // the 1001st step fails
constexpr int32_t kZonePathCapacityMax = 1050;
constexpr int32_t kLocalPathMax = 38;        // the 39th step fails
constexpr uint8_t kLookAheadBlocked = 38;
constexpr int kRouteBlockLimit = 3;          // blocks before the parts ahead are closed
constexpr int kBlockingChainLinks = 20;

class UnitRoute : public ROUTE_SEARCH_STATE {
public:
    UnitRoute() { Init(true); }
    explicit UnitRoute(bool with_buffers) { Init(with_buffers); }

    void Init(bool with_buffers);
    // Drops the paths, keeps the buffers.
    void Reset();

    bool AppendStep(bool zone, uint8_t step) override;
    void ReversePath(bool zone) override;
    void ClearPath(bool zone) override;
    int32_t PathLength(bool zone) const override { return zone ? zone_length : local_length; }
    uint8_t PathStep(bool zone, int32_t index) const override;
    bool HasBuffers() const { return zone_capacity != 0; }
    const std::vector<uint8_t>& ZonePath() const { return zone_path; }
    const uint8_t* LocalPath() const { return local_path; }

    // Asks the approach search for the target (0: the command target), then searches the zone
    // path; blocked count 0.
    void Plan(int32_t object, int32_t target = 0);
    void SearchZonePath(int32_t object);
    // Prepares the next local path; false when the route failed.
    bool FollowZonePath(int32_t object);
    // Expands the whole zone path into cells into ScratchRoute's full-path list (for the route
    // test); look-ahead 0. end_row and end_column get the end cell (interior).
    void RefreshLocalPath(int32_t& end_row, int32_t& end_column, int32_t object);

    void Write(kl::ByteWriter& out) const;
    // Reads what Write wrote for a route on the map. False, with a line in the error log, when
    // anything is short or out of range; the route is then left as after Init(true).
    bool Read(kl::ByteReader& in, const MapGrid& map);

    bool operator==(const UnitRoute& other) const;

    uint8_t metric_index = 0;
    uint16_t target_row1 = 0;  // interior cells
    uint16_t target_column1 = 0;
    uint16_t target_row2 = 0;
    uint16_t target_column2 = 0;
    uint8_t blocked_count = 0;
    int32_t zone_length = 0;
    int32_t zone_capacity = 0;
    int32_t zone_position = 0;
    int32_t zone_result = 0;
    int32_t local_length = 0;
    int32_t local_position = 0;
    int32_t local_result = 0;
    uint32_t plan_tick = 0;

private:
    void Replan(int32_t object);
    std::vector<uint8_t> zone_path;  // zone_capacity bytes
    uint8_t local_path[kLocalPathMax] = {};
};

// One movement step of the object: true when the route cannot go on.
bool AdvanceUnitRoute(UnitRoute& route, int32_t object);

// The shared scratch route of the route test and its full-path list of direction codes. The
// list is bounded: an expansion that would overflow it stops where the list is full.
constexpr int32_t kFullPathCapacity = 8192;
struct SCRATCH_ROUTE {
    UnitRoute route;
    uint8_t full_path[kFullPathCapacity] = {};
    int32_t full_length = 0;
    bool full_overflow = false;
};
extern SCRATCH_ROUTE ScratchRoute;

// The planner the routes search (GameRoutePlanner unless a test puts another in).
RoutePlanner& RoutePlannerInUse();
void SetRoutePlannerInUse(RoutePlanner* planner);
