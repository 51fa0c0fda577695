/*
 * Tests the campaign-file writer and the walk that reads the same format back, node by node. Most
 * tests build records with CampaignBuilder or by hand, turn them into bytes, and feed these to
 * WalkCampaignFile, which hands each header and record to a visitor. The nodes form a flat,
 * depth-first stream: a campaign is followed by its missions, a mission by its worlds, so meaning
 * depends on order. The fixture routes error lines into g_lines, and the tests check both how a
 * walk ended and how many lines it reported.
 */
#include "data/campaign_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "tests/data/campaign_fixture.h"

namespace {

// The sink is a plain function without a context argument, so the captured lines live at namespace
// scope where Collect can reach them.
std::vector<std::string> g_lines;
void Collect(const char* line) { g_lines.emplace_back(line); }

class CampaignFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The vector outlives each test, so lines from the test before must go before any count is
        // checked.
        g_lines.clear();
        kl::SetErrorLineSink(Collect);
    }
    // Takes Collect out again, so that errors reported between tests no longer land in g_lines.
    void TearDown() override { kl::SetErrorLineSink(nullptr); }
};

// The defaulted equality lets a whole walk be compared as one vector.
struct SEEN {
    int32_t kind;
    std::string label;
    int top;
    bool operator==(const SEEN&) const = default;
};

// Walks bytes to their end and returns what the visitor saw. The visitor leaves the record with
// the walk and returns true, so only the data itself can end the walk. Pass result to learn the
// end reason, node count and offset.
std::vector<SEEN> Walk(const std::vector<uint8_t>& bytes, CAMPAIGN_WALK_RESULT* result = nullptr) {
    std::vector<SEEN> seen;
    CAMPAIGN_WALK walk;
    walk.fileName = "test.klc";
    walk.visit = [&](const CAMPAIGN_NODE& node, std::unique_ptr<CMW>&) {
        seen.push_back({node.header.kind, std::string(node.header.label.view()), node.header.topLevel});
        // The writer labels a node with its record's name unless it is given a shown header, so
        // header and body must agree here. Files made with a shown header need a visitor of their
        // own.
        EXPECT_EQ(std::string(node.record.name.view()), std::string(node.header.label.view()));
        return true;
    };
    kl::ByteReader in(bytes.data(), bytes.size());
    const CAMPAIGN_WALK_RESULT r = WalkCampaignFile(in, walk);
    if (result) *result = r;
    return seen;
}

// A campaign of two missions, the first with a map, then a single mission with a map.
void BuildTree(kl::test::CampaignBuilder& b) {
    b.Campaign("Camp");
    b.AddMission("M1");
    b.AddWorld(64, 64, 2);
    b.AddMission("M2");
    b.AddMission("Single", true);
    b.AddWorld(32, 48, 3);
}

TEST_F(CampaignFileTest, GoldenFrameOfOneCampaign) {
    Company c;
    c.name = "C";
    CampaignFileWriter writer;
    ASSERT_TRUE(writer.AddCampaign(c));
    kl::ByteWriter out;
    ASSERT_TRUE(writer.Write(out));
    // Numbers are stored low byte first, and a text is a two-byte length followed by its
    // characters without a terminator: "C" becomes 1, 0, 'C'. An empty text is therefore two zero
    // bytes, which makes the six author texts twelve bytes. The race was not set above, so its 1
    // is the default of a new Company.
    const std::vector<uint8_t> expected = {
        1,                       // a node follows
        1, 0, 'C',               // label
        0, 0, 0, 0,              // kind: campaign
        0, 0, 0, 0,              // selected image
        1,                       // top level
        0, 0, 0, 0,              // body: flags
        1, 0, 'C',               // name
        1, 0, 0, 0,              // race Rovivadi
        0, 0,                    // text A
        0, 0, 0, 0,              // level
        0, 0, 0, 0,              // texts B, C
        0, 0,                    // description
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // author: six empty texts
        0,                       // end
    };
    EXPECT_EQ(out.bytes(), expected);
}

