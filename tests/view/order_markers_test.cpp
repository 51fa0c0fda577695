/*
 * Checks the markers that show where an order went or would go, from adding one to its last frame,
 * and the search for a target near the mouse. Added markers stand in one global array; drawing a
 * frame advances them, drops those that have run out or lost their target, and puts the rest into
 * the draw list or straight into the frame, depending on the graphics setting. The hover marker
 * uses the same array but is moved whenever the target under the mouse changes. The tests
 * therefore count frames exactly, and the fixture clears the array before and after each one.
 */
#include "view/order_markers.h"

#include <gtest/gtest.h>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "sim/command_queue.h"
#include "sim/route_probes.h"
#include "sim/selection_orders.h"
#include "tests/view/draw_list_fixture.h"
#include "view/cursor_predicates.h"

namespace {

using kl::test::kBlue;
using kl::test::kFlyer;
using kl::test::kGreen;
using kl::test::kTree;
using kl::test::kUnit;
using kl::test::kWhite;

// A row of the command table that the tests borrow; the fixture gives it a predicate and restores
// the old one afterwards.
constexpr int32_t kCommand = 12;

// The draw list's map on the separate-graphics frame; the point animation runs kWhite, kBlue,
// kGreen; the pending command searches resource cells.
class OrderMarkerTest : public kl::test::DrawListTest {
protected:
    OrderMarkerTest() {
        saved_separate_ = GAME_CONFIG.separateGraphicsThread;
        // With this on, markers go into the draw list, where the tests can count them. The test of
        // the combined frame turns it off.
        GAME_CONFIG.separateGraphicsThread = true;
        ClearOrderMarkers();
        // The reset comes first because it would undo the animation settings made below.
        ResetOrderMarkerServices();
        GetOrderMarkerServices().pointFirstFrame = kWhite;
        GetOrderMarkerServices().pointFrameCount = 3;
        for (uint16_t t : {kUnit, kFlyer}) types_.types[t].ellipseIndex = GetEllipseIndex(10, 20);
        saved_predicate_ = CommandInfoTable[kCommand].cursor_predicate;
        CommandInfoTable[kCommand].cursor_predicate = 2;
        saved_pending_ = PendingCommand;
        PendingCommand = kCommand;
        Add(kUnit, 0, 0, kGreen);  // slot 0: object number 0 names no object
    }
    ~OrderMarkerTest() override {
        ClearOrderMarkers();
        ResetOrderMarkerServices();
        CommandInfoTable[kCommand].cursor_predicate = saved_predicate_;
        PendingCommand = saved_pending_;
        GAME_CONFIG.separateGraphicsThread = saved_separate_;
        // A test may have put a map of its own here that no longer exists by now.
        LoadedMaps[1] = nullptr;
        TARGET_IN_AIR = 0;
    }

    // A tree with wood left at the cell.
    void Tree(int x, int y) {
        MAP_CELL& cell = map_->Cell(x, y);
        // Both sprites are set: the seen one is what gets drawn, and the object's own is what the
        // checks for a vanished tree go by.
        cell.object_sprite = cell.seen_sprite = kTree;
        cell.amount = 100;
    }
    // The unit stands on the cell (a flyer above it).
    GAME_OBJECT& Stand(uint16_t type, int x, int y) {
        // Add() alone does not enter the object in the map cell, which is where a lookup by cell
        // finds it. Ground and air have separate fields, so a walker and a flyer can share a cell.
        // The amount field holds wood for a tree, and the occupied flag marks it as an object
        // number instead.
        GAME_OBJECT& o = Add(type, x, y, kl::test::kRed);
        o.cellX = static_cast<int16_t>(x);
        o.cellY = static_cast<int16_t>(y);
        MAP_CELL& cell = map_->Cell(x, y);
        if (type == kFlyer) {
            cell.air_object = static_cast<uint16_t>(NumberOfObject(&o));
        } else {
            cell.flags |= kCellOccupied;
            cell.amount = static_cast<uint16_t>(NumberOfObject(&o));
        }
        return o;
    }
    static ORDER_TARGET Target(int32_t kind, int32_t x, int32_t y, GAME_OBJECT* object = nullptr) {
        ORDER_TARGET t;
        t.kind = kind;
        t.x = x;
        t.y = y;
        t.object = object;
        return t;
    }
    // One drawn frame: the list cleared, the markers drawn into it.
    void Frame() {
        StartFrame();
        DrawOrderMarkers();
    }
    // Point markers go into the last row, over everything else. The list needs at least one row,
    // so a frame has to be started first.
    const DRAW_LIST_ROW& LastRow() { return List().passA[List().rowCount - 1]; }

