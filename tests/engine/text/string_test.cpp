/*
 * Exercises a byte string with a stored length: its shared empty buffer, its file form, and its
 * searching, cutting and joining. The file form is a signed 16-bit length, low byte first,
 * followed by the bytes without a terminator. Contents are compared by length, which keeps
 * embedded NULs in play.
 */
#include "engine/text/string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/magic_string.h"

namespace {

std::string Bytes(const String& s) { return std::string(s.view()); }

}  // namespace

TEST(String, DefaultIsEmptyWithNul) {
    String s;
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(s.text[0], '\0');
}

// Empty texts share one buffer, which nothing writes into: every way to an empty text ends on
// it, and every way out of it makes a buffer of the text's own.
TEST(String, EmptyTextsShareOneBufferThatStaysEmpty) {
    const String empty;
    const char* shared = empty.text;
    // These three start with text, so each must give up its buffer for the shared one: by a read,
    // an assignment and a move.
    String read("old"), copied("abc"), moved("moved");
    kl::ByteWriter out;
    WriteString(out, String());
    kl::ByteReader in(out.bytes().data(), out.size());
    ASSERT_TRUE(read.Read(in));
    copied.Assign(String());
    String taken(std::move(moved));
    CMagicString magic("x");
    magic.AssignText("");
    // Base pointers let both text classes be checked alike, which shows that they use the same
    // empty buffer.
    for (const kl::TextBuffer* t : std::vector<const kl::TextBuffer*>{&read, &copied, &moved, &magic}) {
        EXPECT_EQ(t->text, shared);
        EXPECT_EQ(t->length, 0);
    }
    EXPECT_EQ(Bytes(taken), "moved");
    // The other direction: a text filled from empty, by assignment or by a read, must not write
    // into the shared buffer, or the other empty strings would change with it.
    String grown;
    grown.Assign(String("grown"));
    EXPECT_NE(grown.text, shared);
    EXPECT_EQ(Bytes(grown), "grown");
    String reread;
    kl::ByteWriter word;
    WriteString(word, String("word"));
    kl::ByteReader again(word.bytes().data(), word.size());
    ASSERT_TRUE(reread.Read(again));
    EXPECT_EQ(Bytes(reread), "word");
    EXPECT_EQ(shared[0], '\0');
    EXPECT_EQ(String().text, shared);
}

TEST(String, FileFormRoundTrip) {
    // The explicit count keeps the NUL inside the third text; 32767 is the largest length a signed
    // 16-bit field holds.
    const std::vector<std::string> texts = {"", "abc", std::string("a\0\xFF", 3), std::string(32767, 'x')};
    for (const std::string& original : texts) {
        kl::ByteWriter out;
        ASSERT_TRUE(WriteString(out, String(original)));
        ASSERT_EQ(out.size(), 2 + original.size());
        kl::ByteReader in(out.bytes().data(), out.size());
        String back("old text");
        EXPECT_TRUE(back.Read(in));
        EXPECT_TRUE(in.ok());
        EXPECT_EQ(in.position(), 2 + original.size());
        EXPECT_EQ(Bytes(back), original);
        EXPECT_EQ(back.text[back.length], '\0');
    }
}

TEST(String, WriterRefusesLengthsBeyondTheFileForm) {
    kl::ByteWriter out;
    // 32768 does not fit the length field. Both routes refuse before writing, so no length is left
    // behind without its bytes.
    EXPECT_FALSE(WriteString(out, String(std::string(32768, 'x'))));
    EXPECT_FALSE(String(std::string(32768, 'x')).Write(out));
    EXPECT_EQ(out.size(), 0u);
}

TEST(String, WriteMemberGivesTheFileForm) {
    kl::ByteWriter out;
    ASSERT_TRUE(String("ab").Write(out));
    ASSERT_TRUE(String().Write(out));
    EXPECT_EQ(out.bytes(), (std::vector<uint8_t>{2, 0, 'a', 'b', 0, 0}));
}

