#include "view/mouse_cursors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_tables.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "tests/engine/sprite/sprite_archive_fixture.h"
#include "tests/engine/sprite/sprite_draw_fixture.h"
#include "tests/sim/search_fixture.h"

namespace {

using kl::test::kFlyer;
using kl::test::kGatherer;
using kl::test::kStore;
using kl::test::SearchMap;

constexpr int kNoMode = 8;

// Player 0 is local, player 2 its ally, player 1 an enemy. The local gatherer (wood and weapons)
// is selected; around it an enemy, a neutral and an own damaged building, an allied wounded unit,
// an enemy flyer and unit, a tree and a stone.
class CursorChoice : public SearchMap {
protected:
    CursorChoice() {
        saved_local_ = LOCAL_PLAYER;
        LOCAL_PLAYER = 0;
        InitCommandInfoTable(nullptr);
        for (PLAYER_STATE& p : PLAYERS) p.allied.fill(0);
        for (int p = 0; p < 3; ++p) PLAYERS[p].allied[static_cast<size_t>(p)] = 1;
        PLAYERS[2].allied[0] = PLAYERS[0].allied[2] = 1;
        Ability(kGatherer, 9);  // wood
        Ability(kGatherer, 0);  // weapons
        for (OBJECT_TYPE& t : types_.types) t.maxLife.Fill(10);
        gatherer_ = Unit(kGatherer, 0, 2, 2);
        enemy_building_ = Unit(kStore, 1, 5, 2);
        neutral_building_ = Unit(kStore, kNeutralOwner, 8, 2);
        own_building_ = Unit(kStore, 0, 12, 2, 5);
        ally_ = Unit(kGatherer, 2, 2, 6, 5);
        enemy_flyer_ = Unit(kFlyer, 1, 6, 6);
        enemy_ = Unit(kGatherer, 1, 9, 6);
        Landscape(kl::test::kTreeSprite, 2, 10);
        Landscape(kl::test::kStoneSprite, 4, 10);
        Select({gatherer_});
    }
    ~CursorChoice() override {
        ClearSelection(PlayerSelection(0));
        LOCAL_PLAYER = saved_local_;
    }

    void Ability(int type, int record) {
        types_.types[static_cast<size_t>(type)].effects[record] = std::make_unique<EFFECT_RECORD>();
        types_.types[static_cast<size_t>(type)].effects[record]->counts[0] = 1;
    }
    GAME_OBJECT* Unit(uint16_t type, uint8_t owner, int16_t x, int16_t y, uint16_t hp = 10) {
        GAME_OBJECT* o = Add(type, owner, x, y);
        o->hitPoints = hp;
        o->maxHitPoints = 10;
        return o;
    }
    void Select(std::initializer_list<GAME_OBJECT*> objects) {
        ClearSelection(PlayerSelection(0));
        for (GAME_OBJECT* o : objects) AddToSelection(PlayerSelection(0), *o);
    }
    static CURSOR_INPUTS Over(int32_t mode, int32_t kind, GAME_OBJECT* object = nullptr, int32_t x = 0, int32_t y = 0) {
        CURSOR_INPUTS in;
        in.mouseMode = mode;
        in.targetKind = kind;
        in.targetObject = object;
        in.targetX = object ? object->cellX : x;
        in.targetY = object ? object->cellY : y;
        return in;
    }
    static CURSOR_INPUTS OnMinimap(int32_t mode) {
        CURSOR_INPUTS in = Over(mode, 5);
        in.minimapCell = true;
        return in;
    }

