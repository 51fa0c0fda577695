/*
 * Checks the reader of .que files by building files in memory, writing them to a temporary folder,
 * loading them from there and inspecting the resulting type list and the error lines. The plain
 * fixture runs without a sprite manager, so picture names stay unresolved; the derived fixture
 * adds two small archives whose sprite numbers the tests rely on. Error lines go through a
 * process-wide sink into one shared vector, so it has to be cleared before a test counts its own
 * lines. Small helper functions make minimal records, and the tests change just the part under
 * test. The record round trip stands apart: it reads and writes byte buffers without files or a
 * type list.
 */
#include "data/object_type_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "data/ellipse_cache.h"
#include "data/game_tables.h"
#include "data/object_type_link.h"
#include "data/rate_patterns.h"
#include "data/que_writer.h"
#include "data/sound_samples.h"
#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/sprite/gia_writer.h"
#include "engine/sprite/sprite_manager.h"
#include "tests/engine/sprite/sprite_archive_fixture.h"
#include "tests/harness/test_folder.h"

namespace {

// Global because the sink is a plain function, which has no fixture object to write to.
std::vector<std::string> g_lines;
void CollectLine(const char* line) { g_lines.emplace_back(line); }

class QueTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        kl::SetErrorLineSink(CollectLine);
    }
    // Without the reset, lines from later tests outside this fixture would still end up in
    // g_lines.
    void TearDown() override { kl::SetErrorLineSink(nullptr); }

    // Writes the bytes under the test folder and returns the full path. The name is appended
    // without a separator, so Path() must already end in one. A failed write is recorded as a test
    // failure, but the path is still returned.
    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = folder_.Path() + name;
        EXPECT_TRUE(kl::WriteFileReplacing(path, bytes.data(), bytes.size()));
        return path;
    }
    // Loads the one file into a fresh list with room for `room` types.
    bool Load(const std::vector<uint8_t>& bytes, int room = 8) {
        // Allocating anew drops the types of an earlier call, so a test can call Load repeatedly.
        // The default room of 8 matters: the bad-input test relies on nine types not fitting.
        AllocateObjectTypes(list_, room);
        return LoadQueFile(list_, Put("t.que", bytes).c_str(), QUE_LOAD_OPTIONS());
    }

    kl::TestFolder folder_{"que"};
    OBJECT_TYPE_LIST list_;
};

// Makes a type record with no optional rows set. The reader's defaults depend on the kind, as the
// 4 and 1 in the edge-case test show, so a test that checks defaults has to choose it
// deliberately.
QUE_TYPE_RECORD Named(const char* name, int kind = 3) {
    QUE_TYPE_RECORD r;
    r.name = name;
    r.kind = kind;
    r.side = 1;
    return r;
}

// The plain second record acts as a probe: if the reader takes too many or too few bytes for the
// first one, "next" no longer comes out right.
std::vector<uint8_t> TwoTypes(const QUE_TYPE_RECORD& first) {
    kl::QueWriter w;
    w.AddType(first);
    w.AddType(Named("next"));
    return w.Bytes();
}

struct RowCase {
    int row;
    int32_t value;
    // Must itself set the row named in the case, because the loop then skips Set(row, value) and
    // uses the two numbers just for the trace and the coverage check.
    std::function<void(QUE_TYPE_RECORD&)> setup;  // instead of the value when set
    std::function<bool(const OBJECT_TYPE&)> check;
};

