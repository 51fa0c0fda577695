/*
 * Answers what stands on a map cell and whether a footprint may stand there, and writes objects,
 * buildings and landscape into the cells or takes them out. Facts about types, live objects,
 * players and sprites come through one table of hooks, which also carries the calls that refresh
 * the view, the minimap and the zones. TestPlacement and MarkPlacementCells only judge and leave
 * their details in globals, while PlaceObject, RemoveObject and the landscape functions change the
 * cells. A cell's amount is an object number only while kCellOccupied is set, so the flag and the
 * number must change together.
 */
#include "map/cell_queries.h"

#include <algorithm>

#include "engine/sprite/sprite_manager.h"
#include "data/minimap_marks.h"
#include "map/fog.h"
#include "map/iso_view.h"
#include "map/route_areas.h"

// ClearFootprint fills this before it calls the scan handler.
CELL_SCAN_PARAMS CellScanParams;
// Set by TestPlacement: the last unit met on the footprint that did not refuse and whose order is
// neither 2 nor 5, or 0. It can be set even when the answer is a refusal.
int32_t PlacementBlockingUnit = 0;
// Tells a refusal for want of the required neighbour type from the other refusals of
// TestPlacement.
bool PlacementNeighbourRefused = false;
// While true, TestPlacement skips its visibility and neighbour rules. Whoever sets it must put the
// old value back.
bool IgnoreSeenArea = false;
// Holds the cells of the last MarkPlacementCells that need a mark: 0 for refused, 1 for a unit
// that does not refuse. Free cells are not listed.
std::vector<PLACEMENT_CELL> PlacementCells;