TEST_F(CampaignFileTest, AShownHeaderGivesTheLabelAndSelectedImageButNotTheKindOrPlace) {
    Mission mission;
    mission.name = "M";
    World world(&mission);  // a map of a mission without a name: its world has none either
    CAMPAIGN_NODE_HEADER shown;
    shown.label = "New map";
    // Kind and top level contradict the record on purpose: the node is a world below a mission, so
    // the file must say kCampaignNodeWorld and 0 whatever the shown header claims.
    shown.kind = kCampaignNodeCampaign;
    shown.selectedImage = 7;
    shown.topLevel = 1;
    CampaignFileWriter writer;
    ASSERT_TRUE(writer.AddSingleMission(mission));
    ASSERT_TRUE(writer.AddWorld(world, &shown));
    kl::ByteWriter out;
    ASSERT_TRUE(writer.Write(out));
    std::vector<CAMPAIGN_NODE_HEADER> headers;
    CAMPAIGN_WALK walk;
    walk.visit = [&](const CAMPAIGN_NODE& node, std::unique_ptr<CMW>&) {
        headers.push_back(node.header);
        return true;
    };
    kl::ByteReader in(out.bytes().data(), out.size());
    ASSERT_EQ(WalkCampaignFile(in, walk).end, CampaignWalkEnd::kEndByte);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].label.view(), "M");
    // Added without a shown header, the mission gets its own kind as the selected image.
    EXPECT_EQ(headers[0].selectedImage, kCampaignNodeMission);
    EXPECT_EQ(headers[1].label.view(), "New map");
    EXPECT_EQ(headers[1].selectedImage, 7);
    EXPECT_EQ(headers[1].kind, kCampaignNodeWorld);
    EXPECT_EQ(headers[1].topLevel, 0);
}

