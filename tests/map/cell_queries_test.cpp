/*
 * Checks the queries and edits on single map cells and footprints: placement, object lookup,
 * passability, free blocks, resource use, and placing or removing objects. The fixture owns a 16 x
 * 16 map and a table of live objects, and its hooks answer the map code from that table. A test
 * usually marks cells with Stand or Tree, calls one function and checks its code together with the
 * reference arguments or globals it changed. The numeric answers share a pattern: 10 is allowed,
 * 12 is refused, and 13 is held up by a unit that may move away.
 */
#include "map/cell_queries.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "data/game_config.h"
#include "data/minimap_marks.h"
#include "map/map_grid.h"

namespace {

// Types of the fixture.
enum : int32_t {
    kHut = 0,        // 2 x 2 land building
    kFlyer = 1,      // flying unit
    kDock = 2,       // 1 x 1 building on water
    kTower = 3,      // 1 x 1 building that needs a kHut within 3 cells
    kMill = 4,       // 1 x 1 building that needs room free of trees
    kWalker = 5,     // 1 x 1 land unit
    kBigHut = 6,     // 2 x 3 building
};
constexpr uint16_t kTreeSprite = 7;
constexpr uint16_t kRockSprite = 8;   // 2 x 2 stone
constexpr uint16_t kHutSprite = 9;

// Supplies type data through the describe_type hook. Fields a case does not set keep the defaults
// of PLACEMENT_TYPE, including the 1 x 1 footprint, and an unknown type gets nothing but defaults.
PLACEMENT_TYPE Describe(int32_t type) {
    PLACEMENT_TYPE t;
    switch (type) {
        case kHut: t.footprint_rows = t.footprint_columns = 2; t.move_class = 4; t.kind = kObjectKindBuilding;
            t.map_sprite = kHutSprite; break;
        case kFlyer: t.move_class = 8; t.kind = kObjectKindUnit; break;
        case kDock: t.move_class = 5; t.kind = kObjectKindBuilding; break;
        // The distance limit is inclusive: for a tower at column 8, a hut at column 11 is near
        // enough and one at column 12 is not. The hut must belong to the same player; one of
        // allied player 1 does not count.
        case kTower: t.move_class = 4; t.kind = kObjectKindBuilding; t.neighbour_type = kHut;
            t.neighbour_distance = 3; break;
        // Clearance reaches six cells: for a mill at row 7, a tree in row 1 refuses the place and
        // one in row 0 does not.
        case kMill: t.move_class = 4; t.kind = kObjectKindBuilding; t.needs_clearance = true; break;
        case kWalker: t.move_class = 4; t.kind = kObjectKindUnit; break;
        case kBigHut: t.footprint_rows = 2; t.footprint_columns = 3; t.move_class = 4;
            t.kind = kObjectKindBuilding; break;
        default: break;
    }
    return t;
}

// The members are public because the placement table's setup functions take the fixture by
// reference and change it from outside.
class CellQueries : public ::testing::Test {
public:
    CellQueries() : map(16, 16) {
        ResetCellQueryHooks();
        CELL_QUERY_HOOKS& h = GetCellQueryHooks();
        h.describe_type = Describe;
        h.describe_object = [this](int32_t n) {
            // An unknown number yields a default record instead of a failure, so a cell may hold a
            // number that the test never described.
            auto it = objects.find(n);
            return it == objects.end() ? LIVE_OBJECT_INFO{} : it->second;
        };
        h.describe_sprite = [](uint16_t s) {
            if (s == kRockSprite) return LANDSCAPE_SPRITE{kKindStone, 2, 2};
            if (s == kTreeSprite) return LANDSCAPE_SPRITE{kKindTree, 1, 1};
            return LANDSCAPE_SPRITE{0, 2, 2};
        };
        h.map_revealed = [this](int32_t) { return revealed; };
        // Players 0 and 1 form one side and all higher numbers the other, so players 2 and 5 count
        // as allied too.
        h.allied = [](int32_t a, int32_t b) { return (a < 2) == (b < 2); };  // 0 and 1 allies
        h.rebuild_zones_around = [this](MapGrid&, int32_t, int32_t, int32_t, int32_t) { ++rebuilds; };
        for (int32_t r = 0; r < map.rows(); ++r)
            for (int32_t c = 0; c < map.cols(); ++c) map.Cell(r, c).flags = kCellWalkable;
        // Only player 0 starts with an explored map. Tests using another player must call Explore
        // or expect unexplored ground.
        Explore(0);
        IgnoreSeenArea = false;
    }
    // The hooks capture this fixture, so they must be replaced before it is destroyed.
    ~CellQueries() override { ResetCellQueryHooks(); }

