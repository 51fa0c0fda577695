#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "map/iso_view.h"
#include "map/map_grid.h"
#include "map/map_objects.h"

namespace {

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
    for (const Case c : {Case{10, 0, 60}, Case{0, 100, 0}, Case{500, 0, 179}, Case{-50, 0, 0}, Case{129, 0, 179}})
        EXPECT_EQ(DepthRowOf(c.line, c.first), c.row) << c.line << " " << c.first;
}

TEST(MapObjects, WideFootprintTakesTheLineOfItsFarColumn) {
    MapGrid map(16, 16);
    EXPECT_EQ(ObjectLine(map, 4, 4, 2, 2), DiagonalLine(map, 4, 4));
    EXPECT_EQ(ObjectLine(map, 4, 4, 1, 3), DiagonalLine(map, 4, 6));
}

TEST(MapObjects, ProgressOfATypeWithNoTotalIsFull) {
    struct Case { int64_t progress, total; int32_t percent; };
    for (const Case c : {Case{5, 0, 100}, Case{0, 0, 100}, Case{5, -3, 100}, Case{1, 4, 25}, Case{9, 4, 100},
                         Case{-1, 4, 0}})
        EXPECT_EQ(ProgressPercent(c.progress, c.total), c.percent) << c.progress << "/" << c.total;
}

TEST(MapObjects, OneFilterFunctionForEveryCode) {
    int asked = 0;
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
    EXPECT_TRUE(b.Contains(20, 40));
    EXPECT_FALSE(b.Contains(51, 20));
}

// The hovered tree was cut down: its marker goes, the objects are still drawn.
TEST(MapObjects, LostHoverObjectSkipsOnlyItsMarker) {
    MapGrid map(16, 16);
    OBJECT_LAYER_STATE state;
    state.ground.Add(3, 11);
    state.flying.Add(9, 12);
    state.hover = HOVER_RECORD{map.map_number, 5, 5, true, -1};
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
    state.hover = HOVER_RECORD{map.map_number, 5, 5, true, -1};
    DrawMapObjects(state, map, hooks);
    EXPECT_EQ(markers, 1);
    EXPECT_EQ(drawn.size(), 4u);
}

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
    void Tree(int r, int c) {
        map_.Cell(r, c).object_sprite = 7;
        map_.Cell(r, c).seen_sprite = 7;
    }
    PICK_HOOKS Hooks() {
        PICK_HOOKS h;
        h.depth_at = [this](int32_t, int32_t) { return depth_; };
        h.find_origin = [](int32_t r, int32_t c, int32_t& orow, int32_t& ocol) { orow = r; ocol = c; return true; };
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
    depth_ = uint16_t(DiagonalLine(map_, 10, 10) + kDepthBase + 1);
    PICK_RESULT r;
    const int32_t x = 16 * (10 + 10), y = 8 * (10 - 10) + 4;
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
    EXPECT_EQ(r.clamped_row, cell.row);
    EXPECT_EQ(r.clamped_column, cell.column);
    EXPECT_EQ(r.origin_row, cell.row + 1);
    EXPECT_EQ(r.origin_column, cell.column - 2);
    ASSERT_FALSE(tested_.empty());
    EXPECT_EQ(tested_.front(), std::make_pair(cell.row + 1, cell.column - 2));
    EXPECT_EQ(DiagonalLine(map_, cell.row + 1, cell.column - 2), line - 3);
}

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

}  // namespace
