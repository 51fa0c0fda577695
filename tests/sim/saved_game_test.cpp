/*
 * Builds a small session in code, saves it, disturbs or ends that session, loads the save back and
 * compares the result as live state and as bytes. Most saves travel as byte vectors from
 * BuildSavedGame to ReadSavedGame, with SAVED_GAME_LAYOUT telling where the sections start;
 * SaveGame and LoadGame cover the way through a file. Damaged copies must be refused with a log
 * line naming the section. The pools, players, maps and selections are global, so a test that
 * starts a second session clears the selections before it frees the first one.
 */
#include "sim/saved_game.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "data/game_mission.h"
#include "data/law_services.h"
#include "data/object_type.h"
#include "data/players.h"
#include "data/trigger.h"
#include "engine/base/byte_io.h"
#include "engine/base/random.h"
#include "map/fog.h"
#include "map/game_resources.h"
#include "map/map_grid.h"
#include "map/minimap.h"
#include "map/route_planner.h"
#include "map/unit_route.h"
#include "map/world_file.h"
#include "sim/combat.h"
#include "sim/command_log.h"
#include "sim/command_queue.h"
#include "sim/object_create.h"
#include "sim/object_persistence.h"
#include "sim/object_sight.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "sim/session_mission.h"
#include "tests/sim/saved_game_scene.h"
#include "tests/sim/session_fixture.h"

namespace {

// The order has to match SavedSceneType in the scene header: the scene stores its own constants as
// type indexes, while the tests look the types up with these. kTypeCount (3) sizes both the kinds
// table and the players' research.
enum FixtureType : uint16_t { kUnitType, kBuildingType, kResearchType, kTypeCount };

// A session built in code: two layers of different sizes, a named unit with a queue and a route carried by
// a building, a free slot below the used count, a research in progress, a selection.
class SavedGame : public kl::test::SessionTest {
protected:
    // The resources' type list is swapped for one with three test types before the session starts,
    // since the scene takes its objects' type pointers from that list.
    void SetUp() override {
        SessionTest::SetUp();
        InstallWorldMapSeam();
        saved_types_ = std::move(GetGameResources().types);
        GetGameResources().types = std::make_unique<OBJECT_TYPE_LIST>();
        const uint8_t kinds[kTypeCount] = {kObjectUnit, kObjectBuilding, kObjectResearch};
        kl::test::FillTestTypes(*GetGameResources().types, kinds);
        StartEmptySession(false);
        // The scene writes PLAYERS[1].research[2], so the research has to have three entries
        // before Build runs. A test that starts a new session sizes it again for the same reason.
        for (PLAYER_STATE& record : PLAYERS) SizePlayerResearch(record, kTypeCount);
    }
    void TearDown() override {
        // The selections outlive the session's pools; they may not point into freed ones.
        for (int p = 0; p < kSelectionPlayers; ++p) ClearSelection(PlayerSelection(p));
        FreeSession();
        ClearMapCache();
        GameRoutePlanner.Free();
        // Objects hold raw pointers into the test type list, and this assignment destroys that
        // list. It therefore comes after FreeSession.
        GetGameResources().types = std::move(saved_types_);
        ResetWorldMapSeam();
        SessionTest::TearDown();
    }

    // An ASSERT in a void helper returns from the helper alone; the calling test is marked as
    // failed but runs on. The same holds for Build.
    void AddLayer(GameMission& mission, int index, int32_t rows, int32_t columns) {
        ASSERT_TRUE(kl::test::AddSceneLayer(mission, index, rows, columns));
    }
    GAME_OBJECT& Put(int pool, int32_t slot, uint16_t type, int32_t tick) {
        return kl::test::PutSceneObject(pool, slot, type, tick);
    }
    void Build(int layers) { ASSERT_TRUE(kl::test::BuildSavedGameScene(layers)); }

