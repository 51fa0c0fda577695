/*
 * Checks which buttons, captions and text lines the side panel gets for a given selection. A test
 * fills a selection with objects or a map cell, has the panel rebuilt into a layout, then looks up
 * buttons by id and lines by y; two tests call the caption and tint helpers directly, and the last
 * draws the panel and feeds it mouse states. The sprites, player records, page number and
 * remembered selection are globals shared with the panel code, so the fixture sets them before a
 * test and puts most back afterwards. Builds within one test depend on their order, because a
 * build may change the selection and remembers it for the next one.
 */
#include "view/object_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/game_tables.h"
#include "data/sprite_binding.h"
#include "engine/raster/raster.h"
#include "sim/game_object.h"
#include "sim/player_state.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "tests/view/draw_list_fixture.h"
#include "view/panel_layout.h"
#include "view/selection_groups.h"

namespace kl::test {
namespace {

// Plain distinct numbers, so a button's sprite tells which type's picture it took. Nothing is
// drawn with them.
constexpr int32_t kUnitPortrait = 700, kFlyerPortrait = 701, kBuildingPortrait = 702;

// The constructor saves the global tables it overwrites and the destructor writes them back, so
// new global state a test touches has to be handled in both places.
class ObjectPanelTest : public DrawListTest {
protected:
    ObjectPanelTest() {
        saved_interface_ = InterfaceSprites;
        saved_panel_ = PanelSprites;
        // The two sprites of a property get different numbers, 100 + i and 200 + i, so a mix-up
        // between the columns would show.
        for (int i = 0; i < kPropertyIconCount; ++i) {
            InterfaceSprites.properties[i][0] = 100 + i;
            InterfaceSprites.properties[i][1] = 200 + i;
        }
        InterfaceSprites.empty_button = 300;
        InterfaceSprites.empty_radar_button = 301;
        InterfaceSprites.policy_button = 302;
        InterfaceSprites.chat_button = 303;
        PanelSprites.cancel_button = 310;
        PanelSprites.tree_photo = 320;
        PanelSprites.stone_photo = 321;
        auto& t = types_.types;
        t[kUnit].selectPicture = kUnitPortrait;
        t[kFlyer].selectPicture = kFlyerPortrait;
        t[kBuilding].selectPicture = kBuildingPortrait;
        t[kUnit].radius.base = 6;
        // The maxima are kept per player, so every copy is filled and a unit reads the same limits
        // whoever owns it. With 50 and 40 as maxima, magic 25 reads 50% and invisibility 10 reads
        // 25%.
        for (int p = 0; p < kPlayerCopies; ++p) {
            t[kUnit].radius.player[p] = 6;
            t[kUnit].maxMagic.player[p] = 50;
            t[kUnit].maxInvisibility.player[p] = 40;
        }
        saved_mode_ = GAME_MODE;
        GAME_MODE = 1;
        // Race and the remote flag decide which fixed buttons appear and where, so all records
        // start alike: race 1, no remote player.
        for (int p = 0; p < kPlayerRecordCount; ++p) {
            PLAYERS[p].race = 1;
            PLAYERS[p].isRemote = 0;
        }
        PLAYERS[1].name = "Kaan";
        PLAYERS[1].colour = 0x00FF00;
        // The page and the list flag outlive a build, and a page is kept while the selection stays
        // the same. Clearing all three keeps a test from starting on a page that an earlier one
        // left.
        PreviousSelection = PREVIOUS_SELECTION{};
        PanelCommandPage = 0;
        PanelShowsProduction = 0;
        window_ = std::make_unique<PANEL_LAYOUT>();
    }
    // Runs before the base fixture is torn down, so the selected objects still exist when the
    // selection lets go of them.
    ~ObjectPanelTest() override {
        ClearSelection(selection_);
        InterfaceSprites = saved_interface_;
        PanelSprites = saved_panel_;
        GAME_MODE = saved_mode_;
        PreviousSelection = PREVIOUS_SELECTION{};
        PLAYERS[1].name = "";
        for (PLAYER_STATE& p : PLAYERS) {
            p.race = 1;
            p.isRemote = 0;
        }
        GetRasterState().bits_per_pixel = 15;
    }