namespace {

// Without a manager or a sprite the answer is a default description, not a failure.
LANDSCAPE_SPRITE ManagerSprite(uint16_t n) {
    LANDSCAPE_SPRITE info;
    if (n == kNoSprite || !CurrentSpriteManager) return info;
    const Sprite* s = CurrentSpriteManager->GetSprite(n);
    if (!s) return info;
    info.rows = std::max(1, s->footprint_rows);
    info.columns = std::max(1, s->footprint_columns);
    info.kind = s->landscape_kind & kLandscapeKindMask;
    return info;
}

void SetManagerSpriteKind(uint16_t n, int32_t kind) {
    if (!CurrentSpriteManager) return;
    // Only the kind bits are replaced; the other bits of the field stay.
    if (Sprite* s = CurrentSpriteManager->GetSprite(n)) s->landscape_kind = (s->landscape_kind & ~kLandscapeKindMask) | kind;
}

// Only the two sprite hooks are filled here; the others keep the defaults of their type.
CELL_QUERY_HOOKS MakeDefaultHooks() {
    CELL_QUERY_HOOKS hooks;
    hooks.describe_sprite = ManagerSprite;
    hooks.set_sprite_kind = SetManagerSpriteKind;
    return hooks;
}

CELL_QUERY_HOOKS& Hooks() { return GetCellQueryHooks(); }

// At least one row and column whatever a hook answers, so a loop over the footprint always reaches
// the cell itself.
LANDSCAPE_SPRITE SpriteInfo(uint16_t sprite) {
    LANDSCAPE_SPRITE info = Hooks().describe_sprite ? Hooks().describe_sprite(sprite) : LANDSCAPE_SPRITE{};
    info.rows = std::max(1, info.rows);
    info.columns = std::max(1, info.columns);
    return info;
}

bool IsClearanceKind(int kind) { return kind == kKindTree || kind == kKindStone || kind == kKindMineral; }

// The object standing on a cell (flag 0x20 and a number), 0 none.
int32_t StandingObject(const MAP_CELL& cell) {
    return (cell.flags & kCellOccupied) ? cell.amount : 0;
}

// A landscape object (not a building) covers the cell.
bool HasLandscapeObject(const MAP_CELL& cell) {
    return cell.object_sprite != kNoSprite && !(cell.flags & kCellOccupied);
}

// A unit on the footprint that refuses the placement for the player.
bool UnitRefuses(const LIVE_OBJECT_INFO& unit, int32_t player, bool revealed) {
    // Units with order 2 or 5 do not refuse, whoever owns them. Otherwise a blocking unit refuses,
    // and with the map revealed so does one of a player who is not an ally.
    if (unit.order == 2 || unit.order == 5) return false;
    return unit.blocking || (revealed && !Hooks().allied(unit.player, player));
}

// Some cell of the area carries an object of the type owned by the player.
bool HasNeighbour(const MapGrid& map, int32_t r0, int32_t c0, int32_t r1, int32_t c1, int32_t type,
                  int32_t player) {
    // The area may reach past the map; it is clipped here, so callers pass raw bounds.
    for (int32_t r = std::max(r0, 0); r <= std::min(r1, map.rows() - 1); ++r)
        for (int32_t c = std::max(c0, 0); c <= std::min(c1, map.cols() - 1); ++c) {
            const int32_t object = StandingObject(map.Cell(r, c));
            if (!object) continue;
            const LIVE_OBJECT_INFO info = Hooks().describe_object(object);
            if (info.exists && info.type == type && info.player == player) return true;
        }
    return false;
}

bool HasLandscapeIn(const MapGrid& map, int32_t r0, int32_t c0, int32_t r1, int32_t c1) {
    for (int32_t r = std::max(r0, 0); r <= std::min(r1, map.rows() - 1); ++r)
        for (int32_t c = std::max(c0, 0); c <= std::min(c1, map.cols() - 1); ++c)
            if (HasLandscapeObject(map.Cell(r, c))) return true;
    return false;
}

// Calls f(row, column) for every cell within 6 of the footprint that is not walkable and holds
// a tree, a stone or a mineral deposit.
template <typename F>
void ForClearanceBlockers(const MapGrid& map, int32_t row, int32_t column, const PLACEMENT_TYPE& t, F f) {
    // Six cells on each side: two rows from row 10 scan 4..17.
    for (int32_t r = std::max(row - 6, 0); r <= std::min(row + t.footprint_rows + 5, map.rows() - 1); ++r)
        for (int32_t c = std::max(column - 6, 0); c <= std::min(column + t.footprint_columns + 5, map.cols() - 1);
             ++c) {
            const MAP_CELL& cell = map.Cell(r, c);
            if (cell.flags & kCellWalkable) continue;
            if (cell.object_sprite == kNoSprite || (cell.flags & kCellOccupied)) continue;
            if (IsClearanceKind(SpriteInfo(cell.object_sprite).kind)) {
                // An answer of true ends the scan; false goes on to the next blocker.
                if (f(r, c)) return;
            }
        }
}

// A distance alone is not enough: without a type TestPlacement reads it as a ban on landscape
// nearby.
bool NeedsNeighbourType(const PLACEMENT_TYPE& t) {
    return t.neighbour_distance != kNoNeighbour && t.neighbour_type != kNoNeighbour;
}

// Answers true for every number, so the origin finder always gets a footprint of at least one
// cell.
bool DescribeThroughHooks(int32_t sprite, LANDSCAPE_SPRITE& out) {
    out = SpriteInfo(static_cast<uint16_t>(sprite));
    return true;
}

// The landscape body's origin finder, with the footprints the hooks give.
void OriginOf(const MapGrid& map, int32_t& row, int32_t& column, bool seen) {
    ::FindObjectOrigin(map, row, column, seen, DescribeThroughHooks);
}

}  // namespace

// Built on first use, so it does not depend on the order in which globals are set up. The
// reference is to the live table, and a change through it affects every query.
CELL_QUERY_HOOKS& GetCellQueryHooks() {
    static CELL_QUERY_HOOKS hooks = MakeDefaultHooks();
    return hooks;
}

void ResetCellQueryHooks() { GetCellQueryHooks() = MakeDefaultHooks(); }

