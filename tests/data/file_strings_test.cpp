/*
 * Checks small helpers for game data. WriteShortString and ReadShortString store a string behind a
 * single length byte; the mirror functions copy point records with changed coordinates;
 * AppendCellChange adds marks to the batch that CURRENT_MINIMAP_MARKS points to. ReadShortString
 * returns a reference to one shared buffer, and the current batch is a global pointer, so both
 * depend on the order of calls.
 */
#include "data/file_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// WriteShortString reports whether the whole text was stored; callers that do not need this leave
// the pointer null.
std::vector<uint8_t> Written(const String& text, bool* whole = nullptr) {
    kl::ByteWriter out;
    const bool stored = WriteShortString(out, text);
    if (whole) *whole = stored;
    return out.bytes();
}

TEST(ShortString, LengthZeroIsOneZeroByte) {
    EXPECT_EQ(Written(String()), std::vector<uint8_t>{0});
    const uint8_t bytes[] = {0, 7};
    kl::ByteReader in(bytes, sizeof bytes);
    EXPECT_TRUE(ReadShortString(in).IsEmpty());
    EXPECT_TRUE(in.ok());
    // The 7 stays unread: a zero length consumes its own byte and nothing more.
    EXPECT_EQ(in.position(), 1u);
}

TEST(ShortString, StoresTheLowEightBitsOfTheLength) {
    struct Case {
        size_t length;
        size_t stored;
    };
    // The length is taken modulo 256, and just that many characters follow: 300 % 256 = 44 keeps
    // the first 44, while 256 gives 0 and drops the whole text. Up to 255 nothing is lost.
    for (const Case c : {Case{1, 1}, Case{255, 255}, Case{256, 0}, Case{300, 44}}) {
        std::string text;
        for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        bool whole = false;
        const std::vector<uint8_t> bytes = Written(String(text), &whole);
        ASSERT_EQ(bytes.size(), 1 + c.stored) << c.length;
        EXPECT_EQ(bytes[0], c.stored % 256);
        EXPECT_EQ(std::string(bytes.begin() + 1, bytes.end()), text.substr(0, c.stored));
        EXPECT_EQ(whole, c.length == c.stored);
    }
}

TEST(ShortString, ReadsBackWhatWasWrittenIntoOneSharedBuffer) {
    kl::ByteWriter out;
    WriteShortString(out, String("Maps\\Sea"));
    // The explicit length keeps the zero byte inside the string, which a plain C string would end
    // at.
    WriteShortString(out, String(std::string_view("a\0b", 3)));
    kl::ByteReader in(out.bytes().data(), out.size());
    const String& first = ReadShortString(in);
    EXPECT_EQ(first.view(), "Maps\\Sea");
    // The copy must be made before the next read, which overwrites the buffer that first refers
    // to.
    const String copy = first;
    const String& second = ReadShortString(in);
    EXPECT_EQ(&first, &second);  // valid until the next call only
    EXPECT_EQ(second.view(), std::string_view("a\0b", 3));
    EXPECT_EQ(copy.view(), "Maps\\Sea");
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.AtEnd());
}

TEST(ShortString, TruncatedInputFailsTheReaderAndGivesEmpty) {
    const uint8_t cut[] = {5, 'a', 'b'};
    kl::ByteReader in(cut, sizeof cut);
    // The length promises five bytes and two follow. The result is empty rather than the partial
    // "ab", and the reader's ok() tells this apart from a stored empty string.
    EXPECT_TRUE(ReadShortString(in).IsEmpty());
    EXPECT_FALSE(in.ok());
    // Here even the length byte is missing.
    kl::ByteReader none(nullptr, 0);
    EXPECT_TRUE(ReadShortString(none).IsEmpty());
    EXPECT_FALSE(none.ok());
}

TEST(GetFileName, PartAfterTheLastSeparator) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"Maps\\Sea\\sea.klc", "sea.klc"}, {"sea.klc", "sea.klc"}, {"Maps/Sea/sea.klc", "sea.klc"},
        {"Maps\\", ""}, {"", ""}, {"a/b\\c", "c"},
    };
    // An empty path and a path ending in a separator both give an empty name.
    for (const auto& c : cases) EXPECT_EQ(GetFileName(String(c.path)).view(), c.name) << c.path;
}

