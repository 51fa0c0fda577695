// The map lobby (scene 2) and the campaign choice (scene 3) on the real game object over a copy of
// the sample data: the map list and the profile's map, the eight slots and their popup on "Meadow",
// the computers' union, Start and the teams, the session taking the slots; the campaign tree's
// filter, difficulty texts, descriptions and the missions that open as they are won.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "data/game_config.h"
#include "data/union_colours.h"
#include "engine/base/cp1251.h"
#include "engine/base/random.h"
#include "engine/gui/static_text.h"
#include "engine/platform/key_numbers.h"
#include "engine/platform/main_window.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/colour.h"
#include "engine/text/language_texts.h"
#include "frontend/button_kl.h"
#include "frontend/scene_campaign.h"
#include "frontend/scene_map.h"
#include "frontend/scenes.h"
#include "frontend/slot_menu.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "tests/frontend/karvonia_game.h"
#include "tests/frontend/sample_data_copy.h"

namespace {


std::string Text(const char* label) { return GetLanguageTexts()->GetText(label); }

class LobbyTest : public kl::test::KarvoniaGameTest {
protected:
    LobbyTest() : KarvoniaGameTest("lobby") {}
    void SetUp() override {
        KarvoniaGameTest::SetUp();
        Start();
        ASSERT_EQ(game_->GetCurrentSceneIndex(), kSceneMenuMain);
    }
    void TearDown() override {
        GAME_CONFIG.openAllMissions = false;
        KarvoniaGameTest::TearDown();
    }
    GSceneMap& Lobby() { return *static_cast<GSceneMap*>(game_->GetScene(kSceneMap)); }
    GSceneCampaign& Campaigns() { return *static_cast<GSceneCampaign*>(game_->GetScene(kSceneCampaign)); }
    GComponent* Child(GComponent* scene, int id) { return GComponent::FindChildById(scene, id); }
    void Press(GButtonKL* button) {
        ASSERT_NE(button, nullptr);
        button->OnClick(0, -1, -1);
    }
    // A button of the current scene through its dispatcher row.
    void PressButton(int id) { Press(dynamic_cast<GButtonKL*>(Child(game_->GetCurrentScene(), id))); }
    void PressMenuButton(int id) { Press(dynamic_cast<GButtonKL*>(MenuButton(id))); }

