// The front end's road into a game and out on the real game object over a copy of the sample
// data (a memory display device of a chosen desktop size, a manual clock): the first-start demo,
// a single-map game on "Duel" from the starting screen to the result, restarts, replays, the
// options a game starts with and what it writes back, and the faults mended on the way.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "data/error_log.h"
#include "data/game_config.h"
#include "data/player_profile.h"
#include "engine/base/file_io.h"
#include "engine/gui/message_box.h"
#include "engine/text/language_texts.h"
#include "engine/gui/button.h"
#include "engine/gui/combo_box.h"
#include "engine/gui/edit.h"
#include "engine/gui/list_box.h"
#include "engine/platform/loop_handler.h"
#include "engine/platform/main_window.h"
#include "engine/platform/tick_clock.h"
#include "engine/surface/surface16.h"
#include "frontend/button_kl.h"
#include "frontend/game_karvonia.h"
#include "frontend/game_results.h"
#include "frontend/result_table.h"
#include "frontend/input_script.h"
#include "frontend/music.h"
#include "frontend/scene_game.h"
#include "frontend/scene_menu_main.h"
#include "frontend/scene_results.h"
#include "frontend/scene_starting.h"
#include "frontend/scenes.h"
#include "frontend/script_player.h"
#include "frontend/text_operations.h"
#include "map/game_resources.h"
#include "sim/game_speed.h"
#include "sim/game_step.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/session_mission.h"
#include "tests/frontend/karvonia_game.h"
#include "tests/frontend/sample_data_copy.h"
#include "tests/harness/png_writer.h"
#include "tests/harness/probe.h"
#include "tests/harness/test_device.h"
#include "tests/harness/test_folder.h"
#include "tests/harness/test_platform.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kTickMs = 17;

using kl::test::CopySampleData;
using kl::test::GTestKarvonia;
using kl::test::ReadText;
using kl::test::WriteFramePng;

class FlowTest : public kl::test::KarvoniaGameTest {};

using FlowDemo = FlowTest;

// The first-start demo and the edges of the road, on four desktops: the demo at 1152 x 864 where
// the device lists it, else the default 800 x 600; the menus at the requested 1024 x 768 after
// the replay; "demo.ctl" written; the next start in the main menu; the profile untouched.
TEST_F(FlowDemo, FirstStartPlaysTheDemoOnEveryDesktop) {
    const struct {
        int width, height;
        int game_width, game_height;
    } desktops[] = {{800, 600, 800, 600}, {1024, 768, 800, 600}, {1152, 864, 1152, 864}, {1280, 1024, 800, 600}};
    for (const auto& d : desktops) {
        SCOPED_TRACE(std::to_string(d.width) + " x " + std::to_string(d.height));
        kl::TestFolder folder{"flow-demo"};
        root_ = folder.Path();
        copied_ = false;
        GTestKarvonia& game = Start(d.width, d.height, true);
        ASSERT_EQ(game.GetCurrentSceneIndex(), kSceneGame);
        EXPECT_EQ(GameMode, kGameModeMap);  // the replay runs in its recorded mode
        EXPECT_TRUE(DEMO_SESSION);
        EXPECT_EQ(game.GetDevice()->GetWidth(), d.game_width);
        EXPECT_EQ(game.GetDevice()->GetHeight(), d.game_height);
        EXPECT_EQ(GetGameResources().sprites->screen_width, d.game_width);
        EXPECT_EQ(RUNNING_OPTIONS.gameSpeed, 4);
        EXPECT_TRUE(fs::exists(root_ / "demo.ctl"));
        EXPECT_EQ(game.GetScene(kSceneGame)->GetPreviousSceneIndex(), kSceneStarting);
        EXPECT_EQ(game.GetScene(kSceneStarting)->GetPreviousSceneIndex(), kSceneLoading);
        const size_t played = Profile().playedMissions.size();
        TickToGameTick(48);
        EXPECT_GE(GAME_TICK, 48);
        // The replay's end: the main menu, in mode 5, nothing recorded.
        EndSessionToScene(kSceneMenuMain);
        EXPECT_EQ(game.GetCurrentSceneIndex(), kSceneMenuMain);
        EXPECT_EQ(GameMode, kGameModeReplay);
        EXPECT_EQ(Profile().playedMissions.size(), played);
        EXPECT_TRUE(ShownResult().map.IsEmpty());
        EXPECT_EQ(game.GetDevice()->GetWidth(), 1024);
        EXPECT_EQ(game.GetDevice()->GetScreenWidth(), d.width);  // the desktop again
        EXPECT_FALSE(game.GetDevice()->GetScreenSwitching());
        EXPECT_FALSE(fs::exists(root_ / "debug.log")) << ReadText(root_ / "debug.log");
        EXPECT_FALSE(fs::exists(root_ / "error.log")) << ReadText(root_ / "error.log");
        // The next start shows the main menu.
        EXPECT_EQ(Start(d.width, d.height).GetCurrentSceneIndex(), kSceneMenuMain);
        game_.reset();
    }
}