    void Explore(int player) {
        // Visibility is kept at half resolution, one entry for 2 x 2 cells: entry (2, 2) covers
        // rows and columns 4 to 5.
        for (int32_t r = 0; r < map.half_rows(); ++r)
            for (int32_t c = 0; c < map.half_cols(); ++c) map.Visibility(player, r, c) = 1;
    }
    // A unit of the player standing on a cell.
    void Stand(int32_t n, int32_t row, int32_t column, int32_t player, int32_t order = 0, bool blocking = false,
               int32_t type = kWalker) {
        LIVE_OBJECT_INFO o;
        o.exists = true;
        o.type = type;
        o.player = player;
        o.row = row;
        o.column = column;
        o.order = order;
        o.blocking = blocking;
        // The table entry and the cell must agree, because queries take the number from the cell
        // and the rest from the table. Only the given cell is marked, even when the type is a 2 x
        // 2 hut. The number must not be 0, which the map reads as no object.
        objects[n] = o;
        map.Cell(row, column).flags |= kCellOccupied;
        map.Cell(row, column).amount = static_cast<uint16_t>(n);
    }
    void Tree(int32_t row, int32_t column) {
        map.Cell(row, column).object_sprite = kTreeSprite;
        // Clears the walkable bit and leaves the others, so a tree can be added to a cell that
        // already has flags.
        map.Cell(row, column).flags &= static_cast<uint8_t>(~kCellWalkable);
    }