    void MoveToCentre(GComponent* c) {
        int sx = 0, sy = 0;
        c->GetScreenPosition(sx, sy);
        MoveTo(sx + c->GetWidth() / 2, sy + c->GetHeight() / 2);
    }
    void PressLeft() { PressMouseButton(*game_, 0); }
    void ReleaseLeft() { ReleaseMouseButton(*game_, 0); }
    // Clicks a row of a list or tree on its text.
    void ClickRow(GListBase* list, GItem* item) {
        GListBase::EnsureVisible(item, list);
        G_RECT rect, text;
        item->GetRect(rect);
        list->GetPainter()->GetItemTextRect(item, text);
        int sx = 0, sy = 0, cx = 0, cy = 0, ox = 0, oy = 0;
        list->GetScreenPosition(sx, sy);
        list->GetClientOffset(cx, cy);
        list->GetContentOffset(ox, oy);
        MoveTo(sx + cx + ox + rect.left + text.left + 4, sy + cy + oy + (rect.top + rect.bottom) / 2);
        PressLeft();
        ReleaseLeft();
    }
    GItem* Row(GListBase* list, const std::string& start) {
        for (GItem* item = list->GetFirstItem(); item; item = item->GetNext())
            if (std::string(item->GetText()).rfind(start, 0) == 0) return item;
        return nullptr;
    }
    std::vector<std::string> Rows(GListBase* list) {
        std::vector<std::string> rows;
        for (GItem* item = list->GetFirstItem(); item; item = item->GetNext()) rows.emplace_back(item->GetText());
        return rows;
    }
    void EnterLobby() {
        PressMenuButton(7);
        ASSERT_EQ(game_->GetCurrentSceneIndex(), kSceneMap);
    }
    // The map chosen in the list and confirmed with Select.
    void SetUpMap(const std::string& name) {
        EnterLobby();
        GItem* row = nullptr;
        for (GItem* item = Lobby().GetMapList()->GetFirstItem(); item && !row; item = item->GetNext())
            if (std::string(item->GetText()).find(") " + name + " (") != std::string::npos) row = item;
        ASSERT_NE(row, nullptr) << name;
        ClickRow(Lobby().GetMapList(), row);
        ASSERT_EQ(std::string(document_->mapDescription.name.view()), name);
        PressButton(58);
        ASSERT_EQ(Lobby().GetStage(), GSceneMap::kPlayerSetup);
    }
    GPicturePlayer& Slot(int row) { return *static_cast<GPicturePlayer*>(Child(&Lobby(), GSceneMap::kFirstPicture + row)); }
    // The popup of a slot opened by a press held on its picture.
    void OpenPopup(int row) {
        MoveToCentre(&Slot(row));
        PressLeft();
    }
    GItem* MenuItem(int value) {
        GMenuCfg& menu = Lobby().GetSlotMenu();
        for (GItem* item = menu.GetFirstItem(); item; item = item->GetNext())
            if (item->GetValue() == value && item->IsEnabled()) return item;
        return nullptr;
    }
    void MoveToItem(int value) {
        GMenuCfg& menu = Lobby().GetSlotMenu();
        GItem* item = MenuItem(value);
        ASSERT_NE(item, nullptr) << value;
        G_RECT rect;
        item->GetRect(rect);
        int sx = 0, sy = 0, cx = 0, cy = 0, ox = 0, oy = 0;
        menu.GetScreenPosition(sx, sy);
        menu.GetClientOffset(cx, cy);
        menu.GetContentOffset(ox, oy);
        MoveTo(sx + cx + ox + (rect.left + rect.right) / 2, sy + cy + oy + (rect.top + rect.bottom) / 2);
    }
    // Press on the slot, release on the item.
    void Choose(int row, int value) {
        OpenPopup(row);
        MoveToItem(value);
        ReleaseLeft();
        EXPECT_EQ(game_->GetTopModal(), nullptr);
    }
    bool StartEnabled() { return Child(&Lobby(), 57)->IsEnabled(); }
    void Shot(const char* name) {
        game_->PaintDirtyComponents();
        EXPECT_TRUE(kl::test::WriteSurfacePng(*game_->GetBackSurface(), std::string(KL_TEST_OUTPUT_DIR) + "/" + name));
    }
};

// The map choice: every catalogue map in catalogue order with its players, size and state icon;
// nothing chosen on a fresh profile (Select disabled); a chosen map is the profile's at once and
// chosen again on the next visit; the slots show in one colour; the lobby's seed is drawn without
// adding to the game's draw sum.
TEST_F(LobbyTest, TheMapChoiceListsTheCatalogueAndKeepsTheProfilesMap) {
    document_->profile.AddPlayedMission(CMagicString(), CMagicString("Duel"), CMagicString("DUEL.KLC"), false);
    document_->RefreshPlayedStates();
    const uint32_t sum = RANDOM_DRAW_SUM;
    const uint32_t state = RANDOM_STATE;
    EnterLobby();
    EXPECT_EQ(GameMode, kGameModeMap);
    EXPECT_EQ(RANDOM_DRAW_SUM, sum);
    EXPECT_NE(RANDOM_STATE, state);
    EXPECT_TRUE(LobbySeed >= 0 && LobbySeed <= 3000000) << LobbySeed;
    GListMission* list = Lobby().GetMapList();
    const std::vector<std::string> rows = Rows(list);
    ASSERT_EQ(rows.size(), size_t(document_->mapCount));
    EXPECT_EQ(rows[0], "(2) Duel (64x64)");
    EXPECT_NE(std::find(rows.begin(), rows.end(), "(4) Meadow (64x64)"), rows.end());
    EXPECT_EQ(list->GetSelection(), nullptr);
    EXPECT_FALSE(Child(&Lobby(), 58)->IsEnabled());
    EXPECT_EQ(static_cast<GItemText*>(Row(list, "(2) Duel"))->GetImageIndex(), game_->GetIconIndex(kIconLost));
    EXPECT_EQ(static_cast<GItemText*>(Row(list, "(4) Meadow"))->GetImageIndex(), game_->GetIconIndex(kIconNotPlayed));
    // Shown: the list, the slots, Select and the first cancel.
    for (int id : {52, 35, 42, 58, 61}) EXPECT_TRUE(Child(&Lobby(), id)->IsVisible()) << id;
    for (int id : {54, 55, 43, 50, 57, 62, 59, 60, 51, 23, 53, 56}) EXPECT_FALSE(Child(&Lobby(), id)->IsVisible()) << id;

    ClickRow(list, Row(list, "(2) Duel"));
    EXPECT_EQ(std::string(document_->profile.settings.mapName.view()), "Duel");
    EXPECT_EQ(std::string(document_->profile.settings.mapFile.view()), "DUEL.KLC");
    EXPECT_EQ(document_->profile.settings.mapSelected, 1);
    EXPECT_TRUE(Child(&Lobby(), 58)->IsEnabled());
    EXPECT_EQ(std::string(Child(&Lobby(), 54)->GetCaption().c_str()), "Duel (64x64)");
    EXPECT_EQ(std::string(Child(&Lobby(), 55)->GetCaption().c_str()), "Two commanders, one valley.");
    // The map choice draws every slot in one colour (inside the union marks of the edges).
    for (int row : {0, 1, 2}) {
        GSurfaceKL& picture = Slot(row).GetSurface();
        const int w = picture.GetWidth(), h = picture.GetHeight();
        const uint16_t* pixels = picture.GetPixels();
        int others = 0;
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) others += pixels[y * w + x] != pixels[w + 1];
        EXPECT_EQ(others, 0) << row;
    }
    EXPECT_EQ(RANDOM_DRAW_SUM, sum);
    Shot("scene-map.png");

