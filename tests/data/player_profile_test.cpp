/*
 * Pins down how player profiles are turned into bytes, read back and kept on disk for each player.
 * The byte tests build records in memory, write them with kl::ByteWriter, read them with
 * kl::ByteReader and compare byte vectors, so a change of field order or width fails here.
 * FilledProfile supplies the sample, Bytes its stored form, and SettingsEnd and WithoutMarker find
 * or alter parts of it. The folder tests go through SetPlayer and Save in a temporary Users
 * folder; there the profile reaches the platform object without being handed it, so the fixture
 * creates that object before the test body runs.
 */
#include "data/player_profile.h"

#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/platform/platform_windows.h"
#include "engine/platform/tick_clock.h"
#include "tests/harness/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const GAME_RESULT& r) {
    kl::ByteWriter out;
    r.Write(out);
    return out.bytes();
}

TEST(GameResult, NeverFilledRecordIsAllZeros) {
    const std::vector<uint8_t> bytes = Bytes(GAME_RESULT());
    // The minimum is the size of a record whose texts are all empty: each text still costs its
    // length byte, and that byte is zero.
    EXPECT_EQ(bytes, std::vector<uint8_t>(kMinGameResultBytes, 0));
}

TEST(GameResult, RoundTripAndFieldOrder) {
    GAME_RESULT r;
    r.player = "Ann";
    r.map = "Isle";
    r.file = "isle.klc";
    r.time = "1:5";
    r.score = -7;
    r.players[2].name = "Bo";
    r.players[2].won = 1;
    r.players[2].ally = 1;
    for (int i = 0; i < kPlayerResultValues; ++i) r.players[2].values[i] = 100 + i;
    const std::vector<uint8_t> bytes = Bytes(r);
    // The minimum already counts the length bytes, so only characters are added: 3 for "Ann", 4
    // for "Isle", 8 for "isle.klc", 3 for "1:5" and 2 for "Bo".
    ASSERT_EQ(bytes.size(), kMinGameResultBytes + 3 + 4 + 8 + 3 + 2);
    // Texts first, then the score, then the players in order.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{3, 'A', 'n', 'n'}));
    // Each text takes a length byte plus its characters, so 1+3, 1+4, 1+8 and 1+3 put the score at
    // offset 22. There -7 is stored as a little-endian 32-bit number, F9 FF FF FF.
    const size_t score = 4 + 5 + 9 + 4;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + score, bytes.begin() + score + 4),
              (std::vector<uint8_t>{0xF9, 0xFF, 0xFF, 0xFF}));
    // Players 0 and 1 have empty names, so each takes one length byte, two flag bytes and four
    // bytes per value. Player 2 follows with its name, both flags and the low half of its first
    // value, 100.
    const size_t player2 = score + 4 + 2 * (1 + 2 + 4 * kPlayerResultValues);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + player2, bytes.begin() + player2 + 7),
              (std::vector<uint8_t>{2, 'B', 'o', 1, 1, 100, 0}));

    kl::ByteReader in(bytes.data(), bytes.size());
    GAME_RESULT back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(Bytes(back), bytes);
}

TEST(GameResult, CutRecordsFail) {
    GAME_RESULT r;
    r.map = "Isle";
    r.players[7].name = "Last";
    const std::vector<uint8_t> bytes = Bytes(r);
    // Size 4 ends inside "Isle": the empty player text takes one byte, the map's length byte is
    // the second, and two letters follow. Size 40 ends among the first player's values, and the
    // last size lacks a single byte.
    for (size_t size : {size_t(0), size_t(1), size_t(4), size_t(40), bytes.size() - 1}) {
        kl::ByteReader in(bytes.data(), size);
        GAME_RESULT back;
        EXPECT_FALSE(back.Read(in)) << size;
    }
}