    // Sections are numbered from 1 while sectionStart counts from 0, so section 6 runs from
    // sectionStart[5] up to sectionStart[6]. The array thus needs one entry past the last section,
    // holding its end.
    static std::vector<uint8_t> Section(const std::vector<uint8_t>& bytes, const SAVED_GAME_LAYOUT& l, int s) {
        return std::vector<uint8_t>(bytes.begin() + static_cast<long>(l.sectionStart[s - 1]),
                                    bytes.begin() + static_cast<long>(l.sectionStart[s]));
    }
    // Where two sections part, for a readable failure.
    static std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        // Skips the common beginning. For {1, 2} and {1, 3, 4} it stops at 1 and the result is
        // "sizes 2/3, byte 1: 2 vs 3"; when one vector is the beginning of the other, the shorter
        // one shows "-".
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        if (at == a.size() && at == b.size()) return "equal";
        return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", byte " + std::to_string(at) +
               ": " + (at < a.size() ? std::to_string(a[at]) : "-") + " vs " +
               (at < b.size() ? std::to_string(b[at]) : "-");
    }
    std::string LastLogLine() const {
        // Trailing line ends are stripped first; otherwise rfind would stop at the final one and
        // the result would be empty. A log of a single line has no break left and is returned
        // whole.
        std::string log = ReadFile("error.log");
        while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
        const size_t at = log.rfind('\n');
        return at == std::string::npos ? log : log.substr(at + 1);
    }

    std::unique_ptr<OBJECT_TYPE_LIST> saved_types_;
};

// Runs once with one layer and once with two. State is changed between save and load, so a value
// that merely stayed in memory cannot pass for a loaded one.
TEST_F(SavedGame, SaveLoadSaveGivesTheSameSectionsButThePlayingTime) {
    for (int layers : {1, 2}) {
        SCOPED_TRACE(layers);
        Build(layers);
        SAVED_GAME_LAYOUT first_layout;
        const std::vector<uint8_t> first = BuildSavedGame(&first_layout);
        // The draw sum is set to a known 99 after the save is built. The load must leave it alone,
        // unlike RANDOM_STATE, which is expected to come back as the scene's seed, 77.
        const uint32_t draw_sum = RANDOM_DRAW_SUM = 99;
        // These 5000 pass between save and load and must not count as playing time: the later
        // check finds a difference of exactly 700, not 5700.
        clock_.Advance(5000);
        GAME_TICK = 1;
        PLAYERS[1].research[kResearchType] = 0;
        ASSERT_TRUE(ReadSavedGame(first, "first")) << ReadFile("error.log");
        EXPECT_EQ(GAME_TICK, 2000);
        // The scene sets the frame counter to twice the tick, so 2000 gives 4000.
        EXPECT_EQ(FRAME_COUNTER, 4000);
        EXPECT_EQ(RANDOM_STATE, 77u);
        EXPECT_EQ(RANDOM_DRAW_SUM, draw_sum);
        EXPECT_EQ(LoadedMapCount, layers);
        EXPECT_EQ(LoadedMaps[0]->rows(), 24);
        if (layers > 1) {
            EXPECT_EQ(LoadedMaps[1]->cols(), 20);
            // Each layer's picture is bound to its map again.
            ASSERT_TRUE(LAYER_MINIMAPS[1]);
            EXPECT_EQ(LAYER_MINIMAPS[1]->map, LoadedMaps[1]);
        }
        ASSERT_TRUE(MAIN_MINIMAP);
        EXPECT_EQ(MAIN_MINIMAP->waiting, LoadedMaps[0]);
        EXPECT_EQ(std::string((*OBJECT_POOLS[kPoolMain])[0].name.view()), "Scout");
        // The parent is a pointer, so the load has to turn it back into the address of slot 2 in
        // the pool, where the scene put the carrying building.
        EXPECT_EQ((*OBJECT_POOLS[kPoolMain])[0].parent, &(*OBJECT_POOLS[kPoolMain])[2]);
        ASSERT_NE((*OBJECT_POOLS[kPoolMain])[0].route, nullptr);
        EXPECT_EQ((*OBJECT_POOLS[kPoolMain])[0].route->target_column1, 4);
        EXPECT_EQ(PlayerSelection(1).count, 1);
        clock_.Advance(700);  // the playing time goes on from the saved one
        SAVED_GAME_LAYOUT second_layout;
        const std::vector<uint8_t> second = BuildSavedGame(&second_layout);
        for (int s = 1; s <= kSavedSectionCount; ++s) {
            SCOPED_TRACE(s);
            std::vector<uint8_t> a = Section(first, first_layout, s), b = Section(second, second_layout, s);
            // Section 6 holds the playing time, the one value meant to differ. Its difference is
            // checked first, then its four bytes are zeroed in both copies so that the rest of the
            // section can be compared like the others.
            if (s == 6) {
                const size_t at = first_layout.playingTimeOffset - first_layout.sectionStart[5];
                ASSERT_EQ(at, second_layout.playingTimeOffset - second_layout.sectionStart[5]);
                kl::ByteReader time_a(a.data() + at, 4), time_b(b.data() + at, 4);
                EXPECT_EQ(time_b.I32() - time_a.I32(), 700);
                std::fill_n(a.begin() + static_cast<long>(at), 4, 0);
                std::fill_n(b.begin() + static_cast<long>(at), 4, 0);
            }
            EXPECT_EQ(FirstDifference(a, b), "equal");
        }
        // The two saves still differ in their playing time here, so equal results show that the
        // bytes to be hashed do not depend on it.
        EXPECT_EQ(SavedGameHashBytes(first, first_layout), SavedGameHashBytes(second, second_layout));
        EXPECT_EQ(ErrorLogLines(), 0);
    }
}

