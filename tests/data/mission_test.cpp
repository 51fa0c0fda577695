/*
 * Checks a mission, its company header, its worlds and their file forms. Bytes are either built by
 * hand with the Bytes helper, which pins the layout independently of the writer, or written, read
 * and written again to show that nothing is lost. Worlds register with their mission on
 * construction and take their locations and triggers with them on destruction, so several tests
 * depend on the order of creation and release. Map files are replaced by the callbacks of the
 * world map seam.
 */
#include "data/mission.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "data/game_config.h"
#include "engine/base/error_sink.h"

namespace {

std::vector<std::string> g_lines;
void Collect(const char* line) { g_lines.emplace_back(line); }

// Builds bytes field by field, little-endian, as the layout gives them.
struct Bytes {
    std::vector<uint8_t> v;
    // The value is shifted as unsigned, so a negative number gives its two's complement bytes
    // without relying on signed shifts.
    Bytes& I32(int32_t x) {
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * i)));
        return *this;
    }
    Bytes& U8(uint8_t x) {
        v.push_back(x);
        return *this;
    }
    // A two-byte length, low byte first, then the characters without a terminator. An empty text
    // is therefore two zero bytes.
    Bytes& Str(std::string_view s) {
        v.push_back(static_cast<uint8_t>(s.size()));
        v.push_back(static_cast<uint8_t>(s.size() >> 8));
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    // Adds the bytes as they are, with no length in front, for parts that a real writer has
    // already laid out.
    Bytes& Append(const std::vector<uint8_t>& other) {
        v.insert(v.end(), other.begin(), other.end());
        return *this;
    }
};

class MissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        kl::SetErrorLineSink(Collect);
        // The configuration, the seam and the trigger hooks are global, so each test starts from
        // defaults and TearDown undoes what it has set.
        GAME_CONFIG = GAME_CONFIG_VALUES();
        ResetWorldMapSeam();
        // Returns the label itself as the caption, so trigger names in the tests do not depend on
        // a loaded text table.
        SetTriggerCaptionLookup([](const char* label) { return CMagicString(label); });
        // Add returns a reference into this vector. The reserved room keeps earlier references
        // valid for up to 16 types, as no reallocation happens before that.
        types_.types.reserve(16);
    }
    void TearDown() override {
        kl::SetErrorLineSink(nullptr);
        ResetWorldMapSeam();
        SetTriggerCaptionLookup(nullptr);
        SetTriggerGame(nullptr);
    }

    OBJECT_TYPE& Add(const char* name, int side, int kind, int value) {
        OBJECT_TYPE& t = types_.types.emplace_back();
        // The count is stored apart from the vector and has to follow each addition.
        types_.typeCount = static_cast<int32_t>(types_.types.size());
        t.name = String(name);
        t.side = static_cast<uint8_t>(side);
        t.kind = static_cast<uint8_t>(kind);
        t.costWood = static_cast<uint16_t>(value);
        return t;
    }
    // One type of each table, two Karvon buildings.
    void AddRaceTypes() {
        // Side 2 with kind 4 appears twice and gives the two Karvon buildings. The five other
        // pairs of side and kind appear once each, so none of the six race tables stays empty.
        Add("KHall", 2, 4, 20);
        Add("KTower", 2, 4, 10);
        Add("KWorker", 2, 3, 5);
        Add("KForge", 2, 1, 7);
        Add("RHut", 1, 4, 3);
        Add("RScout", 1, 3, 4);
        Add("RLore", 1, 1, 6);
    }

    // Takes the node by non-const reference because writing changes it: a mission sets its flag
    // bit and a world uses up its pending map step.
    static std::vector<uint8_t> Write(CMW& node, bool saved_game = false) {
        kl::ByteWriter out;
        EXPECT_TRUE(node.Write(out, saved_game));
        return out.bytes();
    }

    OBJECT_TYPE_LIST types_;
};

