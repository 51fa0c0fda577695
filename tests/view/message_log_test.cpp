/*
 * Exercises the chat message log: lines are added, scroll up into view, stay for a reading time,
 * then rise and fade, while a separate history grows in steps. Everything works on the global
 * MESSAGE_LOG, which AddChatMessage fills and DrawMessages advances by one frame per call. Time
 * comes from a manual clock, so frames and milliseconds move independently and a test can scroll a
 * line without ageing it. The saved form is checked by reading back logs written by
 * WriteMessageLog, put together by hand or damaged on purpose.
 */
#include "view/message_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_tables.h"
#include "data/sound_samples.h"
#include "engine/base/byte_io.h"
#include "engine/platform/tick_clock.h"
#include "engine/surface/surface16.h"
#include "sim/game_speed.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "tests/harness/test_device.h"

namespace {

constexpr int kFontHeight = 8;
constexpr int kGlyph = 4;  // 3 inked columns and a gap
constexpr int kOutline = 3;
// 8 + 2 * 3 = 14 rows, which is also how far the list scrolls for one line.
constexpr int kLineHeight = kFontHeight + 2 * kOutline;
constexpr int32_t kTextBase = 400;
// Shown lines come to rest with the last one ending just above this row: 400 - 100 = 300.
constexpr int32_t kLowerEdge = kTextBase - 100;
constexpr uint32_t kStart = 50000;
constexpr int kChatSample = 7;

// Font 0, the caption font without a theme: every character a 3-pixel block.
void RegisterBlockFont(GDevice& device) {
    FONT_PICTURE picture;
    picture.width = 16;
    picture.height = kFontHeight;
    picture.alpha.assign(size_t(picture.width) * kFontHeight, 0);
    // The alpha plane of a font picture is stored column by column, hence x * height + y. The
    // fourth column stays empty and separates the letters.
    for (int x = 0; x < kGlyph - 1; ++x)
        for (int y = 0; y < kFontHeight; ++y) picture.alpha[size_t(x) * kFontHeight + y] = 255;
    std::string d = "Font=block\r\nHeight=" + std::to_string(kFontHeight) + "\r\nWeight=400\r\nItalic=0\r\nx,y,width\r\n";
    // All characters share the one block at 0,0, so the width of a line depends only on how many
    // characters it has.
    for (int code = 32; code < 256; ++code) d += std::string(1, static_cast<char>(code)) + "=0,0," + std::to_string(kGlyph) + "\r\n";
    ASSERT_EQ(device.RegisterFont(picture, d), 0);
}

// Records each sample asked for instead of playing it, so a test can count sounds as well as tell
// which one was used.
class CountingSound : public SoundManager {
public:
    int Play(int sample, GAME_OBJECT*) override {
        played.push_back(sample);
        return 1;
    }
    std::vector<int> played;
};

// Scans the surface as one run of width * height pixels and compares whole 16-bit values, so the
// pixel sought must be converted for a surface of the same format.
bool HasPixel(GSurface* surface, uint16_t pixel) {
    const uint16_t* p = surface->GetPixels();
    for (int i = 0; i < surface->GetWidth() * surface->GetHeight(); ++i)
        if (p[i] == pixel) return true;
    return false;
}

class MessageLog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.Init());
        RegisterBlockFont(device_);
        SetSessionClock(&clock_);
        SetSoundManager(&sound_);
        GameSounds.chat = kChatSample;
        frame_.Allocate(640, 480);
        LOCAL_PLAYER = 0;
        for (PLAYER_STATE& p : PLAYERS) ClearPlayerState(p);
        PLAYERS[1].name = "Red";
        // Player 1 has the local player as an ally while player 2 does not; the sender colours
        // depend on this difference.
        PLAYERS[1].allied[0] = 1;
        PLAYERS[2].name = "Blue";
        MESSAGE_LOG.ReleaseSurfaces();
        // ReleaseSurfaces empties the log but keeps the room of its history, so the capacity has
        // to be put back separately or a test that grew it would affect the next.
        MESSAGE_LOG.historyCapacity = kMessageHistoryStep;
    }
    void TearDown() override {
        MESSAGE_LOG.ReleaseSurfaces();
        MESSAGE_LOG.historyCapacity = kMessageHistoryStep;
        // The sound manager and the clock are members of this fixture, so the globals must let go
        // of them before they are destroyed.
        SetSoundManager(nullptr);
        SetSessionClock(nullptr);
        GameSounds.chat = -1;
        for (PLAYER_STATE& p : PLAYERS) {
            ClearPlayerState(p);
            p.allied.fill(0);
        }
    }

    // The clock stands still here: several frames drawn in one call all see the same time.
    void Draw(int frames = 1) {
        for (int i = 0; i < frames; ++i) DrawMessages(&frame_, view_, kTextBase);
    }
    // Draws until the shown lines stop scrolling.
    void DrawUntilSettled() {
        // A frame that leaves scroll unchanged means the lines are at rest. The limit of 200
        // frames is ample for these tests, as each line needs 14, and it turns endless scrolling
        // into a failure instead of a hang.
        for (int i = 0; i < 200; ++i) {
            const int32_t before = MESSAGE_LOG.scroll;
            Draw();
            if (MESSAGE_LOG.scroll == before) return;
        }
        FAIL() << "the lines never settle";
    }
    static std::vector<uint8_t> Saved() {
        kl::ByteWriter out;
        WriteMessageLog(out);
        return out.bytes();
    }

    GTestDevice device_;
    GManualTickClock clock_{kStart};
    CountingSound sound_;
    GSurface16 frame_;
    G_RECT view_{0, 0, 640, 480};
};