    PressButton(61);
    EXPECT_EQ(game_->GetCurrentSceneIndex(), kSceneMenuMain);
    EnterLobby();
    ASSERT_NE(list->GetSelection(), nullptr);
    EXPECT_STREQ(list->GetSelection()->GetText(), "(2) Duel (64x64)");
    EXPECT_TRUE(Child(&Lobby(), 58)->IsEnabled());
}

// A catalogue without maps: an empty list, nothing chosen, Select disabled even when the profile
// still says a map was chosen.
TEST_F(LobbyTest, WithoutMapsNothingCanBeSelected) {
    document_->maps.clear();
    document_->mapCount = 0;
    document_->profile.settings.mapSelected = 1;
    document_->mapDescription.name = String("Old");
    EnterLobby();
    EXPECT_EQ(Lobby().GetMapList()->GetItemCount(), 0);
    EXPECT_FALSE(Child(&Lobby(), 58)->IsEnabled());
    EXPECT_TRUE(document_->mapDescription.name.IsEmpty());
    PressButton(58);
    EXPECT_EQ(Lobby().GetStage(), GSceneMap::kMapChoice);
}

// Nothing changes on an idle lobby, and nothing is shown again: the frame count stays over five
// seconds of ticks, whether the scene, the map list or nothing has the focus (the focused
// component is painted every tick, to the same picture). A moved cursor is shown.
TEST_F(LobbyTest, AnIdleLobbyPresentsNothing) {
    auto idle = [&](const char* what) {
        for (int i = 0; i < 5; ++i) Tick();
        const int shown = game_->GetPresentedFrameCount();
        for (int i = 0; i < 5000 / 17; ++i) Tick();
        EXPECT_EQ(game_->GetPresentedFrameCount(), shown) << what;
        MoveTo(game_->GetMouseX() + 1, game_->GetMouseY());
        Tick();
        EXPECT_EQ(game_->GetPresentedFrameCount(), shown + 1) << what;
    };
    EnterLobby();
    ASSERT_EQ(game_->GetFocus(), &Lobby());
    idle("the scene focused");
    ClickRow(Lobby().GetMapList(), Row(Lobby().GetMapList(), "(4) Meadow"));
    ASSERT_EQ(game_->GetFocus(), Lobby().GetMapList());
    idle("the list focused");
    PressButton(58);
    idle("the player setup");
}

