// A unit route with every saved field set: three zone steps, four local steps and positions
// inside both paths, for the tests of the route's saved form and of the records that hold it.
#pragma once

#include <cstdint>

#include "map/unit_route.h"

namespace kl::test {

inline UnitRoute SampleRoute() {
    UnitRoute route;
    route.look_ahead = 38;
    route.metric_index = 5;
    route.target_row1 = 3;
    route.target_column1 = 4;
    route.target_row2 = 5;
    route.target_column2 = 7;
    route.current_zone_row = 2;
    route.current_zone_column = 3;
    route.covered_zones = 2;
    route.blocked_count = 1;
    for (uint8_t s : {0x19, 0x2A, 0x06}) route.AppendStep(true, s);
    route.zone_position = 1;
    route.zone_result = 2;
    for (uint8_t s : {9, 10, 6, 4}) route.AppendStep(false, s);
    route.local_position = 2;
    route.local_result = 0;
    route.plan_tick = 0x01020304;
    route.remembered_zones[0] = 1;
    route.remembered_zones[1] = 2;
    route.zone_slot = 1;
    return route;
}

}  // namespace kl::test
