/*
 * Runs the ability rules against a small type database and checks which commands an object may
 * use, what they cost and which types a player may have. Each test fills in just the type and
 * player fields it needs, makes objects from those types and compares the answers, mostly through
 * a table of cases. Rows that vary state write it again before asking, so no row leans on what the
 * previous one left in those fields. In the players' research tables 1 means under way and 2 means
 * owned.
 */
#include "sim/abilities.h"

#include "sim/command_queue.h"
#include "tests/sim/ability_fixture.h"

namespace {

using Abilities = kl::test::AbilityFixture;

TEST_F(Abilities, ItemThatCostsNothingNeedsNoCostCheck) {
    // Order matters here, because FindAbilityItem answers with the position in this list: code 7
    // gives 1 and code 42 gives 4. The costs are measured against the fixture's player, who has
    // 1000 wood and no housing, so 5 wood passes while 5000 is refused.
    Type(1).commands = {Item(2), Item(7, {5, 0, 0, 0, 0, 0, 0}), Item(12, {0, 0, 0, 0, 0, 0, 1}),
                        Item(9, {5000}), Item(42, {0, 0, 0, 0, 1})};
    GAME_OBJECT& unit = Make(1);
    struct CASE {
        int32_t code;
        int32_t found, answer;
        uint8_t item;
    };
    // A free item and a missing one get the same answers: codes 2 and 4 both give -1 and
    // kAbilityNoCostItem, though only code 2 is in the list. The item index is reported just for
    // the affordable case; the others give 255.
    const CASE cases[] = {
        {2, -1, kAbilityNoCostItem, 255},   // free: usable without a check
        {7, 1, kAbilityAffordable, 1},      // costs wood
        {12, 2, kAbilityTooExpensive, 255}, // population, and no room for it
        {9, 3, kAbilityTooExpensive, 255},  // more wood than the player has
        {42, 4, kAbilityTooExpensive, 255}, // magic the unit does not hold
        {4, -1, kAbilityNoCostItem, 255},   // the type has no such item
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FindAbilityItem(unit, c.code), c.found);
        // Starts at 0, which is a valid index, so an expected 255 proves that the check wrote the
        // value itself.
        uint8_t item = 0;
        EXPECT_EQ(CheckAbilityCost(c.code, unit, item, true), c.answer);
        EXPECT_EQ(item, c.item);
    }
}

TEST_F(Abilities, QueueAsksTheRealCostCheck) {
    ResetCommandQueueServices();
    Type(1).commands = {Item(2), Item(7, {5})};
    GAME_OBJECT& unit = Make(1);
    uint8_t item = 0;
    // A free command counts as payable but yields no index, hence true together with 255.
    EXPECT_TRUE(GetCommandQueueServices().checkAbilityCost(unit, 2, item));
    EXPECT_EQ(item, 255);
    EXPECT_TRUE(GetCommandQueueServices().checkAbilityCost(unit, 7, item));
    EXPECT_EQ(item, 1);
    // Unlike checkAbilityCost this takes a position in the list, not a command code: 1 is the item
    // with code 7, and 9 lies past the two items.
    EXPECT_TRUE(GetCommandQueueServices().checkItemCost(unit, 1));
    EXPECT_FALSE(GetCommandQueueServices().checkItemCost(unit, 9));  // no such item
}

TEST_F(Abilities, ResearchedBySideLevelAndResearch) {
    PLAYERS[0].research[5] = 1;
    PLAYERS[0].research[6] = 2;
    PLAYERS[0].research[7] = 0;
    // Just these types count as research, so a player's research state decides for them alone.
    // Type 63 is the last valid index of the table and checks its upper edge.
    Type(5).kind = Type(6).kind = Type(63).kind = kObjectResearch;
    PLAYERS[0].research[8] = 0;  // type 8 is no research: naming it asks for nothing
    struct CASE {
        uint8_t sideMask;
        uint16_t level;
        int16_t research;
        int32_t playerLevel;
        int32_t sideFlags;
        bool researched;
    };
    // An item passes when side, level and named research all allow it, and a zero mask, level 0 or
    // type -1 asks for nothing. With level 3, a player at level 2 fails and one at level 3 passes.
    const CASE cases[] = {
        {0, 0, -1, 0, 0, true},         // the item names no type
        {0, 0, 8, 0, 0, true},          // it names a type that is no research
        {1, 0, 0, 0, 0, true},          // race 1 is side bit 1
        {2, 0, 0, 0, 0, false},
        {2, 0, 0, 0, 2, true},          // the player's own side bits win over the race
        {0, 3, 0, 2, 0, false},
        {0, 3, 0, 3, 0, true},
        {0, 0, 5, 0, 0, false},         // under way is not owned
        {0, 0, 6, 0, 0, true},
        {0, 0, 63, 0, 0, false},
        {0, 0, 999, 0, 0, true},        // outside the type table: names nothing
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.sideMask) << " " << c.level << " " << c.research);
        TYPE_COMMAND item = Item(2);
        item.value4 = c.sideMask;
        item.value2 = c.level;
        item.producedType = c.research;
        PLAYERS[0].level = c.playerLevel;
        PLAYERS[0].sideFlags = c.sideFlags;
        EXPECT_EQ(IsAbilityResearched(0, Type(1), item), c.researched);
    }
    EXPECT_FALSE(IsAbilityResearched(42, Type(1), Item(2)));  // no such player
}