// Without "Demo/demo.inp" the main menu shows, game mode 5 stays and no "demo.ctl" is written;
// the next start tries the demo again.
TEST_F(FlowDemo, WithoutTheFrameHistoryTheMainMenuShowsAndTheNextStartTriesAgain) {
    CopySampleData(root_, true);
    copied_ = true;
    fs::remove(root_ / "Demo" / "demo.inp");
    for (int start = 0; start < 2; ++start) {
        GTestKarvonia& game = Start();
        EXPECT_EQ(game.GetCurrentSceneIndex(), kSceneMenuMain);
        EXPECT_EQ(GameMode, kGameModeReplay);
        EXPECT_FALSE(fs::exists(root_ / "demo.ctl"));
        EXPECT_FALSE(fs::exists(root_ / "input.log"));
        EXPECT_TRUE(fs::exists(root_ / "keyboard.log"));  // the order history is copied all the same
    }
}

// The road into "Duel" as the lobby's Start takes it: the starting screen is passed within the
// switch to it, 48 game ticks run, quitting the mission shows the result: two named lines (the
// opponent still playing and not allied counts as won), no time played yet, the options and the
// played map in the profile, the game's history kept.
TEST_F(FlowTest, DuelFromTheStartingScreenToTheResult) {
    GTestKarvonia& game = Start();
    ASSERT_EQ(game.GetCurrentSceneIndex(), kSceneMenuMain);
    Profile().settings.musicVolume = 9;  // a profile from a file: clamped to the top step
    Profile().settings.gameSpeed = 3;
    ChooseDuel();
    std::vector<int> presented_scenes;
    game.Device()->SetPresentObserver([&](const GMemoryFrameSink& sink) {
        presented_scenes.push_back(game.GetCurrentSceneIndex());
        if (game.GetCurrentSceneIndex() == kSceneStarting)
            WriteFramePng(sink, std::string(KL_TEST_OUTPUT_DIR) + "/scene-starting.png");
    });
    game.SwitchScene(kSceneStarting);
    game.Device()->SetPresentObserver(nullptr);
    ASSERT_EQ(game.GetCurrentSceneIndex(), kSceneGame);
    // The starting screen was shown (its picture on screen before and after the mode change)
    // and left (its picture freed) inside the switch that entered it.
    EXPECT_GE(std::count(presented_scenes.begin(), presented_scenes.end(), kSceneStarting), 2);
    EXPECT_EQ(game.GetScene(kSceneStarting)->GetBackgroundImage(), nullptr);
    EXPECT_EQ(game.GetScene(kSceneGame)->GetPreviousSceneIndex(), kSceneStarting);
    EXPECT_EQ(CurrentGameScene, game.GetScene(kSceneGame));
    EXPECT_EQ(RUNNING_OPTIONS.musicVolume, 5);
    EXPECT_EQ(GAME_SPEED, 3);
    EXPECT_TRUE(SESSION_RUNNING);
    EXPECT_TRUE(SessionRecordFlag);
    EXPECT_EQ(std::string(PLAYERS[0].name.view()), "Player");  // the local slot takes the profile's name

    TickToGameTick(48);
    ASSERT_GE(GAME_TICK, 48);
    EndSessionToScene(kSceneResultsAdvanced);  // quit mission
    EXPECT_EQ(game.GetCurrentSceneIndex(), kSceneResultsAdvanced);
    EXPECT_EQ(CurrentGameScene, nullptr);
    EXPECT_EQ(game.GetBackSurface()->GetWidth(), 1024);

    const GAME_RESULT& result = ShownResult();
    EXPECT_EQ(std::string(result.player.view()), "Player");
    EXPECT_EQ(std::string(result.map.view()), "Duel");
    EXPECT_EQ(std::string(result.file.view()), "DUEL.KLC");
    EXPECT_EQ(std::string(SessionWorldPath.view()), "DUEL.KLC");
    EXPECT_EQ(std::string(result.time.view()), "0:0");
    int named = 0;
    for (const PLAYER_RESULT& line : result.players) named += !line.name.IsEmpty();
    EXPECT_EQ(named, 2);
    EXPECT_EQ(std::string(result.players[0].name.view()), "Player");
    EXPECT_EQ(std::string(result.players[1].name.view()), "East");
    EXPECT_FALSE(result.players[0].won);  // the local player, still playing, is its own ally
    EXPECT_TRUE(result.players[1].won);
    EXPECT_EQ(result.players[0].values[1], 2);  // Karvon
    EXPECT_EQ(result.score, TotalScore(result.players[0]));
    EXPECT_GT(result.players[1].values[2], 0);  // the Rovivadi's wood received

    EXPECT_EQ(Profile().settings.musicVolume, 5);
    EXPECT_EQ(Profile().settings.gameSpeed, 3);
    ASSERT_EQ(Profile().playedMissions.size(), 1u);
    EXPECT_EQ(std::string(Profile().playedMissions[0].mission.view()), "Duel");
    EXPECT_EQ(std::string(Profile().settings.mapFile.view()), "DUEL.KLC");
    EXPECT_FALSE(Profile().playedMissions[0].won);
    EXPECT_EQ(document_->maps[size_t(document_->FindMap("Duel"))].playedState, kPlayed);
    EXPECT_GT(fs::file_size(root_ / "keyboard.log"), 0u);
    EXPECT_FALSE(fs::exists(root_ / "error.log")) << ReadText(root_ / "error.log");
}

