/*
 * Finds cells for units to go to: a random cell nearby, a spot enemies do not see, a resource to
 * gather, or a stop along a route. For resources, FindResourceToGather sets up to two search
 * centres, ScanRings walks square rings outwards from each, PickOnRing keeps the shortest route
 * for each kind, and ChooseResourceCell decides between the kinds. SendUnitToRallyPoint relies on
 * that search for new gatherers. Ring cells arrive in SharedCells and a tested path in
 * ScratchRoute, both shared, so they must be read before the next call fills them again.
 */
#include "sim/cell_searches.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "data/object_type.h"
#include "map/area_scans.h"
#include "map/cell_queries.h"
#include "map/grid_path.h"
#include "map/map_grid.h"
#include "map/unit_route.h"
#include "sim/action_table.h"
#include "sim/command_driver.h"
#include "sim/command_queue.h"
#include "sim/gathering.h"
#include "sim/object_geometry.h"
#include "sim/object_pool.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/resource_choice.h"
#include "sim/route_probes.h"
#include "sim/session.h"
#include "sim/sim_random.h"
#include "sim/tool_use.h"
#include "sim/type_flags.h"

namespace {

constexpr int32_t kRandomCellTries = 12;
constexpr int32_t kRandomCellReach = 5;
constexpr int32_t kUnseenSpotTries = 30;
constexpr int32_t kUnseenSpotReach = 30;
constexpr int32_t kGroupTargetReach = 5;
constexpr int32_t kStoreSearchRadius = 40;
constexpr int32_t kStorePointRadius = 20;
// The starting best length of a kind nothing was found for; a route has to be shorter than this to
// count.
constexpr int32_t kNoRouteLength = 10000;
constexpr int32_t kRouteSearchLimit = 300;
constexpr uint16_t kNoRally = 0xFFFF;

CELL_SEARCH_HOOKS& Hooks() {
    static CELL_SEARCH_HOOKS hooks;
    return hooks;
}

uint8_t MoveClassOf(const GAME_OBJECT& object) { return object.type != nullptr ? object.type->moveClass : 0; }


// The object standing on a cell of the map (pool 0), none when the cell holds none.
GAME_OBJECT* ObjectOnCell(const MAP_CELL& cell) {
    // The amount word is an object number only while the occupied flag is set; on a resource cell
    // it is the amount left, which must not be looked up in the pool.
    return (cell.flags & kCellOccupied) != 0 ? ObjectOfNumber(cell.amount) : nullptr;
}

// The resource kind (16, 32, 48) of a candidate that ChooseResourceCell answered: the one whose
// cell it copied.
int32_t KindOfPick(const RESOURCE_CANDIDATE& pick, const RESOURCE_CANDIDATE& wood, const RESOURCE_CANDIDATE& stone,
                   const RESOURCE_CANDIDATE& minerals) {
    // The pick is matched by its cell. One cell holds one resource, so no two kinds can share it
    // and the order of the tests below does not matter.
    auto same = [&](const RESOURCE_CANDIDATE& c) {
        return c.Exists() && c.cellX == pick.cellX && c.cellY == pick.cellY;
    };
    if (same(wood)) return kResourceWood;
    if (same(stone)) return kResourceStone;
    if (same(minerals)) return kResourceMinerals;
    return 0;
}

// The radius is exclusive: ScanRings walks rings 1 to radius - 1, so 20 reaches 19 cells out.
struct RESOURCE_SEARCH {
    int32_t x = 0, y = 0, radius = 0;
};

// One search round: the rings around the centre and the owner's choice among the kinds found.
// Answers the kind of the pick, 0 when nothing was picked.
void ScanRings(GAME_OBJECT& unit, RouteLengthProbe& probe, int32_t x, int32_t y, int32_t radius,
               RESOURCE_CANDIDATE& wood, RESOURCE_CANDIDATE& stone, RESOURCE_CANDIDATE& minerals, bool free_test,
               int32_t kind_filter);

int32_t RunResourceSearch(GAME_OBJECT& unit, RouteLengthProbe& probe, const RESOURCE_SEARCH& search, int32_t kind,
                          int32_t kind_filter, RESOURCE_CANDIDATE& pick) {
    RESOURCE_CANDIDATE wood, stone, minerals;
    ScanRings(unit, probe, search.x, search.y, search.radius, wood, stone, minerals, false, kind_filter);
    // An owner number beyond the table is held to the last record, so the lookup stays inside
    // PLAYERS. The caller's pick is written only when something was chosen.
    const PLAYER_STATE& owner = PLAYERS[std::min<int>(unit.owner, kPlayerRecordCount - 1)];
    RESOURCE_CANDIDATE chosen;
    if (!ChooseResourceCell(chosen, owner, kind, wood, stone, minerals)) return 0;
    pick = chosen;
    return KindOfPick(chosen, wood, stone, minerals);
}

// The half-cells under the object's footprint at (x, y) grown by the radius, every second cell,
// looked at by each enemy of the owner.
bool IsAreaSeenAt(int32_t radius, const GAME_OBJECT& object, int32_t x, int32_t y) {
    const MapGrid* map = MapOfLayer(object.layer);
    // Owners past the player count have no enemy list, and so count as seen by nobody.
    if (map == nullptr || map->IsEmpty() || object.owner >= kPlayerCount) return false;
    const PLAYER_INDEX_LIST& enemies = ENEMY_LIST[object.owner];
    const bool camouflaged = object.invisibleMode != 0;
    const int32_t w = FootprintWidth(object), h = FootprintHeight(object);
    // Both ends are inclusive and cut to the map: two cells wide at 10 with a radius of 3 gives 7
    // to 14, three cells beyond the footprint on either side.
    const int32_t x1 = std::max(0, x - radius), x2 = std::min(map->rows() - 1, x + w - 1 + radius);
    const int32_t y1 = std::max(0, y - radius), y2 = std::min(map->cols() - 1, y + h - 1 + radius);
    // Sight is stored once for two cells in each direction, so a step of 2 looks at no half-cell
    // twice: 7, 9 and 11 fall in half-cells 3, 4 and 5.
    for (int32_t cx = x1; cx <= x2; cx += 2) {
        for (int32_t cy = y1; cy <= y2; cy += 2) {
            const int32_t hx = cx / 2, hy = cy / 2;
            if (!map->InHalfMap(hx, hy)) continue;
            for (int32_t i = 0; i < enemies.count; ++i) {
                const int32_t p = enemies.players[i];
                if (p < 0 || p >= kPlayerCount) continue;
                // An object in an invisible mode is given away only by detection, whatever
                // ordinary sight covers it; any other object is seen where the visibility value is
                // above 1.
                if (camouflaged ? map->Detection(p, hx, hy) != 0 : map->Visibility(p, hx, hy) > 1) return true;
            }
        }
    }
    return false;
}

// Kind bits (0x70) of a landscape sprite, as the map's queries see it.
int SpriteKindOf(uint16_t sprite) {
    const auto& describe = GetCellQueryHooks().describe_sprite;
    return describe ? describe(sprite).kind & kLandscapeKindMask : GetSpriteKind(sprite);
}

// A search for a free block around one cell of the walk; the cell moves to the block.
bool TryStopAt(int32_t& x, int32_t& y, const MapGrid& map, int32_t distance, int32_t area) {
    // Works on copies, so a failed search leaves the caller's cell where it was.
    int32_t row = x, column = y;
    if (!FindFreeBlockAround(row, distance, column, map, 0, -1, area, false)) return false;
    x = row;
    y = column;
    return true;
}

}  // namespace