// A row is present in a record only when its flag is set, so a wrong width for one row shifts
// everything after it. Each case therefore sets one row, or a row with what it depends on, and
// checks both the field and the following record.
TEST_F(QueTest, EveryOptionalRowSetsItsFieldAndKeepsTheNextRecordAligned) {
    // Many rows are changed on the way in. Row 1 turns 3 into 8 but 2 into 5; row 3 raises 0 to 1;
    // rows 5 and 12 cap at 100; row 25 halves 9 to 4. Row 32 keeps 16 bits, so 70000 becomes 4464,
    // while rows 37, 41 and 44 keep the low byte, so 0x1234 becomes 0x34. Costs also feed the
    // scores: a stone cost of 2 gives 4 and 6. Row 40 with 18 stores 0 and empties the text of row
    // 27, while 17 is kept.
    const std::vector<RowCase> cases = {
        {1, 3, {}, [](auto& t) { return t.moveClass == 8; }},
        {1, 2, {}, [](auto& t) { return t.moveClass == 5; }},
        {2, 7, {}, [](auto& t) { return t.radius.base == 7; }},
        {3, 0, {}, [](auto& t) { return t.maxLife.base == 1; }},
        {3, 300, {}, [](auto& t) { return t.maxLife.base == 300; }},
        {4, 9, {}, [](auto& t) { return t.attackPower.base == 9; }},
        {5, 250, {}, [](auto& t) { return t.protection.base == 100; }},
        {6, 5, {}, [](auto& t) { return t.optA5.base == 5; }},
        {7, 40, {}, [](auto& t) { return t.speed.base == 40 && t.ratePattern == GetRatePattern(40); }},
        {8, 600, {}, [](auto& t) { return t.maxInvisibility.base == 600; }},
        {9, -3, {}, [](auto& t) { return t.optA29 == -3; }},
        {10, 4, {}, [](auto& t) { return t.optA30 == 4; }},
        {11, 6, {}, [](auto& t) { return t.maxMagic.base == 6 && t.hasMagic == 1; }},
        {12, 120, {}, [](auto& t) { return t.optA9.base == 100; }},
        {13, 2, {}, [](auto& t) { return t.optA10.base == 2; }},
        {14, 3, {}, [](auto& t) { return t.optA11.base == 3; }},
        {15, 4, {}, [](auto& t) { return t.optA12 == 4; }},
        {16, 5, {}, [](auto& t) { return t.optA13 == 5; }},
        {17, -6, {}, [](auto& t) { return t.optA14 == -6; }},
        {18, 7, {}, [](auto& t) { return t.optA15 == 7; }},
        {19, 11, {}, [](auto& t) { return t.createScore == 11; }},
        {20, 12, {}, [](auto& t) { return t.destroyScore == 12; }},
        {21, 0, [](auto& r) { r.SetText(21, "a\\pic"); }, [](auto& t) { return t.selectPicture == -1; }},
        {22, 0, [](auto& r) { r.SetText(22, "pic"); }, [](auto& t) { return t.productionPicture == -1; }},
        {23, 8, {}, [](auto& t) { return t.optA20 == 8; }},
        {24, 9, {}, [](auto& t) { return t.optA21 == 9; }},
        {25, 9, {}, [](auto& t) { return t.productionTime == 4; }},
        {26, 10, {}, [](auto& t) { return t.optA23 == 10; }},
        {27, 0, [](auto& r) { r.SetText(27, "maker"); }, [](auto& t) { return t.textA24 == String("maker"); }},
        {28, 0, [](auto& r) { r.SetText(28, "frame"); }, [](auto& t) { return t.firstProductionFrame == 10; }},
        {29, 0, [](auto& r) { r.SetText(29, "label"); }, [](auto& t) { return !t.labelA26; }},
        {30, 0, [](auto& r) { r.SetText(30, "label"); }, [](auto& t) { return !t.labelA27; }},
        {31, -1, {}, [](auto& t) { return t.optB0 == 0xFFFFFFFFu; }},
        {32, 70000, {}, [](auto& t) { return t.costWood == 70000 - 65536; }},
        {33, 2, {}, [](auto& t) { return t.costStone == 2 && t.createScore == 4 && t.destroyScore == 6; }},
        {34, 3, {}, [](auto& t) { return t.costMineral1 == 3; }},
        {35, 4, {}, [](auto& t) { return t.costMineral2 == 4 && t.createScore == 16; }},
        {36, 500, {}, [](auto& t) { return t.optB5.base == 500; }},
        {37, 0x1234, {}, [](auto& t) { return t.optB6.base == 0x34; }},
        {38, 3, {}, [](auto& t) { return t.constructionFrames == 3; }},
        {39, 0, [](auto& r) { r.SetText(39, "req"); }, [](auto& t) { return t.textB8 == String("req"); }},
        {40, 18, [](auto& r) { r.Set(40, 18); r.SetText(27, "x"); },
         [](auto& t) { return t.optB9 == 0 && t.textA24.IsEmpty(); }},
        {40, 17, {}, [](auto& t) { return t.optB9 == 17; }},
        {41, 0x201, {}, [](auto& t) { return t.aiPriority == 1; }},
        {42, 0, [](auto& r) { r.SetText(42, "l"); }, [](auto& t) { return !t.labelB11; }},
        {43, 0, {}, [](auto& t) { return t.ellipseSize == 0 && t.ellipseIndex == 0; }},
        {43, 10, {}, [](auto& t) { return t.ellipseSize == 10 && t.ellipseIndex == GetEllipseIndex(5, 10); }},
        {44, 0x305, {}, [](auto& t) { return t.optB13 == 5; }},
        {45, 0, [](auto& r) { r.Set(45, 0); r.unitNames = {"u1", "u2"}; },
         [](auto& t) { return t.unitNames.Count() == 2 && t.unitNames.names[1] == String("u2"); }},
        {46, 0, {}, [](auto& t) { return t.optB19 == 32767; }},
        {46, 5, {}, [](auto& t) { return t.optB19 == 5; }},
        {47, 0, [](auto& r) { r.SetText(47, "b20"); }, [](auto& t) { return t.textB20 == String("b20"); }},
        {48, 0, [](auto& r) { r.SetText(48, "b21"); }, [](auto& t) { return t.textB21 == String("b21"); }},
        {49, -9, {}, [](auto& t) { return t.optB22 == -9; }},
        {50, 1 << 5, {}, [](auto& t) { return t.flags3 == (1u << 5) && t.markC5 == 1; }},
        {51, 0,
         [](auto& r) {
             r.Set(51, 0);
             // Bit 3 of this flag word goes with sound list 3; list 0 has no bit here and must
             // stay empty.
             r.flags[2] |= 1u << 3;
             // The count says 12 but ten names are stored. The loaded list has to end at ten, with
             // "9" as its last name, and the next record must still line up.
             r.soundCounts[3] = 12;
             for (int i = 0; i < 10; ++i) r.soundNames[3].push_back(String(std::to_string(i)));
         },
         [](auto& t) { return t.soundLists[0].Count() == 0 && t.soundLists[3].Count() == 10 &&
                              t.soundLists[3].names[9] == String("9"); }},
        {52, 7, {}, [](auto& t) { return t.optC6.base == 7; }},
        {53, 0, [](auto& r) { r.SetText(53, "c7"); }, [](auto& t) { return t.textC7 == String("c7"); }},
        {54, 0, [](auto& r) { r.SetText(54, "c8"); }, [](auto& t) { return t.textC8 == String("c8"); }},
        {55, 6, {}, [](auto& t) { return t.optC9 == 6; }},
        {56, 7, {}, [](auto& t) { return t.optC13 == 7; }},
        {57, 0x1FF, {}, [](auto& t) { return t.optC14a == 0xFF && t.optC14b == 0xFF; }},
        {58, 0, [](auto& r) { r.SetText(58, "p"); }, [](auto& t) { return t.optC15Picture == 0; }},
        {59, 33, {}, [](auto& t) { return t.optC14a == 10 && t.optC14b == 33; }},
        {60, 44, {}, [](auto& t) { return t.optC17a == 44 && t.optC17b == 44; }},
        {61, 45, {}, [](auto& t) { return t.optC17a == 10 && t.optC17b == 45; }},
        {62, 46, {}, [](auto& t) { return t.optC19a == 46 && t.optC19b == 46; }},
        {63, 47, {}, [](auto& t) { return t.optC19a == 150 && t.optC19b == 47; }},
        {64, -48, {}, [](auto& t) { return t.optC21 == -48; }},
        {65, 49, {}, [](auto& t) { return t.optC22 == 49; }},
        {66, 0,
         [](auto& r) {
             r.Set(66, 0);
             TYPE_SUB_RECORD s;
             s.name = "g";
             s.values[2] = 5;
             s.values[3] = 6;
             // The same name twice in one group gives a single member. Level 1 of the group
             // becomes levels[1], with values[2] and values[3] as its first two numbers, and level
             // 0 stays zero.
             r.groups[0][1] = {s, s};
         },
         [](auto& t) { return t.groupMembers.size() == 1 && t.groupMembers[0].levels[1][0] == 5 &&
                              t.groupMembers[0].levels[1][1] == 6 && t.groupMembers[0].levels[0][0] == 0; }},
        {67, 0,
         [](auto& r) {
             r.Set(67, 0);
             TYPE_SUB_RECORD a, b;
             a.name = "a";
             a.levelByte1 = 3;
             a.values[5] = 9;
             b.name = "b";
             // Two different names give two effects. The first index chooses effects instead of
             // members, the second the level, and values[5] arrives as values[3], two places
             // lower.
             r.groups[1][2] = {a, b};
         },
         [](auto& t) { return t.groupEffects.size() == 2 && t.groupEffects[0].levels[2].byte1 == 3 &&
                              t.groupEffects[0].levels[2].values[3] == 9; }},
        {67, 0,
         [](auto& r) {
             r.Set(67, 0);
             TYPE_SUB_RECORD a;
             a.name = "only";
             // A group with a single entry produces no effect at all, yet its bytes must still be
             // consumed.
             r.groups[1][0] = {a};
         },
         [](auto& t) { return t.groupEffects.empty(); }},
        {68, 1, {}, [](auto& t) { return t.optC25 == 1; }},
        {69, 2, {}, [](auto& t) { return t.optC26 == 2; }},
        {70, 2, {}, [](auto& t) { return t.projectileTargets == 3; }},
        {71, 0x107, {}, [](auto& t) { return t.optC27.base == 7 && t.optC27.player[7] == 7; }},
        {72, 1 << 6, {}, [](auto& t) { return t.flags4 == (1u << 6); }},
        {73, 0, {}, [](auto& t) { return t.optD3 == 255; }},
        {73, 4, {}, [](auto& t) { return t.optD3 == 4; }},
        {74, -4, {}, [](auto& t) { return t.optD4 == -4; }},
        {75, 77, {}, [](auto&) { return true; }},
        {76, 5, {}, [](auto& t) { return t.optC29 == 5; }},
        {77, -7, {}, [](auto& t) { return t.optD2 == -7; }},
        {78, 8, {}, [](auto& t) { return t.optD0 == 8; }},
        {79, 9, {}, [](auto& t) { return t.optD1 == 9; }},
        {80, 10, {}, [](auto& t) { return t.optD5 == 10; }},
    };
    // Rows are numbered from 1, so slot 0 stays unused and the size is one more than the row
    // count.
    std::vector<bool> covered(kQueRowCount + 1);
    for (const RowCase& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " value " + std::to_string(c.value));
        QUE_TYPE_RECORD r = Named("first");
        if (c.setup) c.setup(r); else r.Set(c.row, c.value);
        // The assertions on the load and the count come before the list is indexed, so a failed
        // load ends the test instead of reading missing types.
        ASSERT_TRUE(Load(TwoTypes(r)));
        ASSERT_EQ(list_.typeCount, 2);
        EXPECT_TRUE(c.check(list_.types[0]));
        EXPECT_EQ(list_.types[1].name, String("next"));
        // A record without row 3 gets a maximum life of 1, so any other number here means bytes of
        // the first record leaked into the second.
        EXPECT_EQ(list_.types[1].maxLife.base, 1);
        covered[static_cast<size_t>(c.row)] = true;
    }
    // Makes a newly added row fail the test until it has a case in the table.
    for (int row = 1; row <= kQueRowCount; ++row) EXPECT_TRUE(covered[static_cast<size_t>(row)]) << row;
}

