/*
 * Checks the top information bar from its parts up to the whole: which stock counters a player
 * gets, how one counter is drawn, which text and colour the hovered target has, and finally the
 * bar that combines them. The code under test reads global state such as the players, the local
 * player, the game mode, the interface sprites and the font list, so the fixture saves what it
 * changes and restores it after each test. Tests that alter more, such as stocks or loaded maps,
 * put that back themselves. Glyphs one pixel wide make text length equal to pixel width, so
 * expected positions can be counted in characters.
 */
#include "view/info_bar.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/game_tables.h"
#include "data/object_type.h"
#include "engine/base/cp1251.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface16.h"
#include "engine/surface/text_draw.h"
#include "engine/text/language_texts.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/game_object.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "tests/engine/sprite/sprite_archive_fixture.h"
#include "tests/engine/surface/font_fixture.h"
#include "tests/engine/surface/surface_fixture.h"
#include "tests/map/object_sprites.h"

using kl::test::At;

namespace {

// The 15-bit form of 0x0000FF, with which the surfaces are cleared before drawing; a pixel that
// still has this value was not drawn on.
constexpr uint16_t kBlue = 0x001F;

// Players 0-2 (0 the local one, 1 its ally, 2 an enemy), the interface sprite numbers, the game
// mode and a font whose every byte is one column of full coverage, two rows high; all put back
// afterwards.
class InfoBarTest : public ::testing::Test {
protected:
    // The old values are saved before the first change, since TearDown writes all of them back.
    void SetUp() override {
        saved_sprites_ = InterfaceSprites;
        saved_local_ = LOCAL_PLAYER;
        saved_mode_ = GAME_MODE;
        saved_fonts_ = CurrentFontList;
        for (int p = 0; p < 3; ++p) {
            saved_players_[p].name = PLAYERS[p].name;
            saved_players_[p].allied = PLAYERS[p].allied;
            saved_players_[p].race = PLAYERS[p].race;
        }
        LOCAL_PLAYER = 0;
        GAME_MODE = 1;
        PLAYERS[1].allied = {};
        // The alliance is entered in player 1's own record, towards player 0. Player 2's list
        // stays empty, which makes it the enemy in the colour checks.
        PLAYERS[1].allied[0] = 1;
        PLAYERS[2].allied = {};
        // -1 means no sprite, so counters drawn with these numbers consist of text alone.
        for (int i = 0; i < 7; ++i) InterfaceSprites.resources[i] = -1;
        CurrentFontList = &fonts_;
        std::map<int, kl::test::TinyGlyph> rows;
        for (int code = 32; code < 256; ++code) rows[code] = {15, 0, 1};
        font_ = fonts_.RegisterFont(kl::test::TinyPicture(), kl::test::TinyDescription("i", 2, "0", rows));
        ASSERT_GE(font_, 0);
    }
    void TearDown() override {
        InterfaceSprites = saved_sprites_;
        LOCAL_PLAYER = saved_local_;
        GAME_MODE = saved_mode_;
        // The old list has to be back before fonts_ is destroyed with the fixture, or
        // CurrentFontList would point to a dead object.
        CurrentFontList = saved_fonts_;
        for (int p = 0; p < 3; ++p) {
            PLAYERS[p].name = saved_players_[p].name;
            PLAYERS[p].allied = saved_players_[p].allied;
            PLAYERS[p].race = saved_players_[p].race;
        }
    }
    // The pixel that DrawText makes of a colour with this font.
    uint16_t Ink(int colour) {
        GSurface16 s;
        s.Allocate(1, 1);
        DrawText("x", font_, 0, &s, 0, colour);
        return At(s, 0, 0);
    }
    // Builds a language file in memory from a fixed header and the given sections, then loads it
    // into texts and returns that same object. The file list and its buffer end with this call,
    // while callers go on using texts.
    static LANGUAGE_TEXTS& Load(LANGUAGE_TEXTS& texts, const char* language, const std::string& sections) {
        const std::string lng = "LANG_DEFAULT=RUSSIAN\r\n[LANGUAGE]\r\nNAME=RUSSIAN\r\nLABEL=ru\r\n" + sections;
        LNG_FILES files;
        files.AddFile({reinterpret_cast<const uint8_t*>(lng.data()), lng.size()});
        texts.Load(files, String(language));
        return texts;
    }

