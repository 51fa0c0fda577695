#include "data/player_profile.h"

#include <gtest/gtest.h>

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
    ASSERT_EQ(bytes.size(), kMinGameResultBytes + 3 + 4 + 8 + 3 + 2);
    // Texts first, then the score, then the players in order.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{3, 'A', 'n', 'n'}));
    const size_t score = 4 + 5 + 9 + 4;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + score, bytes.begin() + score + 4),
              (std::vector<uint8_t>{0xF9, 0xFF, 0xFF, 0xFF}));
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
    for (size_t size : {size_t(0), size_t(1), size_t(4), size_t(40), bytes.size() - 1}) {
        kl::ByteReader in(bytes.data(), size);
        GAME_RESULT back;
        EXPECT_FALSE(back.Read(in)) << size;
    }
}

TEST(GameResult, A256ByteTextIsStoredEmpty) {
    GAME_RESULT r;
    r.map = std::string(256, 'm').c_str();
    kl::ByteWriter out;
    EXPECT_FALSE(r.Write(out));
    kl::ByteReader in(out.bytes().data(), out.size());
    GAME_RESULT back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.map.Length(), 0);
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
    const CASE cases[] = {
        {"Camp", "One", "camp.klc", true}, {"Camp", "One", "CAMP.KLC", false}, {"camp", "One", "camp.klc", false},
        {"", "Map", "MAP.KLC", true},      {"Camp", "Map", "MAP.KLC", false},  {"Camp", "One ", "camp.klc", false},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(p.FindPlayedMission(c.campaign, c.mission, c.file) != nullptr, c.found) << c.campaign << c.mission;
}

TEST(PlayedMissions, AddedLostThenWon) {
    PLAYER_PROFILE p;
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
    kl::ByteReader cut(out.bytes().data(), out.size() - 1);
    EXPECT_FALSE(back.Read(cut));
}

}  // namespace
