/*
 * Checks the one-line status message from its setting to its drawing. The show functions write
 * three globals, the text, the frames left and a sound to play, and DrawStatusLine uses them up:
 * it draws the text, counts down and hands the sound over once. The tests set a message, then read
 * the globals, the recorded sounds or the pixels. The last one goes through the views and hooks by
 * which other code reaches these functions.
 */
#include "view/status_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/game_tables.h"
#include "data/object_type.h"
#include "data/sound_samples.h"
#include "engine/base/cp1251.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface16.h"
#include "engine/text/language_texts.h"
#include "map/map_grid.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "tests/engine/surface/font_fixture.h"
#include "tests/engine/surface/surface_fixture.h"

namespace {

// Distinct sample numbers put into GameSounds, so that the value found in STATUS_SOUND tells which
// entry was chosen.
constexpr int kDefeatSound = 7;
constexpr int kRovivadiPlace = 21;
constexpr int kKarvonPlace = 22;

class RecordingSounds : public SoundManager {
public:
    bool IsSoundOn() const override { return true; }
    // Notes the sample instead of playing it, so a test can check both which sounds were asked for
    // and how often.
    int Play(int sample, GAME_OBJECT* object) override {
        (void)object;
        played.push_back(sample);
        return 1;
    }
    std::vector<int> played;
};

// The status globals, the sounds, the local player and a one-pixel-per-byte font, each put back
// afterwards.
class StatusLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_sounds_ = GameSounds;
        saved_local_ = LOCAL_PLAYER;
        saved_race_ = PLAYERS[0].race;
        saved_fonts_ = CurrentFontList;
        GameSounds.command_dead = kDefeatSound;
        // Side 0 serves race 1 and side 1 serves race 2, so the index is one less than the race.
        GameSounds.side[0][kSoundBuildingPlace] = kRovivadiPlace;
        GameSounds.side[1][kSoundBuildingPlace] = kKarvonPlace;
        LOCAL_PLAYER = 0;
        PLAYERS[0].race = 1;
        SetSoundManager(&sounds_);
        CurrentFontList = &fonts_;
        // Every byte a one-column glyph of full coverage, two rows high.
        std::map<int, kl::test::TinyGlyph> rows;
        for (int code = 32; code < 256; ++code) rows[code] = {15, 0, 1};
        font_ = fonts_.RegisterFont(kl::test::TinyPicture(), kl::test::TinyDescription("s", 2, "0", rows));
        ASSERT_GE(font_, 0);
        // Each section is headed by the text to look up, in the game's own code page, and its
        // "en:" line holds the translation. "Wall" is left out on purpose, for the test of a
        // missing name.
        const std::string lng = std::string(
                                    "LANG_DEFAULT=RUSSIAN\r\n[LANGUAGE]\r\nNAME=ENGLISH\r\nLABEL=en\r\n[") +
                                "Нельзя строить"_cp.text + "]\r\nen: Cannot build here:\r\n[" +
                                "Группа выбрана1"_cp.text + "]\r\nen: Group\r\n[" + "Группа выбрана2"_cp.text +
                                "]\r\nen: selected:\r\n[Tower]\r\nen: Watch tower\r\n[" + "Смена карты"_cp.text +
                                "]\r\nen: Map\r\n";
        LNG_FILES files;
        files.AddFile({reinterpret_cast<const uint8_t*>(lng.data()), lng.size()});
        texts_.Load(files, String("ENGLISH"));
        ASSERT_TRUE(texts_.IsLoaded());
        Reset();
    }
    void TearDown() override {
        GameSounds = saved_sounds_;
        LOCAL_PLAYER = saved_local_;
        PLAYERS[0].race = saved_race_;
        // The manager is a member of the fixture and is about to be destroyed, so the global must
        // let go of it.
        SetSoundManager(nullptr);
        CurrentFontList = saved_fonts_;
        Reset();
    }
    static void Reset() {
        STATUS_TEXT = String();
        STATUS_TIME = 0;
        // -1 means that no sound is waiting; 0 could be a real sample.
        STATUS_SOUND = -1;
    }
    static std::string Text() { return std::string(STATUS_TEXT.view()); }
    // Draws one frame into a fresh 40 x 12 surface: view x 4, width 30, base line 90 (y 5).
    void DrawFrame() {
        // A new surface for each frame, so pixels found afterwards come from the last drawing
        // alone.
        surface_.Allocate(40, 12);
        DrawStatusLine(&surface_, 4, 30, 90, font_);
    }

    RecordingSounds sounds_;
    GFontList fonts_;
    int font_ = -1;
    LANGUAGE_TEXTS texts_;
    GSurface16 surface_;