    // Builders append behind the counts, so zeroing the three counts is enough to start afresh.
    // Old entries stay in the arrays beyond the counts, which is why the lookups below stop at the
    // counts.
    void Build() {
        window_->textLineCount = window_->pictureCount = window_->buttonCount = 0;
        BuildMainPanel(selection_, *window_);
    }
    // Returns the first button with the id, or null. An id can occur more than once, and the
    // pointer leads into the layout, so the next Build changes what it shows.
    const PANEL_BUTTON* Button(int32_t id) const {
        for (int i = 0; i < window_->buttonCount; ++i)
            if (window_->buttons[i].id == id) return &window_->buttons[i];
        return nullptr;
    }
    // The ids in the range, sorted, without the fixed interface buttons.
    std::vector<int32_t> Ids(int32_t from, int32_t to) const {
        // The fixed buttons have ids inside the tested ranges: 206 is present even with nothing
        // selected and would otherwise turn up in Ids(200, 599). Both bounds are inclusive and
        // repeated ids are kept.
        std::vector<int32_t> ids;
        for (int i = 0; i < window_->buttonCount; ++i) {
            const int32_t id = window_->buttons[i].id;
            const bool fixed = id == kPanelMainMenuId || id == kPanelChatId || id == kPanelDiplomacyId || id == kPanelRadarId;
            if (id >= from && id <= to && !fixed) ids.push_back(id);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Text lines carry no id, so their height identifies them: -4 is the name or amount line, 11
    // the owner's name.
    const PANEL_TEXT_LINE* Line(int32_t y) const {
        for (int i = 0; i < window_->textLineCount; ++i)
            if (window_->textLines[i].y == y) return &window_->textLines[i];
        return nullptr;
    }

    SELECTION selection_;
    std::unique_ptr<PANEL_LAYOUT> window_;
    INTERFACE_SPRITES saved_interface_;
    PANEL_SPRITES saved_panel_;
    int32_t saved_mode_ = 0;
};

// With a maximum the caption is a percentage, 30 of 120 giving 25%. Without one it is the plain
// value, followed by the bonus if there is one. A negative value still gets a button but no
// caption, and only value and bonus both zero without a maximum give no button.
TEST_F(ObjectPanelTest, PropertyCaptions) {
    struct CASE {
        int32_t maximum, value, bonus;
        const char* caption;  // null: no button
    } cases[] = {
        {100, 12, 0, "12%"}, {120, 30, 0, "25%"}, {0, 5, 3, "5+3"}, {0, 5, 0, "5"},
        {0, -4, 0, ""},      {0, 0, 0, nullptr},  {0, 0, 2, "0+2"}, {50, 0, 0, "0%"},
    };
    for (const CASE& c : cases) {
        window_->buttonCount = 0;
        // Passed by reference and moved on by the call. Four buttons fit in a row, so slot 5 is
        // column 5 % 4 = 1 and row 5 / 4 = 1, with steps of 51 and 49 pixels.
        int32_t slot = 5;
        AddPropertyButton(c.maximum, c.value, *window_, 23, slot, 42, c.bonus, kPropertyLifeId);
        SCOPED_TRACE(std::to_string(c.maximum) + " " + std::to_string(c.value) + " " + std::to_string(c.bonus));
        // A property without a button must leave the slot alone, or the next property would stand
        // after a gap.
        if (c.caption == nullptr) {
            EXPECT_EQ(window_->buttonCount, 0);
            EXPECT_EQ(slot, 5);
            continue;
        }
        ASSERT_EQ(window_->buttonCount, 1);
        const PANEL_BUTTON& b = window_->buttons[0];
        EXPECT_STREQ(b.caption.c_str(), c.caption);
        EXPECT_EQ(slot, 6);
        // Slot 5: second row, second column.
        EXPECT_EQ(b.x, 560 + 51);
        EXPECT_EQ(b.y, 23 + 49);
        EXPECT_EQ(b.captionColour, 0xFFFF00);
        EXPECT_EQ(b.redrawMarker, 0);
        EXPECT_EQ(b.sprite, 42);
        EXPECT_EQ(b.pressedSprite, 42);
    }
}

// The steps lie at 30 and 70 percent, and each bound belongs to the better side; -1 means no tint.
// Both screen formats give the same colours: 0xA000 is red 20 in 5-6-5 and 0x5000 is red 20 in
// 5-5-5. The middle tint adds green, 40 of 63 in 0xA500 and 20 of 31 in 0x5280.
TEST_F(ObjectPanelTest, HealthColourBoundsOnBothScreens) {
    struct CASE {
        int bits;
        int32_t percent, tint;
    } cases[] = {
        {16, 0, 0xA000},  {16, 29, 0xA000}, {16, 30, 0xA500}, {16, 69, 0xA500}, {16, 70, -1}, {16, 100, -1},
        {15, 29, 0x5000}, {15, 30, 0x5280}, {15, 69, 0x5280}, {15, 70, -1},
    };
    for (const CASE& c : cases) {
        GetRasterState().bits_per_pixel = c.bits;
        EXPECT_EQ(GetHealthColour(c.percent), c.tint) << c.bits << " bits, " << c.percent << "%";
    }
}

TEST_F(ObjectPanelTest, ManySoldiersAreGroupedByType) {
    // Seventeen is one more than the panel shows singly. The first ten are units and the other
    // seven flyers, which gives the captions 10 and 7; the groups stand in the order their types
    // were selected.
    for (int i = 0; i < 17; ++i) AddToSelection(selection_, Add(i < 10 ? kUnit : kFlyer, 2 + i, 3, kRed));
    Build();
    EXPECT_EQ(Ids(450, 499), (std::vector<int32_t>{450, 451}));
    EXPECT_STREQ(Button(450)->caption.c_str(), "10");
    EXPECT_EQ(Button(450)->sprite, kUnitPortrait);
    EXPECT_STREQ(Button(451)->caption.c_str(), "7");
    EXPECT_EQ(Button(451)->sprite, kFlyerPortrait);
    EXPECT_EQ(Button(451)->x, 560 + 51);
    EXPECT_EQ(Button(451)->tint, -1);

    // Sixteen or fewer: one icon each, tinted by its own health.
    ClearSelection(selection_);
    // The hurt unit is created first but selected second, so finding its tint on 451 shows that
    // icons follow the selection's order. Single icons reuse the ids from 450 on, and the empty
    // caption is what tells them from a group.
    GAME_OBJECT& hurt = Add(kUnit, 2, 8, kRed);
    hurt.hitPoints = 20;
    AddToSelection(selection_, Add(kUnit, 2, 7, kRed));
    AddToSelection(selection_, hurt);
    Build();
    EXPECT_EQ(Ids(450, 499), (std::vector<int32_t>{450, 451}));
    EXPECT_EQ(Button(450)->tint, -1);
    EXPECT_NE(Button(451)->tint, -1);
    EXPECT_TRUE(Button(451)->caption.IsEmpty());
}

// An unfinished building shows its range in the first slot and its life in the second. The
// protection of 20 set here gets no button, and 201 appears only for the player's own building.
TEST_F(ObjectPanelTest, UnfinishedBuildingShowsPortraitNameRangeLifeAndOwnCancel) {
    // Set for players 0 and 1 because the loop gives the building to each in turn.
    types_.types[kBuilding].radius.player[0] = types_.types[kBuilding].radius.player[1] = 4;
    types_.types[kBuilding].protection.player[0] = types_.types[kBuilding].protection.player[1] = 20;
    for (int owner : {0, 1}) {
        ClearSelection(selection_);
        GAME_OBJECT& site = Add(kBuilding, 5, 5, kBlue, static_cast<uint8_t>(owner));
        site.name = "Site";
        site.builtPoints = 40;
        site.hitPoints = 40;
        AddToSelection(selection_, site);
        Build();
        SCOPED_TRACE(owner);
        EXPECT_EQ(Ids(200, 599), owner == 0 ? (std::vector<int32_t>{200, 201, 220, 230})
                                              : (std::vector<int32_t>{200, 220, 230}));
        ASSERT_NE(Line(-4), nullptr);
        EXPECT_STREQ(Line(-4)->text.c_str(), "Site");
        EXPECT_STREQ(Button(230)->caption.c_str(), "4");
        EXPECT_EQ(Button(230)->x, 560);
        EXPECT_STREQ(Button(220)->caption.c_str(), "40%");
        EXPECT_EQ(Button(220)->x, 560 + 51);
        if (owner == 0) {
            EXPECT_EQ(Button(201)->flashOnPress, 0);
        }
    }
}

// Magic, invisibility and passengers are shown for own and allied units only. The owner's name
// line follows another rule: it appears for any other player's unit, allied or not.
TEST_F(ObjectPanelTest, EnemyUnitHidesMagicInvisibilityAndCargo) {
    struct CASE {
        uint8_t owner;
        bool allied;
        bool shown;
    } cases[] = {{0, false, true}, {1, true, true}, {1, false, false}};
    for (const CASE& c : cases) {
        // The alliance is read from the owner's record, indexed by the viewing player, here 0.
        PLAYERS[1].allied[0] = c.allied ? 1 : 0;
        ClearSelection(selection_);
        GAME_OBJECT& unit = Add(kUnit, 4, 4, kRed, c.owner);
        unit.magic = 25;
        unit.invisibility = 10;
        GAME_OBJECT& passenger = Add(kUnit, 4, 6, kRed, c.owner);
        // Drawing the objects layer normally fills this table. No frame is drawn here, so the test
        // enters the passenger itself.
        CARRIED_OBJECTS.carrier = &unit;
        CARRIED_OBJECTS.count = 1;
        CARRIED_OBJECTS.items[0] = &passenger;
        AddToSelection(selection_, unit);
        Build();
        SCOPED_TRACE(std::to_string(c.owner) + (c.allied ? " allied" : ""));
        EXPECT_EQ(Button(223) != nullptr, c.shown);
        EXPECT_EQ(Button(224) != nullptr, c.shown);
        EXPECT_EQ(Button(400) != nullptr, c.shown);
        if (c.shown) {
            EXPECT_STREQ(Button(223)->caption.c_str(), "50%");
            EXPECT_STREQ(Button(224)->caption.c_str(), "25%");
            // Range, life, magic, invisibility, then the passenger.
            EXPECT_EQ(Button(400)->x, 560);
            EXPECT_EQ(Button(400)->y, 23 + 49);
        }
        const PANEL_TEXT_LINE* owner_line = Line(11);
        EXPECT_EQ(owner_line != nullptr, c.owner != 0);
        if (owner_line) {
            EXPECT_STREQ(owner_line->text.c_str(), "Kaan");
            EXPECT_EQ(owner_line->colour, 0x00FF00);
            EXPECT_EQ(owner_line->x, 100);
        }
        // The table holds bare pointers to this round's units, so it is emptied before the next
        // round and the next test.
        CARRIED_OBJECTS = CARRIED_OBJECT_TABLE{};
    }
    PLAYERS[1].allied[0] = 0;
}

// The icon's tint uses the same bounds as health. With a production time of 200 one percent is two
// counts: 58 gives 29% and the low tint, 60 gives 30% and the middle one, 140 gives 70% and none.
TEST_F(ObjectPanelTest, ProductionIconTintFollowsProgress) {
    types_.types[kUnit].productionTime = 200;
    // The expected tints are 5-6-5 values, so the screen depth has to be 16 here.
    GetRasterState().bits_per_pixel = 16;
    struct CASE {
        int32_t counter;
        const char* caption;
        int32_t tint;
    } cases[] = {{58, "29%", 0xA000}, {60, "30%", 0xA500}, {138, "69%", 0xA500}, {140, "70%", -1}};
    for (const CASE& c : cases) {
        ClearSelection(selection_);
        GAME_OBJECT& barracks = Add(kBuilding, 6, 6, kBlue);
        barracks.command.code = 1;
        barracks.command.type_index = kUnit;
        // For a production command this field holds the progress counter, not a position.
        barracks.command.x = c.counter;
        AddToSelection(selection_, barracks);
        Build();
        SCOPED_TRACE(c.caption);
        // The icon shares its id with the ordinary cancel button, so Button() could return the
        // wrong one. Its x of 227 tells them apart.
        const PANEL_BUTTON* icon = nullptr;
        for (int i = 0; i < window_->buttonCount; ++i)
            if (window_->buttons[i].id == kPanelCancelId && window_->buttons[i].x == 227) icon = &window_->buttons[i];
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->sprite, kUnitPortrait);
        EXPECT_EQ(icon->tint, c.tint);
        EXPECT_STREQ(icon->caption.c_str(), c.caption);
        EXPECT_EQ(icon->captionColour, 0xFFFFFF);
    }
}

TEST_F(ObjectPanelTest, TreeWithoutWoodEmptiesTheSelection) {
    map_->Cell(3, 4).object_sprite = kTree;
    // The top bit of the amount is a flag and not part of the quantity, so the line has to read
    // 75.
    map_->Cell(3, 4).amount = 0x8000 | 75;
    selection_.kind = kSelectionCell;
    selection_.cellX = 3;
    selection_.cellY = 4;
    selection_.layer = 0;
    Build();
    ASSERT_NE(Button(200), nullptr);
    EXPECT_EQ(Button(200)->sprite, 320);
    ASSERT_NE(Line(-4), nullptr);
    EXPECT_STREQ(Line(-4)->text.c_str(), "75");

    // The selection still names the cell, but the tree is gone. The build itself has to notice
    // this and reset the selection, not just leave the portrait out.
    map_->Cell(3, 4).object_sprite = kNoSprite;
    Build();
    EXPECT_EQ(selection_.kind, kSelectionNone);
    EXPECT_EQ(Button(200), nullptr);
}

TEST_F(ObjectPanelTest, HiddenCarriedAndFreedObjectsLeaveTheSelection) {
    GAME_OBJECT& hidden = Add(kUnit, 2, 2, kRed);
    GAME_OBJECT& kept = Add(kUnit, 2, 3, kRed);
    GAME_OBJECT& carried = Add(kUnit, 2, 4, kRed);
    GAME_OBJECT& carrier = Add(kUnit, 2, 5, kRed);
    for (GAME_OBJECT* o : {&hidden, &kept, &carried}) AddToSelection(selection_, *o);
    // All three are selected first and only then become unselectable, so it is the build that must
    // drop them. One object is left, and the panel changes to the single-object view with its life
    // button.
    hidden.hidden = 1;
    carried.parent = &carrier;
    Build();
    ASSERT_EQ(selection_.count, 1);
    EXPECT_EQ(selection_.items[0], &kept);
    EXPECT_NE(Button(220), nullptr);  // shown as a single object
    carried.parent = nullptr;

    kept.hidden = 1;
    Build();
    EXPECT_EQ(selection_.kind, kSelectionNone);
    EXPECT_EQ(Ids(200, 599), std::vector<int32_t>{});
}

// Race 2 adds button 215 and shifts the others; a remote player adds 213 and 207. The selection
// stays empty, so nothing else is in the list.
TEST_F(ObjectPanelTest, FixedButtonsByRaceAndNetwork) {
    struct CASE {
        int race;
        uint8_t remote;
        std::vector<int32_t> ids;
        int32_t menuX, diplomacyY, chatX;
    } cases[] = {
        {1, 0, {206}, 374, 0, 0},
        {2, 0, {206, 215}, 379, 0, 0},
        {1, 1, {206, 213, 207}, 374, 121, 502},
        {2, 1, {206, 215, 213, 207}, 379, 113, 522},
    };
    for (const CASE& c : cases) {
        PLAYERS[0].race = c.race;
        PLAYERS[0].isRemote = c.remote;
        Build();
        SCOPED_TRACE(std::to_string(c.race) + " " + std::to_string(c.remote));
        // Collected without Ids(), which would filter out these very buttons and lose the order
        // they were added in.
        std::vector<int32_t> ids;
        for (int i = 0; i < window_->buttonCount; ++i) ids.push_back(window_->buttons[i].id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(Button(206)->x, c.menuX);
        if (c.remote) {
            EXPECT_EQ(Button(213)->y, c.diplomacyY);
            EXPECT_EQ(Button(207)->x, c.chatX);
        }
    }
}

TEST_F(ObjectPanelTest, ProductionPagesOfABuilding) {
    auto& producer = types_.types[kBuilding];
    // Ten products at eight to a page give two pages. The id is 550 plus the index in the whole
    // list, so the second page starts at 558. Product 5 stands in column 1 of row 1, at 61, 160.
    for (int i = 0; i < 10; ++i) producer.producedList.push_back({kUnit, int16_t(i)});
    types_.types[kUnit].productionPicture = 77;
    PanelSprites.left_button = 330;
    PanelSprites.right_button = 331;
    PanelSprites.gather_button = 332;
    GAME_OBJECT& barracks = Add(kBuilding, 6, 6, kBlue);
    AddToSelection(selection_, barracks);
    Build();
    EXPECT_EQ(PanelShowsProduction, 1);
    EXPECT_EQ(PanelProductionList.count, 10);
    EXPECT_EQ(Ids(550, 599), (std::vector<int32_t>{550, 551, 552, 553, 554, 555, 556, 557}));
    EXPECT_EQ(Button(555)->x, 1 * 53 + 8);
    EXPECT_EQ(Button(555)->y, 1 * 48 + 112);
    EXPECT_EQ(Button(550)->sprite, 77);
    EXPECT_NE(Button(kPanelNextPageId), nullptr);
    EXPECT_EQ(Button(kPanelPreviousPageId), nullptr);
    EXPECT_NE(Button(kPanelRallyId), nullptr);
    EXPECT_EQ(Button(kPanelSwitchListId), nullptr);  // no command list
    EXPECT_NE(Button(kPanelCancelId), nullptr);

    // Turns the page as a click would. The build keeps it only because the remembered selection
    // matches the current one.
    PanelCommandPage = 1;
    Build();
    EXPECT_EQ(PanelCommandPage, 1);  // the same selection keeps its page
    EXPECT_EQ(Ids(550, 599), (std::vector<int32_t>{558, 559}));
    EXPECT_EQ(Button(558)->x, 8);
    EXPECT_EQ(Button(kPanelNextPageId), nullptr);
    EXPECT_NE(Button(kPanelPreviousPageId), nullptr);

    // Another selection starts on page 0; a unit shows its command list.
    ClearSelection(selection_);
    AddToSelection(selection_, Add(kUnit, 8, 8, kRed));
    Build();
    EXPECT_EQ(PanelCommandPage, 0);
    EXPECT_EQ(PanelShowsProduction, 0);

    // Nothing to order for a player that is no ally.
    ClearSelection(selection_);
    // The building can still produce, so the list flag stays 1, but an enemy's building offers no
    // product, cancel or page button.
    AddToSelection(selection_, Add(kBuilding, 12, 12, kBlue, 1));
    Build();
    EXPECT_EQ(PanelShowsProduction, 1);
    EXPECT_EQ(Ids(201, 205), std::vector<int32_t>{});
    EXPECT_EQ(Ids(500, 599), std::vector<int32_t>{});
}

// The steps share the button state kept between calls, so their order matters. A click is answered
// on release: held gives only kPanelInside, and the next call without the button gives the id
// once. A double click gives the id at once, with no held step before it.
TEST_F(ObjectPanelTest, DoubleClickCountsAsRelease) {
    CreatePanelWindows();
    PANEL_LAYOUT plain;
    LayoutPanel(PanelWindows[kMainPanelWindow], 0, 0, 640, 240, plain);
    // This test really draws the panel, so the button gets one of the fixture's own sprites in
    // place of a bare number.
    InterfaceSprites.empty_button = kRed;
    // The middle of the menu button, which stands at x 374 for race 1.
    PanelMouseX = 374 + kSpriteSize / 2;
    PanelMouseY = 31 + kSpriteSize / 2;
    struct STEP {
        bool held, doubleClick;
        int32_t answer;
    } steps[] = {{false, false, kPanelInside}, {false, true, kPanelMainMenuId}, {true, false, kPanelInside},
                 {false, false, kPanelMainMenuId}, {false, false, kPanelInside}};
    for (const STEP& s : steps) EXPECT_EQ(DrawInterfacePanel(selection_, s.held, s.doubleClick), s.answer);
    PanelMouseX = PanelMouseY = 0;
    FreePanelWindows();
}

}  // namespace
}  // namespace kl::test
