/*
 * Pins the edge behaviour of a text class whose text and length are public. Contents are compared
 * by length, through a view, so a NUL inside the text would count. The cases run into indexes
 * outside the text, ranges that overrun it and sources lying in the object's own buffer.
 */
#include "engine/text/magic_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

std::string Bytes(const CMagicString& s) { return std::string(s.view()); }

}  // namespace

TEST(CMagicString, DefaultIsEmptyWithNul) {
    CMagicString s;
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(s.text[0], '\0');
}

TEST(CMagicString, CharAt) {
    CMagicString s("abc");
    EXPECT_EQ(s.CharAt(1), 'b');
    EXPECT_EQ(s.CharAt(3), '\0');
    // Only the index equal to the length reads the NUL; 7 is clamped to the last character and -1
    // to the first.
    EXPECT_EQ(s.CharAt(7), 'c');
    EXPECT_EQ(s.CharAt(-1), 'a');
    EXPECT_EQ(CMagicString().CharAt(5), '\0');
    s[0] = 'x';
    EXPECT_EQ(Bytes(s), "xbc");
}

TEST(CMagicString, AssignInt) {
    // INT32_MIN has no positive counterpart in 32 bits, so negating it before making digits would
    // overflow.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"}, {12345, "12345"}, {-5, "-5"}, {INT32_MIN, "-2147483648"}};
    for (const auto& [value, expected] : cases) {
        CMagicString s("old");
        EXPECT_EQ(Bytes(s.AssignInt(value)), expected);
    }
}

TEST(CMagicString, GetFolderDropsTheSeparator) {
    EXPECT_EQ(Bytes(CMagicString("Maps\\world.klm").GetFolder()), "Maps");
    EXPECT_EQ(Bytes(CMagicString("a/b\\c.txt").GetFolder()), "a/b");
    EXPECT_EQ(Bytes(CMagicString("world.klm").GetFolder()), "");
}

TEST(CMagicString, RangesAreClampedToTheText) {
    const CMagicString s("abcdef");
    EXPECT_EQ(Bytes(s.Substring(2, 2)), "cd");
    EXPECT_EQ(Bytes(s.Left(2)), "ab");
    EXPECT_EQ(Bytes(s.Right(2)), "ef");
    EXPECT_EQ(Bytes(s.Mid(3, 99)), "def");
    EXPECT_EQ(Bytes(s.Left(99)), "abcdef");
    EXPECT_EQ(Bytes(s.Right(99)), "abcdef");
    EXPECT_EQ(Bytes(s.Right(-1)), "");
    // A negative start moves to 0 without shortening the count: 3 bytes, not 1.
    EXPECT_EQ(Bytes(s.Substring(-2, 3)), "abc");
    EXPECT_EQ(Bytes(s.Substring(9, 3)), "");
}

TEST(CMagicString, RemoveAt) {
    CMagicString s("abc");
    s.RemoveAt(1);
    EXPECT_EQ(Bytes(s), "ac");
    EXPECT_EQ(s.text[s.length], '\0');
    s.RemoveAt(2);
    s.RemoveAt(-1);
    EXPECT_EQ(Bytes(s), "ac");
    s.RemoveAt(1);
    s.RemoveAt(0);
    EXPECT_EQ(Bytes(s), "");
    s.RemoveAt(0);
    EXPECT_EQ(s.length, 0);
}

TEST(CMagicString, AssignAndAppendTolerateAliasing) {
    CMagicString s("ab");
    s = s;
    EXPECT_EQ(Bytes(s), "ab");
    s += s;
    EXPECT_EQ(Bytes(s), "abab");
    // The source starts inside the buffer being replaced, so its bytes must survive until they are
    // copied.
    s.AssignText(s.text + 1);
    EXPECT_EQ(Bytes(s), "bab");
    EXPECT_EQ(Bytes(s + CMagicString("!") + '?'), "bab!?");
}