    MapGrid map;
    std::map<int32_t, LIVE_OBJECT_INFO> objects;
    bool revealed = false;
    int rebuilds = 0;
};

// The table of placement cases: the answer and where the by-reference cursor stands after.
TEST_F(CellQueries, PlacementTable) {
    // An empty setup means the plain walkable, explored map. The two cursor fields hold what the
    // row and column arguments must contain after the call, which also shows how far the check
    // got.
    struct Case {
        const char* name;
        std::function<void(CellQueries&)> setup;
        int32_t type, player, row, column;
        bool units_refuse;
        int expected;
        int32_t cursor_row, cursor_column;
    };
    // A one-cell margin of the map stays free: a 2 x 2 hut at row 13 covers rows 13 and 14 and is
    // allowed, while row 14 would reach row 15. Margin refusals leave the cursor where it was. A
    // finished scan leaves it just past the footprint, so (13, 5) becomes (15, 7).
    const Case cases[] = {
        {"top margin", {}, kHut, 0, 0, 5, false, 12, 0, 5},
        {"left margin", {}, kHut, 0, 5, 0, false, 12, 5, 0},
        {"last allowed row", {}, kHut, 0, 13, 5, false, 10, 15, 7},
        {"bottom margin", {}, kHut, 0, 14, 5, false, 12, 14, 5},
        {"right margin", {}, kHut, 0, 5, 14, false, 12, 5, 14},
        {"flyer over water, unexplored, occupied",
         [](CellQueries& f) {
             // For a flying unit the answer comes before the ground is examined: water, unexplored
             // land and a blocking enemy change nothing, and the cursor stays at (4, 4).
             f.map.Cell(4, 4).flags = kCellWater;
             f.map.Visibility(0, 2, 2) = 0;
             f.Stand(40, 4, 4, 3, 0, true);
         },
         kFlyer, 0, 4, 4, false, 10, 4, 4},
        {"land building on water refused at the cell",
         [](CellQueries& f) { f.map.Cell(5, 6).flags |= kCellWater; }, kHut, 0, 4, 5, false, 12, 5, 6},
        {"dock surrounded by water",
         [](CellQueries& f) {
             // The water extends past the ring round (5, 5), so no land touches the dock. The
             // refusal leaves the cursor unmoved, because this check precedes the footprint scan.
             for (int r = 3; r <= 7; ++r)
                 for (int c = 3; c <= 7; ++c) f.map.Cell(r, c).flags = kCellWater | kCellWalkable;
         },
         kDock, 0, 5, 5, false, 12, 5, 5},
        {"dock with one land ring cell",
         [](CellQueries& f) {
             for (int r = 3; r <= 7; ++r)
                 for (int c = 3; c <= 7; ++c) f.map.Cell(r, c).flags = kCellWater | kCellWalkable;
             // One land cell is enough, even one that touches the dock only at a corner.
             f.map.Cell(4, 6).flags = kCellWalkable;
         },
         kDock, 0, 5, 5, false, 10, 6, 6},
        {"idle own unit must move", [](CellQueries& f) { f.Stand(41, 5, 5, 0); }, kHut, 0, 4, 4, false, 13, 6, 6},
        {"idle own unit with units refusing", [](CellQueries& f) { f.Stand(41, 5, 5, 0); }, kHut, 0, 4, 4, true, 12,
         6, 6},
        {"blocking unit", [](CellQueries& f) { f.Stand(41, 4, 5, 0, 0, true); }, kHut, 0, 4, 4, false, 12, 4, 5},
        {"blocking unit moving away (order 2)", [](CellQueries& f) { f.Stand(41, 4, 5, 0, 2, true); }, kHut, 0, 4, 4,
         false, 13, 6, 6},
        {"revealed map, enemy unit",
         [](CellQueries& f) {
             // Player 5 is not allied with player 0, so with the map revealed this unit refuses
             // the place at its own cell. In the next case an allied unit on the same cell gives
             // 13 instead.
             f.revealed = true;
             f.Stand(42, 5, 4, 5);
         },
         kHut, 0, 4, 4, false, 12, 5, 4},
        {"revealed map, allied unit",
         [](CellQueries& f) {
             f.revealed = true;
             f.Stand(42, 5, 4, 1);
         },
         kHut, 0, 4, 4, false, 13, 6, 6},
        {"nothing explored",
         [](CellQueries& f) {
             // The refusal for unexplored ground comes after the whole scan, which is why the
             // cursor ends at (6, 6) and not at the first cell.
             for (int r = 0; r < f.map.half_rows(); ++r)
                 for (int c = 0; c < f.map.half_cols(); ++c) f.map.Visibility(0, r, c) = 0;
         },
         kHut, 0, 4, 4, false, 12, 6, 6},
        {"nothing explored, neutral slot", {}, kHut, 8, 4, 4, false, 10, 6, 6},
        {"neighbour 4 cells away", [](CellQueries& f) { f.Stand(43, 5, 12, 0, 0, false, kHut); }, kTower, 0, 5, 8,
         false, 12, 6, 9},
        {"neighbour 3 cells away", [](CellQueries& f) { f.Stand(43, 5, 11, 0, 0, false, kHut); }, kTower, 0, 5, 8,
         false, 10, 6, 9},
        {"neighbour of another player", [](CellQueries& f) { f.Stand(43, 5, 11, 1, 0, false, kHut); }, kTower, 0, 5,
         8, false, 12, 6, 9},
        {"tree 6 cells away", [](CellQueries& f) { f.Tree(1, 8); }, kMill, 0, 7, 8, false, 12, 8, 9},
        {"tree 7 cells away", [](CellQueries& f) { f.Tree(0, 8); }, kMill, 0, 7, 8, false, 10, 8, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellQueries& f = *this;
        // Fresh map state per case.
        for (int32_t r = 0; r < map.rows(); ++r)
            for (int32_t col = 0; col < map.cols(); ++col) map.Cell(r, col) = MAP_CELL{.flags = kCellWalkable};
        // One fixture serves the whole table, so cells, visibility, objects and the revealed flag
        // are put back before each setup; otherwise a unit or tree from one case would affect the
        // next.
        Explore(0);
        objects.clear();
        revealed = false;
        if (c.setup) c.setup(f);
        // TestPlacement changes its row and column arguments, so it gets copies and the case keeps
        // its start position.
        int32_t row = c.row, column = c.column;
        EXPECT_EQ(TestPlacement(map, row, column, c.type, c.player, c.units_refuse, false, -1), c.expected);
        EXPECT_EQ(row, c.cursor_row);
        EXPECT_EQ(column, c.cursor_column);
    }
}

TEST_F(CellQueries, PlacementNotesBlockingUnitAndNeighbourFlag) {
    Stand(41, 5, 5, 0);
    int32_t row = 4, column = 4;
    EXPECT_EQ(TestPlacement(map, row, column, kHut, 0, false, false, -1), 13);
    EXPECT_EQ(PlacementBlockingUnit, 41);
    row = 5, column = 8;
    // Unit 41 is exactly three columns away, but it is a walker and not the required hut, so the
    // tower is refused. The blocking unit noted by the first call is cleared again by this one.
    EXPECT_EQ(TestPlacement(map, row, column, kTower, 0, false, false, -1), 12);
    EXPECT_TRUE(PlacementNeighbourRefused);
    EXPECT_EQ(PlacementBlockingUnit, 0);
}

TEST_F(CellQueries, PlacementClassAndReservedCells) {
    // The cell is given both a foreign class and a reservation, so the three calls can show which
    // argument makes each of them matter.
    map.Cell(5, 5).cell_class = 3;
    map.Cell(5, 5).flags |= kCellReserved;
    int32_t row = 4, column = 4;
    EXPECT_EQ(TestPlacement(map, row, column, kHut, 0, false, false, 0), 12);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 5);
    row = 4, column = 4;
    // With -1 as the class and the flag before it false, neither the class nor the reservation is
    // checked, and the place is allowed.
    EXPECT_EQ(TestPlacement(map, row, column, kHut, 0, false, false, -1), 10);
    row = 4, column = 4;
    EXPECT_EQ(TestPlacement(map, row, column, kHut, 0, false, true, -1), 12);
    EXPECT_EQ(GetCellClass(map, 5, 5), 3);
    // Rows run from 0 to 15, so row 16 is outside the map and has no class.
    EXPECT_EQ(GetCellClass(map, 16, 5), -1);
}

TEST_F(CellQueries, OriginOfRunsOfEqualObjects) {
    // Two 2 x 2 rocks side by side at (2, 2) and (2, 4), then one below at (4, 2).
    for (int r = 2; r < 6; ++r)
        for (int c = 2; c < 6; ++c)
            if (r < 4 || c < 4) map.Cell(r, c).object_sprite = kRockSprite;
    // Touching rocks share one sprite, so the edge of a run does not show where each begins; the 2
    // x 2 size has to divide it. Column 5 is three cells into the run from column 2, so it belongs
    // to the second rock, whose origin is column 4.
    struct Case { int32_t row, column, origin_row, origin_column; };
    for (const Case& c : {Case{3, 5, 2, 4}, Case{2, 3, 2, 2}, Case{5, 3, 4, 2}, Case{4, 2, 4, 2}}) {
        int32_t row = c.row, column = c.column;
        FindObjectOrigin(map, row, column);
        EXPECT_EQ(row, c.origin_row) << c.row << "," << c.column;
        EXPECT_EQ(column, c.origin_column) << c.row << "," << c.column;
    }
    map.Cell(2, 2).seen_sprite = map.Cell(3, 3).seen_sprite = map.Cell(2, 3).seen_sprite =
        map.Cell(3, 2).seen_sprite = kRockSprite;
    int32_t row = 3, column = 3;
    EXPECT_TRUE(FindSeenObjectOrigin(map, row, column));
    EXPECT_EQ(row, 2);
    // A queued flag on the origin cell makes the lookup fail even though the seen sprites are
    // still there.
    map.Cell(2, 2).flags |= kCellObjectQueued;
    row = 3, column = 3;
    EXPECT_FALSE(FindSeenObjectOrigin(map, row, column));
}

TEST_F(CellQueries, ObjectAtTreatsNumberZeroAsNone) {
    map.Cell(3, 3).flags |= kCellOccupied;  // flag left with number 0
    EXPECT_EQ(GetObjectAt(map, 3, 3), 0);
    Stand(7, 4, 4, 2);
    EXPECT_EQ(GetObjectAt(map, 4, 4), 7);
    // The object in the air takes precedence over unit 7 on the ground.
    map.Cell(4, 4).air_object = 9;
    EXPECT_EQ(GetObjectAt(map, 4, 4), 9);
    map.Cell(4, 4).air_object = 0;
    // Unit 7 belongs to player 2, so hiding that player makes the occupied cell report no object.
    GetCellQueryHooks().player_hidden = [](int32_t p) { return p == 2; };
    EXPECT_EQ(GetObjectAt(map, 4, 4), 0);
    EXPECT_EQ(GetObjectAt(map, -1, 4), 0);
}

TEST_F(CellQueries, PassabilityTable) {
    const int32_t asker = 50;
    struct Case { const char* name; bool busy; int32_t wait, waits_for; bool route; int expected; };
    // A standing unit blocks with 12, and one that is moving normally gives 13. If it waits for
    // the asker, the two would hold each other up, so the answer is 12 even with a route running.
    // Waiting for a third unit gives 13 only while a route is running.
    const Case cases[] = {
        {"idle", false, 0, 0, false, 12},
        {"moving, no wait", true, 0, 0, false, 13},
        {"moving, waits for nobody", true, 5, 0, false, 13},
        {"waits for the asker", true, 5, asker, true, 12},
        {"waits for another, route running", true, 5, 77, true, 13},
        {"waits for another, no route", true, 5, 77, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stand(60, 3, 3, 0);
        // Stand writes a fresh record, so the wait fields must be set after it.
        objects[60].wait_counter = c.wait;
        objects[60].waits_for = c.waits_for;
        objects[60].route_running = c.route;
        GetCellQueryHooks().is_busy_moving = [&](int32_t) { return c.busy; };
        EXPECT_EQ(GetCellPassability(map, 3 + kMapFrame, asker, 3 + kMapFrame), c.expected);
        EXPECT_EQ(GetCellPassability(map, 3 + kMapFrame, 0, 3 + kMapFrame), 10);  // without a unit
    }
    map.Cell(1, 1).flags |= kCellReserved;
    // The query takes column, asker and row, both coordinates counted with the frame: cell (1, 1)
    // is 7 and 7. A reservation stops a unit but not a query made without one.
    EXPECT_EQ(GetCellPassability(map, 7, asker, 7), 12);
    EXPECT_EQ(GetCellPassability(map, 7, 0, 7), 10);
    // Cell (1, 2) is column 8 and row 7 with the frame. Unlike a reservation, water refuses a
    // query made without a unit too.
    map.Cell(1, 2).flags |= kCellWater;
    EXPECT_EQ(GetCellPassability(map, 8, 0, 7), 12);
    EXPECT_EQ(GetCellPassability(map, 0, 0, 0), 12);    // frame
    EXPECT_EQ(GetCellPassability(map, -50, 0, 900), 12);  // far outside the grid
}

TEST_F(CellQueries, PlacementCursorCells) {
    Stand(41, 5, 5, 0);                 // own idle unit: good
    Stand(42, 4, 5, 3, 0, true);        // blocking unit: bad
    map.Cell(4, 4).flags |= kCellWater; // bad
    Tree(2, 3);                         // not a clearance type: not listed
    // The call takes the column before the row, while the list holds row, column and 1 for good or
    // 0 for bad. The free cell (5, 4) is not listed.
    EXPECT_EQ(MarkPlacementCells(map, 4, 4, kHut, 0), 3);
    const std::vector<PLACEMENT_CELL> expected = {{4, 4, 0}, {4, 5, 0}, {5, 5, 1}};
    EXPECT_EQ(PlacementCells, expected);

    // Off the margin every cell is bad; the neighbour report follows the required type.
    EXPECT_EQ(MarkPlacementCells(map, 15, 3, kTower, 0) & 2, 0);
    EXPECT_EQ(PlacementCells, (std::vector<PLACEMENT_CELL>{{3, 15, 0}}));
    Stand(43, 3, 12, 0, 0, false, kHut);
    // The hut at column 12 is three cells from column 15, so bit 2 is now set although the cell
    // itself is still on the margin.
    EXPECT_EQ(MarkPlacementCells(map, 15, 3, kTower, 0) & 2, 2);

    // Clearance blockers are listed as bad.
    EXPECT_EQ(MarkPlacementCells(map, 8, 7, kMill, 0), 3);
    EXPECT_EQ(PlacementCells, (std::vector<PLACEMENT_CELL>{{2, 3, 0}}));
}

TEST_F(CellQueries, FreeBlocks) {
    map.Cell(5, 5).flags = 0;
    EXPECT_TRUE(TestFreeBlock(2, map, 2, 2, 0, 0, false));
    // The block from (4, 4) covers rows and columns 4 to 5 and so includes the blocked cell (5,
    // 5). The next one would need row 16.
    EXPECT_FALSE(TestFreeBlock(2, map, 4, 4, 0, 0, false));
    EXPECT_FALSE(TestFreeBlock(2, map, 15, 2, 0, 0, false));
    // Seen by the viewing side (counter above 1) spoils an unseen block.
    map.Visibility(0, 1, 1) = 2;
    EXPECT_FALSE(TestFreeBlock(2, map, 2, 2, 0, 0, true));
    EXPECT_TRUE(TestFreeBlock(2, map, 2, 2, 0, 1, true));

    int32_t row = 5, column = 5;
    // Clearing the areas leaves (3, 3) as the one cell with a different number, so the two
    // searches below differ only by the area they accept.
    for (int32_t r = 0; r < map.rows(); ++r)
        for (int32_t c = 0; c < map.cols(); ++c) map.RouteArea(r, c) = 0;
    map.RouteArea(3, 3) = 4;
    EXPECT_TRUE(FindFreeBlockAround(row, 2, column, map, 0, 0, -1, false));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 3);
    // The search overwrites row and column with what it found, so the centre has to be set again.
    row = 5, column = 5;
    EXPECT_TRUE(FindFreeBlockAround(row, 2, column, map, 0, 0, 0, false));  // (3, 3) is another area
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 5);
}

