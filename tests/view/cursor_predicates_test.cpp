#include "view/cursor_predicates.h"

#include <gtest/gtest.h>

#include <string>

#include "data/game_config.h"
#include "sim/object_passes.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "sim/spells.h"
#include "tests/sim/search_fixture.h"

namespace {

using kl::test::SearchMap;
using kl::test::kFlyer;
using kl::test::kGatherer;
using kl::test::kStore;

constexpr int kRepair = 0, kHeal = 1, kResource = 2, kCarrier = 3, kMagic = 4;
constexpr int kTakeMagic = 5, kAutoFight = 10, kMine = 11, kNight = 13;

// Player 0 is the local one and allied with player 2; player 1 is an enemy. Units (the
// gatherer type) are healable, the store is a repairable building, flyers take magic.
class CursorPredicateMap : public SearchMap {
protected:
    CursorPredicateMap() {
        saved_local_ = LOCAL_PLAYER;
        saved_separate_ = GAME_CONFIG.separateGraphicsThread;
        LOCAL_PLAYER = 0;
        GAME_CONFIG.separateGraphicsThread = true;  // every object counts as visible
        for (int p = 0; p < 3; ++p) PLAYERS[p].allied[static_cast<size_t>(p)] = 1;
        PLAYERS[2].allied[0] = PLAYERS[0].allied[2] = 1;
        for (OBJECT_TYPE& t : types_.types) t.costWood = 10;
        OBJECT_TYPE& flyer = types_.types[kFlyer];
        flyer.hasMagic = 1;
        flyer.maxMagic.base = 50;
        flyer.maxMagic.Fill(50);
        flyer.optB5.Fill(1);  // a magic value: it has magic to lose
    }
    ~CursorPredicateMap() override {
        ClearSelection(PlayerSelection(0));
        LOCAL_PLAYER = saved_local_;
        GAME_CONFIG.separateGraphicsThread = saved_separate_;
    }

    GAME_OBJECT* Unit(uint16_t type, uint8_t owner, int16_t x, int16_t y, uint16_t hp = 10, uint16_t max = 10) {
        GAME_OBJECT* o = Add(type, owner, x, y);
        o->hitPoints = hp;
        o->maxHitPoints = max;
        return o;
    }
    // A flying unit over the cell.
    GAME_OBJECT* Flyer(uint8_t owner, int16_t x, int16_t y, uint16_t hp = 10, uint16_t max = 10) {
        GAME_OBJECT* o = Unit(kFlyer, owner, x, y, hp, max);
        map_.Cell(x, y).air_object = static_cast<uint16_t>(NumberOfObject(o));
        return o;
    }
    bool Test(int n, int x, int y) { return CursorPredicates[n](map_.Cell(x, y)); }