private:
    GAME_SOUNDS saved_sounds_;
    int32_t saved_local_ = 0;
    int32_t saved_race_ = 1;
    GFontList* saved_fonts_ = nullptr;
};

}  // namespace

TEST_F(StatusLineTest, EachOperationSetsTextSoundAndTime) {
    struct Case {
        std::string name;
        std::function<void()> show;
        std::string text;
        int sound;
        int time;
    };
    OBJECT_TYPE tower;
    tower.name = "Tower";
    // A number of -1 adds nothing, while 0 is a real number and is shown. A missing text becomes
    // "?" and still gets its number. The time depends on the kind of message: 300 as a rule, 600
    // with the defeat sound, 40 for a group and 30 for a screenshot.
    const std::vector<Case> cases = {
        {"message alone", [&] { ShowStatusMessage(texts_.FindText("Tower"), 3, -1, texts_); }, "Watch tower", 3, 300},
        {"message and 0", [&] { ShowStatusMessage(texts_.FindText("Tower"), -1, 0, texts_); }, "Watch tower 0", -1, 300},
        {"no text found", [&] { ShowStatusMessage(nullptr, -1, 12, texts_); }, "? 12", -1, 300},
        {"plain text", [] { ShowStatusText(String("abc"), 4); }, "abc", 4, 300},
        {"defeat", [] { ShowStatusText(String("gone"), kDefeatSound); }, "gone", kDefeatSound, 600},
        {"group", [&] { ShowGroupSelectedMessage(3, 12, texts_); }, "Group 3  selected: 12", -1, 40},
        {"cannot build", [&] { ShowCannotBuildMessage(tower, texts_); }, "Cannot build here: 'Watch tower'",
         kRovivadiPlace, 300},
        {"label", [&] { ShowStatusLabel("Смена карты"_cp, texts_); }, "Map", -1, 300},
        {"screenshot", [] { ShowScreenshotStatus("00000001.tga"); }, "00000001.tga", -1, 30},
    };
    for (const Case& c : cases) {
        // Values that no case expects, so a field the operation failed to set would show up.
        STATUS_TEXT = String("old");
        STATUS_SOUND = 99;
        STATUS_TIME = 5;
        c.show();
        EXPECT_EQ(Text(), c.text) << c.name;
        EXPECT_EQ(STATUS_SOUND, c.sound) << c.name;
        EXPECT_EQ(STATUS_TIME, c.time) << c.name;
    }
}

TEST_F(StatusLineTest, KarvonPlayersHearTheirOwnPlacementSound) {
    OBJECT_TYPE tower;
    tower.name = "Tower";
    PLAYERS[0].race = 2;
    ShowCannotBuildMessage(tower, texts_);
    EXPECT_EQ(STATUS_SOUND, kKarvonPlace);
    // A name the language lacks shows the default text between the quotes.
    tower.name = "Wall";
    ShowCannotBuildMessage(tower, texts_);
    EXPECT_EQ(Text(), "Cannot build here: '?'");
}

TEST_F(StatusLineTest, WhatLeavesTheMessageAlone) {
    ShowStatusText(String("kept"), 5);
    // A group of 0 objects is not announced, so text, sound and time all stay as they were.
    ShowGroupSelectedMessage(1, 0, texts_);
    EXPECT_EQ(Text(), "kept");
    EXPECT_EQ(STATUS_SOUND, 5);
    EXPECT_EQ(STATUS_TIME, 300);
    // Emptying the text (a load, a new session) keeps time and sound.
    ShowStatusLabel("", texts_);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(STATUS_TIME, 300);
    EXPECT_EQ(STATUS_SOUND, 5);
}