CELL_SEARCH_HOOKS& GetCellSearchHooks() { return Hooks(); }
void ResetCellSearchHooks() { Hooks() = CELL_SEARCH_HOOKS{}; }

uint8_t& SettleFlag(GAME_OBJECT& object, bool second) { return object.settleFlags[second ? 1 : 0]; }

bool HasGatheringTool(const OBJECT_TYPE& type) {
    for (int slot = kToolGatherTree; slot <= kToolGatherLast; ++slot)
        if (ToolRecord(type, slot) != nullptr) return true;
    return false;
}

void PickRandomCellNear(const GAME_OBJECT& object, int32_t& x, int32_t& y) {
    if (object.type == nullptr || IsRandomCellExcluded(*object.type)) return;
    const MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr || map->IsEmpty()) return;
    const bool ground = object.type->moveClass == 4;
    const int32_t start_area = map->InMap(x, y) ? map->RouteArea(x, y) : -1;
    // All tries start from the same given cell, since x and y change only on success. When the
    // tries run out, the caller keeps the cell it passed in.
    for (int32_t attempt = 0; attempt < kRandomCellTries; ++attempt) {
        const int32_t nx = x + SimRandom(kRandomCellReach, -kRandomCellReach);
        const int32_t ny = y + SimRandom(kRandomCellReach, -kRandomCellReach);
        // Keeps clear of the map's edge: with 100 rows, rows 2 to 98 are taken.
        if (!(1 < nx && nx < map->rows() - 1 && 1 < ny && ny < map->cols() - 1)) continue;
        if (ground) {
            // Ground objects must stay in the route area they start from, or they could be sent
            // where no route leads. From a start without an area, no cell is accepted. Other move
            // classes skip this and the placement test.
            if (start_area < 0 || map->RouteArea(nx, ny) != start_area) continue;
            int32_t row = nx, column = ny;
            // GetCellClass takes the column first, the reverse of RouteArea and Cell.
            const int cell_class = GetCellClass(*map, ny, nx);
            if (TestPlacement(*map, row, column, object.typeIndex, object.owner, false, true, cell_class) !=
                kPlaceAllowed)
                continue;
        }
        x = nx;
        y = ny;
        return;
    }
}