    GFontList fonts_;
    int font_ = -1;

private:
    // Just the fields that tests here change and leave to the fixture; stocks are not among them.
    struct SAVED_PLAYER {
        String name;
        std::array<uint8_t, kPlayerRecordCount> allied{};
        int32_t race = 1;
    };
    INTERFACE_SPRITES saved_sprites_;
    int32_t saved_local_ = 0;
    int32_t saved_mode_ = 0;
    GFontList* saved_fonts_ = nullptr;
    SAVED_PLAYER saved_players_[3];
};

}  // namespace

TEST_F(InfoBarTest, CountersFollowTheRaceAndThePopulationRoom) {
    // Distinct numbers from 100 to 106 let the checks tell which resource each counter took its
    // sprite from.
    for (int i = 0; i < 7; ++i) InterfaceSprites.resources[i] = 100 + i;  // wood, stone, m1, m2, ..., population
    PLAYER_STATE& p = PLAYERS[2];
    // The fixture does not restore stocks, so the eight fields changed below are copied here and
    // written back at the end.
    const PLAYER_STATE saved_stocks = [&] {
        PLAYER_STATE s;
        s.wood = p.wood, s.stone = p.stone, s.minerals = p.minerals, s.energy = p.energy;
        s.housing = p.housing, s.housed = p.housed, s.populationUsed = p.populationUsed;
        s.populationExtra = p.populationExtra;
        return s;
    }();
    p.wood = 10, p.stone = 20, p.minerals = 30, p.energy = 40;
    p.housing = 8, p.housed = 2, p.populationUsed = 9, p.populationExtra = 3;  // room 8 + 2 - 9 - 3 = -2
    struct Case {
        int race;
        std::vector<int> sprites;
        std::vector<int> values;
    };
    // Race 1 gets minerals, wood, stone and population. Race 2 gets energy as an additional
    // counter in second place.
    const Case cases[] = {
        {1, {102, 100, 101, 106}, {30, 10, 20, 9}},
        {2, {102, 103, 100, 101, 106}, {30, 40, 10, 20, 9}},
    };
    for (const Case& c : cases) {
        p.race = c.race;
        const std::vector<RESOURCE_COUNTER> counters = GetStockCounters(p, 2);
        ASSERT_EQ(counters.size(), c.sprites.size()) << c.race;
        for (size_t i = 0; i < counters.size(); ++i) {
            EXPECT_EQ(counters[i].sprite, c.sprites[i]) << c.race << " " << i;
            EXPECT_EQ(counters[i].value, c.values[i]) << c.race << " " << i;
            // Only the last counter, population, carries a maximum, here the room of -2; -1 on the
            // others means that there is none.
            EXPECT_EQ(counters[i].maximum, i + 1 < counters.size() ? -1 : -2) << c.race << " " << i;
        }
        EXPECT_EQ(counters.back().colour, kOverPopulationColour);
    }
    // Now 20 + 2 - 9 - 3 = 10. The maximum is the room still left, not the housing itself, and a
    // room that is not negative drops the warning colour.
    p.housing = 20;  // room 10: the population counter turns white
    EXPECT_EQ(GetStockCounters(p, 2).back().maximum, 10);
    EXPECT_EQ(GetStockCounters(p, 2).back().colour, 0xFFFFFF);
    p.wood = saved_stocks.wood, p.stone = saved_stocks.stone, p.minerals = saved_stocks.minerals;
    p.energy = saved_stocks.energy, p.housing = saved_stocks.housing, p.housed = saved_stocks.housed;
    p.populationUsed = saved_stocks.populationUsed, p.populationExtra = saved_stocks.populationExtra;
}

