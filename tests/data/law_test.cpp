/*
 * Checks the law record and its file form: the default values, the byte layout of an operand, and
 * reading and writing whole laws. Most tests write a record with a ByteWriter, read the bytes back
 * with a ByteReader and compare either the fields or a second writing. The rest feed in counts
 * that are too large, negative or unsupported by the bytes that follow. Error lines raised on the
 * way are caught in g_lines.
 */
#include "data/law.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/error_sink.h"

namespace {

// Held at namespace scope because the sink is a plain function pointer and cannot carry an object
// with it.
std::vector<std::string> g_lines;
void Collect(const char* line) { g_lines.emplace_back(line); }

class LawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list outlives each test, so lines from an earlier one would spoil the count of
        // reports.
        g_lines.clear();
        kl::SetErrorLineSink(Collect);
    }
    void TearDown() override { kl::SetErrorLineSink(nullptr); }

    static std::vector<uint8_t> Written(const LAW_RECORD& law) {
        kl::ByteWriter out;
        EXPECT_TRUE(WriteLaw(out, law));
        return out.bytes();
    }
};

// -1 marks an index or player that is not set, whereas the location has a name from the start:
// "Everywhere" and not an empty text.
void ExpectDefault(const LAW_OPERAND& o) {
    EXPECT_EQ(std::make_tuple(o.kind, o.wordA, o.wordB, o.triggerIndex, o.player, o.number, o.locationIndex),
              std::make_tuple(0, 4, -1, -1, -1, 0, -1));
    EXPECT_TRUE(o.triggerName.IsEmpty());
    EXPECT_EQ(o.location.view(), "Everywhere");
    for (const String& t : o.texts) EXPECT_TRUE(t.IsEmpty());
}

TEST_F(LawTest, Defaults) {
    auto law = std::make_unique<LAW_RECORD>();
    EXPECT_EQ(std::tie(law->mode, law->conditionCount, law->actionCount, law->selectedCondition, law->selectedAction),
              std::make_tuple(0, 0, 0, -1, -1));
    // The very last condition and action are changed, so InitLaw has to run to the end of both
    // arrays to pass.
    law->conditions[9].b.player = 3;
    law->actions[29].operands[2].location = "Base";
    law->actions[0].code = 90;
    InitLaw(*law);
    for (const LAW_CONDITION& c : law->conditions) {
        EXPECT_EQ(c.comparison, 0);
        ExpectDefault(c.a);
        ExpectDefault(c.b);
    }
    for (const LAW_ACTION& a : law->actions) {
        EXPECT_EQ(a.code, 0);
        for (const LAW_OPERAND& o : a.operands) ExpectDefault(o);
    }
    law->mode = 5;
    // DestroyLaw returns the record to its defaults but does not release the memory, which still
    // belongs to the unique_ptr.
    DestroyLaw(*law);
    EXPECT_EQ(law->mode, 0);
}

TEST_F(LawTest, OperandFileForm) {
    LAW_OPERAND o;
    o.kind = 2;
    o.player = 9;
    o.number = -3;
    o.wordA = 0x01020304;
    o.wordB = 5;
    o.triggerName = "Team";
    o.location = "B1";
    o.texts[0] = "s";
    o.texts[4] = "end";
    // Both indexes are caches of a name lookup. They get values here to show that none of them
    // reaches the bytes.
    o.triggerIndex = 17;
    o.locationIndex = 4;
    kl::ByteWriter out;
    ASSERT_TRUE(WriteLawOperand(out, o));
    // Five little-endian words come first: kind, player, number, wordA, wordB. Then follow the
    // trigger name, the location and five texts, each with a two-byte length and no terminator. -3
    // appears as FD FF FF FF.
    const std::vector<uint8_t> expected = {2, 0, 0, 0, 9, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 5, 0, 0, 0,
                                           4, 0, 'T', 'e', 'a', 'm', 2, 0, 'B', '1', 1, 0, 's', 0, 0, 0, 0, 0, 0,
                                           3, 0, 'e', 'n', 'd'};
    EXPECT_EQ(out.bytes(), expected);
    LAW_OPERAND back;
    // Set beforehand, so the -1 expected below proves that reading resets the cache.
    back.triggerIndex = 3;
    kl::ByteReader in(expected.data(), expected.size());
    ASSERT_TRUE(ReadLawOperand(in, back));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(std::tie(back.kind, back.player, back.number, back.wordA, back.wordB), std::tie(o.kind, o.player, o.number, o.wordA, o.wordB));
    EXPECT_EQ(std::tie(back.triggerIndex, back.locationIndex), std::make_tuple(-1, -1));  // caches are not stored
    EXPECT_EQ(back.texts[4].view(), "end");
}

