/*
 * Checks which buttons a single object or a whole selection offers, and which bars are drawn above
 * an object. FillCommandButtons works for one object and adds to the list it is handed, starting
 * from that list's count. BuildSelectionButtons starts a fresh list on each call, so tests reuse
 * list_ without clearing it. A test sets up types first, then makes objects of them, runs one of
 * the two functions and compares the command or value column. The last two tests call
 * DrawObjectBars directly and need neither a list nor a selection.
 */
#include "sim/command_buttons.h"

#include <string>
#include <vector>

#include "sim/selection.h"
#include "tests/sim/ability_fixture.h"

namespace {

// The selection holds objects that the base fixture makes. The derived destructor runs before the
// base one, so the selection is emptied while those objects still exist.
class CommandButtons : public kl::test::AbilityFixture {
protected:
    ~CommandButtons() override { ClearSelection(selection_); }

    static std::vector<int> Commands(const COMMAND_BUTTON_LIST& list) {
        std::vector<int> out;
        for (int i = 0; i < list.count; ++i) out.push_back(list.buttons[i].command);
        return out;
    }
    static std::vector<int> Values(const COMMAND_BUTTON_LIST& list) {
        std::vector<int> out;
        for (int i = 0; i < list.count; ++i) out.push_back(list.buttons[i].value);
        return out;
    }
    // Replaces the selection instead of extending it. The order of the arguments matters, because
    // the first object decides the button order and serves as the source when no primary is given.
    void Select(std::initializer_list<GAME_OBJECT*> objects) {
        ClearSelection(selection_);
        for (GAME_OBJECT* o : objects) AddToSelection(selection_, *o);
    }

