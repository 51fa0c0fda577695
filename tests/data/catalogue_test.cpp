/*
 * Tests the document's catalogue of campaigns and single maps, and the lobby slots, saved forms
 * and best-results file that go with it. A scan reads the campaign files twice, first to count the
 * entries and then to fill them; sorting and played states are separate steps afterwards.
 * Catalogue tests write real files below a temporary folder, mostly with CampaignBuilder, and use
 * PutNode for node orders the writer refuses. Later tests set up CEditKLDoc directly and check
 * team rules, slot filling and byte layouts. Fixtures collect error lines in g_lines, since the
 * number of reports is part of the expected behaviour.
 */
#include "data/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/platform/platform_windows.h"
#include "engine/platform/tick_clock.h"
#include "tests/data/campaign_fixture.h"
#include "tests/harness/test_folder.h"

namespace {

// In the unnamed namespace, so it does not clash with the variable of the same name in the
// campaign-file tests.
std::vector<std::string> g_lines;
void Collect(const char* line) { g_lines.emplace_back(line); }

// Serves the single maps and also the missions inside a campaign, which are held in the same entry
// type.
std::vector<std::string> Names(const std::vector<MAP_ENTRY>& entries) {
    std::vector<std::string> out;
    for (const MAP_ENTRY& e : entries) out.emplace_back(e.name.view());
    return out;
}
std::vector<std::string> Names(const std::vector<CAMPAIGN_ENTRY>& entries) {
    std::vector<std::string> out;
    for (const CAMPAIGN_ENTRY& e : entries) out.emplace_back(e.name.view());
    return out;
}

// A node record written by hand, for the orders the writer refuses.
void PutNode(kl::ByteWriter& out, CMW& record, int32_t kind, uint8_t top_level) {
    // Marker, header and body in the order the walk expects, with the kind as selected image.
    // Nothing checks the place of the node, and no end byte is added; the caller writes that after
    // the last node.
    out.U8(kCampaignNodeFollows);
    CAMPAIGN_NODE_HEADER header;
    header.label = record.name;
    header.kind = kind;
    header.selectedImage = kind;
    header.topLevel = top_level;
    WriteCampaignNodeHeader(out, header);
    record.Write(out, false);
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        kl::SetErrorLineSink(Collect);
    }
    void TearDown() override { kl::SetErrorLineSink(nullptr); }

    // File names are appended straight to the folder's path, so this relies on Path() ending with
    // a separator.
    std::string Maps() const { return folder_.Path() + "Maps/"; }
    std::string File(const char* sub_folder, const char* name) const { return Maps() + sub_folder + "/" + name; }
    void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // A failed assertion returns only from this helper. The test goes on, though it is marked
        // as failed.
        ASSERT_TRUE(kl::WriteFileReplacing(path, bytes.data(), bytes.size()));
    }
    // Runs the counting and the filling pass over the folder, but does not sort or refresh the
    // played states.
    void Scan() { doc_.ScanCatalogueIn(Maps().c_str()); }

    // Declared before doc_, so the folder is destroyed after the document that read from it.
    kl::TestFolder folder_{"catalogue"};
    CEditKLDoc doc_;
};

