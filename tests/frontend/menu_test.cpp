// The scenes in their order, the main menu's layout and player, the loading scene's timer,
// the quit question and the demo start without a demo, on a headless game object.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/player_profile.h"
#include "engine/base/error_sink.h"
#include "engine/base/random.h"
#include "engine/base/file_io.h"
#include "engine/gui/button.h"
#include "engine/text/language_texts.h"
#include "frontend/button_kl.h"
#include "frontend/scene_loading.h"
#include "frontend/scene_game.h"
#include "frontend/scene_menu_main.h"
#include "frontend/scene_results.h"
#include "frontend/scene_starting.h"
#include "frontend/scene_test.h"
#include "frontend/scenes.h"
#include "tests/harness/ui_driver.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh fixture object, and with it a fresh game, driver and profile, so no test
// sees the scenes or the player left by another. The driver holds on to the game it is built from,
// so game_ has to stay declared before driver_.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        lines_.clear();
        kl::SetErrorLineSink(Collect);
        ASSERT_TRUE(game_.Start());
        game_.GetDevice()->EnumerateModes();
        profile_ = std::make_unique<PLAYER_PROFILE>();
        // The loading scene is added before AddGameScenes adds the rest, because it has to take
        // index 0 and be the current scene when a test body begins. The fixture keeps only a plain
        // pointer and never deletes it.
        loading_ = new GSceneLoading;
        game_.AddScene(loading_);
        AddGameScenes(&game_, profile_.get());
        menu_ = dynamic_cast<GSceneMenuMain*>(game_.GetScene(kSceneMenuMain));
        ASSERT_NE(menu_, nullptr);
    }
    void TearDown() override {
        // Runs while game_ still exists, since members are destroyed after TearDown. With the sink
        // taken out here, nothing logged during that destruction reaches lines_.
        profile_.reset();
        kl::SetErrorLineSink(nullptr);
    }
    static void Collect(const char* line) { lines_.emplace_back(line); }
    GComponent* Button(int id) { return GComponent::FindChildById(menu_, id); }
    // Clicks the middle of a component through the game's input.
    void ClickOn(GComponent* c) {
        // The position is the top left corner on the screen; adding half the size gives the
        // middle. The tick lets the game run once before the caller checks the effect.
        int x = 0, y = 0;
        c->GetScreenPosition(x, y);
        driver_.Click(x + c->GetWidth() / 2, y + c->GetHeight() / 2);
        driver_.Tick();
    }
    // The ids come in child order, so a comparison with kMainRow checks the order of the buttons
    // as well as which ones show.
    std::vector<int> Visible() {
        std::vector<int> ids;
        for (int i = 0; i < menu_->GetChildCount(); ++i)
            if (menu_->GetChild(i)->IsVisible()) ids.push_back(menu_->GetChild(i)->GetId());
        return ids;
    }

    // Static because Collect has no fixture object to write to. It therefore outlives each test,
    // and SetUp has to empty it before lines are counted.
    static inline std::vector<std::string> lines_;
    GTestGame game_{"menu"};
    GUiDriver driver_{game_};
    std::unique_ptr<PLAYER_PROFILE> profile_;
    GSceneLoading* loading_ = nullptr;
    GSceneMenuMain* menu_ = nullptr;
};

// The ids from the top row down, in the same order as the first nine entries of the layout table.
const std::vector<int> kMainRow = {1, 2, 3, 102, 4, 63, 5, 0, 6};