// The maximum decides both text and colour: -1 hides it, 0 or more is shown after a slash in
// white, and below -1 it is shown in the given colour. The value's own sign has no influence, as
// the -3 case shows.
TEST_F(InfoBarTest, CounterTextIsOutlinedAndColouredOnlyBelowANegativeMaximum) {
    struct Case {
        int value, maximum, colour;
        std::string text;
        int ink;
    };
    const Case cases[] = {
        {12, -1, 0xFF0000, "12", 0xFFFFFF},     // no maximum: white
        {5, 7, 0xFF0000, "5/7", 0xFFFFFF},      // a maximum of 0 or more: white
        {5, -2, 0xFF0000, "5/-2", 0xFF0000},    // over the limit: the colour
        {-3, -1, 0x00FF00, "-3", 0xFFFFFF},
    };
    for (const Case& c : cases) {
        GSurface16 s;
        s.Allocate(20, 6);
        s.Clear(0x0000FF);
        // No sprite: the text stands 3 px right of x.
        const int next = DrawResourceCounter(&s, -1, 2, 2, c.value, c.maximum, c.colour, font_);
        // One pixel per character, so the text covers x 5 to 4 + n.
        const int n = static_cast<int>(c.text.size());
        // The returned x is where the next counter may start, 5 px after the text: for "12" it is
        // 2 + 3 + 2 + 5 = 12.
        EXPECT_EQ(next, 2 + 3 + n + 5) << c.text;
        const uint16_t ink = Ink(c.ink);
        for (int x = 5; x < 5 + n; ++x) {
            EXPECT_EQ(At(s, x, 2), ink) << c.text << " " << x;
            EXPECT_EQ(At(s, x, 3), ink) << c.text << " " << x;
            EXPECT_EQ(At(s, x, 1), 0) << c.text << " " << x;  // the outline above and below
            EXPECT_EQ(At(s, x, 4), 0) << c.text << " " << x;
        }
        EXPECT_EQ(At(s, 4, 2), 0) << c.text;  // and beside
        EXPECT_EQ(At(s, 5 + n, 2), 0) << c.text;
        // The outline is one pixel wide: for "12" the text is at x 5 and 6, black at 4 and 7, and
        // the background shows again at 3 and 8.
        EXPECT_EQ(At(s, 3, 2), kBlue) << c.text;
        EXPECT_EQ(At(s, 6 + n, 2), kBlue) << c.text;
        EXPECT_EQ(At(s, 4, 0), kBlue) << c.text;  // the outline reaches one row
    }
}

TEST_F(InfoBarTest, CounterSpriteStandsBeforeItsText) {
    kl::TestFolder folder("info_bar_sprites");
    // One sprite of 3 x 2 px, which the checks below address as number 0.
    kl::test::NamedSprites({"counter"}, 1, 3, 2).WriteFile(std::filesystem::path(folder.Path()) / "icons.gia");
    auto manager = kl::test::StartManager(folder.Path(), folder.Path(), false);
    // DrawResourceCounter is given a sprite number but no manager, so the started manager has to
    // be the current one.
    ASSERT_EQ(CurrentSpriteManager, manager.get());
    ASSERT_NE(manager->GetSprite(0), nullptr);
    ASSERT_EQ(manager->GetSprite(0)->Width(), 3);
    GSurface16 s;
    s.Allocate(20, 6);
    s.Clear(0x0000FF);
    const int next = DrawResourceCounter(&s, 0, 2, 2, 7, -1, 0, font_);
    // From x 2 come the sprite's 3 px, a gap of 3, one glyph and 5 px after it, 14 in all. The
    // text therefore starts at 8.
    EXPECT_EQ(next, 2 + 3 + 3 + 1 + 5);
    for (int x = 2; x < 5; ++x) {
        // The top bit is masked off here, so only the colour bits are compared.
        EXPECT_EQ(At(s, x, 2) & 0x7FFF, 0x1000) << x;  // palette entry 1
        EXPECT_EQ(At(s, x, 3) & 0x7FFF, 0x1000) << x;
    }
    EXPECT_EQ(At(s, 8, 2), Ink(0xFFFFFF));
    EXPECT_EQ(At(s, 1, 2), kBlue);
}