    SELECTION selection_;
    COMMAND_BUTTON_LIST list_;
};

TEST_F(CommandButtons, ResearchLeavesTheProductionButtonsOnceQueued) {
    Type(10).kind = kObjectResearch;
    Type(11).kind = kObjectUnit;
    Type(11).productionPicture = 77;
    Type(1).producedList = {{10, 0}, {11, 1}};
    GAME_OBJECT& building = Make(1);
    struct CASE {
        uint8_t state;
        std::vector<int> keys;
    };
    // Type 10 is the research and type 11 the unit. State 0 shows both, while states 1 and 2 both
    // hide the research and leave {11}.
    const CASE cases[] = {{0, {10, 11}}, {1, {11}}, {2, {11}}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(int(c.state));
        PLAYERS[0].research[10] = c.state;
        // Filling goes on from the current count, so without this reset the buttons of the case
        // before would stay in the list.
        list_.count = 0;
        FillCommandButtons(kButtonsProduction, list_, building, 0, 0, false, -1, false);
        EXPECT_EQ(Values(list_), c.keys);
    }
    // After the last case the unit's button has moved up to index 0, so its picture is found
    // there.
    EXPECT_EQ(list_.buttons[0].picture, 77);
}

TEST_F(CommandButtons, ProductionButtonCountsTheQueuedOrders) {
    Type(11).kind = kObjectUnit;
    Type(12).kind = kObjectBuilding;
    Type(1).producedList = {{11, 0}, {12, 1}};
    GAME_OBJECT& building = Make(1);
    // Two orders for type 11 and one for type 12, interleaved so that the count cannot depend on
    // equal orders being neighbours.
    for (int type : {11, 12, 11}) {
        QUEUED_COMMAND c;
        c.code = 1;
        c.type_index = static_cast<uint16_t>(type);
        building.queue[building.queueCount++] = c;
    }
    // This entry names type 11 but has code 2, not the production code 1, so it must not raise the
    // count of type 11 to 3.
    QUEUED_COMMAND move;
    move.code = 2;
    move.type_index = 11;
    building.queue[building.queueCount++] = move;
    FillCommandButtons(kButtonsProduction, list_, building, 0, 0, false, -1, false);
    // On a production button the command field carries the number of queued orders, not a command
    // code: 2 for type 11 and 1 for type 12.
    EXPECT_EQ(Commands(list_), (std::vector<int>{2, 1}));
    EXPECT_EQ(list_.buttons[0].text, kShortTypeText);
    EXPECT_EQ(list_.buttons[1].text, kLongTypeText);  // buildings take the long name
}

// A command stays when every selected object has it, in the order of the first object. Attack,
// code 4, is the exception: one object that has it is enough. With all three selected, 2 is
// common, 21 falls out because the third object lacks it, and 4 stays through the soldier, which
// gives {2, 4}.
TEST_F(CommandButtons, MixedSelectionShowsCommonCommandsPlusAttack) {
    Give(1, {2, 4, 21});
    Give(2, {2, 7, 21});
    Give(3, {2, 7});
    GAME_OBJECT& soldier = Make(1);
    GAME_OBJECT& worker = Make(2);
    GAME_OBJECT& other = Make(3);
    struct CASE {
        std::vector<GAME_OBJECT*> selected;
        std::vector<int> commands;
        uint8_t attack;
    };
    const CASE cases[] = {
        {{&soldier, &worker}, {2, 4, 21}, 1},
        {{&worker, &soldier}, {2, 21, 4}, 1},  // attack joins from the second object
        {{&worker, &other}, {2, 7}, 0},
        {{&soldier, &worker, &other}, {2, 4}, 1},
        {{&soldier}, {2, 4, 21}, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.selected.size());
        ClearSelection(selection_);
        for (GAME_OBJECT* o : c.selected) AddToSelection(selection_, *o);
        BuildSelectionButtons(list_, selection_, kButtonsCommon, 0, nullptr);
        EXPECT_EQ(Commands(list_), c.commands);
        EXPECT_EQ(list_.hasAttack, c.attack);
    }
}

TEST_F(CommandButtons, UnloadOnlyWhenAllSelectedShareTheType) {
    Give(1, {2, 31});
    GAME_OBJECT& a = Make(1);
    GAME_OBJECT& b = Make(1);
    GAME_OBJECT& c = Make(2);
    Give(2, {2});
    // Both objects carry something, so the unload command has a load to act on in each of them.
    a.carriedLoad = b.carriedLoad = 1;
    Select({&a, &b});
    BuildSelectionButtons(list_, selection_, kButtonsCommon, 0, nullptr);
    EXPECT_EQ(Commands(list_), (std::vector<int>{2, 31}));
    EXPECT_EQ(list_.hasUnload, 1);
    EXPECT_EQ(list_.buttons[1].affordable, 100);
    // Type 2 has no command 31, so 2 is all that is left in common. The same list is used again,
    // so hasUnload must also fall back from 1 to 0.
    Select({&a, &c});
    BuildSelectionButtons(list_, selection_, kButtonsCommon, 0, nullptr);
    EXPECT_EQ(Commands(list_), (std::vector<int>{2}));
    EXPECT_EQ(list_.hasUnload, 0);
}

TEST_F(CommandButtons, PrimaryComesFirstAndIsNotRepeated) {
    Give(1, {2, 4});
    Give(2, {7});
    Type(3).kind = kObjectUnit;
    Type(2).producedList = {{3, 0}};
    GAME_OBJECT& soldier = Make(1);
    GAME_OBJECT& barracks = Make(2);
    Select({&soldier, &barracks});
    // The barracks was selected second, but as the primary object it is moved to the front.
    BuildSelectionButtons(list_, selection_, kButtonsByTarget, kAnyTarget, &barracks);
    // The producer's own production button, then the ability buttons of the others.
    ASSERT_EQ(list_.count, 2 + 1);
    EXPECT_EQ(list_.buttons[0].value, 3);
    EXPECT_EQ(Commands(list_)[1], 2);
    BuildSelectionButtons(list_, selection_, kButtonsProduction, 0, nullptr);
    EXPECT_EQ(list_.count, 0);  // the first object produces nothing
    BuildSelectionButtons(list_, selection_, kButtonsNone, 0, nullptr);
    EXPECT_EQ(list_.count, 0);
    ClearSelection(selection_);
    // Passing a primary object does not stand in for a selection: with the selection empty the
    // list stays empty.
    BuildSelectionButtons(list_, selection_, kButtonsCommon, 0, &soldier);
    EXPECT_EQ(list_.count, 0);  // nothing without a selection
}

TEST_F(CommandButtons, AbilityButtonTakesTheBetterAffordability) {
    // Command 7 appears twice at different prices. Both items fold into one button at the place of
    // the first, so the order is 7, 2, 8.
    Type(1).commands = {Item(7, {1500}), Item(2), Item(7, {1250}), Item(8, {4000})};
    GAME_OBJECT& unit = Make(1);
    FillCommandButtons(kButtonsAbilities, list_, unit, 0, 0, false, -1, false);
    ASSERT_EQ(Commands(list_), (std::vector<int>{7, 2, 8}));
    // 1000 of 1500 wood is 66 %, of 1250 it is 80 %: the one button shows the better.
    EXPECT_EQ(list_.buttons[0].affordable, 80);
    EXPECT_EQ(list_.buttons[0].text, 0);  // the first item's text
    EXPECT_EQ(list_.buttons[0].value, 1);
    EXPECT_EQ(list_.buttons[1].affordable, 100);
    // 1000 wood in stock against a price of 4000 is 25 %. Command 2 has no price and counts as 100
    // %.
    EXPECT_EQ(list_.buttons[2].affordable, 25);
}

TEST_F(CommandButtons, TargetMaskFiltersAbilityButtons) {
    Give(1, {2, 3, 4});
    CommandInfoTable[2].target_mask = 128;
    CommandInfoTable[3].target_mask = 0;
    CommandInfoTable[4].target_mask = 32;
    GAME_OBJECT& unit = Make(1);
    // The wanted mask is 33. One shared bit is enough: 32 & 33 is not zero, so 4 passes, while 128
    // & 33 and 0 & 33 are both zero and drop 2 and 3.
    FillCommandButtons(kButtonsByTarget, list_, unit, 32 | 1, 0, false, -1, false);
    EXPECT_EQ(Commands(list_), (std::vector<int>{4}));
}

TEST_F(CommandButtons, NeverMoreThanThirtyButtons) {
    // Forty items are more than the list can hold. Each gets a mask bit, since a zero mask matched
    // nothing in the target test above.
    for (int code = 0; code < 40; ++code) {
        Type(1).commands.push_back(Item(static_cast<uint8_t>(code)));
        CommandInfoTable[code].target_mask = 1;
    }
    for (int16_t t = 20; t < 60; ++t) {
        Type(t).kind = kObjectUnit;
        Type(2).producedList.emplace_back(t, static_cast<int16_t>(t - 20));
    }
    GAME_OBJECT& unit = Make(1);
    GAME_OBJECT& producer = Make(2);
    for (int mode : {int{kButtonsAbilities}, int{kButtonsByTarget}, int{kButtonsProduction}, 7}) {
        SCOPED_TRACE(mode);
        COMMAND_BUTTON_LIST list;
        list.buttons[kMaxCommandButtons - 1].picture = 0xBEEF;
        // The unit has the ability items and the producer the produced types, so each mode gets an
        // object with more entries than fit. Mode 7 goes to the producer and must fill the list as
        // well.
        GAME_OBJECT& o = mode == kButtonsAbilities || mode == kButtonsByTarget ? unit : producer;
        FillCommandButtons(mode, list, o, kAnyTarget, 0, true, -1, false);
        EXPECT_EQ(list.count, kMaxCommandButtons);
        FillCommandButtons(mode, list, o, kAnyTarget, 0, true, -1, false);  // already full
        EXPECT_EQ(list.count, kMaxCommandButtons);
        list.count = 500;  // a count out of range is held inside the list
        FillCommandButtons(mode, list, o, kAnyTarget, 0, true, -1, false);
        EXPECT_EQ(list.count, kMaxCommandButtons);
    }
}

TEST_F(CommandButtons, HealthBarColours) {
    struct CASE {
        uint16_t hp, max;
        int32_t colour;
    };
    // The cases sit on both sides of each limit: below 30 % is low, 30 to 69 % is middle, and 70 %
    // or more is high. 2 of 7 is about 28 %, so low. 300 of 200 would be 150 %, but the percentage
    // is held at 100.
    const CASE cases[] = {{69, 100, kBarMiddle}, {70, 100, kBarHigh}, {29, 100, kBarLow},  {30, 100, kBarMiddle},
                          {100, 100, kBarHigh},  {0, 100, kBarLow},   {7, 10, kBarHigh},   {2, 7, kBarLow},
                          {300, 200, kBarHigh}};
    Type(1).barSegments = 20;
    Type(1).barOffsetX = -10;
    Type(1).barOffsetY = -30;
    GAME_OBJECT& unit = Make(1, 1);
    unit.screenX = 100;
    unit.screenY = 200;
    for (const CASE& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hp << "/" << c.max);
        unit.hitPoints = c.hp;
        unit.maxHitPoints = c.max;
        const OBJECT_BARS bars = DrawObjectBars(unit);
        ASSERT_EQ(bars.count, 1);
        EXPECT_EQ(bars.bars[0].colour, c.colour);
        EXPECT_LE(bars.bars[0].percent, 100);
        // The type's offsets are added to the screen position: 100 - 10 = 90 and 200 - 30 = 170.
        // The width is the 20 bar segments.
        EXPECT_EQ(std::make_tuple(bars.bars[0].x, bars.bars[0].y, bars.bars[0].width), std::make_tuple(90, 170, 20));
    }
    // With a maximum of 0 there is no percentage to work out, so no bar is drawn. Zero hit points
    // out of 100, in contrast, still gave a bar.
    unit.maxHitPoints = 0;
    EXPECT_EQ(DrawObjectBars(unit).count, 0);
}

