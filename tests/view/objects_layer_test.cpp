// The objects layer: a whole frame over the draw list, the pick and the highlight it leaves for
// the next frame, the selection actions' last rules, the carrier table, the marked objects, the
// idle-worker buttons and the minimap batches.
#include "view/objects_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "data/ellipse_cache.h"
#include "sim/session.h"
#include "tests/view/draw_list_fixture.h"

namespace {

using namespace kl::test;

// Replaces the layer's sound and text output with recorders, so a test can compare what a frame
// would have played or written. The tests use player 0's real selection, not a private one.
class ObjectsLayerTest : public DrawListTest {
protected:
    ObjectsLayerTest() {
        // Starts from the default services, so only the three replaced below differ.
        ResetObjectsLayerServices();
        OBJECTS_LAYER_SERVICES& s = GetObjectsLayerServices();
        s.playSelectionSound = [this](GAME_OBJECT& o) { sounds_.push_back(&o); };
        s.measureCaptionText = [](const char*, int32_t& width, int32_t& height) {
            width = 8;
            height = 10;
        };
        // Only white text is recorded; text in other colours is dropped, so a caption counts once.
        s.drawText = [this](int32_t x, int32_t y, const char* text, uint32_t rgb) {
            if (rgb == 0xFFFFFF) texts_.emplace_back(x, y, text);
        };
        MOUSE_MODE = 0;
        LAST_MOUSE_TARGET = PICK_TARGET{};
        for (OBJECT_TYPE& t : types_.types) t.ellipseIndex = GetEllipseIndex(10, 20);
    }
    // The installed functions capture this fixture, so they must be gone before it is destroyed.
    // The mouse target, counters and mouse mode are globals and would reach the next test.
    ~ObjectsLayerTest() override {
        ResetObjectsLayerServices();
        LAST_MOUSE_TARGET = PICK_TARGET{};
        IDLE_WORKER_COUNTS[0] = IDLE_WORKER_COUNTS[1] = 0;
        IDLE_WORKER_SPRITES[0] = IDLE_WORKER_SPRITES[1] = -1;
        MOUSE_MODE = 0;
    }
    void Frame(bool over_interface = false) {
        ClearFrame();
        DrawGameView(PlayerSelection(0), over_interface);
    }
    std::vector<GAME_OBJECT*> sounds_;
    std::vector<std::tuple<int32_t, int32_t, std::string>> texts_;
};

// Picking happens while drawing, so a frame can highlight only what the frame before it found.
// That is why the first case needs two frames.
TEST_F(ObjectsLayerTest, AFramePicksWhatIsUnderTheMouseAndHighlightsItNext) {
    map_->Cell(10, 12).seen_sprite = kTree;
    Add(kUnit, 10, 11, kGreen);
    mouse_x_ = 182;  // where the tree covers the unit
    mouse_y_ = 120;
    Frame();
    EXPECT_EQ(Pixel(mouse_x_, mouse_y_), kColours[kTree]);
    EXPECT_EQ(MOUSE_TARGET.kind, kPickLandscape);
    EXPECT_EQ(LAST_MOUSE_TARGET.x, 10);
    EXPECT_EQ(LAST_MOUSE_TARGET.y, 12);
    Frame();
    ASSERT_EQ(List().markers1.count, 1);
    EXPECT_EQ(List().markers1.items[0].style, 2);  // highlighted

    // Bare ground: the cell under the mouse, clamped to the map; over the interface nothing.
    mouse_x_ = 5;
    mouse_y_ = 5;
    Frame();
    EXPECT_EQ(MOUSE_TARGET.kind, kPickCell);
    // A point near the window's corner can fall outside the 24 by 24 map, so row and column are
    // limited to 0 to 23, as the layer must do.
    const CELL_POINT under = ScreenToCell(5 + map_->view_x, 5 + map_->view_y);
    EXPECT_EQ(MOUSE_TARGET.x, std::clamp(under.row, 0, 23));
    EXPECT_EQ(MOUSE_TARGET.y, std::clamp(under.column, 0, 23));
    mouse_x_ = 170;
    mouse_y_ = 112;
    // With the mouse over the interface the pick still finds the unit, but it is not handed on as
    // the target for the next frame.
    Frame(true);
    EXPECT_EQ(MOUSE_TARGET.kind, kPickObject);
    EXPECT_EQ(LAST_MOUSE_TARGET.kind, kPickCell);
}

// The band's corners in any order; the last rules of a selection action: own objects before
// others, units before buildings.
TEST_F(ObjectsLayerTest, ARubberBandKeepsOwnObjectsAndUnitsBeforeBuildings) {
    struct Case {
        const char* name;
        uint8_t unitOwner, otherOwner;
        uint16_t otherType;
        bool unitKept, otherKept;
    } cases[] = {
        {"own units and an enemy unit", 0, 1, kUnit, true, false},
        {"own units and an own building", 0, 0, kOtherBuilding, true, false},
        {"an enemy unit and an own building", 1, 0, kOtherBuilding, false, true},
        {"enemy units only", 1, 1, kUnit, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSelection(PlayerSelection(0));
        sounds_.clear();
        GAME_OBJECT& unit = Add(kUnit, 10, 10, kRed, c.unitOwner);
        // Being drawn first, this object also meets the band first, so the unit can win only
        // through the rules and not through its place in the draw order.
        GAME_OBJECT& other = Add(c.otherType, 10, 8, kGreen, c.otherOwner);  // drawn first
        SELECTION_ACTION = kSelectAll | 0x123;
        // The corners run from bottom right to top left; the next test gives the same band the
        // other way round.
        RUBBER_BAND = RUBBER_BAND_RECT{175, 125, 100, 90};
        Frame();
        SELECTION& s = PlayerSelection(0);
        EXPECT_EQ(IsInSelection(s, unit), c.unitKept);
        EXPECT_EQ(IsInSelection(s, other), c.otherKept);
        // The band is used up by the frame that applies it. However many objects it caught, one
        // sound is played, for the first one kept.
        EXPECT_EQ(RUBBER_BAND.y1, 0);
        ASSERT_EQ(sounds_.size(), 1u);
        EXPECT_EQ(sounds_[0], s.items[0]);
        // Frees both slots, or the objects would still stand inside the band in the next round.
        FreeObjectSlot(unit);
        FreeObjectSlot(other);
    }
}

// With shift, a was selected and lies in the band, so it drops out; b is new and joins; far lies
// outside the band and keeps its place.
TEST_F(ObjectsLayerTest, ShiftAddsToTheSelectionAndTogglesWhatItHeld) {
    GAME_OBJECT& a = Add(kUnit, 10, 10, kRed);
    GAME_OBJECT& b = Add(kUnit, 9, 9, kGreen);
    GAME_OBJECT& far = Add(kUnit, 14, 14, kRed);
    AddToSelection(PlayerSelection(0), a);
    AddToSelection(PlayerSelection(0), far);
    shift_ = true;
    SELECTION_ACTION = kSelectAll;
    RUBBER_BAND = RUBBER_BAND_RECT{100, 90, 175, 125};
    Frame();
    const SELECTION& s = PlayerSelection(0);
    EXPECT_FALSE(IsInSelection(s, a));
    EXPECT_TRUE(IsInSelection(s, b));
    EXPECT_TRUE(IsInSelection(s, far));
    EXPECT_EQ(s.flag, 1);
}

TEST_F(ObjectsLayerTest, TheSelectedCarrierListsItsPassengersAndTildeMarksTheRest) {
    types_.types[kBuilding].optB6.base = 4;
    GAME_OBJECT& carrier = Add(kBuilding, 12, 12, kWhite);
    GAME_OBJECT& passenger = Add(kUnit, 12, 12, kRed);
    // Only the parent link is set. The frame itself has to find the passenger and enter it in the
    // table.
    passenger.parent = &carrier;
    GAME_OBJECT& loose = Add(kUnit, 10, 10, kGreen);
    AddToSelection(PlayerSelection(0), carrier);
    tilde_ = true;
    Frame();
    EXPECT_EQ(CARRIED_OBJECTS.carrier, &carrier);
    ASSERT_EQ(CARRIED_OBJECTS.count, 1);
    EXPECT_EQ(CARRIED_OBJECTS.items[0], &passenger);
    // The marked marker of the loose unit, the normal one of the selected carrier.
    ASSERT_EQ(List().markers1.count, 2);
    EXPECT_EQ(List().markers1.items[0].style, 0);
    EXPECT_EQ(List().markers1.items[1].style, 1);
    EXPECT_EQ(MARKED_OBJECTS.count, 0);
    EXPECT_TRUE(IsInSelection(PlayerSelection(0), carrier));
    (void)loose;

    // An enemy carrier lists nothing.
    carrier.owner = 1;
    Frame();
    EXPECT_EQ(CARRIED_OBJECTS.carrier, nullptr);
    EXPECT_EQ(CARRIED_OBJECTS.count, 0);
}

// A button with a count of zero is left out and the other moves to the first place, as in the
// second case. With both shown, the second starts at kSpriteSize + 20, which is 5 pixels after the
// end of the first at 15.
TEST_F(ObjectsLayerTest, IdleWorkerButtonsStandSideBySide) {
    IDLE_WORKER_SPRITES[0] = kRed;
    IDLE_WORKER_SPRITES[1] = kGreen;
    struct Case {
        int32_t first, second;
        std::vector<std::tuple<int32_t, int32_t, std::string>> texts;
    } cases[] = {
        {3, 12, {{15 + 8, 51, "3"}, {kSpriteSize + 20 + 8, 51, "12"}}},
        {0, 7, {{15 + 8, 51, "7"}}},
        {2, 0, {{15 + 8, 51, "2"}}},
    };
    for (const Case& c : cases) {
        IDLE_WORKER_COUNTS[0] = c.first;
        IDLE_WORKER_COUNTS[1] = c.second;
        // Frames append to the recorder, so it is emptied before each one.
        texts_.clear();
        Frame();
        EXPECT_EQ(texts_, c.texts) << c.first << " " << c.second;
    }
    // The last round shows only the first kind, so its red sprite stands at the first place.
    EXPECT_EQ(Pixel(15, 40), kColours[kRed]);
}

TEST_F(ObjectsLayerTest, MinimapBatchesAreAppliedAndEmptiedAfterTheFrame) {
    // Two marks are queued before the frame. The frame must use them up and let go of the current
    // batch, or they would be applied again.
    MINIMAP_MARK_BATCH* batch = DrawList::GetFreeMinimapMarks(List());
    batch->Append();
    batch->Append();
    Frame();
    EXPECT_EQ(batch->count, 0);
    EXPECT_EQ(CURRENT_MINIMAP_MARKS, nullptr);
    EXPECT_EQ(PLACEMENT_STATE, kPlacementRefusedState);
}

}  // namespace