TEST_F(QueTest, EdgeCasesOfTheTypeRecords) {
    // An empty file adds nothing.
    ASSERT_TRUE(Load(kl::QueWriter().Bytes()));
    EXPECT_EQ(list_.typeCount, 0);
    EXPECT_TRUE(g_lines.empty());

    // A building without protection and with no attack gets 50; a research without optC6 0.
    kl::QueWriter w;
    w.AddType(Named("hall", 4));
    w.AddType(Named("study", 1));
    ASSERT_TRUE(Load(w.Bytes()));
    EXPECT_EQ(list_.types[0].protection.base, 50);
    EXPECT_EQ(list_.types[1].optC6.base, 0);
    // The per-player values of the hall stay at 100; the zero above applies to the kind 1 type.
    EXPECT_EQ(list_.types[0].optC6.player[3], 100);

    // Two files with the same name: both types, the line names the second.
    AllocateObjectTypes(list_, 4);
    g_lines.clear();
    kl::QueWriter a;
    a.AddType(Named("twin", 0));
    // LoadQueFile is called directly because Load would allocate a fresh list and the first twin
    // would be gone. The duplicate is reported but is no failure: the second call still returns
    // true and adds its type.
    EXPECT_TRUE(LoadQueFile(list_, Put("a.que", a.Bytes()).c_str(), {}));
    EXPECT_TRUE(LoadQueFile(list_, Put("b.que", a.Bytes()).c_str(), {}));
    EXPECT_EQ(list_.typeCount, 2);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], std::string("Дублирование объекта - twin"_cp));

}

// Each optional value is ten times its bit number, so a word in the pool shows which bit it came
// from: 30 is bit 3, 80 is bit 8.
QUE_FRAME Frame(uint32_t flags, int32_t value) {
    QUE_FRAME f;
    f.frameFlags = flags;
    f.value = value;
    for (int b = 2; b <= 9; ++b) f.bitValues[b] = 10 * b;
    return f;
}