// Two sub-folders (made in the reverse of name order), two campaigns and five single maps.
TEST_F(CatalogueTest, ListsCampaignsAndMapsInTheirOrder) {
    {
        kl::test::CampaignBuilder b;
        b.Campaign("Early", 0, kRaceKarvon);
        for (const char* m : {"E1", "E2", "E3"}) {
            b.AddMission(m);
            b.AddWorld(20, 30, 2);
        }
        b.AddMission("Zeta", true);
        b.AddWorld(64, 64, 2);
        b.WriteTo(File("Zfolder", "camp.klc"));
    }
    {
        kl::test::CampaignBuilder b;
        b.Campaign("Late", 2);
        b.AddMission("L1");
        b.AddMission("Latin", true);
        b.AddWorld(32, 32, 2);
        b.AddMission("\xC0\xE1", true);  // Cyrillic, the same size and players
        b.AddWorld(32, 32, 2);
        // Slots 0 and 1 are present in a new mission. The third start point of the world below
        // counts only because slot 2 is marked present here.
        b.AddMission("Big", true).players[2].present = 1;
        b.AddWorld(16, 16, 3);
        b.AddMission("Small", true);
        b.AddWorld(16, 16, 2);
        b.WriteTo(File("Afolder", "alpha.klc"));
    }
    WriteBytes(File("Afolder", "notes.txt"), {1, 2, 3});  // not a campaign file
    Scan();
    // Before sorting, the order is that of folder names and then of nodes in a file: Afolder comes
    // first though it was made last.
    EXPECT_EQ(Names(doc_.campaigns), (std::vector<std::string>{"Late", "Early"}));
    EXPECT_EQ(Names(doc_.maps), (std::vector<std::string>{"Latin", "\xC0\xE1", "Big", "Small", "Zeta"}));
    EXPECT_EQ(std::make_tuple(doc_.campaignCount, doc_.mapCount), std::make_tuple(2, 5));

    doc_.SortCampaignCatalogue();
    doc_.SortMapCatalogue();
    // Campaigns sort by level first, so "Early" with level 0 goes before "Late" with level 2.
    EXPECT_EQ(Names(doc_.campaigns), (std::vector<std::string>{"Early", "Late"}));
    // The key is ten million for each player plus the number of cells. Small has 20,000,256, the
    // two 32 by 32 maps 20,001,024, Zeta 20,004,096 and Big 30,000,256. The tie is settled by name
    // in signed byte order, which puts the Cyrillic name before "Latin".
    EXPECT_EQ(Names(doc_.maps), (std::vector<std::string>{"Small", "\xC0\xE1", "Latin", "Zeta", "Big"}));

    const CAMPAIGN_ENTRY& early = doc_.campaigns[0];
    EXPECT_EQ(Names(early.missions), (std::vector<std::string>{"E1", "E2", "E3"}));
    EXPECT_EQ(std::make_tuple(early.missionCount, early.missions.size(), early.raceSide, early.level),
              std::make_tuple(3, size_t(3), 2, 0));
    // The campaign keeps the file name as it is spelled on disk, while its missions and the single
    // maps carry it in upper case. The lookup of played states depends on this difference.
    EXPECT_EQ(std::make_tuple(std::string(early.fileName.view()), std::string(early.folder.view()),
                              std::string(early.description.view())),
              std::make_tuple(std::string("camp.klc"), std::string("Zfolder"), std::string("About Early")));
    EXPECT_EQ(std::make_tuple(early.missions[1].rows, early.missions[1].columns, std::string(early.missions[1].fileName.view())),
              std::make_tuple(20, 30, std::string("CAMP.KLC")));
    // "Late" was built with the default race Rovivadi, which gives side 1; Karvon gave 2 above.
    EXPECT_EQ(doc_.campaigns[1].raceSide, 1);

    // Big is the last map after sorting, so this index holds only after SortMapCatalogue.
    const MAP_ENTRY& big = doc_.maps[4];
    EXPECT_EQ(std::make_tuple(big.playerCount, big.rows, big.columns, std::string(big.fileName.view()),
                              std::string(big.folder.view()), std::string(big.tasks.view())),
              std::make_tuple(3, 16, 16, std::string("ALPHA.KLC"), std::string("Afolder"), std::string("Win")));
    EXPECT_EQ(big.unused, -1);
    // Default player names count from 1, so index 1 is "Player2".
    EXPECT_EQ(std::string(big.players[1].name.view()), "Player2");
    EXPECT_TRUE(g_lines.empty());
}

// Each further world of a mission overwrites the size, so 64 by 64 gives way to 128 by 96.
TEST_F(CatalogueTest, AMissionShowsTheSizeOfItsLastWorld) {
    kl::test::CampaignBuilder b;
    b.AddMission("Two worlds", true);
    b.AddWorld(64, 64, 1);
    b.AddWorld(128, 96, 1);
    b.WriteTo(File("f", "two.klc"));
    Scan();
    ASSERT_EQ(doc_.maps.size(), 1u);
    EXPECT_EQ(std::make_tuple(doc_.maps[0].rows, doc_.maps[0].columns), std::make_tuple(128, 96));
}

TEST_F(CatalogueTest, PlayerCountNeedsPresenceAndStartPointsOrObjects) {
    kl::test::CampaignBuilder b;
    Mission& m = b.AddMission("Count", true);
    // Built without start points. The slots are then changed through the references, which works
    // because the writer recounts them when WriteTo writes the file.
    World& w = b.AddWorld(10, 10, 0);
    w.startPoints[0] = 1;  // present (slots 0 and 1 are), start point
    w.objects[1] = 2;      // present, objects only
    w.startPoints[2] = 1;  // not present
    m.players[3].present = 1;  // present, nothing placed
    b.WriteTo(File("f", "count.klc"));
    Scan();
    ASSERT_EQ(doc_.maps.size(), 1u);
    // Slots 0 and 1 count. Slot 2 has a start point but is not present, and slot 3 is present but
    // has nothing placed.
    EXPECT_EQ(doc_.maps[0].playerCount, 2);
}