bool HasReachedGroupTarget(int32_t x, int32_t y, GAME_OBJECT& object, bool second_flag) {
    // Arriving by distance leaves the settle flag alone; only arriving by way of a neighbour,
    // below, clears it.
    if (GetDistanceToCell(object, x, y) <= kGroupTargetReach) return true;
    if (MoveClassOf(object) != 4) return false;
    const MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr || map->IsEmpty()) return false;
    // The square has three cells of margin all round: two cells wide at 10 gives a side of 8 and
    // rows 7 to 14. The width is used for both directions.
    const int32_t side = FootprintWidth(object) + 6;
    const int32_t x0 = object.cellX - 3, y0 = object.cellY - 3;
    for (int32_t cx = std::max(0, x0); cx < std::min(map->rows(), x0 + side); ++cx) {
        for (int32_t cy = std::max(0, y0); cy < std::min(map->cols(), y0 + side); ++cy) {
            GAME_OBJECT* other = ObjectOnCell(map->Cell(cx, cy));
            // A neighbour counts when it has the same owner and the same aiCommand and its flag is
            // already 0, which here means settled.
            if (other == nullptr || other == &object || other->owner != object.owner ||
                other->aiCommand != object.aiCommand || SettleFlag(*other, second_flag) != 0)
                continue;
            // Clearing the object's own flag lets the units behind it settle against it in turn,
            // so a crowd stops from the target outwards instead of pushing towards one cell.
            SettleFlag(object, second_flag) = 0;
            if (!second_flag && object.type != nullptr && HasGatheringTool(*object.type))
                Hooks().recordArrivedGatherer(object);
            return true;
        }
    }
    return false;
}

bool IsAreaSeenByEnemy(int32_t radius, const GAME_OBJECT& object) {
    return IsAreaSeenAt(radius, object, object.cellX, object.cellY);
}

