/*
 * Checks, through one table, that kl::MatchesWildcard compares a whole UTF-8 name with a pattern
 * regardless of letter case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/os_path.h"

namespace {

TEST(OsPath, MatchesWildcard) {
    struct Case {
        std::string name;
        std::string pattern;
        bool matches;
    };
    // A "?" stands for exactly one character, so "save?.sav" takes "save1.sav" but not
    // "save12.sav"; "*" may also stand for none, so it matches an empty name.
    const std::vector<Case> cases = {
        {"save1.sav", "*.sav", true},
        {"SAVE1.SAV", "*.sav", true},
        {"\xD0\x98\xD0\x93\xD0\xA0\xD0\x90.sav", "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0.*", true},  // Cyrillic, case-blind
        {"save1.sav", "save?.sav", true},
        {"save12.sav", "save?.sav", false},
        {"save1.sa", "*.sav", false},
        {"", "*", true},
        {"", "?", false},
        // A "*" in the name does not stop the pattern's "*" from standing for many characters.
        {"*x.sav", "*.sav", true},
        {"a*b", "a*", true},
        {"a*b*c", "a*c", true},
        {"a*b", "a*c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kl::MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

}  // namespace