// Row and column are moved in place from a cell of the object to its origin.
void FindObjectOrigin(const MapGrid& map, int32_t& row, int32_t& column) { OriginOf(map, row, column, false); }

bool FindSeenObjectOrigin(const MapGrid& map, int32_t& row, int32_t& column) {
    OriginOf(map, row, column, true);
    // The origin found may lie off the map, so it is tested before its cell is read.
    if (!map.InMap(row, column)) return false;
    return !(map.Cell(row, column).flags & kCellObjectQueued);
}

int GetCellClass(const MapGrid& map, int32_t column, int32_t row) {
    if (!map.InMap(row, column)) return -1;
    return map.Cell(row, column).cell_class & kPlacementClassMask;
}

int32_t GetObjectAt(const MapGrid& map, int32_t column, int32_t row) {
    if (!map.InMap(row, column)) return 0;
    const MAP_CELL& cell = map.Cell(row, column);
    // An object in the air hides the one on the ground. If its owner is hidden the answer is 0,
    // with no second look at the ground.
    int32_t object = cell.air_object;
    if (!object) object = StandingObject(cell);
    if (!object) return 0;
    const LIVE_OBJECT_INFO info = Hooks().describe_object(object);
    // The number of an object that does not exist is still returned, so callers check exists
    // themselves, as PlaceObjectNearBuilding does.
    if (info.exists && Hooks().player_hidden(info.player)) return 0;
    return object;
}

int GetCellPassability(const MapGrid& map, int32_t grid_column, int32_t unit, int32_t grid_row) {
    // Grid coordinates count the frame, so they are shifted before the map is read.
    const int32_t row = grid_row - kMapFrame;
    const int32_t column = grid_column - kMapFrame;
    if (!map.InMap(row, column)) return kPlaceRefused;  // the frame is never walkable
    const MAP_CELL& cell = map.Cell(row, column);
    // With unit 0 only the ground is judged; reservations and standing objects are left out.
    if (unit) {
        if (cell.flags & kCellReserved) return kPlaceRefused;
        if (const int32_t other = StandingObject(cell)) {
            // An object that is not moving closes the cell. One that is moving and waits for
            // nobody is expected to leave.
            if (!Hooks().is_busy_moving(other)) return kPlaceRefused;
            const LIVE_OBJECT_INFO info = Hooks().describe_object(other);
            if (info.wait_counter == 0 || info.waits_for == 0) return kPlaceMustMove;
            // The other one waits for this very unit, so waiting for it in turn would hold both in
            // place.
            if (info.waits_for == unit) return kPlaceRefused;
            return info.route_running ? kPlaceMustMove : kPlaceRefused;
        }
    }
    if (!(cell.flags & kCellWalkable) || (cell.flags & kCellWater)) return kPlaceRefused;
    return kPlaceAllowed;
}

