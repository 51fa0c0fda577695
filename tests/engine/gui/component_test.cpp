/*
 * Checks the component itself: creation, visibility, text, hit testing, coordinates and the tree.
 * Much of it rests on two rules. State is looked up through the parents, so a hidden or disabled
 * parent also takes its children out of play, and positions add up level by level through frame,
 * padding and the child's offset. Where a TestHost exists, its repaint list shows which component
 * a change marked; changes that alter nothing must leave it alone.
 */
#include "engine/gui/component.h"

#include <gtest/gtest.h>

#include "tests/engine/gui/gui_fixtures.h"

namespace {

// The painter limits both directions: width 3 is raised to 8 and height 5000 is cut to 1000. The
// refused second call must leave id, position, style and size as the first one set them.
TEST(ComponentCreate, SizeIsLimitedByThePainterAndASecondCreateIsRefused) {
    GWidgetPainter painter;
    Probe c(&painter);
    EXPECT_TRUE(c.Create(nullptr, STYLE_VISIBLE, 4, 6, 3, 5000, 7));
    EXPECT_EQ(c.GetWidth(), 8);
    EXPECT_EQ(c.GetHeight(), 1000);
    EXPECT_FALSE(c.Create(nullptr, STYLE_BORDER, 1, 1, 50, 50, 9));
    EXPECT_EQ(c.GetId(), 7);
    EXPECT_EQ(c.GetX(), 4);
    EXPECT_EQ(c.GetStyle(), STYLE_VISIBLE);
    EXPECT_EQ(c.GetWidth(), 8);
}

// With no painter there is no minimum, so 3 x 2 stays. The parent was never created itself, yet it
// takes the child and finds it by id.
TEST(ComponentCreate, WithoutPainterTheSizeIsKeptAndNothingIsMarked) {
    TestHost host;
    GComponent parent;
    auto* child = new GComponent;
    EXPECT_TRUE(child->Create(&parent, STYLE_VISIBLE, 0, 0, 3, 2, 5));
    EXPECT_EQ(child->GetWidth(), 3);
    EXPECT_EQ(child->GetParent(), &parent);
    EXPECT_EQ(GComponent::FindChildById(&parent, 5), child);
    EXPECT_EQ(GComponent::FindChildById(&parent, 6), nullptr);
    EXPECT_EQ(host.GetRepaintCount(), 0);
}

// The child's own visible style is set from the start, so its answers change only through the
// parent.
TEST(ComponentVisibility, AHiddenParentHidesItsChildren) {
    GComponent parent;
    parent.Create(nullptr, 0, 0, 0, 50, 50, 1);
    auto* child = new GComponent;
    child->Create(&parent, STYLE_VISIBLE, 5, 5, 10, 10, 2);
    EXPECT_FALSE(child->IsVisible());
    EXPECT_FALSE(child->HitTest(6, 6));
    parent.SetVisible(true);
    EXPECT_TRUE(child->IsVisible());
    EXPECT_TRUE(child->HitTest(6, 6));
    parent.SetEnabled(false);
    EXPECT_FALSE(child->IsEnabled());
    EXPECT_FALSE(child->HitTest(6, 6));
}

// Hiding uncovers an area that only the parent can fill, so the parent is marked. Showing needs
// just the component drawn again.
TEST(ComponentVisibility, HidingRepaintsTheParentAndShowingTheComponent) {
    TestHost host;
    GComponent parent;
    parent.Create(nullptr, STYLE_VISIBLE, 0, 0, 50, 50, 1);
    auto* child = new GComponent;
    child->Create(&parent, STYLE_VISIBLE, 5, 5, 10, 10, 2);
    host.SetFocusComponent(child);

    child->SetVisible(false);
    EXPECT_EQ(host.GetFocus(), nullptr);
    ASSERT_EQ(host.GetRepaintCount(), 1);
    EXPECT_EQ(host.GetRepaintEntry(0), &parent);

    // Emptied so that the next count shows only what showing the child adds.
    host.ClearRepaintList();
    child->SetVisible(true);
    ASSERT_EQ(host.GetRepaintCount(), 1);
    EXPECT_EQ(host.GetRepaintEntry(0), child);
}

TEST(ComponentVisibility, DisablingForgetsAndMarksOnlyOnChange) {
    TestHost host;
    GComponent c;
    c.Create(nullptr, STYLE_VISIBLE, 0, 0, 10, 10, 1);
    host.SetHover(&c, HIT_CONTENT);
    // Already enabled, so this must neither mark the component nor touch the hover.
    c.SetEnabled(true);
    EXPECT_EQ(host.GetRepaintCount(), 0);
    c.SetEnabled(false);
    EXPECT_EQ(host.GetHover(), nullptr);
    EXPECT_EQ(host.GetRepaintCount(), 1);
    EXPECT_FALSE(c.IsEnabled());
}

TEST(ComponentText, SetTextNotifiesAndMarksOnlyWhenTheTextChanges) {
    TestHost host;
    Probe c;
    c.SetText("");
    EXPECT_EQ(c.Count("TextChanged"), 0);
    c.SetText("Ok");
    EXPECT_EQ(c.Count("TextChanged"), 1);
    EXPECT_STREQ(c.GetCaption().c_str(), "Ok");
    EXPECT_TRUE(c.IsDirty());
    c.SetText("Ok");
    EXPECT_EQ(c.Count("TextChanged"), 1);
    c.SetAlign(1);
    c.SetAlign(1);
    EXPECT_EQ(c.GetAlign(), 1);
    // The text and the alignment both changed, but a component is listed only once.
    EXPECT_EQ(host.GetRepaintCount(), 1);
}

// A root at (10, 10), 40 x 30, border 2 and padding 3: client origin (12, 12), content origin
// (15, 15); a child at content (5, 5), 10 x 10, without painter.
struct HitCase {
    int x, y;
    int expected;  // 0 none, 1 root, 2 child
    int part, local_x, local_y;
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << "at_" << c.x << "_" << c.y; }

class FindComponentAtTest : public ::testing::TestWithParam<HitCase> {};

// The coordinates and the part are passed by reference and written only on a hit, so on a miss
// they must come back as they went in. On a hit they are relative to the outer corner of the
// component found: (20, 16) on the root becomes (10, 6).
TEST_P(FindComponentAtTest, PartAndCoordinates) {
    const HitCase& c = GetParam();
    TestPainter painter(2, 0, 3);
    GComponent root;
    root.SetPainter(&painter);
    root.Create(nullptr, STYLE_VISIBLE | STYLE_BORDER, 10, 10, 40, 30, 1);
    auto* child = new GComponent;
    // The child's corner is at content origin plus offset, 15 + 5 = 20, so it covers pixels 20 to
    // 29. Having no painter, it is content up to its edges.
    child->Create(&root, STYLE_VISIBLE, 5, 5, 10, 10, 2);

    int x = c.x;
    int y = c.y;
    int part = -1;
    GComponent* hit = root.FindComponentAt(x, y, part);
    GComponent* expected = c.expected == 0 ? nullptr : c.expected == 1 ? &root : child;
    ASSERT_EQ(hit, expected);
    if (!hit) {
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(part, -1);
        return;
    }
    EXPECT_EQ(part, c.part);
    EXPECT_EQ(x, c.local_x);
    EXPECT_EQ(y, c.local_y);
}

INSTANTIATE_TEST_SUITE_P(
    HitParts, FindComponentAtTest,
    ::testing::Values(HitCase{9, 9, 0, 0, 0, 0},        // outside
                      HitCase{50, 20, 0, 0, 0, 0},      // right edge is exclusive
                      HitCase{11, 11, 1, 0, 1, 1},      // frame, outer-corner coordinates
                      HitCase{49, 39, 1, 0, 39, 29},    // frame, last pixel
                      HitCase{13, 13, 1, 1, 3, 3},      // client margin
                      HitCase{20, 16, 1, 2, 10, 6},     // content without child
                      HitCase{20, 20, 2, 2, 0, 0},      // child's corner
                      HitCase{29, 29, 2, 2, 9, 9},      // child's last pixel
                      HitCase{30, 29, 1, 2, 20, 19}));  // just beside the child

// Children are drawn in list order with the last on top, so the search has to run from the last to
// the first to find what the user sees.
TEST(FindComponentAt, TheLastOfTwoOverlappingChildrenIsHitFirst) {
    GComponent root;
    root.Create(nullptr, STYLE_VISIBLE, 0, 0, 40, 40, 1);
    auto* first = new GComponent;
    first->Create(&root, STYLE_VISIBLE, 0, 0, 20, 20, 2);
    auto* second = new GComponent;
    second->Create(&root, STYLE_VISIBLE, 10, 10, 20, 20, 3);
    int x = 15, y = 15, part = -1;
    EXPECT_EQ(root.FindComponentAt(x, y, part), second);
    EXPECT_EQ(x, 5);
    // Each hit overwrites the coordinates, so they are set anew before every call.
    x = 5, y = 5;
    EXPECT_EQ(root.FindComponentAt(x, y, part), first);
    second->SetVisible(false);
    x = 15, y = 15;
    EXPECT_EQ(root.FindComponentAt(x, y, part), first);
}

// Walks both ways through two levels: down from the root to the child's screen position, and back
// from a screen point to the child's client area. The frame widths come from the painter, although
// neither component has a border or caption style.
TEST(ComponentCoordinates, ScreenPositionAndScreenToClientGoThroughFramesAndPadding) {
    TestPainter outer_painter(2, 20, 3);  // caption: top frame 20
    TestPainter inner_painter(1, 0, 0);
    GComponent root;
    root.SetPainter(&outer_painter);
    root.Create(nullptr, STYLE_VISIBLE, 100, 50, 200, 100, 1);
    auto* child = new GComponent;
    child->SetPainter(&inner_painter);
    child->Create(&root, STYLE_VISIBLE, 7, 9, 30, 30, 2);
    int sx = 0, sy = 0;
    child->GetScreenPosition(sx, sy);
    EXPECT_EQ(sx, 100 + 2 + 3 + 7);
    EXPECT_EQ(sy, 50 + 20 + 3 + 9);
    // The point lies 5 and 6 pixels from the child's outer corner; its own frame of 1 leaves 4 and
    // 5.
    int x = sx + 5, y = sy + 6;
    EXPECT_EQ(child->ScreenToClient(x, y), child);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 5);