TEST_F(CatalogueTest, PlayedStatesComeFromTheProfile) {
    kl::test::CampaignBuilder b;
    b.Campaign("Camp");
    b.AddMission("M1");
    b.AddMission("M2");
    b.Campaign("Empty");
    b.Campaign("Done");
    b.AddMission("D1");
    b.AddMission("Map", true);
    b.AddMission("Other map", true);
    b.WriteTo(File("f", "Mixed.klc"));
    Scan();
    // The profile is filled after the scan, so the entries show nothing of it until
    // RefreshPlayedStates runs.
    PLAYER_PROFILE& p = doc_.profile;
    // A campaign's mission is looked up under the file name as the campaign entry spells it,
    // "Mixed.klc". The match is exact, including case.
    p.AddPlayedMission("Camp", "M1", "Mixed.klc", true);
    p.AddPlayedMission("Camp", "M2", "MIXED.KLC", true);  // another file name: not this mission
    p.AddPlayedMission("Done", "D1", "Mixed.klc", true);
    // Single maps are recorded with an empty campaign name.
    p.AddPlayedMission("", "Map", "MIXED.KLC", false);
    p.AddPlayedMission("", "Other map", "Mixed.klc", true);  // maps carry the upper-case name
    doc_.RefreshPlayedStates();
    ASSERT_EQ(Names(doc_.campaigns), (std::vector<std::string>{"Camp", "Empty", "Done"}));
    EXPECT_EQ(std::make_tuple(doc_.campaigns[0].missions[0].playedState, doc_.campaigns[0].missions[1].playedState),
              std::make_tuple(kWon, kNotPlayed));
    // A campaign gets 2 when none of its missions is left to win. That holds for "Done" and, with
    // no missions at all, also for "Empty". "Camp" still has M2 open and stays at 1.
    EXPECT_EQ(std::make_tuple(doc_.campaigns[0].playedState, doc_.campaigns[1].playedState, doc_.campaigns[2].playedState),
              std::make_tuple(1, 2, 2));
    EXPECT_EQ(std::make_tuple(doc_.maps[0].playedState, doc_.maps[1].playedState), std::make_tuple(kPlayed, kNotPlayed));
    // A later win for a map already recorded as played lifts it from kPlayed to kWon at the next
    // refresh.
    p.AddPlayedMission("", "Map", "MIXED.KLC", true);
    doc_.RefreshPlayedStates();
    EXPECT_EQ(doc_.maps[0].playedState, kWon);
}

// File a.klc ends with campaign "First" still open, and b.klc begins with nodes that lack a
// parent. If the state carried over between files, "Orphan" would become a mission of "First".
TEST_F(CatalogueTest, OrphansAreSkippedAndTheStateStartsAfreshInEveryFile) {
    {
        kl::test::CampaignBuilder b;  // ends inside a campaign
        b.Campaign("First");
        b.AddMission("F1");
        b.WriteTo(File("f", "a.klc"));
    }
    {
        Mission orphan, single;
        orphan.name = "Orphan";
        single.name = "Single";
        // Declared after the missions they point to, so the worlds are destroyed first.
        World lost(nullptr), orphans_world(&orphan), world(&single);
        lost.name = "Lost";
        world.rows = world.columns = 12;
        kl::ByteWriter out;
        PutNode(out, lost, kCampaignNodeWorld, 0);  // no mission before it
        PutNode(out, orphan, kCampaignNodeMission, 0);  // no campaign in this file
        PutNode(out, orphans_world, kCampaignNodeWorld, 0);  // its world goes with it
        // A top-level mission needs no campaign, so reading recovers here: "Single" is listed and
        // the world after it gives it 12 rows.
        PutNode(out, single, kCampaignNodeMission, 1);
        PutNode(out, world, kCampaignNodeWorld, 0);
        out.U8(kCampaignFileEnd);
        WriteBytes(File("f", "b.klc"), out.bytes());
    }
    Scan();
    ASSERT_EQ(Names(doc_.campaigns), (std::vector<std::string>{"First"}));
    EXPECT_EQ(Names(doc_.campaigns[0].missions), (std::vector<std::string>{"F1"}));
    ASSERT_EQ(Names(doc_.maps), (std::vector<std::string>{"Single"}));
    EXPECT_EQ(doc_.maps[0].rows, 12);
    // The world of the skipped mission is dropped silently. Two lines for three skipped nodes show
    // that one cause is reported once.
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_NE(g_lines[0].find("\"Lost\" belongs to no mission"), std::string::npos) << g_lines[0];
    EXPECT_NE(g_lines[1].find("\"Orphan\" belongs to no campaign"), std::string::npos) << g_lines[1];
}

TEST_F(CatalogueTest, DamagedFilesKeepTheNodesBeforeTheDamage) {
    {
        kl::test::CampaignBuilder b;
        b.AddMission("Cut", true);
        b.AddWorld(8, 8, 1);
        std::vector<uint8_t> bytes = b.Bytes();
        bytes.pop_back();  // no end byte
        WriteBytes(File("f", "a_cut.klc"), bytes);
    }
    {
        Mission before, after;
        before.name = "Before";
        after.name = "After";
        kl::ByteWriter out;
        // A top-level mission needs no world to be listed.
        PutNode(out, before, kCampaignNodeMission, 1);
        out.U8(kCampaignNodeFollows);
        CAMPAIGN_NODE_HEADER odd;
        odd.label = "Odd";
        // No record type belongs to this kind, so the walk cannot know how long a body would be.
        // Only the header is written, and "After" behind it must not appear in the list.
        odd.kind = 3;
        WriteCampaignNodeHeader(out, odd);
        PutNode(out, after, kCampaignNodeMission, 1);
        out.U8(kCampaignFileEnd);
        WriteBytes(File("f", "b_kind.klc"), out.bytes());
    }
    // A file without even an end byte counts as damaged: it adds no entry but does give a line.
    WriteBytes(File("f", "c_empty.klc"), {});
    Scan();
    EXPECT_EQ(Names(doc_.maps), (std::vector<std::string>{"Cut", "Before"}));
    // The world was complete before the missing end byte, so its size is kept.
    EXPECT_EQ(doc_.maps[0].rows, 8);
    EXPECT_EQ(g_lines.size(), 3u);  // one per damaged file, from the filling pass only
}