TEST_F(CellQueries, ResourceTakenOnlyWhenAnotherGathererWorksIt) {
    map.Cell(6, 6).object_sprite = kRockSprite;
    EXPECT_FALSE(IsResourceTaken(map, 6, 6));  // nobody around
    Stand(70, 10, 10, 0, kOrderGather);        // just beyond the scanned area
    // Unit 70 has the right order and target, so its distance is the one thing that rules it out.
    objects[70].target_row = 6;
    objects[70].target_column = 6;
    EXPECT_FALSE(IsResourceTaken(map, 6, 6));
    Stand(71, 8, 8, 0, kOrderGather);
    objects[71].target_row = 2;
    objects[71].target_column = 2;
    EXPECT_FALSE(IsResourceTaken(map, 6, 6));  // aims elsewhere
    objects[71].target_row = 6;
    objects[71].target_column = 6;
    EXPECT_TRUE(IsResourceTaken(map, 6, 6));
    // Once gathering has started, the target cell alone is no longer enough: the target must also
    // be in reach.
    objects[71].gather_start_handler = true;
    objects[71].target_object = 99;
    EXPECT_FALSE(IsResourceTaken(map, 6, 6));  // started but out of reach
    objects[71].target_in_reach = true;
    EXPECT_TRUE(IsResourceTaken(map, 6, 6));
}