bool PickUnseenSpotNear(const GAME_OBJECT& object, int32_t radius, QUEUED_COMMAND& out) {
    // False also covers an object that nobody sees and that has no reason to move. In both cases
    // out is left untouched.
    if (!IsAreaSeenByEnemy(radius, object)) return false;
    const MapGrid* map = MapOfLayer(object.layer);
    if (map == nullptr || map->IsEmpty()) return false;
    for (int32_t attempt = 0; attempt < kUnseenSpotTries; ++attempt) {
        const int32_t nx = object.cellX + SimRandom(kUnseenSpotReach, -kUnseenSpotReach);
        const int32_t ny = object.cellY + SimRandom(kUnseenSpotReach, -kUnseenSpotReach);
        if (nx < 0 || nx >= map->rows() - 1 || ny < 0 || ny >= map->cols() - 1) continue;
        // The trial spot is tested with the same radius and footprint as the object's present
        // place, so the whole surroundings must be unseen there, not just the cell.
        if (IsAreaSeenAt(radius, object, nx, ny)) continue;
        out = QUEUED_COMMAND{};
        out.code = 2;
        out.type_index = kNoTypeIndex;
        out.x = nx;
        out.y = ny;
        out.target = nullptr;
        return true;
    }
    return false;
}

bool FindResourceToGather(int32_t& x, int32_t& y, bool prefer_store, int32_t kind, GAME_OBJECT& unit) {
    if (kind == 0) kind = ChooseResourceKind(PLAYERS[std::min<int>(unit.owner, kPlayerRecordCount - 1)]);
    RESOURCE_SEARCH searches[2];
    int32_t count = 0;
    RESOURCE_SEARCH building, point;
    const bool has_building = unit.storeObject != nullptr && unit.storeObject->inUse;
    if (has_building) {
        const GAME_OBJECT& store = *unit.storeObject;
        // The search starts from the middle of the building: at 20 with a width of 4 that is 22.
        // The radius is at least 40, and more when the hook asks for it.
        building.x = store.cellX + FootprintWidth(store) / 2;
        building.y = store.cellY + FootprintHeight(store) / 2;
        building.radius = std::max(kStoreSearchRadius, Hooks().resourceSlotRadius(unit));
    }
    // Both coordinates must be set for the point to count. Without a point or a store building in
    // use there is nowhere to search from, and the call fails with x and y unchanged.
    const bool has_point = unit.storeX != kNoCell && unit.storeY != kNoCell;
    if (has_point) {
        point.x = unit.storeX;
        point.y = unit.storeY;
        point.radius = kStorePointRadius;
    }
    // The order decides which place wins: the second centre is looked at only when the first did
    // not yield the wanted kind.
    if (prefer_store) {
        if (has_building) searches[count++] = building;
        if (has_point) searches[count++] = point;
    } else {
        if (has_point) searches[count++] = point;
        if (has_building) searches[count++] = building;
    }
    if (count == 0) return false;
    // Both searches measure from the same unit on the same map: one probe serves them.
    RouteLengthProbe probe(unit);
    RESOURCE_CANDIDATE first;
    const int32_t first_kind = RunResourceSearch(unit, probe, searches[0], kind, 0, first);
    RESOURCE_CANDIDATE picked;
    bool found = first_kind != 0;
    if (found) picked = first;
    if (first_kind != kind && count > 1) {
        RESOURCE_CANDIDATE second;
        const int32_t second_kind = RunResourceSearch(unit, probe, searches[1], kind, first_kind, second);
        if (second_kind != 0 && (second_kind == kind || !found)) {
            picked = second;
            found = true;
        }
    }
    if (!found) return false;
    x = picked.cellX;
    y = picked.cellY;
    return true;
}