// A restart records the result and the played map first, keeps the display mode and does not
// change the music to the menus' track; the new session starts at once.
TEST_F(FlowTest, RestartRecordsAndKeepsTheDisplay) {
    GTestKarvonia& game = Start(1280, 1024);
    Profile().settings.screenMode = 12801024;
    ChooseDuel();
    game.SwitchScene(kSceneStarting);
    ASSERT_EQ(game.GetCurrentSceneIndex(), kSceneGame);
    EXPECT_EQ(game.GetDevice()->GetWidth(), 1280);
    TickToGameTick(24);
    const int music = Music.channel;
    EndSessionToScene(kSceneStarting);  // restart mission
    EXPECT_EQ(game.GetCurrentSceneIndex(), kSceneGame);
    EXPECT_TRUE(SESSION_RUNNING);
    EXPECT_EQ(GAME_TICK, 0);
    EXPECT_EQ(game.GetDevice()->GetWidth(), 1280);
    EXPECT_EQ(game.GetDevice()->GetScreenWidth(), 1280);
    EXPECT_EQ(Profile().playedMissions.size(), 1u);
    EXPECT_EQ(std::string(ShownResult().map.view()), "Duel");
    if (music >= 0) {
        EXPECT_GE(Music.channel, 0);  // a game track plays again
    }
}