// Makes an extension record for an action of the given type. The list name has a folder in front
// so that a test can see it being stripped to "list".
QUE_EXTENSION_RECORD Extension(const char* set, const char* type, int action, const char* animation) {
    QUE_EXTENSION_RECORD e;
    e.setName = set;
    e.typeName = type;
    e.listName = "dir\\list";
    e.actionNumber = action;
    // Finds the animation number by name, so the tests don't depend on the order of the table.
    // With no match the record keeps its default animation.
    for (int i = 0; i < kActionNameCount; ++i)
        if (ActionNames[i] == String(animation)) e.animation = i;
    return e;
}

TEST_F(QueTest, SequencesAreLaidIntoThePoolWordByWord) {
    QUE_SEQUENCE s;
    // The bits decide which parts of the sequence are stored: bit 7 the picture, bit 3 the frames,
    // bit 5 the spawn records and bit 10 the single extra frame.
    s.flags = (1u << 7) | (1u << 9) | 1u | (1u << 3) | (1u << 5) | (1u << 10);
    s.picture.path = "no\\such";
    s.sound = "snd";
    s.pair[0] = 5;
    s.pair[1] = 6;
    s.frames = {Frame(1u | 4u | 8u, 1)};
    s.spawns = {Frame(0x3FFu | (1u << 11), 2)};
    s.spawns[0].text = "shot";
    // 0x3D has bits 0, 2, 3, 4 and 5. They are laid out in the pool as 30, 40, 3, 20, 50, so the
    // order there isn't the order of the bits.
    s.frame10 = Frame(0x3Du, 3);
    QUE_EXTENSION_RECORD e = Extension("atk1", "unit", 4, "Воздействие"_cp);
    e.sequences = {s};
    e.hasNext = 1;
    // The follow-up action equals the record's own number 4, which the reader turns into
    // kSameActionNext rather than a plain 4.
    e.next = 4;
    kl::QueWriter w;
    w.AddType(Named("unit"));
    w.AddExtension(e);
    // It has the same set name apart from the digit, so it belongs to the same tag as the strike
    // and supplies its preparation phase. It has no sequences and adds nothing to the pool.
    w.AddExtension(Extension("atk2", "unit", 4, "Подготовка"_cp));
    ASSERT_TRUE(Load(w.Bytes()));
    const OBJECT_TYPE& t = list_.types[0];
    // The digit at the end of "atk1" selects set 1; the letters before it become the tag "atk".
    ASSERT_TRUE(t.actionSets[1]);
    const ACTION_ANIMATION& anim = (*t.actionSets[1])[4].animations[0];
    EXPECT_EQ(anim.next, kSameActionNext);
    EXPECT_EQ(anim.name, String("list"));
    // The first five words are the flags, the picture, the sound and the pair. No sprite is found
    // for the picture, so its word is -1 and bit 7 is cleared in the stored flags. The lists of
    // frames and spawn records begin with their count; the bit-10 frame has none.
    const std::vector<int16_t> expected = {
        static_cast<int16_t>(s.flags & ~0x80u), -1, -1, 5, 6,
        1, 1, 30, 20,                                        // one frame: value, bit 3, bit 2
        1, 2, 60, 70, 0, 2, 80, 90, 30, 50,                  // one spawn record
        30, 40, 3, 20, 50};                                  // the bit-10 frame record
    // Taking everything up to the end of the pool also proves that nothing is written behind the
    // one sequence.
    const std::vector<int16_t> pool(list_.picturePool.begin() + anim.sequences, list_.picturePool.end());
    EXPECT_EQ(pool, expected);
    // The last result is 4 (the bit-10 frame's value + 1): effect record 4 (repair).
    ASSERT_TRUE(t.effects[3]);
    EXPECT_EQ(t.effects[3]->paramB, 2);
    EXPECT_EQ(t.effects[3]->commandCode, 7);
    EXPECT_EQ(t.effects[3]->counts[0], 1);
    EXPECT_EQ(t.effects[3]->entries[0].weaponType, 0);
    EXPECT_EQ(t.effects[3]->entries[0].phases[0], 4);  // the preparation of tag "atk"
    EXPECT_EQ(t.effects[3]->entries[0].tag, String("atk"));
    ASSERT_EQ(list_.spawnRecords.size(), 1u);
    EXPECT_EQ(list_.spawnRecords[0].spawnName, String("shot"));
    EXPECT_EQ(list_.spawnRecords[0].effectKind, 3);
    // Counting from 0, word 13 is the 0 after 60 and 70 in the expected list. The record remembers
    // that place in the pool.
    EXPECT_EQ(list_.spawnRecords[0].poolWord, anim.sequences + 13);
    ASSERT_EQ(list_.sequenceSounds.size(), 1u);
    // Word 2 is the sound, still -1 after loading; the stored position tells where the sound's
    // number belongs.
    EXPECT_EQ(list_.sequenceSounds[0].poolWord, anim.sequences + 2);
}

