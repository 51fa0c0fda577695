/*
 * Gives a test a small world of its own by pointing global tables at members of the fixture: map
 * slot 0, the creation types, the cell query hooks and the cost handler of move class 4. The
 * constructor saves the pointers it replaces, builds the types, opens the cells, creates the pools
 * and counts the route areas; the destructor puts things back. A test then places objects, trees
 * and rocks, which change cells only, and calls Areas() before it relies on route areas again. A
 * cell's amount has two uses: an object's number under a unit or building, the resource left under
 * a landscape object.
 */
#pragma once
// A small map for the cell searches and route probes: every cell walkable, one route area
// until a test adds walls, live objects in pool 0 standing on their cells, landscape sprites
// described in code (sprite kTreeSprite a 1 x 1 tree, kStoneSprite a 2 x 2 stone).
#include <gtest/gtest.h>

#include <memory>

#include "data/object_type.h"
#include "engine/base/random.h"
#include "data/handler_tables.h"
#include "map/cell_queries.h"
#include "map/grid_path.h"
#include "map/map_grid.h"
#include "map/route_areas.h"
#include "sim/cell_searches.h"
#include "sim/command_driver.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/route_probes.h"

namespace kl::test {

// The values index types_.types, so a new type belongs before kSearchTypeCount, which sizes the
// table and bounds describe_type.
enum SearchType : uint16_t { kGatherer, kStore, kFlyer, kSite, kSearchTypeCount };
constexpr uint16_t kTreeSprite = 7;
constexpr uint16_t kStoneSprite = 8;

class SearchMap : public ::testing::Test {
protected:
    explicit SearchMap(int32_t side = 24) : map_(side, side) {
        saved_count_ = LoadedMapCount;
        saved_map_ = LoadedMaps[0];
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        types_.types.resize(kSearchTypeCount);
        types_.typeCount = kSearchTypeCount;
        for (OBJECT_TYPE& t : types_.types) t.kind = kObjectUnit;
        types_.types[kGatherer].moveClass = 4;
        types_.types[kGatherer].effects[9] = std::make_unique<EFFECT_RECORD>();
        types_.types[kStore].kind = kObjectBuilding;
        types_.types[kStore].footprintWidth = types_.types[kStore].footprintHeight = 2;
        types_.types[kFlyer].moveClass = 8;
        types_.types[kSite].kind = kObjectBuilding;
        types_.types[kSite].footprintWidth = types_.types[kSite].footprintHeight = 2;
        saved_types_ = GetObjectCreationHooks().types;
        GetObjectCreationHooks().types = &types_;
        CELL_QUERY_HOOKS& hooks = GetCellQueryHooks();
        // Captures this, so the destructor has to reset the hooks before the fixture is gone. An
        // index outside the table gets a default PLACEMENT_TYPE instead of a read past the vector.
        hooks.describe_type = [this](int32_t type) {
            PLACEMENT_TYPE t;
            if (type < 0 || type >= kSearchTypeCount) return t;
            t.footprint_rows = types_.types[type].footprintWidth;
            t.footprint_columns = types_.types[type].footprintHeight;
            t.move_class = types_.types[type].moveClass;
            t.kind = types_.types[type].kind;
            return t;
        };
        hooks.describe_sprite = [](uint16_t sprite) {
            LANDSCAPE_SPRITE s;
            if (sprite == kTreeSprite) {
                s.kind = kKindTree;
                s.rows = s.columns = 1;
            } else if (sprite == kStoneSprite) {
                s.kind = kKindStone;
                s.rows = s.columns = 2;
            }
            return s;
        };
        hooks.map_revealed = [](int32_t) { return true; };
        ResetCommandDriverHooks();
        ResetCellSearchHooks();
        saved_ground_cost_ = PathCostHandlers[4];
        // Slot 4 matches the moveClass given to kGatherer above.
        PathCostHandlers[4] = GroundStepCost;
        for (int32_t x = 0; x < side; ++x)
            for (int32_t y = 0; y < side; ++y) map_.Cell(x, y).flags = kCellWalkable;
        for (PLAYER_STATE& p : PLAYERS) ClearPlayerState(p);
        // A fixed seed, so random draws repeat from run to run.
        RANDOM_STATE = 4242;
        RANDOM_DRAW_SUM = 0;
        RouteLengthShortcut = true;
        CreateObjectPools(true);
        Areas();
    }
    ~SearchMap() override {
        FreeObjectPools();
        GetObjectCreationHooks().types = saved_types_;
        ResetCellQueryHooks();
        ResetCommandDriverHooks();
        ResetCellSearchHooks();
        RouteLengthShortcut = true;
        PathCostHandlers[4] = saved_ground_cost_;
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_count_;
    }

    // Recounts the route areas after cells changed.
    void Areas() { ComputeRouteAreas(map_); }

    // The pool object is placed by hand: it becomes its own root and partner and gets a queue of
    // full capacity. Footprint cells on the map are marked occupied and store the object's number,
    // and they keep their walkable flag. A store at (23, 5) on the 24-cell map marks just (23, 5)
    // and (23, 6). A flyer, moveClass 8, leaves the cells alone.
    GAME_OBJECT* Add(uint16_t type, uint8_t owner, int16_t x, int16_t y) {
        GAME_OBJECT* o = AddObjectToPool(*GetPool(kPoolMain), types_, x, y, type, owner, 0, false);
        o->cellX = x;
        o->cellY = y;
        o->root = o;
        o->partner = o;
        o->queue = std::make_unique<QUEUED_COMMAND[]>(kObjectQueueCapacity);
        const OBJECT_TYPE& t = types_.types[type];
        for (int32_t i = 0; i < t.footprintWidth; ++i)
            for (int32_t j = 0; j < t.footprintHeight; ++j) {
                if (!map_.InMap(x + i, y + j) || t.moveClass == 8) continue;
                MAP_CELL& cell = map_.Cell(x + i, y + j);
                cell.flags |= kCellOccupied;
                cell.amount = static_cast<uint16_t>(NumberOfObject(o));
            }
        return o;
    }

    // A landscape object with its origin at (x, y).
    void Landscape(uint16_t sprite, int32_t x, int32_t y, uint16_t amount = 500) {
        // Must agree with the size describe_sprite reports for the same sprite.
        const int32_t side = sprite == kStoneSprite ? 2 : 1;
        for (int32_t i = 0; i < side; ++i)
            for (int32_t j = 0; j < side; ++j) {
                if (!map_.InMap(x + i, y + j)) continue;
                MAP_CELL& cell = map_.Cell(x + i, y + j);
                cell.object_sprite = sprite;
                cell.flags = 0;
                // The origin alone holds the amount: a stone of 500 has 500 at (x, y) and 0 in its
                // other three cells.
                cell.amount = i == 0 && j == 0 ? amount : 0;
            }
    }
    void Tree(int32_t x, int32_t y) { Landscape(kTreeSprite, x, y); }

    // A cell nothing may enter and that belongs to no area.
    void Rock(int32_t x, int32_t y) {
        // The area number of the cell changes only with the next Areas() call.
        MAP_CELL& cell = map_.Cell(x, y);
        cell.flags = 0;
        cell.object_sprite = kNoSprite;
    }

    MapGrid map_;
    MapGrid* saved_map_ = nullptr;
    int32_t saved_count_ = 0;
    OBJECT_TYPE_LIST types_;
    const OBJECT_TYPE_LIST* saved_types_ = nullptr;
    PathCostHandler saved_ground_cost_ = nullptr;
};

}  // namespace kl::test