// The cursor: row and column are the loop variables of the footprint scan, so after a whole
// scan they stand one past the footprint in both directions and after a refusal inside the
// scan at the refusing cell; the ring search measures from there.
int TestPlacement(const MapGrid& map, int32_t& row, int32_t& column, int32_t type, int32_t player,
                  bool units_refuse, bool check_reserved, int cell_class) {
    // Reset before the first return, so an early refusal does not show the details of an earlier
    // test.
    PlacementBlockingUnit = 0;
    PlacementNeighbourRefused = false;
    const PLACEMENT_TYPE t = Hooks().describe_type(type);
    const int32_t rows = t.footprint_rows, cols = t.footprint_columns;
    // One row or column must stay free along each edge. On a map of 20 rows, a footprint of 2 may
    // start at rows 1..17.
    if (row < 1 || column < 1 || row + rows >= map.rows() || column + cols >= map.cols()) return kPlaceRefused;
    if (t.move_class == 0 || t.move_class == 8) return kPlaceAllowed;
    // The scan below moves row and column, so the later rules work from these copies.
    const int32_t row0 = row, col0 = column;

    // A building of class 5 stands wholly on water, as the scan below demands, but at least one
    // cell of the ring round it, corners included, must not be water.
    if (t.move_class == 5 && t.kind == kObjectKindBuilding) {
        bool land = false;
        for (int32_t r = row0 - 1; r <= row0 + rows && !land; ++r)
            for (int32_t c = col0 - 1; c <= col0 + cols && !land; ++c) {
                const bool ring = r == row0 - 1 || r == row0 + rows || c == col0 - 1 || c == col0 + cols;
                if (ring && map.InMap(r, c) && !(map.Cell(r, c).flags & kCellWater)) land = true;
            }
        if (!land) return kPlaceRefused;
    }

    const bool revealed = player >= 0 && player < kMapPlayerSlots && Hooks().map_revealed(player);
    const bool neutral = player < 0 || player >= kMapPlayerSlots;
    // Applies only to a real player slot whose map is not revealed. One visible cell of the
    // footprint is enough.
    const bool seen_rule = !neutral && !revealed && !IgnoreSeenArea;
    bool seen = false;
    bool units = false;

    for (row = row0; row < row0 + rows; ++row) {
        for (column = col0; column < col0 + cols; ++column) {
            const MAP_CELL& cell = map.Cell(row, column);
            if (cell_class != -1 && (cell.cell_class & kPlacementClassMask) != cell_class) return kPlaceRefused;
            // Visibility is kept for blocks of 2 x 2 cells: rows 6 and 7 share entry 3.
            if (seen_rule && map.Visibility(player, row / 2, column / 2) > 0) seen = true;
            const bool water = cell.flags & kCellWater;
            if (t.move_class == 4 || t.move_class == 10) {
                if (water) return kPlaceRefused;
                // Class 10 needs only dry cells; reservations, walkability and standing units are
                // not looked at.
                if (t.move_class == 10) continue;
            }
            if (t.move_class == 5 && !water) return kPlaceRefused;
            if (check_reserved && (cell.flags & kCellReserved)) return kPlaceRefused;
            if (!(cell.flags & kCellWalkable)) return kPlaceRefused;
            if (const int32_t other = StandingObject(cell)) {
                const LIVE_OBJECT_INFO info = Hooks().describe_object(other);
                // A unit with order 2 or 5 still makes the result kPlaceMustMove but is not
                // reported as the blocking one.
                if (info.order != 2 && info.order != 5) {
                    if (UnitRefuses(info, player, revealed)) return kPlaceRefused;
                    PlacementBlockingUnit = other;
                }
                units = true;
            }
        }
    }
    if (seen_rule && !seen) return kPlaceRefused;

    // From here on a refusal is stored and not returned at once, so the neighbour flag is still
    // set when units have already refused.
    int result = units ? kPlaceMustMove : kPlaceAllowed;
    if (units && units_refuse) result = kPlaceRefused;

    if (!neutral && !IgnoreSeenArea && t.neighbour_distance != kNoNeighbour) {
        // The area reaches d cells beyond each side: with row 10, two rows and distance 3 it
        // covers 7..14.
        const int32_t d = t.neighbour_distance;
        const int32_t r0 = row0 - d, r1 = row0 + rows + d - 1, c0 = col0 - d, c1 = col0 + cols + d - 1;
        // With a type the area must hold one of the player's own objects of that type; without one
        // the rule turns round and the area must hold no landscape object.
        if (t.neighbour_type != kNoNeighbour) {
            if (!HasNeighbour(map, r0, c0, r1, c1, t.neighbour_type, player)) {
                PlacementNeighbourRefused = true;
                result = kPlaceRefused;
            }
        } else if (HasLandscapeIn(map, r0, c0, r1, c1)) {
            result = kPlaceRefused;
        }
    }

    if (t.needs_clearance && t.kind == kObjectKindBuilding) {
        bool blocked = false;
        // The assignment answers true, so the first blocker ends the scan.
        ForClearanceBlockers(map, row0, col0, t, [&](int32_t, int32_t) { return blocked = true; });
        if (blocked) result = kPlaceRefused;
    }
    return result;
}