TEST(String, ReaderRefusesBadLengths) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Read low byte first, FF FF is -1, 00 80 is -32768, and 05 00 asks for 5 bytes where 2
    // remain.
    const std::vector<Case> cases = {
        {"negative length", {0xFF, 0xFF, 'a', 'b'}},
        {"most negative length", {0x00, 0x80, 'a'}},
        {"length beyond the bytes left", {0x05, 0x00, 'a', 'b'}},
        {"truncated length field", {0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kl::ByteReader in(c.bytes.data(), c.bytes.size());
        String s("kept");
        EXPECT_FALSE(s.Read(in));
        EXPECT_FALSE(in.ok());
        EXPECT_EQ(Bytes(s), "kept");
    }
}

TEST(String, CentreInWidth) {
    struct Case {
        const char* text;
        int32_t width;
        const char* expected;
    };
    // An odd blank goes to the right: "ab" in 5 has 3 spare, 1 before and 2 after. Text as wide as
    // the field or wider is left alone, not cut.
    const Case cases[] = {
        {"ab", 5, " ab  "}, {"ab", 6, "  ab  "}, {"", 3, "   "},
        {"abcde", 5, "abcde"}, {"abcdef", 5, "abcdef"},
    };
    for (const Case& c : cases) {
        String s(c.text);
        s.CentreInWidth(c.width);
        EXPECT_EQ(Bytes(s), c.expected) << c.text << " in " << c.width;
    }
}

TEST(String, GetFolderKeepsTheSeparator) {
    EXPECT_EQ(Bytes(String("Maps\\world.klm").GetFolder()), "Maps\\");
    EXPECT_EQ(Bytes(String("a/b\\c.txt").GetFolder()), "a/b\\");
    EXPECT_EQ(Bytes(String("world.klm").GetFolder()), "");
}

TEST(String, GetReadingTime) {
    // The results fit 1000 plus 100 for each byte other than a blank: three letters give 1300. The
    // tab counts like a letter.
    EXPECT_EQ(GetReadingTime(String("abc ")), 1300);
    EXPECT_EQ(GetReadingTime(String("")), 1000);
    EXPECT_EQ(GetReadingTime(String("   ")), 1000);
    EXPECT_EQ(GetReadingTime(String("\t\xC0")), 1200);
}

TEST(String, ReplaceAll) {
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    };
    // The "aabb" row goes to "aab" and then to "aa". An empty search text gives the input back,
    // although it could be said to match at every position.
    const Case cases[] = {
        {"a b c", " ", "__", "a__b__c"},
        {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},
        // Every round searches from the start again, so occurrences formed by a replacement count.
        {"aabb", "ab", "a", "aa"},
        // A replacement holding the search text: the search goes on after the inserted copy.
        {"a.b.", ".", "..", "a..b.."},
        {"xx", "x", "xx", "xxxx"},
        {"ab", "ab", "abab", "abab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(String(c.text).ReplaceAll(String(c.search), String(c.replacement))), c.expected)
            << c.text << " / " << c.search << " / " << c.replacement;
    }
}

TEST(String, RangesAreClampedToTheText) {
    const String s("abcdef");
    EXPECT_EQ(Bytes(s.Mid(1, 3)), "bcd");
    EXPECT_EQ(Bytes(s.Mid(-3, 2)), "ab");
    EXPECT_EQ(Bytes(s.Mid(4, 100)), "ef");
    EXPECT_EQ(Bytes(s.Mid(10, 1)), "");
    EXPECT_EQ(Bytes(s.Mid(2, -1)), "");
    // The argument is the index of the last byte kept, not a count: 1 keeps two bytes and -1 none.
    EXPECT_EQ(Bytes(s.LeftThrough(1)), "ab");
    EXPECT_EQ(Bytes(s.LeftThrough(99)), "abcdef");
    EXPECT_EQ(Bytes(s.LeftThrough(-1)), "");
}

TEST(String, EqualityAndJoiningCoverEveryByte) {
    const String a(std::string("a\0b", 3));
    // The texts differ only after the NUL, where a comparison made for C strings would already
    // have stopped.
    EXPECT_FALSE(a == String(std::string("a\0c", 3)));
    EXPECT_TRUE(a == String("a\0b", 3));
    const String joined = a + String("cd") + 'e';
    EXPECT_EQ(Bytes(joined), std::string("a\0bcde", 6));
    EXPECT_EQ(joined.text[joined.length], '\0');
}

TEST(String, AssignFromEitherClass) {
    String s("abc");
    s.Assign(String("xyz"));
    EXPECT_EQ(Bytes(s), "xyz");
    s = CMagicString("longer text");
    EXPECT_EQ(Bytes(s), "longer text");
    s = s;
    EXPECT_EQ(Bytes(s), "longer text");
    String moved(std::move(s));
    EXPECT_EQ(Bytes(moved), "longer text");
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(s.text[0], '\0');
}