// "Meadow": the three computers take union 1; the popup of a computer's slot offers every item,
// the current ones marked, the unions in their colours; the picker previews the colour under the
// pointer; Start goes off once every slot shares one union and on again after; a release outside
// changes nothing; the second cancel goes back to the map choice.
TEST_F(LobbyTest, MeadowsSlotsAndTheirPopup) {
    const uint32_t sum = RANDOM_DRAW_SUM;
    SetUpMap("Meadow");
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(document_->slots[row].state, kSlotMapPlayer) << row;
        EXPECT_EQ(document_->slots[row].alliance, 1) << row;
    }
    EXPECT_EQ(document_->slots[0].alliance, 0);
    EXPECT_EQ(document_->slots[4].state, kSlotAbsent);
    EXPECT_TRUE(StartEnabled());
    for (int id : {35, 43, 54, 55, 57, 61, 62}) EXPECT_TRUE(Child(&Lobby(), id)->IsVisible()) << id;
    EXPECT_FALSE(Child(&Lobby(), 58)->IsVisible());
    EXPECT_FALSE(Lobby().GetMapList()->IsEnabled());
    // Union 1's mark in the corners of a computer's slot; none on the human's.
    const uint16_t mark = ColourToPixel(UNION_COLORS[0], Slot(1).GetSurface());
    EXPECT_EQ(Slot(1).GetSurface().GetPixels()[0], mark);
    EXPECT_NE(Slot(0).GetSurface().GetPixels()[0], mark);
    EXPECT_EQ(std::string(Child(&Lobby(), 44)->GetCaption().c_str()), Text("Config computer"));
    EXPECT_EQ(std::string(Child(&Lobby(), 43)->GetCaption().c_str()), "Player");

    struct ROW {
        int value;
        const char* label;  // null: the picker or a separator
        bool current;
    };
    const ROW computer[] = {
        {13, nullptr, false}, {12, "Config eighth union", false}, {11, "Config seventh union", false},
        {10, "Config sixth union", false}, {9, "Config fifth union", false}, {8, "Config fourth union", false},
        {7, "Config third union", false}, {6, "Config second union", false}, {5, "Config first union", true},
        {4, "Config free union", false}, {-1, nullptr, false}, {17, "Config close", false},
        {15, "Config computer", true}, {-1, nullptr, false}, {2, "Config rovivadi", false},
        {1, "Config karvon", false}, {0, "Config random", true},
    };
    OpenPopup(2);
    GMenuCfg& menu = Lobby().GetSlotMenu();
    ASSERT_EQ(game_->GetTopModal(), &menu);
    EXPECT_EQ(menu.GetRow(), 2);
    std::vector<GItem*> items;
    for (GItem* item = menu.GetFirstItem(); item; item = item->GetNext()) items.push_back(item);
    ASSERT_EQ(items.size(), std::size(computer));
    for (size_t i = 0; i < items.size(); ++i) {
        const ROW& r = computer[i];
        SCOPED_TRACE(i);
        if (r.value < 0) {
            EXPECT_FALSE(items[i]->IsEnabled());
            continue;
        }
        EXPECT_EQ(items[i]->GetValue(), r.value);
        const std::string text = r.label ? Text(r.label) : "COLOR PLAYER";
        EXPECT_EQ(std::string(items[i]->GetText()), (r.current ? "* " : "  ") + text);
        if (r.value > 4 && r.value <= 12) {
            EXPECT_EQ(items[i]->GetColor(), UNION_COLORS[r.value - 5]);
        }
    }
    // The menu opened above the slot.
    int mx = 0, my = 0;
    menu.GetScreenPosition(mx, my);
    EXPECT_LE(my + menu.GetHeight(), game_->GetMouseY() + 1);

    // The picker's colour under the pointer is previewed on the slot, in the map's colour form.
    MoveToItem(GMenuCfg::kColourPicker);
    GSurfaceKL& picker = Lobby().GetPickerPicture();
    const int px = picker.GetWidth() - 6, py = picker.GetHeight() / 2;
    int ix = 0, iy = 0;
    GItem* picker_item = menu.ItemAtScreen(game_->GetMouseX(), game_->GetMouseY(), ix, iy);
    ASSERT_NE(picker_item, nullptr);
    MoveTo(game_->GetMouseX() + px - picker.GetWidth() / 2, game_->GetMouseY() + py - picker.GetHeight() / 2);
    const int rgb = PixelToColour(picker.GetPixels()[py * picker.GetWidth() + px]);
    const int32_t bgr = (rgb & 0xFF00) | (rgb >> 16) | ((rgb & 0xFF) << 16);
    EXPECT_EQ(menu.GetPreviewColour(), bgr);
    // Outside the picture (the row is wider) nothing is read.
    int32_t colour = 0;
    EXPECT_FALSE(menu.PickerColourAt(picker_item, 0, iy, colour));
    EXPECT_FALSE(menu.PickerColourAt(picker_item, ix, -1000, colour));
    EXPECT_FALSE(menu.PickerColourAt(picker_item, ix, 1000, colour));
    Shot("scene-map-setup.png");
    // Outside the popup: nothing changes, and it closes.
    const PLAYER_SLOT before = document_->slots[2];
    MoveTo(900, 100);
    EXPECT_EQ(menu.GetPreviewColour(), before.colour);
    ReleaseLeft();
    EXPECT_EQ(game_->GetTopModal(), nullptr);
    EXPECT_EQ(document_->slots[2].colour, before.colour);
    EXPECT_EQ(document_->slots[2].alliance, before.alliance);

    // Escape closes the popup too, the slot in its own colour again.
    const std::vector<uint16_t> own(Slot(2).GetSurface().GetPixels(),
                                    Slot(2).GetSurface().GetPixels() + GPicturePlayer::kWidth * GPicturePlayer::kHeight);
    OpenPopup(2);
    MoveToItem(GMenuCfg::kColourPicker);
    MoveTo(game_->GetMouseX() + px - picker.GetWidth() / 2, game_->GetMouseY() + py - picker.GetHeight() / 2);
    EXPECT_NE(std::vector<uint16_t>(Slot(2).GetSurface().GetPixels(),
                                    Slot(2).GetSurface().GetPixels() + own.size()),
              own);
    game_->OnKeyPressed(kKeyEscape, 0);
    game_->OnKeyReleased(kKeyEscape);
    ReleaseLeft();
    EXPECT_EQ(game_->GetTopModal(), nullptr);
    EXPECT_EQ(std::vector<uint16_t>(Slot(2).GetSurface().GetPixels(), Slot(2).GetSurface().GetPixels() + own.size()), own);
    EXPECT_EQ(document_->slots[2].colour, before.colour);

    // The colour taken on release; the local player's popup has no state items.
    Choose(2, GMenuCfg::kColourPicker);
    EXPECT_NE(document_->slots[2].colour, before.colour);
    OpenPopup(0);
    EXPECT_EQ(MenuItem(GMenuCfg::kComputer), nullptr);
    EXPECT_EQ(MenuItem(GMenuCfg::kClose), nullptr);
    EXPECT_NE(MenuItem(GMenuCfg::kRandomRace), nullptr);
    MoveTo(900, 100);
    ReleaseLeft();

    // Teams: every slot in union 1 leaves nobody to fight.
    Choose(0, GMenuCfg::kFreeUnion + 1);
    EXPECT_EQ(document_->slots[0].alliance, 1);
    EXPECT_FALSE(StartEnabled());
    Choose(3, GMenuCfg::kFreeUnion + 2);
    EXPECT_TRUE(StartEnabled());
    Choose(3, GMenuCfg::kFreeUnion + 1);
    EXPECT_FALSE(StartEnabled());
    Choose(0, GMenuCfg::kFreeUnion);
    EXPECT_TRUE(StartEnabled());
    // Closed, and computer again from the map's player.
    Choose(3, GMenuCfg::kClose);
    EXPECT_EQ(document_->slots[3].state, kSlotClosed);
    EXPECT_EQ(std::string(Child(&Lobby(), 46)->GetCaption().c_str()), Text("Closed"));
    Choose(3, GMenuCfg::kComputer);
    EXPECT_EQ(document_->slots[3].state, kSlotMapPlayer);
    EXPECT_EQ(std::string(document_->slots[3].name), "Meadow West");
    EXPECT_EQ(RANDOM_DRAW_SUM, sum);

    PressButton(62);
    EXPECT_EQ(Lobby().GetStage(), GSceneMap::kMapChoice);
    EXPECT_TRUE(Child(&Lobby(), 58)->IsVisible());
    EXPECT_FALSE(Child(&Lobby(), 57)->IsVisible());
    EXPECT_TRUE(Lobby().GetMapList()->IsEnabled());
}