    bool saved_separate_ = false;
    int32_t saved_predicate_ = -1;
    int32_t saved_pending_ = -1;
};

// The marker takes its place from the mouse, not from the cell 3, 4 in the target. Its three
// sprites last one frame each, and the third frame also removes it.
TEST_F(OrderMarkerTest, APointMarkerPlaysItsRunOnceInTheLastRow) {
    mouse_x_ = 100;
    mouse_y_ = 70;
    AddOrderMarker(Target(kMarkerPoint, 3, 4));
    ASSERT_EQ(OrderMarkerCount, 1);
    // Kept in world pixels: the view may scroll meanwhile.
    const int32_t world_x = OrderMarkers[0].x, world_y = OrderMarkers[0].y;
    // Scrolls between adding and drawing; a place kept in screen pixels would now be wrong.
    map_->view_x += 32;
    for (int sprite : {kWhite, kBlue, kGreen}) {
        SCOPED_TRACE(sprite);
        Frame();
        ASSERT_EQ(LastRow().entries.count, 1);
        const DRAW_ENTRY& e = LastRow().entries[0];
        EXPECT_EQ(e.sprite, manager_->GetSprite(sprite));
        EXPECT_EQ(e.kind, kEntryPalette);
        EXPECT_EQ(e.x, -1);
        EXPECT_EQ(e.y, -1);
    }
    EXPECT_EQ(OrderMarkerCount, 0);
    Frame();
    EXPECT_EQ(EntryCount(), 0);

    // Added again at the same mouse point after the scroll: 32 world pixels further.
    AddOrderMarker(Target(kMarkerPoint, 3, 4));
    // The mouse has not moved, but the view has, so the same screen point is now 32 pixels further
    // in the world.
    EXPECT_EQ(OrderMarkers[0].x, world_x + 32);
    EXPECT_EQ(OrderMarkers[0].y, world_y);
}

// Outlines run in periods of ten frames, five shown and five not, and last two periods. Frame 4 is
// shown, 5 is not, 10 is again, and frame 19 removes the marker.
TEST_F(OrderMarkerTest, OutlinesBlinkTwiceThenExpire) {
    Tree(10, 10);
    GAME_OBJECT& unit = Stand(kUnit, 6, 6);
    struct CASE {
        const char* name;
        ORDER_TARGET target;
    } cases[] = {
        {"landscape", Target(kMarkerLandscape, 10, 10)},
        {"object", Target(kMarkerObject, 6, 6, &unit)},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        AddOrderMarker(c.target);
        for (int frame = 0; frame < 20; ++frame) {
            Frame();
            const bool shown = frame < 5 || (frame >= 10 && frame < 15);
            EXPECT_EQ(List().markers1.count, shown ? 1 : 0) << frame;
            EXPECT_EQ(OrderMarkerCount, frame < 19 ? 1 : 0) << frame;
        }
        // The outline is drawn through a helper selection, which has to be empty again afterwards.
        EXPECT_EQ(MarkerOutlineSelection.kind, kSelectionNone);
        EXPECT_EQ(MarkerOutlineSelection.count, 0);
    }
}

// The combined frame: the point's frames and the outline sprites go straight into the frame.
TEST_F(OrderMarkerTest, WithoutTheDrawListMarkersDrawAtOnce) {
    GAME_CONFIG.separateGraphicsThread = false;
    ORDER_MARKER_SERVICES& s = GetOrderMarkerServices();
    // Each kind gets its own colour, blue for landscape and green for objects, so the pixel tells
    // which outline was drawn.
    s.landscapeOutlines[LandscapeOutlineIndex(0x10)] = kBlue;
    s.objectOutline = [](const OBJECT_TYPE&) { return static_cast<int32_t>(kGreen); };
    Tree(10, 10);
    GAME_OBJECT& unit = Add(kUnit, 10, 10, kl::test::kRed);  // drawn at the tree's point, off its cell
    mouse_x_ = 160;
    mouse_y_ = 120;
    struct CASE {
        const char* name;
        ORDER_TARGET target;
        uint16_t colours[6];  // at the cell's point, frames 0 to 5
    } cases[] = {
        {"point", Target(kMarkerPoint, 0, 0), {kWhite, kBlue, kGreen, 0, 0, 0}},
        {"landscape", Target(kMarkerLandscape, 10, 10), {kBlue, kBlue, kBlue, kBlue, kBlue, 0}},
        {"object", Target(kMarkerObject, 10, 10, &unit), {kGreen, kGreen, kGreen, kGreen, kGreen, 0}},
    };
    // Drawing at once writes into the frame surface, so it stays selected until the release at the
    // end.
    manager_->SelectFrameSurface();
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        AddOrderMarker(c.target);
        for (int frame = 0; frame < 6; ++frame) {
            ClearFrame();
            DrawOrderMarkers();
            const uint16_t sprite = c.colours[frame];
            EXPECT_EQ(Pixel(160, 110), sprite == 0 ? 0 : kl::test::kColours[sprite]) << frame;
        }
        EXPECT_EQ(EntryCount(), 0);
        EXPECT_EQ(List().markers1.count, 0);
        // Six frames do not use up an outline's twenty, so it would still be there in the next
        // round.
        ClearOrderMarkers();
    }
    manager_->ReleaseFrameSurface();
}

