// A saved unit route: one header byte gives the map's size, the rest is the route. A refused
// route is left as a fresh one; an accepted one keeps every step a moving direction and its
// positions inside its path buffers (a finished path keeps its position past its length), and
// writes and reads again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/game_config.h"
#include "engine/base/byte_io.h"
#include "map/map_grid.h"
#include "map/unit_route.h"

namespace {

std::vector<uint8_t> Written(const UnitRoute& route) {
    kl::ByteWriter out;
    route.Write(out);
    return out.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    GAME_CONFIG.disableErrorLog = true;  // refusals are expected here by the million
    const int rows = 2 * (data[0] % 16 + 1), cols = 2 * (data[0] / 16 + 1);
    static MapGrid* maps[256] = {};
    if (maps[data[0]] == nullptr) maps[data[0]] = new MapGrid(rows, cols, MAP_VIEW_SETUP{});
    const MapGrid& map = *maps[data[0]];
    UnitRoute route;
    kl::ByteReader in(data + 1, size - 1);
    if (!route.Read(in, map)) {
        if (!(route == UnitRoute())) __builtin_trap();
        return 0;
    }
    if (route.zone_length > kZonePathMax || route.zone_length > route.zone_capacity) __builtin_trap();
    if (route.local_length > kLocalPathMax || route.local_position < 0 || route.local_position > kLocalPathMax)
        __builtin_trap();
    if (route.zone_position < 0 || route.zone_position > kZonePathCapacityMax + 255) __builtin_trap();
    for (int32_t i = 0; i < route.local_length; ++i)
        if (route.LocalPath()[i] > 10) __builtin_trap();
    const std::vector<uint8_t> first = Written(route);
    UnitRoute again;
    kl::ByteReader back(first.data(), first.size());
    if (!again.Read(back, map) || !back.AtEnd() || Written(again) != first || !(again == route)) __builtin_trap();
    return 0;
}