TEST_F(MessageLog, TheThirtyThirdLineIsDroppedWithoutTheChatSound) {
    for (int i = 0; i < kMessageListCapacity + 1; ++i) AddChatMessage(String(std::to_string(i).c_str()), 0);
    // Lines "0" to "31" fill the 32 places and "32" is refused, so there are 32 sounds for 33
    // calls.
    EXPECT_EQ(MESSAGE_LOG.shownCount, kMessageListCapacity);
    EXPECT_EQ(sound_.played, std::vector<int>(kMessageListCapacity, kChatSample));
    EXPECT_EQ(std::string(MESSAGE_LOG.shown[31].text.view()), "31");
    // Until a line has been drawn in view it carries this placeholder and stays pending; its real
    // time is only known later.
    EXPECT_EQ(MESSAGE_LOG.shown[0].time, kNewMessageTime);
    EXPECT_EQ(MESSAGE_LOG.shown[0].pending, 1);
}

TEST_F(MessageLog, ALineIsTimedWhenItFirstShowsAndRisesAPixelAFrameUntilWhole) {
    struct Case {
        const char* text;
        uint32_t reading;
    };
    // Reading time is 1000 ms plus 100 for each character that is not a space: "a b c" has three
    // such characters and gets 1300, the same as "abc".
    for (const Case& c : {Case{"   ", 1000}, Case{"abc", 1300}, Case{"a b c", 1300}}) {
        SCOPED_TRACE(c.text);
        MESSAGE_LOG.ReleaseSurfaces();
        AddChatMessage(c.text, 0);
        Draw();  // below the lower edge: not shown, still pending
        EXPECT_EQ(MESSAGE_LOG.scroll, 1);
        EXPECT_EQ(MESSAGE_LOG.shown[0].pending, 1);
        // Moving the clock between the two frames proves that the time counts from the frame in
        // which the line appears, not from when it was added.
        clock_.Advance(5);
        Draw();  // its top row shows
        EXPECT_EQ(MESSAGE_LOG.shown[0].pending, 0);
        EXPECT_EQ(MESSAGE_LOG.shown[0].time, clock_.GetTime() + c.reading);
        DrawUntilSettled();
        EXPECT_EQ(MESSAGE_LOG.scroll, kLineHeight);
        EXPECT_EQ(MESSAGE_LOG.shown[0].y, kLowerEdge - kLineHeight);
        EXPECT_EQ(MESSAGE_LOG.shown[0].x, view_.left + 3);
    }
    // The last line sits whole on the frame, in the local player's green.
    const uint16_t green = ColourToPixel(0x00FF00, frame_);
    // The line covers rows 286 to 299. Its lowest 3 rows are outline, so row 296 is the last of
    // the letters, and column 3 + 3 = 6 is the first inked one.
    EXPECT_EQ(frame_.GetPixels()[(kLowerEdge - 1 - kOutline) * 640 + 3 + kOutline], green);
    EXPECT_NE(frame_.GetPixels()[kLowerEdge * 640 + 3 + kOutline], green);
}