// A mission with something in every part of its body.
void FillMission(Mission& m) {
    m.SetName("Crossing");
    m.players[3].firstInt = 77;
    m.players[3].name = "Ivan";
    m.players[5].alliance = 9;
    m.players[5].energy = -5;
    m.textD = "d";
    m.textE = "ee";
    m.textF = "fff";
    m.flagByte = 0xA5;
    m.locationCount = 2;
    m.locations[0].name = "Gate1";
    m.locations[0].worldName = "North";
    m.locations[0].x0 = 1, m.locations[0].y0 = 2, m.locations[0].x1 = 30, m.locations[0].y1 = 40;
    m.locations[1].name = "Base";
    m.locations[1].worldName = "South";
    m.locations[1].x0 = -3;
    m.author.name = "A. Author";
    m.author.webPage = "example.org";
    m.description = "Hold the bridge.";
    m.tasks = "1. Hold";
    m.lawCount = 2;
    // The slots are owning pointers that can be empty, so each counted law gets its record before
    // the mission is written.
    m.laws[0] = std::make_unique<LAW_RECORD>();
    m.laws[0]->mode = 5;
    m.laws[0]->conditionCount = 1;
    m.laws[0]->conditions[0].comparison = 4;
    m.laws[0]->conditions[0].a.kind = kOperandTrigger;
    m.laws[0]->conditions[0].a.triggerName = "Minerals";
    m.laws[0]->conditions[0].a.player = 8;
    m.laws[0]->actionCount = 1;
    m.laws[0]->actions[0].code = 160;
    m.laws[0]->actions[0].operands[0].texts[2] = "You win";
    m.laws[1] = std::make_unique<LAW_RECORD>();
    m.laws[1]->mode = -1;
    // These entries exist only if the mission was built with a type list, so callers run
    // AddRaceTypes and pass types_ before filling.
    m.karvonBuildings.entries[0].state = kTableStateForbidden;
    m.rovivadiResearches.entries[0].state = kTableStateGiven;
    m.lastWorldNumber = 4;
    // ASSERT_TRUE returns from this function alone, which is why it has to be void. A caller that
    // goes on after a failure works with a mission that has no such trigger.
    ASSERT_TRUE(AddUserObjectTrigger(m, "Bridge", 12, 3, 40, false));
    // A new trigger is appended, so the last slot is the one just made and the cast to its class
    // holds.
    static_cast<TriggerObjectUser*>(m.triggers[m.triggerCount - 1])->locationText = "Gate1";
}

// A new mission hands out names, alternating races, fixed colours and 100 of each stock, and marks
// the first two players as present. A MISSION_PLAYER on its own has none of this.
TEST_F(MissionTest, NewMissionPlayers) {
    Mission m;
    const int32_t colours[8] = {0x904000, 0x006000, 0x9634B6, 0x08628F, 0x1818C1, 0x606000, 0x0FACE1, 0x808080};
    for (int i = 0; i < 8; ++i) {
        const MISSION_PLAYER& p = m.players[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(p.name.view(), "Player" + std::to_string(i + 1));
        EXPECT_EQ(p.race, i % 2);
        EXPECT_EQ(p.colour, colours[i]);
        EXPECT_EQ(std::tie(p.alliance, p.minerals, p.stones, p.wood, p.energy), std::make_tuple(0, 100, 100, 100, 100));
        EXPECT_EQ(p.present, i < 2 ? 1 : 0);
        EXPECT_EQ(std::tie(p.firstInt, p.startPoints, p.objects), std::make_tuple(0, 0, 0));
    }
    EXPECT_EQ(std::tie(m.flags, m.locationCount, m.lawCount, m.selectedLocation, m.selectedLaw, m.worldCount,
                       m.lastWorldNumber),
              std::make_tuple(0, 0, 0, -1, -1, 0, 0));
    MISSION_PLAYER fresh;
    EXPECT_EQ(std::tie(fresh.race, fresh.colour, fresh.minerals, fresh.present), std::make_tuple(0, 0xFFFFFF, 0, 0));
}

TEST_F(MissionTest, CompanyDefaultsAndRoundTrip) {
    Company c;
    EXPECT_EQ(std::tie(c.flags, c.race, c.level), std::make_tuple(0, 1, 0));
    c.flags = 3;
    c.SetName("Campaign");
    c.race = 0;
    c.textA = "a";
    c.level = 2;
    c.textB = "b";
    c.textC = "c";
    c.description = "desc";
    c.author.city = "Town";
    const std::vector<uint8_t> bytes = Write(c);
    // The last six strings are the author's fields, of which the city is the third.
    const std::vector<uint8_t> expected = Bytes()
                                              .I32(3)
                                              .Str("Campaign")
                                              .I32(0)
                                              .Str("a")
                                              .I32(2)
                                              .Str("b")
                                              .Str("c")
                                              .Str("desc")
                                              .Str("")
                                              .Str("")
                                              .Str("Town")
                                              .Str("")
                                              .Str("")
                                              .Str("")
                                              .v;
    EXPECT_EQ(bytes, expected);
    Company back;
    kl::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.Read(in, false));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(Write(back), bytes);
}