// The display mode a game starts in: the profile's when the device lists it, else 800 x 600; with
// "Журнал ввода" 1024 x 768 and speed 4, whatever the profile says, written back at the end.
TEST_F(FlowTest, ScreenModesAndTheInputLogSwitch) {
    const struct {
        int32_t screen_mode;
        bool input_log;
        int width;
        int speed;
    } cases[] = {{16001200, false, 800, 2}, {10240768, false, 1024, 2}, {8000600, true, 1024, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen_mode);
        GTestKarvonia& game = Start(1280, 1024);
        GAME_CONFIG.inputLog = c.input_log;
        Profile().settings.screenMode = c.screen_mode;
        Profile().settings.gameSpeed = 2;
        ChooseDuel();
        game.SwitchScene(kSceneStarting);
        EXPECT_EQ(game.GetDevice()->GetWidth(), c.width);
        EXPECT_EQ(GAME_SPEED, c.speed);
        TickToGameTick(2);
        EndSessionToScene(kSceneResultsAdvanced);
        EXPECT_EQ(Profile().settings.gameSpeed, c.speed);
        EXPECT_EQ(Profile().settings.screenMode, c.input_log ? 10240768 : c.screen_mode);
        GAME_CONFIG.inputLog = false;
    }
}

// Names from the profile that would lead out of the maps folder start no game: a line, and the
// first frame ends the session as a failed load without a result.
TEST_F(FlowTest, ProfilePathsThatLeaveTheMapsFolderAreRefused) {
    const char* const folders[] = {"../Duel", "Du/el", "Duel\x01", ".."};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        GTestKarvonia& game = Start();
        ChooseDuel();
        Profile().settings.mapFolder = CMagicString(folder);
        fs::remove(root_ / "error.log");
        game.SwitchScene(kSceneStarting);
        ASSERT_EQ(game.GetCurrentSceneIndex(), kSceneGame);
        EXPECT_EQ(CURRENT_MISSION, nullptr);
        Tick();
        EXPECT_EQ(game.GetCurrentSceneIndex(), kSceneMenuMain);
        EXPECT_TRUE(Profile().playedMissions.empty());
        EXPECT_NE(ReadText(root_ / "error.log").find("not started"), std::string::npos) << ReadText(root_ / "error.log");
    }
}

// The window closed in a game: the session goes before the catalogue, and no result is kept.
TEST_F(FlowTest, ClosingInAGameFreesTheSessionWithoutAResult) {
    GTestKarvonia& game = Start();
    ChooseDuel();
    game.SwitchScene(kSceneStarting);
    TickToGameTick(5);
    ASSERT_TRUE(SESSION_RUNNING);
    game.EndRunningGame();
    EXPECT_FALSE(SESSION_RUNNING);
    EXPECT_EQ(CurrentGameScene, nullptr);
    EXPECT_TRUE(Profile().playedMissions.empty());
    EXPECT_TRUE(ShownResult().map.IsEmpty());
    EXPECT_EQ(game.GetBackSurface()->GetWidth(), 1024);
}

// The history of a finished game replays from the player's folder (button 123), its frame
// history only when there is one; the replay records nothing.
TEST_F(FlowTest, HistoryReplayCopiesThePlayersFilesOverTheHistories) {
    GTestKarvonia& game = Start();
    ChooseDuel();
    game.SwitchScene(kSceneStarting);
    TickToGameTick(30);
    EndSessionToScene(kSceneResultsAdvanced);
    const std::string orders = GetHistoryHsrPath(ShownResult().map.view());
    ASSERT_FALSE(orders.empty());
    EXPECT_EQ(fs::path(orders).filename(), "Duel.hsr");
    fs::copy_file(root_ / "keyboard.log", orders);
    ASSERT_TRUE(kl::WriteFileReplacing(root_ / "input.log", "stale", 5));
    const size_t played = Profile().playedMissions.size();
    auto* replay = new GButtonKL;
    ASSERT_TRUE(replay->Create(game.GetScene(kSceneResultsAdvanced), STYLE_VISIBLE, 0, 0, 10, 10, 123, "Menu History"));
    replay->OnClick(0, -1, -1);
    EXPECT_EQ(game.GetCurrentSceneIndex(), kSceneGame);
    EXPECT_TRUE(DEMO_SESSION);
    EXPECT_FALSE(fs::exists(root_ / "input.log"));
    EXPECT_EQ(ReadText(root_ / "keyboard.log"), ReadText(orders));
    TickToGameTick(30);
    EndSessionToScene(kSceneMenuMain);
    EXPECT_EQ(Profile().playedMissions.size(), played);
    EXPECT_FALSE(fs::exists(root_ / "debug.log")) << "the replay went out of step";
}