TEST_F(MessageLog, LinesReceivedTogetherLeaveOneReadingTimeApart) {
    AddChatMessage("abc", 0);
    AddChatMessage("defg", 0);
    DrawUntilSettled();
    const uint32_t first = MESSAGE_LOG.shown[0].time;
    EXPECT_EQ(first, kStart + 1300);
    // Both lines appear while the clock reads 50000, yet the second is timed from the end of the
    // first: 51300 + 1400 = 52700. Otherwise they would leave almost together.
    EXPECT_EQ(MESSAGE_LOG.shown[1].time, first + 1400);
    const int32_t second_y = MESSAGE_LOG.shown[1].y;

    // Now 51301, one past the first line's time, so it moves to the fading list and "defg" becomes
    // entry 0.
    clock_.Advance(1301);
    Draw();
    ASSERT_EQ(MESSAGE_LOG.shownCount, 1);
    ASSERT_EQ(MESSAGE_LOG.fadingCount, 1);
    EXPECT_EQ(std::string(MESSAGE_LOG.fading[0].text.view()), "abc");
    EXPECT_EQ(std::string(MESSAGE_LOG.shown[0].text.view()), "defg");
    EXPECT_EQ(MESSAGE_LOG.shown[0].y, second_y) << "the line below keeps its place";

    // Now exactly 52700. A line goes only when the clock has passed its time, so this one stays
    // until the next millisecond.
    clock_.Advance(1399);
    Draw();
    EXPECT_EQ(MESSAGE_LOG.shownCount, 1) << "not before its own reading time";
    clock_.Advance(1);
    Draw();
    EXPECT_EQ(MESSAGE_LOG.shownCount, 0);
}

TEST_F(MessageLog, AFadingLineRisesFadesAndIsGoneWithinASecond) {
    AddChatMessage("abc", 0);
    DrawUntilSettled();
    clock_.Advance(1301);
    Draw();  // starts to fade at once, drawn at full opacity
    ASSERT_EQ(MESSAGE_LOG.fadingCount, 1);
    const uint32_t faded_at = clock_.GetTime();
    // In the fading list the time field holds the moment the fade began, no longer the moment the
    // line expires.
    EXPECT_EQ(MESSAGE_LOG.fading[0].time, faded_at);
    EXPECT_EQ(MESSAGE_LOG.fading[0].surface->GetSpare(), 100);
    int32_t y = MESSAGE_LOG.fading[0].y;

    struct Case {
        uint32_t elapsed;
        int opacity;  // 0: removed
    };
    // Opacity is the rest of the second in tenths of a percent, rounded down to whole percents:
    // after 15 ms (1000 - 15) / 10 gives 98, after 991 ms it gives 0 and the line is removed.
    for (const Case& c : {Case{15, 98}, Case{500, 50}, Case{990, 1}, Case{991, 0}}) {
        SCOPED_TRACE(c.elapsed);
        // The elapsed values count from the start of the fade, so the clock is advanced only by
        // what is still missing.
        clock_.Advance(faded_at + c.elapsed - clock_.GetTime());
        Draw();
        if (c.opacity == 0) {
            EXPECT_EQ(MESSAGE_LOG.fadingCount, 0) << "still inside the view, but a second has passed";
            continue;
        }
        ASSERT_EQ(MESSAGE_LOG.fadingCount, 1);
        const MESSAGE_ENTRY& e = MESSAGE_LOG.fading[0];
        EXPECT_EQ(e.surface->GetSpare(), c.opacity);
        // The rise goes by frames, not time: 2 pixels for each draw, however long the pause before
        // it.
        y -= 2;
        EXPECT_EQ(e.y, y);
        // The alpha plane follows the opacity: a text pixel's alpha is the opacity in hundredths.
        ASSERT_TRUE(e.surface->HasAlphaPlane());
        // Skips the outline, 3 rows down and 3 columns in, to land on the first pixel of a letter.
        const int inked = kOutline * e.surface->GetWidth() + kOutline;
        EXPECT_NEAR(e.surface->GetAlphaPlane()[inked], c.opacity / 100.0f, 1e-4);
    }
}