TEST_F(Abilities, ApplicableByStateOfTheObject) {
    Type(1).maxInvisibility.Fill(50);
    // Code 13 depends on this target: the rows ban type 3 for player 0, who owns both objects, and
    // that alone turns the answer to false.
    Type(1).mutationTarget = 3;
    GAME_OBJECT& unit = Make(1);
    GAME_OBJECT& plain = Make(2);  // no invisibility maximum
    struct CASE {
        GAME_OBJECT* object;
        uint8_t code;
        uint8_t invisibleMode, carriedLoad, banned;
        bool applicable;
    };
    // Codes 25 and 26 are opposites: the first needs invisibleMode set, the second needs it clear,
    // and both need a type with an invisibility maximum. Codes 31 and 32 need a carried load,
    // while code 2 ignores all three varied fields.
    const CASE cases[] = {
        {&unit, 25, 1, 0, 0, true},   {&unit, 25, 0, 0, 0, false}, {&unit, 26, 0, 0, 0, true},
        {&unit, 26, 1, 0, 0, false},  {&plain, 26, 0, 0, 0, false}, {&plain, 25, 1, 0, 0, false},
        {&unit, 31, 0, 0, 0, false},  {&unit, 31, 0, 2, 0, true},  {&unit, 32, 0, 1, 0, true},
        {&unit, 13, 0, 0, 0, true},   {&unit, 13, 0, 0, 1, false}, {&unit, 41, 0, 0, 1, true},  // 41 has no target
        {&unit, 2, 1, 1, 1, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.code) << " mode " << int(c.invisibleMode));
        c.object->invisibleMode = c.invisibleMode;
        c.object->carriedLoad = c.carriedLoad;
        Type(3).forbidden[0] = c.banned;
        EXPECT_EQ(IsAbilityApplicable(*c.object, Item(c.code)), c.applicable);
    }
}

TEST_F(Abilities, TransformationNeedsAnAvailableTarget) {
    Type(1).mutationTarget = 3;
    Type(1).commands = {Item(13)};
    GAME_OBJECT& unit = Make(1);
    EXPECT_TRUE(CanUseCommand(unit, 13));
    Type(3).requiredType = 4;  // not yet owned
    EXPECT_FALSE(CanUseCommand(unit, 13));
    // State 2 is what satisfies requiredType, so the same unit may transform again with nothing
    // else changed.
    PLAYERS[0].research[4] = 2;
    EXPECT_TRUE(CanUseCommand(unit, 13));
    // The type lists no item with code 41, so the command is refused even though the object's
    // state alone would not rule it out.
    EXPECT_FALSE(CanUseCommand(unit, 41));
}

TEST_F(Abilities, TypeAvailability) {
    Type(10).kind = kObjectResearch;
    Type(11).kind = kObjectUnit;
    struct CASE {
        int type;
        uint8_t side;
        int16_t required;
        uint8_t requiredState, ownState, banned;
        bool available;
    };
    // The player is of race 1, so sides 0 and 1 pass and side 2 fails. A required type must be in
    // state 2, as state 1 is not enough. Research disappears once started or owned, whereas a unit
    // type does not.
    const CASE cases[] = {
        {11, 0, -1, 0, 0, 0, true},  {11, 1, -1, 0, 0, 0, true},  {11, 2, -1, 0, 0, 0, false},
        {11, 0, 12, 1, 0, 0, false}, {11, 0, 12, 2, 0, 0, true},  {11, 0, -1, 0, 0, 1, false},
        {11, 0, -1, 0, 2, 0, true},  // a unit type stays available once the player has one
        {10, 0, -1, 0, 0, 0, true},  {10, 0, -1, 0, 1, 0, false}, {10, 0, -1, 0, 2, 0, false},
        {99, 0, -1, 0, 0, 0, false},  // no such type
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " side " << int(c.side) << " req " << c.required);
        // Type 99 is beyond the table of 64, so writing its fields would run off the vectors; that
        // row only asks the question.
        if (c.type < kTypes) {
            Type(c.type).side = c.side;
            Type(c.type).requiredType = c.required;
            Type(c.type).forbidden[0] = c.banned;
            PLAYERS[0].research[c.type] = c.ownState;
        }
        PLAYERS[0].research[12] = c.requiredState;
        EXPECT_EQ(IsTypeAvailable(c.type, 0), c.available);
    }
    // Type 11 still has the values of its last row: side 0, no required type and no ban for player
    // 0.
    EXPECT_TRUE(IsTypeAvailable(11, 8));  // the neutral side has no bans
}

TEST_F(Abilities, ResearchAvailableThroughProductionEntries) {
    Type(10).kind = kObjectResearch;
    Type(1).producedList = {{10, 0}, {11, 1}};
    GAME_OBJECT& building = Make(1);
    EXPECT_TRUE(IsResearchAvailable(building, 10));
    EXPECT_FALSE(IsResearchAvailable(building, 12));
    // Starting the research is enough to withdraw it, although the building's production list
    // still names type 10.
    PLAYERS[0].research[10] = 1;
    EXPECT_FALSE(IsResearchAvailable(building, 10));
}

}  // namespace