namespace {

struct RING_CANDIDATE {
    int32_t x = 0, y = 0;
    RouteLengthProbe::TARGET target;
    // Any other negative length is a candidate that was measured and has no route; it is never
    // offered as the best.
    int32_t length = -2;  // -2 not measured yet
};

// One kind's candidates of one ring, in ring order, with the best length so far (at least the
// ring distance d). Picks what measuring them one by one in ring order would pick: the first
// shorter than d ends the ring; otherwise the first of the shortest. Bounds spare the path
// searches that could not change that answer; they are taken in rising order, so the count
// behind them spreads no further than the best length found needs.
bool PickOnRing(std::vector<RING_CANDIDATE>& cands, int32_t d, RouteLengthProbe& probe, int32_t& best_length,
                RESOURCE_CANDIDATE& best) {
    const int32_t start_best = best_length;
    for (RING_CANDIDATE& c : cands) {
        c.target = probe.Target(c.x, c.y);
        c.length = -2;
        // A bound of d or more means the route cannot be shorter than d, so the search is put off
        // and the length stays at -2 for the layers below.
        if (probe.LowerBound(c.target, d) >= d) continue;
        c.length = probe.Measure(c.target, c.x, c.y);
        // Routes are measured from the unit, not from the ring's centre, so one can be shorter
        // than the ring distance. Such a find also closes the kind for later rings, as ScanRings
        // stops once the best is below d.
        if (c.length >= 0 && c.length < d) {
            best_length = c.length;
            best.index = c.length;
            best.cellX = c.x;
            best.cellY = c.y;
            return true;
        }
    }
    // While best_at is -1, a route must beat the best of the earlier rings; an equal one does not
    // replace it.
    int32_t best_value = start_best, best_at = -1;
    auto offer = [&](int32_t at, int32_t length) {
        if (length < 0) return;
        // Candidates are not measured in ring order here, so ties are settled by index: of numbers
        // 2 and 5 with length 30, number 2 wins even if 5 was measured first.
        if (length < best_value || (length == best_value && best_at >= 0 && at < best_at)) {
            best_value = length;
            best_at = at;
        }
    };
    for (size_t i = 0; i < cands.size(); ++i) offer(static_cast<int32_t>(i), cands[i].length);
    // The rest have bounds of d or more: layer by layer, each layer's in ring order. No path
    // is longer than kCellPathMax, so no bound beyond it needs a search.
    static std::vector<int32_t> pending;
    // The list is static and keeps its memory and old contents between calls, so it has to be
    // emptied first.
    pending.clear();
    for (size_t i = 0; i < cands.size(); ++i)
        if (cands[i].length == -2) pending.push_back(static_cast<int32_t>(i));
    // Layers no candidate can fall to are skipped.
    int32_t next = d;
    // A layer is the route length still worth looking for. With a best of 15 found, a candidate
    // whose bound is 18 is never searched, because the loop ends when the layer passes 15.
    for (int32_t layer = d; !pending.empty() && layer <= best_value && layer <= kCellPathMax; layer = next) {
        size_t kept = 0;
        next = INT32_MAX;
        for (size_t p = 0; p < pending.size(); ++p) {
            const int32_t i = pending[p];
            RING_CANDIDATE& c = cands[size_t(i)];
            // Put back when its bound lies above this layer, or when an earlier candidate of this
            // same pass has already pushed the best below the layer.
            if (layer > best_value || probe.LowerBound(c.target, layer + 1) > layer) {
                pending[kept++] = i;
                next = std::min(next, probe.Floor(c.target));
                continue;
            }
            // At a layer equal to the best, this candidate could at most tie, and a tie is lost to
            // an earlier index or to an earlier ring. It is dropped without a search.
            if (layer == best_value && (best_at < 0 || i > best_at)) continue;
            c.length = probe.Measure(c.target, c.x, c.y);
            offer(i, c.length);
        }
        // The kept entries were moved to the front in their old order, so the next layer is again
        // walked in ring order.
        pending.resize(kept);
        if (probe.ReachedAll(layer)) break;
        // Jumps to the lowest floor still pending, say from 10 straight to 14, but always by at
        // least one, so the loop cannot stand still on a floor at or below this layer.
        next = std::max(next, layer + 1);
    }
    // Nothing better on this ring: the find of an earlier ring stays in best and best_length.
    if (best_at < 0) return false;
    const RING_CANDIDATE& c = cands[size_t(best_at)];
    best_length = best_value;
    best.index = best_value;
    best.cellX = c.x;
    best.cellY = c.y;
    return true;
}

void ScanRings(GAME_OBJECT& unit, RouteLengthProbe& probe, int32_t x, int32_t y, int32_t radius,
               RESOURCE_CANDIDATE& wood, RESOURCE_CANDIDATE& stone, RESOURCE_CANDIDATE& minerals, bool free_test,
               int32_t kind_filter) {
    MapGrid* map = MapOfLayer(unit.layer);
    if (map == nullptr || map->IsEmpty() || !map->InMap(x, y)) return;
    // A store building or a resource stands on cells of no route area: the area next to it counts.
    // The ring round the centre of a building wider than two cells is the building itself, so
    // the rings grow until one reaches an area.
    int32_t area = -1;
    for (int32_t d = 0; area < 0 && d < radius; ++d) area = ReachedRouteArea(*map, x - d, y - d, x + d, y + d);
    if (area < 0) return;
    RESOURCE_CANDIDATE* best[3] = {&wood, &stone, &minerals};
    int32_t best_length[3] = {kNoRouteLength, kNoRouteLength, kNoRouteLength};
    // Slots 0, 1 and 2 are kinds 16, 32 and 48, in the order of best. A filter of 32 leaves slot 1
    // alone, and 0 lets all three through.
    auto wanted = [&](int k) { return kind_filter == 0 || kind_filter == (k + 1) * 16; };
    const bool shortcut = RouteLengthShortcut;
    static std::vector<RING_CANDIDATE> ring[3];
    for (int32_t d = 1; d < radius; ++d) {
        bool any_open = false;
        // A kind stays open while its best route is no shorter than the ring distance: a best of
        // 12 still allows ring 12 and closes the kind from 13 on. When all wanted kinds are
        // closed, the remaining rings are spared.
        for (int k = 0; k < 3; ++k) any_open = any_open || (wanted(k) && best_length[k] >= d);
        if (!any_open) break;
        for (auto& list : ring) list.clear();
        // The cells are read from SharedCells one by one as the loop runs, so nothing called
        // inside it may collect another set of cells.
        const int32_t count = CollectMapRingCells(x, d, y, d, unit.layer);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t cx = SharedCells.cells[i].row, cy = SharedCells.cells[i].column;
            if (!map->InMap(cx, cy)) continue;
            const MAP_CELL& cell = map->Cell(cx, cy);
            // A resource cell has a sprite and is neither walkable nor occupied; an occupied
            // cell's amount would belong to an object.
            if (cell.object_sprite == kNoSprite || (cell.flags & (kCellWalkable | kCellOccupied)) != 0) continue;
            const int kind_bits = SpriteKindOf(cell.object_sprite);
            if (kind_bits != kKindTree && kind_bits != kKindStone && kind_bits != kKindMineral) continue;
            const int k = kind_bits / 16 - 1;
            if (!wanted(k) || best_length[k] < d) continue;
            int32_t ox = cx, oy = cy;
            FindObjectOrigin(*map, ox, oy);
            // A resource of several cells is taken at its origin alone, so it is not listed once
            // for each cell it covers.
            if (ox != cx || oy != cy) continue;
            // The resource must touch the area found around the centre; one across water or a wall
            // may be near in cells and still be out of reach.
            if (!ReachesRouteArea(*map, cx, cy, cx, cy, area)) continue;
            // The first test knows just the map and the cell; the second also knows the unit, so
            // the unit's own claim does not shut it out.
            const bool taken = free_test ? IsResourceTaken(*map, cx, cy) : IsResourceCellTaken(unit, cx, cy);
            if (taken) continue;
            if (shortcut) {
                RING_CANDIDATE candidate;
                candidate.x = cx;
                candidate.y = cy;
                ring[k].push_back(candidate);
                continue;
            }
            // Every candidate measured in ring order: the rule the shortcut must match.
            const int32_t length = probe.Measure(cx, cy);
            // An equal length is refused, so the first cell in ring order keeps a tie. PickOnRing
            // has to give the same answer.
            if (length < 0 || length >= best_length[k]) continue;
            best_length[k] = length;
            best[k]->index = length;
            best[k]->cellX = cx;
            best[k]->cellY = cy;
        }
        if (!shortcut) continue;
        for (int k = 0; k < 3; ++k)
            if (!ring[k].empty()) PickOnRing(ring[k], d, probe, best_length[k], *best[k]);
    }
}

}  // namespace