TEST_F(MenuTest, ScenesKeepTheirIndices) {
    // Stops the test on a wrong count, as the lookups below go up to index 9. They use literal
    // numbers, so a change to the scene constants alone cannot hide a scene that moved.
    ASSERT_EQ(game_.GetSceneCount(), kSceneCount);
    EXPECT_EQ(game_.GetCurrentSceneIndex(), kSceneLoading);
    EXPECT_EQ(game_.GetScene(0), loading_);
    EXPECT_NE(dynamic_cast<GSceneMap*>(game_.GetScene(2)), nullptr);
    EXPECT_NE(dynamic_cast<GSceneCampaign*>(game_.GetScene(3)), nullptr);
    EXPECT_NE(dynamic_cast<GSceneStarting*>(game_.GetScene(4)), nullptr);
    EXPECT_NE(dynamic_cast<GSceneGame*>(game_.GetScene(5)), nullptr);
    EXPECT_NE(dynamic_cast<GSceneResultsBest*>(game_.GetScene(6)), nullptr);
    EXPECT_NE(dynamic_cast<GSceneResultsOwn*>(game_.GetScene(7)), nullptr);
    EXPECT_NE(dynamic_cast<GSceneResultsAdvanced*>(game_.GetScene(8)), nullptr);
    EXPECT_NE(dynamic_cast<GSceneTest*>(game_.GetScene(9)), nullptr);
    for (int i = 0; i < kSceneCount; ++i) {
        EXPECT_EQ(game_.GetScene(i)->GetWidth(), 1024) << i;
        EXPECT_EQ(game_.GetScene(i)->GetHeight(), 768) << i;
    }
}

// Rows lie 50 pixels apart: the ninth starts at 174 + 8 * 50 = 574, and 8 * 50 + 19 gives the 419
// used for y0. The narrow right column starts at 424 + 175 - 77 = 522, so it ends level with the
// wide buttons. The narrow buttons share rows with wide ones and so start hidden.
TEST_F(MenuTest, LayoutOfTheButtons) {
    struct CASE {
        int id, x, y, width;
        bool shown, default_button;
    };
    // x0 = (1024 - 175) / 2 = 424, y0 = (768 - 419) / 2 = 174.
    const CASE cases[] = {
        {1, 424, 174, 175, true, true},    {2, 424, 224, 175, true, false},   {3, 424, 274, 175, true, false},
        {102, 424, 324, 175, true, false}, {4, 424, 374, 175, true, false},   {63, 424, 424, 175, true, false},
        {5, 424, 474, 175, true, false},   {0, 424, 524, 175, true, false},   {6, 424, 574, 175, true, false},
        {8, 424, 174, 77, false, false},   {7, 522, 174, 77, false, true},    {103, 424, 224, 77, false, false},
        {113, 522, 224, 77, false, false}, {13, 424, 474, 77, false, false},  {12, 522, 474, 77, false, false},
    };
    ASSERT_EQ(menu_->GetChildCount(), 15);
    for (int i = 0; i < 15; ++i) {
        const CASE& c = cases[i];
        GComponent* b = menu_->GetChild(i);
        EXPECT_NE(dynamic_cast<GButtonKL*>(b), nullptr);
        EXPECT_EQ(b->GetId(), c.id) << i;
        EXPECT_EQ(b->GetX(), c.x) << c.id;
        EXPECT_EQ(b->GetY(), c.y) << c.id;
        EXPECT_EQ(b->GetWidth(), c.width) << c.id;
        EXPECT_EQ(b->GetHeight(), 19) << c.id;
        EXPECT_EQ((b->GetStyle() & STYLE_VISIBLE) != 0, c.shown) << c.id;
        EXPECT_NE(b->GetStyle() & STYLE_BORDER, 0u) << c.id;
        // Buttons 1 and 7 both carry the default style, but 7 starts hidden, so just one default
        // button shows at first.
        EXPECT_EQ((b->GetStyle() & STYLE_DEFAULT_BUTTON) != 0, c.default_button) << c.id;
        EXPECT_EQ(b->GetStyle() & STYLE_CANCEL_BUTTON, 0u) << c.id;
    }
}