TEST(GameResult, ALongTextIsStoredAsItsFirst255Bytes) {
    // In a one-byte length 256, 300 and 511 would wrap to 0, 44 and 255. The stored length has to
    // be 255 for all three, matching the bytes written, or the reader would lose its place in the
    // fields after the text.
    for (const size_t length : {size_t(256), size_t(300), size_t(511)}) {
        GAME_RESULT r;
        r.map = std::string(length, 'm').c_str();
        r.players[0].name = (std::string(254, 'a') + "bc").c_str();
        kl::ByteWriter out;
        // False reports that a text was shortened; the writer still holds a complete record that
        // reads back.
        EXPECT_FALSE(r.Write(out));
        kl::ByteReader in(out.bytes().data(), out.size());
        GAME_RESULT back;
        ASSERT_TRUE(back.Read(in)) << length;
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(std::string(back.map.view()), std::string(255, 'm'));
        EXPECT_EQ(std::string(back.players[0].name.view()), std::string(254, 'a') + "b");
    }
}

TEST(PlayedMissions, FoundByExactBytes) {
    PLAYER_PROFILE p;
    EXPECT_TRUE(p.AddPlayedMission("Camp", "One", "camp.klc", false));
    EXPECT_TRUE(p.AddPlayedMission("", "Map", "MAP.KLC", true));
    struct CASE {
        const char* campaign;
        const char* mission;
        const char* file;
        bool found;
    };
    // All three texts form the key. Case counts, a trailing space counts, and a mission stored
    // without a campaign is not found under "Camp".
    const CASE cases[] = {
        {"Camp", "One", "camp.klc", true}, {"Camp", "One", "CAMP.KLC", false}, {"camp", "One", "camp.klc", false},
        {"", "Map", "MAP.KLC", true},      {"Camp", "Map", "MAP.KLC", false},  {"Camp", "One ", "camp.klc", false},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(p.FindPlayedMission(c.campaign, c.mission, c.file) != nullptr, c.found) << c.campaign << c.mission;
}

TEST(PlayedMissions, AddedLostThenWon) {
    PLAYER_PROFILE p;
    // The result tells whether the list changed: true for a new mission and for its first win,
    // false for a repeat. A loss after a win does not take the win back.
    EXPECT_TRUE(p.AddPlayedMission("Camp", "One", "camp.klc", false));
    EXPECT_TRUE(p.AddPlayedMission("Camp", "One", "camp.klc", true));
    EXPECT_FALSE(p.AddPlayedMission("Camp", "One", "camp.klc", false));
    EXPECT_FALSE(p.AddPlayedMission("Camp", "One", "camp.klc", true));
    ASSERT_EQ(p.playedMissions.size(), 1u);
    EXPECT_EQ(p.playedMissions[0].won, 1);
}

TEST(PlayedMissions, FileFormRoundTrip) {
    PLAYED_MISSION m{"Camp", "One", "camp.klc", 1};
    kl::ByteWriter out;
    ASSERT_TRUE(m.Write(out));
    EXPECT_EQ(out.bytes(), (std::vector<uint8_t>{4, 'C', 'a', 'm', 'p', 3, 'O', 'n', 'e', 8, 'c', 'a', 'm', 'p', '.',
                                                 'k', 'l', 'c', 1}));
    kl::ByteReader in(out.bytes().data(), out.size());
    PLAYED_MISSION back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(std::make_tuple(std::string(back.file.view()), back.won), std::make_tuple(std::string("camp.klc"), uint8_t(1)));
    // Only the won flag is missing here. The three texts are whole, yet the record is refused.
    kl::ByteReader cut(out.bytes().data(), out.size() - 1);
    EXPECT_FALSE(back.Read(cut));
}

// A profile with something in every field.
PLAYER_PROFILE FilledProfile() {
    PLAYER_PROFILE p;
    p.playerName = "Ann";
    p.currentServer = "srv2";
    PROFILE_SETTINGS& s = p.settings;
    s.campaignName = "Camp";
    s.missionName = "One";
    s.campaignFile = "CAMP.KLC";
    s.campaignFolder = "camp";
    s.campaignSelected = 1;
    s.mapName = "Isle";
    s.mapFile = "ISLE.KLC";
    s.mapFolder = "maps";
    s.mapSelected = 1;
    s.raceFilter = 2;
    s.colour = 0x123456;
    s.digitalVolume = 5;
    s.musicVolume = 0;
    s.gameSpeed = 4;
    s.mouseSpeed = 1;
    s.mouseScroll = 2;
    // Zero differs from 3, the value a cleared profile starts with, so a stored zero can be told
    // from a default.
    s.keyScroll = 0;
    s.screenMode = 12801024;
    GAME_RESULT r;
    r.player = "Ann";
    r.map = "Isle";
    r.time = "1:5";
    r.score = 77;
    r.players[1].name = "Bo";
    r.players[1].values[21] = -3;
    p.ownResults.push_back(r);
    p.playedMissions.push_back(PLAYED_MISSION{"Camp", "One", "CAMP.KLC", 1});
    p.playedMissions.push_back(PLAYED_MISSION{"", "Isle", "ISLE.KLC", 0});
    p.servers = {"srv1", "srv2", "srv3"};
    return p;
}

std::vector<uint8_t> Bytes(const PLAYER_PROFILE& p) {
    kl::ByteWriter out;
    p.Write(out);
    return out.bytes();
}

// The bytes of a file up to the end of the settings: a name, a server, the settings.
size_t SettingsEnd(const PLAYER_PROFILE& p) {
    kl::ByteWriter out;
    // The settings' own Write measures their length, so the offset follows when a setting is
    // added. In the sample the name and the server take 4 + 5 bytes before the settings. The
    // one-byte casts hold for texts of up to 255 bytes.
    out.U8(uint8_t(p.playerName.Length()));
    out.Bytes(p.playerName.c_str(), size_t(p.playerName.Length()));
    out.U8(uint8_t(p.currentServer.Length()));
    out.Bytes(p.currentServer.c_str(), size_t(p.currentServer.Length()));
    p.settings.Write(out);
    return out.size();
}

TEST(ProfileFile, RoundTripByteForByteInFieldOrder) {
    const PLAYER_PROFILE p = FilledProfile();
    const std::vector<uint8_t> bytes = Bytes(p);
    const size_t settings_end = SettingsEnd(p);
    // Name, server, then the four campaign texts.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10),
              (std::vector<uint8_t>{3, 'A', 'n', 'n', 4, 's', 'r', 'v', '2', 4}));
    // The screen mode closes the settings; the marker, the version and the counts follow.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + settings_end - 4, bytes.begin() + settings_end + 12),
              (std::vector<uint8_t>{0x00, 0x54, 0xC3, 0x00, 0x37, 0x03, 0xF8, 0xFF, 1, 0, 0, 0, 1, 0, 0, 0}));
    // Marker, version and result count take 4 bytes each, then comes one result. Its texts add 3 +
    // 4 + 3 + 2 characters for "Ann", "Isle", "1:5" and "Bo"; its file text is empty. The count of
    // played missions stands right after it.
    const size_t lists = settings_end + 12 + kMinGameResultBytes + 3 + 4 + 3 + 2;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + lists, bytes.begin() + lists + 4), (std::vector<uint8_t>{2, 0, 0, 0}));
    // The server list fills the last 19 bytes: a 4-byte count and three texts of 1 + 4 bytes. The
    // nine bytes compared are the count and the first server.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 19, bytes.end() - 10),
              (std::vector<uint8_t>{3, 0, 0, 0, 4, 's', 'r', 'v', '1'}));

    PLAYER_PROFILE back;
    kl::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.Read(in));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(back.version, 1);
    // Writing the profile again and comparing bytes checks the stored fields together, without a
    // comparison for each one.
    EXPECT_EQ(Bytes(back), bytes);
    // The destructor saves a profile under its player's name, and this name came from the bytes
    // just read, so it is emptied before the object goes.
    back.playerName = "";
}