TEST_F(MessageLog, SendersNameAndColourShowTheirStanding) {
    struct Case {
        int32_t sender;
        const char* drawn;
        int shown_colour, fading_colour;
    };
    const Case cases[] = {
        {0, "ab", 0x00FF00, 0x00FF00},
        {1, "Red: ab", 0xFFFF00, 0xC0C000},
        {2, "Blue: ab", 0x0000FF, 0xFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawn);
        MESSAGE_LOG.ReleaseSurfaces();
        AddChatMessage("ab", c.sender);
        DrawUntilSettled();
        const MESSAGE_ENTRY& shown = MESSAGE_LOG.shown[0];
        // The name and its colon count towards the width: "Red: ab" is 7 characters, 7 * 4 + 6 =
        // 34, while the local player's own "ab" has no prefix and is 14 wide.
        EXPECT_EQ(shown.width, static_cast<int>(std::string(c.drawn).size()) * kGlyph + 2 * kOutline);
        EXPECT_EQ(shown.height, kLineHeight);
        EXPECT_TRUE(HasPixel(shown.surface, ColourToPixel(c.shown_colour, *shown.surface)));

        // A fading line read from a saved game is rendered again in the fading colours.
        MESSAGE_ENTRY fading = shown;
        // The copy shares the log's surface pointer, so it is cleared. With the time set to now
        // the fade has only just begun and the colour appears at full opacity.
        fading.surface = nullptr;
        fading.time = clock_.GetTime();
        kl::ByteWriter out;
        // Capacity, no history, no shown lines, one fading line; the zero after the entry is the
        // scroll.
        for (int32_t v : {kMessageHistoryStep, 0, 0, 1}) out.I32(v);
        WriteMessageEntry(out, fading);
        out.I32(0);
        kl::ByteReader in(out.bytes());
        ASSERT_TRUE(ReadMessageLog(in));
        Draw();
        ASSERT_EQ(MESSAGE_LOG.fadingCount, 1);
        EXPECT_TRUE(HasPixel(MESSAGE_LOG.fading[0].surface, ColourToPixel(c.fading_colour, frame_)));
    }
}

TEST_F(MessageLog, TheHistoryGrowsByTwentyAndKeepsItsRoomWhenEmptied) {
    MESSAGE_ENTRY entry;
    entry.sender = 1;
    for (int i = 0; i < 21; ++i) {
        entry.text = String(std::to_string(i).c_str());
        AppendMessageHistory(entry);
        // The first 20 entries fit the starting room, and the entry with index 20 makes it 40.
        EXPECT_EQ(MESSAGE_LOG.historyCapacity, i < 20 ? 20 : 40);
    }
    EXPECT_EQ(MESSAGE_LOG.historyCount, 21);
    EXPECT_EQ(std::string(MESSAGE_LOG.history[20].text.view()), "20");
    AddChatMessage("x", 0);
    MESSAGE_LOG.scroll = 9;
    MESSAGE_LOG.ReleaseSurfaces();
    EXPECT_EQ(MESSAGE_LOG.historyCount, 0);
    EXPECT_EQ(MESSAGE_LOG.shownCount, 0);
    EXPECT_EQ(MESSAGE_LOG.scroll, 0);
    // Emptying resets the counts and the scroll but not the room.
    EXPECT_EQ(MESSAGE_LOG.historyCapacity, 40);
}

TEST_F(MessageLog, ASavedLogReadsBackAlikeAndShowsItsLinesAgain) {
    MESSAGE_ENTRY said;
    said.sender = 2;
    said.text = "hello there";
    AppendMessageHistory(said);
    AddChatMessage("abc", 0);
    AddChatMessage("defg", 1);
    AddChatMessage("hi", 2);
    DrawUntilSettled();
    clock_.Advance(1301);
    Draw();  // "abc" fades
    ASSERT_EQ(MESSAGE_LOG.shownCount, 2);
    ASSERT_EQ(MESSAGE_LOG.fadingCount, 1);
    const std::vector<uint8_t> saved = Saved();
    // capacity, history (1), shown (2), fading (1), scroll; each entry 25 bytes and its text.
    EXPECT_EQ(saved.size(), 4u + 4 + (27 + 11) + 4 + (27 + 4) + (27 + 2) + 4 + (27 + 3) + 4);
    const int32_t scroll = MESSAGE_LOG.scroll;
    // Copied because the log is emptied next; only the numbers in these copies are compared
    // afterwards.
    const MESSAGE_ENTRY kept_shown = MESSAGE_LOG.shown[1], kept_fading = MESSAGE_LOG.fading[0];

    MESSAGE_LOG.ReleaseSurfaces();
    kl::ByteReader in(saved);
    ASSERT_TRUE(ReadMessageLog(in));
    EXPECT_TRUE(in.AtEnd());
    // Compared before any draw, since a frame would already move the fading line.
    EXPECT_EQ(Saved(), saved);
    EXPECT_EQ(MESSAGE_LOG.scroll, scroll);
    // Surfaces are not part of the saved form; the next draw renders them from the text.
    EXPECT_EQ(MESSAGE_LOG.shown[1].surface, nullptr);
    EXPECT_EQ(MESSAGE_LOG.shown[1].time, kept_shown.time);
    EXPECT_EQ(MESSAGE_LOG.fading[0].y, kept_fading.y);

    Draw();  // drawn again where they were, with their stored times
    ASSERT_EQ(MESSAGE_LOG.shownCount, 2);
    EXPECT_EQ(MESSAGE_LOG.shown[1].y, kept_shown.y);
    EXPECT_NE(MESSAGE_LOG.shown[1].surface, nullptr);
    EXPECT_EQ(MESSAGE_LOG.shown[1].width, kept_shown.width);
    ASSERT_EQ(MESSAGE_LOG.fadingCount, 1);
    // The clock has not moved, so the one frame shows as a rise of 2 pixels while the stored time
    // stays the same.
    EXPECT_EQ(MESSAGE_LOG.fading[0].y, kept_fading.y - 2);
    EXPECT_EQ(MESSAGE_LOG.fading[0].time, kept_fading.time);
}