// Start on "Meadow": the session's players are the slots (player 1 the side chosen for it, the
// closed slot absent), the game starts in the profile's screen mode.
TEST_F(LobbyTest, TheSessionTakesTheSlots) {
    SetUpMap("Meadow");
    Choose(1, GMenuCfg::kRovivadiRace);
    Choose(2, GMenuCfg::kKarvonRace);
    Choose(3, GMenuCfg::kClose);
    EXPECT_EQ(document_->slots[1].raceChoice, 1);
    ASSERT_TRUE(StartEnabled());
    RUNNING_OPTIONS.screenMode = 11520864;  // a demo's
    document_->profile.settings.screenMode = 10240768;
    PressButton(57);
    ASSERT_EQ(game_->GetCurrentSceneIndex(), kSceneGame);
    EXPECT_EQ(RUNNING_OPTIONS.screenMode, 10240768);
    EXPECT_EQ(PLAYERS[1].race, 1);
    EXPECT_EQ(PLAYERS[2].race, 2);
    EXPECT_EQ(PLAYERS[1].state, kPlayerPlaying);
    EXPECT_NE(PLAYERS[3].state, kPlayerPlaying);
    EXPECT_EQ(std::string(PLAYERS[0].name.view()), "Player");
    EndSessionToScene(kSceneResultsAdvanced);
}

