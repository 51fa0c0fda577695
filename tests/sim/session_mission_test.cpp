/*
 * Reads missions out of campaign and single map files built in memory or on disk, and checks which
 * mission stays current. Read() hands the bytes to ReadSessionMission with the wanted campaign and
 * mission names; the result is CURRENT_MISSION, which owns the mission, and GetRunningMission(),
 * which must point to the same one. Each new read replaces the mission before it. Failures answer
 * false and leave a line in error.log, which the tests read back from a folder of their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/error_log.h"
#include "data/game_mission.h"
#include "map/world_file.h"
#include "sim/session_mission.h"
#include "tests/data/campaign_fixture.h"
#include "tests/harness/test_folder.h"

namespace {

class SessionMission : public ::testing::Test {
protected:
    // Seam and hooks are global, so they start from their defaults and no handler of an earlier
    // test runs here.
    SessionMission() {
        SetErrorLogFolder(log_.Path().c_str());
        GetGameWorldSeam() = GAME_WORLD_SEAM{};
        GetSessionMissionHooks() = SESSION_MISSION_HOOKS{};
    }
    ~SessionMission() override {
        // The mission goes first, while the hooks and the log folder are still in place. log_ is a
        // member and outlives this body, so the log lets go of the folder before the folder object
        // is destroyed.
        DeleteCurrentMission();
        GetSessionMissionHooks() = SESSION_MISSION_HOOKS{};
        SetErrorLogFolder("");
    }

    // A missing file gives an empty string, so comparing with "" also passes when no log was ever
    // written.
    std::string Log() const {
        std::ifstream in(std::filesystem::path(log_.Path()) / "error.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool Read(const std::vector<uint8_t>& bytes, const char* campaign, const char* mission) {
        // The view only points into the vector, which has to live until the call returns. An empty
        // vector gives a valid view of length 0.
        return ReadSessionMission(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  String(campaign), String(mission), String("session.klc"));
    }
    static std::vector<std::string> WorldNames() {
        std::vector<std::string> names;
        if (!CURRENT_MISSION) return names;
        // Both bounds are needed: worldCount comes from the file and could exceed the array. Empty
        // places are skipped, so the list may be shorter than the count.
        for (int i = 0; i < CURRENT_MISSION->worldCount && i < kGameWorldCapacity; ++i)
            if (CURRENT_MISSION->worlds[i]) names.emplace_back(CURRENT_MISSION->worlds[i]->name.view());
        return names;
    }

    // Campaign "C" with missions "M1" (worlds a, b) and "M2" (world c).
    static std::vector<uint8_t> TwoMissions() {
        // A world belongs to the mission added last, so the order of these calls decides who owns
        // a, b and c.
        kl::test::CampaignBuilder b;
        b.Campaign("C");
        b.AddMission("M1");
        b.AddWorld(8, 8).name = "a";
        b.AddWorld(8, 8).name = "b";
        b.AddMission("M2");
        b.AddWorld(8, 8).name = "c";
        return b.Bytes();
    }

    kl::TestFolder log_{"session_mission"};
};

TEST_F(SessionMission, TheChosenMissionIsBuiltWithItsOwnWorlds) {
    const std::vector<uint8_t> bytes = TwoMissions();
    ASSERT_TRUE(Read(bytes, "C", "M2"));
    ASSERT_TRUE(CURRENT_MISSION);
    EXPECT_EQ(CURRENT_MISSION->name.view(), "M2");
    EXPECT_EQ(WorldNames(), std::vector<std::string>{"c"});
    EXPECT_EQ(GetRunningMission(), CURRENT_MISSION.get());
    EXPECT_EQ(LAST_CAMPAIGN_READ.view(), "C");
    EXPECT_EQ(LAST_MISSION_READ.view(), "M2");

    // Reading again without deleting must drop M2 and its world c, not add to them.
    ASSERT_TRUE(Read(bytes, "C", "M1"));
    EXPECT_EQ(CURRENT_MISSION->name.view(), "M1");
    EXPECT_EQ(WorldNames(), (std::vector<std::string>{"a", "b"}));
    // A good read writes no line at all.
    EXPECT_EQ(Log(), "");
}

TEST_F(SessionMission, UnmatchedNamesBuildEveryMissionKeepingTheLast) {
    struct Case {
        const char* campaign;
        const char* mission;
    };
    // No names at all, a known campaign with an unknown mission, and a known mission under the
    // wrong campaign: both names have to match.
    const Case cases[] = {{"", ""}, {"C", "M3"}, {"D", "M1"}};
    const std::vector<uint8_t> bytes = TwoMissions();
    for (const Case& c : cases) {
        int before_world = 0;
        // The counter lives for one pass, and each pass installs a new hook, so no call reaches
        // the counter of a pass that has ended.
        GetSessionMissionHooks().beforeWorld = [&](GameMission&) { ++before_world; };
        ASSERT_TRUE(Read(bytes, c.campaign, c.mission));
        ASSERT_TRUE(CURRENT_MISSION) << c.campaign << "/" << c.mission;
        EXPECT_EQ(CURRENT_MISSION->name.view(), "M2");
        EXPECT_EQ(WorldNames(), std::vector<std::string>{"c"});  // M1 and its worlds are gone
        EXPECT_EQ(GetRunningMission(), CURRENT_MISSION.get());
        // Two worlds of M1 and one of M2: 2 + 1 = 3, so M1 was really built before M2 replaced it.
        EXPECT_EQ(before_world, 3);
    }
}

TEST_F(SessionMission, ASingleMapFileIsReadTwiceWhenNamesDoNotMatch) {
    kl::test::CampaignBuilder b;
    b.AddMission("Map", true);
    b.AddWorld(16, 16).name = "w";
    const std::vector<uint8_t> bytes = b.Bytes();
    ASSERT_TRUE(Read(bytes, "", "Map"));  // a single map has no campaign entry: "" matches
    EXPECT_EQ(WorldNames(), std::vector<std::string>{"w"});
    DeleteCurrentMission();
    // Deleting must also clear the running mission, or it would point at freed memory.
    EXPECT_EQ(GetRunningMission(), nullptr);
    // With a single map, names that match nothing still end in its one mission.
    ASSERT_TRUE(Read(bytes, "Other", "Names"));
    ASSERT_TRUE(CURRENT_MISSION);
    EXPECT_EQ(CURRENT_MISSION->name.view(), "Map");
    EXPECT_EQ(WorldNames(), std::vector<std::string>{"w"});
}

TEST_F(SessionMission, DamagedFilesStopWithALine) {
    const std::vector<uint8_t> whole = TwoMissions();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    // Only the last byte is dropped, so all entries are whole and just the closing byte is
    // missing.
    std::vector<uint8_t> no_end(whole.begin(), whole.end() - 1);
    std::vector<uint8_t> unknown = whole;
    unknown[1 + 2 + 1] = 7;  // the campaign entry's kind
    std::vector<uint8_t> empty;
    const Case cases[] = {
        {"no end byte", no_end, "ends before its closing byte"},
        {"unknown kind", unknown, "unknown kind 7"},
        {"empty", empty, "ends before its closing byte"},
    };
    for (const Case& c : cases) {
        // Each case logs into a fresh folder, so a line found there cannot come from the case
        // before.
        SetErrorLogFolder("");
        kl::TestFolder folder("session_mission_case");
        SetErrorLogFolder(folder.Path().c_str());
        EXPECT_FALSE(Read(c.bytes, "C", "M2")) << c.what;
        std::ifstream in(std::filesystem::path(folder.Path()) / "error.log", std::ios::binary);
        const std::string log(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(log.find(c.line), std::string::npos) << c.what << ": " << log;
        // The log goes back to the fixture's folder before this pass destroys its own.
        SetErrorLogFolder(log_.Path().c_str());
    }
    // Cuts of the file end the entries without reading past them (one in five: each writes lines).
    for (size_t size = 0; size < whole.size(); size += 5) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(Read(cut, "C", "M2")) << size;
    }
}

TEST_F(SessionMission, LoadingFromAFile) {
    kl::TestFolder maps("session_maps");
    const std::string path = maps.Path() + "camp.klc";
    {
        kl::test::CampaignBuilder b;
        b.Campaign("C");
        b.AddMission("M1");
        b.AddWorld(8, 8).name = "a";
        b.WriteTo(path);
    }
    // The folder is a global; emptying it first proves that the load below set it.
    CurrentMapFolder.clear();
    EXPECT_TRUE(LoadSessionMission(path.c_str(), String("C"), String("M1")));
    // The folder keeps its closing separator: the path was formed by appending the file name
    // straight to it.
    EXPECT_EQ(CurrentMapFolder, maps.Path());
    EXPECT_EQ(WorldNames(), std::vector<std::string>{"a"});

    // A file that cannot be opened deletes the mission before and answers false with a line.
    EXPECT_FALSE(LoadSessionMission((maps.Path() + "missing.klc").c_str(), String("C"), String("M1")));
    EXPECT_FALSE(CURRENT_MISSION);
    EXPECT_EQ(GetRunningMission(), nullptr);
    EXPECT_NE(Log().find("missing.klc"), std::string::npos);
    // A null path is answered with false like a missing file.
    EXPECT_FALSE(LoadSessionMission(nullptr, String(), String()));
    CurrentMapFolder.clear();
}

}  // namespace
