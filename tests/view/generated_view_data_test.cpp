// The generated sample data the game view reads: the bottom panel pictures through the panel
// set-up and the cursor families through their lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/platform/tick_clock.h"
#include "engine/surface/bitmap_font.h"
#include "engine/sprite/sprite_manager.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "tests/harness/test_platform.h"
#include "view/interface_screens.h"
#include "view/mouse_cursors.h"

namespace {

const std::string kProgram = std::string(KL_PROGRAM_DIR) + "/";

class GeneratedViewData : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kProgram + "Object/interface.gia"))
            << "no sample data in " << kProgram << " (the sample_data test writes it)";
        platform_ = std::make_unique<GTestPlatform>(nullptr, "GameKL", kProgram.c_str(), &clock_);
        manager_->SetArchiveFolder(kProgram + "Object");
        ASSERT_GT(manager_->AllocateSpriteTables(), 0);
        manager_->LoadSpriteArchives();
        manager_->screen_width = 1024;
        manager_->screen_height = 768;
        saved_fonts_ = CurrentFontList;
        CurrentFontList = nullptr;  // the caption is the view's, not the picture's
        LOCAL_PLAYER = 0;
    }
    void TearDown() override {
        ReleaseInterfacePanels();
        FreePanelWindows();
        CurrentFontList = saved_fonts_;
        PLAYERS[0].race = 1;
    }

    GManualTickClock clock_;
    std::unique_ptr<GTestPlatform> platform_;
    std::unique_ptr<SpriteManager> manager_ = std::make_unique<SpriteManager>();
    GFontList* saved_fonts_ = nullptr;
};

// Each race's picture: the key read at the top middle, the band it forms there, the raised ends
// kept, and the places the game draws into on art, not cleared.
TEST_F(GeneratedViewData, PanelsHaveTheirTopBandAndArtUnderIt) {
    CreatePanelWindows();
    for (const int race : {1, 2}) {
        SCOPED_TRACE(race);
        PLAYERS[0].race = race;
        CreateInterfacePanels();
        ASSERT_EQ(BottomPanel.shown, 1);
        EXPECT_EQ(BottomPanel.width, 1024);
        EXPECT_EQ(BottomPanel.height, 231);
        EXPECT_EQ(BottomPanel.keyColour, 0x7C1F);
        EXPECT_EQ(BottomPanel.band, 18);
        const GSurface* panel = PanelWindows[kMainPanelWindow].panelSurface;
        ASSERT_NE(panel, nullptr);
        auto pixel = [&](int x, int y) { return panel->GetPixels()[y * panel->GetWidth() + x]; };
        struct Case {
            int x, y;
            bool clear;
        } cases[] = {
            {512, 0, true},   {512, 17, true},  {300, 10, true},   // the band over the middle
            {1023, 0, true},  {0, 0, true},                        // above the raised ends
            {512, 18, false}, {100, 2, false},  {720, 2, false},  // the art's top edge
            {30, 10, false},  {400, 200, false},                   // portrait and minimap wells
            {415, 45, false}, {600, 40, false},                    // menu button, property slot
        };
        for (const Case& c : cases) EXPECT_EQ(pixel(c.x, c.y) == 0x8000, c.clear) << c.x << "," << c.y;
        EXPECT_EQ(manager_->saved_clip_height, 768 - 231 + 18 - 2);
    }
}

// Every cursor name has its own family under the first prefix, small pictures with the hot
// spot inside, so no entry falls back to the default cursor.
TEST_F(GeneratedViewData, EveryCursorFamilyIsItsOwn) {
    LoadCursorFamilies(*manager_);
    std::set<std::string> names;
    std::set<int> firsts;
    for (int id = 0; id < kCursorCount; ++id) {
        SCOPED_TRACE(CursorFamilyNames[id]);
        SPRITE_FAMILY family;
        ASSERT_TRUE(manager_->FindSpriteFamily((std::string("1_") + CursorFamilyNames[id]).c_str(), family));
        EXPECT_EQ(CURSOR_TABLE[id].first, family.first);
        EXPECT_EQ(CURSOR_TABLE[id].count, family.count);
        EXPECT_GE(family.count, 1);
        EXPECT_LE(family.count, 4);
        if (names.insert(CursorFamilyNames[id]).second) {
            EXPECT_TRUE(firsts.insert(family.first).second);
        }
        for (int k = 0; k < family.count; ++k) {
            Sprite& sprite = *manager_->GetSprite(family.first + k);
            EXPECT_GE(sprite.Width(), 24);
            EXPECT_LE(sprite.Width(), 32);
            EXPECT_LE(sprite.Height(), 32);
            EXPECT_GE(sprite.geometry.anchor_x, 0);
            EXPECT_LT(sprite.geometry.anchor_x, sprite.Width());
            EXPECT_GE(sprite.geometry.anchor_y, 0);
            EXPECT_LT(sprite.geometry.anchor_y, sprite.Height());
        }
    }
    EXPECT_EQ(names.size(), 36u);
}

}  // namespace