TEST_F(CampaignFileTest, TreeIsWrittenDepthFirstWithTopLevelBytes) {
    kl::test::CampaignBuilder b;
    BuildTree(b);
    const std::vector<uint8_t> bytes = b.Bytes();
    CAMPAIGN_WALK_RESULT result;
    const std::vector<SEEN> seen = Walk(bytes, &result);
    const std::vector<SEEN> expected = {
        {kCampaignNodeCampaign, "Camp", 1}, {kCampaignNodeMission, "M1", 0},    {kCampaignNodeWorld, "M1", 0},
        {kCampaignNodeMission, "M2", 0},    {kCampaignNodeMission, "Single", 1}, {kCampaignNodeWorld, "Single", 0},
    };
    // Worlds show the mission's name because the builder copies it into them. Only nodes without a
    // parent, "Camp" and "Single", carry the top-level byte 1.
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(result.end, CampaignWalkEnd::kEndByte);
    EXPECT_EQ(result.nodes, 6);
    // The offset includes the end byte, so a complete walk stops exactly at the size of the file.
    EXPECT_EQ(result.offset, bytes.size());
    EXPECT_EQ(bytes.back(), kCampaignFileEnd);
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(CampaignFileTest, WriteCountsTheMissionPlayersFromTheirWorlds) {
    kl::test::CampaignBuilder b;
    b.Campaign("Camp");
    Mission& m = b.AddMission("M");
    m.players[0].startPoints = 40;  // stale counts are recomputed
    // The objects are set after the builder has already passed the world to the writer, yet they
    // must count: the writer refers to the live records and counts when it writes, not when a node
    // is added.
    b.AddWorld(10, 10, 3).objects[2] = 5;
    // Called for its side effect on the mission; the bytes are not needed.
    b.Bytes();
    // Three start points go to players 0 to 2, one each: player 0 drops from 40 to 1, player 2 has
    // 1 and the 5 objects, player 3 has none.
    EXPECT_EQ(std::make_tuple(m.players[0].startPoints, m.players[2].startPoints, m.players[2].objects,
                              m.players[3].startPoints),
              std::make_tuple(1, 1, 5, 0));
}

TEST_F(CampaignFileTest, ReadAndWrittenAgainGivesTheSameBytes) {
    kl::test::CampaignBuilder b;
    BuildTree(b);
    const std::vector<uint8_t> first = b.Bytes();

    // Keeps the records alive until the writer has written them. It is emptied from the back at
    // the end, so that each world goes before the mission it points to.
    std::vector<std::unique_ptr<CMW>> records;  // in file order; worlds attached to their mission
    CampaignFileWriter writer;
    Mission* last_mission = nullptr;
    CAMPAIGN_WALK walk;
    // Runs after the header is read and before the body, while visit runs after the body. A
    // mission's visit has thus set last_mission by the time its world is made, since BuildTree
    // puts a mission before each world.
    walk.makeRecord = [&](const CAMPAIGN_NODE_HEADER& header) -> std::unique_ptr<CMW> {
        std::unique_ptr<CMW> record = MakeCampaignNodeRecord(header.kind);
        if (header.kind == kCampaignNodeWorld) {
            // Attached by hand: the attaching constructor would draw a new world number.
            auto& world = static_cast<World&>(*record);
            // Owner and worldCount are the two halves of the link and must change together.
            world.owner = last_mission;
            ++last_mission->worldCount;
        }
        return record;
    };
    walk.visit = [&](const CAMPAIGN_NODE& node, std::unique_ptr<CMW>& owned) {
        switch (node.header.kind) {
            case kCampaignNodeCampaign: EXPECT_TRUE(writer.AddCampaign(static_cast<Company&>(node.record))); break;
            case kCampaignNodeMission:
                last_mission = &static_cast<Mission&>(node.record);
                EXPECT_TRUE(node.header.topLevel ? writer.AddSingleMission(*last_mission) : writer.AddMission(*last_mission));
                break;
            default: EXPECT_TRUE(writer.AddWorld(static_cast<World&>(node.record))); break;
        }
        // Moving the pointer does not move the record, so the references held by the writer and
        // last_mission stay valid.
        records.push_back(std::move(owned));
        return true;
    };
    kl::ByteReader in(first.data(), first.size());
    EXPECT_EQ(WalkCampaignFile(in, walk).end, CampaignWalkEnd::kEndByte);
    kl::ByteWriter out;
    ASSERT_TRUE(writer.Write(out));
    EXPECT_EQ(out.bytes(), first);
    while (!records.empty()) records.pop_back();
}

// Checks the order rules of the writer on one instance. A refused node changes nothing: w1 is
// still accepted after the refusals of m2 and w2, because m1 is still the last mission. The same
// w1 is refused once a campaign has followed.
TEST_F(CampaignFileTest, WriterRefusesNodesWithoutTheirPlace) {
    Company c;
    Mission m1, m2;
    World w1(&m1), w2(&m2);
    CampaignFileWriter writer;
    EXPECT_FALSE(writer.AddMission(m1));  // no campaign yet
    EXPECT_FALSE(writer.AddWorld(w1));    // no mission yet
    EXPECT_TRUE(writer.AddSingleMission(m1));
    EXPECT_FALSE(writer.AddMission(m2));  // a single mission closed the campaign
    EXPECT_FALSE(writer.AddWorld(w2));    // not a world of the last mission
    EXPECT_TRUE(writer.AddWorld(w1));
    EXPECT_TRUE(writer.AddCampaign(c));
    EXPECT_FALSE(writer.AddWorld(w1));  // a campaign has no worlds
    EXPECT_TRUE(writer.AddMission(m2));
    EXPECT_TRUE(writer.AddWorld(w2));
}

TEST_F(CampaignFileTest, EveryCutOfAFileEndsTheWalkWithOneLine) {
    kl::test::CampaignBuilder b;
    b.AddMission("Single", true);
    b.AddWorld(8, 8, 2);
    const std::vector<uint8_t> bytes = b.Bytes();
    // Tries each length from 0 to one byte short of the whole file. A cut between nodes, or before
    // the end byte, gives kInputEnded; a cut inside a node gives kBadBody. The last cut lacks just
    // the end byte, so both nodes are still counted.
    for (size_t size = 0; size < bytes.size(); ++size) {
        g_lines.clear();
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        CAMPAIGN_WALK_RESULT result;
        Walk(cut, &result);
        ASSERT_TRUE(result.end == CampaignWalkEnd::kInputEnded || result.end == CampaignWalkEnd::kBadBody) << size;
        ASSERT_LE(result.nodes, 2);
        ASSERT_LE(result.offset, size);
        ASSERT_EQ(g_lines.size(), 1u) << size;
        // The name comes from walk.fileName as set in Walk.
        ASSERT_NE(g_lines[0].find("test.klc"), std::string::npos);
    }
}

TEST_F(CampaignFileTest, FramingCases) {
    kl::test::CampaignBuilder b;
    b.Campaign("C");
    const std::vector<uint8_t> campaign = b.Bytes();
    const std::vector<uint8_t> node(campaign.begin(), campaign.end() - 1);  // without the end byte
    // Takes head by value, so campaign and node stay unchanged for the other cases.
    auto with = [&](std::vector<uint8_t> head, std::vector<uint8_t> tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // A complete header: marker, label "X", kind 7, image 0, top level 0. Nothing is cut off, so
    // the kind alone must stop the walk. Without a known kind the body's length is unknown too,
    // and the good campaign after it cannot be reached.
    const std::vector<uint8_t> unknown_kind = {1, 1, 0, 'X', 7, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> marker7 = campaign;
    marker7[0] = 7;
    struct CASE {
        const char* name;
        std::vector<uint8_t> bytes;
        CampaignWalkEnd end;
        int nodes;
        size_t lines;
    };
    // The header cut off promises a label of five characters and supplies one. It ends as
    // kBadBody, which thus covers headers as well as bodies.
    const CASE cases[] = {
        {"empty", {}, CampaignWalkEnd::kInputEnded, 0, 1},
        {"only the end byte", {0}, CampaignWalkEnd::kEndByte, 0, 0},
        {"bytes after the end are left alone", with(campaign, {1, 2, 3}), CampaignWalkEnd::kEndByte, 1, 0},
        {"no end byte", node, CampaignWalkEnd::kInputEnded, 1, 1},
        {"any marker but 0 means a node", marker7, CampaignWalkEnd::kEndByte, 1, 0},
        {"an unknown kind stops", with(unknown_kind, campaign), CampaignWalkEnd::kUnknownKind, 0, 1},
        {"after a good node", with(node, with(unknown_kind, campaign)), CampaignWalkEnd::kUnknownKind, 1, 1},
        {"a header cut off", {1, 5, 0, 'a'}, CampaignWalkEnd::kBadBody, 0, 1},
    };
    for (const CASE& c : cases) {
        g_lines.clear();
        CAMPAIGN_WALK_RESULT result;
        Walk(c.bytes, &result);
        EXPECT_EQ(result.end, c.end) << c.name;
        EXPECT_EQ(result.nodes, c.nodes) << c.name;
        EXPECT_EQ(g_lines.size(), c.lines) << c.name;
    }
}

TEST_F(CampaignFileTest, VisitorStopsTheWalk) {
    kl::test::CampaignBuilder b;
    BuildTree(b);
    const std::vector<uint8_t> bytes = b.Bytes();
    int visited = 0;
    CAMPAIGN_WALK walk;
    // Returns true for the first node and false for the second, so four of the six nodes are left
    // unread. A stop asked for by the visitor is no error and reports no line.
    walk.visit = [&](const CAMPAIGN_NODE&, std::unique_ptr<CMW>&) { return ++visited < 2; };
    kl::ByteReader in(bytes.data(), bytes.size());
    const CAMPAIGN_WALK_RESULT result = WalkCampaignFile(in, walk);
    EXPECT_EQ(result.end, CampaignWalkEnd::kStopped);
    EXPECT_EQ(visited, 2);
    EXPECT_TRUE(g_lines.empty());
}

}  // namespace

namespace {

std::vector<uint8_t> SeedBytes(const char* name) {
    std::vector<uint8_t> bytes;
    // ASSERT_ macros return without a value and cannot be used in a function that returns bytes,
    // hence EXPECT_.
    EXPECT_TRUE(kl::ReadWholeFile(std::string(KL_SOURCE_DIR) + "/fuzz/seeds/campaign_file/" + name, bytes)) << name;
    return bytes;
}

// Ties each seed to its end reason and to the number of whole nodes before it. Walk also compares
// label and record name in these nodes, so a regenerated seed must keep both in step.
TEST_F(CampaignFileTest, FuzzSeedsReadAsTheirNamesSay) {
    struct CASE {
        const char* name;
        CampaignWalkEnd end;
        int nodes;
    };
    const CASE cases[] = {
        {"tree.klc", CampaignWalkEnd::kEndByte, 6},
        {"single_map.klc", CampaignWalkEnd::kEndByte, 2},
        {"cut_world.klc", CampaignWalkEnd::kBadBody, 1},
        {"unknown_kind.klc", CampaignWalkEnd::kUnknownKind, 2},
    };
    for (const CASE& c : cases) {
        CAMPAIGN_WALK_RESULT result;
        Walk(SeedBytes(c.name), &result);
        EXPECT_EQ(result.end, c.end) << c.name;
        EXPECT_EQ(result.nodes, c.nodes) << c.name;
    }
}

}  // namespace