void ScanResourceRings(GAME_OBJECT& unit, int32_t x, int32_t y, int32_t radius, RESOURCE_CANDIDATE& wood,
                       RESOURCE_CANDIDATE& stone, RESOURCE_CANDIDATE& minerals, bool free_test, int32_t kind_filter) {
    RouteLengthProbe probe(unit);
    ScanRings(unit, probe, x, y, radius, wood, stone, minerals, free_test, kind_filter);
}

bool IsResourceCellTaken(const GAME_OBJECT& unit, int32_t x, int32_t y) {
    const MapGrid* map = MapOfLayer(unit.layer);
    if (map == nullptr || map->IsEmpty() || !map->InMap(x, y)) return false;
    int32_t rows = 1, columns = 1;
    // Needs the resource's origin cell in x and y. With 2 rows at 10, the loop below covers 9 to
    // 12: the footprint and one cell around it, where a gatherer would stand.
    LandscapeFootprint(map->Cell(x, y), rows, columns);
    static const ActionHandler kWait = &TableHandler<&TickResourceWait>;
    static const ActionHandler kRetry = &TableHandler<&TickResourceRetry>;
    for (int32_t cx = std::max(0, x - 1); cx <= std::min(map->rows() - 1, x + rows); ++cx) {
        for (int32_t cy = std::max(0, y - 1); cy <= std::min(map->cols() - 1, y + columns); ++cy) {
            const MAP_CELL& cell = map->Cell(cx, cy);
            if (cell.object_sprite != kNoSprite) continue;
            const GAME_OBJECT* other = ObjectOnCell(cell);
            if (other == nullptr || other == &unit || other->type == nullptr) continue;
            if (other->type->kind == kObjectResource || !HasGatheringTool(*other->type)) continue;
            // A claim is a gather command whose storeX and storeY name this very cell; standing
            // next to the resource is not enough.
            if (other->command.code != kOrderGather || other->storeX != x || other->storeY != y) continue;
            const ActionHandler tick = CurrentTickHandler(*other);
            // A gatherer that is waiting or trying again is not working the resource, so it does
            // not keep others away.
            if (tick == kWait || tick == kRetry) continue;
            return true;
        }
    }
    return false;
}