TEST_F(CatalogueTest, ACampaignKeepsFiftyMissions) {
    kl::test::CampaignBuilder b;
    b.Campaign("Long");
    // Two missions more than fit. Each gets a world of its own size, i + 1, so the size tells
    // which mission it came from.
    for (int i = 0; i < kCampaignMissionCapacity + 2; ++i) {
        b.AddMission(("M" + std::to_string(i)).c_str());
        b.AddWorld(i + 1, i + 1);
    }
    b.AddMission("After", true);
    b.WriteTo(File("f", "long.klc"));
    Scan();
    ASSERT_EQ(doc_.campaigns.size(), 1u);
    const CAMPAIGN_ENTRY& c = doc_.campaigns[0];
    ASSERT_EQ(c.missionCount, kCampaignMissionCapacity);
    ASSERT_EQ(c.missions.size(), size_t(kCampaignMissionCapacity));
    // With room for fifty, the last one kept is M49, whose world has 50 rows. The worlds of M50
    // and M51, with 51 and 52 rows, must not overwrite it.
    EXPECT_EQ(c.missions.back().rows, kCampaignMissionCapacity);  // dropped missions give no sizes
    // A full campaign does not end the file: the single mission behind it is still listed.
    EXPECT_EQ(Names(doc_.maps), (std::vector<std::string>{"After"}));
    // One line for each dropped mission and none for their worlds.
    EXPECT_EQ(g_lines.size(), 2u);
}

// Runs the steps of a scan by hand, so that each pass can be given different bytes. The first pass
// sizes the lists, and the second must stay within them even when it meets more entries.
TEST_F(CatalogueTest, FillingStopsAtTheCountedEntries) {
    kl::test::CampaignBuilder one, three;
    one.AddMission("A", true);
    one.Campaign("C");
    const std::vector<uint8_t> counted = one.Bytes();
    three.AddMission("A", true);
    three.AddMission("B", true);
    three.Campaign("C");
    three.Campaign("D");
    three.AddMission("D1");
    three.AddMission("E", true);
    const std::vector<uint8_t> grown = three.Bytes();  // the file grew between the passes
    kl::ByteReader first(counted.data(), counted.size());
    // The last argument chooses the pass: false only counts, true fills. PrepareFillingPass must
    // come between the two, and FinishScan closes the scan.
    doc_.ReadCatalogueFile(first, "f.klc", false);
    doc_.PrepareFillingPass();
    kl::ByteReader second(grown.data(), grown.size());
    doc_.ReadCatalogueFile(second, "f.klc", true);
    doc_.FinishScan();
    // Room was counted for one map and one campaign. A and C take it, and what comes later in the
    // file finds none.
    EXPECT_EQ(Names(doc_.maps), (std::vector<std::string>{"A"}));
    EXPECT_EQ(Names(doc_.campaigns), (std::vector<std::string>{"C"}));
    // If dropping D left C as the current campaign, D1 would be added to C by mistake.
    EXPECT_EQ(doc_.campaigns[0].missionCount, 0);  // D1 belonged to the campaign that had no room
    EXPECT_EQ(g_lines.size(), 3u);  // B, D and E
}

// Uses entries made by hand, as no file is needed to check the key. With no players, the first two
// are ordered by cells alone. "small" has the key 10,000,100, so it comes first, and 2,500,000,000
// must come last, although it is above the 32-bit limit of 2,147,483,647.
TEST_F(CatalogueTest, MapSortKeyDoesNotOverflow) {
    auto add = [&](const char* name, int players, int rows, int columns) {
        MAP_ENTRY& e = doc_.maps.emplace_back();
        e.name = name;
        e.playerCount = players;
        e.rows = rows;
        e.columns = columns;
    };
    add("huge", 0, 50000, 50000);  // 2.5e9 cells: negative in 32 bits
    add("wide", 0, 40000, 40000);  // 1.6e9: above the old start key
    add("eight", 8, 200, 200);     // 80,040,000
    add("small", 1, 10, 10);
    // The count is kept beside the vector and does not follow emplace_back, so it is set by hand
    // to match.
    doc_.mapCount = 4;
    doc_.SortMapCatalogue();
    EXPECT_EQ(Names(doc_.maps), (std::vector<std::string>{"small", "eight", "wide", "huge"}));
}

TEST_F(CatalogueTest, CampaignSortKeepsEachCampaignsMissions) {
    for (auto [name, level] : {std::pair{"Hard", 3}, std::pair{"B", 0}, std::pair{"A", 0}, std::pair{"Mid", 1}}) {
        CAMPAIGN_ENTRY& c = doc_.campaigns.emplace_back();
        c.name = name;
        c.level = level;
        // The mission's name is derived from the campaign's, so after sorting a mission list left
        // at its old position shows up as a mismatch.
        c.missions.emplace_back().name = (std::string(name) + "1").c_str();
        c.missionCount = 1;
    }
    doc_.campaignCount = 4;
    doc_.SortCampaignCatalogue();
    // Level decides first, then the name: A and B share level 0, then Mid with 1 and Hard with 3.
    EXPECT_EQ(Names(doc_.campaigns), (std::vector<std::string>{"A", "B", "Mid", "Hard"}));
    for (const CAMPAIGN_ENTRY& c : doc_.campaigns)
        EXPECT_EQ(std::string(c.missions[0].name.view()), std::string(c.name.view()) + "1");
}