// Bytes of the oldest form: the settings, then the result count with no marker.
std::vector<uint8_t> WithoutMarker(const PLAYER_PROFILE& p, int32_t version_or_none) {
    std::vector<uint8_t> bytes = Bytes(p);
    const size_t settings_end = SettingsEnd(p);
    // A negative argument cuts out the marker and the version, which moves the result count up to
    // the end of the settings. Otherwise the marker stays and only the low byte of the version
    // changes; that is enough for 0 to 255, because the sample's version is 1 and its upper bytes
    // are zero.
    if (version_or_none < 0) {
        bytes.erase(bytes.begin() + settings_end, bytes.begin() + settings_end + 8);
    } else {
        bytes[settings_end + 4] = uint8_t(version_or_none);
    }
    return bytes;
}

TEST(ProfileFile, OlderForms) {
    const PLAYER_PROFILE p = FilledProfile();
    {
        // No marker: the integer is the result count and the version stays 1.
        const std::vector<uint8_t> bytes = WithoutMarker(p, -1);
        PLAYER_PROFILE back;
        kl::ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(back.Read(in));
        EXPECT_EQ(back.version, 1);
        EXPECT_EQ(back.ownResults.size(), 1u);
        EXPECT_EQ(back.playedMissions.size(), 2u);
        EXPECT_EQ(back.servers.size(), 3u);
        // A profile read from the old form is written in the current one, marker and version
        // included.
        EXPECT_EQ(Bytes(back), Bytes(p));
        back.playerName = "";
    }
    {
        // Version 0 has no server list; the file ends after the played missions.
        std::vector<uint8_t> bytes = WithoutMarker(p, 0);
        bytes.resize(bytes.size() - 4 - 3 * 5);
        PLAYER_PROFILE back;
        // Filled beforehand to show that a version 0 file leaves the servers alone instead of
        // emptying them.
        back.servers = {"kept"};
        kl::ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(back.Read(in));
        EXPECT_TRUE(in.AtEnd());
        // The version is raised on reading, so the number found in the file does not survive in
        // the object.
        EXPECT_EQ(back.version, 1);
        ASSERT_EQ(back.servers.size(), 1u);
        EXPECT_EQ(std::string(back.servers[0].view()), "kept");
        EXPECT_EQ(back.playedMissions.size(), 2u);
        back.playerName = "";
    }
}

