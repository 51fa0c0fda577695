/*
 * Checks the tables that list object types for one side and kind: how Fill picks and orders them,
 * how their states are stored, and how the states take effect at the start. Tests add types to a
 * shared list, fill tables from it, and then write, read or apply them. Entries refer to types by
 * index in memory but by name in the file, which is why a stored table can outlive a change of the
 * database. Hooks, configuration and the error sink are global, so the fixture resets them around
 * each test.
 */
#include "data/race_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "data/game_config.h"
#include "data/simulation_hooks.h"
#include "engine/base/error_sink.h"

namespace {

std::vector<std::string> g_lines;
void Collect(const char* line) { g_lines.emplace_back(line); }

class RaceTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        kl::SetErrorLineSink(Collect);
        kl::ResetSimulationHooks();
        GAME_CONFIG = GAME_CONFIG_VALUES();
        // Add returns references into this vector, and tests keep them while adding more types.
        // Growing past the reserved room would move the elements and leave those references
        // dangling.
        list_.types.reserve(kRoom);
    }
    void TearDown() override {
        kl::SetErrorLineSink(nullptr);
        // A test may install a hook that captures its own local variables, so the hook must not
        // outlive the test.
        kl::ResetSimulationHooks();
        GAME_CONFIG = GAME_CONFIG_VALUES();
    }

    static constexpr size_t kRoom = 200;
    // A type whose list-order value (its cost total) is `value`.
    OBJECT_TYPE& Add(const char* name, int side, int kind, int value) {
        EXPECT_LT(list_.types.size(), kRoom);
        OBJECT_TYPE& t = list_.types.emplace_back();
        // The list carries its count apart from the vector, so both are kept in step here.
        list_.typeCount = static_cast<int32_t>(list_.types.size());
        t.name = String(name);
        t.side = static_cast<uint8_t>(side);
        t.kind = static_cast<uint8_t>(kind);
        t.costWood = static_cast<uint16_t>(value);
        return t;
    }
    static std::vector<int> Listed(const EditData& table) {
        std::vector<int> out;
        for (int i = 0; i < table.count; ++i) out.push_back(table.entries[i].typeIndex);
        return out;
    }

    OBJECT_TYPE_LIST list_;
};

TEST_F(RaceTableTest, ConstructedEmpty) {
    Karvon_Builders table;
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(table.selected, 0);
    for (const OBJECT_TABLE_ENTRY& e : table.entries) {
        EXPECT_EQ(std::tie(e.picture, e.word1, e.typeIndex, e.state), std::make_tuple(-1, -1, -1, 0));
    }
    EXPECT_FALSE(table.CanPlace());
}