// After a game on "Duel" the statistics show on page 0 (a press in column 2 shows page 2, any
// press there page 0); OK enters the game (East won, so it is recorded; the local player lost, so
// only into the own results) with the box "Own results", whose OK leads to the main menu; the
// profile on disk holds the result and the player's folder the game's order history. A game from
// a saved game is entered without a copy; a won one goes into the best list, which "menu.ctl"
// holds at exit.
TEST_F(FlowTest, ConfirmingAGameEntersTheListsAndKeepsItsHistory) {
    GTestKarvonia& game = Start();
    ChooseDuel();
    game.SwitchScene(kSceneStarting);
    TickToGameTick(48);
    EndSessionToScene(kSceneResultsAdvanced);
    ASSERT_EQ(game.GetCurrentSceneIndex(), kSceneResultsAdvanced);
    auto& scene = *static_cast<GSceneResultsAdvanced*>(game.GetScene(kSceneResultsAdvanced));
    GResults& list = *scene.GetList();
    EXPECT_EQ(list.GetPage(), kResultPageTotals);
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_FALSE(GComponent::FindChildById(&scene, kResultsHistory)->IsVisible());
    PressRow(list, 0, 2);
    EXPECT_EQ(list.GetPage(), kResultPageUnits);
    PressRow(list, 1, 4);
    EXPECT_EQ(list.GetPage(), kResultPageTotals);

    ClickOn(GComponent::FindChildById(&scene, kResultsOk));
    GMessageBox& box = static_cast<GButtonAdvancedOK*>(GComponent::FindChildById(&scene, kResultsOk))->GetAddedBox();
    ASSERT_EQ(game.GetTopModal(), &box);
    ASSERT_GE(box.GetChildCount(), 2);
    EXPECT_STREQ(box.GetChild(0)->GetCaption().c_str(), GetLanguageTexts()->GetText("Own results"));
    ClickOn(box.GetChild(1));
    EXPECT_EQ(game.GetCurrentSceneIndex(), kSceneMenuMain);
    const fs::path user = root_ / "Users" / "Player";
    ASSERT_TRUE(fs::exists(user / "Duel.hsr"));
    EXPECT_EQ(ReadText(user / "Duel.hsr"), ReadText(root_ / "keyboard.log"));
    EXPECT_FALSE(fs::exists(user / "Duel.inp"));  // the menus' games record no frame history
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(kl::ReadWholeFile(user / "control.usr", bytes));
        PLAYER_PROFILE saved;
        kl::ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(saved.Read(in));
        ASSERT_EQ(saved.ownResults.size(), 1u);
        EXPECT_EQ(std::string(saved.ownResults[0].map.view()), "Duel");
        saved.playerName = CMagicString();
    }
    EXPECT_TRUE(document_->bestResults[0].map.IsEmpty());

    // A game loaded from a saved game (as the in-game load leaves the session) keeps no copy; a
    // won one enters the best list.
    fs::remove(user / "Duel.hsr");
    ChooseDuel();
    game.SwitchScene(kSceneStarting);
    TickToGameTick(24);
    SessionFromSavedGame = true;
    EndSessionToScene(kSceneResultsAdvanced);
    scene.HeldResult().players[0].won = 1;
    scene.HeldResult().score = Profile().ownResults[0].score + 1;
    ClickOn(GComponent::FindChildById(&scene, kResultsOk));
    ASSERT_EQ(game.GetTopModal(), &box);
    EXPECT_STREQ(box.GetChild(0)->GetCaption().c_str(), GetLanguageTexts()->GetText("Best results"));
    ClickOn(box.GetChild(1));
    EXPECT_FALSE(fs::exists(user / "Duel.hsr"));
    SessionFromSavedGame = false;
    ASSERT_EQ(std::string(document_->bestResults[0].map.view()), "Duel");
    EXPECT_EQ(Profile().ownResults.size(), 1u);  // the same map, replaced in place

    document_->writeMenuCtlOnExit = true;
    const GAME_RESULT best = document_->bestResults[0];
    // As the program ends: the catalogue goes while the game object (its platform) still exists.
    document_.reset();
    CurrentDocument = nullptr;
    game_.reset();
    CEditKLDoc again;
    CMagicString player;
    ASSERT_TRUE(again.ReadMenuCtlFile((root_ / "menu.ctl").string().c_str(), player));
    EXPECT_EQ(std::string(player.view()), "Player");
    EXPECT_EQ(std::string(again.bestResults[0].map.view()), "Duel");
    EXPECT_EQ(again.bestResults[0].score, best.score);
    EXPECT_TRUE(again.bestResults[1].map.IsEmpty());
    EXPECT_FALSE(fs::exists(root_ / "error.log")) << ReadText(root_ / "error.log");
}