// Five exact colour values are exchanged while a player is read. Near misses such as 0x000061 and
// the value -1 pass through untouched.
TEST_F(MissionTest, OldPaletteColoursAreReplacedOnReading) {
    struct CASE {
        int32_t stored, read;
    };
    const CASE cases[] = {{0x000060, 0x9634B6}, {0x006060, 0x1818C1}, {0x202020, 0x0FACE1}, {0x600000, 0x904000},
                          {0x600060, 0x08628F}, {0x904000, 0x904000}, {0x000061, 0x000061}, {-1, -1}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.stored);
        MISSION_PLAYER p;
        p.name = "P";
        p.colour = c.stored;
        kl::ByteWriter first;
        ASSERT_TRUE(WriteMissionPlayer(first, p));
        // Eleven words make 44 bytes and the length of the name 2 more, which gives 46; the name
        // itself adds one letter.
        ASSERT_EQ(first.size(), 46u + 1u);
        MISSION_PLAYER back;
        kl::ByteReader in(first.bytes().data(), first.size());
        ASSERT_TRUE(ReadMissionPlayer(in, back));
        EXPECT_EQ(back.colour, c.read);
        // After one read the bytes are stable.
        kl::ByteWriter second;
        WriteMissionPlayer(second, back);
        MISSION_PLAYER again;
        kl::ByteReader in2(second.bytes().data(), second.size());
        ASSERT_TRUE(ReadMissionPlayer(in2, again));
        kl::ByteWriter third;
        WriteMissionPlayer(third, again);
        // None of the new colours is itself among the replaced ones, so a second read changes
        // nothing further.
        EXPECT_EQ(third.bytes(), second.bytes());
    }
}

// A small mission body laid out by hand: no types, one location, one law with one condition,
// one user-object trigger.
std::vector<uint8_t> GoldenMission() {
    Bytes b;
    // Bit 0 of the first word announces the list of user-object triggers at the end of the body.
    b.I32(1).Str("M");
    for (int i = 0; i < 8; ++i) {
        b.I32(0).Str("Player" + std::to_string(i + 1));
        const int32_t colours[8] = {0x904000, 0x006000, 0x9634B6, 0x08628F, 0x1818C1, 0x606000, 0x0FACE1, 0x808080};
        b.I32(i & 1).I32(colours[i]).I32(0).I32(100).I32(100).I32(100).I32(100).I32(0).I32(0).I32(i < 2 ? 1 : 0);
    }
    b.Str("").Str("").Str("");
    // Name, world name and the four coordinates. The index of the world is not stored, so the
    // reader has to leave it at -1.
    b.I32(1).Str("L").Str("W").I32(1).I32(2).I32(3).I32(4);
    b.Str("Me").Str("").Str("").Str("").Str("").Str("");
    b.U8(7).Str("Desc").Str("Task");
    b.I32(1);                                  // laws
    b.I32(0).I32(1).I32(0).I32(-1).I32(-1);    // mode, 1 condition, 0 actions, selections
    b.I32(2);                                  // less
    // Operand a is the number 12 and operand b below names the trigger "User1". Each has five
    // words and then seven strings: trigger name, location and five texts.
    b.I32(4).I32(-1).I32(12).I32(4).I32(-1).Str("").Str("Everywhere").Str("").Str("").Str("").Str("").Str("");
    b.I32(2).I32(0).I32(0).I32(4).I32(-1).Str("User1").Str("Everywhere").Str("").Str("").Str("").Str("").Str("");
    for (int i = 0; i < 6; ++i) b.I32(0);      // empty race tables
    b.I32(2);                                  // last world number
    b.I32(1);                                  // user-object triggers
    // Toward the end of the record stand the colour, the world number 2, the location text "L" and
    // the object index 9, which the test below reads back.
    b.Str("Tree").Str("TUser's objects").I32(-1).Str("").I32(0xFFFFFF).I32(2).Str("L").I32(9);
    return b.v;
}