int32_t GetRouteLengthTo(int32_t x, int32_t y, GAME_OBJECT& unit) {
    return MeasureRouteBelow(unit, x, y, kRouteSearchLimit, INT32_MAX);
}

void SendUnitToRallyPoint(GAME_OBJECT& building) {
    if (building.rallyX == kNoRally) return;
    // Takes whatever object was created last, so this must run straight after the building has
    // made its unit; a creation in between would get the order instead.
    GAME_OBJECT* unit = LastCreatedObject();
    if (unit == nullptr || unit->type == nullptr) return;
    QUEUED_COMMAND command;
    command.code = HasWeapon(*unit->type) ? 5 : 2;
    command.type_index = kNoTypeIndex;
    command.x = building.rallyX;
    command.y = building.rallyY;
    command.target = nullptr;
    command.origin = kOriginSimulation;
    // For a building with a rally point, patrolAX holds the kind of the resource there; any other
    // value means a plain rally point.
    const int32_t rally_kind = building.patrolAX;
    if (HasGatheringTool(*unit->type) &&
        (rally_kind == kResourceWood || rally_kind == kResourceStone || rally_kind == kResourceMinerals)) {
        // These fields must be set before the search, which takes its centres from them: the
        // building first, then the rally point. They stay set if nothing is found, and the unit
        // then goes to the rally point with the command chosen above.
        unit->storeX = static_cast<uint16_t>(building.rallyX);
        unit->storeY = static_cast<uint16_t>(building.rallyY);
        unit->storeObject = &building;
        unit->carriedKind = static_cast<uint8_t>(rally_kind);
        int32_t gx = 0, gy = 0;
        if (FindResourceToGather(gx, gy, true, rally_kind, *unit)) {
            command.code = kOrderGather;
            command.x = gx;
            command.y = gy;
        }
    }
    IssueCommand(0, kOriginPlayer, *unit, command, kNoAbilityItem);
}