TEST_F(RaceTableTest, FillsBySideAndKindSmallestValueFirst) {
    Add("b30", 2, 4, 30).productionPicture = 7;
    Add("b10", 2, 4, 10).selectPicture = 8;  // no production picture: the selection picture
    Add("unit", 2, 3, 5);
    Add("b20", 2, 4, 20);
    Add("free", 2, 4, 0);  // value 0: not listed
    Add("rovivadi", 1, 4, 1);
    Add("b20too", 2, 4, 20);  // equal values keep database order
    Karvon_Builders table;
    table.Fill(list_);
    // Karvon_Builders takes side 2 and kind 4. Their values are 10 at index 1, 20 at 3 and 6, and
    // 30 at 0, which gives this order.
    EXPECT_EQ(Listed(table), (std::vector<int>{1, 3, 6, 0}));
    EXPECT_EQ(table.entries[0].picture, 8);
    EXPECT_EQ(table.entries[3].picture, 7);
    EXPECT_EQ(std::tie(table.entries[0].word1, table.entries[0].word2, table.entries[0].state),
              std::make_tuple(-1, 0, 0));

    const struct {
        std::unique_ptr<EditLiveObject> table;
        std::vector<int> listed;
    } tables[] = {{std::make_unique<Karvon_Units>(), {2}},
                  {std::make_unique<Karvon_Researches>(), {}},
                  {std::make_unique<Rovivadi_Builders>(), {5}}};
    for (const auto& t : tables) {
        t.table->Fill(list_);
        EXPECT_EQ(Listed(*t.table), t.listed);
    }
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(RaceTableTest, FillAppendsAndDropsWhatDoesNotFit) {
    // The values rise with the index, so list order equals database order and the three largest
    // are the ones dropped.
    for (int i = 0; i < kObjectTableCapacity + 3; ++i) Add("r", 1, 1, 1 + i);
    Rovivadi_Researches table;
    table.Fill(list_);
    EXPECT_EQ(table.count, kObjectTableCapacity);
    EXPECT_EQ(table.entries[kObjectTableCapacity - 1].typeIndex, kObjectTableCapacity - 1);
    // One line for the whole fill, although three types were dropped.
    EXPECT_EQ(g_lines.size(), 1u);
    table.Fill(list_);  // not emptied first: full already
    EXPECT_EQ(table.count, kObjectTableCapacity);
    EXPECT_EQ(table.entries[0].typeIndex, 0);
    EXPECT_EQ(g_lines.size(), 2u);
}

TEST_F(RaceTableTest, NothingWithoutGameCommands) {
    Add("b", 2, 4, 10);
    GAME_CONFIG.gameCommands = false;
    Karvon_Builders table;
    table.Fill(list_);
    EXPECT_EQ(table.count, 0);
}

TEST_F(RaceTableTest, FileFormKeepsStatesOfKnownTypes) {
    Add("a", 2, 3, 10);
    Add("b", 2, 3, 20);
    Add("c", 2, 3, 30);
    Karvon_Units table;
    table.Fill(list_);
    table.entries[0].state = kTableStateForbidden;
    table.entries[2].state = kTableStateGiven;
    kl::ByteWriter out;
    WriteObjectTable(out, table, list_);
    // A 4-byte count, then for each entry a 2-byte name length, the one-letter name and 8 more
    // bytes: 4 + 3 * 11 = 37.
    EXPECT_EQ(out.size(), 4u + 3 * (2 + 1 + 8));

    Karvon_Units copy;
    copy.Fill(list_);
    kl::ByteReader in(out.bytes());
    ASSERT_TRUE(ReadObjectTable(in, copy, list_));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(copy.entries[i].state, table.entries[i].state) << i;

    // The database changed since: "a" moved, "b" is gone, a new type came.
    OBJECT_TYPE_LIST changed;
    changed.types.reserve(3);
    for (const char* name : {"new", "c", "a"}) {
        OBJECT_TYPE& t = changed.types.emplace_back();
        t.name = String(name);
        t.side = 2;
        t.kind = 3;
        t.costWood = 10;
    }
    changed.typeCount = 3;
    Karvon_Units later;
    later.Fill(changed);
    kl::ByteReader again(out.bytes());
    ASSERT_TRUE(ReadObjectTable(again, later, changed));
    EXPECT_EQ(Listed(later), (std::vector<int>{0, 1, 2}));
    // "new" has no stored entry and keeps its normal state. "c" and "a" get theirs back by name at
    // their new indexes, and the stored entry of "b" is passed over without failing the read.
    EXPECT_EQ(later.entries[0].state, kTableStateNormal);
    EXPECT_EQ(later.entries[1].state, kTableStateGiven);
    EXPECT_EQ(later.entries[2].state, kTableStateForbidden);
}

TEST_F(RaceTableTest, CutOrHostileTablesAreRefused) {
    Add("a", 2, 3, 10);
    Karvon_Units table;
    table.Fill(list_);
    kl::ByteWriter out;
    WriteObjectTable(out, table, list_);
    const std::vector<uint8_t>& whole = out.bytes();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
        kl::ByteReader in(part.data(), part.size());
        EXPECT_FALSE(ReadObjectTable(in, table, list_)) << cut;
    }
    // The last table has 4 + 2 + 8 bytes, enough for one entry with an empty name, so it is the
    // name length itself that must be refused.
    const std::vector<std::vector<uint8_t>> hostile = {
        {0xFF, 0xFF, 0xFF, 0xFF},                  // a negative count
        {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0},  // more entries than bytes
        {1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0},  // a negative name length
    };
    for (const std::vector<uint8_t>& bytes : hostile) {
        kl::ByteReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(ReadObjectTable(in, table, list_));
    }
    // The failed reads all went into this table, and it is still as Fill left it.
    EXPECT_EQ(table.entries[0].state, kTableStateNormal);
    EXPECT_EQ(table.count, 1);
}

TEST_F(RaceTableTest, StatesForbidOrGiveAtTheStart) {
    OBJECT_TYPE& site = Add("site", 2, 4, 10);
    Add("hall", 2, 4, 0);
    // "hall" has value 0 and is in no table. It can be forbidden only through "site", which
    // becomes it.
    site.becomesType = 1;
    Add("soldier", 2, 3, 10);
    Add("lore", 2, 1, 10);
    Add("spy", 2, 3, 20);
    std::vector<std::array<int, 5>> made;
    kl::GetSimulationHooks().createObject = [&](int column, int row, int type, int player, int map) {
        made.push_back({column, row, type, player, map});
        return true;
    };
    Karvon_Builders buildings;
    Karvon_Units units;
    Karvon_Researches researches;
    for (EditLiveObject* t : std::initializer_list<EditLiveObject*>{&buildings, &units, &researches}) t->Fill(list_);
    buildings.entries[0].state = kTableStateForbidden;
    units.entries[0].state = kTableStateForbidden;
    units.entries[1].state = 7;  // any other state gives
    researches.entries[0].state = kTableStateGiven;
    for (const EditData* t : std::initializer_list<const EditData*>{&buildings, &units, &researches})
        ApplyObjectTableStates(*t, list_);

    // Indexes follow the order of the Add calls: site, hall, soldier, lore, spy. Forbidding "site"
    // reaches "hall" too, while the given types stay allowed.
    const int forbidden[] = {1, 1, 1, 0, 0};
    for (int i = 0; i < 5; ++i)
        for (int p = 0; p < kPlayerCopies; ++p) EXPECT_EQ(list_.types[i].forbidden[p], forbidden[i]) << i << " " << p;
    // Two given types for eight players make 16 calls. Tables are applied in the order above, so
    // the unit "spy", index 4, comes before the research "lore", index 3.
    ASSERT_EQ(made.size(), 16u);
    for (int p = 0; p < kPlayerCopies; ++p) {
        EXPECT_EQ(made[p], (std::array<int, 5>{0, 0, 4, p, 0}));
        EXPECT_EQ(made[8 + p], (std::array<int, 5>{0, 0, 3, p, 0}));
    }
}

}  // namespace