// Bytes compare as signed values: 0xC0 is -64 and goes before 'A', which is 65. The end of a name
// counts as 0, so "Ab" goes before "Abc" but after "Ab\xC0", where -64 meets 0. Equal names are
// not less either way, as a sort needs.
TEST(CatalogueNames, SignedByteOrder) {
    struct CASE {
        const char* a;
        const char* b;
        bool less;
    };
    const CASE cases[] = {
        {"a", "b", true},
        {"b", "a", false},
        {"a", "a", false},
        {"\xC0", "A", true},       // Cyrillic before Latin
        {"\xFF", "\x80", false},   // -1 after -128
        {"\xE0\xE1", "Z", true},
        {"Ab", "Abc", true},       // a name before its longer forms
        {"Ab\xC0", "Ab", true},    // but not before a Cyrillic continuation
        {"", "a", true},
        {"", "\xC0", false},
        {"", "", false},
    };
    for (const CASE& c : cases) EXPECT_EQ(CatalogueNameLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(CatalogueTeams, HasOpposingTeams) {
    // Just the three fields of a slot that decide the question; the case table leaves the rest at
    // their defaults.
    struct SLOT {
        int32_t state, alliance;
        uint8_t ready;
    };
    struct CASE {
        const char* name;
        std::vector<SLOT> slots;
        bool opposing;
    };
    // Alliance 0 means a player alone, so two of them oppose each other, while two of the same
    // alliance from 1 to 8 do not. Values are clamped first: 12 and 200 become team 8, -5 becomes
    // 0. A player of alliance 9 opposes nobody, so it needs two other sides beside it. One
    // participant who is not ready makes the answer false, even with opposing teams present.
    const CASE cases[] = {
        {"nobody", {}, false},
        {"one player", {{0, 0, 1}}, false},
        {"two without alliance", {{0, 0, 1}, {1, 0, 1}}, true},
        {"same alliance", {{0, 3, 1}, {0, 3, 1}}, false},
        {"two alliances", {{0, 1, 1}, {0, 2, 1}}, true},
        {"one not ready", {{0, 1, 1}, {0, 2, 0}}, false},
        {"not ready before the teams", {{0, 1, 0}, {0, 2, 1}, {0, 3, 1}}, false},
        {"open and absent slots do not count", {{0, 1, 1}, {2, 2, 0}, {4, 3, 0}}, false},
        {"alliance 9 is everybody's ally", {{0, 9, 1}, {0, 1, 1}}, false},
        {"alliance 9 beside two teams", {{0, 9, 1}, {0, 0, 1}, {0, 0, 1}}, true},
        {"alliances above 9 are team 8", {{0, 12, 1}, {0, 8, 1}}, false},
        {"alliance 200 against 1", {{0, 200, 1}, {0, 1, 1}}, true},
        {"a negative alliance is team 0", {{0, -5, 1}, {0, 0, 1}}, true},
        {"without alliance beside team 1", {{0, 1, 1}, {0, 0, 1}}, true},
        {"without alliance beside everybody's ally", {{0, 0, 1}, {0, 9, 1}}, false},
    };
    for (const CASE& c : cases) {
        CEditKLDoc doc;
        // A new slot has state 0 and is not ready, which here means a participant who is still
        // waiting. Left like that, the unused slots would turn each result into false.
        for (PLAYER_SLOT& s : doc.slots) s.state = kSlotAbsent;
        for (size_t i = 0; i < c.slots.size(); ++i) {
            doc.slots[i].state = c.slots[i].state;
            doc.slots[i].alliance = c.slots[i].alliance;
            doc.slots[i].ready = c.slots[i].ready;
        }
        EXPECT_EQ(doc.HasOpposingTeams(), c.opposing) << c.name;
    }
}

TEST(PlayerSlot, StartsEmptyWithWhiteColour) {
    CEditKLDoc doc;
    for (const PLAYER_SLOT& s : doc.slots) {
        // A NUL in the first byte is enough for an empty name.
        EXPECT_EQ(std::make_tuple(s.name[0], s.ready, s.colour, s.raceChoice, s.state), std::make_tuple('\0', 0, 0xFFFFFF, 0, 0));
    }
    EXPECT_EQ(doc.campaignCount + doc.mapCount, 0);
}

// Pins the saved layout byte by byte: 15 + 1 + 4 + 4 + 1 + 4 + 1 + 1 + 4 + 4 gives the 39 bytes
// asserted below. Each field gets a distinct value where it can, so swapped fields or a wrong byte
// order show up.
TEST(PlayerSlot, FileFormRoundTrip) {
    PLAYER_SLOT s;
    SetPlayerSlotName(s, "Ann");
    s.ready = 1;
    s.colour = 0x0FACE1;
    s.raceChoice = 2;
    s.hasStartPoints = 1;
    // A negative value is kept as it is in the file form; it is stored in two's complement as FD
    // FF FF FF.
    s.alliance = -3;
    s.noAlliance = 0;
    s.noObjects = 1;
    s.frontEndWord = 0x01020304;
    s.state = kSlotLocalPlayer;
    kl::ByteWriter out;
    WritePlayerSlot(out, s);
    const std::vector<uint8_t> expected = {
        'A', 'n', 'n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // name
        1,                                                  // ready
        0xE1, 0xAC, 0x0F, 0,                                // colour
        2, 0, 0, 0,                                         // race choice
        1,                                                  // has start points
        0xFD, 0xFF, 0xFF, 0xFF,                             // alliance
        0, 1,                                               // no alliance, no objects
        4, 3, 2, 1,                                         // front-end word
        1, 0, 0, 0,                                         // state
    };
    ASSERT_EQ(out.bytes(), expected);
    static_assert(kPlayerSlotBytes == 39);
    kl::ByteReader in(out.bytes().data(), out.size());
    PLAYER_SLOT back;
    ASSERT_TRUE(ReadPlayerSlot(in, back));
    kl::ByteWriter again;
    WritePlayerSlot(again, back);
    // Writing the slot again compares all fields at once, including the padding after the name.
    EXPECT_EQ(again.bytes(), expected);

    // One byte short is enough to fail, since the last field needs all four of its bytes.
    kl::ByteReader cut(out.bytes().data(), out.size() - 1);
    EXPECT_FALSE(ReadPlayerSlot(cut, back));
}

TEST(PlayerSlot, LongNamesAreCutAndTerminated) {
    PLAYER_SLOT s;
    SetPlayerSlotName(s, "A name of twenty bytes");
    // The field has fifteen bytes, one of them for the terminator, so fourteen characters of the
    // name remain.
    EXPECT_EQ(std::string(s.name), "A name of twen");
    SetPlayerSlotName(s, "Bo");
    EXPECT_EQ(std::string(s.name), "Bo");
    EXPECT_EQ(s.name[13], 0);  // nothing of the longer name stays behind

    std::vector<uint8_t> bytes(kPlayerSlotBytes, 'x');  // fifteen name bytes, no NUL
    kl::ByteReader in(bytes.data(), bytes.size());
    // All 39 bytes are 'x', so the numbers are odd values as well. Reading still succeeds, since
    // it checks for enough bytes and not for sensible values. The fifteenth name byte is replaced
    // by the terminator.
    ASSERT_TRUE(ReadPlayerSlot(in, s));
    EXPECT_EQ(std::string(s.name), std::string(14, 'x'));
}

class MenuCtlTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        kl::SetErrorLineSink(Collect);
    }
    void TearDown() override { kl::SetErrorLineSink(nullptr); }
    // Derives map name and score from i, so a result read back at the wrong index is noticed. For
    // i below 10 the texts come to 21 characters, which the size check in WrittenAndReadBack
    // relies on.
    static void Fill(GAME_RESULT& r, int i) {
        r.player = "Ann";
        r.map = ("Map" + std::to_string(i)).c_str();
        r.file = "maps.klc";
        r.time = "1:5";
        r.score = 1000 - i;
        r.players[0].name = "Ann";
        r.players[0].values[21] = i;
    }
    // Gives the file's content without touching the disk, so two documents can be compared through
    // their bytes.
    static std::vector<uint8_t> Bytes(const CEditKLDoc& doc) {
        kl::ByteWriter out;
        CEditKLDoc::WriteMenuCtlBytes(out, doc.profile.playerName, doc.bestResults);
        return out.bytes();
    }
    kl::TestFolder folder_{"menu_ctl"};
};