TEST_F(StatusLineTest, WithSoundOffOnlyTheMessageViewKeepsADefeatLong) {
    // Both the defeat sound and the sound passed in are now -1. That match must not count as a
    // defeat, so the time is 300 and not 600.
    GameSounds.command_dead = -1;
    ShowStatusText(String("silent"), -1);
    EXPECT_EQ(STATUS_TIME, 300);
    StatusMessageView view;
    // The message view gives 600 by itself, whatever the sound is; it takes its sound from
    // command_dead, here still -1.
    view.ShowStatus(String("Team destroyed: Red"));
    EXPECT_EQ(STATUS_TIME, 600);
    EXPECT_EQ(STATUS_SOUND, -1);
    GameSounds.command_dead = kDefeatSound;
    view.ShowStatus(String("Red left"));
    EXPECT_EQ(Text(), "Red left");
    EXPECT_EQ(STATUS_SOUND, kDefeatSound);
    EXPECT_EQ(STATUS_TIME, 600);
}

TEST_F(StatusLineTest, DrawingCountsDownAndPlaysTheSoundOnce) {
    ShowStatusText(String("first"), 11);
    ShowStatusText(String("ab"), 12);  // replaces the first sound before it is heard
    // Shortened from 300 so that two drawings use the message up.
    STATUS_TIME = 2;
    DrawFrame();
    EXPECT_EQ(STATUS_TIME, 1);
    // The first drawing clears the waiting sound, and this is why the second one does not play it
    // again.
    EXPECT_EQ(STATUS_SOUND, -1);
    DrawFrame();
    EXPECT_EQ(STATUS_TIME, 0);
    DrawFrame();  // idle: nothing counted, played or drawn
    EXPECT_EQ(STATUS_TIME, 0);
    // 12 alone: 11 was overwritten while waiting, as only one sound can wait at a time.
    EXPECT_EQ(sounds_.played, std::vector<int>{12});
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x) EXPECT_EQ(kl::test::At(surface_, x, y), 0) << x << "," << y;
}

TEST_F(StatusLineTest, TextIsCentredInTheViewAboveTheBaseLine) {
    ShowStatusText(String("ab"), -1);
    DrawFrame();
    // Two one-pixel glyphs: x = 4 + (30 - 2) / 2 = 18, rows 5 and 6, white.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool ink = (x == 18 || x == 19) && (y == 5 || y == 6);
            EXPECT_EQ(kl::test::At(surface_, x, y), ink ? 0x7FFF : 0) << x << "," << y;
        }
    EXPECT_TRUE(sounds_.played.empty());
}

TEST_F(StatusLineTest, ProvidersReachTheStatusLine) {
    OBJECT_TYPE tower;
    tower.name = "Tower";
    StatusSelectionOrderView orders;
    // Called through the base class, as a caller holding only the interface would, so the test
    // also shows that the override is reached.
    SelectionOrderView& seam = orders;
    seam.ShowCannotBuildMessage(tower);
    EXPECT_EQ(STATUS_TIME, 300);
    EXPECT_EQ(STATUS_SOUND, kRovivadiPlace);

    StatusSessionView session;
    SessionView& view = session;
    view.ShowStatusText("");
    EXPECT_EQ(Text(), "");

    InstallStatusLineHooks();
    // The hook is a global that InstallStatusLineHooks fills in. The assertion stops the test
    // before a call through an empty hook.
    ASSERT_NE(MapHooks.status_message, nullptr);
    MapHooks.status_message("Map 2");
    EXPECT_EQ(Text(), "Map 2");
    EXPECT_EQ(STATUS_SOUND, -1);
    EXPECT_EQ(STATUS_TIME, 300);
    // Takes the installed hooks out again, so tests that run later do not write to the status
    // line.
    MapHooks.status_message = nullptr;
    SetScreenshotStatusHook(nullptr);
}