TEST_F(QueTest, ExtensionEdgeCases) {
    // With no flag bits set this is the smallest sequence, yet it is enough for an action to take
    // its slot.
    QUE_SEQUENCE plain;
    kl::QueWriter w;
    w.AddType(Named("unit"));
    QUE_EXTENSION_RECORD move = Extension("mv7", "unit", 3, "Движение"_cp);
    move.sequences = {plain};
    w.AddExtension(move);
    w.AddExtension(move);  // the same action twice: two animations
    w.AddExtension(Extension("x0", "unit", 5, "Смерть"_cp));  // no sequences: no slot
    QUE_EXTENSION_RECORD land = Extension("x0", "unit", 6, "Высадка"_cp);
    land.sequences = {plain};
    QUE_EXTENSION_RECORD pill = Extension("x0", "unit", 7, "Высадка (дот)"_cp);
    pill.sequences = {plain};
    w.AddExtension(land);
    w.AddExtension(pill);
    ASSERT_TRUE(Load(w.Bytes()));
    const OBJECT_TYPE& t = list_.types[0];
    ASSERT_TRUE(t.actionSets[0]);
    // "mv7" lands in set 0, unlike "atk1", which lands in set 1. The repeated record is appended
    // beside the first and doesn't replace it.
    EXPECT_EQ((*t.actionSets[0])[3].Count(), 2);
    EXPECT_EQ(t.actionSlots[kSlotMove], 3);
    EXPECT_EQ(t.actionSlots[kSlotDeath], -1);
    // Both landing variants share one slot. Here the pillbox action 7, which is read second, holds
    // it instead of action 6.
    EXPECT_EQ(t.actionSlots[kSlotLanding], 7);
    EXPECT_EQ((*t.actionSets[0])[3].animations[0].next, kNoNext);
}

// Rows 1 and 70 and the strike's frame value all have a number added after reading. With the
// largest 32-bit value the sums must wrap around, and the type has to survive even though its
// extension is rejected.
TEST_F(QueTest, LargestFileValuesWrapWhereTheReaderAddsToThem) {
    QUE_TYPE_RECORD huge = Named("huge", 2);
    huge.Set(1, INT32_MAX);
    huge.Set(70, INT32_MAX);
    QUE_SEQUENCE strike;
    strike.flags = 1u << 3;
    strike.frames = {Frame(1, INT32_MAX)};
    QUE_EXTENSION_RECORD e = Extension("s0", "huge", 1, "Воздействие"_cp);
    e.sequences = {strike};
    kl::QueWriter h;
    h.AddType(huge);
    h.AddExtension(e);
    // The strike's kind wraps out of range: that record alone is dropped, with its line.
    EXPECT_FALSE(Load(h.Bytes()));
    EXPECT_EQ(g_lines.size(), 1u);
    ASSERT_EQ(list_.typeCount, 1);
    EXPECT_EQ(list_.types[0].moveClass, 4);  // 0x7FFFFFFF + 5 keeps its low byte
    // 0x7FFFFFFF + 1 is 0x80000000, whose low bits are all zero.
    EXPECT_EQ(list_.types[0].projectileTargets, 0);
}

TEST_F(QueTest, BadInputDropsRecordsWithOneLine) {
    kl::QueWriter good;
    good.AddType(Named("a", 0));
    good.AddType(Named("b", 0));
    const std::vector<uint8_t> whole = good.Bytes();
    // Makes a file that is nothing but its type count, lowest byte first. The cast to unsigned
    // comes before the shift so that -1 gives four 0xFF bytes.
    auto with_count = [](int32_t n) {
        std::vector<uint8_t> b(4);
        for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * i));
        return b;
    };
    // Puts an intact extension for action 2 behind the changed one for action 1. If the reader
    // drops just the bad record, list 2 still gets its animation; if it loses its place in the
    // file, the list stays empty.
    auto extension = [&](std::function<void(QUE_EXTENSION_RECORD&)> change) {
        kl::QueWriter w;
        w.AddType(Named("a", 0));
        QUE_EXTENSION_RECORD e = Extension("s0", "a", 1, "Ожидание"_cp);
        change(e);
        w.AddExtension(e);
        w.AddExtension(Extension("s0", "a", 2, "Ожидание"_cp));
        return w.Bytes();
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int types;
        // A value of -1 skips this check, which is needed where no type was loaded.
        int extensions_kept;  // animations in list 2 of set 0
    };
    // The missing five bytes fall into the second type, so "a" is complete and is kept.
    std::vector<uint8_t> cut(whole.begin(), whole.end() - 5);
    std::vector<uint8_t> names = with_count(1);
    {
        kl::ByteWriter b;
        // Written by hand: the type count, the name as a length byte and "n", two flag words and
        // two plain numbers. Bit 18 of the second word announces the unit names, so the next
        // number is read as their count, far more than the file has bytes for.
        b.I32(1);
        b.U8(1);
        b.U8('n');
        b.U32(0);
        b.U32(1u << 18);
        b.I32(0);
        b.I32(0);
        b.I32(100000);  // unit names that do not fit
        names = b.bytes();
    }
    // The first group of cases breaks types, the second extensions. A record with a bad value but
    // readable bytes costs only itself; a wrong length costs everything after it as well. A type
    // count that can't be right rejects the file before any type is added.
    const std::vector<Case> cases = {
        {"truncated type", cut, 1, -1},
        {"negative count", with_count(-1), 0, -1},
        {"huge count", with_count(0x7FFFFFFF), 0, -1},
        {"more types than counted", [&] {
             kl::QueWriter w;
             // Nine types against room for eight: none is added, not even the eight that would
             // fit.
             for (int i = 0; i < 9; ++i) w.AddType(Named(("t" + std::to_string(i)).c_str()));
             return w.Bytes();
         }(), 0, -1},
        {"name list too long", names, 0, -1},
        {"animation above 83", extension([](auto& e) { e.animation = 84; }), 1, 1},
        {"action number 32", extension([](auto& e) { e.actionNumber = 32; }), 1, 1},
        {"unknown type", extension([](auto& e) { e.typeName = "zz"; }), 1, 1},
        {"effect kind 23", extension([](auto& e) {
             // The helper is called here just to look up the animation number by its name.
             e.animation = Extension("s", "a", 0, "Воздействие"_cp).animation;
             QUE_SEQUENCE s;
             s.flags = 1u << 10;
             // One is added to the frame value, so 22 becomes effect kind 23, which is out of
             // range.
             s.frame10 = Frame(1u, 22);
             e.sequences = {s};
         }), 1, 1},
        {"cached group 250", extension([](auto& e) {
             QUE_SEQUENCE s;
             s.flags = 1u << 7;
             s.picture.group = 250;
             e.sequences = {s};
         }), 1, 1},
        {"truncated extension", [&] {
             std::vector<uint8_t> b = extension([](auto&) {});
             // The last three bytes belong to the intact extension for action 2, which is why none
             // is kept in list 2.
             b.resize(b.size() > 3 ? b.size() - 3 : 0);
             return b;
         }(), 1, 0},
        {"huge sequence count", [&] {
             std::vector<uint8_t> b = extension([](auto& e) { e.sequences.clear(); });
             // the sequence count of the first extension record
             kl::QueWriter head;
             head.AddType(Named("a", 0));
             // Position of the sequence count: after the head come the strings "s0", "a" and
             // "dir\list", each with a length byte in front, and 36 bytes of fixed fields. A
             // change to the record layout or to the strings in Extension has to be repeated here.
             const size_t at = head.Bytes().size() + (1 + 2) + (1 + 1) + (1 + 8) + 36;
             // Sets the highest byte of a count that was 0, which makes it 0x70000000.
             b[at + 3] = 0x70;
             return b;
         }(), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_lines.clear();
        EXPECT_FALSE(Load(c.bytes));
        EXPECT_EQ(list_.typeCount, c.types);
        EXPECT_EQ(g_lines.size(), 1u) << (g_lines.empty() ? "" : g_lines.back());
        if (c.extensions_kept >= 0) {
            // The set is null when no extension was accepted, and this counts as zero animations.
            const auto& set = list_.types[0].actionSets[0];
            EXPECT_EQ(set ? (*set)[2].Count() : 0, c.extensions_kept);
        }
    }
}