// A round trip alone would miss a mistake that reader and writer share. The bytes made by hand
// catch it in both directions.
TEST_F(MissionTest, GoldenMissionBody) {
    const std::vector<uint8_t> golden = GoldenMission();
    Mission m;
    kl::ByteReader in(golden.data(), golden.size());
    ASSERT_TRUE(m.Read(in, false));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(m.name.view(), "M");
    ASSERT_EQ(m.locationCount, 1);
    EXPECT_EQ(std::tie(m.locations[0].x0, m.locations[0].y0, m.locations[0].x1, m.locations[0].y1, m.locations[0].worldIndex),
              std::make_tuple(1, 2, 3, 4, -1));
    EXPECT_EQ(m.locations[0].worldName.view(), "W");
    EXPECT_EQ(m.author.name.view(), "Me");
    EXPECT_EQ(m.flagByte, 7);
    EXPECT_EQ(m.tasks.view(), "Task");
    ASSERT_EQ(m.lawCount, 1);
    const LAW_RECORD& law = *m.laws[0];
    EXPECT_EQ(std::tie(law.conditionCount, law.actionCount, law.conditions[0].comparison), std::make_tuple(1, 0, 2));
    EXPECT_EQ(law.conditions[0].a.number, 12);
    EXPECT_EQ(law.conditions[0].b.triggerName.view(), "User1");
    EXPECT_EQ(m.lastWorldNumber, 2);
    ASSERT_EQ(m.triggerCount, kFixedTriggerCount + 1);
    // The fixed triggers come first. With no object types in this mission, the user's own triggers
    // start right behind them.
    EXPECT_EQ(m.firstUserTrigger, kFixedTriggerCount);
    // The dynamic cast checks that reading built the proper class and not just some trigger in
    // that slot.
    const auto* t = dynamic_cast<const TriggerObjectUser*>(m.triggers[kFixedTriggerCount]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::tie(t->worldNumber, t->objectIndex, t->colour), std::make_tuple(2, 9, 0xFFFFFF));
    EXPECT_EQ(t->locationText.view(), "L");
    EXPECT_EQ(Write(m), golden);
}

TEST_F(MissionTest, MissionRoundTripIsByteForByte) {
    AddRaceTypes();
    Mission m(&types_);
    FillMission(m);
    const std::vector<uint8_t> first = Write(m);
    // Built with the same type list as the first mission, since the entries of the race tables
    // depend on it.
    Mission back(&types_);
    kl::ByteReader in(first.data(), first.size());
    ASSERT_TRUE(back.Read(in, false));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(Write(back), first);
    EXPECT_EQ(back.karvonBuildings.entries[0].state, kTableStateForbidden);
    EXPECT_EQ(back.rovivadiResearches.entries[0].state, kTableStateGiven);
    EXPECT_EQ(back.players[3].firstInt, 77);
    EXPECT_EQ(back.laws[0]->actions[0].operands[0].texts[2].view(), "You win");
    EXPECT_EQ(FindTriggerByName(back, "Bridge"), back.triggerCount - 1);
    // Reading again replaces the user-object triggers instead of adding to them.
    kl::ByteReader again(first.data(), first.size());
    ASSERT_TRUE(back.Read(again, false));
    // The trigger from the first read has to go before the second adds its own, or "Bridge" would
    // be there twice.
    EXPECT_EQ(back.triggerCount, back.firstUserTrigger + 1);
}