TEST_F(MenuTest, WithoutAPlayerOnlyPlayerCreditsAndExitCanBePressed) {
    menu_->SelectPlayer("");
    for (int id : kMainRow) EXPECT_EQ(Button(id)->IsEnabled(), id == 4 || id == 0 || id == 6) << id;
    EXPECT_STREQ(Button(63)->GetCaption().c_str(), "800 x 600");
    EXPECT_STREQ(Button(4)->GetCaption().c_str(), "");
    EXPECT_FALSE(fs::exists(game_.GetFolder() + "Users"));
}

TEST_F(MenuTest, SelectingAPlayerLoadsSavesAndEnables) {
    // Cleared so that "Ann" counts as a change of player; selecting the current one skips both the
    // load and the save, as checked further down.
    profile_->playerName = "";
    menu_->SelectPlayer("Ann");
    EXPECT_STREQ(Button(4)->GetCaption().c_str(), "Ann");
    EXPECT_TRUE(fs::exists(game_.GetFolder() + "Users/Ann/control.usr"));
    for (int id : kMainRow) EXPECT_TRUE(Button(id)->IsEnabled()) << id;
    EXPECT_STREQ(Button(63)->GetCaption().c_str(), "1024 x 768");

    // The current player again: neither loaded nor saved.
    profile_->settings.keyScroll = 0;
    // Two traces are laid: a load would overwrite the zeroed keyScroll, and a save would bring
    // this file back.
    fs::remove(game_.GetFolder() + "Users/Ann/control.usr");
    menu_->SelectPlayer("Ann");
    EXPECT_EQ(profile_->settings.keyScroll, 0);
    EXPECT_FALSE(fs::exists(game_.GetFolder() + "Users/Ann/control.usr"));

    // A screen mode the display does not offer shows the default mode.
    profile_->settings.screenMode = 12801024;
    menu_->ShowResolution();
    EXPECT_STREQ(Button(63)->GetCaption().c_str(), "800 x 600");

    // A name that would leave the Users folder keeps the current player.
    menu_->SelectPlayer("../Bo");
    EXPECT_STREQ(Button(4)->GetCaption().c_str(), "Ann");
    EXPECT_STREQ(profile_->GetName().c_str(), "Ann");
    // Counted since SetUp, so the earlier selections logged nothing and the refused name logged
    // one line. The path Users/../Bo comes out as Bo beside Users, which is where the next check
    // looks.
    EXPECT_EQ(lines_.size(), 1u);
    EXPECT_FALSE(fs::exists(game_.GetFolder() + "Bo"));

    // Start-up hands the name of "menu.ctl" to the platform first: a refused one leaves it.
    profile_->playerName = "";
    game_.GetPlatform()->SetUserName("../Bo");
    menu_->SelectPlayer("../Bo");
    EXPECT_STREQ(game_.GetPlatform()->GetUserName().c_str(), "");
    EXPECT_FALSE(Button(1)->IsEnabled());
}

TEST_F(MenuTest, EnteringTheMenuShowsTheMainButtonsAgain) {
    menu_->SelectPlayer("Ann");
    ASSERT_TRUE(game_.SwitchScene(kSceneMenuMain));
    // Puts the menu in a state that differs from kMainRow both ways: one main button hidden and
    // two narrow ones shown on its row. Going to the map and back is what makes the menu be
    // entered again.
    Button(5)->SetVisible(false);
    Button(13)->SetVisible(true);
    Button(12)->SetVisible(true);
    ASSERT_TRUE(game_.SwitchScene(kSceneMap));
    ASSERT_TRUE(game_.SwitchScene(kSceneMenuMain));
    EXPECT_EQ(Visible(), kMainRow);
    // Enabled states stay as they were set.
    EXPECT_TRUE(Button(1)->IsEnabled());
}

