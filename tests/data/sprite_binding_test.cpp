/*
 * Checks how sprites found by name are bound to the tables that the game picks from and draws
 * with: ground, rocks, trees, slopes, fog shades, panel buttons and others. The picker tests fill
 * the family tables by hand and call the pickers directly. The binding tests choose settings,
 * start a manager over a small archive written on the spot, call BindGameSprites and read the
 * tables it filled. The last tests bind the generated archives and check that a second start
 * repeats the first one's results from the lookup cache.
 */
#include "data/sprite_binding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/shade_tables.h"
#include "data/sound_samples.h"
#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"
#include "engine/base/random.h"
#include "engine/raster/raster.h"
#include "engine/sprite/gia_writer.h"
#include "engine/sprite/sprite_manager.h"
#include "tests/engine/sprite/sprite_archive_fixture.h"
#include "tests/harness/test_folder.h"

namespace {

using kl::test::ErrorLines;

// Keeps the settings, the generator and the rasteriser's shade tables as they were.
class SpriteBinding : public ::testing::Test {
protected:
    // Saves the globals the tests change, then starts from default settings. The family tables are
    // not saved, so tests that read them install or bind them first.
    void SetUp() override {
        saved_config_ = GAME_CONFIG;
        saved_state_ = RANDOM_STATE;
        saved_sum_ = RANDOM_DRAW_SUM;
        const RASTER_STATE& s = GetRasterState();
        for (int r = 0; r < kGradationRows; ++r)
            for (int c = 0; c < kGradationColumns; ++c) saved_gradations_[r][c] = s.gradations[r][c];
        saved_a_ = s.transparent_a;
        saved_b_ = s.transparent_b;
        GAME_CONFIG = GAME_CONFIG_VALUES{};
        // A fixed seed makes the drawn answers repeatable, so tests that count random results
        // reach the same verdict on each run.
        RANDOM_STATE = 20240611u;
        RANDOM_DRAW_SUM = 0;
    }
    // Runs after a failed ASSERT too, so the changed settings and shade tables do not leak into
    // the next test.
    void TearDown() override {
        GAME_CONFIG = saved_config_;
        RANDOM_STATE = saved_state_;
        RANDOM_DRAW_SUM = saved_sum_;
        CSetGradations(&saved_gradations_[0][0]);
        CSetTransparents(saved_a_, saved_b_);
        SetSoundManager(nullptr);
    }