// The text is the object's own name or, if that is empty, the text stored under its type's name.
// The colour depends on the owner alone: green for the local player, 0xC0C0 for an ally and red
// for an enemy.
TEST_F(InfoBarTest, ObjectsAreNamedAndColouredByTheirOwner) {
    LANGUAGE_TEXTS russian;
    Load(russian, "RUSSIAN", "[Scout]\r\nru: Scout text\r\n");
    OBJECT_TYPE scout;
    scout.name = "Scout";
    GAME_OBJECT object;
    object.type = &scout;
    struct Case {
        const char* name;
        int owner;
        int mode;
        std::string text;
        int colour;
    };
    const Case cases[] = {
        {"Amorf", 0, 1, "Amorf", 0xFF00},           // shown as stored outside campaigns
        {"Amorf", 1, 0, "Аморф"_cp.text, 0xC0C0},  // a campaign converts own names
        {"", 2, 0, "Scout text", 0xFF0000},         // no own name: the type's name text
        {"Hostage5", 2, 0, "Hostage5", 0xFF0000},
    };
    for (const Case& c : cases) {
        object.name = c.name;
        object.owner = static_cast<uint8_t>(c.owner);
        GAME_MODE = c.mode;
        ORDER_TARGET hover{&object, 3, 4, 2};
        // -1 is none of the expected colours, so a call that left the colour unset would be
        // noticed.
        int32_t colour = -1;
        EXPECT_EQ(std::string(GetHoverText(hover, colour, russian).view()), c.text) << c.name;
        EXPECT_EQ(colour, c.colour) << c.name;
        // An object that can be named leaves the target's kind as it was.
        EXPECT_EQ(hover.kind, 2);
    }
    // Kind 5 gives no text even though the target points to an object with a name: the kind is
    // looked at, not just the pointer.
    ORDER_TARGET interface_target{&object, 0, 0, 5};
    int32_t colour = 0;
    EXPECT_TRUE(GetHoverText(interface_target, colour, russian).IsEmpty());
}

TEST_F(InfoBarTest, LandscapeObjectsAreNamedByTheirClass) {
    // Five sprites with one class value each, numbered 0 to 4 in this order. The last two values,
    // 0x40 and 0x60, share the same text.
    kl::test::ObjectSprites sprites({{0x10}, {0x20}, {0x30}, {0x40}, {0x60}});
    MapGrid map(4, 4);
    MapGrid* saved_map = LoadedMaps[0];
    const int32_t saved_count = LoadedMapCount;
    const int32_t saved_index = CurrentMapIndex;
    // The hover lookup gets only cell coordinates and finds the map through these globals. They
    // must be restored below, because map is local to this test.
    LoadedMaps[0] = &map;
    LoadedMapCount = 1;
    CurrentMapIndex = 0;
    LANGUAGE_TEXTS texts;
    // The section names are converted to the code page 1251, since they must match byte for byte
    // the keys that the lookup uses.
    Load(texts, "RUSSIAN",
         std::string("[") + "Комментарий к выбранному дереву"_cp.text + "]\r\nru: tree\r\n[" +
             "Комментарий к выбранному камню"_cp.text + "]\r\nru: stone\r\n[" +
             "Комментарий к выбранному минералу1"_cp.text + "]\r\nru: mineral\r\n[" +
             "Комментарий к выбранному минералу2"_cp.text + "]\r\nru: crystal\r\n");
    const char* const expected[] = {"tree", "stone", "mineral", "crystal", "crystal"};
    for (int sprite = 0; sprite < 5; ++sprite) {
        map.Cell(1, 2).object_sprite = static_cast<uint16_t>(sprite);
        // No object pointer: kind 1 names the landscape object in cell (1, 2) through the cell's
        // sprite.
        ORDER_TARGET hover{nullptr, 1, 2, 1};
        int32_t colour = -1;
        EXPECT_EQ(std::string(GetHoverText(hover, colour, texts).view()), expected[sprite]) << sprite;
        EXPECT_EQ(colour, 0xE0E0);
        EXPECT_EQ(hover.kind, 1);
    }
    // The object is gone (or the point is off the map): the hover becomes a plain cell.
    map.Cell(1, 2).object_sprite = kNoSprite;
    // GetHoverText changes the target it is given, so each one is taken by value. x 9 lies outside
    // the 4 x 4 map and has to be handled like an empty cell.
    for (ORDER_TARGET hover : {ORDER_TARGET{nullptr, 1, 2, 1}, ORDER_TARGET{nullptr, 9, 2, 1}}) {
        int32_t colour = -1;
        EXPECT_TRUE(GetHoverText(hover, colour, texts).IsEmpty());
        // The kind is reset in the caller's target, so later users of it no longer see a landscape
        // object there.
        EXPECT_EQ(hover.kind, 0);
    }
    LoadedMaps[0] = saved_map;
    LoadedMapCount = saved_count;
    CurrentMapIndex = saved_index;
}