TEST_F(MissionTest, NoUserObjectTriggersStillSetsTheFlagAndACount) {
    Mission m;
    const std::vector<uint8_t> bytes = Write(m);
    // Writing sets the bit in the mission itself, even though there is no trigger to store.
    EXPECT_EQ(m.flags & 1, 1);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[0] & 1, 1);
    // The last two words: last world number 0, trigger count 0.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end()), std::vector<uint8_t>(8, 0));
    // Without the flag, the body ends after the last world number.
    std::vector<uint8_t> no_flag(bytes.begin(), bytes.end() - 4);
    // Clears the bit in the stored flags. The four bytes of the trigger count are already cut off,
    // so a reader that still looked for them would run out of data.
    no_flag[0] = 0;
    Mission back;
    kl::ByteReader in(no_flag.data(), no_flag.size());
    ASSERT_TRUE(back.Read(in, false));
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(MissionTest, NoLocationsMeansTheAuthorFollowsTheCount) {
    Mission m;
    m.author.name = "Zed";
    const std::vector<uint8_t> bytes = Write(m);
    Bytes head;
    // The flag word is 1 although nothing set it here, because writing turns bit 0 on.
    head.I32(1).Str("");
    for (const MISSION_PLAYER& p : m.players) {
        kl::ByteWriter w;
        WriteMissionPlayer(w, p);
        head.Append(w.bytes());
    }
    // After the three texts comes a location count of 0 and then at once the author's name, with
    // no filler for the absent locations.
    head.Str("").Str("").Str("").I32(0).Str("Zed");
    ASSERT_GE(bytes.size(), head.v.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(head.v.size())), head.v);
}

// Takes a mission filled to capacity, splices one more location and one more law into its bytes
// and raises both counts. Reading must consume the extras, drop them and still find what comes
// after each list.
TEST_F(MissionTest, CountsBeyondTheCapacitiesAreReadAndDropped) {
    Mission m;
    m.locationCount = kLocationCapacity;
    for (int i = 0; i < kLocationCapacity; ++i) m.locations[i].name = String(("L" + std::to_string(i)).c_str());
    m.lawCount = kLawCapacity;
    for (auto& law : m.laws) law = std::make_unique<LAW_RECORD>();
    m.laws[0]->mode = 3;
    m.tasks = "after the locations";
    std::vector<uint8_t> bytes = Write(m);

    // Patch in one more location and one more law at the ends of their lists.
    kl::ByteWriter extra_location;
    MISSION_LOCATION loc;
    loc.name = "extra";
    WriteMissionLocation(extra_location, loc);
    kl::ByteWriter extra_law;
    WriteLaw(extra_law, LAW_RECORD());
    Bytes b;
    // Offset of the location count: four bytes of flags and two for the empty mission name, then
    // the players and texts added below.
    size_t at = 4 + 2;
    for (const MISSION_PLAYER& p : m.players) at += 46 + static_cast<size_t>(p.name.Length());
    at += 6;  // three empty texts
    std::vector<uint8_t> patched(bytes.begin(), bytes.begin() + static_cast<long>(at));
    b.v = patched;
    b.I32(kLocationCapacity + 1);
    size_t pos = at + 4;
    size_t locations_end = pos;
    // 20 bytes for each location: two string lengths and four words. Just the name adds letters,
    // as the world name is empty.
    for (int i = 0; i < kLocationCapacity; ++i) locations_end += 20 + m.locations[i].name.view().size();
    b.v.insert(b.v.end(), bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(locations_end));
    b.Append(extra_location.bytes());
    // Up to the law count: author (12), flag byte, description, tasks.
    const size_t law_count_at = locations_end + 12 + 1 + 2 + 2 + m.tasks.view().size();
    b.v.insert(b.v.end(), bytes.begin() + static_cast<long>(locations_end), bytes.begin() + static_cast<long>(law_count_at));
    b.I32(kLawCapacity + 1);
    // An empty law is 20 bytes, the five words of its header. The 4 steps over the old count,
    // which has been replaced.
    const size_t laws_end = law_count_at + 4 + kLawCapacity * 20;
    b.v.insert(b.v.end(), bytes.begin() + static_cast<long>(law_count_at + 4), bytes.begin() + static_cast<long>(laws_end));
    b.Append(extra_law.bytes());
    b.v.insert(b.v.end(), bytes.begin() + static_cast<long>(laws_end), bytes.end());

    Mission back;
    kl::ByteReader in(b.v.data(), b.v.size());
    ASSERT_TRUE(back.Read(in, false));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(back.locationCount, kLocationCapacity);
    EXPECT_EQ(back.lawCount, kLawCapacity);
    EXPECT_EQ(back.tasks.view(), "after the locations");
    EXPECT_EQ(back.laws[0]->mode, 3);
    // One line for the locations and one for the laws.
    EXPECT_EQ(g_lines.size(), 2u);
    // With the extras gone, writing gives back the bytes from before the splice.
    EXPECT_EQ(Write(back), bytes);
}