TEST_F(MenuTest, LoadingRunsWithoutTicksAndLeavingStartsThe17msTick) {
    // Entered when it was added: the timer had been started by Init at 15 ms.
    EXPECT_EQ(game_.GetTimer().id, 0);
    EXPECT_EQ(game_.GetTimer().period, 0u);
    EXPECT_FALSE(game_.IsCursorShown());
    // The music track is drawn from the game's generator and counted.
    RANDOM_STATE = 12345;
    // A trial draw from a known state gives the number the menu should draw next. The state is
    // then set back, and the sum is read only after this draw, so the difference checked below is
    // the menu's draw alone.
    const int expected = RandomInt(100, 0);
    RANDOM_STATE = 12345;
    const uint32_t sum = RANDOM_DRAW_SUM;
    ASSERT_TRUE(game_.SwitchScene(kSceneMenuMain));
    EXPECT_EQ(RANDOM_DRAW_SUM, sum + uint32_t(expected));
    EXPECT_EQ(game_.GetTimer().period, 17u);
    EXPECT_NE(game_.GetTimer().id, 0);
    EXPECT_TRUE(game_.IsCursorShown());
    // The cursor is expected in the middle of the 1024 x 768 scene.
    EXPECT_EQ(game_.GetMouseX(), 512);
    EXPECT_EQ(game_.GetMouseY(), 384);
}

TEST_F(MenuTest, ExitAsksAndOkStopsTheLoop) {
    menu_->SelectPlayer("Ann");
    ASSERT_TRUE(game_.SwitchScene(kSceneMenuMain));
    auto* platform = game_.GetTestPlatform();
    // Cancel comes first because OK stops the platform, and the second round needs it still
    // running.
    for (const bool confirm : {false, true}) {
        ClickOn(Button(6));
        GMessageBoxQuit& box = menu_->GetQuitBox();
        ASSERT_TRUE(box.IsModal());
        ASSERT_TRUE(box.IsVisible());
        std::vector<GComponent*> buttons;
        // The box may hold children that are not buttons, so only buttons are collected. Their
        // child order gives index 0 for OK and 1 for Cancel.
        for (int i = 0; i < box.GetChildCount(); ++i)
            if (box.GetChild(i)->IsButton()) buttons.push_back(box.GetChild(i));
        ASSERT_EQ(buttons.size(), 2u);  // OK and Cancel
        ClickOn(buttons[confirm ? 0 : 1]);
        EXPECT_FALSE(box.IsModal());
        EXPECT_EQ(platform->IsRunning(), !confirm);
    }
}

TEST_F(MenuTest, ButtonsWithoutAnActionDoNothing) {
    for (int id : {0, 9, 160, 1}) {
        auto* b = new GButtonKL;
        // Each button carries the "Menu Exit" label, so the checks also show that the label alone
        // does not bring up the quit question.
        ASSERT_TRUE(b->Create(menu_, STYLE_VISIBLE, 0, 0, 10, 10, id, LngLabel("Menu Exit")));
        b->OnClick(0, -1, -1);
        EXPECT_FALSE(menu_->GetQuitBox().IsModal()) << id;
        EXPECT_EQ(game_.GetCurrentSceneIndex(), kSceneLoading) << id;
        EXPECT_TRUE(game_.GetTestPlatform()->IsRunning());
        // Removed in every round, as ids 0 and 1 repeat those of the menu's own buttons and a
        // lookup by id could otherwise meet two.
        GComponent::RemoveChild(b, menu_, true);
    }
}

TEST_F(MenuTest, DemoStartWithoutTheDemoShowsTheMainMenu) {
    const std::string frame_log = game_.GetFolder() + "input.log";
    // The log has to exist beforehand, or its absence at the end would not show that the demo
    // start removed it.
    ASSERT_TRUE(kl::WriteFileReplacing(frame_log, "old", 3));
    GameMode = 1;
    // Pressed while the loading scene is current, as start-up does.
    Button(102)->OnClick(0, -1, -1);
    EXPECT_EQ(GameMode, 5);
    EXPECT_EQ(game_.GetCurrentSceneIndex(), kSceneMenuMain);
    EXPECT_FALSE(fs::exists(frame_log));
    // GameMode is a global that the failed start leaves at 5, so it is set back for the tests that
    // follow.
    GameMode = 1;
}

}  // namespace