TEST(ProfileFile, OldScreenModeIndexes) {
    struct CASE {
        int32_t stored;
        int32_t mode;
    };
    // The stored values 0 to 3 are taken as indexes into the modes, the negative ones give the
    // same mode as index 2, and 4 and 12801024 stay as they are.
    const CASE cases[] = {{0, 8000600}, {1, 10240768}, {2, 11520864}, {3, 12801024}, {-1, 11520864},
                          {INT32_MIN, 11520864}, {4, 4}, {12801024, 12801024}};
    for (const CASE& c : cases) {
        PROFILE_SETTINGS s;
        s.screenMode = c.stored;
        kl::ByteWriter out;
        s.Write(out);
        PROFILE_SETTINGS back;
        kl::ByteReader in(out.bytes().data(), out.size());
        ASSERT_TRUE(back.Read(in));
        EXPECT_EQ(back.screenMode, c.mode) << c.stored;
    }
}

TEST(ProfileFile, ShorterFilesKeepWhatTheyDoNotHold) {
    const PLAYER_PROFILE p = FilledProfile();
    const std::vector<uint8_t> bytes = Bytes(p);
    const size_t settings_end = SettingsEnd(p);
    const size_t results_end = settings_end + 12 + kMinGameResultBytes + 3 + 4 + 3 + 2;
    const size_t missions_end = bytes.size() - 4 - 3 * 5;
    struct CASE {
        size_t size;
        bool settings, results, missions;
    };
    // A file that stops between two parts reads what it holds.
    const CASE cases[] = {{0, false, false, false},
                          {4, false, false, false},
                          {settings_end, true, false, false},
                          {results_end, true, true, false},
                          {missions_end, true, true, true}};
    // Size 4 holds just "Ann" with its length byte. A stop between parts counts as success, so a
    // true result alone does not say that the whole profile was read.
    for (const CASE& c : cases) {
        PLAYER_PROFILE back;
        // The old values differ from the file's "Isle", one result and two played missions, so the
        // checks below can tell kept data from data read.
        back.settings.mapName = "before";
        back.ownResults.resize(2);
        back.playedMissions.resize(3);
        kl::ByteReader in(bytes.data(), c.size);
        EXPECT_TRUE(back.Read(in)) << c.size;
        EXPECT_EQ(std::string(back.settings.mapName.view()), c.settings ? "Isle" : "before") << c.size;
        EXPECT_EQ(back.ownResults.size(), c.results ? 1u : 2u) << c.size;
        EXPECT_EQ(back.playedMissions.size(), c.missions ? 2u : 3u) << c.size;
        EXPECT_EQ(back.servers.size(), 0u);
        back.playerName = "";
    }
}

