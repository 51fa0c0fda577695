/*
 * Swaps the sprite of a standing object in two passes over the grid, clearing the old footprint
 * before stamping the new one, so a smaller sprite leaves no cells of a larger one behind. Sizes,
 * visibility, zone rebuilding and view invalidation come through the shared cell query hooks.
 */
#include "map/landscape_stages.h"

#include <algorithm>

#include "map/cell_queries.h"

namespace {

LANDSCAPE_SPRITE Describe(uint16_t sprite) {
    CELL_QUERY_HOOKS& hooks = GetCellQueryHooks();
    LANDSCAPE_SPRITE info = hooks.describe_sprite ? hooks.describe_sprite(sprite) : LANDSCAPE_SPRITE{};
    // At least 1 x 1, so a sprite without a description still clears or stamps its origin cell.
    info.rows = std::max(1, info.rows);
    info.columns = std::max(1, info.columns);
    return info;
}

}  // namespace

void RestampLandscapeStage(MapGrid& map, int32_t row, int32_t column, uint16_t sprite) {
    if (!map.InMap(row, column)) return;
    // Read before the clearing pass wipes it, since it gives the old footprint's size.
    const uint16_t old_sprite = map.Cell(row, column).object_sprite;
    if (old_sprite == kNoSprite) return;
    CELL_QUERY_HOOKS& hooks = GetCellQueryHooks();
    const LANDSCAPE_SPRITE before = Describe(old_sprite);
    const LANDSCAPE_SPRITE after = Describe(sprite);
    for (int32_t r = row; r < row + before.rows; ++r)
        for (int32_t c = column; c < column + before.columns; ++c) {
            if (!map.InMap(r, c)) continue;
            MAP_CELL& cell = map.Cell(r, c);
            cell.object_sprite = kNoSprite;
            cell.amount = 0;
            cell.flags |= kCellWalkable | kCellUnseen;
        }
    const bool visible = hooks.footprint_visible(map, row, column, after.rows, after.columns);
    for (int32_t r = row; r < row + after.rows; ++r)
        for (int32_t c = column; c < column + after.columns; ++c) {
            if (!map.InMap(r, c)) continue;
            MAP_CELL& cell = map.Cell(r, c);
            cell.object_sprite = sprite;
            cell.flags &= static_cast<uint8_t>(~kCellWalkable);
            // Out of sight, seen_sprite keeps its former value.
            if (visible) {
                cell.seen_sprite = sprite;
                cell.flags &= static_cast<uint8_t>(~kCellUnseen);
            }
        }
    // Both footprints start at the same origin, so the larger side on each axis covers both: 2 x 2
    // becoming 1 x 3 rebuilds around 2 x 3.
    if (before.rows != after.rows || before.columns != after.columns)
        hooks.rebuild_zones_around(map, row, column, std::max(before.rows, after.rows),
                                   std::max(before.columns, after.columns));
    if (visible) hooks.invalidate_view(map);
}