TEST_F(MissionTest, HostileOrShortBodiesFailWithoutCrashing) {
    AddRaceTypes();
    Mission m(&types_);
    FillMission(m);
    const std::vector<uint8_t> bytes = Write(m);
    // One mission serves all the cuts, so each read also has to cope with what the failed one
    // before it left behind.
    Mission back(&types_);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        kl::ByteReader in(bytes.data(), cut);
        EXPECT_FALSE(back.Read(in, false)) << cut;
    }
    // A location count that the bytes cannot hold fails at once.
    std::vector<uint8_t> huge = GoldenMission();
    // Offset of the location count: four bytes of flags and three for "M" with its length, then
    // eight players of 46 bytes plus the seven letters of a name like "Player1", then three empty
    // texts of two bytes.
    size_t at = 4 + 3;
    for (int i = 0; i < 8; ++i) at += 46 + 7;
    at += 6;
    for (int32_t count : {0x7FFFFFFF, -1}) {
        for (int i = 0; i < 4; ++i) huge[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i));
        Mission h;
        kl::ByteReader in(huge.data(), huge.size());
        EXPECT_FALSE(h.Read(in, false));
        // A failed read must not leave a count beyond the array, as later code walks the locations
        // by it.
        EXPECT_LE(h.locationCount, kLocationCapacity);
    }
}

TEST_F(MissionTest, LocationNames) {
    struct CASE {
        const char* name;
        int index;
    };
    const CASE cases[] = {{"Everywhere", 0}, {"User1", 1}, {"User3", 3}, {"User5", 5}, {"user3", -1},
                          {"User6", -1},     {"User", -1}, {"User33", -1}, {"", -1},    {"everywhere", -1}};
    // "Everywhere" gives 0 and a user variable gives its digit. The whole name must match, letter
    // case included, so "user3" and "User33" are no special names.
    for (const CASE& c : cases) EXPECT_EQ(FindLocationIndex(c.name), c.index) << c.name;

    Mission m;
    m.locationCount = 3;
    m.locations[0].name = "A";
    m.locations[0].worldName = "Keep";
    m.locations[1].name = "B";
    m.locations[1].worldName = "Gone";
    m.locations[2].name = "C";
    m.locations[2].worldName = "Gone";
    EXPECT_EQ(FindLocationByName(m, "C"), 2);
    EXPECT_EQ(FindLocationByName(m, "c"), -1);
    m.selectedLocation = 1;
    // The two locations to remove are neighbours. A loop that closes the gap and then moves on
    // would skip the second of them.
    RemoveWorldLocations(m, "Gone");
    ASSERT_EQ(m.locationCount, 1);
    EXPECT_EQ(m.locations[0].name.view(), "A");
    // The selected location was among those removed, so the selection is cleared and does not
    // slide on to another entry.
    EXPECT_EQ(m.selectedLocation, -1);
}

// Coordinates are inclusive on both ends: rectangles that share the one point (20, 20) overlap,
// while one that starts at 21 misses by a single step.
TEST_F(MissionTest, RectanglesIncludeTheirCorners) {
    struct CASE {
        int32_t b[4];
        bool overlap;
    };
    // a = (10, 10) to (20, 20)
    const CASE cases[] = {{{20, 20, 30, 30}, true},  {{21, 10, 30, 20}, false}, {{0, 0, 9, 30}, false},
                          {{0, 0, 10, 10}, true},    {{12, 12, 13, 13}, true},  {{0, 21, 30, 40}, false},
                          {{0, 0, 30, 9}, false},    {{0, 0, 100, 100}, true}};
    for (const CASE& c : cases)
        EXPECT_EQ(RectsOverlap(10, 10, 20, 20, c.b[0], c.b[1], c.b[2], c.b[3]), c.overlap) << c.b[0] << "," << c.b[1];
}