// Cuts the save inside each section and expects the reader to report the section where the bytes
// ran out.
TEST_F(SavedGame, EveryCutFailsWithOneLineNamingTheSection) {
    Build(2);
    PLAYERS[LOCAL_PLAYER].race = 2;  // with the radar, so the last section exists too
    SAVED_GAME_LAYOUT layout;
    const std::vector<uint8_t> save = BuildSavedGame(&layout);
    ASSERT_TRUE(layout.hasRadar);
    int lines = 0;
    for (int s = 1; s <= kSavedSectionCount; ++s) {
        const size_t start = layout.sectionStart[s - 1], end = layout.sectionStart[s];
        // Three cuts: the section missing whole, half of it there, and one byte short. In an empty
        // section start equals end, so the check below skips the cuts; in a section of one byte
        // the three cuts fall on the same place.
        for (size_t cut : {start, start + (end - start) / 2, end - 1}) {
            if (cut < start || cut >= end) continue;
            // Cut before the radar, the game loads with no blips.
            if (s == kSavedSectionCount && cut == start) {
                // This cut is accepted and writes no log line, so the expected count is not
                // raised.
                EXPECT_TRUE(ReadSavedGame(std::span(save.data(), cut), "cut"));
                continue;
            }
            SCOPED_TRACE(std::to_string(s) + " at " + std::to_string(cut));
            EXPECT_FALSE(ReadSavedGame(std::span(save.data(), cut), "cut"));
            // The pre-increment ties each refusal to exactly one new line: a second message for
            // the same cut would fail here as surely as a missing one.
            EXPECT_EQ(ErrorLogLines(), ++lines);
            // The " (" closes the number; without it, looking for section 1 would also match a
            // line about section 17.
            EXPECT_NE(LastLogLine().find("section " + std::to_string(s) + " ("), std::string::npos) << LastLogLine();
        }
    }
    // The half-read state is freed, and a whole save loads over it again.
    ASSERT_TRUE(ReadSavedGame(save, "whole"));
    EXPECT_EQ(ErrorLogLines(), lines);
}