TEST(MirrorPoints, TwoPassesTurnXYIntoMinusYMinusX) {
    POINT_RECORD table;
    table.listCount = 2;
    table.list[0] = {2, 5, 9, 77};
    table.list[1] = {-3, 0, 4, 88};
    table.tableCount = 1;
    table.table[0] = {2, 5, 6};
    POINT_RECORD scratch;
    POINT_RECORD result;
    result.list[0].extra = 123;
    // The pass with true negates both coordinates and the pass with false swaps them: (2, 5)
    // becomes (-2, -5), then (-5, -2). The list and the table are separate calls, so each needs
    // both passes.
    MirrorPointList(scratch, table, true);
    MirrorPointTable(scratch, table, true);
    EXPECT_EQ(scratch.list[0].x, -2);
    EXPECT_EQ(scratch.list[0].y, -5);
    MirrorPointList(result, scratch, false);
    MirrorPointTable(result, scratch, false);
    ASSERT_EQ(result.listCount, 2);
    EXPECT_EQ(result.list[0].x, -5);
    EXPECT_EQ(result.list[0].y, -2);
    EXPECT_EQ(result.list[0].value, 9);
    EXPECT_EQ(result.list[0].extra, 123);  // the fourth value is not copied
    EXPECT_EQ(result.list[1].x, 0);
    EXPECT_EQ(result.list[1].y, 3);
    ASSERT_EQ(result.tableCount, 1);
    EXPECT_EQ(result.table[0].x, -5);
    EXPECT_EQ(result.table[0].y, -2);
    EXPECT_EQ(result.table[0].value, 6);
}

TEST(MirrorPoints, InPlaceAndOutOfRangeCounts) {
    POINT_RECORD record;
    record.listCount = 1;
    record.list[0] = {INT32_MIN, 7, 1, 0};
    // Source and target may be the same record.
    MirrorPointList(record, record, true);
    ASSERT_EQ(record.listCount, 1);
    EXPECT_EQ(record.list[0].x, INT32_MIN);  // wraps instead of overflowing
    EXPECT_EQ(record.list[0].y, -7);
    // Counts are brought into range before copying: 1000 becomes kCapacity and -4 becomes 0, so a
    // bad count cannot run past the arrays.
    record.listCount = 1000;
    record.tableCount = -4;
    POINT_RECORD out;
    MirrorPointList(out, record, false);
    MirrorPointTable(out, record, false);
    EXPECT_EQ(out.listCount, POINT_RECORD::kCapacity);
    EXPECT_EQ(out.tableCount, 0);
}

TEST(CellChanges, BatchGrowsByTwentyAndNeedsACurrentBatch) {
    CURRENT_MINIMAP_MARKS = nullptr;
    // Without a current batch there is nowhere to put the mark, so callers have to expect null.
    EXPECT_EQ(AppendCellChange(), nullptr);
    MINIMAP_MARK_BATCH batch;
    CURRENT_MINIMAP_MARKS = &batch;
    for (int i = 0; i < 45; ++i) {
        MINIMAP_MARK* mark = AppendCellChange();
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->code, 0);
        mark->row = static_cast<int16_t>(i);
        mark->column = static_cast<int16_t>(-i);
        mark->code = 19;
        // Capacity grows in steps of 20: marks 0 to 19 need 20, mark 20 raises it to 40, and mark
        // 44 leaves it at 60.
        EXPECT_EQ(batch.capacity, (i / 20 + 1) * 20);
    }
    ASSERT_EQ(batch.count, 45);
    // Reading the rows back shows that growing kept the earlier marks.
    for (int i = 0; i < 45; ++i) EXPECT_EQ(batch.items[i].row, i);
    batch.Clear();
    EXPECT_EQ(batch.count, 0);
    // Clear drops the marks but keeps the room for the next use.
    EXPECT_EQ(batch.capacity, 60);
    // The batch is local, so the global pointer must not outlive it.
    CURRENT_MINIMAP_MARKS = nullptr;
}

}  // namespace