TEST_F(CommandButtons, MagicAndInvisibilityBarsForTheLocalPlayerOnly) {
    Type(1).maxMagic.Fill(200);
    Type(1).maxInvisibility.Fill(40);
    Type(1).moveClass = 8;
    GAME_OBJECT& mine = Make(1, 0);
    GAME_OBJECT& theirs = Make(1, 1);
    for (GAME_OBJECT* o : {&mine, &theirs}) {
        o->hitPoints = o->maxHitPoints = 10;
        // 50 of 200 magic and 10 of 40 invisibility both come to 25 %.
        o->magic = 50;
        o->invisibility = 10;
    }
    OBJECT_BARS bars = DrawObjectBars(mine);
    ASSERT_EQ(bars.count, 3);
    EXPECT_EQ(bars.air, 1);
    EXPECT_EQ(std::make_tuple(bars.bars[1].colour, bars.bars[1].percent, bars.bars[1].y - bars.bars[0].y),
              std::make_tuple(int32_t{kBarMagic}, 25, kBarSpacing));
    EXPECT_EQ(std::make_tuple(bars.bars[2].colour, bars.bars[2].percent, bars.bars[2].y - bars.bars[1].y),
              std::make_tuple(int32_t{kBarInvisibility}, 25, kBarSpacing));
    // The other player's object has the same values but shows its health bar alone.
    EXPECT_EQ(DrawObjectBars(theirs).count, 1);
    mine.magic = 0;  // the invisibility bar moves up to where the magic bar was
    bars = DrawObjectBars(mine);
    ASSERT_EQ(bars.count, 2);
    EXPECT_EQ(bars.bars[1].colour, kBarInvisibility);
    EXPECT_EQ(bars.bars[1].y - bars.bars[0].y, kBarSpacing);
}

}  // namespace