// Overwrites one value at a time in an otherwise good save. The length stays the same, so the
// refusal comes from checking the value and not from running out of bytes.
TEST_F(SavedGame, OutOfBoundValuesRefuseTheFile) {
    Build(1);
    SAVED_GAME_LAYOUT layout;
    const std::vector<uint8_t> save = BuildSavedGame(&layout);
    // One change: where it goes, what is written, and whether it takes one byte or four.
    struct Case {
        int section;
        size_t offset;  // within the section
        int32_t value;
        bool byte;
    };
    // Offset within section 6 of the first value after the playing time, which takes 4 bytes. The
    // section 6 cases count from here.
    const size_t state_values = layout.playingTimeOffset - layout.sectionStart[5] + 4;
    const Case cases[] = {
        {1, 0, 1 << 30, false},               // history bigger than the file
        {6, state_values + 4, 8, false},      // local player
        {6, state_values, 6, false},          // game mode
        {6, state_values + 12, 9, false},     // player count
        {6, state_values + 34, 3, false},     // day-and-night value other than 0 and 5
        {7, 0, 9, false},                     // layer count
        {7, 4, 521, false},                   // layer rows
        {11, 0, 1 << 20, false},              // pool 3's used count
        {13, 3, 1, true},                     // a computer player without its provider
        {14, 0, 8, false},                    // alarm's player
        {17, 4, 21, false},                   // message history count above its capacity
    };
    int lines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.section) + " +" + std::to_string(c.offset));
        // Starts again from the good save, so that earlier changes do not add up and the logged
        // section belongs to this case.
        std::vector<uint8_t> bad = save;
        const size_t at = layout.sectionStart[c.section - 1] + c.offset;
        if (c.byte) {
            bad[at] = static_cast<uint8_t>(c.value);
        } else {
            // Writes the value with its low byte first: 521 is 0x209 and becomes 09 02 00 00.
            // Going through uint32_t keeps the shift free of sign bits.
            for (int i = 0; i < 4; ++i) bad[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(c.value) >> (8 * i));
        }
        EXPECT_FALSE(ReadSavedGame(bad, "bad"));
        EXPECT_EQ(ErrorLogLines(), ++lines);
        EXPECT_NE(LastLogLine().find("section " + std::to_string(c.section) + " ("), std::string::npos)
            << LastLogLine();
    }
}

// A save carries the contents of the command log file as well as the session, and a load writes
// them back to the file.
TEST_F(SavedGame, TheHistoryBytesAndTheDayAndNightValueComeBack) {
    Build(1);
    SAVED_GAME_LAYOUT layout;
    std::vector<uint8_t> save = BuildSavedGame(&layout);
    EXPECT_EQ(layout.sectionStart[1], 4u);  // no history: a count of 0 alone

    const std::string history = (folder_ / "keyboard.log").string();
    GameCommandLog().commandLogPath = history;
    { std::ofstream(history, std::ios::binary) << "recorded"; }
    GAME_CONFIG.dayAndNight = true;
    save = BuildSavedGame(&layout);
    // The 4 steps over the playing time and 34 is the same offset that the out-of-bounds cases use
    // for this value.
    kl::ByteReader day_night(save.data() + layout.playingTimeOffset + 4 + 34, 4);
    EXPECT_EQ(day_night.I32(), kDayNightValue);
    { std::ofstream(history, std::ios::binary) << "other"; }
    // The file holds "other" by now, so finding "recorded" afterwards proves that the load wrote
    // it.
    ASSERT_TRUE(ReadSavedGame(save, "history")) << ReadFile("error.log");
    EXPECT_EQ(ReadFile("keyboard.log"), "recorded");
    // The path names a file in this test's folder, so it is not left behind in the command log.
    GameCommandLog().commandLogPath.clear();
}

// The save is made first and the lists are created afterwards. The load must remove what the
// record does not have, and not just fill in what it has.
TEST_F(SavedGame, ARecordWithoutVisibleListsDropsTheOldOnes) {
    Build(1);
    PLAYERS[3].race = 0;
    const std::vector<uint8_t> save = BuildSavedGame();
    CreatePlayerRelations(PLAYERS[3], 3, 1);
    ASSERT_TRUE(PLAYERS[3].visibleLists);
    ASSERT_TRUE(ReadSavedGame(save, "lists")) << ReadFile("error.log");
    EXPECT_FALSE(PLAYERS[3].visibleLists);
    EXPECT_EQ(PLAYERS[3].visibleLayerCount, 0);
}

