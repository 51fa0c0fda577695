/*
 * Checks strings stored as one length byte followed by that many characters. Written returns the
 * bytes of a single write and, if asked, whether the writer reported the whole text as stored.
 * Reads return a reference to one shared string, so a result must be copied before the next read.
 */
#include "data/short_string.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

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
    EXPECT_EQ(in.position(), 1u);
}

TEST(ShortString, StoresTheLowEightBitsOfTheLength) {
    struct Case {
        size_t length;
        size_t stored;
    };
    // The length byte wraps at 256: a text of 300 stores the length 44 and its first 44
    // characters, and one of 256 stores 0 and no characters.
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
    // The explicit size keeps the zero inside the text; the length byte, not a terminator, marks
    // the end.
    WriteShortString(out, String(std::string_view("a\0b", 3)));
    kl::ByteReader in(out.bytes().data(), out.size());
    const String& first = ReadShortString(in);
    EXPECT_EQ(first.view(), "Maps\\Sea");
    const String copy = first;
    const String& second = ReadShortString(in);
    EXPECT_EQ(&first, &second);  // valid until the next call only
    EXPECT_EQ(second.view(), std::string_view("a\0b", 3));
    EXPECT_EQ(copy.view(), "Maps\\Sea");
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.AtEnd());
}

TEST(ShortString, TruncatedInputFailsTheReaderAndGivesEmpty) {
    // The length promises five characters and two follow: the result is empty, not the partial
    // text.
    const uint8_t cut[] = {5, 'a', 'b'};
    kl::ByteReader in(cut, sizeof cut);
    EXPECT_TRUE(ReadShortString(in).IsEmpty());
    EXPECT_FALSE(in.ok());
    // Here even the length byte is missing.
    kl::ByteReader none(nullptr, 0);
    EXPECT_TRUE(ReadShortString(none).IsEmpty());
    EXPECT_FALSE(none.ok());
}

}  // namespace