int MarkPlacementCells(const MapGrid& map, int32_t column, int32_t row, int32_t type, int32_t player) {
    // The answer is two bits: 1 when a cell of the footprint is seen, 2 when the neighbour rule is
    // met or there is none. A seen place lacking its neighbour gives 1, and both together give 3.
    // Refused cells do not change the answer; they are found only in the list.
    PlacementCells.clear();
    const PLACEMENT_TYPE t = Hooks().describe_type(type);
    const bool counters = player >= 0 && player < kMapPlayerSlots;
    const bool revealed = counters && Hooks().map_revealed(player);
    // The same edge rule as in TestPlacement. One side over the edge marks every cell of the
    // footprint as refused.
    const bool outside = row < 1 || column < 1 || row + t.footprint_rows > map.rows() - 1 ||
                         column + t.footprint_columns > map.cols() - 1;
    bool seen = false;
    for (int32_t r = row; r < row + t.footprint_rows; ++r)
        for (int32_t c = column; c < column + t.footprint_columns; ++c) {
            if (!map.InMap(r, c)) {
                PlacementCells.push_back({r, c, 0});
                continue;
            }
            const MAP_CELL& cell = map.Cell(r, c);
            // Without a player slot there is no visibility to ask, so any cell on the map counts
            // as seen.
            if (!counters || map.Visibility(player, r / 2, c / 2) > 0) seen = true;
            if (outside || (cell.flags & kCellWater) || !(cell.flags & kCellWalkable)) {
                PlacementCells.push_back({r, c, 0});
                continue;
            }
            if (const int32_t other = StandingObject(cell)) {
                const LIVE_OBJECT_INFO info = Hooks().describe_object(other);
                PlacementCells.push_back({r, c, static_cast<uint8_t>(UnitRefuses(info, player, revealed) ? 0 : 1)});
            }
        }
    bool neighbour = true;
    if (NeedsNeighbourType(t)) {
        const int32_t d = t.neighbour_distance;
        neighbour = HasNeighbour(map, row - d, column - d, row + t.footprint_rows + d - 1,
                                 column + t.footprint_columns + d - 1, t.neighbour_type, player);
    }
    // Here each blocker is wanted, so the callback answers false to go on. These cells may lie
    // outside the footprint, and one inside it is listed a second time.
    if (t.needs_clearance)
        ForClearanceBlockers(map, row, column, t, [&](int32_t r, int32_t c) {
            PlacementCells.push_back({r, c, 0});
            return false;
        });
    return (seen ? 1 : 0) | (neighbour ? 2 : 0);
}

bool TestFreeBlock(int32_t size, const MapGrid& map, int32_t row, int32_t column, int32_t margin,
                   int32_t viewing_player, bool unseen) {
    // A block without cells is refused, since the loops below would accept it unseen.
    if (size < 1) return false;
    for (int32_t i = 0; i < size; ++i)
        for (int32_t j = 0; j < size; ++j) {
            if (!map.InMap(row + i, column + j)) return false;
            const uint8_t flags = map.Cell(row + i, column + j).flags;
            if (!(flags & kCellWalkable) || (flags & kCellWater)) return false;
        }
    // One cell in each pair is tested, in line with visibility per 2 x 2 block. Size 4, margin 2
    // and row 10 test rows 9, 11, 13 and 15, which stand for 8..15.
    if (unseen) {
        const uint8_t allies = Hooks().allies_of(viewing_player);
        for (int32_t i = 0; i < size + 2 * margin; i += 2)
            for (int32_t j = 0; j < size + 2 * margin; j += 2)
                if (IsSeenByTeam(row + i - margin + 1, allies, column + j - margin + 1, map)) return false;
    }
    return true;
}