// One name climbs out of its folder and the other starts at the root. BuildSavedGame writes both
// without complaint; the refusal is the reader's part.
TEST_F(SavedGame, NamesThatMayNotBecomePathsAreRefused) {
    Build(1);
    for (const char* name : {"../up", "/abs"}) {
        SESSION_MISSION_NAME = name;
        const std::vector<uint8_t> save = BuildSavedGame();
        EXPECT_FALSE(ReadSavedGame(save, "names"));
        EXPECT_NE(ReadFile("error.log").find("section 6 ("), std::string::npos);
        SESSION_MISSION_NAME = String();
        // The refused load has left the session half read, so the scene is built afresh, with the
        // name already reset, before the next one is tried.
        Build(1);
    }
}

TEST_F(SavedGame, SaveGameWritesTheFileAndLoadGameEndsTheSessionOnAFailure) {
    Build(1);
    const std::string path = (folder_ / "game.kls").string();
    ASSERT_TRUE(SaveGame(String(path.c_str())));
    std::string bytes = ReadFile("game.kls");
    // The test clock has not moved since the file was written, so even the playing time matches
    // and the whole file can be compared.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), BuildSavedGame());
    EXPECT_TRUE(LoadGame(String(path.c_str())));
    EXPECT_TRUE(scenes.empty());

    {
        std::ofstream cut(folder_ / "cut.kls", std::ios::binary);
        cut.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    }
    EXPECT_FALSE(LoadGame(String((folder_ / "cut.kls").string().c_str())));
    // The load that failed halfway asks for scene 8 and stops the session, while the good load
    // before it asked for none.
    EXPECT_EQ(scenes, std::vector<int>{8});
    EXPECT_FALSE(SESSION_RUNNING);
    EXPECT_EQ(ErrorLogLines(), 1);
    EXPECT_FALSE(LoadGame(String((folder_ / "missing.kls").string().c_str())));
    EXPECT_EQ(scenes, (std::vector<int>{8, 8}));
    // A missing file ends in the same scene again but adds no log line: the count stays at the 1
    // from the cut file.
    EXPECT_EQ(ErrorLogLines(), 1);
}

// Calls save and load through the session services, as InstallSavedGames sets them, and loads the
// very file just saved.
TEST_F(SavedGame, InstallPutsTheServicesIn) {
    Build(1);
    InstallSavedGames();
    const std::string path = (folder_ / "service.kls").string();
    EXPECT_TRUE(GetSessionServices().saveGame(String(path.c_str())));
    EXPECT_TRUE(GetSessionServices().loadGame(String(path.c_str())));
}

// The fog of the display, a player's counters and which objects hold their sight.
std::vector<uint16_t> FogOf(int layer) {
    const MapGrid& map = *LoadedMaps[layer];
    std::vector<uint16_t> fog;
    // Rows are fetched one by one and joined into one vector, so that two fogs compare with a
    // plain ==.
    for (int32_t hr = 0; hr < map.half_rows(); ++hr) fog.insert(fog.end(), map.FogRow(hr), map.FogRow(hr) + map.half_cols());
    return fog;
}
// Copies a player's counters as one unbroken block of half_rows times half_cols values; the
// product is taken in size_t so that it cannot overflow int32_t.
std::vector<uint16_t> SeenBy(int player, int layer) {
    const MapGrid& map = *LoadedMaps[layer];
    return std::vector<uint16_t>(map.VisibilityLayer(player),
                                 map.VisibilityLayer(player) + size_t(map.half_rows()) * size_t(map.half_cols()));
}
// Looks at slots below the used count and returns them in rising order, so the result compares
// directly with a written list.
std::vector<int> SightHolders() {
    std::vector<int> slots;
    const OBJECT_POOL& main = *OBJECT_POOLS[kPoolMain];
    for (int32_t slot = 0; slot < main.count; ++slot)
        if (main[slot].sight.applied) slots.push_back(slot);
    return slots;
}

