#include <gtest/gtest.h>

#include "engine/gui/button.h"
#include "engine/gui/list_box.h"
#include "tests/engine/gui/gui_fixtures.h"

namespace kl::test {
namespace {

// A painter source with one painter of every kind but the list box's.
class OneSource : public GPainterSource {
public:
    GWidgetPainter* GetPainter(int kind) override { return kind == PAINTER_LIST_BOX ? nullptr : &painter; }
    TestPainter painter;
};

TEST(PainterSeam, EveryComponentHasAPainterAndNullGivesTheDefault) {
    TestHost host;
    GComponent bare;
    EXPECT_EQ(bare.GetPainter(), GetDefaultPainter());
    EXPECT_FALSE(bare.HasPainter());
    TestPainter painter;
    bare.SetPainter(&painter);
    EXPECT_TRUE(bare.HasPainter());
    bare.SetPainter(nullptr);
    EXPECT_EQ(bare.GetPainter(), GetDefaultPainter());
    EXPECT_EQ(GetWidgetPainter(nullptr), GetDefaultPainter());
    // The default painter limits no size.
    ASSERT_TRUE(bare.Create(nullptr, 0, 0, 0, 3, 2000, 1));
    EXPECT_EQ(bare.GetWidth(), 3);
    EXPECT_EQ(bare.GetHeight(), 2000);
}

TEST(PainterSeam, WidgetsTakeTheirPainterFromTheHostsSource) {
    TestHost host;
    {
        GButton button;  // no source: the default painter
        EXPECT_EQ(button.GetPainter(), GetDefaultPainter());
    }
    OneSource source;
    host.SetPainterSource(&source);
    GButton button;
    EXPECT_EQ(button.GetPainter(), &source.painter);
    GListBox list;  // the source has none of that kind
    EXPECT_EQ(list.GetPainter(), GetDefaultPainter());
    EXPECT_EQ(GetThemePainter(PAINTER_KIND_COUNT), GetDefaultPainter());
    host.SetPainterSource(nullptr);
    GButton later;
    EXPECT_EQ(later.GetPainter(), GetDefaultPainter());
}

}  // namespace
}  // namespace kl::test