TEST_F(LawTest, LawRoundTripStoresOnlyTheCountedEntries) {
    auto law = std::make_unique<LAW_RECORD>();
    law->mode = 5;
    law->conditionCount = 2;
    law->selectedCondition = 1;
    law->conditions[1].comparison = 3;
    law->conditions[1].b.kind = 4;
    law->conditions[1].b.number = 12;
    law->conditions[5].comparison = 4;  // not counted: not stored
    law->actionCount = 1;
    law->actions[0].code = 100;
    law->actions[0].operands[1].location = "Gate09";
    // The header is five words, 20 bytes. Two conditions with two operands and one action with
    // three make seven operands; six carry the ten letters of "Everywhere" and one the six of
    // "Gate09", on top of the minimum sizes.
    const std::vector<uint8_t> bytes = Written(*law);
    // Six operands name "Everywhere", one "Gate09".
    EXPECT_EQ(bytes.size(), 20 + 2 * kMinLawConditionBytes + kMinLawActionBytes + 6 * 10 + 6);
    auto back = std::make_unique<LAW_RECORD>();
    kl::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(ReadLaw(in, *back));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(back->conditions[5].comparison, 0);
    EXPECT_EQ(back->actions[0].operands[1].location.view(), "Gate09");
    EXPECT_EQ(Written(*back), bytes);
    // A law cut off at any length must be refused, including a cut right between two entries.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        auto s = std::make_unique<LAW_RECORD>();
        kl::ByteReader short_in(bytes.data(), cut);
        EXPECT_FALSE(ReadLaw(short_in, *s)) << cut;
    }
}

// Surplus entries still have to be read, since whatever follows the law starts behind them.
TEST_F(LawTest, CountsBeyondTheCapacitiesAreReadAndDropped) {
    // 12 conditions and 31 actions, each marked with its number, then a trailing word.
    kl::ByteWriter out;
    out.I32(1);
    out.I32(12);
    out.I32(31);
    out.I32(11);
    out.I32(30);
    LAW_CONDITION c;
    for (int i = 0; i < 12; ++i) {
        c.comparison = i;
        WriteLawCondition(out, c);
    }
    LAW_ACTION a;
    for (int i = 0; i < 31; ++i) {
        a.code = 1000 + i;
        WriteLawAction(out, a);
    }
    out.I32(0x5A5A5A5A);
    auto law = std::make_unique<LAW_RECORD>();
    kl::ByteReader in(out.bytes().data(), out.size());
    ASSERT_TRUE(ReadLaw(in, *law));
    // The capacities are 10 conditions and 30 actions. The first entries are kept and the last
    // ones dropped, so 9 and 1029 are the final marks held.
    EXPECT_EQ(std::tie(law->conditionCount, law->actionCount), std::make_tuple(10, 30));
    EXPECT_EQ(law->conditions[9].comparison, 9);
    EXPECT_EQ(law->actions[29].code, 1029);
    // The reader stands exactly at the trailing word, so both surplus entries were consumed.
    EXPECT_EQ(in.I32(), 0x5A5A5A5A);
    EXPECT_EQ(g_lines.size(), 2u);
    // Writing stores what is held.
    const std::vector<uint8_t> again = Written(*law);
    // Byte 4 is the low byte of the condition count and byte 8 that of the action count, behind
    // the four bytes of the mode.
    EXPECT_EQ(again[4], 10);
    EXPECT_EQ(again[8], 30);
}

TEST_F(LawTest, HostileCountsFail) {
    struct CASE {
        int32_t conditions, actions;
    };
    // The last case is a modest count with no bytes behind it, which must fail just like the huge
    // ones.
    const CASE cases[] = {{-1, 0}, {0, -5}, {0x7FFFFFFF, 0}, {0, 0x40000000}, {1, 0}};
    for (const CASE& cs : cases) {
        kl::ByteWriter out;
        for (int32_t v : {0, cs.conditions, cs.actions, -1, -1}) out.I32(v);
        auto law = std::make_unique<LAW_RECORD>();
        kl::ByteReader in(out.bytes().data(), out.size());
        EXPECT_FALSE(ReadLaw(in, *law)) << cs.conditions << " " << cs.actions;
        // Even after a failed read the counts stay within the arrays, so code that walks the
        // record keeps inside them.
        EXPECT_LE(law->conditionCount, kLawConditionCapacity);
        EXPECT_LE(law->actionCount, kLawActionCapacity);
    }
}

TEST_F(LawTest, ATooLongTextIsStoredEmptyAndReported) {
    LAW_OPERAND o;
    o.texts[1] = String(std::string(40000, 'x'));
    kl::ByteWriter out;
    EXPECT_FALSE(WriteLawOperand(out, o));
    // The write reports failure but still produces a complete operand with the text left empty, so
    // the bytes after it can be read.
    EXPECT_EQ(out.size(), kMinLawOperandBytes + std::string("Everywhere").size());
    LAW_OPERAND back;
    kl::ByteReader in(out.bytes().data(), out.size());
    ASSERT_TRUE(ReadLawOperand(in, back));
    EXPECT_TRUE(back.texts[1].IsEmpty());
}

}  // namespace