// Part of the dispatcher: ids without a row do nothing; "Menu Single game" twice leaves its row
// open once and every other main button shown; the rows of the table are in id order.
TEST_F(FlowTest, DispatcherRowsOpenTheirSubButtons) {
    Start();
    for (int id : {1, 1}) {
        auto* single = static_cast<GButton*>(MenuButton(id));
        ASSERT_NE(single, nullptr);
        single->SetVisible(true);
        single->OnClick(0, -1, -1);
    }
    for (int id : {2, 3, 102, 4, 63, 5, 0, 6, 7, 8}) EXPECT_TRUE(MenuButton(id)->IsVisible()) << id;
    for (int id : {1, 103, 113, 12, 13}) EXPECT_FALSE(MenuButton(id)->IsVisible()) << id;
    const std::vector<int> ids = ButtonActionIds();
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    for (int id : ids) EXPECT_TRUE(id >= 1 && id <= 159) << id;
    MenuButton(12)->SetVisible(true);
    static_cast<GButton*>(MenuButton(12))->OnClick(0, -1, -1);
    EXPECT_EQ(game_->GetCurrentSceneIndex(), kSceneResultsOwn);
}

// The step scripts' player on the game object: its events go through SDL's queue and the main
// window's handler as a person's would: a click and a double click, rows of a list (scrolled
// into view) and of a combo box's drop-down list picked, a field emptied by keys and typed
// into, a key, the game object's ticks; every step logged.
TEST_F(FlowTest, AScriptPlaysItsStepsThroughTheEventQueue) {
    GTestKarvonia& game = Start();
    ASSERT_EQ(CreateMainWindow(), 1);
    GScene* scene = game.GetScene(kSceneTest);
    auto* button = new ProbeOf<GButton>;
    ASSERT_TRUE(button->Create(scene, STYLE_VISIBLE | STYLE_BORDER, 20, 20, 100, 20, 5, "Five"));
    auto* list = new GListBox;
    ASSERT_TRUE(list->Create(scene, STYLE_VISIBLE | STYLE_BORDER, 20, 60, 150, 60, 6, nullptr));
    for (const char* text : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota"})
        GListBase::InsertItem(list->GetLastItem(), list, GListBox::CreateItem(COLOR_DEFAULT, -1, list, text));
    auto* edit = new GEdit;
    ASSERT_TRUE(edit->Create(scene, STYLE_VISIBLE | STYLE_BORDER, 20, 140, 150, 20, 7, "old text"));
    auto* combo = new GComboBox;
    ASSERT_TRUE(combo->Create(scene, STYLE_VISIBLE | STYLE_BORDER, 200, 20, 120, 20, 8, ""));
    for (const char* text : {"One", "Two", "Three"}) GComboBox::AddString(text, combo, -1);
    game.SwitchScene(kSceneTest);

    std::vector<SCRIPT_STEP> steps;
    std::string error;
    ASSERT_TRUE(ReadInputScript("click 5\ndclick 5\npick 6 Gam\npick 6 #9\nset-text 7 new one\n"
                                "expect 7 text=new one\npick 8 Two\nexpect 8 text=Two\nkey Escape\nticks 3\n",
                                steps, error))
        << error;
    kl::TestFolder out{"script-out"};
    GScriptPlayer player(steps, out.Path(), false);
    ASSERT_TRUE(player.Begin(game));
    for (int pass = 0; pass < 2000 && !player.Finished() && !player.Failed(); ++pass) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleWindowMessage(game, event);
        RunLoopHandlers();
        Tick();
    }
    const std::string log = ReadText(fs::path(out.Path()) / "script.log");
    EXPECT_TRUE(player.Finished()) << log;
    EXPECT_FALSE(player.Failed()) << log;
    EXPECT_EQ(button->Count("Click"), 2) << log;
    EXPECT_EQ(button->Count("DoubleClick"), 1);
    ASSERT_NE(list->GetSelection(), nullptr);
    EXPECT_STREQ(list->GetSelection()->GetText(), "Iota");
    EXPECT_STREQ(edit->GetCaption().c_str(), "new one");
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(steps.size()));
    EXPECT_NE(log.find(" scene=9 mode=5 tick=-1 pick 6 #9\n"), std::string::npos) << log;

    // Another game size and a pointer that is not grabbed (it reports window positions, which
    // the device maps to the game's): the click lands on the button all the same.
    SDL_SetRelativeMouseMode(SDL_FALSE);
    game.GetDevice()->SetScreenSwitching(false);
    ASSERT_TRUE(game.GetDevice()->SetMode({800, 600, 32}));
    ASSERT_EQ(game.GetDevice()->GetScreenWidth(), 1024);
    ASSERT_TRUE(ReadInputScript("click 5 90 10\n", steps, error));
    kl::TestFolder out_centred{"script-out-centred"};
    GScriptPlayer centred(steps, out_centred.Path(), false);  // the first player, finished, does nothing more
    ASSERT_TRUE(centred.Begin(game));
    for (int pass = 0; pass < 200 && !centred.Finished() && !centred.Failed(); ++pass) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleWindowMessage(game, event);
        RunLoopHandlers();
        Tick();
    }
    EXPECT_TRUE(centred.Finished()) << ReadText(fs::path(out_centred.Path()) / "script.log");
    EXPECT_EQ(button->Count("Click"), 3);
    DestroyMainWindow();
}

}  // namespace