bool FindFreeBlockAround(int32_t& row, int32_t step, int32_t& column, const MapGrid& map, int32_t margin,
                         int32_t viewing_player, int32_t area, bool unseen) {
    // The step is both the offset and the block size, so the nine blocks lie side by side: row 10
    // and step 4 try rows 6, 10 and 14. The given place itself is the fifth try. Row and column
    // change only on success.
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b) {
            const int32_t r = row + a * step, c = column + b * step;
            if (!map.InMap(r, c)) continue;
            // Area -1 accepts any area. Only the first cell of the block is compared.
            if (area != -1 && map.RouteArea(r, c) != area) continue;
            if (TestFreeBlock(step, map, r, c, margin, viewing_player, unseen)) {
                row = r;
                column = c;
                return true;
            }
        }
    return false;
}

void PlaceObject(MapGrid& map, int32_t object, int32_t type, int32_t row, int32_t column, int32_t end_row,
                 int32_t end_column) {
    const PLACEMENT_TYPE t = Hooks().describe_type(type);
    // Number 0 means no object in a cell, so it cannot be placed.
    if (!t.occupies_cells || t.move_class == 0 || object == 0) return;
    const int32_t rows = t.footprint_rows, cols = t.footprint_columns;
    auto each_cell = [&](auto f) {
        for (int32_t r = row; r < row + rows; ++r)
            for (int32_t c = column; c < column + cols; ++c)
                if (map.InMap(r, c)) f(map.Cell(r, c));
    };
    // These classes use the separate air number, so the ground object, its flag and the
    // walkability stay as they are.
    if (t.move_class == 8 || t.move_class == 10) {
        each_cell([&](MAP_CELL& cell) { cell.air_object = static_cast<uint16_t>(object); });
        return;
    }
    const bool building = t.kind == kObjectKindBuilding;
    // The landscape goes before the building is written: removal resets amount and walkability
    // over the whole landscape footprint and would otherwise wipe cells of the new building. The
    // end row and column are exclusive and may reach beyond the footprint.
    if (building) {
        const bool visible = Hooks().footprint_visible(map, row, column, rows, cols);
        for (int32_t r = std::max(row, 0); r < std::min(end_row, map.rows()); ++r)
            for (int32_t c = std::max(column, 0); c < std::min(end_column, map.cols()); ++c) {
                const MAP_CELL& cell = map.Cell(r, c);
                if (!HasLandscapeObject(cell)) continue;
                // Removal takes the footprint from the origin cell, so any other cell of the
                // object must be traced back first.
                int32_t orow = r, ocol = c;
                FindObjectOrigin(map, orow, ocol);
                RemoveLandscapeObject(map, orow, ocol);
            }
        if (visible) Hooks().invalidate_view(map);
    }
    each_cell([&](MAP_CELL& cell) {
        cell.flags |= kCellOccupied;
        cell.amount = static_cast<uint16_t>(object);
        // A unit only occupies the cell. A building also writes its sprite and blocks walking, and
        // the sprite is what later tells the two apart.
        if (building) {
            cell.object_sprite = t.map_sprite;
            cell.flags = static_cast<uint8_t>((cell.flags | kCellUnseen) & ~kCellWalkable);
        }
    });
    // Last, because the zones have to be built from the new walkability. Units do not change it
    // and need no rebuild.
    if (building) Hooks().rebuild_zones_around(map, row, column, rows, cols);
}

