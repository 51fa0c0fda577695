// The result tables and scenes: the text operations the rows are made of, the two lists a game
// enters (against a plain model of their rule), the pages' order, and on the real game object
// over the sample data the scenes 6, 7 and 8 with their pictures, the history copies, an idle
// screen, and the widget test scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "data/player_profile.h"
#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"
#include "engine/gui/item.h"
#include "engine/gui/menu.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/colour.h"
#include "engine/text/language_texts.h"
#include "frontend/button_kl.h"
#include "frontend/game_results.h"
#include "frontend/result_lists.h"
#include "frontend/result_table.h"
#include "frontend/scene_results.h"
#include "frontend/scene_test.h"
#include "frontend/scenes.h"
#include "frontend/text_operations.h"
#include "tests/frontend/karvonia_game.h"

namespace {

namespace fs = std::filesystem;
using kl::test::ReadText;
using kl::test::WriteFramePng;

// 224 glyphs 8 pixels wide.
int RegisterEightPixelFont(GFontList& fonts) {
    FONT_PICTURE picture;
    picture.width = 8;
    picture.height = 16;
    picture.alpha.assign(8 * 16, 255);
    std::string description = "Font=eight\r\nHeight=16\r\nWeight=400\r\nItalic=0\r\nx,y,width\r\n";
    for (int i = 0; i < kFontGlyphCount; ++i) description += "x=0,0,8\r\n";
    return fonts.RegisterFont(picture, description);
}

std::string Text(const CMagicString& text) { return std::string(text.view()); }

TEST(TextOperations, BracketSuffixesNumberPairsAndPaddedColumns) {
    const struct {
        const char* text;
        const char* stripped;
    } brackets[] = {{"Save1 [old]", "Save1"}, {"Save1", "Save1"}, {" [x] y", ""}, {"", ""}, {"a [b] [c]", "a"},
                    {"a[b]", "a[b]"}};
    for (const auto& c : brackets) {
        CMagicString text(c.text);
        StripBracketSuffix(text);
        EXPECT_EQ(Text(text), c.stripped) << c.text;
    }
    EXPECT_EQ(Text(FormatNumberPair(0, 7, ':')), "0:7");
    EXPECT_EQ(Text(FormatNumberPair(3, -int64_t(INT32_MIN), '/')), "3/2147483648");

    GFontList fonts;
    const int font = RegisterEightPixelFont(fonts);
    ASSERT_GE(font, 0);
    GFontList* saved = CurrentFontList;
    CurrentFontList = &fonts;
    const struct {
        const char* text;
        const char* cell;
        int left, right, font;
        const char* padded;
    } pads[] = {
        // The centre 50 - 8 = 42: five blanks (40 pixels) reach it without passing it.
        {"", "ab", 0, 100, font, "     ab"},
        {"x", "ab", 0, 100, font, "x    ab"},
        // A text as wide as the centre position takes no blank; a wider one neither.
        {"abcde", "ab", 0, 96, font, "abcdeab"},
        {"abcdefgh", "ab", 0, 100, font, "abcdefghab"},
        // A font that measures nothing: the padding ends at once.
        {"x", "ab", 0, 100, 7, "xab"},
    };
    for (const auto& c : pads)
        EXPECT_EQ(Text(PadColumnText(CMagicString(c.text), CMagicString(c.cell), c.left, c.right, c.font)), c.padded)
            << c.text << " " << c.right;
    CurrentFontList = saved;
}

GAME_RESULT Result(const char* map, int32_t score) {
    GAME_RESULT r;
    r.map = CMagicString(map);
    r.score = score;
    r.players[0].name = CMagicString("Me");
    return r;
}

// The insertion rule as written, on a plain array.
bool ModelInsert(const GAME_RESULT& result, std::vector<GAME_RESULT>& list, size_t limit) {
    for (GAME_RESULT& entry : list) {
        if (!(entry.map == result.map)) continue;
        if (result.score <= entry.score) return false;
        entry = result;
        return true;
    }
    size_t place = 0;
    while (place < list.size() && list[place].score >= result.score) ++place;
    if (place == list.size() && list.size() >= limit) return false;
    if (list.size() >= limit) list.pop_back();
    list.insert(list.begin() + std::ptrdiff_t(place), result);
    return true;
}

std::vector<std::string> Maps(const GAME_RESULT_LIST& list) {
    std::vector<std::string> maps;
    for (const GAME_RESULT& r : list) maps.push_back(Text(r.map) + ":" + std::to_string(r.score));
    return maps;
}
std::vector<std::string> Maps(const std::vector<GAME_RESULT>& list) {
    std::vector<std::string> maps;
    for (const GAME_RESULT& r : list) maps.push_back(Text(r.map) + ":" + std::to_string(r.score));
    return maps;
}

// The edges of the rule on both kinds of list: the same map replaced in place only by a higher
// score, a full list dropping its last entry, equal scores keeping their order.
TEST(ResultLists, InsertionRulesOnTheFixedAndTheGrowingList) {
    struct CASE {
        const char* name;
        std::vector<std::pair<const char*, int32_t>> before;
        std::pair<const char*, int32_t> added;
        int limit;
        bool taken;
        std::vector<std::string> after;
    };
    const CASE cases[] = {
        {"same map higher: replaced in place", {{"A", 900}, {"B", 700}, {"C", 300}}, {"C", 1000}, 10, true,
         {"A:900", "B:700", "C:1000"}},
        {"same map lower: refused", {{"A", 900}, {"B", 700}}, {"A", 500}, 10, false, {"A:900", "B:700"}},
        {"same map equal: refused", {{"A", 900}}, {"A", 900}, 10, false, {"A:900"}},
        {"between", {{"A", 900}, {"B", 700}}, {"C", 800}, 10, true, {"A:900", "C:800", "B:700"}},
        {"equal score goes behind", {{"A", 700}, {"B", 700}}, {"C", 700}, 10, true, {"A:700", "B:700", "C:700"}},
        {"full: the last drops", {{"A", 9}, {"B", 8}, {"C", 7}}, {"D", 8}, 3, true, {"A:9", "B:8", "D:8"}},
        {"full and lowest: refused", {{"A", 9}, {"B", 8}, {"C", 7}}, {"D", 7}, 3, false, {"A:9", "B:8", "C:7"}},
        {"room at the end", {{"A", 9}}, {"B", -5}, 3, true, {"A:9", "B:-5"}},
        {"empty", {}, {"A", INT32_MIN}, 3, true, {"A:-2147483648"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        GAME_RESULT fixed[10];
        int count = 0;
        GAME_RESULT_LIST growing;
        for (const auto& [map, score] : c.before) {
            fixed[count++] = Result(map, score);
            growing.push_back(Result(map, score));
        }
        const GAME_RESULT added = Result(c.added.first, c.added.second);
        EXPECT_EQ(InsertGameResult(added, fixed, count, c.limit), c.taken);
        EXPECT_EQ(InsertGameResult(added, growing, c.limit), c.taken);
        std::vector<GAME_RESULT> fixed_list(fixed, fixed + count);
        EXPECT_EQ(Maps(fixed_list), c.after);
        EXPECT_EQ(Maps(growing), c.after);
        for (int i = count; i < 10; ++i) EXPECT_TRUE(fixed[i].map.IsEmpty()) << i;
    }
    // An eleventh better result drops the last of the ten best.
    GAME_RESULT best[kBestResultCount];
    int count = 0;
    for (int i = 0; i < kBestResultCount; ++i)
        ASSERT_TRUE(InsertGameResult(Result(("M" + std::to_string(i)).c_str(), 100 - i), best, count, kBestResultCount));
    EXPECT_TRUE(InsertGameResult(Result("New", 95), best, count, kBestResultCount));
    EXPECT_EQ(count, kBestResultCount);
    EXPECT_EQ(Text(best[6].map), "New");  // behind M5, which scores 95 too
    EXPECT_EQ(Text(best[9].map), "M8");
}

// The growing list keeps an index of its maps and of whether its scores fall: over a seeded run
// of insertions (few maps, so that replacements happen; a small limit, so that it fills), direct
// edits, copies and a list read back from a file, it answers as the plain model does.
TEST(ResultLists, TheIndexedListAnswersAsThePlainRule) {
    std::mt19937 random(62);
    for (const size_t limit : {size_t(40), size_t(kOwnResultLimit)}) {
        GAME_RESULT_LIST list;
        std::vector<GAME_RESULT> model;
        for (int step = 0; step < 3000; ++step) {
            const int kind = int(random() % 20);
            if (kind == 0 && !model.empty()) {
                // A direct edit, as the reader or a test may make: map and score both change.
                const size_t at = random() % model.size();
                const GAME_RESULT edited = Result(("E" + std::to_string(random() % 30)).c_str(), int32_t(random() % 1000));
                list[at] = edited;
                model[at] = edited;
            } else if (kind == 1) {
                GAME_RESULT_LIST copy(list);
                list = copy;
            } else {
                const GAME_RESULT added =
                    Result(("M" + std::to_string(random() % 60)).c_str(), int32_t(random() % 1000) - 200);
                ASSERT_EQ(InsertGameResult(added, list, int(limit)), ModelInsert(added, model, limit)) << step;
            }
            ASSERT_EQ(list.size(), model.size()) << step;
            if (step % 50 == 0) {
                ASSERT_EQ(Maps(list), Maps(model)) << step;
            }
        }
        EXPECT_EQ(Maps(list), Maps(model));
    }
}

GAME_RESULT Game(const char* map, int32_t score, bool local_won, bool enemy_won) {
    GAME_RESULT r = Result(map, score);
    r.players[0].won = local_won;
    r.players[1].name = CMagicString("East");
    r.players[1].won = enemy_won;
    return r;
}

// What OK enters after a game, and where it leads otherwise.
TEST(ResultLists, WhatAConfirmedGameEnters) {
    const struct {
        const char* name;
        GAME_RESULT game;
        int32_t best_duel;  // 0: no entry
        int32_t own_duel;
        RESULT_ENTERED entered;
        int32_t best_after, own_after;
    } cases[] = {
        {"won, the best list holds the map higher", Game("Duel", 500, true, false), 700, 0, kEnteredOwn, 700, 500},
        {"won, both hold it higher", Game("Duel", 500, true, false), 700, 600, kEnteredNone, 700, 600},
        {"won and best", Game("Duel", 800, true, false), 700, 600, kEnteredBest, 800, 800},
        {"lost: own only", Game("Duel", 900, false, true), 0, 0, kEnteredOwn, 0, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CEditKLDoc document;
        if (c.best_duel) document.bestResults[0] = Result("Duel", c.best_duel);
        if (c.own_duel) document.profile.ownResults.push_back(Result("Duel", c.own_duel));
        EXPECT_TRUE(IsRecordedResult(c.game, kGameModeMap));
        EXPECT_EQ(EnterGameResult(c.game, document, 0), c.entered);
        EXPECT_EQ(document.bestResults[0].score, c.best_after);
        EXPECT_EQ(document.profile.ownResults.empty() ? 0 : document.profile.ownResults[0].score, c.own_after);
    }
    const GAME_RESULT nobody = Game("Duel", 10, false, false);
    const GAME_RESULT won = Game("Duel", 10, true, false);
    const struct {
        const GAME_RESULT* game;
        int32_t mode;
        bool recorded;
        int back;
    } modes[] = {{&won, 0, false, kSceneCampaign},   {&nobody, 1, false, kSceneMap}, {&nobody, 2, false, kSceneMenuMain},
                 {&nobody, 3, false, kSceneMenuMain}, {&won, 2, true, kSceneMenuMain}, {&won, 4, false, kSceneMenuMain},
                 {&won, 5, false, kSceneMenuMain}};
    for (const auto& m : modes) {
        EXPECT_EQ(IsRecordedResult(*m.game, m.mode), m.recorded) << m.mode;
        EXPECT_EQ(ResultReturnScene(m.mode), m.back) << m.mode;
    }
    // A line without a name never counts, whatever its bytes say.
    GAME_RESULT ghost = nobody;
    ghost.players[5].won = 1;
    EXPECT_FALSE(IsRecordedResult(ghost, kGameModeMap));
}

PLAYER_RESULT Line(const char* name, int32_t total) {
    PLAYER_RESULT line;
    line.name = CMagicString(name);
    line.values[2] = total;  // wood received: the total's only part
    return line;
}

// The players of a page by falling key, with the Part's exchange ordering; lines without a name
// never show, whatever their numbers.
TEST(ResultPages, PlayersByFallingKeyInTheExchangeOrder) {
    const struct {
        const char* name;
        std::vector<std::pair<int, int32_t>> named;  // player, total
        std::vector<int> order;
    } cases[] = {
        {"players 0 and 3 only", {{0, 10}, {3, 20}}, {3, 0}},
        {"50 and 120", {{0, 50}, {1, 120}}, {1, 0}},
        {"5, 5 and 9: the exchange moves player 0 behind player 1", {{0, 5}, {1, 5}, {2, 9}}, {2, 1, 0}},
        {"negative keys", {{0, -2000}, {1, -1500}}, {1, 0}},
        {"equal keys keep their places", {{0, 7}, {1, 7}, {2, 7}}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GAME_RESULT result;
        for (int p = 0; p < kResultPlayerCount; ++p) result.players[p].values[2] = 100000;  // unnamed: ignored
        for (const auto& [player, total] : c.named) result.players[player] = Line("P", total);
        for (int page = 0; page < kResultPageCount; ++page) {
            int order[kResultPlayerCount];
            const int rows = OrderPagePlayers(page, result, order);
            if (page == kResultPageTotals || page == kResultPageResources) {
                EXPECT_EQ(std::vector<int>(order, order + rows), c.order) << page;
            }
            EXPECT_EQ(rows, int(c.named.size())) << page;
        }
    }
    PLAYER_RESULT line;
    line.values[10] = 4;
    line.values[11] = 30;
    line.values[14] = 2;
    line.values[15] = 20;
    line.values[18] = 3;
    line.values[19] = 40;
    line.values[13] = 5;
    EXPECT_EQ(PageKey(kResultPageUnits, line), 30 + 20 - 40);
    EXPECT_EQ(PageKey(kResultPageBuildings, line), 5);
    EXPECT_EQ(PlayerColourRgb(0x00332211), 0x112233);
    EXPECT_EQ(PlayerColourRgb(-1), 0xFFFFFF);
}

// --- On the game object --------------------------------------------------------------------------

struct PLAYER {
    const char* name;
    int32_t race;
    int32_t colour;  // as stored: red in the low byte
    int32_t wood;    // the total is the wood received, units and buildings 0 but where set
    bool won;
    uint8_t ally;
};

GAME_RESULT FourPlayers() {
    GAME_RESULT r;
    r.player = CMagicString("Player");
    r.map = CMagicString("Duel");
    r.file = CMagicString("DUEL.KLC");
    r.time = CMagicString("0:12");
    const PLAYER players[] = {{"Player", 2, 0x000000C0, 50, false, 1},
                              {"East", 1, 0x0000C000, 120, true, 0},
                              {"North", 1, 0x00C00000, 80, true, 0},
                              {"West", 2, 0x0000C0C0, 20, false, 1}};
    for (int p = 0; p < 4; ++p) {
        PLAYER_RESULT& line = r.players[p];
        line.name = CMagicString(players[p].name);
        line.values[0] = players[p].colour;
        line.values[1] = players[p].race;
        line.values[2] = players[p].wood;
        line.values[3] = players[p].wood / 2;
        line.won = players[p].won;
        line.ally = players[p].ally;
    }
    // Player 3 lost 3 units worth 40: its units page cell reads 3/-40.
    r.players[3].values[18] = 3;
    r.players[3].values[19] = 40;
    r.players[1].values[10] = 12;
    r.players[1].values[11] = 60;
    r.score = TotalScore(r.players[0]);
    return r;
}

class ResultsScenes : public kl::test::KarvoniaGameTest {
protected:
    ResultsScenes() : KarvoniaGameTest("results") {}
    void SetUp() override {
        KarvoniaGameTest::SetUp();
        Start();
        ASSERT_EQ(game_->GetCurrentSceneIndex(), kSceneMenuMain);
    }
    GSceneResultsAdvanced& Advanced() {
        return *static_cast<GSceneResultsAdvanced*>(game_->GetScene(kSceneResultsAdvanced));
    }
    GResults& List(int scene) { return *static_cast<GSceneResults*>(game_->GetScene(scene))->GetList(); }
    GComponent* Child(int scene, int id) { return GComponent::FindChildById(game_->GetScene(scene), id); }
    std::vector<std::string> Rows(GResults& list) {
        std::vector<std::string> rows;
        for (GItem* row = list.GetFirstItem(); row; row = row->GetNext()) rows.push_back(row->GetText());
        return rows;
    }
    std::vector<int> RowValues(GResults& list) {
        std::vector<int> values;
        for (GItem* row = list.GetFirstItem(); row; row = row->GetNext()) values.push_back(row->GetValue());
        return values;
    }
    // The colour shown at a row's right margin, where only its background lies.
    int RowBackground(GResults& list, int row) {
        int x = 0, y = 0;
        RowPoint(list, row, 0, x, y);
        int sx = 0, sy = 0;
        list.GetScreenPosition(sx, sy);
        return PixelToColour(game_->Device()->GetSink().GetPixel(sx + list.GetWidth() - 4, y));
    }
    void Shot(const char* name) {
        Tick();
        ASSERT_TRUE(WriteFramePng(game_->Device()->GetSink(), std::string(KL_TEST_OUTPUT_DIR) + "/" + name));
    }
    // Scene 8 for a result as a list opens it (the scene is entered from scene 7).
    void ShowFromOwnList(const GAME_RESULT& result) {
        game_->SwitchScene(kSceneResultsOwn);
        CopyGameResult(result, Advanced().HeldResult());
        game_->SwitchScene(kSceneResultsAdvanced);
        Tick();
    }
};

// The same colour as far as 5 bits a channel keep it.
bool SameColour(int shown, int expected) {
    for (int shift : {0, 8, 16})
        if (std::abs(((shown >> shift) & 0xFF) - ((expected >> shift) & 0xFF)) > 8) return false;
    return true;
}

// Page 0 of four players by falling total, each row backed by its player's colour; a press in
// column 2 shows the units page without OK, any press there page 0 again, presses in columns 0
// and 4 and on the header change nothing; a result of players 0 and 3 shows two rows a page.
TEST_F(ResultsScenes, StatisticsPagesOrderColourAndPresses) {
    ShowFromOwnList(FourPlayers());
    GResults& list = List(kSceneResultsAdvanced);
    EXPECT_EQ(list.GetPage(), kResultPageTotals);
    EXPECT_EQ(RowValues(list), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_TRUE(Child(kSceneResultsAdvanced, kResultsOk)->IsVisible());
    EXPECT_EQ(Child(kSceneResultsAdvanced, kResultsTitle)->GetCaption().c_str(), std::string("Duel (0:12)"));
    EXPECT_EQ(Child(kSceneResultsAdvanced, kResultsPageTitle)->GetCaption().c_str(),
              std::string(GetLanguageTexts()->GetText("Total score")));
    // Fitted to its rows: it ends 2 pixels below the last one.
    EXPECT_EQ(list.GetHeight(), 1 + list.GetTotalHeight() + 2);
    EXPECT_EQ(list.GetHeader()->GetY(), 200);
    EXPECT_EQ(list.GetY(), 200 + list.GetHeader()->GetHeight() + 2);
    Shot("scene-results-advanced.png");
    const int colours[] = {0x00C000, 0x0000C0, 0xC00000, 0xC0C000};  // players 1, 2, 0, 3 as 0xRRGGBB
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(SameColour(RowBackground(list, row), colours[row])) << row << " " << std::hex << RowBackground(list, row);
    const std::string first = Rows(list)[0];
    EXPECT_NE(first.find(std::string("East (") + GetLanguageTexts()->GetText("Marker Rovivadi") + ")"), std::string::npos)
        << first;

    for (int column : {0, 4}) {
        PressRow(list, 1, column);
        EXPECT_EQ(list.GetPage(), kResultPageTotals) << column;
    }
    int hx = 0, hy = 0;
    ScreenPoint(list.GetHeader(), hx, hy);
    ClickAt(hx, hy);
    EXPECT_EQ(list.GetPage(), kResultPageTotals);

    PressRow(list, 0, 2);
    EXPECT_EQ(list.GetPage(), kResultPageUnits);
    EXPECT_FALSE(Child(kSceneResultsAdvanced, kResultsOk)->IsVisible());
    EXPECT_EQ(list.GetColumnCount(), 5);
    EXPECT_EQ(RowValues(list), (std::vector<int>{1, 0, 2, 3}));  // units 60, then equal zeros in place, -40
    EXPECT_NE(Rows(list)[3].find("3/-40"), std::string::npos) << Rows(list)[3];
    EXPECT_NE(Rows(list)[0].find("12/60"), std::string::npos) << Rows(list)[0];
    Shot("scene-results-units.png");
    PressRow(list, 3, 0);
    EXPECT_EQ(list.GetPage(), kResultPageTotals);
    EXPECT_TRUE(Child(kSceneResultsAdvanced, kResultsOk)->IsVisible());
    for (int column : {1, 3}) {
        PressRow(list, 0, column);
        EXPECT_EQ(list.GetPage(), column);
        EXPECT_EQ(list.GetColumnCount(), column == 1 ? 6 : 5);
        PressRow(list, 0, 1);
        EXPECT_EQ(list.GetPage(), kResultPageTotals);
    }

    GAME_RESULT two;
    two.map = CMagicString("Duel");
    two.players[0] = Line("Zero", 1);
    two.players[3] = Line("Three", 2);
    two.players[5].values[2] = 99;  // no name: never shown
    list.ShowPage(kResultPageTotals, two);
    for (int page = 0; page < kResultPageCount; ++page) {
        list.ShowPage(page, list.GetResult());
        EXPECT_EQ(list.GetItemCount(), 2) << page;
    }
}

// Scene 7 leaves out entries without a map, and each row opens its own entry; scene 6 lists
// the best results and "Menu Advanced" opens the selected one; OK goes back to the list, "Отмена"
// to the main menu.
TEST_F(ResultsScenes, ListsShowTheirEntriesAndOpenTheEntryOfTheRow) {
    GAME_RESULT_LIST& own = Profile().ownResults;
    own.push_back(GAME_RESULT());  // no map: not shown
    for (const char* map : {"Duel", "FourCorners", "Battle"}) {
        GAME_RESULT r = FourPlayers();
        r.map = CMagicString(map);
        own.push_back(r);
    }
    own[3].score = 7;
    game_->SwitchScene(kSceneResultsOwn);
    GResults& list = List(kSceneResultsOwn);
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(RowValues(list), (std::vector<int>{1, 2, 3}));
    EXPECT_NE(Rows(list)[1].find("FourCorners"), std::string::npos);
    EXPECT_NE(Rows(list)[1].find("2/2"), std::string::npos) << Rows(list)[1];  // allies and enemies
    Shot("scene-results-own.png");
    int x = 0, y = 0;
    RowPoint(list, 2, 1, x, y);
    DoubleClickAt(x, y);
    ASSERT_EQ(game_->GetCurrentSceneIndex(), kSceneResultsAdvanced);
    EXPECT_EQ(Text(Advanced().HeldResult().map), "Battle");
    EXPECT_EQ(Advanced().HeldResult().score, 7);
    ClickOn(Child(kSceneResultsAdvanced, kResultsOk));
    EXPECT_EQ(game_->GetCurrentSceneIndex(), kSceneResultsOwn);

    document_->bestResults[0] = FourPlayers();
    document_->bestResults[1] = FourPlayers();
    document_->bestResults[1].map = CMagicString("FourCorners");
    document_->bestResults[1].players[0].won = 1;
    game_->SwitchScene(kSceneResultsBest);
    GResults& best = List(kSceneResultsBest);
    ASSERT_EQ(best.GetItemCount(), 2);
    EXPECT_EQ(best.GetFirstItem()->GetImageIndex(), game_->GetIconIndex(kIconLost));
    EXPECT_EQ(best.GetLastItem()->GetImageIndex(), game_->GetIconIndex(kIconWon));
    ClickOn(Child(kSceneResultsBest, kResultsAdvanced));  // nothing selected: nothing happens
    EXPECT_EQ(game_->GetCurrentSceneIndex(), kSceneResultsBest);
    PressRow(best, 1, 0);
    Shot("scene-results-best.png");
    ClickOn(Child(kSceneResultsBest, kResultsAdvanced));
    ASSERT_EQ(game_->GetCurrentSceneIndex(), kSceneResultsAdvanced);
    EXPECT_EQ(Text(Advanced().HeldResult().map), "FourCorners");
    ClickOn(Child(kSceneResultsAdvanced, kResultsOk));
    EXPECT_EQ(game_->GetCurrentSceneIndex(), kSceneResultsBest);
    ClickOn(Child(kSceneResultsBest, kResultsCancel));
    EXPECT_EQ(game_->GetCurrentSceneIndex(), kSceneMenuMain);
}

// History and Delete follow the copy in the player's folder: offered from a list, deleted by
// the box with both buttons hidden (and still hidden on the next visit), never right after a game
// and never for a map text that is no plain file name, even with such a file in the data folder.
TEST_F(ResultsScenes, HistoryButtonsFollowTheCopies) {
    const fs::path user = root_ / "Users" / "Player";
    ASSERT_TRUE(kl::WriteFileReplacing(user / "Duel.hsr", "orders", 6));
    ASSERT_TRUE(kl::WriteFileReplacing(user / "Duel.inp", "frames", 6));
    ASSERT_TRUE(kl::WriteFileReplacing(root_ / "escape.hsr", "orders", 6));
    GSceneResultsAdvanced& scene = Advanced();
    ShowFromOwnList(FourPlayers());
    EXPECT_TRUE(Child(kSceneResultsAdvanced, kResultsHistory)->IsVisible());
    EXPECT_TRUE(Child(kSceneResultsAdvanced, kResultsDelete)->IsVisible());
    ClickOn(Child(kSceneResultsAdvanced, kResultsDelete));
    ASSERT_EQ(game_->GetTopModal(), &scene.GetHistoryBox());
    EXPECT_STREQ(scene.GetHistoryBox().GetCaption().c_str(), GetLanguageTexts()->GetText("KL"));
    ClickOn(scene.GetHistoryBox().GetChild(2));  // Cancel: nothing goes
    EXPECT_TRUE(fs::exists(user / "Duel.hsr"));
    ClickOn(Child(kSceneResultsAdvanced, kResultsDelete));
    ClickOn(scene.GetHistoryBox().GetChild(1));  // OK
    EXPECT_EQ(game_->GetTopModal(), nullptr);
    EXPECT_FALSE(fs::exists(user / "Duel.hsr"));
    EXPECT_FALSE(fs::exists(user / "Duel.inp"));
    EXPECT_FALSE(Child(kSceneResultsAdvanced, kResultsHistory)->IsVisible());
    EXPECT_FALSE(Child(kSceneResultsAdvanced, kResultsDelete)->IsVisible());
    ShowFromOwnList(FourPlayers());
    EXPECT_FALSE(Child(kSceneResultsAdvanced, kResultsHistory)->IsVisible());

    // Right after a game an older copy is not offered.
    ASSERT_TRUE(kl::WriteFileReplacing(user / "Duel.hsr", "orders", 6));
    ShowFromOwnList(FourPlayers());
    EXPECT_TRUE(Child(kSceneResultsAdvanced, kResultsHistory)->IsVisible());
    game_->SwitchScene(kSceneGame);
    game_->SwitchScene(kSceneResultsAdvanced);
    EXPECT_FALSE(Child(kSceneResultsAdvanced, kResultsHistory)->IsVisible());

    GAME_RESULT escape = FourPlayers();
    escape.map = CMagicString("../../escape");
    ShowFromOwnList(escape);
    EXPECT_FALSE(Child(kSceneResultsAdvanced, kResultsHistory)->IsVisible());
    EXPECT_FALSE(Child(kSceneResultsAdvanced, kResultsDelete)->IsVisible());
    // Pressed all the same (the dispatcher's row), it replays nothing and deletes nothing.
    auto* history = static_cast<GButtonKL*>(Child(kSceneResultsAdvanced, kResultsHistory));
    history->OnClick(0, -1, -1);
    EXPECT_EQ(game_->GetCurrentSceneIndex(), kSceneResultsAdvanced);
    scene.DeleteHistory();
    EXPECT_TRUE(fs::exists(root_ / "escape.hsr"));
    EXPECT_NE(ReadText(root_ / "error.log").find("No history"), std::string::npos);
    fs::remove(root_ / "error.log");
}

// An idle result screen shows no new frame for five seconds: entered, and with a row pressed
// (the list holding the focus).
TEST_F(ResultsScenes, AnIdleResultScreenShowsNoNewFrame) {
    Profile().ownResults.push_back(FourPlayers());
    for (int scene : {kSceneResultsOwn, kSceneResultsAdvanced, kSceneResultsBest}) {
        SCOPED_TRACE(scene);
        if (scene == kSceneResultsAdvanced) {
            ShowFromOwnList(FourPlayers());
        } else {
            game_->SwitchScene(scene);
        }
        if (scene == kSceneResultsOwn) PressRow(List(scene), 0, 0);
        MoveTo(5, 5);
        for (int i = 0; i < 3; ++i) Tick();
        const int shown = game_->GetPresentedFrameCount();
        for (int i = 0; i < 5000 / 17; ++i) Tick();
        EXPECT_EQ(game_->GetPresentedFrameCount(), shown);
    }
}

// The widget test scene: its widgets, the popup on the right button opened down to "Menu Level
// 3", and the button's message box.
TEST_F(ResultsScenes, TheTestSceneAndItsPopup) {
    auto* scene = static_cast<GSceneTest*>(game_->GetScene(kSceneTest));
    game_->SwitchScene(kSceneTest);
    EXPECT_EQ(scene->GetChildCount(), 6);
    ClickAt(300, 400, 1);
    GMenu& popup = scene->GetPopup();
    ASSERT_EQ(game_->GetTopModal(), &popup);
    EXPECT_EQ(popup.GetX(), 301);
    // Down the levels: "Menu Test 3", "Menu Level 26", "Menu Level 3".
    GMenu* level = &popup;
    for (const char* text : {"Menu Test 3", "Menu Level 26", "Menu Level 3"}) {
        ASSERT_NE(level, nullptr) << text;
        GItem* item = level->GetFirstItem();
        while (item && std::string(item->GetText() ? item->GetText() : "") != text) item = item->GetNext();
        ASSERT_NE(item, nullptr) << text;
        int x = 0, y = 0;
        level->GetScreenPosition(x, y);
        int cx = 0, cy = 0;
        level->GetClientOffset(cx, cy);
        int ox = 0, oy = 0;
        level->GetContentOffset(ox, oy);
        MoveTo(x + cx + ox + 20, y + cy + oy + item->GetY() + item->GetHeight() / 2);
        Tick();
        EXPECT_EQ(level->GetSelection(), item) << text;
        if (std::string(text) != "Menu Level 3") level = level->GetOpenSubmenu();
    }
    Shot("scene-test.png");
    game_->GetTopModal()->EndModal();
    ASSERT_EQ(game_->GetTopModal(), nullptr);
    ClickOn(scene->GetChild(5));  // "Кнопка"
    ASSERT_EQ(game_->GetTopModal(), &scene->GetMessageBox());
    EXPECT_STREQ(scene->GetMessageBox().GetCaption().c_str(), "Проверочное сообщение"_cp.c_str());
    game_->SwitchScene(kSceneMenuMain);
    EXPECT_EQ(game_->GetTopModal(), nullptr);
}

}  // namespace