TEST_F(MenuCtlTest, WrittenAndReadBack) {
    CEditKLDoc doc;
    doc.profile.playerName = "Ann";
    for (int i = 0; i < 3; ++i) Fill(doc.bestResults[i], i);
    const std::string path = folder_.Path() + "menu.ctl";
    // Starts with a shorter file of other content, so the write has to replace it and not just
    // create one.
    ASSERT_TRUE(kl::WriteFileReplacing(path, "old", 3));
    ASSERT_TRUE(doc.WriteMenuCtlFile(path.c_str()));
    // Replaced through a temporary file: nothing else is left in the folder.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder_.Path())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);

    const std::vector<uint8_t> written = Bytes(doc);
    // The minimum size is that of a result with empty texts. Only the three filled results add
    // characters, 3 + 4 + 8 + 3 + 3 = 21 each, 63 in all.
    EXPECT_EQ(written.size(), 4 + size_t(kBestResultCount) * kMinGameResultBytes + 3 * (3 + 4 + 8 + 3 + 3));
    CEditKLDoc back;
    CMagicString player;
    ASSERT_TRUE(back.ReadMenuCtlFile(path.c_str(), player));
    EXPECT_EQ(std::string(player.view()), "Ann");
    // Reading hands the player's name to the caller and not to the profile, so it is copied by
    // hand before the bytes can match.
    back.profile.playerName = player;
    EXPECT_EQ(Bytes(back), written);
    // The first result that was not filled comes back empty.
    EXPECT_EQ(back.bestResults[3].map.Length(), 0);
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(MenuCtlTest, MissingAndCutFiles) {
    CEditKLDoc doc;
    Fill(doc.bestResults[0], 7);
    CMagicString player = "kept";
    // A missing file is an ordinary case: the call returns false, reports no line, and leaves the
    // name and the results as they were. The score 993 below is 1000 - 7 from Fill.
    EXPECT_FALSE(doc.ReadMenuCtlFile((folder_.Path() + "none.ctl").c_str(), player));
    EXPECT_EQ(std::string(player.view()), "kept");
    EXPECT_EQ(doc.bestResults[0].score, 993);
    EXPECT_TRUE(g_lines.empty());

    CEditKLDoc source;
    source.profile.playerName = "Bo";
    for (int i = 0; i < kBestResultCount; ++i) Fill(source.bestResults[i], i);
    std::vector<uint8_t> bytes = Bytes(source);
    bytes.resize(bytes.size() / 2);  // four whole results and part of the fifth
    const std::string path = folder_.Path() + "cut.ctl";
    ASSERT_TRUE(kl::WriteFileReplacing(path, bytes.data(), bytes.size()));
    // A cut file also returns false, but what was read before the cut is kept: the name is now
    // "Bo" and the first four results replace the old ones. Callers cannot take false to mean that
    // nothing changed.
    EXPECT_FALSE(doc.ReadMenuCtlFile(path.c_str(), player));
    EXPECT_EQ(std::string(player.view()), "Bo");
    int filled = 0;
    for (const GAME_RESULT& r : doc.bestResults) filled += r.map.Length() > 0 ? 1 : 0;
    // The partly read fifth result is not kept, and the old "Map7" at index 0 has been replaced.
    EXPECT_EQ(filled, 4);
    EXPECT_EQ(doc.bestResults[3].score, 997);
    EXPECT_EQ(g_lines.size(), 1u);
}

TEST_F(MenuCtlTest, TheGameScansItsMapsFolderAndWritesMenuCtlAtTheEnd) {
    // The platform holds a pointer to the clock, so the clock is declared first and outlives it.
    GManualTickClock clock;
    GPlatformWindows platform(nullptr, "Karvonia", folder_.Path().c_str(), &clock);
    {
        // The inner block ends the document's life before the file is read back: menu.ctl is
        // written when the document is destroyed, and only with writeMenuCtlOnExit set.
        CEditKLDoc doc;
        doc.writeMenuCtlOnExit = true;
        doc.profile.playerName = "Cy";
        doc.ScanCatalogue();  // makes the missing maps folder
        EXPECT_TRUE(std::filesystem::is_directory(folder_.Path() + "Maps"));
        EXPECT_EQ(doc.campaignCount + doc.mapCount, 0);
    }
    // A fresh document, so the name can only have come from the file.
    CEditKLDoc doc;
    CMagicString player;
    EXPECT_TRUE(doc.ReadMenuCtlFile((folder_.Path() + "menu.ctl").c_str(), player));
    EXPECT_EQ(std::string(player.view()), "Cy");
}

}  // namespace

