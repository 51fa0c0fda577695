#include "map/route_areas.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "data/error_log.h"
#include "engine/base/cp1251.h"
#include "engine/sprite/sprite_manager.h"
#include "map/map_grid.h"

namespace kl {

namespace {

void LogTooManyAreas(int map_number) {
    std::string line = "На карте "_cp.c_str();
    line += std::to_string(map_number);
    line += " слишком много маршрутных областей."_cp.c_str();
    WriteErrorLog(String(line));
}

}  // namespace

int NumberRouteAreas(const RouteClass* classes, int rows, int cols, int map_number,
                     uint8_t* ids) {
    RouteAreaFlood flood;
    return flood.Run(classes, rows, cols, map_number, ids);
}

int RouteAreaFlood::Run(const RouteClass* classes, int rows, int cols, int map_number,
                        uint8_t* ids) {
    if (rows <= 0 || cols <= 0) return 1;
    const int stride = cols + 2;
    const size_t padded = size_t(rows + 2) * size_t(stride);
    // A frame of cells that take no part stands for the outside of the map, so that the
    // neighbour steps need no bounds tests.
    open_.assign(padded, 0);
    area_.assign(padded, kNoRouteArea);
    for (int r = 0; r < rows; ++r)
        std::memcpy(&open_[size_t(r + 1) * stride + 1], classes + size_t(r) * cols, size_t(cols));
    // Every cell enters the frontier at most once when it is claimed; the seed once more at
    // the start.
    frontier_.resize(size_t(rows) * size_t(cols) + 1);

    // The order the neighbours are tried in: down, right, down-right, up, left, up-left,
    // down-left, up-right (rows first, then columns).
    const int32_t steps[8] = {stride, 1, stride + 1, -stride, -1, -stride - 1, stride - 1,
                              -stride + 1};

    int next_id = 1;
    bool stopped = false;
    for (int r = 0; r < rows && !stopped; ++r) {
        const int32_t row_start = (r + 1) * stride + 1;
        for (int c = 0; c < cols; ++c) {
            const int32_t seed = row_start + c;
            if (area_[size_t(seed)] != kNoRouteArea) continue;
            if (next_id == kNoRouteArea) {
                LogTooManyAreas(map_number);
                stopped = true;
                break;
            }
            const uint8_t kind = static_cast<uint8_t>(classes[size_t(r) * cols + c]);
            if (kind == 0) continue;
            const uint8_t id = static_cast<uint8_t>(next_id);
            // Breadth first: taking the frontier in order and appending what it claims expands
            // it generation by generation.
            int32_t* frontier = frontier_.data();
            size_t head = 0, tail = 0;
            frontier[tail++] = seed;
            while (head < tail) {
                const int32_t cell = frontier[head++];
                for (const int32_t step : steps) {
                    const int32_t n = cell + step;
                    if (open_[size_t(n)] != kind) continue;
                    open_[size_t(n)] = 0;
                    area_[size_t(n)] = id;
                    frontier[tail++] = n;
                }
            }
            ++next_id;
        }
    }
    for (int r = 0; r < rows; ++r)
        std::memcpy(ids + size_t(r) * cols, &area_[size_t(r + 1) * stride + 1], size_t(cols));
    return next_id;
}

}  // namespace kl

namespace {

constexpr int32_t kMountainKind = 0x50;

bool IsMountain(uint16_t sprite) {
    if (CurrentSpriteManager == nullptr) return false;
    const Sprite* s = CurrentSpriteManager->GetSprite(sprite);
    return s != nullptr && (s->landscape_kind & 0x70) == kMountainKind;
}

}  // namespace

void ComputeRouteAreas(MapGrid& map) {
    if (map.IsEmpty()) return;
    const int32_t rows = map.rows(), cols = map.cols();
    // Walkable cells take part, and so do cells under a landscape object other than a
    // mountain: trees and stones block a step but belong to the area around them.
    std::vector<kl::RouteClass> classes(size_t(rows) * size_t(cols));
    for (int32_t r = 0; r < rows; ++r) {
        const MAP_CELL* row = map.CellRow(r);
        kl::RouteClass* out = &classes[size_t(r) * cols];
        for (int32_t c = 0; c < cols; ++c) {
            const MAP_CELL& cell = row[c];
            const bool takes_part =
                (cell.flags & kCellWalkable) ||
                (cell.object_sprite != kNoSprite && !IsMountain(cell.object_sprite));
            out[c] = !takes_part ? kl::RouteClass::kNone
                     : (cell.flags & kCellWater) ? kl::RouteClass::kWater
                                                 : kl::RouteClass::kLand;
        }
    }
    kl::RouteAreaFlood flood;
    flood.Run(classes.data(), rows, cols, map.map_number, map.RouteAreas());
}