TEST_F(CellQueries, PlaceAndRemoveBuilding) {
    map.Cell(3, 3).object_sprite = kTreeSprite;
    map.Cell(3, 3).amount = 50;
    // The last two arguments are the end row and column, not included: 2, 2, 4, 4 covers rows and
    // columns 2 to 3. The tree inside is removed first, and its amount of 50 gives way to the
    // building's number.
    PlaceObject(map, 12, kHut, 2, 2, 4, 4);
    for (int r = 2; r < 4; ++r)
        for (int c = 2; c < 4; ++c) {
            const MAP_CELL& cell = map.Cell(r, c);
            EXPECT_EQ(cell.amount, 12);
            EXPECT_EQ(cell.object_sprite, kHutSprite);
            EXPECT_EQ(cell.flags & (kCellOccupied | kCellWalkable | kCellUnseen), kCellOccupied | kCellUnseen);
        }
    EXPECT_EQ(rebuilds, 2);  // the tree, then the building
    // RemoveObject is given just the number, so the table must hold the type and origin from which
    // the footprint follows.
    objects[12] = LIVE_OBJECT_INFO{.exists = true, .type = kHut, .player = 0, .row = 2, .column = 2};
    EXPECT_EQ(GetObjectAt(map, 3, 3), 12);
    RemoveObject(map, 12);
    for (int r = 2; r < 4; ++r)
        for (int c = 2; c < 4; ++c) {
            EXPECT_EQ(map.Cell(r, c).object_sprite, kNoSprite);
            EXPECT_EQ(map.Cell(r, c).flags & (kCellOccupied | kCellWalkable), kCellWalkable);
        }
    EXPECT_EQ(rebuilds, 3);

    PlaceObject(map, 13, kFlyer, 5, 5, 6, 6);
    // A flyer goes into the cell's separate air field, leaving the ground unoccupied, so removal
    // has to clear that field instead of the flags.
    EXPECT_EQ(map.Cell(5, 5).air_object, 13);
    EXPECT_EQ(map.Cell(5, 5).flags & kCellOccupied, 0);
    objects[13] = LIVE_OBJECT_INFO{.exists = true, .type = kFlyer, .row = 5, .column = 5};
    RemoveObject(map, 13);
    EXPECT_EQ(map.Cell(5, 5).air_object, 0);
}

