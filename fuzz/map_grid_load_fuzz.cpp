// The saved map state: one header byte gives the map's size, the rest is the state. A refused
// state leaves the map as it was; an accepted one keeps every slope entry inside the map and
// saves and loads again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/byte_io.h"
#include "map/map_grid.h"

namespace {

std::vector<uint8_t> Saved(const MapGrid& map) {
    kl::ByteWriter out;
    map.Save(out);
    return out.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int rows = 2 * (data[0] % 16 + 1), cols = 2 * (data[0] / 16 + 1);
    MapGrid map(rows, cols, MAP_VIEW_SETUP{});
    const std::vector<uint8_t> before = Saved(map);
    kl::ByteReader in(data + 1, size - 1);
    if (!map.Load(in)) {
        if (Saved(map) != before) __builtin_trap();
        return 0;
    }
    for (const SLOPE_CELL& s : map.SlopeCells())
        if (!map.InMap(s.row, s.column))
            __builtin_trap();
    if (map.SlopeCells().size() > size_t(rows) * cols) __builtin_trap();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if ((map.Cell(r, c).flags & kCellRedrawFlags) || (map.Cell(r, c).ground & kGroundCovered))
                __builtin_trap();
    const std::vector<uint8_t> first = Saved(map);
    MapGrid again(rows, cols, MAP_VIEW_SETUP{});
    kl::ByteReader back(first.data(), first.size());
    if (!again.Load(back) || !back.AtEnd() || Saved(again) != first) __builtin_trap();
    return 0;
}