    // A manager over one archive of solid sprites with those names (palette 0 of 9 colours),
    // without the lookup cache.
    std::unique_ptr<SpriteManager> Start(const std::vector<std::string>& names,
                                         std::vector<uint16_t> palette = {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        kl::GiaArchiveWriter writer;
        // A sprite's number is its place in this list, and the expected numbers in the tests below
        // are counted from it.
        for (const std::string& name : names) {
            kl::GIA_SPRITE_HEADER h;
            h.name = name;
            writer.AddImage(h, kl::test::SolidImage(2, 2, 0, 1));
        }
        writer.AddPalette(palette);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns something.
        EXPECT_TRUE(writer.WriteFile(std::filesystem::path(folder_.Path()) / "a.gia"));
        return kl::test::StartManager(folder_.Path(), folder_.Path(), false);
    }

    kl::TestFolder folder_{"sprite_binding"};
    GAME_CONFIG_VALUES saved_config_;
    uint32_t saved_state_ = 0;
    uint32_t saved_sum_ = 0;
    SHADE_TABLE saved_gradations_[kGradationRows][kGradationColumns] = {};
    SHADE_TABLE saved_a_ = nullptr;
    SHADE_TABLE saved_b_ = nullptr;
};

// The literals are UTF-8 while the archive names are CP1251; without the conversion no Russian
// name would match.
std::string Cp(const char* utf8) { return kl::Utf8ToCp1251(utf8); }

// --- Pickers --------------------------------------------------------------------------------

constexpr int kFirst = 40;

// One row of the picker table: install puts a family of count sprites in place, pick asks for one,
// and the other fields say what must come back. With kFirst at 40, an answer from the family
// cannot be mistaken for -1, for the requested 7 or 9, or for the request 100.
struct PickerCase {
    const char* what;
    void (*install)(int count);  // the family the picker reads, first = kFirst
    int (*pick)(int request, int* amount);
    int count;
    int request;
    int low, high;  // the answer lies in [low, high]
    bool draws;     // the generator steps (once)
    int amount;     // -1: not asked
};

// Each installer writes the very slot that its wrapper below reads, here stone size 2, so the two
// indexes must change together. Except for ground, an empty family keeps first at 40, so an answer
// of -1 has to come from the count.
void InstallStone(int count) { RockFamilies.stones[2] = {kFirst, count}; }
void InstallMineral(int count) { RockFamilies.minerals[0] = {kFirst, count}; }
void InstallTree(int count) { TreeFamilies[0].kinds[3] = {kFirst, count}; }
void InstallGravelTree(int count) { TreeFamilies[3].kinds[0] = {kFirst, count}; }
void InstallMountain(int count) { MountainFamilies[1] = {kFirst, count, nullptr}; }
void InstallElement(int count) { ElementFamilies[5] = {kFirst, count, nullptr}; }
void InstallGround(int count) { GroundTextureFamilies[2].groups[3] = {count ? kFirst : -1, count}; }

int Stone(int request, int* amount) { return PickStone(2, request, amount); }
int Mineral(int request, int* amount) { return PickMineral(0, request, amount); }
int Tree(int request, int* amount) { return PickTree(0, 3, request, amount); }
int GravelTree(int request, int* amount) { return PickTree(3, 0, request, amount); }
// Mountains, decorations and ground have no amount; their wrappers ignore the pointer and their
// rows say -1.
int Mountain(int request, int*) { return PickMountain(1, request); }
int Element(int request, int*) { return PickElement(5, request); }
int Ground(int request, int*) { return PickGroundTexture(2, 3, request); }

// Stones, minerals, mountains and ground draw even for a single sprite. Trees and decorations
// return a lone sprite without a draw, and otherwise leave the last one out: four trees from 40
// draw 40 to 42, and 43 comes only when it is asked for. A request of 0 or more is returned as it
// stands, even when the family does not hold it, except that 100 means the last tree.
TEST_F(SpriteBinding, PickersDrawOnlyWhereTheFamilyHasARange) {
    // Rock amounts depend on the size alone, so an empty stone family still reports 210. Tree
    // amounts follow the place in the family: 25 per place in the first terrain, so sprite 41, the
    // second, gives 50 and the fourth gives 100. Gravel counts by 3, so its third tree gives 9. An
    // empty tree family gives 0.
    const PickerCase cases[] = {
        {"stones of 0", InstallStone, Stone, 0, -1, -1, -1, false, 210},
        {"stones of 1 still draw", InstallStone, Stone, 1, -1, kFirst, kFirst, true, 210},
        {"stones of 3", InstallStone, Stone, 3, -1, kFirst, kFirst + 2, true, 210},
        {"stones asked for one", InstallStone, Stone, 3, 7, 7, 7, false, 210},
        {"minerals of 0", InstallMineral, Mineral, 0, -1, -1, -1, false, 70},
        {"minerals of 2", InstallMineral, Mineral, 2, -1, kFirst, kFirst + 1, true, 70},
        {"trees of 0", InstallTree, Tree, 0, -1, -1, -1, false, 0},
        {"trees of 1: the one, no draw", InstallTree, Tree, 1, -1, kFirst, kFirst, false, 25},
        {"trees of 2 draw all but the last", InstallTree, Tree, 2, -1, kFirst, kFirst, true, 25},
        {"trees of 4", InstallTree, Tree, 4, -1, kFirst, kFirst + 2, true, -1},
        {"trees: 100 is the last", InstallTree, Tree, 4, 100, kFirst + 3, kFirst + 3, false, 100},
        {"trees of 0: 100 is none", InstallTree, Tree, 0, 100, -1, -1, false, 0},
        {"trees asked for one", InstallTree, Tree, 4, kFirst + 1, kFirst + 1, kFirst + 1, false, 50},
        {"gravel trees count by 3", InstallGravelTree, GravelTree, 3, 100, kFirst + 2, kFirst + 2, false, 9},
        {"mountains of 0", InstallMountain, Mountain, 0, -1, -1, -1, false, -1},
        {"mountains of 1 still draw", InstallMountain, Mountain, 1, -1, kFirst, kFirst, true, -1},
        {"decorations of 0", InstallElement, Element, 0, -1, -1, -1, false, -1},
        {"decorations of 1: the one, no draw", InstallElement, Element, 1, -1, kFirst, kFirst, false, -1},
        {"decorations of 3", InstallElement, Element, 3, -1, kFirst, kFirst + 1, true, -1},
        {"ground of 0", InstallGround, Ground, 0, -1, -1, -1, false, -1},
        {"ground of 1 still draws", InstallGround, Ground, 1, -1, kFirst, kFirst, true, -1},
        {"ground asked for one", InstallGround, Ground, 0, 9, 9, 9, false, -1},
    };
    for (const PickerCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.install(c.count);
        const uint32_t state = RANDOM_STATE;
        const uint32_t sum = RANDOM_DRAW_SUM;
        // No picker gives -7, so an amount left unwritten would show.
        int amount = -7;
        const int answer = c.pick(c.request, &amount);
        EXPECT_GE(answer, c.low);
        EXPECT_LE(answer, c.high);
        // A draw always moves the state, even a draw from a range of one value, so this tells a
        // lone sprite that was drawn from one that was simply returned. The sum grows by the value
        // drawn: an answer of 42 must add 2.
        EXPECT_EQ(RANDOM_STATE != state, c.draws);
        // The draw is the offset inside the family.
        EXPECT_EQ(RANDOM_DRAW_SUM - sum, c.draws ? static_cast<uint32_t>(answer - kFirst) : 0u);
        if (c.amount >= 0) {
            EXPECT_EQ(amount, c.amount);
        }
    }
}

TEST_F(SpriteBinding, PickersRefuseIndexesOutsideTheirTables) {
    int amount = -7;
    // A refused index also overwrites the amount, with 0 in place of the -7.
    EXPECT_EQ(PickStone(4, -1, &amount), -1);
    EXPECT_EQ(amount, 0);
    // The index is checked before the request, so asking for sprite 3 outright still gives -1. The
    // amount pointer may be null.
    EXPECT_EQ(PickMineral(-1, 3, nullptr), -1);
    EXPECT_EQ(PickTree(5, 0, -1, &amount), -1);
    EXPECT_EQ(PickTree(0, 10, 100, &amount), -1);
    EXPECT_EQ(PickMountain(4, -1), -1);
    EXPECT_EQ(PickElement(-1, -1), -1);
    EXPECT_EQ(PickGroundTexture(6, 0, -1), -1);
}

// Every terrain's group g of size 1 holds sprite 10 x terrain + g.
void InstallAllGround() {
    // Distinct numbers let an answer name its source: 22 can only be terrain 2, group 2. With one
    // sprite per group, the variant draw cannot change the answer.
    for (int t = 0; t < kGroundTerrainCount; ++t)
        for (int g = 0; g < kGroundGroupCount; ++g) GroundTextureFamilies[t].groups[g] = {10 * t + g, 1};
}

TEST_F(SpriteBinding, ShoreCodesTakeTheEdgeGroupsOfTheTerrainAndItsShore) {
    InstallAllGround();
    GAME_CONFIG.shoreTerrain[0] = 2;  // "Берег для земли" = "Трава"
    // A code is turned into a mask by taking 4 off codes 5 to 19, which border the configured
    // shore terrain, and 19 off codes 20 to 34, which border sand. Group 1 is the left edge, 2 the
    // right and 3 both. For terrain 0 and code 6 the mask is 2, right only: its own group 2 gives
    // sprite 2, and grass, seen mirrored, gives group 1, sprite 21.
    struct Case {
        int terrain, code;
        std::set<int> answers;
    };
    // Sides as a mask of transition index + 1, bits 0 and 2 left, 1 and 3 right; the shore
    // terrain sees them mirrored.
    const Case cases[] = {
        {0, 5, {1, 22}},    // mask 1: own left edge, grass's right edge
        {0, 6, {2, 21}},    // mask 2
        {0, 7, {3, 23}},    // mask 3: both sides
        {0, 8, {1, 22}},    // mask 4
        {0, 9, {1, 22}},    // mask 5: both left sides; its mirror 10 both right ones
        {0, 19, {3, 23}},   // mask 15
        {3, 5, {31, 32}},   // gravel borders itself by default
        {5, 6, {52, 51}},   // water has no shore setting: itself
        {0, 20, {1, 12}},   // codes from 20 border sand
        {4, 34, {43, 13}},  // the last sand code
        {0, 35, {0}},       // past the table: plain ground
        {0, 4, {0}},
        {2, -3, {20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "terrain " << c.terrain << " code " << c.code);
        std::set<int> seen;
        // Either side may be chosen on each try, the own one about three times in five, so 40
        // tries practically cannot miss an answer.
        for (int i = 0; i < 40; ++i) seen.insert(PickGroundTexture(c.terrain, c.code, -1));
        EXPECT_EQ(seen, c.answers);
    }
}

TEST_F(SpriteBinding, ShoreChoiceDrawsOnlyWhenBothTerrainsHaveTheGroup) {
    InstallAllGround();
    // Own edge missing: the shore's group, with only its variant drawn (RandomInt(0, 0)).
    GroundTextureFamilies[1].groups[1] = {};
    uint32_t state = RANDOM_STATE;
    // Terrain 1 borders itself by default, so the shore's side of code 5 is its own group 2,
    // sprite 12.
    EXPECT_EQ(PickGroundTexture(1, 5, -1), 12);
    // The generator is rewound to take the state after exactly one draw, then rewound again for
    // the picker. Equal states prove that no second draw was spent on choosing between the
    // terrains.
    RANDOM_STATE = state;
    RandomInt(0, 0);
    const uint32_t after_one_draw = RANDOM_STATE;
    RANDOM_STATE = state;
    PickGroundTexture(1, 5, -1);
    EXPECT_EQ(RANDOM_STATE, after_one_draw);
    // Neither has it: none, no draw.
    GroundTextureFamilies[1].groups[2] = {};
    state = RANDOM_STATE;
    EXPECT_EQ(PickGroundTexture(1, 5, -1), -1);
    EXPECT_EQ(RANDOM_STATE, state);
    // Both: the own group about three times in five.
    InstallAllGround();
    // Both groups belong to terrain 1, so 11 is the own edge and 12 the shore's. Three in five of
    // 500 is 300 with a standard deviation of about 11, which leaves the bounds more than four
    // deviations away.
    int own = 0;
    for (int i = 0; i < 500; ++i) own += PickGroundTexture(1, 5, -1) == 11;
    EXPECT_GT(own, 250);
    EXPECT_LT(own, 350);
}

// --- Shade tables ---------------------------------------------------------------------------

TEST_F(SpriteBinding, GradationTableLayout) {
    GAME_CONFIG_VALUES config;
    config.openShadePercent = 60;
    config.closedShadePercent = 5;
    // The steps run 11, 17, 23 up to 53, all different from each other and from 60 and 5. Each
    // percentage has its own table, so comparing pointers reveals a swapped cell.
    for (int i = 0; i < 8; ++i) config.shadeGradationPercent[i] = 11 + 6 * i;  // G1 .. G8
    SHADE_TABLE table[kGradationRows][kGradationColumns];
    BuildGradationTable(config, table);
    // Counts from 1 as the G names do: g(1) is the table for 11 percent and g(8) the one for 53.
    const auto g = [&](int n) { return GetShadeTable(11 + 6 * (n - 1)); };
    // The first four rows follow one rule. Column 0 holds the open shade in row 0 and then G8, G7
    // and G6; column 1 holds the closed shade and column 2 stays null. From column 3 on, each row
    // lags one step behind the row above: column 3 holds G4, G3, G2 and G1.
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(table[r][0], r == 0 ? GetShadeTable(60) : g(9 - r));
        EXPECT_EQ(table[r][1], GetShadeTable(5));
        EXPECT_EQ(table[r][2], nullptr);
        for (int c = 3; c < kGradationColumns; ++c) EXPECT_EQ(table[r][c], g(c - r + 1)) << c;
    }
    // The last two rows repeat rows 2 and 1, in that order.
    for (int c = 0; c < kGradationColumns; ++c) {
        EXPECT_EQ(table[4][c], table[2][c]);
        EXPECT_EQ(table[5][c], table[1][c]);
    }
    // 31 * 29 / 100 is 8 in whole numbers, and multiplying by 0x421 copies the 8 into all three
    // 5-bit channels, giving 0x2108.
    EXPECT_EQ(table[0][3][0x7FFF], ((31 * 29 / 100) * 0x421));  // G4 = 29 percent of white
}

TEST_F(SpriteBinding, DefaultPercentagesGiveIdentityTables) {
    SHADE_TABLE table[kGradationRows][kGradationColumns];
    BuildGradationTable(GAME_CONFIG_VALUES{}, table);
    for (int r = 0; r < kGradationRows; ++r)
        for (int c = 0; c < kGradationColumns; ++c) {
            if (c == 2) {
                EXPECT_EQ(table[r][c], nullptr);
                continue;
            }
            ASSERT_NE(table[r][c], nullptr);
            // Comparing pointers is enough: 100 and every percentage out of range share the one
            // full table.
            EXPECT_EQ(table[r][c], GetShadeTable(100));
        }
    const SHADE_TABLE identity = GetShadeTable(100);
    for (int colour = 0; colour < kShadeTableSize; ++colour) ASSERT_EQ(identity[colour], colour);
}

TEST_F(SpriteBinding, TransparencyPairsAddUpToTheWholeColour) {
    // The share left for what lies under is 100 less the own percentage, here 20.
    const TRANSPARENCY_PAIR p = MakeTransparencyPair(80);
    EXPECT_EQ(p.own, GetShadeTable(80));
    EXPECT_EQ(p.under, GetShadeTable(20));
    // Opaque: nothing of what lies under, not a second whole colour.
    for (int percent : {100, 0, -5, 101}) {
        SCOPED_TRACE(percent);
        // The remainder for 100 percent would be 0, and GetShadeTable answers 0 with the full
        // table. A separate all-zero table is needed, or an opaque sprite would add the background
        // at full strength.
        const TRANSPARENCY_PAIR opaque = MakeTransparencyPair(percent);
        EXPECT_EQ(opaque.own, GetShadeTable(100));
        EXPECT_EQ(opaque.under, ZeroShadeTable());
    }
    const SHADE_TABLE zero = ZeroShadeTable();
    for (int colour = 0; colour < kShadeTableSize; ++colour) ASSERT_EQ(zero[colour], 0);
}

TEST_F(SpriteBinding, FogPaletteRanksIntoShadeNumbers) {
    // Entries 2-8 ranked by value: the smallest -> 1, the largest -> 0, rank r -> r + 2.
    uint16_t palette[10] = {0x1234, 0x7777, 500, 0x8000, 3, 0xFFFF, 20, 100, 7, 0x4321};
    ASSERT_TRUE(RankFogPalette(palette, 10));
    // In order, entries 2 to 8 are 3, 7, 20, 100, 500, 0x8000 and 0xFFFF, and become 1, 3, 4, 5,
    // 6, 7 and 0. Entry 1 takes the result of entry 2, here 6 for 500, and entries 0 and 9 keep
    // their values.
    const uint16_t expected[10] = {0x1234, 6, 6, 7, 1, 0, 4, 5, 3, 0x4321};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(palette[i], expected[i]) << i;
    // Equal values share their rank.
    uint16_t ties[9] = {0, 0, 5, 5, 1, 9, 9, 9, 2};
    ASSERT_TRUE(RankFogPalette(ties, 9));
    // The rank is the number of strictly smaller entries: each 5 has two below it and becomes 4,
    // each 9 has four and becomes 6. With the largest value tied, nothing reaches the top rank, so
    // 0 is not given out.
    const uint16_t tied[9] = {0, 4, 4, 4, 1, 6, 6, 6, 3};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ties[i], tied[i]) << i;
    // Entry 8 is the last one ranked, so a palette needs at least nine colours; a shorter one is
    // refused and entry 2 keeps its 3.
    uint16_t short_palette[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(RankFogPalette(short_palette, 8));
    EXPECT_EQ(short_palette[2], 3);
    EXPECT_FALSE(RankFogPalette(nullptr, 9));
}

// --- Binding over small archives ------------------------------------------------------------

TEST_F(SpriteBinding, WithoutTheFogSpriteTheShadesStayUnset) {
    const auto manager = Start({Cp("Тень255"), Cp("Тень000"), Cp("Маркировка цели1"), Cp("Кнопка_Тип")});
    const SHADE_TABLE marker = GetShadeTable(33);
    RASTER_STATE& s = GetRasterState();
    // Values planted here show that binding leaves the rasteriser's tables alone when it has no
    // fog sprite to work from.
    s.gradations[0][0] = marker;
    s.transparent_a = marker;
    const ErrorLines errors;
    BindGameSprites();
    EXPECT_EQ(errors.Count(), 0u);
    // Both of these sprites and a target mark are in the archive, yet they stay unbound, because
    // their binding hangs on the fog sprite being found. Its absence is not reported as an error.
    EXPECT_EQ(FogFullSprite, -1);
    EXPECT_EQ(FogClearSprite, -1);
    EXPECT_EQ(TargetMarkCount, 0);
    EXPECT_EQ(TargetMarkLast, -1);
    EXPECT_EQ(GradationTable[0][0], nullptr);
    EXPECT_EQ(TransparencyPairs[0].own, nullptr);
    EXPECT_EQ(s.gradations[0][0], marker);
    EXPECT_EQ(s.transparent_a, marker);
    // The rest is bound all the same.
    EXPECT_EQ(PanelSprites.type_button, 3);
    EXPECT_EQ(SelectionFramePair, 0xF6D4F6D4u);
    EXPECT_EQ(AlternateFramePair, 0x06480648u);
    EXPECT_EQ(MarkerColours[2][1], 0x6018);
}

TEST_F(SpriteBinding, FogSpriteWithAShortPaletteIsReportedAndLeftAlone) {
    // The fog sprite exists but its palette has four colours. Unlike a missing fog sprite, this is
    // reported, and only the ranking is skipped.
    const auto manager = Start({Cp("Тень156"), Cp("Тень255")}, {0, 10, 20, 30});
    const ErrorLines errors;
    BindGameSprites();
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_NE(ErrorLines::Lines()[0].find("fewer than 9"), std::string::npos);
    EXPECT_EQ(manager->GetPalette(0)[2], 20);
    // The sprite is there: its numbers and the shade tables are bound.
    EXPECT_EQ(FogFullSprite, 1);
    EXPECT_NE(GradationTable[0][0], nullptr);
}

TEST_F(SpriteBinding, FogSpriteBindsShadesAndTargetMarks) {
    GAME_CONFIG.invisibilityPercent[0] = 70;
    GAME_CONFIG.openShadePercent = 60;
    // The names stand in no particular order, so each expected number below is the place of its
    // name: the marks are 5, 6 and 7, hence a count of 3 and a last one of 7.
    const auto manager = Start({Cp("Debug"), Cp("Тень255"), Cp("Тень156"), Cp("Тень000"), Cp("За картой"),
                                Cp("Маркировка цели1"), Cp("Маркировка цели2"), Cp("Маркировка цели3")},
                               {0, 1, 80, 70, 60, 50, 40, 30, 20});
    BindGameSprites();
    const uint16_t* palette = manager->GetPalette(0);
    // 80 is the largest and becomes 0, 20 the smallest and becomes 1, and 30 up to 70 become 3 to
    // 7. Entry 1 copies entry 2 and so is 0 as well.
    const uint16_t ranked[9] = {0, 0, 0, 7, 6, 5, 4, 3, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(palette[i], ranked[i]) << i;
    EXPECT_EQ(FogFullSprite, 1);
    EXPECT_EQ(FogClearSprite, 3);
    EXPECT_EQ(OffMapSprite, 4);
    EXPECT_EQ(DebugSprite, 0);
    EXPECT_EQ(TargetMarkCount, 3);
    EXPECT_EQ(TargetMarkLast, 7);
    const RASTER_STATE& s = GetRasterState();
    // Binding has to do two things: fill the game's own table and hand the same pointers to the
    // rasteriser.
    for (int r = 0; r < kGradationRows; ++r)
        for (int c = 0; c < kGradationColumns; ++c) EXPECT_EQ(s.gradations[r][c], GradationTable[r][c]);
    EXPECT_EQ(s.gradations[0][0], GetShadeTable(60));
    EXPECT_EQ(s.transparent_a, GetShadeTable(70));
    // The remainder of the 70 percent set for the first pair. The second pair keeps its default
    // and is opaque.
    EXPECT_EQ(s.transparent_b, GetShadeTable(30));
    EXPECT_EQ(TransparencyPairs[1].under, ZeroShadeTable());
}

TEST_F(SpriteBinding, TreeKindsStartAtTheFirstDigitAndEndAtAGap) {
    // The leading digit less one is the kind. Earth starts at digit 3, so the sprites with 1 and 2
    // are ignored although they exist, and the missing digit 4 ends the search before 5 is
    // reached.
    std::vector<std::string> names = {Cp("1_Дерево_Земля1"), Cp("2_Дерево_Земля1"), Cp("3_Дерево_Земля1"),
                                      Cp("3_Дерево_Земля2"), Cp("5_Дерево_Земля1")};
    // Gravel has all ten kinds, and one past them that is never asked for.
    for (int k = 0; k <= 10; ++k) names.push_back(std::string(1, static_cast<char>('1' + k)) + Cp("_Дерево_Гравий1"));
    const auto manager = Start(names);
    // A value that binding does not give to trees, so a sprite that was left alone can be told
    // from a bound one.
    for (int i = 0; i < manager->GetSpriteCount(); ++i) manager->GetSprite(i)->landscape_kind = 0x0F;
    BindGameSprites();
    const TREE_FAMILY& earth = TreeFamilies[0];
    EXPECT_EQ(earth.kinds[0].count, 0);
    EXPECT_EQ(earth.kinds[1].count, 0);
    EXPECT_EQ(earth.kinds[2].first, 2);
    EXPECT_EQ(earth.kinds[2].count, 2);
    for (int k = 3; k < kTreeKindCount; ++k) EXPECT_EQ(earth.kinds[k].count, 0) << k;
    EXPECT_EQ(manager->GetSprite(0)->landscape_kind, 0x0F);  // "1_..." not bound
    EXPECT_EQ(manager->GetSprite(2)->landscape_kind, 0x10);
    EXPECT_EQ(manager->GetSprite(4)->landscape_kind, 0x0F);  // after the gap
    const TREE_FAMILY& gravel = TreeFamilies[3];
    // Five earth sprites come first, so gravel kind k is sprite 5 + k. The prefix is the character
    // '1' + k, which runs past '9': the tenth kind begins with ':' and the eleventh, sprite 15,
    // with ';'.
    for (int k = 0; k < kTreeKindCount; ++k) {
        EXPECT_EQ(gravel.kinds[k].first, 5 + k) << k;
        EXPECT_EQ(gravel.kinds[k].count, 1) << k;
    }
    EXPECT_EQ(manager->GetSprite(15)->landscape_kind, 0x0F);  // the eleventh
    EXPECT_NE(earth.picker, nullptr);
    int amount = 0;
    // Request 100 takes the last of sprites 2 and 3, and the second place is worth 2 * 25 = 50.
    EXPECT_EQ(earth.picker(2, 100, &amount), 3);
    EXPECT_EQ(amount, 50);
}

TEST_F(SpriteBinding, SlopeFamiliesAndKindBits) {
    const auto manager = Start({Cp("Передний склон1"), Cp("Задний склон1"), Cp("Задний склон2"),
                                Cp("Передний закрытый склон1"), Cp("ПодъемСлеваСнизу1"),
                                Cp("Трава1"), Cp("Трава2"), Cp("ЛП_Трава1"), Cp("Вода1"),
                                Cp("2_Камни1"), Cp("3_Алмазы1"), Cp("Гора_КГлина1"), Cp("Элементы_Вода1"),
                                Cp("Элементы_Вода2")});
    // Bits 0 to 6 and bit 8 are set beforehand, so both cleared and kept bits show up in the
    // results.
    for (int i = 0; i < manager->GetSpriteCount(); ++i) manager->GetSprite(i)->landscape_kind = 0x17F;
    BindGameSprites();
    EXPECT_EQ(SlopeFamilies[0].first, 0);
    EXPECT_EQ(SlopeFamilies[1].first, 1);
    EXPECT_EQ(SlopeFamilies[1].count, 2);
    // Family 3 has no sprites of its own here; it shares those of family 1.
    EXPECT_EQ(SlopeFamilies[3].first, SlopeFamilies[1].first);
    EXPECT_EQ(SlopeFamilies[3].count, SlopeFamilies[1].count);
    EXPECT_EQ(SlopeFamilies[4].first, 3);  // not part of "Передний склон"
    EXPECT_EQ(SlopeFamilies[8].first, 4);
    EXPECT_EQ(SlopeFamilies[2].first, -1);
    EXPECT_EQ(SlopeFamilies[2].count, 0);
    EXPECT_EQ(manager->GetSprite(0)->landscape_kind, 0x17F);  // slopes keep their kind

    // Ground textures: bits 4-6 become the terrain, the others stay.
    EXPECT_EQ(GroundTextureFamilies[2].groups[0].first, 5);
    EXPECT_EQ(GroundTextureFamilies[2].groups[0].count, 2);
    EXPECT_EQ(GroundTextureFamilies[2].groups[3].first, 7);
    EXPECT_EQ(GroundTextureFamilies[2].groups[1].count, 0);
    // 0x17F without bits 4 to 6 is 0x10F; adding terrain 2 shifted left by 4 gives 0x12F. For
    // water, terrain 5, it is 0x15F.
    EXPECT_EQ(manager->GetSprite(5)->landscape_kind, 0x12F);
    EXPECT_EQ(manager->GetSprite(7)->landscape_kind, 0x12F);
    EXPECT_EQ(manager->GetSprite(8)->landscape_kind, 0x15F);
    // The other classes replace the whole value.
    EXPECT_EQ(RockFamilies.stones[1].first, 9);
    // The class number sits in bits 4 to 6 and nothing else of 0x17F survives. The digit in front
    // of the name less one is the size: 2 for the stones gives index 1, and 3 for the minerals
    // gives index 2.
    EXPECT_EQ(manager->GetSprite(9)->landscape_kind, 0x20);
    EXPECT_EQ(RockFamilies.minerals[2].first, 10);
    EXPECT_EQ(manager->GetSprite(10)->landscape_kind, 0x30);
    EXPECT_EQ(MountainFamilies[2].first, 11);
    EXPECT_EQ(manager->GetSprite(11)->landscape_kind, 0x50);
    EXPECT_EQ(ElementFamilies[5].count, 2);
    EXPECT_EQ(manager->GetSprite(12)->landscape_kind, 0x60);
    EXPECT_EQ(manager->GetSprite(13)->landscape_kind, 0x60);

    // The stored pickers read the tables.
    ASSERT_NE(GroundTextureFamilies[2].picker, nullptr);
    // The group has two sprites and the draw covers both, so either is right.
    const int ground = GroundTextureFamilies[2].picker(0, -1, nullptr);
    EXPECT_TRUE(ground == 5 || ground == 6);
    int amount = 0;
    EXPECT_EQ(RockFamilies.stone_picker(1, -1, &amount), 9);
    // Stones gain 70 for each size: 140 here against 210 for size 2 in the picker cases.
    EXPECT_EQ(amount, 140);
    EXPECT_EQ(RockFamilies.mineral_picker(2, -1, &amount), 10);
    EXPECT_EQ(MountainFamilies[2].picker(0, -1, nullptr), 11);
    // Of the two water decorations the draw leaves out the last, so the answer is certain.
    EXPECT_EQ(ElementFamilies[5].picker(0, -1, nullptr), 12);
}

// Stands in for the sound system: it reports sound as on and records the file names in the order
// they are asked for.
class CountingSounds : public SoundManager {
public:
    bool IsSoundOn() const override { return true; }
    int LoadSample(std::string_view file_name) override {
        loaded.emplace_back(file_name);
        // The size is read after the append, so the samples are numbered 101, 102 and so on, and
        // the numbers also prove the order of loading.
        return static_cast<int>(loaded.size()) + 100;
    }
    std::vector<std::string> loaded;
};

TEST_F(SpriteBinding, TransportSoundsLoadOnlyWithSoundOn) {
    // The manager in place by default loads nothing, and both numbers become -1 instead of keeping
    // older values.
    BindTransportSounds(GetSoundManager());
    EXPECT_EQ(TransportInSound, -1);
    EXPECT_EQ(TransportOutSound, -1);
    CountingSounds sounds;
    BindTransportSounds(sounds);
    EXPECT_EQ(sounds.loaded, (std::vector<std::string>{"TransportIn.wav", "TransportOut.wav"}));
    EXPECT_EQ(TransportInSound, 101);
    EXPECT_EQ(TransportOutSound, 102);
}

TEST_F(SpriteBinding, MarkerColoursFollowTheDepth) {
    SetMarkerColours(15);
    EXPECT_EQ(MarkerColours[0][0], 0x0300);
    EXPECT_EQ(MarkerColours[3][0], 0x015C);
    SetMarkerColours(16);
    // Only green gains a bit. 0x0300 is green 24 of 31 in 5:5:5, and 0x0600 is green 48 of 63 in
    // 5:6:5; likewise 0x015C becomes 0x029C, with green going from 10 to 20 and blue staying 28.
    EXPECT_EQ(MarkerColours[0][0], 0x0600);
    EXPECT_EQ(MarkerColours[1][1], 0xFFE0);
    EXPECT_EQ(MarkerColours[3][0], 0x029C);
}

TEST_F(SpriteBinding, GameTablesFollowTheSetting) {
    const auto manager = Start({Cp("Тень156")});
    // Cleared first, since an earlier binding may have filled the record and would hide whether
    // this one did.
    EmptyLinkRecord = {};
    GAME_CONFIG.gameCommands = false;
    BindGameSprites();
    EXPECT_TRUE(EmptyLinkRecord.name.view().empty());
    GAME_CONFIG.gameCommands = true;
    BindGameSprites();
    EXPECT_EQ(std::string(EmptyLinkRecord.name.view()), Cp("Пустая связь"));
    EXPECT_EQ(std::string(EmptyBindingRecord.name.view()), Cp("Пустая привязка"));
}

// --- The generated archives -----------------------------------------------------------------

std::string FamilyText(const SPRITE_FAMILY& f) {
    // Sprites 40 to 42 appear as 40+3.
    return std::to_string(f.first) + "+" + std::to_string(f.count);
}

class SpriteBindingSample : public SpriteBinding {
protected:
    // A start over the program's archives with the lookup cache in the test's own folder.
    std::unique_ptr<SpriteManager> StartGenerated() {
        return kl::test::StartManager((std::filesystem::path(KL_PROGRAM_DIR) / "Object").string(), folder_.Path());
    }
};

TEST_F(SpriteBindingSample, EveryFamilyOfTheGeneratedArchivesIsBound) {
    // Must come before the binding, which takes its shade percentages from the settings read here.
    ReadGameConfig(KL_PROGRAM_DIR);
    auto manager = StartGenerated();
    ASSERT_GT(manager->GetSpriteCount(), 0) << "no generated archives (the sample_data test writes them)";
    BindGameSprites();

    std::ostringstream dump;
    for (int f = 0; f < kSlopeFamilyCount; ++f) {
        EXPECT_GT(SlopeFamilies[f].count, 0) << "slope " << f;
        dump << "slope " << f << ": " << FamilyText(SlopeFamilies[f]) << "\n";
    }
    EXPECT_EQ(SlopeFamilies[3].first, SlopeFamilies[1].first);
    for (int t = 0; t < kGroundTerrainCount; ++t) {
        dump << "ground " << t << ":";
        for (int g = 0; g < kGroundGroupCount; ++g) {
            const SPRITE_FAMILY& f = GroundTextureFamilies[t].groups[g];
            EXPECT_GT(f.count, 0) << "ground " << t << " group " << g;
            for (int i = 0; i < f.count; ++i) EXPECT_EQ(manager->GetSprite(f.first + i)->landscape_kind & 0x70, t << 4);
            dump << " " << FamilyText(f);
        }
        dump << "\n";
    }
    for (int i = 0; i < kRockSizeCount; ++i) {
        EXPECT_GT(RockFamilies.stones[i].count, 0) << i;
        EXPECT_GT(RockFamilies.minerals[i].count, 0) << i;
        dump << "stones " << i << ": " << FamilyText(RockFamilies.stones[i]) << ", minerals "
             << FamilyText(RockFamilies.minerals[i]) << "\n";
    }
    // The first kind each terrain has sprites for; earth begins at index 2, as in the small
    // archive above. Lower kinds must be empty, and higher ones are only written to the dump,
    // since a gap may end them early.
    const int first_kinds[kTreeTerrainCount] = {2, 3, 2, 0, 0};
    for (int t = 0; t < kTreeTerrainCount; ++t) {
        dump << "trees " << t << ":";
        for (int k = 0; k < kTreeKindCount; ++k) {
            const SPRITE_FAMILY& f = TreeFamilies[t].kinds[k];
            if (k < first_kinds[t]) {
                EXPECT_EQ(f.count, 0);
            } else if (k == first_kinds[t]) {
                // Two at least, because a tree draw leaves out the last one.
                EXPECT_GE(f.count, 2) << "trees " << t;
            }
            dump << " " << FamilyText(f);
        }
        dump << "\n";
    }
    for (int e = 0; e < kMountainFamilyCount; ++e) {
        EXPECT_GT(MountainFamilies[e].count, 0) << e;
        dump << "mountain " << e << ": " << MountainFamilies[e].first << "+" << MountainFamilies[e].count << "\n";
    }
    for (int e = 0; e < kElementFamilyCount; ++e) {
        EXPECT_GE(ElementFamilies[e].count, 2) << e;  // any but the last
        dump << "decoration " << e << ": " << ElementFamilies[e].first << "+" << ElementFamilies[e].count << "\n";
    }
    for (int s : {FogFullSprite, FogClearSprite, OffMapSprite, DebugSprite, TargetMarkLast}) EXPECT_GE(s, 0);
    EXPECT_GT(TargetMarkCount, 0);
    dump << "fog " << FogFullSprite << " " << FogClearSprite << ", off map " << OffMapSprite << ", debug "
         << DebugSprite << ", target marks " << TargetMarkCount << " to " << TargetMarkLast << "\n";
    const PANEL_SPRITES& p = PanelSprites;
    dump << "panel:";
    for (int s : {p.left_button, p.right_button, p.type_button, p.cancel_button, p.gather_button, p.tree_photo,
                  p.stone_photo, p.mineral1_photo, p.mineral2_photo}) {
        EXPECT_GE(s, 0);
        dump << " " << s;
    }
    dump << "\n";

    // The fog palette now holds shade numbers, one for each of the seven ranks.
    Sprite* fog = manager->FindSprite(Cp("Тень156").c_str());
    ASSERT_NE(fog, nullptr);
    ASSERT_FALSE(fog->palette_refs.empty());
    // Binding rewrites the manager's palette itself, so the numbers are read back through the
    // sprite's first palette reference.
    const uint16_t* palette = manager->GetPalette(fog->palette_refs[0]);
    std::set<int> shades;
    dump << "fog shades:";
    for (int i = 1; i <= 8; ++i) {
        dump << " " << palette[i];
        if (i >= 2) shades.insert(palette[i]);
    }
    dump << "\n";
    // Seven different colours take each rank once. 2 is missing because the smallest colour
    // becomes 1 while the next ranks start at 3; two equal colours would leave fewer numbers in
    // the set.
    EXPECT_EQ(shades, (std::set<int>{0, 1, 3, 4, 5, 6, 7}));
    EXPECT_EQ(palette[1], palette[2]);

    // The generated settings shade: none of the used tables is the identity.
    for (int r = 0; r < kGradationRows; ++r)
        for (int c = 0; c < kGradationColumns; ++c)
            if (c != 2) {
                EXPECT_NE(GradationTable[r][c], GetShadeTable(100)) << r << " " << c;
            }
    // An own table other than the full one means a percentage from 1 to 99, and so a remainder
    // above zero.
    for (const TRANSPARENCY_PAIR& pair : TransparencyPairs) {
        EXPECT_NE(pair.own, GetShadeTable(100));
        EXPECT_NE(pair.under, ZeroShadeTable());
    }
    const std::string text = dump.str();
    // The dump is written out for reading and not compared with anything; only the write itself is
    // checked.
    std::filesystem::create_directories(KL_TEST_OUTPUT_DIR);
    EXPECT_TRUE(kl::WriteFileReplacing(std::filesystem::path(KL_TEST_OUTPUT_DIR) / "sprite_binding.txt",
                                       text.data(), text.size()));
}

TEST_F(SpriteBindingSample, SecondStartReplaysEveryLookup) {
    std::vector<int> first_run;
    // Run 0 finds no valid cache and has to search by name; run 1 starts over the same folder and
    // must answer from what run 0 left there.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto manager = StartGenerated();
        ASSERT_GT(manager->GetSpriteCount(), 0);
        EXPECT_EQ(manager->IsCacheValid(), run == 1);
        // Taken after the start, so the comparison covers only the searches made by the binding.
        const int searches = manager->GetSearchCount();
        BindGameSprites();
        if (run == 1) {
            EXPECT_EQ(manager->GetSearchCount(), searches);
        } else {
            EXPECT_GT(manager->GetSearchCount(), searches);
        }
        // Samples from several tables, so a lookup replayed wrongly for one of them would differ
        // from the first run.
        std::vector<int> bound = {FogFullSprite, TargetMarkLast, PanelSprites.mineral2_photo,
                                  SlopeFamilies[8].first, TreeFamilies[4].kinds[1].first,
                                  ElementFamilies[5].first, InterfaceSprites.felled_trees[2]};
        if (run == 0) {
            first_run = bound;
        } else {
            EXPECT_EQ(bound, first_run);
        }
        // Closed only once the binding has made its lookups; the next start expects to find a
        // valid cache.
        manager->CloseLookupCache();
    }
}

}  // namespace