TEST_F(MessageLog, DamagedLogsAreRefusedAndLeaveTheLogEmpty) {
    AppendMessageHistory(MESSAGE_ENTRY());
    AddChatMessage("abc", 0);
    AddChatMessage("de", 1);
    const std::vector<uint8_t> saved = Saved();
    // Capacity, history count and one history entry with an empty text: the shown count sits at
    // byte 35 and the first shown entry at 39. Its sender is 5 bytes in, at 44, and its text
    // length 25 in, at 64.
    const size_t shown_count_at = 4 + 4 + 27;
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
    };
    // A history of 20 passes the capacity check but would need at least 20 * 27 = 540 bytes, far
    // more than the file has. Each case thus reaches a different check.
    const Case cases[] = {
        {"negative capacity", 0, -1},
        {"history above its capacity", 4, 21},
        {"history beyond the bytes left", 4, 20},
        {"33 shown lines", shown_count_at, 33},
        {"negative shown count", shown_count_at, -1},
        {"a sender beyond the players", shown_count_at + 4 + 5, 9},
        {"a text longer than the file", shown_count_at + 4 + 25, 0x7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = saved;
        kl::ByteWriter value;
        value.I32(c.value);
        // A text length is 16 bits; the other fields 32.
        const size_t width = std::string(c.what).find("text") != std::string::npos ? 2 : 4;
        std::copy_n(value.bytes().begin(), width, bad.begin() + static_cast<long>(c.offset));
        // Gives the log something to lose, so the zero counts below prove that a refused read
        // empties it.
        AddChatMessage("left over", 0);
        kl::ByteReader in(bad);
        EXPECT_FALSE(ReadMessageLog(in));
        EXPECT_EQ(MESSAGE_LOG.shownCount + MESSAGE_LOG.fadingCount + MESSAGE_LOG.historyCount, 0);
    }
    // Every shorter prefix must fail, the empty one included; the whole file is read last to show
    // that the failures did no lasting harm.
    for (size_t cut = 0; cut < saved.size(); ++cut) {
        kl::ByteReader in(saved.data(), cut);
        EXPECT_FALSE(ReadMessageLog(in)) << cut;
    }
    kl::ByteReader whole(saved);
    EXPECT_TRUE(ReadMessageLog(whole));
}

TEST_F(MessageLog, AnExpiringLineFindingTheFadingListFullLetsTheOldestGo) {
    kl::ByteWriter out;
    for (int32_t v : {kMessageHistoryStep, 0, 1}) out.I32(v);
    MESSAGE_ENTRY entry;
    entry.text = "new";
    entry.time = kStart - 1;  // expired already
    WriteMessageEntry(out, entry);
    out.I32(kMessageListCapacity);
    for (int i = 0; i < kMessageListCapacity; ++i) {
        entry.text = String(std::to_string(i).c_str());
        // Entry 0 has the latest time and entry 31 the earliest, only 31 ms ago, so none has faded
        // out. "0" is still the one dropped, which shows that the place in the list decides and
        // not the time.
        entry.time = kStart - static_cast<uint32_t>(i);
        // Keeps the lines well inside the view, so that none is lost by rising out of it.
        entry.y = 100;
        WriteMessageEntry(out, entry);
    }
    out.I32(kLineHeight);
    kl::ByteReader in(out.bytes());
    ASSERT_TRUE(ReadMessageLog(in));
    Draw();
    EXPECT_EQ(MESSAGE_LOG.shownCount, 0);
    ASSERT_EQ(MESSAGE_LOG.fadingCount, kMessageListCapacity);
    EXPECT_EQ(std::string(MESSAGE_LOG.fading[0].text.view()), "1");
    EXPECT_EQ(std::string(MESSAGE_LOG.fading[kMessageListCapacity - 1].text.view()), "new");
}

}  // namespace