TEST_F(MissionTest, WorldNumbers) {
    Mission m;
    auto first = std::make_unique<World>(&m);
    auto second = std::make_unique<World>(&m);
    EXPECT_EQ(std::tie(first->number, second->number, m.worldCount), std::make_tuple(1, 2, 2));
    first.reset();
    EXPECT_EQ(m.worldCount, 1);
    World third(&m);
    // One world is left, yet the new one gets 3 and not 2. Numbers come from the last one given
    // out, so a stored reference to a deleted world never meets a new one.
    EXPECT_EQ(third.number, 3);
    EXPECT_EQ(World().number, 1);
}

// Follows the two flags that decide when the map file is written. Each kind of write looks at its
// own flag, and the step runs once before the flag is cleared.
TEST_F(MissionTest, WorldBodyAndTheMapStep) {
    std::vector<std::string> steps;
    GetWorldMapSeam().writeMapFile = [&](World& w, bool saved_game) {
        steps.push_back(saved_game ? "saved" : "plain");
        // The new id has to appear in the body, which proves that the map step runs before the id
        // is written: the bytes hold 55 and not the 9 set below.
        w.mapId = 55;
    };
    World w;
    w.flags = 2;
    w.SetName("North");
    w.rows = 24;
    w.columns = 32;
    w.mapId = 9;
    w.startPoints[1] = 3;
    w.objects[7] = 11;
    w.writeMapOnSave = 1;
    const std::vector<uint8_t> bytes = Write(w, false);
    Bytes expected;
    expected.I32(2).Str("North").I32(24).I32(32).I32(1).I32(55);
    for (int i = 0; i < 8; ++i) expected.I32(i == 1 ? 3 : 0);
    for (int i = 0; i < 8; ++i) expected.I32(i == 7 ? 11 : 0);
    EXPECT_EQ(bytes, expected.v);
    EXPECT_EQ(steps, std::vector<std::string>{"plain"});
    EXPECT_EQ(w.writeMapOnSave, 0);

    // Read from a campaign file, the map goes once into the first saved game.
    World back;
    kl::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.Read(in, false));
    EXPECT_TRUE(in.AtEnd());
    // A world from a campaign file owes its map to the next saved game, not to an ordinary write.
    EXPECT_EQ(std::tie(back.writeMapOnSave, back.writeMapIntoSavedGame), std::make_tuple(0, 1));
    Write(back, false);
    EXPECT_EQ(steps.size(), 1u);
    Write(back, true);
    // The first saved game has used up the flag, so this write adds no step.
    Write(back, true);
    EXPECT_EQ(steps, (std::vector<std::string>{"plain", "saved"}));

    // Read from a saved game: once on an ordinary write. No map size: no map step.
    World saved;
    kl::ByteReader in2(bytes.data(), bytes.size());
    ASSERT_TRUE(saved.Read(in2, true));
    EXPECT_EQ(std::tie(saved.writeMapOnSave, saved.writeMapIntoSavedGame), std::make_tuple(1, 0));
    // A map without rows has nothing to write, but the flag is cleared all the same.
    saved.rows = 0;
    Write(saved, false);
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_EQ(std::tie(saved.writeMapOnSave, saved.writeMapIntoSavedGame), std::make_tuple(0, 0));

    // Without the seam, the body is the same and the id stays.
    ResetWorldMapSeam();
    World plain;
    kl::ByteReader in3(bytes.data(), bytes.size());
    ASSERT_TRUE(plain.Read(in3, true));
    EXPECT_EQ(Write(plain, false), bytes);
    // A world body cut off at any length must fail as well.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        kl::ByteReader short_in(bytes.data(), cut);
        EXPECT_FALSE(World().Read(short_in, false));
    }
}