TEST_F(SavedGame, AFreshSessionLoadsTheFogAndTheSightOfTheSave) {
    OBJECT_TYPE_LIST& types = *GetGameResources().types;
    for (uint16_t t : {kUnitType, kBuildingType}) {
        // Footprints are 1 by 1 for the unit and 2 by 2 for the building. Both these and the sight
        // radius must be set before Build, which already adds the sight of the scene's building.
        types.types[t].footprintWidth = types.types[t].footprintHeight = static_cast<uint8_t>(t == kUnitType ? 1 : 2);
        for (int p = 0; p < kPlayerCopies; ++p) types.types[t].radius.player[p] = 3;
    }
    Build(1);
    // The local player's: a unit and a complete building on the map, a building under
    // construction (no sight yet) and a unit inside the building (none either).
    GAME_OBJECT& walker = Put(kPoolMain, 3, kUnitType, 20);
    walker.cellX = 12;
    walker.cellY = 14;
    GAME_OBJECT& house = Put(kPoolMain, 4, kBuildingType, 21);
    house.cellX = 2;
    house.cellY = 20;
    // Built points equal to the maximum make the house complete; the site below stays at 30 of 100
    // and is still under construction.
    house.maxHitPoints = house.builtPoints = 100;
    // Counts the passenger put in slot 6 below. The child's parent link and the carrier's counts
    // are set by hand and have to agree.
    house.childCount = house.carriedLoad = 1;
    GAME_OBJECT& site = Put(kPoolMain, 5, kBuildingType, 22);
    site.cellX = 18;
    site.cellY = 4;
    site.maxHitPoints = 100;
    site.builtPoints = 30;
    GAME_OBJECT& passenger = Put(kPoolMain, 6, kUnitType, 23);
    passenger.cellX = 2;
    passenger.cellY = 20;
    passenger.parent = passenger.root = &house;
    passenger.parentTick = house.creationTick;
    passenger.parentTypeIndex = kBuildingType;
    passenger.hidden = 1;
    // The scene used slots 0 to 2 and this test adds 3 to 6. Without the new count, loops over the
    // pool would stop before them.
    OBJECT_POOLS[kPoolMain]->count = 7;
    ASSERT_TRUE(AddObjectSight(walker));
    ASSERT_TRUE(AddObjectSight(house));
    ASSERT_EQ(FogViewingPlayers, 1u << LOCAL_PLAYER);  // the local player's sight is the display's
    // What taking the walker's sight away leaves in the game as it runs.
    ASSERT_TRUE(RemoveObjectSight(walker));
    // Keeps a picture without the walker, to compare with after the load. Its sight is then put
    // back, so that the save contains it.
    const std::vector<uint16_t> fog_without = FogOf(0), seen_without = SeenBy(0, 0);
    ASSERT_TRUE(AddObjectSight(walker));
    const std::vector<uint16_t> fog = FogOf(0), seen0 = SeenBy(0, 0), seen1 = SeenBy(1, 0);
    // If the walker changed nothing in the fog, the comparison at the end would prove nothing.
    ASSERT_NE(fog, fog_without);
    const std::vector<int> holders = SightHolders();
    // Slot 2 is the scene's building, 3 the walker and 4 the house. The carried unit, the free
    // slot, the site and the passenger hold no sight.
    EXPECT_EQ(holders, (std::vector<int>{2, 3, 4}));
    const std::string path = (folder_ / "fog.kls").string();
    ASSERT_TRUE(SaveGame(String(path.c_str())));

    // A new session, as a load from the menus starts one.
    for (int p = 0; p < kSelectionPlayers; ++p) ClearSelection(PlayerSelection(p));
    FreeSession();
    ClearMapCache();
    GameRoutePlanner.Free();
    // The type list is kept, because the loaded objects need the same types, radii included, for
    // the fog to come out equal.
    StartEmptySession(false);
    for (PLAYER_STATE& record : PLAYERS) SizePlayerResearch(record, kTypeCount);
    RANDOM_DRAW_SUM = 1234;
    ASSERT_TRUE(LoadGame(String(path.c_str()))) << ReadFile("error.log");
    EXPECT_EQ(RANDOM_DRAW_SUM, 1234u);  // the running session's draw sum goes on
    EXPECT_EQ(FogViewingPlayers, 1u << LOCAL_PLAYER);
    EXPECT_EQ(FogOf(0), fog);
    EXPECT_EQ(SeenBy(0, 0), seen0);
    EXPECT_EQ(SeenBy(1, 0), seen1);
    // The holders matter as well as the fog: an object whose sight is in the counters but not
    // marked as applied could not be taken out correctly later.
    EXPECT_EQ(SightHolders(), holders);
    // What the loaded walker takes away is exactly what it put there.
    ASSERT_TRUE(RemoveObjectSight((*OBJECT_POOLS[kPoolMain])[3]));
    EXPECT_EQ(FogOf(0), fog_without);
    EXPECT_EQ(SeenBy(0, 0), seen_without);
    EXPECT_EQ(ErrorLogLines(), 0);
}