// Each change comes after one drawn frame, when every kind of marker still has frames to show. If
// it is gone in the next frame, that is due to the change and not to its age.
TEST_F(OrderMarkerTest, MarkersLoseTheirTargetAtOnce) {
    MapGrid other(24, 24);
    LoadedMaps[1] = &other;
    LoadedMapCount = 2;
    mouse_x_ = mouse_y_ = 50;
    struct CASE {
        const char* name;
        int32_t kind;
        void (*change)(MapGrid& map, GAME_OBJECT& unit, GAME_OBJECT& carrier);
    } cases[] = {
        {"point, layer changed", kMarkerPoint, [](MapGrid&, GAME_OBJECT&, GAME_OBJECT&) { CurrentMapIndex = 1; }},
        {"tree, layer changed", kMarkerLandscape, [](MapGrid&, GAME_OBJECT&, GAME_OBJECT&) { CurrentMapIndex = 1; }},
        {"tree felled", kMarkerLandscape,
         [](MapGrid& map, GAME_OBJECT&, GAME_OBJECT&) { map.Cell(10, 10).object_sprite = kNoSprite; }},
        {"unit selected", kMarkerObject,
         [](MapGrid&, GAME_OBJECT& o, GAME_OBJECT&) { AddToSelection(PlayerSelection(0), o); }},
        {"unit hidden", kMarkerObject, [](MapGrid&, GAME_OBJECT& o, GAME_OBJECT&) { o.hidden = 1; }},
        {"unit carried", kMarkerObject, [](MapGrid&, GAME_OBJECT& o, GAME_OBJECT& carrier) { o.parent = &carrier; }},
    };
    GAME_OBJECT& carrier = Add(kUnit, 2, 2, kGreen);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the round before may have done: the layer goes back to 0, the tree is
        // planted again, and a fresh unit takes over the cell from one that was hidden or carried.
        CurrentMapIndex = 0;
        Tree(10, 10);
        GAME_OBJECT& unit = Stand(kUnit, 6, 6);
        AddOrderMarker(Target(c.kind, 10, 10, c.kind == kMarkerObject ? &unit : nullptr));
        Frame();
        ASSERT_EQ(OrderMarkerCount, 1);
        c.change(*map_, unit, carrier);
        Frame();
        EXPECT_EQ(OrderMarkerCount, 0);
        EXPECT_EQ(List().markers1.count, 0);
        EXPECT_EQ(LastRow().entries.count, 0);
        ClearSelection(PlayerSelection(0));
        ClearOrderMarkers();
    }
    // The second map is local to this test, so the current layer and the count go back to the
    // first map before it disappears.
    CurrentMapIndex = 0;
    LoadedMapCount = 1;
}

