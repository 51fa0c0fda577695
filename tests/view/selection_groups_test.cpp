/*
 * Checks what may stay in a player's selection and how numbered groups fill it. Tests make objects
 * in pool 0, put them into player 0's selection and call the functions under test, then read the
 * selection, the objects' group bits, the status line or the map view. An entry and its object
 * point at each other, so a change to one side has to reach the other. The fixture swaps its own
 * map, players and shift key into the globals and puts the old map and local player back at the
 * end.
 */
#include "view/selection_groups.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/object_derived.h"
#include "data/object_type.h"
#include "map/fog.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/game_object.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "view/status_line.h"

namespace {

constexpr int kUnit = 0, kBuilding = 1;

// Pool 0 with objects of a unit type and a building type; player 0 is the local player and
// sees its own objects.
class SelectionGroups : public ::testing::Test {
protected:
    SelectionGroups() : map_(32, 32) {
        types_[kUnit].kind = kObjectUnit;
        types_[kBuilding].kind = kObjectBuilding;
        CreateObjectPools(true);
        saved_local_ = LOCAL_PLAYER;
        LOCAL_PLAYER = 0;
        for (PLAYER_STATE& p : PLAYERS) ClearPlayerState(p);
        PLAYERS[0].viewShown = 1;
        saved_map_ = LoadedMaps[0];
        saved_count_ = LoadedMapCount;
        saved_current_ = CurrentMapIndex;
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        CurrentMapIndex = 0;
        // The callback reads shift_ through this, so a test can press the key at any moment. The
        // destructor resets the services, as the callback must not outlive the fixture.
        GetCommandQueueServices().shiftHeld = [this] { return shift_; };
        for (int p = 0; p < kSelectionPlayers; ++p) ClearSelection(PlayerSelection(p));
        // Forgets what an earlier test remembered; the comparison of nothing with nothing relies
        // on it.
        PreviousSelection = PREVIOUS_SELECTION();
        STATUS_TIME = 0;
        // Dark everywhere: the local player sees its own objects only.
        for (int r = 0; r < map_.half_rows(); ++r)
            for (int c = 0; c < map_.half_cols(); ++c) map_.Fog(r, c) = 1;
        FogTiles.ResetGeneration();
        FogTiles.Advance();
    }
    ~SelectionGroups() override {
        // Selections are emptied while the pools still exist, since entries and objects hold
        // pointers to each other.
        for (int p = 0; p < kSelectionPlayers; ++p) ClearSelection(PlayerSelection(p));
        ResetCommandQueueServices();
        FreeObjectPools();
        // The global must stop pointing at map_ before the members are destroyed, which happens
        // right after this body.
        LoadedMaps[0] = saved_map_;
        LoadedMapCount = saved_count_;
        CurrentMapIndex = saved_current_;
        LOCAL_PLAYER = saved_local_;
        for (PLAYER_STATE& p : PLAYERS) ClearPlayerState(p);
        STATUS_TIME = 0;
    }

    // Fills the next slot by hand, without the game's own creation code. Slots start at 1, so slot
    // 0 stays unused. No bound is checked, so a test must not make more objects than the pool
    // holds.
    GAME_OBJECT& Make(int type, int16_t x = 5, int16_t y = 5, uint8_t owner = 0) {
        OBJECT_POOL& pool = *GetPool(0);
        const int32_t slot = next_slot_++;
        GAME_OBJECT& o = pool[slot];
        o.type = &types_[type];
        o.typeIndex = static_cast<uint16_t>(type);
        o.owner = owner;
        o.inUse = 1;
        o.cellX = x;
        o.cellY = y;
        // The count is one past the highest slot in use: an object in slot 3 needs a count of 4,
        // or a scan up to the count would miss it.
        if (pool.count <= slot) pool.count = slot + 1;
        return o;
    }
    SELECTION& Local() { return PlayerSelection(0); }
    // Replaces the selection and keeps the order given, which some tests compare.
    void Select(std::initializer_list<GAME_OBJECT*> objects) {
        ClearSelection(Local());
        for (GAME_OBJECT* o : objects) AddToSelection(Local(), *o);
    }
    // The back-pointer of every entry names its own place.
    void ExpectBackPointers(const SELECTION& s) {
        for (int32_t i = 0; i < s.count; ++i) EXPECT_EQ(s.items[i]->selectionSlot, &s.items[i]) << i;
    }