// Covers text and switches kept in globals outside the object pools: the map and campaign
// descriptions, and what the laws set for view, orders and counter line.
TEST_F(SavedGame, TheDescriptionsAndTheLawSwitchesComeBack) {
    Build(1);
    CurrentMapDescription().name = "Duel";
    CurrentMapDescription().description = "Two sides";
    CurrentMapDescription().author.name = "Mapper";
    CurrentMapDescription().rows = 24;
    CurrentMapDescription().columns = 32;
    CurrentMapDescription().players[3].name = "Player4";
    CurrentMapDescription().players[3].alliance = 2;
    CurrentCampaignDescription().campaignName = "North";
    CurrentCampaignDescription().missionName = "Pass";
    CurrentCampaignDescription().tasks = "Hold";
    // The laws set the switches through the session's services.
    LawServices& laws = GetLawServices();
    // Replaces the scene's view request of 300, 400, so the 640, 320 found after the load must
    // come from this call.
    laws.SetScrollTarget(640, 320);
    laws.SetScreenLock(true);
    laws.SetControlLock(1);
    // The caption lands in LAW_TEXT and takes the place of the scene's "Hold the bridge".
    laws.SetCounterCaption("Wood left: ");
    laws.SetCounterLine(true);
    EXPECT_EQ(laws.GetControlLock(), 1);
    const std::vector<uint8_t> save = BuildSavedGame();

    // The descriptions are emptied by hand after saving; otherwise the checks below could pass on
    // the old values without a load.
    CurrentMapDescription() = MAP_DESCRIPTION{};
    CurrentCampaignDescription() = CAMPAIGN_DESCRIPTION{};
    // A new session starts with none of them.
    for (int p = 0; p < kSelectionPlayers; ++p) ClearSelection(PlayerSelection(p));
    FreeSession();
    ClearMapCache();
    GameRoutePlanner.Free();
    StartEmptySession(false);
    for (PLAYER_STATE& record : PLAYERS) SizePlayerResearch(record, kTypeCount);
    EXPECT_EQ(VIEW_REQUEST.x, kNoViewRequest);
    EXPECT_EQ(VIEW_LOCKED + ORDERS_LOCKED + LAW_TEXT_SHOWN, 0);
    EXPECT_TRUE(LAW_TEXT.IsEmpty());

    ASSERT_TRUE(ReadSavedGame(save, "switches")) << ReadFile("error.log");
    EXPECT_EQ(std::string(CurrentMapDescription().name.view()), "Duel");
    EXPECT_EQ(std::string(CurrentMapDescription().description.view()), "Two sides");
    EXPECT_EQ(std::string(CurrentMapDescription().author.name.view()), "Mapper");
    EXPECT_EQ(CurrentMapDescription().columns, 32);
    EXPECT_EQ(std::string(CurrentMapDescription().players[3].name.view()), "Player4");
    EXPECT_EQ(CurrentMapDescription().players[3].alliance, 2);
    EXPECT_EQ(std::string(CurrentCampaignDescription().campaignName.view()), "North");
    EXPECT_EQ(std::string(CurrentCampaignDescription().missionName.view()), "Pass");
    EXPECT_EQ(std::string(CurrentCampaignDescription().tasks.view()), "Hold");
    EXPECT_EQ(VIEW_REQUEST.x, 640);
    EXPECT_EQ(VIEW_REQUEST.y, 320);
    EXPECT_EQ(VIEW_LOCKED, 1);
    EXPECT_EQ(ORDERS_LOCKED, 1);
    EXPECT_EQ(LAW_TEXT_SHOWN, 1);
    EXPECT_EQ(std::string(LAW_TEXT.view()), "Wood left: ");
    // The clock stands still in this test, so the second save equals the first down to the playing
    // time, with no bytes left out.
    EXPECT_EQ(BuildSavedGame(), save);
    // Emptied again so that the names do not reach the tests that follow.
    CurrentMapDescription() = MAP_DESCRIPTION{};
    CurrentCampaignDescription() = CAMPAIGN_DESCRIPTION{};
}