// Maps that fix what "Meadow" leaves open: "Duel" (objects, preset unions) offers only the
// picker and forbids its empty slots; "Four Corners" (a computer's union preset) keeps every
// union, and its observer of alliance 9 gets no mark.
TEST_F(LobbyTest, SlotsThatTheMapFixes) {
    SetUpMap("Duel");
    EXPECT_EQ(document_->slots[1].alliance, 2);
    OpenPopup(1);
    ASSERT_EQ(game_->GetTopModal(), &Lobby().GetSlotMenu());
    EXPECT_EQ(Lobby().GetSlotMenu().GetItemCount(), 1);
    MoveTo(900, 100);
    ReleaseLeft();
    EXPECT_FALSE(Slot(2).IsEnabled());
    OpenPopup(2);
    EXPECT_EQ(game_->GetTopModal(), nullptr);
    ReleaseLeft();

    PressButton(62);
    PressButton(61);
    SetUpMap("Four Corners");
    const int32_t alliances[] = {1, 1, 2, 9};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(document_->slots[row].alliance, alliances[row]) << row;
    const uint16_t corner = Slot(3).GetSurface().GetPixels()[0];
    for (int32_t colour : UNION_COLORS) EXPECT_NE(corner, ColourToPixel(colour, Slot(3).GetSurface()));
    EXPECT_EQ(Slot(2).GetSurface().GetPixels()[0], ColourToPixel(UNION_COLORS[1], Slot(2).GetSurface()));
}