TEST_F(OrderMarkerTest, TheThirtyFirstMarkerIsNotShown) {
    // Cells around the middle of the view, all on screen.
    for (int i = 0; i < kMaxOrderMarkers + 1; ++i) {
        // Six trees to a row, so no two markers share a cell. The last one that fits, index 29,
        // has y = 8 + 29 / 6 = 12; the next would be at 8, 13 and is dropped without pushing out
        // an older one.
        Tree(8 + i % 6, 8 + i / 6);
        AddOrderMarker(Target(kMarkerLandscape, 8 + i % 6, 8 + i / 6));
    }
    EXPECT_EQ(OrderMarkerCount, kMaxOrderMarkers);
    EXPECT_EQ(OrderMarkers[kMaxOrderMarkers - 1].y, 8 + (kMaxOrderMarkers - 1) / 6);
    Frame();
    EXPECT_EQ(List().markers1.count, kMaxOrderMarkers);
    // A full list takes no hover target either.
    EXPECT_EQ(FindOrAddMarker(HoverMarker, Target(kMarkerLandscape, 20, 20)), nullptr);
}

// The caller keeps a copy of its hover marker, and the array entry is found by comparing with it.
// If the target is the same, the entry is reused; otherwise the old entry is removed and the new
// target appended at frame 0.
TEST_F(OrderMarkerTest, TheHoverEntryFollowsItsTarget) {
    GAME_OBJECT& unit = Stand(kUnit, 6, 6);
    AddOrderMarker(Target(kMarkerLandscape, 1, 1));
    AddOrderMarker(Target(kMarkerLandscape, 2, 2));
    ORDER_MARKER hover;  // none
    ORDER_MARKER* a = FindOrAddMarker(hover, Target(kMarkerLandscape, 2, 2));
    EXPECT_EQ(a, &OrderMarkers[1]);  // an equal entry is reused
    hover = *a;
    ORDER_MARKER* b = FindOrAddMarker(hover, Target(kMarkerObject, 0, 0, &unit));
    ASSERT_EQ(OrderMarkerCount, 2);  // (2, 2) removed, the unit appended
    EXPECT_EQ(OrderMarkers[0].x, 1);
    EXPECT_EQ(b, &OrderMarkers[1]);
    EXPECT_EQ(b->object, &unit);
    EXPECT_EQ(b->frameCounter, 0);
    hover = *b;
    hover.x = 9;  // an object marker is the object's, wherever it stands
    EXPECT_EQ(FindOrAddMarker(hover, Target(kMarkerObject, 6, 6, &unit)), &OrderMarkers[1]);
    // Later entries move down to close the gap, so pointers into the array, such as b, no longer
    // lead to the same marker.
    RemoveMarker(OrderMarkers[0]);
    ASSERT_EQ(OrderMarkerCount, 1);
    EXPECT_EQ(OrderMarkers[0].object, &unit);
}

// The air flag picks one of the cell's two object fields, and the other is not tried. At 8, 8
// there is only a flyer, so a ground target there becomes the landscape itself. The cell is kept
// in every case.
TEST_F(OrderMarkerTest, ACellBecomesItsObjectOrItself) {
    GAME_OBJECT& walker = Stand(kUnit, 4, 4);
    GAME_OBJECT& flyer = Stand(kFlyer, 4, 4);
    GAME_OBJECT& lone = Stand(kFlyer, 8, 8);
    struct CASE {
        int x, y;
        uint8_t inAir;
        int32_t kind;
        GAME_OBJECT* object;
    } cases[] = {
        {4, 4, 0, kMarkerObject, &walker}, {4, 4, 1, kMarkerObject, &flyer},
        {8, 8, 1, kMarkerObject, &lone},   {8, 8, 0, kMarkerLandscape, nullptr},
        {12, 12, 1, kMarkerLandscape, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " air " << int(c.inAir));
        TARGET_IN_AIR = c.inAir;
        ORDER_TARGET t;
        MakeTargetFromCell(t, c.x, c.y);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.object, c.object);
        EXPECT_EQ(t.x, c.x);
        EXPECT_EQ(t.y, c.y);
    }
}