// A visible landscape object taken away repaints its minimap cell, or in span mode leaves the
// change in the step's batch for the span drawing.
TEST_F(CellQueries, RemovedLandscapeObjectReachesTheMinimap) {
    std::vector<std::array<int32_t, 2>> repaints;
    CELL_QUERY_HOOKS& h = GetCellQueryHooks();
    h.footprint_visible = [](const MapGrid&, int32_t, int32_t, int32_t, int32_t) { return true; };
    h.repaint_minimap_cell = [&](MapGrid&, int32_t r, int32_t c) { repaints.push_back({r, c}); };
    MINIMAP_MARK_BATCH batch;
    CURRENT_MINIMAP_MARKS = &batch;
    // The same tree is removed once in each mode, so one repaint and one batch entry together show
    // that neither mode also uses the other's path.
    for (bool span : {false, true}) {
        GAME_CONFIG.separateGraphicsThread = span;
        Tree(4, 5);
        RemoveLandscapeObject(map, 4, 5);
        EXPECT_EQ(map.Cell(4, 5).object_sprite, kNoSprite);
    }
    // The globals are restored before the ASSERT below, which could leave the test early and keep
    // a pointer to the local batch.
    GAME_CONFIG.separateGraphicsThread = false;
    CURRENT_MINIMAP_MARKS = nullptr;
    EXPECT_EQ(repaints, (std::vector<std::array<int32_t, 2>>{{4, 5}}));
    ASSERT_EQ(batch.count, 1);
    EXPECT_EQ(batch.items[0].row, 4);
    EXPECT_EQ(batch.items[0].column, 5);
    EXPECT_EQ(batch.items[0].code, kMarkLandscapeRemoved);
}

