#include <gtest/gtest.h>

#include "engine/gui/list_box.h"
#include "tests/engine/theme/theme_fixture.h"

namespace kl::test {
namespace {

class ScrollBarFitTest : public ThemeFixture {};

// A list smaller than its own frame has a view of negative size: an empty one must get no bar
// (nothing to divide by), however the frame and the size combine.
TEST_F(ScrollBarFitTest, AnEmptyListSmallerThanItsFrameHasNoBar) {
    const struct {
        uint32_t style;
        int width;
        int height;
    } cases[] = {
        {STYLE_VISIBLE | STYLE_BORDER | STYLE_CAPTION, 60, 10},
        {STYLE_VISIBLE | STYLE_BORDER | STYLE_CAPTION, 8, 8},
        {STYLE_VISIBLE | STYLE_BORDER, 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        auto* list = new GListBox;
        ASSERT_TRUE(list->Create(scene_, c.style, 10, 10, c.width, c.height, 1));
        list->UpdateLayout();
        EXPECT_FALSE(list->HasHBar());
        EXPECT_FALSE(list->HasVBar());
        EXPECT_EQ(list->GetVPosition(), 0);
        EXPECT_EQ(list->GetVMaximum(), 0);
        Paint();
        delete list;
    }
}

}  // namespace
}  // namespace kl::test