// The lobby's slots from the chosen map: absent players, the race choice of start points, open
// places outside single-map games, the local player named by the profile and ready only in row 0.
namespace {

// One map covers the combinations of start points and objects. It is chosen with three settings on
// the same document, so each SelectMap must also overwrite what the choice before it left in the
// slots.
TEST(LobbySlots, SelectMapFillsTheSlotsFromTheMapsPlayers) {
    CEditKLDoc doc;
    doc.mapCount = 1;
    doc.maps.resize(1);
    MAP_ENTRY& map = doc.maps[0];
    map.name = CMagicString("Island");
    map.tasks = CMagicString("Hold the bay");
    map.rows = 96;
    map.columns = 128;
    auto player = [&](int p, const char* name, int32_t start_points, int32_t objects, int32_t race, int32_t alliance) {
        MISSION_PLAYER& mp = map.players[p];
        mp.name = String(name);
        mp.present = 1;
        mp.startPoints = start_points;
        mp.objects = objects;
        mp.race = race;
        mp.alliance = alliance;
        // A different colour for each slot: index 2 gives 0x300, which is checked below.
        mp.colour = 0x100 * (p + 1);
    };
    player(0, "North", 0, 5, kRaceKarvon, 1);
    player(1, "South", 0, 4, kRaceRovivadi, 0);
    player(2, "East", 2, 3, kRaceKarvon, 2);
    player(3, "Open", 1, 0, kRaceRovivadi, 2);
    player(4, "Empty", 0, 0, kRaceKarvon, 0);  // takes no part
    map.players[5].present = 0;
    doc.profile.playerName = CMagicString("Hero of the long name");

    struct CASE {
        int local;
        int mode;
        int32_t states[6];
        uint8_t ready[4];
    } cases[] = {
        {0, 1, {kSlotLocalPlayer, kSlotMapPlayer, kSlotMapPlayer, kSlotMapPlayer, kSlotAbsent, kSlotAbsent}, {1, 1, 1, 1}},
        {2, 2, {kSlotMapPlayer, kSlotMapPlayer, kSlotLocalPlayer, kSlotOpen, kSlotAbsent, kSlotAbsent}, {1, 1, 0, 0}},
        {0, 3, {kSlotLocalPlayer, kSlotMapPlayer, kSlotMapPlayer, kSlotOpen, kSlotAbsent, kSlotAbsent}, {1, 1, 1, 0}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE("local " + std::to_string(c.local) + " mode " + std::to_string(c.mode));
        doc.SelectMap(0, LOBBY_SETTINGS{c.local, c.mode});
        EXPECT_EQ(std::string(doc.mapDescription.name.view()), "Island");
        EXPECT_EQ(std::string(doc.mapDescription.tasks.view()), "Hold the bay");
        EXPECT_EQ(doc.mapDescription.columns, 128);
        for (int p = 0; p < 6; ++p) EXPECT_EQ(doc.slots[p].state, c.states[p]) << p;
        for (int p = 0; p < 4; ++p) EXPECT_EQ(doc.slots[p].ready, c.ready[p]) << p;
        EXPECT_EQ(std::string(doc.slots[c.local].name), "Hero of the lo");  // 14 bytes
        // South is not the local player in any of the cases, so it keeps the name from the map.
        EXPECT_EQ(std::string(doc.slots[1].name), "South");
    }
    // Start points leave the race open; fixed objects fix it (2 Karvon, 1 Rovivadi).
    EXPECT_EQ(doc.slots[0].raceChoice, 2);
    EXPECT_EQ(doc.slots[1].raceChoice, 1);
    // East is Karvon on the map, but having start points it gets 0, the open choice.
    EXPECT_EQ(doc.slots[2].raceChoice, 0);
    EXPECT_EQ(doc.slots[2].hasStartPoints, 1);
    EXPECT_EQ(doc.slots[3].noObjects, 1);
    // The map gives South alliance 0, which sets this flag; East keeps its alliance 2.
    EXPECT_EQ(doc.slots[1].noAlliance, 1);
    EXPECT_EQ(doc.slots[2].alliance, 2);
    EXPECT_EQ(doc.slots[2].colour, 0x300);
    // An output record takes the map player's own name and state, open places included.
    PLAYER_SLOT out;
    // With an output record given, the document's own slot is not touched. Slot 3 is still open
    // from the last case, while the record shows a map player.
    doc.FillPlayerSlot(3, LOBBY_SETTINGS{0, 2}, &out);
    EXPECT_EQ(out.state, kSlotMapPlayer);
    EXPECT_EQ(std::string(out.name), "Open");
    EXPECT_EQ(doc.slots[3].state, kSlotOpen);

    // No map: every slot absent, the description nameless; the profile's map only from a map.
    doc.SelectMap(7, LOBBY_SETTINGS{});
    // Index 7 is beyond the single map in the list and counts as no map. The name "Island" from
    // the earlier choices must be gone.
    EXPECT_TRUE(doc.mapDescription.name.IsEmpty());
    for (const PLAYER_SLOT& slot : doc.slots) EXPECT_EQ(slot.state, kSlotAbsent);
    doc.maps[0].fileName = CMagicString("ISLAND.KLC");
    doc.maps[0].folder = CMagicString("Island");
    // A negative index is accepted and leaves the profile without a map name; index 0 then copies
    // the map's file and folder.
    doc.SetProfileMap(-1);
    EXPECT_TRUE(doc.profile.settings.mapName.IsEmpty());
    doc.SetProfileMap(0);
    EXPECT_EQ(std::string(doc.profile.settings.mapFile.view()), "ISLAND.KLC");
    EXPECT_EQ(std::string(doc.profile.settings.mapFolder.view()), "Island");
    EXPECT_EQ(doc.FindMap("Island"), 0);
    // The search is case-sensitive and returns -1 when nothing matches.
    EXPECT_EQ(doc.FindMap("island"), -1);
    doc.profile.playerName = CMagicString();  // nothing to save
}

// Writes both descriptions one after the other into the same bytes. There is no marker between
// them, so the second can be read only if the first consumed exactly what it wrote.
TEST(LobbySlots, DescriptionsRoundTripTheirSavedForms) {
    MAP_DESCRIPTION map;
    map.name = String("Duel");
    map.author.mail = String("a@b");
    map.rows = 64;
    // Sets a player well down the list, so a loop that stops early when writing or reading is
    // noticed.
    map.players[7].name = String("Last");
    kl::ByteWriter out;
    WriteMapDescription(out, map);
    CAMPAIGN_DESCRIPTION campaign;
    campaign.missionName = String("Pass");
    campaign.tasks = String(std::string(40000, 'x'));  // too long for a String: written empty
    WriteCampaignDescription(out, campaign);
    kl::ByteReader in(out.bytes().data(), out.size());
    MAP_DESCRIPTION map_back;
    CAMPAIGN_DESCRIPTION campaign_back;
    ASSERT_TRUE(ReadMapDescription(in, map_back));
    ASSERT_TRUE(ReadCampaignDescription(in, campaign_back));
    EXPECT_EQ(std::string(map_back.author.mail.view()), "a@b");
    EXPECT_EQ(map_back.rows, 64);
    EXPECT_EQ(std::string(map_back.players[7].name.view()), "Last");
    EXPECT_EQ(std::string(campaign_back.missionName.view()), "Pass");
    EXPECT_TRUE(campaign_back.tasks.IsEmpty());
    // Ten bytes end well inside the first description, and the read must say so by returning
    // false.
    kl::ByteReader cut(out.bytes().data(), 10);
    EXPECT_FALSE(ReadMapDescription(cut, map_back));
}

}  // namespace