TEST_F(QueTest, FilesAreReadInNameOrderAndCounted) {
    kl::QueWriter b;
    b.AddType(Named("from b"));
    kl::QueWriter a;
    a.AddType(Named("from a"));
    a.AddType(Named("also a"));
    // b.que is created before a.que, so the order of creation can't pass for the order by name.
    Put("b.que", b.Bytes());
    Put("a.que", a.Bytes());
    // These bytes are the count 0x7FFFFFFF. Such a file counts as zero types, and loading it must
    // not disturb the types of the other two.
    Put("c.que", {0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_EQ(CountObjectTypes(folder_.Path().c_str()), 3);
    LoadObjectTypes(list_, folder_.Path().c_str(), {});
    ASSERT_EQ(list_.typeCount, 3);
    EXPECT_EQ(list_.types[0].name, String("from a"));
    EXPECT_EQ(list_.types[2].name, String("from b"));
}

TEST_F(QueTest, FilesBeyondTheThousandthAreLeftOutWithOneLine) {
    kl::QueWriter one;
    one.AddType(Named("t", 0));
    const std::vector<uint8_t> bytes = one.Bytes();
    // Runs one past the limit, so exactly one file is too many.
    for (int i = 0; i <= kMaxQueFiles; ++i) {
        char name[32];
        // The padding to four digits makes name order equal number order. Without it "f1000" would
        // sort before "f2", and a different file would be the one left out.
        std::snprintf(name, sizeof name, "f%04d.que", i);
        // Plain writes: a thousand synced replacements would be slow.
        std::FILE* f = std::fopen((folder_.Path() + name).c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::vector<int> progress;
    QUE_LOAD_OPTIONS options;
    options.progress = [&](int value) { progress.push_back(value); };
    LoadObjectTypes(list_, folder_.Path().c_str(), options);
    EXPECT_EQ(list_.typeCount, kMaxQueFiles);
    ASSERT_FALSE(g_lines.empty());
    // Only the first line is compared, because the files all define a type "t" and the duplicates
    // are reported too. It also shows that the surplus file is named before any type is loaded.
    EXPECT_NE(g_lines[0].find("f1000.que"), std::string::npos);
    // Progress is reported for every fifteenth file: 990 / 15 + 1 = 67.
    ASSERT_EQ(progress.size(), 67u);  // files 0, 15, ... 990
    EXPECT_EQ(progress[0], 15);
    EXPECT_EQ(progress[1], 20);
}

}  // namespace

namespace {

// Archive 0 "a.gia": "s0", "s1"; archive 1 "b.gia": "f0" .. "f11" (footprint 3 x 2), "btn",
// "pic".
class QuePictures : public QueTest {
protected:
    void SetUp() override {
        // The base part goes first so that the sink is already in place while the archives are
        // written and the manager starts.
        QueTest::SetUp();
        kl::test::NamedSprites({"s0", "s1"}).WriteFile(std::filesystem::path(folder_.Path()) / "a.gia");
        kl::GiaArchiveWriter b;
        for (int i = 0; i < 12; ++i) {
            kl::GIA_SPRITE_HEADER h;
            h.name = "f" + std::to_string(i);
            h.footprint_rows = 3;
            h.footprint_columns = 2;
            b.AddImage(h, kl::test::SolidImage(2, 2, 0));
        }
        for (const char* name : {"btn", "pic"}) {
            kl::GIA_SPRITE_HEADER h;
            h.name = name;
            b.AddImage(h, kl::test::SolidImage(2, 2, 0));
        }
        b.AddPalette({0, 1, 2});
        b.WriteFile(std::filesystem::path(folder_.Path()) / "b.gia");
        manager_ = kl::test::StartManager(folder_.Path(), folder_.Path(), false);
        // The tests use fixed sprite numbers that follow from the archive order: "s0" and "s1" are
        // 0 and 1, "f0" to "f11" are 2 to 13, "btn" is 14 and "pic" is 15. Adding an image shifts
        // them.
        ASSERT_EQ(manager_->GetSpriteCount(), 16);
        // Forgets lines from the start of the manager, so the tests count just those from loading.
        g_lines.clear();
    }
    void TearDown() override {
        // The manager goes before the sink is removed, the reverse of the order in SetUp.
        manager_.reset();
        QueTest::TearDown();
    }
    Sprite& At(int i) { return *manager_->GetSprite(i); }

    std::unique_ptr<SpriteManager> manager_;
};

TEST_F(QuePictures, ConstructionFramesGetTheFootprintAndAMissingFrameStampsNothing) {
    QUE_TYPE_RECORD hall = Named("hall", 4);
    // Two spellings of the same picture, one with a backslash and one with a slash; both must
    // resolve to the sprite behind the folder name.
    hall.SetText(21, "x\\pic");
    hall.SetText(22, "x/pic");
    hall.SetText(28, "Object\\f5");
    hall.Set(38, 2);
    QUE_TYPE_RECORD lost = Named("lost", 4);
    lost.SetText(21, "pic");
    lost.SetText(22, "pic");
    lost.SetText(28, "nope");
    // Three frames are requested from a first frame that doesn't exist, so no sprite may be
    // stamped for this type.
    lost.Set(38, 3);
    kl::QueWriter w;
    w.AddType(hall);
    w.AddType(lost);
    ASSERT_TRUE(Load(w.Bytes()));
    const OBJECT_TYPE& t = list_.types[0];
    EXPECT_EQ(t.selectPicture, 15);
    EXPECT_EQ(t.productionPicture, 15);
    EXPECT_EQ(t.firstProductionFrame, 2 + 5);
    // The footprint comes from the first frame's sprite header: its 3 rows become the width and
    // its 2 columns the height.
    EXPECT_EQ(t.footprintWidth, 3);
    EXPECT_EQ(t.footprintHeight, 2);
    for (int i = 2; i < 16; ++i) {
        // Construction frames run downwards from the first one: two frames starting at sprite 7
        // are 7 and 6.
        const bool stamped = i == 7 || i == 6;
        EXPECT_EQ((At(i).landscape_kind & 0x70) == 0x70, stamped) << i;
    }
    // The default of 10 stays in place. Sprites 10, 9 and 8 must nevertheless be unstamped, which
    // the loop above has verified.
    EXPECT_EQ(list_.types[1].firstProductionFrame, 10);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], std::string("Объект lost - Нет картинки первого кадра производства: nope"_cp));
}

TEST_F(QuePictures, StaleCachedSpriteNumbersAreCorrectedInTheFile) {
    QUE_SEQUENCE fresh, stale;
    fresh.flags = stale.flags = 1u << 7;
    fresh.picture.path = "dir\\pic";
    fresh.picture.group = 1;
    // Archive 1 begins at sprite 2, so offset 13 is sprite 15, "pic". The cached pair agrees with
    // the path and is left alone.
    fresh.picture.offset = 13;
    stale.picture.path = "dir\\s1";
    stale.picture.group = 1;  // s1 is sprite 1 of archive 0
    // The pair (1, 0) points to "f0" while the path says "s1". The path wins, both in memory and
    // in the file.
    stale.picture.offset = 0;
    QUE_EXTENSION_RECORD e = Extension("s0", "unit", 1, "Ожидание"_cp);
    e.sequences = {fresh, stale};
    e.commandPicture = "btn";
    e.value6 = 0x10005;
    QUE_EXTENSION_RECORD no_button = Extension("s0", "unit", 2, "Ожидание"_cp);
    // No sprite has this name, so the record adds no command and the list below has just one.
    no_button.commandPicture = "none";
    kl::QueWriter w;
    QUE_TYPE_RECORD unit = Named("unit", 0);
    w.AddType(unit);
    w.AddExtension(e);
    w.AddExtension(no_button);
    ASSERT_TRUE(Load(w.Bytes()));
    const OBJECT_TYPE& t = list_.types[0];
    const ACTION_ANIMATION& a = (*t.actionSets[0])[1].animations[0];
    EXPECT_EQ(list_.picturePool[static_cast<size_t>(a.sequences) + 1], 15);
    // Each of these sequences takes two words, the flags and the sprite number, so the second
    // sprite number is at offset 3.
    EXPECT_EQ(list_.picturePool[static_cast<size_t>(a.sequences) + 3], 1);
    EXPECT_EQ(t.actionSlots[kSlotIdle], 1);  // the second record has no sequences
    ASSERT_EQ(t.commands.size(), 1u);
    EXPECT_EQ(t.commands[0].picture, 14);
    EXPECT_EQ(t.commands[0].commandCode, 3);
    EXPECT_EQ(t.commands[0].queueFlag, 0);
    // Only the low part of 0x10005 is kept.
    EXPECT_EQ(t.commands[0].value6, 5);

    // The file now holds (0, 1) for s1; everything else is as written.
    std::vector<uint8_t> now;
    ASSERT_TRUE(kl::ReadWholeFile(folder_.Path() + "t.que", now));
    QUE_EXTENSION_RECORD fixed = e;
    fixed.sequences[1].picture.group = 0;
    fixed.sequences[1].picture.offset = 1;
    kl::QueWriter expected;
    expected.AddType(unit);
    expected.AddExtension(fixed);
    expected.AddExtension(no_button);
    // Comparing the whole file shows that the correction overwrites the two numbers in place and
    // changes neither its length nor any other byte.
    EXPECT_EQ(now, expected.Bytes());
}


TEST_F(QuePictures, ArchiveRemapFollowsTheArchivesByName) {
    std::vector<GIA_LIST_ENTRY> previous(3);
    previous[0].name = "b.gia";
    previous[1].name = "gone.gia";
    previous[2].name = "a.gia";
    // The result is indexed by the old archive number and gives the current one: "b.gia" moves
    // from 0 to 1 and "a.gia" from 2 to 0.
    const std::vector<int32_t> remap = BuildArchiveRemap(previous, *manager_);
    ASSERT_EQ(remap.size(), static_cast<size_t>(kSpriteGroupCount));
    EXPECT_EQ(remap[0], 1);
    EXPECT_EQ(remap[1], -1);
    EXPECT_EQ(remap[2], 0);
    // The table has its full size even for a short or empty list, and numbers without an old
    // archive map to -1.
    EXPECT_EQ(remap[3], -1);
    EXPECT_EQ(BuildArchiveRemap({}, *manager_)[0], -1);
}

TEST_F(QuePictures, SpawnTextNamingASpriteLinksTheSpriteToTheType) {
    QUE_EXTENSION_RECORD e = Extension("s0", "rock", 1, "Ожидание"_cp);
    e.animationKind = 3;
    e.kindText = "pic";  // no type has this name
    kl::QueWriter w;
    w.AddType(Named("rock", 0));
    w.AddExtension(e);
    ASSERT_TRUE(Load(w.Bytes()));
    const int pic = manager_->GetSpriteIndex("pic");
    ASSERT_GE(pic, 0);
    // Loading alone doesn't link the sprite, so the link checked further down must come from
    // LinkObjectTypes.
    EXPECT_EQ(At(pic).link, -1);
    OBJECT_TYPE_LINKS links;
    SoundManager sounds;
    LinkObjectTypes(list_, links, sounds);
    EXPECT_EQ(At(pic).link, FindObjectType(list_, "rock"));
    // Once the text has been used to link the sprite, the kind is reset to 0, so the animation no
    // longer spawns anything.
    EXPECT_EQ((*list_.types[0].actionSets[0])[1].animations[0].animationKind, 0);
    EXPECT_TRUE(g_lines.empty());
}
}  // namespace

namespace {

// Random records written, read back and written again give the same bytes, and the reader
// ends exactly at the end.
TEST(QueRecords, RandomRecordsRoundTrip) {
    // A fixed seed makes a failure repeatable; the round number printed with it shows which
    // records to look at.
    std::mt19937 random(20261219u);
    // Yields between zero and three copies of one letter, so empty strings are covered too.
    auto text = [&] { return String(std::string(random() % 4, static_cast<char>('a' + random() % 26)).c_str()); };
    auto frame = [&] {
        QUE_FRAME f;
        f.frameFlags = random() & 0x3FFu;
        f.value = static_cast<int32_t>(random());
        f.text = text();
        for (int b = 2; b <= 9; ++b) f.bitValues[b] = static_cast<int32_t>(random());
        return f;
    };
    for (int round = 0; round < 200; ++round) {
        QUE_TYPE_RECORD t;
        t.name = text();
        // Random flag words switch the optional rows on and off in ever new combinations. The loop
        // below fills all rows, whether they get written or not.
        for (uint32_t& word : t.flags) word = random();
        for (int row = 1; row <= kQueRowCount; ++row) {
            t.values[row] = static_cast<int32_t>(random());
            t.texts[row] = text();
        }
        // Rows 50 and 72 are themselves the third and fourth flag words. Both copies must agree,
        // or the bytes written would contradict the parts that follow them.
        t.values[50] = static_cast<int32_t>(t.flags[2]);
        t.values[72] = static_cast<int32_t>(t.flags[3]);
        for (int i = 0; i < 3; ++i) t.unitNames.push_back(text());
        for (int list = 0; list < kSoundListCount; ++list) {
            // Counts run from 0 to 12 and so may exceed the number of names a list can hold; the
            // names are capped while the count is not.
            t.soundCounts[list] = static_cast<int32_t>(random() % 13);
            for (int i = 0; i < std::min(t.soundCounts[list], kMaxSoundNames); ++i) t.soundNames[list].push_back(text());
        }
        for (auto& kind : t.groups)
            for (auto& level : kind) level.resize(random() % 2);
        QUE_EXTENSION_RECORD e;
        e.setName = text();
        e.animationKind = static_cast<int32_t>(random() % 8);
        e.commandFlags = static_cast<int32_t>(random() % 2);
        e.sequences.resize(random() % 3);
        for (QUE_SEQUENCE& s : e.sequences) {
            // Covers bits 0 to 12, so the optional parts of a sequence appear in random mixtures.
            s.flags = random() & 0x1FFFu;
            s.picture.path = text();
            s.sound = text();
            s.frames = {frame()};
            s.spawns = {frame(), frame()};
            s.frame10 = frame();
            s.frame11 = frame();
            s.frame12 = frame();
        }
        kl::ByteWriter first;
        WriteQueTypeRecord(first, t);
        WriteQueExtensionRecord(first, e);
        kl::ByteReader in(first.bytes().data(), first.size());
        QUE_TYPE_RECORD t2;
        QUE_EXTENSION_RECORD e2;
        ASSERT_EQ(ReadQueTypeRecord(in, t2), QueReadError::Ok) << round;
        ASSERT_EQ(ReadQueExtensionRecord(in, e2), QueReadError::Ok) << round;
        // Leftover bytes would mean that something was written which the reader doesn't consume.
        EXPECT_TRUE(in.AtEnd()) << round;
        kl::ByteWriter second;
        WriteQueTypeRecord(second, t2);
        WriteQueExtensionRecord(second, e2);
        // Bytes are compared, not records: values of rows whose flag is off are never written, so
        // the second record can't match the first field by field.
        ASSERT_EQ(first.bytes(), second.bytes()) << round;
    }
}

}  // namespace

namespace {

// The fuzz seed is a whole file: both types and the action are read without a line.
TEST_F(QueTest, FuzzSeedIsAWholeFile) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(kl::ReadWholeFile(std::string(KL_SOURCE_DIR) + "/fuzz/seeds/que/type_and_action.que", bytes));
    ASSERT_TRUE(Load(bytes));
    ASSERT_EQ(list_.typeCount, 2);
    EXPECT_EQ(list_.types[0].maxLife.base, 100);
    ASSERT_TRUE(list_.types[0].actionSets[1]);
    // at(0) throws when the list is empty, so a seed without the animation fails the test instead
    // of reading past the end.
    const ACTION_ANIMATION& a = (*list_.types[0].actionSets[1])[3].animations.at(0);
    EXPECT_EQ(a.kindText, String("kid"));
    EXPECT_EQ(a.next, kSameActionNext);
}

}  // namespace