TEST(ProfileFile, CutRecordsAndImpossibleCountsAreRefused) {
    const PLAYER_PROFILE p = FilledProfile();
    const std::vector<uint8_t> bytes = Bytes(p);
    const size_t settings_end = SettingsEnd(p);
    // Cut inside a text, the settings, the marker, a result, a played mission, a server.
    for (const size_t size : {size_t(2), size_t(6), settings_end - 3, settings_end + 2, settings_end + 6,
                              settings_end + 12 + 100, bytes.size() - 20, bytes.size() - 1}) {
        // In the sample, 2 falls inside "Ann" and 6 inside "srv2", whose letters start at offset
        // 5. The server list takes 19 bytes, so the size less 20 lacks exactly the last byte of
        // the second played mission, its won flag.
        PLAYER_PROFILE back;
        kl::ByteReader in(bytes.data(), size);
        EXPECT_FALSE(back.Read(in)) << size;
        back.playerName = "";
    }
    struct COUNT_CASE {
        size_t offset;
        uint32_t value;
    };
    // Counts have to be checked against the bytes that are left, not only for their sign. With a
    // result count of 2, just 58 bytes follow the first result: 4 for the next count, 19 and 16
    // for the played missions and 19 for the servers, far less than a result needs.
    const COUNT_CASE counts[] = {
        {settings_end + 8, 0xFFFFFFFF},   // results
        {settings_end + 8, 0x7FFFFFFF},
        {settings_end + 8, 2},            // a second result is not there
        {settings_end + 12 + kMinGameResultBytes + 3 + 4 + 3 + 2, 0xFFFFFFF0},  // played missions
        {bytes.size() - 19, 0x80000000},  // servers
        {bytes.size() - 19, 4},
    };
    for (const COUNT_CASE& c : counts) {
        std::vector<uint8_t> damaged = bytes;
        // Stores the count in file order, low byte first: 4 becomes 4, 0, 0, 0.
        for (int i = 0; i < 4; ++i) damaged[c.offset + i] = uint8_t(c.value >> (8 * i));
        PLAYER_PROFILE back;
        kl::ByteReader in(damaged.data(), damaged.size());
        EXPECT_FALSE(back.Read(in)) << c.offset << " " << c.value;
        back.playerName = "";
    }
    // No marker and a negative count.
    std::vector<uint8_t> old = WithoutMarker(p, -1);
    // FE FE FE FE is not the marker, so it is taken as the result count, and as a signed number it
    // is negative.
    for (int i = 0; i < 4; ++i) old[settings_end + i] = 0xFE;
    PLAYER_PROFILE back;
    kl::ByteReader in(old.data(), old.size());
    EXPECT_FALSE(back.Read(in));
    back.playerName = "";
}