// The search goes outwards from the mouse cell, which counts as distance 0. From 2, 2 the tree at
// 5, 4 is 3 away and beats the one at 2, 9, which is 7 away. A start outside the map is first
// moved to its edge, -40, 30 becoming 0, 23.
TEST_F(OrderMarkerTest, TheNearestAcceptedCellUpToTwentyFourAway) {
    struct CASE {
        const char* name;
        int mouseX, mouseY;
        std::vector<std::pair<int, int>> trees;
        int32_t kind;  // of HoverMarker, 0 none
        int x, y;
    } cases[] = {
        {"under the mouse", 5, 5, {{5, 5}, {6, 5}}, kMarkerLandscape, 5, 5},
        {"the nearer ring wins", 2, 2, {{2, 9}, {5, 4}}, kMarkerLandscape, 5, 4},
        {"clamped to the map", -40, 30, {{0, 23}}, kMarkerLandscape, 0, 23},
        {"nothing near", 0, 0, {}, kMarkerPoint, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        for (int x = 0; x < 24; ++x)
            for (int y = 0; y < 24; ++y) map_->Cell(x, y) = MAP_CELL{};
        for (auto [x, y] : c.trees) Tree(x, y);
        ClearOrderMarkers();
        HighlightCommandTarget(c.mouseX, c.mouseY);
        // A point marker in HoverMarker stands for no target, and then nothing may be in the
        // array.
        EXPECT_EQ(HoverMarker.kind, c.kind);
        if (c.kind != kMarkerPoint) {
            EXPECT_EQ(HoverMarker.x, c.x);
            EXPECT_EQ(HoverMarker.y, c.y);
            ASSERT_EQ(OrderMarkerCount, 1);
            EXPECT_EQ(OrderMarkers[0].x, c.x);
        } else {
            EXPECT_EQ(OrderMarkerCount, 0);
        }
    }
}

TEST_F(OrderMarkerTest, TheSearchStopsAtRadiusTwentyFour) {
    // The usual map of 24 cells is too small: the far tree stands at 5 + 25 = 30. The fog starts
    // at 2, fully seen, since unseen wood would not be found.
    MapGrid big(60, 60);
    for (int r = 0; r < big.half_rows(); ++r)
        for (int c = 0; c < big.half_cols(); ++c) big.Fog(r, c) = 2;
    LoadedMaps[0] = &big;
    for (int distance : {24, 25}) {
        SCOPED_TRACE(distance);
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 60; ++y) big.Cell(x, y) = MAP_CELL{};
        // At distance 24 the tree is just found, at 25 no longer. The last one stays at 30, out of
        // reach of the searches below.
        big.Cell(5 + distance, 5).object_sprite = kTree;
        big.Cell(5 + distance, 5).amount = 100;
        HighlightCommandTarget(5, 5);
        EXPECT_EQ(HoverMarker.kind, distance <= kHighlightRadius ? kMarkerLandscape : kMarkerPoint);
    }
    // Unseen wood counts as nothing; a command without a predicate clears the hover.
    big.Cell(6, 5).object_sprite = kTree;
    big.Cell(6, 5).amount = 100;
    // Fog has one entry for two by two cells, so the tree at 6, 5 lies under entry 3, 2.
    big.Fog(3, 2) = 1;
    HighlightCommandTarget(5, 5);
    EXPECT_EQ(HoverMarker.kind, kMarkerPoint);
    big.Fog(3, 2) = 2;
    HighlightCommandTarget(5, 5);
    EXPECT_EQ(HoverMarker.kind, kMarkerLandscape);
    CommandInfoTable[kCommand].cursor_predicate = -1;
    HighlightCommandTarget(5, 5);
    EXPECT_EQ(HoverMarker.kind, kMarkerPoint);
    // The fixture's map goes back into the table before the local one is destroyed.
    LoadedMaps[0] = map_.get();
}

}  // namespace
