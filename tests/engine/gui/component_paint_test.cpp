/*
 * Checks painting by reading pixels back from the host's surface and by counting paint calls.
 * MarkDirty puts a component on the host's repaint list, and PaintDirtyComponents works through
 * that list, drawing frame, margins, content and then the children on top. The list and the dirty
 * flag work together: an entry is painted only while its flag is set, and both are cleared by the
 * pass. Colour 0 stands for a pixel that nothing has drawn on.
 */
#include <gtest/gtest.h>

#include "engine/gui/component.h"
#include "tests/engine/gui/gui_fixtures.h"

namespace {

constexpr int kRed = 0xFF0000;
constexpr int kGreen = 0x00FF00;
constexpr int kWhite = 0xFFFFFF;

// Fills its content with its own colour.
class Block : public GComponent {
public:
    explicit Block(int colour) : colour_(colour) {}
    // Paints in its own content coordinates, starting at (0, 0) wherever the block lies on the
    // surface. The oversized second fill would colour far more than the block if the clip
    // rectangle were not set, so the pixel checks of the tests also check the clipping.
    void OnPaint() override {
        ++paints;
        G_RECT content;
        GetContentRect(content);
        CurrentComponentHost->GetPaintSurface()->FillRect(0, 0, content.right, content.bottom,
                                                          colour_);
        // Drawing beyond the own rectangle is clipped away.
        CurrentComponentHost->GetPaintSurface()->FillRect(-50, -50, 200, 200, colour_);
    }
    int paints = 0;

private:
    int colour_;
};

// The red child covers pixels 2 to 11 and the green one 6 to 15 in both directions, so (7, 7) lies
// in both and shows the order, while (15, 15) is the last green pixel. Only the root is marked;
// its children are drawn along with it.
TEST(ComponentPaint, ChildrenAreDrawnInOrderOverTheirParent) {
    TestHost host(40, 40);
    Block root(kWhite);
    root.Create(nullptr, STYLE_VISIBLE, 0, 0, 30, 30, 1);
    auto* first = new Block(kRed);
    first->Create(&root, STYLE_VISIBLE, 2, 2, 10, 10, 2);
    auto* second = new Block(kGreen);
    second->Create(&root, STYLE_VISIBLE, 6, 6, 10, 10, 3);
    auto* hidden = new Block(kRed);
    hidden->Create(&root, 0, 20, 20, 5, 5, 4);

    root.MarkDirty();
    host.PaintDirtyComponents();
    EXPECT_EQ(host.ColourAt(0, 0), kWhite);
    EXPECT_EQ(host.ColourAt(3, 3), kRed);
    EXPECT_EQ(host.ColourAt(7, 7), kGreen);  // the later child on top
    EXPECT_EQ(host.ColourAt(15, 15), kGreen);
    EXPECT_EQ(host.ColourAt(21, 21), kWhite);  // hidden child not drawn
    EXPECT_EQ(host.ColourAt(35, 35), 0);       // outside the root: untouched
    EXPECT_EQ(hidden->paints, 0);
    EXPECT_FALSE(first->IsDirty());
    // Painting shifts the origin and narrows the clip for each component, and both must be back at
    // their starting values afterwards.
    EXPECT_EQ(host.surface.GetOriginX(), 0);
    EXPECT_EQ(host.surface.GetClipRect().width, 40);
}

TEST(ComponentPaint, AChildReachingIntoTheFrameIsDrawnOverIt) {
    TestHost host(40, 40);
    TestPainter painter(3, 0, 0);
    GComponent root;
    root.SetPainter(&painter);
    root.Create(nullptr, STYLE_VISIBLE | STYLE_BORDER, 0, 0, 30, 30, 1);
    auto* child = new Block(kGreen);
    // Child positions count from the content origin, here (3, 3), so -3 reaches the outer corner
    // and the child covers pixels 0 to 4, three of them over the frame.
    child->Create(&root, STYLE_VISIBLE, -3, -3, 5, 5, 2);  // from the outer corner
    root.MarkDirty();
    host.PaintDirtyComponents();
    EXPECT_EQ(host.ColourAt(0, 0), kGreen);
    EXPECT_EQ(host.ColourAt(29, 29), kFrameColour);
    EXPECT_EQ(host.ColourAt(10, 10), kBackgroundColour);
}

TEST(ComponentPaint, MarginStripsAreFilledAroundTheContent) {
    TestHost host(40, 40);
    TestPainter painter(1, 0, 2);
    GComponent c;
    c.SetPainter(&painter);
    c.Create(nullptr, STYLE_VISIBLE | STYLE_BORDER, 0, 0, 20, 12, 1);
    c.MarkDirty();
    host.PaintDirtyComponents();
    // Client 18 x 10, content 14 x 6 at (2, 2) of the client.
    ASSERT_EQ(painter.margins.size(), 4u);
    // Left and right strips take the full client height, top and bottom only the width between
    // them, so no pixel is filled twice: 20 + 20 + 28 + 28 = 96, which is 18 x 10 less 14 x 6.
    const G_RECT expected[4] = {{0, 0, 2, 10}, {16, 0, 18, 10}, {2, 0, 16, 2}, {2, 8, 16, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(painter.margins[i].left, expected[i].left) << i;
        EXPECT_EQ(painter.margins[i].top, expected[i].top) << i;
        EXPECT_EQ(painter.margins[i].right, expected[i].right) << i;
        EXPECT_EQ(painter.margins[i].bottom, expected[i].bottom) << i;
    }
    EXPECT_EQ(host.ColourAt(0, 0), kFrameColour);
    EXPECT_EQ(host.ColourAt(1, 1), kMarginColour);
    EXPECT_EQ(host.ColourAt(3, 3), kBackgroundColour);
    // The content starts at surface pixel (3, 3), so (16, 8) is its last pixel and (17, 9) already
    // lies in the margin corner.
    EXPECT_EQ(host.ColourAt(16, 8), kBackgroundColour);
    EXPECT_EQ(host.ColourAt(17, 9), kMarginColour);
}

TEST(ComponentPaint, AFrameThatAnswersFalseKeepsTheClientUnpainted) {
    TestHost host(40, 40);
    TestPainter painter(1, 0, 0);
    painter.frame_answer = false;
    Probe c(&painter);
    c.Create(nullptr, STYLE_VISIBLE | STYLE_BORDER, 0, 0, 10, 10, 1);
    c.MarkDirty();
    host.PaintDirtyComponents();
    EXPECT_EQ(c.paints, 0);
    // The painter's frame fills the whole rectangle, so its colour shows in the middle when the
    // client is left out.
    EXPECT_EQ(host.ColourAt(5, 5), kFrameColour);
    // Without border or caption the frame is not asked.
    Probe plain(&painter);
    plain.Create(nullptr, STYLE_VISIBLE, 20, 20, 10, 10, 2);
    plain.MarkDirty();
    host.PaintDirtyComponents();
    EXPECT_EQ(plain.paints, 1);
}

TEST(ComponentPaint, AComponentWithNoContentDrawsNothingOutsideItself) {
    TestHost host(40, 40);
    TestPainter painter(1, 0, 0);
    Block c(kGreen);
    c.SetPainter(&painter);
    c.Create(nullptr, STYLE_VISIBLE | STYLE_BORDER, 10, 10, 2, 2, 1);
    // Create raises the size to the painter's minimum, so the small size has to be set afterwards.
    // A border of 1 on each side then leaves 2 - 2 = 0 pixels.
    c.SetSize(2, 2);  // below the painter's minimum: no client area left
    c.MarkDirty();
    host.PaintDirtyComponents();
    EXPECT_EQ(c.paints, 0);
    EXPECT_EQ(host.ColourAt(0, 0), 0);
    EXPECT_EQ(host.ColourAt(20, 20), 0);
}

TEST(RepaintList, AComponentIsListedOnceAndPaintedOnce) {
    TestHost host;
    Probe c;
    c.Create(nullptr, STYLE_VISIBLE, 0, 0, 10, 10, 1);
    c.MarkDirty();
    c.MarkDirty();
    // Adding directly to the host is held back in the same way as a second MarkDirty.
    host.AddDirtyComponent(&c);
    EXPECT_EQ(host.GetRepaintCount(), 1);
    EXPECT_TRUE(c.IsQueued());
    host.PaintDirtyComponents();
    EXPECT_EQ(c.paints, 1);
    EXPECT_EQ(host.GetRepaintCount(), 0);
    EXPECT_FALSE(c.IsQueued());
    // A second pass finds an empty list and paints nothing.
    host.PaintDirtyComponents();
    EXPECT_EQ(c.paints, 1);
}

TEST(RepaintList, PaintingIsGuardedByTheDirtyFlagAndKeepsTheOrder) {
    TestHost host;
    Probe a, b;
    a.Create(nullptr, STYLE_VISIBLE, 0, 0, 10, 10, 1);
    b.Create(nullptr, STYLE_VISIBLE, 0, 0, 10, 10, 2);
    b.MarkDirty();
    a.MarkDirty();
    EXPECT_EQ(host.GetRepaintEntry(0), &b);
    EXPECT_EQ(host.GetRepaintEntry(1), &a);
    // The entry stays on the list and is skipped when its turn comes, because its flag is off.
    a.SetDirtyFlag(false);
    host.PaintDirtyComponents();
    EXPECT_EQ(a.paints, 0);
    EXPECT_EQ(b.paints, 1);
}

// A mark set during the component's own paint must neither be lost when the pass ends nor be
// served in the same pass, which would never finish for a component that marks itself each time.
TEST(RepaintList, AComponentMarkedWhilePaintingWaitsForTheNextRepaint) {
    TestHost host;
    Probe c;
    c.Create(nullptr, STYLE_VISIBLE, 0, 0, 10, 10, 1);
    c.on_paint = [](Probe* self) { self->MarkDirty(); };
    c.MarkDirty();
    host.PaintDirtyComponents();
    EXPECT_EQ(c.paints, 1);
    EXPECT_EQ(host.GetRepaintCount(), 1);
    host.PaintDirtyComponents();
    EXPECT_EQ(c.paints, 2);
}

TEST(RepaintList, RemovingADirtyChildTakesItAndItsChildrenOffTheList) {
    TestHost host;
    GComponent root;
    root.Create(nullptr, STYLE_VISIBLE, 0, 0, 30, 30, 1);
    auto* child = new GComponent;
    child->Create(&root, STYLE_VISIBLE, 0, 0, 10, 10, 2);
    auto* grandchild = new GComponent;
    grandchild->Create(child, STYLE_VISIBLE, 0, 0, 5, 5, 3);
    child->MarkDirty();
    grandchild->MarkDirty();
    root.MarkDirty();
    // Three entries are listed before this call: child, grandchild and root. Both levels of the
    // removed branch must go, since the host could otherwise paint a detached component.
    GComponent::RemoveChild(child, &root, false);
    EXPECT_EQ(host.GetRepaintCount(), 1);
    EXPECT_EQ(host.GetRepaintEntry(0), &root);
    EXPECT_FALSE(child->IsDirty());
    EXPECT_EQ(child->GetParent(), nullptr);
    // Removed with false, the child is no longer the root's to free; the grandchild goes with it.
    delete child;
}

}  // namespace