    G_RECT client, content;
    root.GetClientRect(client);
    root.GetContentRect(content);
    // The frame takes 2 + 2 across and 20 + 2 down, giving 196 and 78; the padding of 3 on each
    // side then gives 190 and 72.
    EXPECT_EQ(client.right, 196);
    EXPECT_EQ(client.bottom, 78);
    EXPECT_EQ(content.right, 190);
    EXPECT_EQ(content.bottom, 72);
}

// The children reach to 30 across (the larger of 0 + 30 and 10 + 5) and to 25 down (20 + 5). The
// rectangle is used as four margins, not as an area: left and top also shift each child, so b
// moves from 20 to 26.
TEST(ComponentTree, FitToChildrenSizesTheContentAroundTheChildrenAndMovesThem) {
    TestHost host;
    TestPainter painter(1, 0, 2);
    GComponent panel;
    panel.SetPainter(&painter);
    panel.Create(nullptr, STYLE_VISIBLE, 0, 0, 10, 10, 1);
    auto* a = new GComponent;
    a->Create(&panel, STYLE_VISIBLE, 0, 0, 30, 5, 2);
    auto* b = new GComponent;
    b->Create(&panel, STYLE_VISIBLE, 10, 20, 5, 5, 3);
    GComponent::FitToChildren(&panel, G_RECT{4, 6, 8, 10});
    G_RECT content;
    panel.GetContentRect(content);
    EXPECT_EQ(content.right, 30 + 4 + 8);
    EXPECT_EQ(content.bottom, 25 + 6 + 10);
    EXPECT_EQ(a->GetX(), 4);
    EXPECT_EQ(b->GetY(), 26);
    EXPECT_TRUE(panel.IsDirty());
}

TEST(ComponentTree, AddChildNeverListsAComponentTwiceOrMakesACycle) {
    GComponent a, b;
    auto* c = new GComponent;
    GComponent::AddChild(&a, c);
    // Adding to a new parent has to take the child away from the old one, since a child listed in
    // two places would be freed by both.
    GComponent::AddChild(&b, c);
    EXPECT_EQ(a.GetChildCount(), 0);
    EXPECT_EQ(b.GetChildCount(), 1);
    // Accepting its own parent as a child would close a loop, and a walk through the tree would
    // never end. The same holds for adding a component to itself.
    GComponent::AddChild(c, &b);  // b is c's parent
    EXPECT_EQ(c->GetChildCount(), 0);
    GComponent::AddChild(c, c);
    EXPECT_EQ(c->GetChildCount(), 0);
}

}  // namespace