bool PickStopAlongRoute(GAME_OBJECT& unit, int32_t x, int32_t y, bool straight, bool long_step, int32_t& out_x,
                        int32_t& out_y) {
    const MapGrid* map = MapOfLayer(unit.layer);
    if (map == nullptr || map->IsEmpty()) return false;
    if (MoveClassOf(unit) == 8) straight = true;
    int32_t end_x = x, end_y = y;
    if (!TestRouteTo(unit, end_x, end_y, straight, false)) return false;
    // The route's end is the fallback answer and is written early. It is therefore also filled in
    // on some failures, so callers must go by the return value.
    out_x = end_x;
    out_y = end_y;
    const int32_t step = long_step ? SimRandom(35, 10) : SimRandom(15, 7);
    const int32_t distance = long_step ? 8 : 4;
    // The cells of the path, the unit's cell first.
    const int32_t length = ScratchRoute.full_length;
    std::vector<std::pair<int32_t, int32_t>> cells;
    cells.reserve(static_cast<size_t>(length) + 1);
    int32_t cx = unit.cellX, cy = unit.cellY;
    cells.emplace_back(cx, cy);
    for (int32_t i = 0; i < length; ++i) {
        // Each path byte packs a step in its low four bits: two bits for the row and two for the
        // column, each stored one higher than the move. Code 6 is row 2 and column 1, so one row
        // on and the same column.
        const uint8_t code = ScratchRoute.full_path[i] & 0x0F;
        cx += (code & 3) - 1;
        cy += ((code >> 2) & 3) - 1;
        cells.emplace_back(cx, cy);
    }
    if (!map->InMap(end_x, end_y)) return false;
    const int32_t end_area = map->RouteArea(end_x, end_y);
    const int end_class = GetCellClass(*map, end_y, end_x);
    const int32_t search_area = straight || MoveClassOf(unit) == 4 ? end_area : -1;
    int32_t skip = 0;
    int32_t stopped_at = -1;
    // Walked from the end backwards, so the stop chosen lies as near to the goal as the skips
    // allow.
    for (int32_t i = static_cast<int32_t>(cells.size()) - 1; i >= 0; --i) {
        const auto [px, py] = cells[static_cast<size_t>(i)];
        if (!map->InMap(px, py)) {
            stopped_at = i;
            break;
        }
        if (straight) {
            // Leaving the end's area means the rest of the path lies on other ground. A long step
            // gives up here; a short one notes the place and searches forward again below.
            if (map->RouteArea(px, py) != end_area) {
                if (long_step) return false;
                stopped_at = i;
                break;
            }
            if (!long_step && GetCellClass(*map, py, px) != end_class) {
                stopped_at = i;
                break;
            }
        }
        // Skipped cells have already passed the map, area and class checks above, so a border is
        // noticed even in the middle of a skip.
        if (skip > 0) {
            --skip;
            continue;
        }
        if ((map->Cell(px, py).flags & kCellOccupied) != 0) {
            // An occupied cell suggests a crowd, so a full step is passed over; a cell with merely
            // no free block around it costs half: a step of 12 skips 6.
            skip = step;
            continue;
        }
        int32_t bx = px, by = py;
        if (TryStopAt(bx, by, *map, distance, search_area)) {
            out_x = bx;
            out_y = by;
            return true;
        }
        skip = step / 2;
    }
    // The whole path was tried without an early end, so trying its cells again is not worth it and
    // the call fails.
    if (stopped_at < 0) return false;
    // Ended early: on from there towards the end, every cell tried; the end cell when none fits.
    for (size_t i = static_cast<size_t>(stopped_at) + 1; i < cells.size(); ++i) {
        int32_t bx = cells[i].first, by = cells[i].second;
        if (!map->InMap(bx, by) || (map->Cell(bx, by).flags & kCellOccupied) != 0) continue;
        if (TryStopAt(bx, by, *map, distance, search_area)) {
            out_x = bx;
            out_y = by;
            return true;
        }
    }
    // Succeeds with the route's end, still in out_x and out_y from the start.
    return true;
}