    int32_t saved_local_ = 0;
    GAME_OBJECT *gatherer_, *enemy_building_, *neutral_building_, *own_building_, *ally_, *enemy_flyer_, *enemy_;
};

TEST_F(CursorChoice, TableOfModesAndTargets) {
    CURSOR_INPUTS image = Over(0, 0);
    image.imageCursor = true;
    const struct {
        const char* what;
        CURSOR_INPUTS in;
        int32_t id;
    } cases[] = {
        {"band over the interface", Over(5, 5), 28},
        {"band over the view", Over(5, 0), 28},
        {"minimap drag", Over(6, 0), 27},
        {"minimap move", Over(7, 2, enemy_), 27},
        {"interface", Over(0, 5), 27},
        {"kind 4", Over(0, 4), 27},
        {"pop-up over the view", Over(3, 2, enemy_), 0},
        {"menu over a minimap cell", OnMinimap(4), 27},
        {"menu over the view", Over(4, 0), 0},
        {"placing", Over(1, 0), 10},
        {"placing over a minimap", OnMinimap(1), 27},
        {"unknown mode", Over(kNoMode, 0), kNoCursor},
        {"image cursor", image, kNoCursor},
        {"ground", Over(0, 0, nullptr, 3, 3), 1},
        {"tree, can fell", Over(0, 1, nullptr, 2, 10), 2},
        {"stone, cannot quarry", Over(0, 1, nullptr, 5, 11), 1},
        {"enemy building", Over(0, 2, enemy_building_), 32},
        {"neutral building", Over(0, 2, neutral_building_), 8},
        {"own damaged building, no repairer", Over(0, 2, own_building_), 9},
        {"allied wounded unit, no healer", Over(0, 2, ally_), 8},
        {"own unit", Over(0, 2, gatherer_), 9},
        {"enemy flyer", Over(0, 2, enemy_flyer_), 32},
        {"enemy unit", Over(0, 2, enemy_), 32},
        {"minimap, armed", OnMinimap(0), 13},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseCursor(c.in), c.id) << c.what;
}

TEST_F(CursorChoice, WhoIsSelectedDecidesTheIdleCursor) {
    const struct {
        GAME_OBJECT* selected;  // none: nothing selected
        CURSOR_INPUTS in;
        int32_t id;
    } cases[] = {
        {nullptr, Over(0, 2, enemy_), 0},
        {enemy_, Over(0, 2, gatherer_), 6},
        {ally_, Over(0, 0), 8},
        {own_building_, OnMinimap(0), 0},  // unarmed: no destroy cursor on the minimap
        {own_building_, Over(0, 2, enemy_flyer_), 6},
        {own_building_, Over(0, 2, enemy_building_), 6},
        {own_building_, Over(0, 1, nullptr, 2, 10), 1},
    };
    for (const auto& c : cases) {
        ClearSelection(PlayerSelection(0));
        if (c.selected) AddToSelection(PlayerSelection(0), *c.selected);
        EXPECT_EQ(ChooseCursor(c.in), c.id) << (c.selected ? c.selected->cellX : -1);
    }
}

TEST_F(CursorChoice, TeleportsCarriersAndRepairers) {
    OBJECT_TYPE& store = types_.types[kStore];
    store.markC5 = 1;  // linked in pairs: a teleport
    EXPECT_EQ(ChooseCursor(Over(0, 2, own_building_)), 18);  // linked to itself
    GAME_OBJECT* exit = Unit(kStore, 0, 16, 16);
    own_building_->partner = exit;
    for (uint8_t layer : {0, 3, 7}) {
        exit->layer = layer;
        EXPECT_EQ(ChooseCursor(Over(0, 2, own_building_)), 19 + layer);  // 26: "Teleport8Cur"
    }
    EXPECT_STREQ(CursorFamilyNames[26], "Teleport8Cur");
    store.markC5 = 0;

    store.optB6.Fill(4);
    store.optB6.base = 4;  // the neutral side's copy
    store.unitNames.indexes = {kGatherer};
    EXPECT_EQ(ChooseCursor(Over(0, 2, own_building_)), 14);
    EXPECT_EQ(ChooseCursor(Over(0, 2, neutral_building_)), 14);  // a neutral carrier takes them too
    store.unitNames.indexes.clear();
    Ability(kGatherer, 3);  // repairs
    EXPECT_EQ(ChooseCursor(Over(0, 2, own_building_)), 11);
    EXPECT_EQ(ChooseCursor(Over(0, 2, neutral_building_)), 8);  // not damaged
}

TEST_F(CursorChoice, CommandTargetingTakesTheDescriptorsCursorUnlessTheTargetFits) {
    auto targeting = [](int32_t command, int32_t kind, GAME_OBJECT* object, uint32_t flags, int x = 0, int y = 0) {
        CURSOR_INPUTS in = Over(2, kind, object, x, y);
        in.pendingCommand = command;
        in.targetFlags = flags;
        return in;
    };
    const struct {
        CURSOR_INPUTS in;
        int32_t id;
    } cases[] = {
        {targeting(8, 1, nullptr, 2, 2, 10), 2},     // gathering over a tree
        {targeting(8, 1, nullptr, 4, 4, 10), 3},     // over a stone
        {targeting(8, 1, nullptr, 1, 2, 10), 30},    // flags outside the mask: the descriptor's
        {targeting(4, 2, enemy_, 128), 32},          // attack on an enemy
        {targeting(4, 2, ally_, 32), 33},            // on an ally
        {targeting(4, 2, enemy_, 0), 13},
        {targeting(4, 0, nullptr, 1), 13},           // a cell keeps the descriptor's cursor
        {targeting(7, 2, own_building_, 0x240), 33}, // a fitting object shows its side, not the repair
        {targeting(99, 0, nullptr, 1), 0},           // no such command
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseCursor(c.in), c.id) << c.in.pendingCommand << " " << c.in.targetKind;
    // Without a gatherer in the selection the resource cursors are not offered.
    Select({own_building_});
    EXPECT_EQ(ChooseCursor(targeting(8, 1, nullptr, 2, 2, 10)), 30);
}

class CursorAnimation : public ::testing::Test {
protected:
    CursorAnimation() {
        CURSOR_TABLE[0] = SPRITE_FAMILY{10, 4};
        CURSOR_TABLE[1] = SPRITE_FAMILY{20, 2};
        CURSOR_TABLE[2] = SPRITE_FAMILY{0, 0};
        CURSOR_STEP = 0;
        CURSOR_STEP_TIME = 1000;
    }
    ~CursorAnimation() override {
        for (SPRITE_FAMILY& f : CURSOR_TABLE) f = SPRITE_FAMILY{};
        CURSOR_STEP = 0;
        CURSOR_STEP_TIME = 0;
    }
};

TEST_F(CursorAnimation, OneStepAfterMoreThan100msHoweverLongThePause) {
    const struct {
        int32_t id;
        uint32_t now;
        int32_t sprite;
    } frames[] = {
        {0, 1000, 13},    {0, 1100, 13},  // 100 ms is not more than 100
        {0, 1101, 12},    {0, 90000, 11},  // a long pause: one frame
        {0, 90050, 11},   {0, 89000, 10},  // the clock ran back more than 100 ms
        {0, 89200, 13},   // past the first sprite: from the last again
        {1, 89300, 21},   {1, 89400, 20}, {1, 89600, 21},
        {0, 89701, 12},   // the counter runs on across cursors
        {2, 89800, -1},   // an empty family draws nothing
    };
    for (const auto& f : frames) EXPECT_EQ(StepCursorAnimation(f.id, f.now), f.sprite) << f.now;
    // A new cursor with fewer frames starts at its first frame.
    CURSOR_STEP = 3;
    CURSOR_STEP_TIME = 89800;
    EXPECT_EQ(StepCursorAnimation(1, 89800), 21);
    EXPECT_EQ(CURSOR_STEP, 0);
}

TEST(CursorFamilies, ThePrefixesAreTriedInOrderAndMissingFamiliesShowTheDefault) {
    kl::TestFolder folder("cursor_families");
    const std::vector<std::string> names = {
        "1_DefaultCur0", "1_DefaultCur1", "1_DefaultCur2",  // 0-2
        "2_GoCur0",      "2_GoCur1",                        // 3-4: found behind the second prefix
        "3_GoCur9",                                         // 5: never reached
        "3_MenuCur",                                        // 6
        "1_SborCur",                                        // 7
        "3_TargetResourseCur",                              // 8
    };
    ASSERT_TRUE(kl::test::NamedSprites(names).WriteFile(folder.Path() + "cursors.gia"));
    auto manager = kl::test::StartManager(folder.Path(), folder.Path(), false);
    LoadCursorFamilies(*manager);
    const struct {
        int id;
        int32_t first, count;
    } expected[] = {
        {0, 0, 3}, {17, 3, 2}, {27, 6, 1}, {16, 7, 1}, {29, 7, 1}, {37, 7, 1}, {34, 8, 1},
        {1, 0, 3},  {26, 0, 3},  // missing: the default's run
    };
    for (const auto& e : expected) {
        EXPECT_EQ(CURSOR_TABLE[e.id].first, e.first) << CursorFamilyNames[e.id];
        EXPECT_EQ(CURSOR_TABLE[e.id].count, e.count) << CursorFamilyNames[e.id];
    }
    for (SPRITE_FAMILY& f : CURSOR_TABLE) f = SPRITE_FAMILY{};
}

class CursorDrawing : public kl::sprite_test::SpriteDrawFixture {};

TEST_F(CursorDrawing, TheCursorIsDrawnAtTheMouseOverTheWholeScreen) {
    ASSERT_TRUE(manager_->InitScreenSurfaces());
    Fill(*manager_->frame_surface, 0x1234);
    manager_->SetClipWindow(50, 50, 20, 20);  // the view window, which the cursor is not cut to
    manager_->SaveClipWindow();
    CURSOR_TABLE[0] = SPRITE_FAMILY{kl::sprite_test::kRing, 1};
    ClearSelection(PlayerSelection(LOCAL_PLAYER));
    DrawMouseCursor(CURSOR_INPUTS{}, 10, 12);  // idle, nothing selected: the default cursor
    // The ring's anchor (3, 5) with its lift 2 is the hot spot.
    EXPECT_EQ(PixelOf(*manager_->frame_surface, 10 - 3 + 1, 12 - 7), Expected(kl::sprite_test::kRing, 1, 0));
    EXPECT_EQ(PixelOf(*manager_->frame_surface, 10 - 3 + 3, 12 - 7 + 3), 0x1234);  // the hole
    EXPECT_EQ(std::make_tuple(manager_->clip_x, manager_->clip_y, manager_->clip_width, manager_->clip_height),
              std::make_tuple(50, 50, 20, 20));
    EXPECT_FALSE(manager_->frame_surface_locked);
    CURSOR_INPUTS band;
    band.mouseMode = 5;
    Fill(*manager_->frame_surface, 0x1234);
    DrawMouseCursor(band, 10, 12);  // id 28 has no family here: nothing
    EXPECT_EQ(PixelOf(*manager_->frame_surface, 10 - 3 + 1, 12 - 7), 0x1234);
    CURSOR_TABLE[0] = SPRITE_FAMILY{};
    manager_->FreeSurfaces();
}

}  // namespace
