/*
 * Checks that GetFileName returns what follows the last slash or backslash, also when a path mixes
 * them, and nothing after a closing separator.
 */
#include "data/file_name.h"

#include <gtest/gtest.h>

namespace {

TEST(GetFileName, PartAfterTheLastSeparator) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"Maps\\Sea\\sea.klc", "sea.klc"}, {"sea.klc", "sea.klc"}, {"Maps/Sea/sea.klc", "sea.klc"},
        {"Maps\\", ""}, {"", ""}, {"a/b\\c", "c"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFileName(String(c.path)).view(), c.name) << c.path;
}

}  // namespace