void RemoveObject(MapGrid& map, int32_t object) {
    // The cells are found from the object's own record, so this must run while the record still
    // exists and holds the position it was placed at. A carried object has no cells to clear.
    const LIVE_OBJECT_INFO info = Hooks().describe_object(object);
    if (!info.exists || info.carried) return;
    const PLACEMENT_TYPE t = Hooks().describe_type(info.type);
    if (!t.occupies_cells || t.move_class == 0) return;
    const int32_t row = info.row, column = info.column, rows = t.footprint_rows, cols = t.footprint_columns;
    auto each_cell = [&](auto f) {
        for (int32_t r = row; r < row + rows; ++r)
            for (int32_t c = column; c < column + cols; ++c)
                if (map.InMap(r, c)) f(map.Cell(r, c));
    };
    if (t.kind == kObjectKindBuilding) {
        // Visibility is asked once, before the cells change, and the same answer serves the calls
        // before and after.
        const bool visible = Hooks().footprint_visible(map, row, column, rows, cols);
        if (visible) Hooks().invalidate_view(map);
        each_cell([&](MAP_CELL& cell) {
            cell.amount = 0;
            cell.object_sprite = kNoSprite;
            cell.flags = static_cast<uint8_t>((cell.flags & ~kCellOccupied) | kCellWalkable | kCellUnseen);
        });
        if (visible) Hooks().reveal_objects(map, row, column, rows, cols);
        Hooks().rebuild_zones_around(map, row, column, rows, cols);
        return;
    }
    if (t.move_class == 8 || t.move_class == 10) {
        each_cell([&](MAP_CELL& cell) {
            // Another object may have taken the cell since, so only the object's own number is
            // erased. The ground case below does the same.
            if (cell.air_object == object) cell.air_object = 0;
        });
        return;
    }
    each_cell([&](MAP_CELL& cell) {
        if ((cell.flags & kCellOccupied) && cell.amount == object) {
            cell.flags = static_cast<uint8_t>(cell.flags & ~kCellOccupied);
            cell.amount = 0;
        }
    });
}

void ClearFootprint(MapGrid& map, int32_t row, int32_t column, int32_t arriving, int32_t type) {
    CellScanParams = {0x7FFF, 1000000, 0, 1, false};
    const PLACEMENT_TYPE t = Hooks().describe_type(type);
    for (int32_t i = 0; i < t.footprint_rows; ++i)
        for (int32_t j = 0; j < t.footprint_columns; ++j) {
            const int32_t r = row + i, c = column + j;
            if (!map.InMap(r, c)) continue;
            MAP_CELL& cell = map.Cell(r, c);
            cell.flags |= kCellWalkable;
            // The arriving object may already stand on part of the footprint and is left alone.
            // The handler's target spreads out twice as fast as the cells: from row 10 the unit on
            // row 11 is given row 12.
            if (const int32_t unit = StandingObject(cell); unit && unit != arriving)
                Hooks().cell_scan_handler0(unit, row + 2 * i, column + 2 * j, arriving, 0);
            if (!HasLandscapeObject(map.Cell(r, c))) continue;
            int32_t orow = r, ocol = c;
            FindObjectOrigin(map, orow, ocol);
            const uint16_t sprite = map.Cell(orow, ocol).object_sprite;
            const LANDSCAPE_SPRITE info = SpriteInfo(sprite);
            // Trees, stones and minerals go through the full removal with its zone and resource
            // calls. Other landscape loses only its sprites below.
            if (IsClearanceKind(info.kind)) {
                RemoveLandscapeObject(map, orow, ocol);
                continue;
            }
            if (Hooks().footprint_visible(map, orow, ocol, info.rows, info.columns)) Hooks().invalidate_view(map);
            // Only cells that still carry this sprite are cleared, so another object inside the
            // rectangle stays. The seen sprite goes too, so no remembered picture remains.
            for (int32_t rr = orow; rr < orow + info.rows; ++rr)
                for (int32_t cc = ocol; cc < ocol + info.columns; ++cc)
                    if (map.InMap(rr, cc) && map.Cell(rr, cc).object_sprite == sprite) {
                        map.Cell(rr, cc).object_sprite = kNoSprite;
                        map.Cell(rr, cc).seen_sprite = kNoSprite;
                    }
        }
}