    int32_t saved_local_ = 0;
    bool saved_separate_ = false;
};

TEST_F(CursorPredicateMap, TableOfCases) {
    Unit(kStore, 0, 2, 2, 5, 10);        // own damaged building
    Unit(kStore, 1, 5, 2, 5, 10)->magic = 20;  // enemy damaged building, with magic to take
    types_.types[kStore].optB5.Fill(1);
    Unit(kStore, 2, 8, 2, 10, 10);       // allied building at full health
    Unit(kGatherer, 2, 2, 6, 3, 10);     // allied wounded unit
    Unit(kGatherer, 1, 4, 6, 3, 10);     // enemy wounded unit
    Flyer(0, 6, 6, 10, 10)->magic = 20;  // own flyer short of magic
    Flyer(0, 8, 6, 10, 10)->magic = 50;  // own flyer full of magic
    Flyer(1, 10, 6)->magic = 20;         // enemy flyer with magic
    Landscape(kl::test::kTreeSprite, 2, 10, 300);
    Landscape(kl::test::kTreeSprite, 4, 10, 0);
    Landscape(kl::test::kTreeSprite, 6, 10, 0x8000);  // burning, nothing left

    struct CASE {
        int predicate, x, y;
        bool answer;
        uint8_t inAir;
    };
    const CASE cases[] = {
        {kRepair, 2, 2, true, 0},      {kRepair, 3, 3, true, 0},  // any cell of the footprint
        {kRepair, 5, 2, false, 0},     {kRepair, 8, 2, false, 0},    {kRepair, 2, 6, false, 0},
        {kRepair, 6, 6, false, 0},  // nothing on the ground: the air unit is never asked
        {kHeal, 2, 6, true, 0},        {kHeal, 4, 6, false, 0},      {kHeal, 2, 2, false, 0},
        {kResource, 2, 10, true, 0},   {kResource, 4, 10, false, 0}, {kResource, 6, 10, false, 0},
        {kResource, 2, 2, false, 0},   {kResource, 12, 12, false, 0},
        {kMagic, 6, 6, true, 1},       {kMagic, 8, 6, false, 1},     {kMagic, 10, 6, false, 1},
        {kMagic, 2, 6, false, 0},
        {kTakeMagic, 10, 6, true, 1},  {kTakeMagic, 6, 6, false, 1}, {kTakeMagic, 5, 2, false, 0},
        {kAutoFight, 4, 6, true, 0},   {kAutoFight, 2, 6, false, 0}, {kAutoFight, 5, 2, false, 0},
        {kMine, 4, 6, false, 0},       {kNight, 4, 6, false, 0},
    };
    for (const CASE& c : cases) {
        TARGET_IN_AIR = 7;
        EXPECT_EQ(Test(c.predicate, c.x, c.y), c.answer) << c.predicate << " at " << c.x << "," << c.y;
        if (TARGET_IN_AIR != 7) {
            EXPECT_EQ(TARGET_IN_AIR, c.inAir) << c.predicate << " at " << c.x << "," << c.y;
        }
    }
    // The spell itself would take the enemy store's magic, but spells never look at a building,
    // so the flag stays as it was.
    EXPECT_TRUE(Magic::CanTarget(*SpellOfCommand(42), *ObjectOfNumber(map_.Cell(5, 2).amount)));
    TARGET_IN_AIR = 7;
    EXPECT_FALSE(Test(kTakeMagic, 5, 2));
    EXPECT_EQ(TARGET_IN_AIR, 7);
}

TEST_F(CursorPredicateMap, ASelectedRepairerIsNotItsOwnTarget) {
    types_.types[kStore].commands.push_back(TYPE_COMMAND{});
    types_.types[kStore].commands.back().commandCode = 7;
    GAME_OBJECT* store = Unit(kStore, 0, 2, 2, 5, 10);
    EXPECT_TRUE(Test(kRepair, 2, 2));
    AddToSelection(PlayerSelection(0), *store);
    EXPECT_FALSE(Test(kRepair, 2, 2));
    // Selected without the command of its own, it is a target again.
    types_.types[kStore].commands.clear();
    EXPECT_TRUE(Test(kRepair, 2, 2));
}

TEST_F(CursorPredicateMap, TheGroundUnitAnswersBeforeTheAirUnit) {
    Unit(kGatherer, 0, 4, 4, 3, 10);
    Flyer(0, 4, 4, 3, 10);
    TARGET_IN_AIR = 1;
    EXPECT_TRUE(Test(kHeal, 4, 4));
    EXPECT_EQ(TARGET_IN_AIR, 0);
    // A healthy ground unit hands the question to the wounded flyer above it.
    ObjectOfNumber(map_.Cell(4, 4).amount)->hitPoints = 10;
    EXPECT_TRUE(Test(kHeal, 4, 4));
    EXPECT_EQ(TARGET_IN_AIR, 1);
}

TEST_F(CursorPredicateMap, ACarrierTakesSomeSelectedPassenger) {
    OBJECT_TYPE& carrier = types_.types[kStore];
    carrier.optB6.Fill(4);
    carrier.unitNames.indexes = {kGatherer};
    Unit(kStore, 0, 2, 2);
    Unit(kStore, 1, 6, 2);  // an enemy carrier
    GAME_OBJECT* passenger = Unit(kGatherer, 0, 10, 10);
    GAME_OBJECT* flyer = Unit(kFlyer, 0, 12, 10);
    EXPECT_FALSE(Test(kCarrier, 2, 2));  // nothing selected
    AddToSelection(PlayerSelection(0), *flyer);
    EXPECT_FALSE(Test(kCarrier, 2, 2));  // a type it does not take
    AddToSelection(PlayerSelection(0), *passenger);
    EXPECT_TRUE(Test(kCarrier, 2, 2));
    EXPECT_FALSE(Test(kCarrier, 6, 2));
    ObjectOfNumber(map_.Cell(2, 2).amount)->carriedLoad = 3;  // no room left for a size-2 passenger
    EXPECT_FALSE(Test(kCarrier, 2, 2));
}

TEST_F(CursorPredicateMap, SpellsLeaveOutUnitsTheyCannotPick) {
    GAME_OBJECT* enemy = Unit(kGatherer, 1, 4, 6);
    EXPECT_TRUE(Test(kAutoFight, 4, 6));
    enemy->invisibleMode = 1;  // camouflaged: not pickable unless the spell takes magic away
    GAME_CONFIG.separateGraphicsThread = false;
    const auto saved_visible = GetObjectPassServices().isVisibleToLocalPlayer;
    GetObjectPassServices().isVisibleToLocalPlayer = [](const GAME_OBJECT&) { return true; };
    EXPECT_FALSE(Test(kAutoFight, 4, 6));
    enemy->magic = 20;
    types_.types[kGatherer].optB5.Fill(1);
    EXPECT_TRUE(Test(kTakeMagic, 4, 6));
    GetObjectPassServices().isVisibleToLocalPlayer = [](const GAME_OBJECT&) { return false; };
    EXPECT_FALSE(Test(kTakeMagic, 4, 6));
    GetObjectPassServices().isVisibleToLocalPlayer = saved_visible;
}

}  // namespace
