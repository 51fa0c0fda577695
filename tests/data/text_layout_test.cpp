#include "data/text_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/cp1251.h"

namespace {

// Every byte is 6 pixels wide.
int SixPixels(int, const char* text) { return 6 * static_cast<int>(std::strlen(text)); }

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override { SetTextWidthFunction(SixPixels); }
    void TearDown() override {
        SetTextWidthFunction(nullptr);
        ClearTextLines();
    }
    static std::vector<std::string> Lines(const std::string& text, int width) {
        const int n = SplitTextLines(CMagicString(text), 0, width);
        std::vector<std::string> lines;
        for (int i = 0; i < n; ++i) lines.emplace_back(GetTextLine(i).view());
        return lines;
    }
};

TEST_F(TextLayout, BreaksBetweenTokensAndAtLineBreaks) {
    using L = std::vector<std::string>;
    struct Case {
        std::string text;
        int width;
        L lines;
    };
    const Case cases[] = {
        {"ab cd", 30, L{"ab cd"}},
        {"ab cd", 18, L{"ab ", "cd"}},      // the space stays on the first line
        {"abc d", 18, L{"abc", " d"}},      // the space itself does not fit
        {"12345", 18, L{"123", "45"}},      // digits are tokens of their own
        {"abcdef", 18, L{"", "abcdef"}},    // too wide alone: an empty first line
        {"a\r\nb", 60, L{"a", "b"}},
        {"a\rbc", 60, L{"a", "c"}},         // a lone CR takes the byte after it
        {"a\nb", 60, L{"a", "b"}},
        {"a\r\n", 60, L{"a"}},              // no empty last line
        {"", 60, L{""}},
        {std::string("Привет мир"_cp), 36, L{std::string("Привет"_cp), std::string(" мир"_cp)}},  // Cyrillic words
        {std::string("ёЁж"_cp), 12, L{std::string("ёЁ"_cp), std::string("ж"_cp)}},  // but Ё and ё are tokens alone
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.width), c.lines) << kl::Cp1251ToUtf8(c.text);
}

TEST_F(TextLayout, ANewLayoutReplacesTheOldLines) {
    EXPECT_EQ(SplitTextLines(CMagicString("a b c"), 0, 6), 5);
    EXPECT_EQ(SplitTextLines(CMagicString("one"), 0, 60), 1);
    EXPECT_EQ(std::string(GetTextLine(0).view()), "one");
    EXPECT_TRUE(GetTextLine(1).view().empty());
    EXPECT_TRUE(GetTextLine(-1).view().empty());
    ClearTextLines();
    EXPECT_EQ(GetTextLineCount(), 0);
}

}  // namespace