// Slot 0 of the main pool may hold a placeholder without a type. The load has to rebuild it as a
// fresh session start would, for both values of the flag given to StartEmptySession.
TEST_F(SavedGame, ALoadLeavesSlotZeroAsTheSessionStartDoes) {
    for (bool split : {false, true}) {
        SCOPED_TRACE(split);
        // A session without an off-map type holds slot 0 with its placeholder.
        for (int p = 0; p < kSelectionPlayers; ++p) ClearSelection(PlayerSelection(p));
        // SetUp has already started a session with the flag false, so it is ended and started
        // again with the flag of this pass. The mission and layer are then set up by hand, because
        // the full scene would put a unit in slot 0.
        FreeSession();
        StartEmptySession(split);
        for (PLAYER_STATE& record : PLAYERS) SizePlayerResearch(record, kTypeCount);
        CURRENT_MISSION = std::make_unique<GameMission>(GetGameResources().types.get());
        SetRunningMission(CURRENT_MISSION.get());
        AddLayer(*CURRENT_MISSION, 0, 24, 32);
        SwitchMap(0);
        GameRoutePlanner.BuildZones(*LoadedMaps[0]);
        // The count is 1 before anything is placed, which shows that the session start itself took
        // slot 0.
        ASSERT_EQ(OBJECT_POOLS[kPoolMain]->count, 1);
        GAME_OBJECT started;
        // A separate placeholder, written out as a record, gives the expected bytes without
        // relying on the slot in the pool.
        MakeMainSlotPlaceholder(started);
        kl::ByteWriter expected;
        WriteGameObject(expected, started);
        // A unit beside it, in slot 1.
        GAME_OBJECT& unit = Put(kPoolMain, 1, kUnitType, 7);
        unit.cellX = 3;
        OBJECT_POOLS[kPoolMain]->count = 2;
        const std::vector<uint8_t> save = BuildSavedGame();
        (*OBJECT_POOLS[kPoolMain])[0].seenByMask = 0x5A;  // anything the load must not keep
        ASSERT_TRUE(ReadSavedGame(save, "slot zero")) << ReadFile("error.log");
        const GAME_OBJECT& slot = (*OBJECT_POOLS[kPoolMain])[0];
        EXPECT_EQ(slot.type, nullptr);
        EXPECT_EQ(slot.inUse, 1);
        EXPECT_EQ(slot.hidden, 1);
        EXPECT_EQ(slot.keepSlot, 1);
        EXPECT_EQ(slot.owner, kNeutralOwner);
        EXPECT_EQ(slot.seenByMask, 0u);
        // The root and partner stay null here, while an object made by PutSceneObject points to
        // itself with both.
        EXPECT_EQ(slot.root, nullptr);
        EXPECT_EQ(slot.partner, nullptr);
        EXPECT_EQ(slot.linkSlot, started.linkSlot);
        EXPECT_EQ(slot.linkRecord, started.linkRecord);
        EXPECT_EQ(slot.sight.applied, 0);
        kl::ByteWriter read;
        WriteGameObject(read, slot);
        // Comparing whole records also covers the saved fields that the checks above do not name.
        EXPECT_EQ(read.bytes(), expected.bytes());
        // The unit is read as it was: its own type, its own seen-by mask.
        const GAME_OBJECT& loaded = (*OBJECT_POOLS[kPoolMain])[1];
        EXPECT_EQ(loaded.type, &GetGameResources().types->types[kUnitType]);
        EXPECT_EQ(loaded.seenByMask, split ? 0xFFFFFFFFu : 0u);
        ClearMapCache();
        GameRoutePlanner.Free();
    }
}

}  // namespace