// The mission's own Update has to come first, because it clears the sums and the worlds then add
// theirs. The stale 40 disappears and 1 + 2 = 3 remains.
TEST_F(MissionTest, UpdateCountsTheWorldsIntoThePlayers) {
    Mission m;
    m.players[2].startPoints = 40;
    // Declared after the mission and so destroyed before it, which matters because a world's
    // destructor reaches back into its mission.
    World a(&m), b(&m);
    a.startPoints[2] = 1;
    b.startPoints[2] = 2;
    b.objects[0] = 5;
    m.Update();
    a.Update();
    b.Update();
    EXPECT_EQ(std::tie(m.players[2].startPoints, m.players[0].objects), std::make_tuple(3, 5));
}

// Locations refer to their world by name, so a rename has to be carried into each of them or they
// would lose their world.
TEST_F(MissionTest, RenamingAWorldTakesItsAreasAlongAndMarksAWrittenMap) {
    Mission m;
    World w(&m);
    w.SetName("Isle");
    m.locationCount = 3;
    m.locations[0].worldName = "Isle";
    m.locations[1].worldName = "Main";
    m.locations[2].worldName = "Isle";
    w.SetName("Reef");  // never written: the areas follow all the same
    EXPECT_EQ(m.locations[0].worldName.view(), "Reef");
    EXPECT_EQ(m.locations[1].worldName.view(), "Main");
    EXPECT_EQ(m.locations[2].worldName.view(), "Reef");
    EXPECT_EQ(w.writeMapOnSave + w.writeMapIntoSavedGame, 0);
    // An id other than 0 means that a map has been written before, and such a map has to be stored
    // again under the new name.
    w.mapId = 7;
    w.SetName("Cape");
    EXPECT_EQ(w.name.view(), "Cape");
    EXPECT_EQ(m.locations[2].worldName.view(), "Cape");
    EXPECT_EQ(w.writeMapOnSave, 1) << "written again under the new name by both kinds of write";
    EXPECT_EQ(w.writeMapIntoSavedGame, 1);
}

TEST_F(MissionTest, DeletingALoadedWorldRemovesItsLocationsAndTriggers) {
    Mission m;
    int freed = 0;
    GetWorldMapSeam().freeMap = [&](World& w) {
        ++freed;
        w.map = nullptr;
    };
    auto w = std::make_unique<World>(&m);
    w->SetName("Isle");
    // The address serves merely as a value that is not null and is never followed as a map. The
    // callback must set it back to null.
    w->map = reinterpret_cast<WORLD_MAP*>(&freed);  // stands for a loaded map; the seam frees it
    m.locationCount = 2;
    m.locations[0].worldName = "Isle";
    m.locations[1].worldName = "Main";
    ASSERT_TRUE(AddUserObjectTrigger(m, "Hut", 1, w->number, 3, false));
    // World 99 is not the one deleted, so this trigger has to survive.
    ASSERT_TRUE(AddUserObjectTrigger(m, "Fort", 1, 99, 4, false));
    // The destructor frees the map, removes the locations and triggers that belong to the world,
    // and lowers the mission's count.
    w.reset();
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(m.locationCount, 1);
    EXPECT_EQ(FindTriggerByName(m, "Hut"), -1);
    EXPECT_NE(FindTriggerByName(m, "Fort"), -1);
    EXPECT_EQ(m.worldCount, 0);
}

TEST_F(MissionTest, ClearKeepsAuthorDescriptionTasksAndTables) {
    AddRaceTypes();
    Mission m(&types_);
    FillMission(m);
    m.Clear();
    EXPECT_EQ(std::tie(m.flags, m.locationCount, m.lawCount, m.flagByte), std::make_tuple(0, 0, 0, 0));
    EXPECT_TRUE(m.name.IsEmpty());
    // Clearing restores the default name in place of "Ivan", but the player's first word on the
    // next line keeps its 77, so players are not reset as a whole.
    EXPECT_EQ(m.players[3].name.view(), "Player4");
    EXPECT_EQ(m.players[3].firstInt, 77);
    EXPECT_EQ(m.author.name.view(), "A. Author");
    EXPECT_EQ(m.tasks.view(), "1. Hold");
    // The table states survive too: a building that was forbidden stays forbidden in the cleared
    // mission.
    EXPECT_EQ(m.karvonBuildings.entries[0].state, kTableStateForbidden);
}

}  // namespace