TEST(ProfileFile, ServersList) {
    PLAYER_PROFILE p;
    p.AddServer("a");
    p.AddServer("b");
    p.AddServer("a");  // listed: only current
    ASSERT_EQ(p.servers.size(), 2u);
    EXPECT_EQ(std::string(p.GetServer(-1).view()), "a");
    p.RemoveServer("zz");
    EXPECT_EQ(p.servers.size(), 2u);
    // Taking out "a" also empties currentServer; the choice does not move on to "b". Removing a
    // name that is not listed, as above, changes nothing.
    p.RemoveServer("a");
    ASSERT_EQ(p.servers.size(), 1u);
    EXPECT_EQ(std::string(p.GetServer(0).view()), "b");
    EXPECT_TRUE(p.currentServer.IsEmpty());
}

TEST(PlayerNames, OnlyNamesThatCanBeOneFolder) {
    struct CASE {
        std::string name;
        bool valid;
    };
    // A dot is allowed at either end, but a lone dot and two dots in a row at the end are not.
    // Separators, control bytes and 0x7F are refused. The name with a zero byte is built with an
    // explicit length, since a plain literal would stop at "a". The longest name, 255 bytes, is
    // also the most a length byte can express.
    const CASE cases[] = {
        {"Player", true},       {"\xC8\xE3\xF0\xEE\xEA", true},  // Cyrillic in code page 1251
        {"Ann Bo", true},       {"a.b", true},
        {"x.", true},           {".x", true},
        {"", false},            {".", false},
        {"..", false},          {"a/b", false},
        {"a\\b", false},        {"../x", false},
        {"x..", false},         {std::string("a\0b", 3), false},
        {"a\tb", false},        {"a\x7F", false},
        {std::string(255, 'n'), true}, {std::string(256, 'n'), false},
    };
    for (const CASE& c : cases) EXPECT_EQ(IsValidPlayerName(c.name), c.valid) << c.name;
}

// Gives each test its own user folder and collects the error lines. The order of the members
// matters: platform_ takes the path of folder_ and the address of clock_ when it is constructed,
// so both must be declared before it.
class ProfileFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is static because the sink is a plain function without an object, so lines from
        // an earlier test would still be in it.
        lines_.clear();
        kl::SetErrorLineSink(Collect);
    }
    void TearDown() override { kl::SetErrorLineSink(nullptr); }
    static void Collect(const char* line) { lines_.emplace_back(line); }
    std::string UserFile(const char* name) const { return folder_.Path() + "Users/" + name + "/control.usr"; }

    static inline std::vector<std::string> lines_;
    kl::TestFolder folder_{"profile"};
    GManualTickClock clock_;
    GPlatformWindows platform_{nullptr, "Karvonia", folder_.Path().c_str(), &clock_};
};

TEST_F(ProfileFolderTest, SaveAndLoadThroughThePlayersFolder) {
    std::vector<uint8_t> written;
    {
        PLAYER_PROFILE p;
        ASSERT_TRUE(p.SetPlayer("Ann"));  // no folder yet: defaults
        EXPECT_EQ(p.settings.screenMode, kDefaultScreenMode);
        EXPECT_TRUE(p.ownResults.empty());
        const PLAYER_PROFILE filled = FilledProfile();
        p.settings = filled.settings;
        p.servers = filled.servers;
        ASSERT_TRUE(p.Save());
        written = Bytes(p);
        // The file is replaced whole: no temporary file stays beside it.
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path() + "Users/Ann")) {
            ++files;
            EXPECT_EQ(entry.path().filename(), "control.usr");
        }
        EXPECT_EQ(files, 1);
        // Another player: the old one is saved first, the new one starts cleared.
        p.settings.keyScroll = 1;
        // The changed keyScroll was not saved by hand. It comes back as 1 further down only
        // because switching to "Bo" writes Ann's file first.
        ASSERT_TRUE(p.SetPlayer("Bo"));
        EXPECT_EQ(p.settings.keyScroll, 3);
        EXPECT_TRUE(p.servers.empty());
        EXPECT_EQ(std::string(platform_.GetUserName().view()), "Bo");
        ASSERT_TRUE(p.SetPlayer("Ann"));
        EXPECT_EQ(p.settings.keyScroll, 1);
        EXPECT_EQ(p.servers.size(), 3u);
        // Ann's file now holds keyScroll 1 from the switch. Setting 0 makes the profile equal to
        // the bytes in `written` again, so the comparison below succeeds only if the destructor
        // saves.
        p.settings.keyScroll = 0;
    }  // the profile saves when it goes
    // Binary mode matters on Windows, where text mode would translate line ends and change the
    // bytes compared.
    std::ifstream in(UserFile("Ann"), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, written);
    EXPECT_TRUE(std::filesystem::exists(UserFile("Bo")));
    EXPECT_TRUE(lines_.empty());
}