TEST_F(CellQueries, ClearFootprintHitsUnitsAndClearsLandscape) {
    Stand(80, 6, 7, 1);
    map.Cell(6, 6).object_sprite = kTreeSprite;
    // With the flags cleared, the walkable bit found afterwards must have been set by the clearing
    // itself.
    map.Cell(6, 6).flags = 0;
    std::vector<std::array<int32_t, 3>> hits;
    GetCellQueryHooks().cell_scan_handler0 = [&](int32_t unit, int32_t r, int32_t c, int32_t, int32_t) {
        hits.push_back({unit, r, c});
    };
    ClearFootprint(map, 6, 6, 90, kHut);
    // Unit 80 stands in column 7, yet the last value here is 8, so a handler cannot take it as the
    // unit's own column.
    EXPECT_EQ(hits, (std::vector<std::array<int32_t, 3>>{{80, 6, 8}}));
    EXPECT_EQ(map.Cell(6, 6).object_sprite, kNoSprite);
    EXPECT_TRUE(map.Cell(6, 6).flags & kCellWalkable);
    // The scan settings are global and still readable after the call, which lets the test check
    // the damage and budget that were used.
    EXPECT_EQ(CellScanParams.damage, 0x7FFF);
    EXPECT_EQ(CellScanParams.budget, 1000000);
}

}  // namespace
