/*
 * Feeds inputs to a tokenizer until it reports the end and compares the collected tokens, which
 * covers blanks, quotes, signs, colons and bytes outside ASCII.
 */
#include "engine/text/text_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Tokens(const std::string& input) {
    CText reader(input);
    std::vector<std::string> tokens;
    // The stale text shows that the call reporting the end also empties the token.
    CMagicString token("stale");
    while (reader.NextToken(token)) tokens.emplace_back(token.view());
    EXPECT_EQ(token.length, 0) << "after the last token of " << input;
    EXPECT_EQ(reader.position, reader.size);
    return tokens;
}

}  // namespace

TEST(CText, NextToken) {
    struct Case {
        std::string input;
        std::vector<std::string> tokens;
    };
    // In "a:::b" the first pair of colons joins the word and the third stands alone. A quote
    // closes only on its own kind or at the end of the input.
    const std::vector<Case> cases = {
        {"", {}},
        {" \t\r\n ", {}},
        {"font=12", {"font", "=", "12"}},
        {"ns::name::x", {"ns::name::x"}},
        {"a:b a:::b", {"a", ":", "b", "a::", ":", "b"}},
        {"-3.5 +7 12px", {"-3.5", "+7", "12px"}},
        {"'word' \"two words\"", {"'word'", "\"two words\""}},
        {"x\"a'b\"y", {"x", "\"a'b\"", "y"}},
        {"\"no end", {"\"no end"}},
        {"#ff00 _a1 <", {"#ff00", "_a1", "<"}},
        {"\xC0\xC1", {"\xC0", "\xC1"}},
        {std::string("a\0b", 3), {"a", std::string(1, '\0'), "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.input), c.tokens) << c.input;
}