TEST_F(InfoBarTest, BarDrawsTitleCountersAndHoverLine) {
    PLAYER_STATE& p = PLAYERS[1];
    p.name = "Bo";
    p.race = 1;
    GAME_OBJECT enemy;
    // The object has a name of its own, so the hover line needs no type to be set here.
    enemy.name = "Rex";
    enemy.owner = 2;
    ORDER_TARGET hover{&enemy, 0, 0, 2};
    GSurface16 s;
    s.Allocate(400, 60);
    s.Clear(0x0000FF);
    INFO_BAR_FRAME frame;
    frame.surface = &s;
    // The clip origin shifts the whole bar: the title starts 20 px right of and 5 px below it, at
    // (30, 8), and the hover line starts at 10 + 30 = 40.
    frame.clipX = 10;
    frame.clipY = 3;
    // The hover line is placed from the panel's top edge, 75 px above it, and not from clipY.
    frame.panelTop = 125;  // hover line at y 50
    frame.textFont = font_;
    frame.captionFont = font_;
    DrawTopInfoBar(hover, 1, frame);
    const uint16_t white = Ink(0xFFFFFF);
    // "Bo :  " from (30, 8): its glyphs in white with black to the upper left.
    EXPECT_EQ(At(s, 30, 8), white);
    EXPECT_EQ(At(s, 31, 8), white);
    EXPECT_EQ(At(s, 29, 7), 0);
    // Four counters from x 36, 65 px apart, each text 3 px past its (missing) sprite.
    for (int i = 0; i < 4; ++i) {
        // The six glyphs of the title end at x 35, so the counters begin at 36. Their distance is
        // fixed at 65 px whatever the length of their texts; the fourth text starts at 36 + 195 +
        // 3 = 234.
        EXPECT_EQ(At(s, 36 + 65 * i + 3, 8), white) << i;
        EXPECT_EQ(At(s, 36 + 65 * i + 2, 7), 0) << i;  // the outline is diagonal
    }
    EXPECT_EQ(At(s, 36 + 65 * 4 + 3, 8), kBlue);  // no fifth for race 1
    // The enemy's name in red at (40, 50), without background.
    const uint16_t red = Ink(0xFF0000);
    EXPECT_EQ(At(s, 40, 50), red);
    EXPECT_EQ(At(s, 42, 51), red);
    // "Rex" covers x 40 to 42, and the pixels on both sides are still background: unlike the
    // counters, this line has no outline beside it.
    EXPECT_EQ(At(s, 43, 50), kBlue);
    EXPECT_EQ(At(s, 39, 50), kBlue);
}