// The parts of the road without a game object: the running options, the result lines and their
// scores, the time played.
namespace {

TEST(FlowOptions, ProfileStepsAreClampedAndTheModeForcesItsOwn) {
    const struct {
        int32_t values[6];  // digital, music, speed, mouse speed, mouse scroll, key scroll
        int32_t mode;
        bool input_log;
        int32_t expected[6];
        int32_t screen_mode;
    } cases[] = {
        {{3, 3, 2, 3, 2, 4}, 1, false, {3, 3, 2, 3, 2, 4}, 7},
        {{9, -1, 7, 5, -3, 100}, 1, false, {5, 0, 4, 4, 0, 4}, 7},
        {{1, 2, 0, 1, 1, 1}, 5, false, {1, 2, 4, 1, 1, 1}, 7},
        {{1, 2, 0, 1, 1, 1}, 5, true, {1, 2, 4, 1, 1, 1}, 7},
        {{1, 2, 0, 1, 1, 1}, 0, true, {1, 2, 4, 2, 2, 4}, 10240768},
    };
    for (const auto& c : cases) {
        PROFILE_SETTINGS profile;
        profile.digitalVolume = c.values[0];
        profile.musicVolume = c.values[1];
        profile.gameSpeed = c.values[2];
        profile.mouseSpeed = c.values[3];
        profile.mouseScroll = c.values[4];
        profile.keyScroll = c.values[5];
        RUNNING_OPTIONS_RECORD options;
        options.screenMode = 7;
        TakeRunningOptions(profile, c.mode, c.input_log, options);
        const int32_t got[6] = {options.digitalVolume, options.musicVolume, options.gameSpeed,
                                options.mouseSpeed,    options.mouseScroll, options.keyScroll};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c.expected[i]) << "mode " << c.mode << " value " << i;
        EXPECT_EQ(options.screenMode, c.screen_mode);
    }
}