class CampaignTest : public LobbyTest {
protected:
    GTreeCampaign* Tree() { return Campaigns().GetTree(); }
    void EnterCampaigns() {
        PressMenuButton(8);
        ASSERT_EQ(game_->GetCurrentSceneIndex(), kSceneCampaign);
    }
    GItemTree* Campaign(const std::string& name) { return static_cast<GItemTree*>(Row(Tree(), name + " (")); }
    std::vector<std::string> Missions(const std::string& campaign) {
        std::vector<std::string> names;
        GItemTree* item = Campaign(campaign);
        for (int j = 0; item && j < item->GetChildCount(); ++j) names.emplace_back(item->GetChild(j)->GetText());
        return names;
    }
    // A mission of "Karvon Frontier" played to its end: won or lost.
    void Play(const char* mission, bool won) {
        EnterCampaigns();
        GItemTree* campaign = Campaign("Karvon Frontier");
        ASSERT_NE(campaign, nullptr);
        if (!campaign->IsExpanded()) GItemTree::Expand(campaign);
        GItem* row = Row(Tree(), mission);
        ASSERT_NE(row, nullptr) << mission;
        ClickRow(Tree(), row);
        ASSERT_TRUE(Child(&Campaigns(), 29)->IsEnabled());
        RUNNING_OPTIONS.screenMode = 11520864;  // a demo's
        PressButton(29);
        ASSERT_EQ(game_->GetCurrentSceneIndex(), kSceneGame);
        EXPECT_EQ(RUNNING_OPTIONS.screenMode, document_->profile.settings.screenMode);
        EXPECT_EQ(GameMode, kGameModeCampaign);
        EXPECT_EQ(std::string(SessionMissionName.view()), mission);
        Tick();
        PLAYERS[LOCAL_PLAYER].state = won ? kPlayerWon : kPlayerOut;
        EndSessionToScene(kSceneResultsAdvanced);
    }
};

// The side filter and the difficulty texts: Karvon only, then both ("Menu Both" disabled); the
// current filter's button refills nothing; a filter outside 1-3 from the profile counts as both.
TEST_F(CampaignTest, TheFilterAndTheDifficulties) {
    document_->profile.settings.raceFilter = 7;
    EnterCampaigns();
    EXPECT_EQ(GameMode, kGameModeCampaign);
    std::vector<std::string> top;
    for (GItem* item = Tree()->GetFirstItem(); item; item = item->GetNext()) top.emplace_back(item->GetText());
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0], "Karvon Frontier (" + Text("Легко"_cp) + ")");
    EXPECT_EQ(top[2], "Rovivadi Awakening (" + Text("Средне"_cp) + ")");
    EXPECT_FALSE(Child(&Campaigns(), 26)->IsEnabled());
    PressButton(27);
    EXPECT_EQ(document_->profile.settings.raceFilter, 1);
    EXPECT_EQ(Tree()->GetItemCount(), 2);
    EXPECT_EQ(Campaign("Rovivadi Awakening"), nullptr);
    EXPECT_FALSE(Child(&Campaigns(), 27)->IsEnabled());
    EXPECT_TRUE(Child(&Campaigns(), 26)->IsEnabled());
    GItem* first = Tree()->GetFirstItem();
    PressButton(27);
    EXPECT_EQ(Tree()->GetFirstItem(), first);
    PressButton(28);
    EXPECT_EQ(Tree()->GetItemCount(), 1);
    PressButton(26);
    EXPECT_EQ(Tree()->GetItemCount(), 3);
    EXPECT_FALSE(Child(&Campaigns(), 26)->IsEnabled());
    struct {
        int32_t level;
        const char* label;
    } levels[] = {{0, "Легко"_cp}, {1, "Средне"_cp}, {2, "Трудно"_cp}, {7, "Очень трудно"_cp}, {-1, "Очень трудно"_cp}};
    for (const auto& l : levels) {
        CAMPAIGN_ENTRY entry;
        entry.name = CMagicString("C");
        entry.level = l.level;
        EXPECT_EQ(CampaignItemText(entry), "C (" + Text(l.label) + ")") << l.level;
    }
}

