#include "map/route_planner.h"

#include "engine/base/byte_io.h"
#include "map/map_grid.h"

const SEARCH_DIRECTION SearchDirections[kSearchDirectionCount] = {
    {-1, 0, 2}, {1, 0, 2}, {0, -1, 2}, {0, 1, 2}, {-1, -1, 3}, {-1, 1, 3}, {1, -1, 3}, {1, 1, 3},
};

const ZONE_CELL ZoneBorderCells[kZoneBorderCellCount] = {
    {0, 0}, {5, 0}, {0, 1}, {5, 1}, {0, 2}, {5, 2}, {0, 3}, {5, 3}, {0, 4}, {5, 4},
    {0, 5}, {5, 5}, {1, 0}, {1, 5}, {2, 0}, {2, 5}, {3, 0}, {3, 5}, {4, 0}, {4, 5},
};

int32_t RouteObject = 0;
RoutePlanner GameRoutePlanner;

OPEN_LIST::OPEN_LIST() {
    current.reserve(kOpenListGrowth);
    waiting.reserve(kOpenListGrowth);
}
void OPEN_LIST::Push(const SEARCH_NODE& node) { current.push_back(node); }
void OPEN_LIST::PushNext(const SEARCH_NODE& node) { waiting.push_back(node); }

void RouteZone::Clear() {
    small_parts.clear();
    large_parts.clear();
    links.reset();
}

RoutePlanner::RoutePlanner() = default;
RoutePlanner::~RoutePlanner() = default;
void RoutePlanner::Free() {}
bool RoutePlanner::Allocate(int32_t, int32_t) { return false; }
void RoutePlanner::BuildZones(const MapGrid&) {}
void RoutePlanner::RebuildZonesAround(int32_t, int32_t, int32_t, int32_t, const MapGrid&) {}
void RoutePlanner::BuildZone(int32_t, int32_t, const MapGrid&) {}
void RoutePlanner::NextGeneration() {}
void RoutePlanner::Save(kl::ByteWriter&) const {}
bool RoutePlanner::Load(kl::ByteReader&, const MapGrid&) { return false; }
bool RoutePlanner::Describes(const MapGrid& map, const char*) const { return map_ == &map; }

ROUTE_PLANNER_HOOKS& GetRoutePlannerHooks() {
    static ROUTE_PLANNER_HOOKS hooks;
    return hooks;
}
void ResetRoutePlannerHooks() { GetRoutePlannerHooks() = ROUTE_PLANNER_HOOKS{}; }
void InstallRoutePlanner() {}
uint8_t GetCellPart(const RoutePlanner&, int32_t, int32_t, bool) { return kPartNone; }
int SearchZoneRoute(const ZONE_SEARCH&) { return kRouteNotFound; }
int SearchLocalRoute(const LOCAL_SEARCH&, RoutePlanner&, int32_t*, int32_t*) { return kRouteNotFound; }
bool SeedTargetContour(RoutePlanner&, const ROUTE_TARGET&, int32_t, DistanceMetric, bool, bool, int16_t, uint16_t,
                       const MapGrid&, OPEN_LIST*) {
    return false;
}
int SeedZoneGoal(const ZONE_GOAL&) { return kRouteNotFound; }
void ExtractRoutePath(RoutePlanner&, int32_t&, int32_t&, bool, bool, int, int32_t, int32_t, ROUTE_SEARCH_STATE&,
                      const ROUTE_MEETING&) {}
int ExpandCellWave(RoutePlanner&, OPEN_LIST&, OPEN_LIST&, uint16_t, uint16_t, ROUTE_MEETING&, const MapGrid&,
                   int32_t, RESOURCE_SCAN*, bool) {
    return kWaveExhausted;
}
int ExpandZoneWave(RoutePlanner&, OPEN_LIST&, OPEN_LIST&, uint16_t, uint16_t, ROUTE_MEETING&, bool) {
    return kWaveExhausted;
}
void ScanReachableCells(RESOURCE_SCAN&, int32_t, int32_t, MapGrid&, RoutePlanner&) {}
bool ScanCellForResource(int32_t, int32_t, RESOURCE_SCAN&, RoutePlanner&, const MapGrid&, uint16_t) { return false; }