    OBJECT_TYPE types_[2];
    MapGrid map_;
    MapGrid* saved_map_ = nullptr;
    int32_t saved_count_ = 0, saved_current_ = 0, saved_local_ = 0;
    int32_t next_slot_ = 1;
    bool shift_ = false;
};

TEST_F(SelectionGroups, AMixedSelectionKeepsItsUnits) {
    GAME_OBJECT& hall = Make(kBuilding);
    GAME_OBJECT& a = Make(kUnit);
    GAME_OBJECT& b = Make(kUnit);
    Select({&hall, &a, &b});
    ValidateSelection(Local());
    ASSERT_EQ(Local().count, 2);
    // Removal fills the gap from the end instead of shifting: hall, a, b becomes b, a. The
    // back-pointer of b has to follow it to place 0.
    EXPECT_EQ(Local().items[0], &b);  // the last entry moved into the building's place
    EXPECT_EQ(Local().items[1], &a);
    EXPECT_EQ(hall.selectionSlot, nullptr);
    ExpectBackPointers(Local());

    // Buildings alone stay.
    GAME_OBJECT& tower = Make(kBuilding);
    Select({&hall, &tower});
    ValidateSelection(Local());
    EXPECT_EQ(Local().count, 2);
}

TEST_F(SelectionGroups, HiddenAndUnseenObjectsAreDroppedAndTheScanGoesOn) {
    GAME_OBJECT& a = Make(kUnit);
    GAME_OBJECT& hidden = Make(kUnit);
    GAME_OBJECT& foreign = Make(kUnit, 5, 5, 1);  // player 1's, not seen: no map view of it
    GAME_OBJECT& b = Make(kUnit);
    hidden.hidden = 1;
    // The two entries to be dropped stand side by side in front, so a check that stopped after its
    // first removal would leave foreign behind.
    Select({&hidden, &foreign, &a, &b});
    ValidateSelection(Local());
    ASSERT_EQ(Local().count, 2);
    EXPECT_TRUE(IsInSelection(Local(), a));
    EXPECT_TRUE(IsInSelection(Local(), b));
    ExpectBackPointers(Local());

    hidden.hidden = 0;
    // Selected while visible and hidden afterwards, so the validation has to remove the only
    // entry. The kind then falls back to none and does not stay an object selection with a count
    // of 0.
    Select({&hidden});
    hidden.hidden = 1;
    ValidateSelection(Local());
    EXPECT_EQ(Local().kind, kSelectionNone);
}

TEST_F(SelectionGroups, ACellWhoseObjectIsGoneIsNoLongerSelected) {
    SELECTION& s = Local();
    s.kind = kSelectionCell;
    s.cellX = 3;
    s.cellY = 4;
    s.layer = 0;
    // 12 stands for any sprite other than kNoSprite; the check asks only whether the cell still
    // has one.
    map_.Cell(3, 4).object_sprite = 12;
    ValidateSelection(s);
    EXPECT_EQ(s.kind, kSelectionCell);
    map_.Cell(3, 4).object_sprite = kNoSprite;
    ValidateSelection(s);
    EXPECT_EQ(s.kind, kSelectionNone);
}

TEST_F(SelectionGroups, TheRememberedSelectionTellsAChange) {
    GAME_OBJECT& a = Make(kUnit);
    GAME_OBJECT& b = Make(kUnit);
    EXPECT_TRUE(SelectionEqualsPrevious(Local()));  // nothing and nothing
    Select({&a, &b});
    EXPECT_FALSE(SelectionEqualsPrevious(Local()));
    RememberSelection(Local());
    EXPECT_TRUE(SelectionEqualsPrevious(Local()));
    // The remembered copy still holds a, b. The comparison goes place by place, so b, a counts as
    // a change.
    Select({&b, &a});  // the same objects in another order
    EXPECT_FALSE(SelectionEqualsPrevious(Local()));

    ClearSelection(Local());
    Local().kind = kSelectionCell;
    Local().cellX = 2;
    Local().cellY = 2;
    RememberSelection(Local());
    EXPECT_TRUE(SelectionEqualsPrevious(Local()));
    // For a cell the coordinates are compared as well as the kind: (2, 3) is not the remembered
    // (2, 2).
    Local().cellY = 3;
    EXPECT_FALSE(SelectionEqualsPrevious(Local()));
}

TEST_F(SelectionGroups, AssigningMakesTheGroupAnewUnlessShiftIsHeld) {
    GAME_OBJECT& a = Make(kUnit);
    GAME_OBJECT& b = Make(kUnit);
    GAME_OBJECT& c = Make(kUnit);
    GAME_OBJECT& theirs = Make(kUnit, 5, 5, 1);
    // Set by hand, because this object is never selected here and must keep bit 3 through both
    // assignments.
    theirs.groups = 1u << 3;
    Select({&a, &b});
    AssignGroup(3);
    EXPECT_EQ(a.groups, 1u << 3);
    EXPECT_EQ(b.groups, 1u << 3);
    Select({&c});
    AssignGroup(3);
    // Group 3 is bit 3 of groups, the value 8. Without shift the bit is first taken from the
    // player's other objects, so a loses it when c alone is assigned.
    EXPECT_EQ(a.groups, 0u);
    EXPECT_EQ(c.groups, 1u << 3);
    EXPECT_EQ(theirs.groups, 1u << 3);  // another player's bits stay
    shift_ = true;
    Select({&a});
    AssignGroup(3);
    EXPECT_EQ(a.groups, 1u << 3);
    // With shift nothing is taken away: a joins and c stays a member.
    EXPECT_EQ(c.groups, 1u << 3);
}

TEST_F(SelectionGroups, SelectingAGroupTakesItsFreeMembersOnThisLayer) {
    GAME_OBJECT& a = Make(kUnit);
    GAME_OBJECT& carried = Make(kUnit);
    GAME_OBJECT& elsewhere = Make(kUnit);
    GAME_OBJECT& hidden = Make(kUnit);
    GAME_OBJECT& other_group = Make(kUnit);
    GAME_OBJECT& carrier = Make(kUnit);
    // The four share the bit, and three of them each fail one further test: carried has a parent,
    // elsewhere is on layer 1, hidden is not shown.
    for (GAME_OBJECT* o : {&a, &carried, &elsewhere, &hidden}) o->groups = 1u << 2;
    other_group.groups = 1u << 4;
    carried.parent = &carrier;
    elsewhere.layer = 1;
    hidden.hidden = 1;
    SelectGroup(2);
    ASSERT_EQ(Local().count, 1);
    EXPECT_EQ(Local().items[0], &a);
    EXPECT_EQ(STATUS_TIME, 40);
    // Only the group number and its spaces are looked for, so the words around it do not matter.
    EXPECT_NE(std::string(STATUS_TEXT.c_str()).find(" 2  "), std::string::npos) << STATUS_TEXT.c_str();

    // A group without living members empties the selection and says nothing.
    STATUS_TIME = 0;
    SelectGroup(7);
    EXPECT_EQ(Local().kind, kSelectionNone);
    EXPECT_EQ(STATUS_TIME, 0);
}

TEST_F(SelectionGroups, ASecondPressCentresTheViewOnTheGroup) {
    GAME_OBJECT& a = Make(kUnit, 4, 10);
    GAME_OBJECT& b = Make(kUnit, 10, 2);
    a.groups = b.groups = 1u << 1;
    // A single call both selects the two members and moves the view.
    SelectGroupAndCentre(1);
    ASSERT_EQ(Local().count, 2);
    // The box runs from (4, 2) to (10, 10): its centre is cell (7, 6).
    const int32_t width = SCREEN.width > 0 ? SCREEN.width : kDefaultScreenWidth;
    const int32_t height = SCREEN.height > 0 ? SCREEN.height : kDefaultScreenHeight;
    // Cells lie on a slanted grid: x grows with the sum of the coordinates, 13 * 16 = 208, and y
    // with their difference, -1 * 8 = -8. Half the screen and the margin are then taken off to put
    // that point in the middle.
    EXPECT_EQ(map_.view_x, (7 + 6) * 16 - width / 2 - map_.margin_x);
    EXPECT_EQ(map_.view_y, (6 - 7) * 8 - height / 2 - map_.margin_y);
}

TEST_F(SelectionGroups, TheMainObjectAloneAndTheTypeMask) {
    GAME_OBJECT& a = Make(kUnit);
    GAME_OBJECT& main = Make(kBuilding);
    Select({&a});
    SelectMainObject();  // no main object: nothing changes
    EXPECT_EQ(Local().items[0], &a);
    PLAYERS[0].mainObject = &main;
    SelectMainObject();
    ASSERT_EQ(Local().count, 1);
    EXPECT_EQ(Local().items[0], &main);
    // The old entry was replaced, so its object must no longer point into the selection.
    EXPECT_EQ(a.selectionSlot, nullptr);

    // The mask joins the types of the selected objects, and is 0 for anything but objects.
    types_[kUnit].actionSlots[kSlotMove] = 1;
    types_[kBuilding].actionSlots[kSlotLanding] = 1;
    Select({&a, &main});
    // One type gives the move bit and the other the landing bit; a mask of the first object's type
    // alone would lack landing.
    EXPECT_EQ(GetSelectionTypeMask(Local()), uint32_t{kLinkMove | kLinkLanding});
    ClearSelection(Local());
    EXPECT_EQ(GetSelectionTypeMask(Local()), 0u);
}

}  // namespace
