/*
 * Tests the object layer in small pieces: the bounded depth rows, the decisions made per object,
 * picking by depth value, and the map's side of the building-site search. The fixtures replace
 * drawing, sprites and object data with lambdas that record calls or answer from simple rules, so
 * the results follow from numbers visible here. Objects first enter the ground or flying rows
 * through DrawMapObject; DrawMapObjects then walks those rows, draws, and works out the hover or
 * selection result. Picking goes the other way, from a stored depth value back to a diagonal line
 * and along it to a cell. Much of it rests on lines growing by one per column and shrinking by one
 * per row, with larger lines nearer the viewer.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "data/object_derived.h"
#include "map/cell_queries.h"
#include "map/iso_view.h"
#include "map/map_grid.h"
#include "map/map_objects.h"

namespace {

// Add refuses a full row without changing its count, and also a row number outside the table.
// Reserve returns the first slot of a run, or -1 if the run does not fit: after three slots from
// 0, the next two start at 3.
TEST(MapObjects, RowsAreBoundedAndDepthRowsClamped) {
    OBJECT_ROWS rows;
    for (int i = 0; i < kObjectRowLength; ++i) ASSERT_TRUE(rows.Add(7, i));
    EXPECT_FALSE(rows.Add(7, 99));
    EXPECT_EQ(rows.counts[7], kObjectRowLength);
    EXPECT_FALSE(rows.Add(-1, 1));
    EXPECT_FALSE(rows.Add(kObjectRowCount, 1));
    EXPECT_EQ(rows.Reserve(8, kObjectRowLength + 1), -1);
    EXPECT_EQ(rows.Reserve(8, 3), 0);
    EXPECT_EQ(rows.Reserve(8, 2), 3);
    struct Case { int line, first, row; };
    // The row is line - first + 50, held to 0 through 179. So 10 - 0 + 50 = 60, 129 is the last
    // line that needs no clamping (129 + 50 = 179), and 0 - 100 + 50 = -50 becomes 0.
    for (const Case c : {Case{10, 0, 60}, Case{0, 100, 0}, Case{500, 0, 179}, Case{-50, 0, 0}, Case{129, 0, 179}})
        EXPECT_EQ(DepthRowOf(c.line, c.first), c.row) << c.line << " " << c.first;
}

// A 2 x 2 footprint keeps the line of its origin. One row by three columns takes the line of
// column 4 + 3 - 1 = 6, so it sorts by its nearest cell.
TEST(MapObjects, WideFootprintTakesTheLineOfItsFarColumn) {
    MapGrid map(16, 16);
    EXPECT_EQ(ObjectLine(map, 4, 4, 2, 2), DiagonalLine(map, 4, 4));
    EXPECT_EQ(ObjectLine(map, 4, 4, 1, 3), DiagonalLine(map, 4, 6));
}

// A total of 0 or less cannot be divided by and counts as finished, even with no progress.
// Otherwise the result is held to 0 through 100: 1 of 4 gives 25, 9 of 4 gives 100 and -1 of 4
// gives 0.
TEST(MapObjects, ProgressOfATypeWithNoTotalIsFull) {
    struct Case { int64_t progress, total; int32_t percent; };
    for (const Case c : {Case{5, 0, 100}, Case{0, 0, 100}, Case{5, -3, 100}, Case{1, 4, 25}, Case{9, 4, 100},
                         Case{-1, 4, 0}})
        EXPECT_EQ(ProgressPercent(c.progress, c.total), c.percent) << c.progress << "/" << c.total;
}

TEST(MapObjects, OneFilterFunctionForEveryCode) {
    int asked = 0;
    // Counts its calls so the test can show that kFilterAll is answered without asking it. It lets
    // odd object numbers pass.
    const FilterPredicate odd = [&](uint32_t, const FILTER_OBJECT& o) { ++asked; return o.object % 2 == 1; };
    EXPECT_FALSE(FilterActive(0));
    EXPECT_FALSE(FilterActive(kFilterNone));
    EXPECT_TRUE(FilterActive(kFilterAll));
    EXPECT_TRUE(PassesSelectionFilter(kFilterAll, {2, 0}, odd));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(PassesSelectionFilter(0x600000, {2, 0}, odd));
    EXPECT_TRUE(PassesSelectionFilter(0x600000, {3, 0}, odd));
    EXPECT_TRUE(PassesSelectionFilter(0x600000, {2, 0}, nullptr));  // no predicate yet: all pass
}

// An empty cell list is decided first and gives the normal look, although both flags are false
// there. With cells listed, one bad cell, an unseen site or a failed neighbour check is enough for
// the bad look.
TEST(MapObjects, PlacementCursorColour) {
    using C = PLACEMENT_MARKS::CELL;
    struct Case {
        std::vector<C> cells;
        bool seen, neighbour;
        CursorLook look;
        int32_t state;
    };
    const Case cases[] = {
        {{}, false, false, CursorLook::kNormal, 10},  // refused with no listed cell: drawn normally
        {{{1, 1, true}, {1, 2, true}}, true, true, CursorLook::kGood, 10},
        {{{1, 1, true}, {1, 2, false}}, true, true, CursorLook::kBad, 12},
        {{{1, 1, true}}, false, true, CursorLook::kBad, 12},
        {{{1, 1, true}}, true, false, CursorLook::kBad, 12},
    };
    for (const Case& c : cases) {
        PLACEMENT_MARKS m{c.cells, c.seen, c.neighbour};
        const CURSOR_DECISION d = DecidePlacementCursor(m, 15);
        EXPECT_EQ(d.look, c.look);
        EXPECT_EQ(d.cursor_state, c.state);
        if (d.look == CursorLook::kBad) {
            // Red depends on the pixel format: 0x7C00 is the top five colour bits at 15 bits per
            // pixel, 0xF800 the top five at 16. Blue is the low five bits in both, hence 31.
            EXPECT_EQ(d.colour, 0x7C00);
            EXPECT_EQ(DecidePlacementCursor(m, 16).colour, 0xF800);
        }
        if (d.look == CursorLook::kGood) {
            EXPECT_EQ(d.colour, 31);
        }
    }
}

TEST(MapObjects, BandCornersAreNormalised) {
    const BAND_RECT b = NormaliseBand(50, 10, 20, 40);
    EXPECT_EQ(b.x0, 20);
    EXPECT_EQ(b.y0, 10);
    EXPECT_EQ(b.x1, 50);
    EXPECT_EQ(b.y1, 40);
    // (20, 40) is a corner of the band, so the edges count as inside; x = 51 is one past the right
    // edge.
    EXPECT_TRUE(b.Contains(20, 40));
    EXPECT_FALSE(b.Contains(51, 20));
}

// The hovered tree was cut down: its marker goes, the objects are still drawn.
TEST(MapObjects, LostHoverObjectSkipsOnlyItsMarker) {
    MapGrid map(16, 16);
    OBJECT_LAYER_STATE state;
    state.ground.Add(3, 11);
    state.flying.Add(9, 12);
    // The record points at cell (5, 5), which holds no object, so the draw drops the record by
    // setting its map to -1 and goes on with the rows.
    state.hover = HOVER_RECORD{map.map_number, 5, 5, true, -1};
    // A non-zero scroll value shows that the draw clears it when done, even when the hover marker
    // is skipped.
    map.scroll_x = 4;
    std::vector<int32_t> drawn;
    int markers = 0;
    OBJECT_LAYER_HOOKS hooks;
    hooks.draw_object = [&](int32_t o, bool) { drawn.push_back(o); };
    hooks.draw_hover_marker = [&](int32_t, int32_t) { ++markers; };
    DrawMapObjects(state, map, hooks);
    EXPECT_EQ(drawn, (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(markers, 0);
    EXPECT_EQ(state.hover.map, -1);
    EXPECT_EQ(map.scroll_x, 0);
    // With the tree there the marker is drawn.
    map.Cell(5, 5).object_sprite = 3;
    // The first draw cleared the record, so it has to be set again for the tree now standing on
    // the cell. The drawn list then holds four entries, two objects in each of two draws.
    state.hover = HOVER_RECORD{map.map_number, 5, 5, true, -1};
    DrawMapObjects(state, map, hooks);
    EXPECT_EQ(markers, 1);
    EXPECT_EQ(drawn.size(), 4u);
}

// Integer division cuts toward zero, so negative odd numbers are what can go wrong: -3 must give
// -1 upward and -2 downward, where a plain -3 / 2 gives -1 for both.
TEST(MapObjects, HalvesRoundTowardTheirSide) {
    struct Case { int h, ceil, floor; };
    for (const Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 1, 1}, Case{-1, 0, -1}, Case{-3, -1, -2},
                         Case{-4, -2, -2}, Case{5, 3, 2}})
        EXPECT_TRUE(CeilHalf(c.h) == c.ceil && FloorHalf(c.h) == c.floor) << c.h;
}

// A small scene for picking: trees as one-cell objects with a hit test by cell sets.
class Picking : public ::testing::Test {
protected:
    Picking() : map_(32, 32) {}
    // Sets the real sprite and the one the player sees, so the tree is both present and visible.
    void Tree(int r, int c) {
        map_.Cell(r, c).object_sprite = 7;
        map_.Cell(r, c).seen_sprite = 7;
    }
    PICK_HOOKS Hooks() {
        PICK_HOOKS h;
        // Answers the same depth for any point. A test chooses the diagonal line it wants by
        // setting depth_ to that line + kDepthBase + 1.
        h.depth_at = [this](int32_t, int32_t) { return depth_; };
        h.find_origin = [](int32_t r, int32_t c, int32_t& orow, int32_t& ocol) { orow = r; ocol = c; return true; };
        // Records each cell it is asked about, hit or miss, so a test can check where the search
        // began. A hit needs both a marked cell and the line named by the depth value, which keeps
        // a front tree from answering for one behind it.
        h.hit_test = [this](int32_t r, int32_t c, uint16_t, int32_t, int32_t, int32_t key) {
            tested_.push_back({r, c});
            // The raster asks about key + 2046 + 1 == the stored depth value.
            return hits_.count({r, c}) && key + kDepthBase + 1 == depth_;
        };
        h.sprite_kind = [](uint16_t) { return 0x10; };
        h.counts = [](int32_t, int32_t, bool) { return true; };
        return h;
    }
    MapGrid map_;
    uint16_t depth_ = 0;
    std::map<std::pair<int, int>, bool> hits_;
    std::vector<std::pair<int, int>> tested_;
};

// Two trees on one column: the front one hides most of the back one; the point lies on the
// back tree's visible part, so the depth value names the back tree's line.
TEST_F(Picking, TreeBehindAnotherTreeIsPickedByDepth) {
    Tree(10, 10);  // back
    Tree(9, 10);   // front (one row up is one line nearer)
    hits_[{10, 10}] = true;
    hits_[{9, 10}] = true;
    // The point (320, 4) falls in cell (9, 10), where the front tree stands, yet the depth value
    // names the line of (10, 10). The pick has to leave the cell under the point and find the tree
    // on that line.
    depth_ = uint16_t(DiagonalLine(map_, 10, 10) + kDepthBase + 1);
    PICK_RESULT r;
    const int32_t x = 16 * (10 + 10), y = 8 * (10 - 10) + 4;
    // With the fourth argument true the point is in map pixels and no object is looked for: the
    // answer is 0 and the origin stays at -1.
    EXPECT_EQ(PickAt(map_, x, y, true, r, Hooks()), 0);  // map pixels: the cell alone
    EXPECT_EQ(r.origin_row, -1);
    // A screen point: the view at 0 with no margins, so screen equals map pixels here.
    map_.view_x = map_.view_y = map_.margin_x = map_.margin_y = 0;
    const CLIP_RECT w = ViewWindow(map_);
    EXPECT_EQ(PickAt(map_, x + w.x, y + w.y, false, r, Hooks()), 0x10);
    EXPECT_EQ(r.origin_row, 10);
    EXPECT_EQ(r.origin_column, 10);
}

TEST_F(Picking, NegativeOddHeightStartsOnTheNearestCellOfTheLine) {
    map_.view_x = map_.view_y = map_.margin_x = map_.margin_y = 0;
    const CLIP_RECT w = ViewWindow(map_);
    // A depth naming the line three nearer the back: h = -3, so the start cell is
    // (row - ceil(-3/2), column + floor(-3/2)) = (row + 1, column - 2), not C's (row + 1, column - 1).
    const int32_t px = 16 * 24 + 2, py = 4;
    const CELL_POINT cell = ScreenToCell(px, py);
    const int32_t line = DiagonalLine(map_, cell.row, cell.column);
    depth_ = uint16_t(line - 3 + kDepthBase + 1);
    Tree(cell.row + 1, cell.column - 2);
    hits_[{cell.row + 1, cell.column - 2}] = true;
    PICK_RESULT r;
    EXPECT_EQ(PickAt(map_, px + w.x, py + w.y, false, r, Hooks()), 0x10);
    // The clamped cell is the one under the point, while the origin is the cell of the object
    // found; the two differ whenever something taller covers the ground.
    EXPECT_EQ(r.clamped_row, cell.row);
    EXPECT_EQ(r.clamped_column, cell.column);
    EXPECT_EQ(r.origin_row, cell.row + 1);
    EXPECT_EQ(r.origin_column, cell.column - 2);
    ASSERT_FALSE(tested_.empty());
    // Checks the first cell asked about and not just the final answer. A start one column off
    // could still reach the tree by walking the line.
    EXPECT_EQ(tested_.front(), std::make_pair(cell.row + 1, cell.column - 2));
    EXPECT_EQ(DiagonalLine(map_, cell.row + 1, cell.column - 2), line - 3);
}

// A point left of the map is clamped to cell (0, 0), whose class is reported even though nothing
// was picked. A depth equal to kDepthBase names no line, so the hit test must not be called.
TEST_F(Picking, OutsideTheMapGivesTheNearestCellsClassAndNoDepthNothing) {
    map_.Cell(0, 0).cell_class = 0x23;  // terrain 1, class 3
    depth_ = kDepthBase;                // nothing drawn there
    PICK_RESULT r;
    const CLIP_RECT w = ViewWindow(map_);
    map_.view_x = map_.view_y = map_.margin_x = map_.margin_y = 0;
    EXPECT_EQ(PickAt(map_, -40 + w.x, w.y, false, r, Hooks()), 0);
    EXPECT_EQ(r.cell_class, 3);
    EXPECT_EQ(r.clamped_row, 0);
    EXPECT_EQ(r.clamped_column, 0);
    EXPECT_TRUE(tested_.empty());
}

TEST_F(Picking, BuildingNumberZeroIsNone) {
    map_.view_x = map_.view_y = map_.margin_x = map_.margin_y = 0;
    const CLIP_RECT w = ViewWindow(map_);
    Tree(8, 8);
    map_.Cell(8, 8).flags |= kCellOccupied;
    // For an occupied cell this field holds the building's number, and 0 stands for no building.
    // The sprite is hit both times, but it counts as a pick only after the number becomes 42.
    map_.Cell(8, 8).amount = 0;
    hits_[{8, 8}] = true;
    depth_ = uint16_t(DiagonalLine(map_, 8, 8) + kDepthBase + 1);
    PICK_HOOKS h = Hooks();
    h.sprite_kind = [](uint16_t) { return 0x70; };
    PICK_RESULT r;
    EXPECT_EQ(PickAt(map_, 16 * 16 + 2 + w.x, 2 + w.y, false, r, h), 0);
    EXPECT_EQ(r.building, -1);
    map_.Cell(8, 8).amount = 42;
    EXPECT_EQ(PickAt(map_, 16 * 16 + 2 + w.x, 2 + w.y, false, r, h), 0x70);
    EXPECT_EQ(r.building, 42);
}


// --- Adding objects to the rows -------------------------------------------------------------

class Rows : public ::testing::Test {
protected:
    Rows() : map_(32, 32) {
        map_.view_x = map_.view_y = map_.margin_x = map_.margin_y = 0;
        // Wider than the limit of 300 used by the on_window hook below. An object at x 300 to 639
        // therefore has its sprite off the window while its marker is still on it.
        map_.window_width = 640;  // markers are tested against this window
        map_.window_height = 480;
        window_ = ViewWindow(map_);
    }
    DRAW_OBJECT_HOOKS Hooks() {
        DRAW_OBJECT_HOOKS h;
        // Sprite 4 is visible left of x 300 (window pixels); sprite 5 (its shadow) everywhere.
        h.on_window = [this](uint16_t sprite, int32_t x, int32_t, int32_t) {
            return sprite == 5 || x < window_.x + 300;
        };
        // Pairs of member number and slot in the group, deliberately not in slot order, so the
        // test sees whether the slot is used and not the position in the list.
        h.group_members = [](int32_t) { return std::vector<std::pair<int32_t, int32_t>>{{31, 2}, {30, 1}}; };
        return h;
    }
    // A plain ground unit at (3, 9) that the cases alter. Its altitude of 6 separates the height
    // of the sprite from that of its shadow.
    LAYER_OBJECT Unit(int32_t number, int32_t map_x) {
        LAYER_OBJECT o;
        o.number = number;
        o.sprite = 4;
        o.map_x = map_x;
        o.map_y = 40;
        o.altitude = 6;
        o.row = 3;
        o.column = 9;
        return o;
    }
    MapGrid map_;
    CLIP_RECT window_;
    OBJECT_LAYER_STATE state_;
};

TEST_F(Rows, PositionRowAndMarkers) {
    const int32_t line = DiagonalLine(map_, 3, 9);
    // The row every accepted case should land in. It depends on the cell alone, as the cases vary
    // the pixel position but not row and column.
    const int32_t row = DepthRowOf(line, GetFirstVisibleLine(map_));
    struct Case {
        const char* what;
        uint16_t sprite;
        int32_t map_x;
        bool carried_hidden, selected, building, marker_state, shadow;
        int32_t answer;
        uint8_t marker;
    };
    // A unit is kept if its sprite, its shadow or its selection marker is on the window. At x 300
    // the sprite is off (300 < 300 is false) but the marker is on, so it stays with marker 5; at
    // 700 both are off. A selected building has no marker that could keep it.
    const Case cases[] = {
        {"visible", 4, 100, false, false, false, false, false, row, 0},
        {"no sprite", kNoSprite, 100, false, false, false, false, false, -1, 0},
        {"hidden in its carrier", 4, 100, true, false, false, false, false, -1, 0},
        {"off the window", 4, 400, false, false, false, false, false, -1, 0},
        {"off the window, its shadow on it", 4, 400, false, false, false, false, true, row, 0},
        {"selected, visible", 4, 100, false, true, false, false, false, row, 1},
        {"selected in state 5, off the window but marked", 4, 200 + 100, false, true, false, true, false, row, 5},
        {"a selected building gets no marker", 4, 400, false, true, true, false, false, -1, 0},
        {"selected, the marker off the window too", 4, 700, false, true, false, false, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows are shared by the cases, so without this the counts below would include earlier
        // units.
        state_.ground.Clear();
        LAYER_OBJECT o = Unit(17, c.map_x);
        o.sprite = c.sprite;
        o.carried_hidden = c.carried_hidden;
        o.selected = c.selected;
        o.building = c.building;
        o.marker_state = c.marker_state;
        o.has_shadow = c.shadow;
        EXPECT_EQ(DrawMapObject(state_, map_, o, Hooks()), c.answer);
        EXPECT_EQ(o.marker, c.marker);
        if (c.answer < 0) {
            EXPECT_EQ(state_.ground.counts[size_t(row)], 0);
            continue;
        }
        ASSERT_EQ(state_.ground.counts[size_t(row)], 1);
        EXPECT_EQ(state_.ground.items[size_t(row)][0], 17);
        // DrawMapObject writes the window position back into the object. The shadow stays at 40 on
        // the ground and the sprite is raised by the altitude to 34, both plus the window's
        // offset.
        EXPECT_EQ(o.x, c.map_x + window_.x);
        EXPECT_EQ(o.shadow_y, 40 + window_.y);
        EXPECT_EQ(o.y, 40 + window_.y - 6);
        // The stored depth is line + kDepthBase, one less than the value that picking compares
        // with.
        EXPECT_EQ(o.depth, line + kDepthBase);
    }
}

TEST_F(Rows, FlyingUnitsGroupsAndFullRows) {
    LAYER_OBJECT flyer = Unit(3, 10);
    flyer.flying = true;
    const int32_t row = DrawMapObject(state_, map_, flyer, Hooks());
    ASSERT_GE(row, 0);
    EXPECT_EQ(state_.flying.counts[size_t(row)], 1);
    EXPECT_EQ(state_.ground.counts[size_t(row)], 0);

    // A leader with two followers takes three slots in one run, each member at its slot.
    state_.ground.Add(row, 99);
    LAYER_OBJECT leader = Unit(29, 10);
    leader.followers = 2;
    leader.leader = 29;
    EXPECT_EQ(DrawMapObject(state_, map_, leader, Hooks()), row);
    ASSERT_EQ(state_.ground.counts[size_t(row)], 4);
    const auto& items = state_.ground.items[size_t(row)];
    EXPECT_EQ(items[1], 29);
    EXPECT_EQ(items[2], 30);
    EXPECT_EQ(items[3], 31);
    // A follower is not added again by itself.
    LAYER_OBJECT follower = Unit(30, 10);
    follower.leader = 29;
    EXPECT_EQ(DrawMapObject(state_, map_, follower, Hooks()), row);
    EXPECT_EQ(state_.ground.counts[size_t(row)], 4);
    // A projectile leading a group (kind 2) is a plain object.
    LAYER_OBJECT shot = Unit(40, 10);
    shot.followers = 3;
    shot.kind = 2;
    EXPECT_EQ(DrawMapObject(state_, map_, shot, Hooks()), row);
    EXPECT_EQ(state_.ground.counts[size_t(row)], 5);
    // The group no longer fits in a nearly full row; nor does one more object in a full row.
    while (state_.ground.counts[size_t(row)] < kObjectRowLength - 1) state_.ground.Add(row, 1);
    EXPECT_EQ(DrawMapObject(state_, map_, leader, Hooks()), -1);
    state_.ground.Add(row, 1);
    LAYER_OBJECT late = Unit(41, 10);
    EXPECT_EQ(DrawMapObject(state_, map_, late, Hooks()), -1);
    EXPECT_EQ(state_.ground.counts[size_t(row)], kObjectRowLength);
}

TEST(MapObjects, RowObjectModes) {
    struct Case {
        int32_t mode;
        bool ghost, blend, flying;
        uint8_t transparency;
        int32_t kind, answer;
    };
    // Bit 0x20 is set for objects not in the flying class and for kind 2, so transparency 2 gives
    // 0x110 for a flyer and 0x130 for a ground object. The incoming mode is kept: mode 1 comes
    // back as 1, and a fog ghost with mode 1 as 0x171.
    for (const Case c : {Case{0, false, false, false, 0, 3, 0x20}, Case{1, false, false, true, 0, 3, 1},
                         Case{1, true, false, true, 0, 4, 0x171}, Case{0, false, true, true, 0, 3, 0x100},
                         Case{0, false, false, true, 2, 3, 0x110}, Case{0, false, false, false, 2, 3, 0x130},
                         Case{0, false, false, true, 0, 2, 0x20}}) {
        ROW_OBJECT o;
        o.mode = c.mode;
        o.fog_ghost = c.ghost;
        o.type_blend = c.blend;
        o.flying_class = c.flying;
        o.transparency = c.transparency;
        o.kind = c.kind;
        EXPECT_EQ(RowObjectMode(o), c.answer) << c.mode << " " << c.ghost << " " << c.kind;
    }
}

// Six objects in two rows: odd numbers pass the filter, objects 1 to 4 lie in the band, 4 is
// in a group already, 5 is dead. A building at work sits in the flying table.
class RowDrawing : public ::testing::Test {
protected:
    RowDrawing() {
        state_.ground.Add(2, 1);
        state_.ground.Add(2, 2);
        state_.ground.Add(5, 3);
        state_.ground.Add(5, 4);
        state_.ground.Add(5, 5);
        state_.ground.Add(6, -1);  // an empty group slot
        state_.flying.Add(4, 8);
        state_.band_active = true;
        // The corners are given backwards, (100, 50) to (0, 0), so the band works only if it is
        // normalised before the test. Objects 1 to 4 at x 10 to 40 and y 10 lie inside; 5 and 8 at
        // x 500 do not.
        state_.band_ax = 100;
        state_.band_ay = 50;
        state_.band_bx = 0;
        state_.band_by = 0;
        ROW_HOOKS& r = hooks_.rows;
        r.describe = [](int32_t n) {
            ROW_OBJECT o;
            o.number = n;
            o.type = n;
            o.sprite = 1;
            o.x = n <= 4 ? 10 * n : 500;
            o.y = 10;
            o.selectable = n != 4;
            o.alive = n != 5;
            // An order with a total of 0 goes through the rule that such a type counts as
            // complete, so 7 of 0 is shown as 100 percent.
            if (n == 8) {
                o.order_code = 1;
                o.total = 0;
                o.progress = 7;
            }
            return o;
        };
        r.draw_sprite = [this](const ROW_OBJECT& o, int32_t) { drawn_.push_back(o.number); };
        r.draw_progress = [this](const ROW_OBJECT& o, int32_t percent) { progress_.push_back({o.number, percent}); };
        // Answers yes only if bit 8 is set in the mode it is handed, and only for 3 and 5. As 5 is
        // dead, 3 must be the object found.
        r.under_cursor = [](const ROW_OBJECT& o, int32_t mode) { return (mode & 8) && (o.number == 3 || o.number == 5); };
        r.filter = [](uint32_t, const FILTER_OBJECT& o) { return o.object % 2 == 1; };
        r.select = [this](int32_t n) { selected_.push_back(n); };
        // Pushes 0 into the list that select fills, so one comparison also proves that the old
        // selection was cleared before the first object was added.
        hooks_.clear_selection = [this] { selected_.push_back(0); };
        hooks_.keep_own_selection = [this] { ++kept_; };
    }
    MapGrid map_{16, 16};
    OBJECT_LAYER_STATE state_;
    OBJECT_LAYER_HOOKS hooks_;
    std::vector<int32_t> drawn_, selected_;
    std::vector<std::pair<int32_t, int32_t>> progress_;
    int kept_ = 0;
};

TEST_F(RowDrawing, WithoutFilterTheLiveObjectUnderTheCursorIsFound) {
    DrawMapObjects(state_, map_, hooks_);
    // The empty slot -1 is skipped without being drawn. Object 8 is absent from this list too; the
    // working building shows up in the progress list instead.
    EXPECT_EQ(drawn_, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(state_.result.kind, 2);
    EXPECT_EQ(state_.result.object, 3);  // 5 is under it too, but dead
    EXPECT_TRUE(selected_.empty());
    // A type whose total is 0 shows its order complete.
    EXPECT_EQ(progress_, (std::vector<std::pair<int32_t, int32_t>>{{8, 100}}));
}

TEST_F(RowDrawing, FilterSelectsPassingObjectsInTheBand) {
    state_.filter_code = 0x600000;
    DrawMapObjects(state_, map_, hooks_);
    EXPECT_EQ(drawn_, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // Of 1 to 4 in the band, 1 and 3 pass the odd-number filter. 5 is odd as well but lies outside
    // and is dead. While a filter is active the object under the cursor is not reported, so the
    // result kind is 0.
    EXPECT_EQ(selected_, (std::vector<int32_t>{0, 1, 3}));  // cleared first
    EXPECT_EQ(state_.result.selected, 2);
    EXPECT_EQ(state_.result.kind, 0);
    EXPECT_EQ(kept_, 1);
    // The whole selection takes those outside the band too; 5 is dead.
    selected_.clear();
    // With the whole selection the band no longer matters and kFilterAll lets 2 in as well. 4 is
    // still left out because it is not selectable.
    state_.whole_selection = true;
    state_.filter_code = kFilterAll;
    DrawMapObjects(state_, map_, hooks_);
    EXPECT_EQ(selected_, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(RowDrawing, HoveredBuildingGetsItsMarker) {
    std::vector<int32_t> marked;
    hooks_.draw_building_marker = [&](int32_t o) { marked.push_back(o); };
    // The record holds a building number and false in its fourth field, unlike the tree record,
    // which holds true and -1. The second draw sees another map's number and must not mark it
    // again, so 77 appears once.
    state_.hover = HOVER_RECORD{map_.map_number, 2, 2, false, 77};
    DrawMapObjects(state_, map_, hooks_);
    state_.hover.map = map_.map_number + 1;  // another map's record
    DrawMapObjects(state_, map_, hooks_);
    EXPECT_EQ(marked, (std::vector<int32_t>{77}));
}

// --- The map's part of the build-position search --------------------------------------------

class BuildSites : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCellQueryHooks();
        ResetBuildSiteHooks();
        // Starts from open ground, so a refused site can only come from what a test puts on the
        // map.
        for (int r = 0; r < map_.rows(); ++r)
            for (int c = 0; c < map_.cols(); ++c) map_.Cell(r, c).flags = kCellWalkable;
        // The build-site hooks name a map by its index in the table, so the fixture's map has to
        // be entry 0.
        LoadedMaps[0] = &map_;
        CELL_QUERY_HOOKS& h = GetCellQueryHooks();
        // Type 5 is the building to be placed: 2 x 2 cells, with clearance required. Other types
        // get the defaults.
        h.describe_type = [](int32_t t) {
            PLACEMENT_TYPE p;
            if (t == 5) {
                p.footprint_rows = p.footprint_columns = 2;
                p.move_class = 4;
                p.kind = kObjectKindBuilding;
                p.needs_clearance = true;
            }
            return p;
        };
        h.describe_sprite = [](uint16_t s) { return LANDSCAPE_SPRITE{s == 1 ? kKindTree : kKindPlacedSprite, 1, 1, -1}; };
        h.describe_object = [](int32_t n) {
            LIVE_OBJECT_INFO o;
            o.exists = n == 9;
            o.type = 6;
            return o;
        };
        // Object 9 is of type 6, and this value lets it stand within the loose ring of another
        // building; the test later changes it to 3 and the same ring is refused.
        types_[6].aiSubclass = 2;
        InstallBuildSiteHooks();
        // Set after InstallBuildSiteHooks, so the installer cannot overwrite it. It answers null
        // outside 0 to 7, the bounds of types_.
        GetBuildSiteHooks().typeOf = [this](int t) -> const OBJECT_TYPE* { return t >= 0 && t < 8 ? &types_[t] : nullptr; };
    }
    void TearDown() override {
        // The map is a member of the fixture and dies with it, so the table must not keep the
        // pointer.
        LoadedMaps[0] = nullptr;
        ResetCellQueryHooks();
        ResetBuildSiteHooks();
    }
    MapGrid map_{20, 20};
    OBJECT_TYPE types_[8];
};

TEST_F(BuildSites, PlacementWithoutClearanceOrSeenAreaAndTheRing) {
    map_.Cell(5, 7).object_sprite = 1;  // a tree three cells right of a footprint at (5, 3)
    map_.Cell(5, 7).flags = 0;
    BUILD_SITE_HOOKS& h = GetBuildSiteHooks();
    int32_t row = 5, column = 3;
    // The player has seen nothing and a tree stands within the clearance.
    EXPECT_EQ(TestPlacement(map_, row, column, 5, 0, false, true, -1), kPlaceRefused);
    // The same site that TestPlacement refused is allowed here, because this path leaves out the
    // clearance and the seen area. The next two checks make sure that neither exemption stays in
    // force after the call.
    EXPECT_EQ(h.testPlacement(0, 5, 0, 5, 3), kPlaceAllowed);
    EXPECT_FALSE(IgnoreSeenArea);
    EXPECT_TRUE(GetCellQueryHooks().describe_type(5).needs_clearance);
    EXPECT_EQ(h.testPlacement(3, 5, 0, 5, 3), kPlaceRefused);  // no such map
    // Cell (6, 4) is the far corner of the footprint at (5, 3), which covers rows 5 and 6 and
    // columns 3 and 4.
    map_.Cell(6, 4).flags |= kCellReserved;
    EXPECT_EQ(h.testPlacement(0, 5, 0, 5, 3), kPlaceRefused);   // reserved cells are checked
    map_.Cell(6, 4).flags = kCellWalkable;

    // The footprint ends at column 4, so a ring of 2 reaches column 6 and misses the tree at
    // column 7. A ring of 3 reaches it.
    EXPECT_TRUE(h.ringClear(0, 5, 5, 3, 2, false));
    EXPECT_FALSE(h.ringClear(0, 5, 5, 3, 3, true));
    EXPECT_TRUE(h.ringClear(0, 5, 0, 0, 2, true));  // cells outside the map are not asked
    // A placed building of a small-spaced type passes the loose ring only.
    map_.Cell(4, 2).object_sprite = 2;
    map_.Cell(4, 2).flags = kCellOccupied;
    map_.Cell(4, 2).amount = 9;
    EXPECT_TRUE(h.ringClear(0, 5, 5, 3, 2, false));
    EXPECT_FALSE(h.ringClear(0, 5, 5, 3, 1, true));
    types_[6].aiSubclass = 3;
    EXPECT_FALSE(h.ringClear(0, 5, 5, 3, 2, false));

    // The whole search: the first candidate has the building in its ring, the second is free.
    types_[5].linkC8Type = -1;
    const int32_t candidates[][2] = {{5, 3}, {12, 12}};
    // Starts from an impossible position, so the values checked below must come from the search.
    // The first candidate fails because type 6 still has the value 3 set above; (12, 12) has
    // nothing near it.
    row = column = -1;
    EXPECT_TRUE(FindBuildPosition(0, 5, 0, candidates, 2, nullptr, 0, row, column, nullptr));
    EXPECT_EQ(row, 12);
    EXPECT_EQ(column, 12);
}

}  // namespace