// Row and column must be the object's origin, since the footprint is counted from there; callers
// run FindObjectOrigin first.
void RemoveLandscapeObject(MapGrid& map, int32_t row, int32_t column) {
    if (!map.InMap(row, column)) return;
    const uint16_t sprite = map.Cell(row, column).object_sprite;
    if (sprite == kNoSprite) return;
    const LANDSCAPE_SPRITE info = SpriteInfo(sprite);
    const bool visible = Hooks().footprint_visible(map, row, column, info.rows, info.columns);
    if (visible) {
        // The span drawing owns the minimap between frames: it takes the change from the batch.
        if (SpanMode()) {
            AppendCellChange(row, column, kMarkLandscapeRemoved);
        } else {
            Hooks().repaint_minimap_cell(map, row, column);
        }
    }
    // Called while the cells still hold the sprite and amount of the deposit.
    if (info.kind == kKindStone || info.kind == kKindMineral) Hooks().resource_used_up(map, row, column);
    if (visible) Hooks().invalidate_view(map);
    // For decoration the amount is kept and no zones are rebuilt.
    const bool decoration = info.kind == kKindDecoration;
    for (int32_t r = row; r < row + info.rows; ++r)
        for (int32_t c = column; c < column + info.columns; ++c) {
            if (!map.InMap(r, c)) continue;
            MAP_CELL& cell = map.Cell(r, c);
            cell.object_sprite = kNoSprite;
            if (!decoration) cell.amount = 0;
            // The seen sprite is not touched here; the flag records that the cell changed.
            cell.flags |= kCellWalkable | kCellUnseen;
        }
    if (!decoration) Hooks().rebuild_zones_around(map, row, column, info.rows, info.columns);
}

bool PlaceSprite(MapGrid& map, int32_t row, int32_t column, uint16_t sprite) {
    // This changes the kind of the sprite itself, not of one cell, so it holds wherever that
    // number is used. It comes first so that the description read next has the new kind.
    if (Hooks().set_sprite_kind) Hooks().set_sprite_kind(sprite, kKindPlacedSprite);
    const LANDSCAPE_SPRITE info = SpriteInfo(sprite);
    const bool visible = Hooks().footprint_visible(map, row, column, info.rows, info.columns);
    if (visible) Hooks().invalidate_view(map);
    for (int32_t r = row; r < row + info.rows; ++r)
        for (int32_t c = column; c < column + info.columns; ++c) {
            if (!map.InMap(r, c)) continue;
            MAP_CELL& cell = map.Cell(r, c);
            // In view, the seen sprite follows at once; out of view, the old one stays and the
            // cell is flagged. Walkability and amount are not changed in either case.
            if (visible)
                cell.seen_sprite = sprite;
            else
                cell.flags |= kCellUnseen;
            cell.object_sprite = sprite;
        }
    return visible;
}

// A gatherer works the resource when it aims at its cell, or, once its gathering has started,
// when the target it gathers from is within its reach.
bool IsResourceTaken(const MapGrid& map, int32_t row, int32_t column) {
    // Row and column should be the resource's origin: the footprint is counted from there and a
    // gatherer's target is compared with it.
    if (!map.InMap(row, column)) return false;
    const LANDSCAPE_SPRITE info = SpriteInfo(map.Cell(row, column).object_sprite);
    // Looks two cells beyond each side: a resource of one row on row 10 is scanned over rows
    // 8..12.
    for (int32_t r = std::max(row - 2, 0); r <= std::min(row + info.rows + 1, map.rows() - 1); ++r)
        for (int32_t c = std::max(column - 2, 0); c <= std::min(column + info.columns + 1, map.cols() - 1); ++c) {
            const MAP_CELL& cell = map.Cell(r, c);
            // An occupied cell with a sprite belongs to a building, so only units pass.
            if (!(cell.flags & kCellOccupied) || cell.object_sprite != kNoSprite || cell.amount == 0) continue;
            const LIVE_OBJECT_INFO unit = Hooks().describe_object(cell.amount);
            if (!unit.exists || unit.order != kOrderGather) continue;
            if (unit.gather_start_handler) {
                if (unit.target_object && unit.target_in_reach) return true;
            } else if (unit.target_row == row && unit.target_column == column) {
                return true;
            }
        }
    return false;
}