// The descriptions: a campaign alone leaves Start disabled; a mission fills the text with its
// description and tasks (the language's texts where they are empty) and enables Start.
TEST_F(CampaignTest, TheDescriptionsAndStart) {
    EnterCampaigns();
    ClickRow(Tree(), Campaign("Karvon Frontier"));
    EXPECT_FALSE(Child(&Campaigns(), 29)->IsEnabled());
    EXPECT_EQ(document_->profile.settings.campaignSelected, 0);
    const std::string campaign_part = "\n\n\n" + Text("Description campaign") + " 'Karvon Frontier':\nA sample campaign.";
    EXPECT_EQ(std::string(Child(&Campaigns(), 24)->GetCaption().c_str()), campaign_part);
    GItemTree::Expand(Campaign("Karvon Frontier"));
    ClickRow(Tree(), Row(Tree(), "Outpost"));
    EXPECT_TRUE(Child(&Campaigns(), 29)->IsEnabled());
    EXPECT_EQ(document_->profile.settings.campaignSelected, 1);
    EXPECT_EQ(std::string(document_->profile.settings.missionName.view()), "Outpost");
    EXPECT_EQ(std::string(Child(&Campaigns(), 24)->GetCaption().c_str()),
              Text("Description mission") + " 'Outpost':\nHold out until the timer runs out.\n\n" + Text("Tasks mission") +
                  " 'Outpost':\nSurvive." + campaign_part);
    Shot("scene-campaign.png");

    CAMPAIGN_DESCRIPTION empty;
    empty.campaignName = String("C");
    empty.missionName = String("M");
    EXPECT_EQ(CampaignDescriptionText(empty),
              Text("Description mission") + " 'M':\n" + Text("Description mission empty") + "\n\n" + Text("Tasks mission") +
                  " 'M':\n" + Text("Tasks mission empty") + "\n\n\n" + Text("Description campaign") + " 'C':\n" +
                  Text("Description campaign empty"));
    empty.campaignName = String();
    EXPECT_EQ(CampaignDescriptionText(empty), "");

    // The profile's choice is chosen again on the next visit.
    PressButton(30);
    EXPECT_EQ(game_->GetCurrentSceneIndex(), kSceneMenuMain);
    EnterCampaigns();
    ASSERT_NE(Tree()->GetSelection(), nullptr);
    EXPECT_STREQ(Tree()->GetSelection()->GetText(), "Outpost");
    EXPECT_TRUE(Child(&Campaigns(), 29)->IsEnabled());
}

// Missions open as they are won: only "Outpost" at first; won, "Crossing" too; a lost mission
// opens nothing; then "Stronghold"; with "Открыть все миссии в кампаниях" all three at once.
TEST_F(CampaignTest, MissionsOpenAsTheyAreWon) {
    EnterCampaigns();
    EXPECT_EQ(Missions("Karvon Frontier"), std::vector<std::string>{"Outpost"});
    Play("Outpost", true);
    EnterCampaigns();
    EXPECT_EQ(Missions("Karvon Frontier"), (std::vector<std::string>{"Outpost", "Crossing"}));
    EXPECT_EQ(static_cast<GItemText*>(Campaign("Karvon Frontier"))->GetImageIndex(), game_->GetIconIndex(kIconPlaying));
    EXPECT_EQ(static_cast<GItemText*>(Row(Tree(), "Outpost"))->GetImageIndex(), game_->GetIconIndex(kIconWon));
    Play("Crossing", false);
    EnterCampaigns();
    EXPECT_EQ(Missions("Karvon Frontier"), (std::vector<std::string>{"Outpost", "Crossing"}));
    EXPECT_EQ(static_cast<GItemText*>(Row(Tree(), "Crossing"))->GetImageIndex(), game_->GetIconIndex(kIconLost));
    Play("Crossing", true);
    EnterCampaigns();
    EXPECT_EQ(Missions("Karvon Frontier"), (std::vector<std::string>{"Outpost", "Crossing", "Stronghold"}));

    document_->profile.playedMissions.clear();
    document_->RefreshPlayedStates();
    GAME_CONFIG.openAllMissions = true;
    PressButton(30);
    EnterCampaigns();
    EXPECT_EQ(Missions("Karvon Frontier"), (std::vector<std::string>{"Outpost", "Crossing", "Stronghold"}));
}

}  // namespace