TEST(FlowResults, WonByStateAndAllianceScoresClampedTimeWithoutLeadingZeros) {
    for (PLAYER_STATE& record : PLAYERS) record = PLAYER_STATE();
    const struct {
        int32_t state;
        uint8_t allied_to_local;
        bool named;
        bool won;
    } players[] = {{kPlayerPlaying, 1, true, false}, {kPlayerPlaying, 0, true, true}, {kPlayerOut, 0, true, false},
                   {kPlayerWon, 1, true, true},      {kPlayerAbsent, 0, false, false}, {kPlayerObserver, 0, false, false},
                   {kPlayerPlaying, 1, true, false}, {kPlayerWon, 0, true, true}};
    for (int p = 0; p < 8; ++p) {
        PLAYERS[p].state = players[p].state;
        PLAYERS[p].allied[0] = players[p].allied_to_local;
        PLAYERS[p].name = String(("P" + std::to_string(p)).c_str());
        PLAYERS[p].race = p == 1 ? 2 : 1;
        for (int i = 0; i < kResultCount; ++i) PLAYERS[p].results[size_t(i)] = i + 1;
    }
    PLAYERS[3].results[0] = INT32_MAX;  // sums of such values no longer fit 32 bits
    PLAYERS[3].results[1] = INT32_MAX;
    PLAYER_PROFILE profile;
    profile.playerName = CMagicString("Me");
    LOCAL_PLAYER = 0;
    SessionMissionName = String("Duel");
    SessionWorldPath = String("Maps\\Duel/DUEL.KLC");
    GAME_RESULT result;
    result.players[4].name = CMagicString("stale");
    FillGameResult(result, profile, 1000, 1000 + 3600000 + 5 * 60000 + 59999);
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(!result.players[p].name.IsEmpty(), players[p].named) << p;
        EXPECT_EQ(result.players[p].won != 0, players[p].won) << p;
    }
    EXPECT_EQ(std::string(result.players[0].name.view()), "Me");
    EXPECT_EQ(std::string(result.player.view()), "Me");
    EXPECT_EQ(std::string(result.time.view()), "1:5");
    EXPECT_EQ(std::string(result.file.view()), "DUEL.KLC");
    // Race 2 keeps no wood or stone; the others (received, spent) per kind.
    EXPECT_EQ(result.players[1].values[2], 0);
    EXPECT_EQ(result.players[1].values[6], 3);
    EXPECT_EQ(result.players[0].values[2], 1);
    EXPECT_EQ(result.players[0].values[3], 5);
    EXPECT_EQ(result.players[0].values[10], 9);
    // Resources 1+5+2+6+3+7 + 2 x (4+8), units 10+14-18, buildings 12+16-20.
    EXPECT_EQ(ResourceScore(result.players[0]), 48);
    EXPECT_EQ(UnitScore(result.players[0]), 6);
    EXPECT_EQ(BuildingScore(result.players[0]), 8);
    EXPECT_EQ(result.score, 62);
    EXPECT_EQ(ResourceScore(result.players[3]), INT32_MAX);
    EXPECT_EQ(TotalScore(result.players[3]), INT32_MAX);
    PLAYER_RESULT low;
    low.values[19] = INT32_MAX;
    low.values[21] = INT32_MAX;
    EXPECT_EQ(TotalScore(low), INT32_MIN);
    EXPECT_EQ(std::string(FormatNumberPair(0, 0, ':').view()), "0:0");
    EXPECT_EQ(std::string(FormatNumberPair(12, 345, '/').view()), "12/345");
    for (PLAYER_STATE& record : PLAYERS) record = PLAYER_STATE();
    SessionMissionName = SessionWorldPath = String();
}

}  // namespace