TEST_F(ProfileFolderTest, ADamagedFileClearsTheProfileWithALine) {
    PLAYER_PROFILE p = FilledProfile();
    p.playerName = "";
    std::vector<uint8_t> bytes = Bytes(FilledProfile());
    // Three bytes less cut the text of the last server. All parts before it are intact, yet none
    // of them is kept: the settings and results come out cleared too.
    bytes.resize(bytes.size() - 3);
    std::filesystem::create_directories(folder_.Path() + "Users/Cy");
    ASSERT_TRUE(kl::WriteFileReplacing(UserFile("Cy"), bytes.data(), bytes.size()));
    // A damaged file is no failure for the caller: SetPlayer still returns true, and the error
    // line is the sign of the loss.
    ASSERT_TRUE(p.SetPlayer("Cy"));
    EXPECT_EQ(std::string(p.GetName().view()), "Cy");  // the folder names the player
    EXPECT_TRUE(p.servers.empty());
    EXPECT_TRUE(p.ownResults.empty());
    EXPECT_TRUE(p.settings.mapName.IsEmpty());
    EXPECT_EQ(lines_.size(), 1u);
    p.playerName = "";
}

TEST_F(ProfileFolderTest, NamesThatWouldLeaveTheUsersFolderAreRefused) {
    PLAYER_PROFILE p;
    ASSERT_TRUE(p.SetPlayer("Ann"));
    // A refused name must leave both the profile and the platform on the old player, or a later
    // save would go to the wrong folder.
    for (const char* name : {"..", "../Ann2", "a/b", "a\\b", "\x01"}) {
        EXPECT_FALSE(p.SetPlayer(name)) << name;
        EXPECT_EQ(std::string(p.GetName().view()), "Ann");
        EXPECT_EQ(std::string(platform_.GetUserName().view()), "Ann");
    }
    // One line for each of the five refused names.
    EXPECT_EQ(lines_.size(), 5u);
    // "../Ann2" would resolve to this folder beside Users, and ".." would put control.usr directly
    // into the test folder.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "Ann2"));
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "control.usr"));
    p.playerName = "";
}

}  // namespace

// The history copies of a game lie in the current player's folder, by the map's name; a name
// that may not become part of a path has none.
TEST(HistoryPaths, InThePlayersFolderOnlyForPlainNames) {
    kl::TestFolder folder("history-paths");
    GPlatformWindows platform(nullptr, "Karvonia", folder.Path().c_str());
    // Without a player there is no folder to build on, so the path is empty; callers have to check
    // for that before opening a file.
    EXPECT_EQ(GetHistoryHsrPath("Duel"), "");  // no player yet
    platform.SetUserName("Ann");
    EXPECT_EQ(GetHistoryHsrPath("Duel"), std::string(platform.GetUserFolder()) + "Duel.hsr");
    // Letters outside ASCII and a space are accepted and reach the path unchanged.
    EXPECT_EQ(GetHistoryInpPath("Большая карта"_cp.c_str()),
              std::string(platform.GetUserFolder()) + "Большая карта.inp"_cp.c_str());
    for (const char* bad : {"", "../x", "a/b", "a\\b", "..", "x\x01"}) EXPECT_EQ(GetHistoryHsrPath(bad), "") << bad;
}
