#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gui/tree.h"
#include "engine/surface/image_list.h"
#include "engine/surface/surface16.h"
#include "engine/theme/tree_painter.h"
#include "tests/engine/gui/tree_menu_edit_fixture.h"

namespace kl::test {
namespace {

using Texts = std::vector<std::string>;

class SelectLog : public GTree {
public:
    void OnSelect(GItem* item) override { selections.push_back(item ? item->GetText() : "none"); }
    std::vector<std::string> selections;
};

class TreeTest : public TreeMenuEditFixture {
protected:
    // "A" (children "A1", "A2"; "A2" has "A21"), then "B" at the top level.
    SelectLog* MakeTree(uint32_t style = STYLE_VISIBLE | STYLE_BORDER | STYLE_TREE_IMAGES | STYLE_TREE_ROOT) {
        tree_ = new SelectLog;
        EXPECT_TRUE(tree_->Create(scene_, style, 20, 20, 200, 150, 1, nullptr));
        a_ = GTree::AddItem(-1, nullptr, tree_, "A", COLOR_DEFAULT, 10);
        a1_ = GTree::AddItem(-1, a_, tree_, "A1", COLOR_DEFAULT, 11);
        a2_ = GTree::AddItem(-1, a_, tree_, "A2", COLOR_DEFAULT, 12);
        a21_ = GTree::AddItem(-1, a2_, tree_, "A21", COLOR_DEFAULT, 121);
        b_ = GTree::AddItem(-1, nullptr, tree_, "B", COLOR_DEFAULT, 20);
        return tree_;
    }
    // An empty tree whose image list holds one 16 x 16 picture.
    void MakeImageTree() {
        icon_.Allocate(16, 16);
        ASSERT_EQ(images_.Add(IMAGE_HOTSPOT{&icon_, 0, 0}), 0);
        tree_ = new SelectLog;
        ASSERT_TRUE(tree_->Create(scene_, STYLE_VISIBLE | STYLE_TREE_IMAGES | STYLE_TREE_ROOT, 0, 0, 200, 100, 1,
                                  &images_));
    }
    // Every item's y is the sum of the heights before it.
    void ExpectConsistent() {
        int y = 0;
        int count = 0;
        int widest = 0;
        for (GItem* i = tree_->GetFirstItem(); i; i = i->GetNext(), ++count) {
            EXPECT_EQ(i->GetY(), y) << i->GetText();
            EXPECT_EQ(i->GetOwner(), tree_) << i->GetText();
            y += i->GetHeight();
            widest = std::max(widest, i->GetWidth());
        }
        EXPECT_EQ(tree_->GetTotalHeight(), y);
        EXPECT_EQ(tree_->GetWidestWidth(), widest);
        EXPECT_EQ(tree_->GetItemCount(), count);
    }
    void ClickBox(GItem* item) {
        G_RECT box;
        GetWidgetPainter(tree_)->GetItemButtonRect(item, box);
        ClickItem(tree_, item, box.left + 5, box.top + 5);
    }
    void ClickText(GItem* item) {
        G_RECT text;
        GetWidgetPainter(tree_)->GetItemTextRect(item, text);
        ClickItem(tree_, item, text.left + 1, text.top + 1);
    }

    GImageList images_{16, 16};
    GSurface16 icon_;
    SelectLog* tree_ = nullptr;
    GItemTree* a_ = nullptr;
    GItemTree* a1_ = nullptr;
    GItemTree* a2_ = nullptr;
    GItemTree* a21_ = nullptr;
    GItemTree* b_ = nullptr;
};

TEST_F(TreeTest, ChildrenEnterTheChainOnlyWhileTheParentIsExpanded) {
    MakeTree();
    EXPECT_EQ(Chain(tree_), (Texts{"A", "B"}));
    EXPECT_FALSE(a_->IsExpanded());
    GItemTree::Expand(a_);
    EXPECT_EQ(Chain(tree_), (Texts{"A", "A1", "A2", "B"}));
    GItemTree::Expand(a2_);
    EXPECT_EQ(Chain(tree_), (Texts{"A", "A1", "A2", "A21", "B"}));
    ExpectConsistent();
    GItemTree::Collapse(a_);
    EXPECT_EQ(Chain(tree_), (Texts{"A", "B"}));
    EXPECT_FALSE(a2_->IsExpanded());  // collapsed with its parent
    ExpectConsistent();
    GItemTree::Expand(a_);
    EXPECT_EQ(Chain(tree_), (Texts{"A", "A1", "A2", "B"}));
    EXPECT_EQ(a21_->GetLevel(), 2);
    EXPECT_EQ(a21_->GetValue(), 121);
    EXPECT_EQ(a21_->GetImageIndex(), -1);  // the value is kept beside the image index
}

TEST_F(TreeTest, EdgeCasesOfAddingItems) {
    MakeTree();
    GItemTree::Expand(a_);
    // A child added to an expanded item shows only after a collapse and an expand.
    GItemTree* a3 = GTree::AddItem(-1, a_, tree_, "A3", COLOR_DEFAULT, 13);
    EXPECT_EQ(Chain(tree_), (Texts{"A", "A1", "A2", "B"}));
    EXPECT_EQ(a_->GetNextSibling(), b_);
    GItemTree::Collapse(a_);
    EXPECT_EQ(Chain(tree_), (Texts{"A", "B"}));
    ExpectConsistent();
    GItemTree::Expand(a_);
    EXPECT_EQ(Chain(tree_), (Texts{"A", "A1", "A2", "A3", "B"}));
    EXPECT_EQ(a2_->GetNextSibling(), a3);

    // A top-level item added while the last top-level item is expanded goes behind its
    // visible children.
    GItemTree* b1 = GTree::AddItem(-1, b_, tree_, "B1", COLOR_DEFAULT, 21);
    GItemTree::Expand(b_);
    GItemTree* c = GTree::AddItem(-1, nullptr, tree_, "C", COLOR_DEFAULT, 30);
    EXPECT_EQ(Chain(tree_), (Texts{"A", "A1", "A2", "A3", "B", "B1", "C"}));
    EXPECT_EQ(b_->GetNextSibling(), c);
    EXPECT_EQ(b1->GetNextSibling(), nullptr);
    ExpectConsistent();
}

TEST_F(TreeTest, NextSiblingWalksTheTopLevel) {
    MakeTree();
    GItemTree::Expand(a_);
    GItemTree::Expand(a2_);
    EXPECT_EQ(a_->GetNextSibling(), b_);
    EXPECT_EQ(a1_->GetNextSibling(), a2_);
    EXPECT_EQ(a2_->GetNextSibling(), nullptr);
    EXPECT_EQ(a21_->GetNextSibling(), nullptr);
    EXPECT_EQ(b_->GetNextSibling(), nullptr);
}

TEST_F(TreeTest, KeysExpandCollapseAndMove) {
    MakeTree();
    struct Case {
        const char* name;
        GItemTree* select;
        int key;
        Texts chain;
        const char* selection;
    };
    GItemTree::Expand(a_);
    const Case cases[] = {
        {"Left collapses", a_, kLeft, {"A", "B"}, "A"},
        {"Left on a collapsed item", a_, kLeft, {"A", "B"}, "A"},
        {"Right expands", a_, kRight, {"A", "A1", "A2", "B"}, "A"},
        {"Right on an expanded item", a_, kRight, {"A", "A1", "A2", "B"}, "A"},
        {"Right without children", a1_, kRight, {"A", "A1", "A2", "B"}, "A1"},
        {"Down", a1_, kDown, {"A", "A1", "A2", "B"}, "A2"},
        {"Down from the last child", a2_, kDown, {"A", "A1", "A2", "B"}, "B"},
        {"Up to the parent", a1_, kUp, {"A", "A1", "A2", "B"}, "A"},
        {"End", a1_, kEnd, {"A", "A1", "A2", "B"}, "B"},
        {"Right on A2 shows A21", a2_, kRight, {"A", "A1", "A2", "A21", "B"}, "A2"},
    };
    driver_->Click(25, 25);  // focus
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree_->SetSelection(c.select);
        EXPECT_FALSE(tree_->HandleKeyDownFirst(c.key, 0, 0));
        EXPECT_EQ(Chain(tree_), c.chain);
        ASSERT_NE(tree_->GetSelection(), nullptr);
        EXPECT_STREQ(tree_->GetSelection()->GetText(), c.selection);
    }
    EXPECT_TRUE(tree_->HandleKeyDownFirst(kEnter, 0, 0));  // other keys travel on
    tree_->SetSelection(nullptr);
    EXPECT_FALSE(tree_->HandleKeyDownFirst(kRight, 0, 0));  // no selection: nothing, handled
}

TEST_F(TreeTest, ClicksOnTheBoxToggleAndOnTheTextSelect) {
    MakeTree();
    Paint();
    ClickBox(a_);
    EXPECT_EQ(Chain(tree_), (Texts{"A", "A1", "A2", "B"}));
    EXPECT_EQ(tree_->GetSelection(), nullptr);
    ClickBox(a1_);  // no children: nothing
    EXPECT_EQ(tree_->GetSelection(), nullptr);
    ClickText(a2_);
    EXPECT_EQ(tree_->GetSelection(), a2_);
    EXPECT_EQ(tree_->selections, (Texts{"A2"}));
    G_RECT text;
    GetWidgetPainter(tree_)->GetItemTextRect(b_, text);
    ClickItem(tree_, b_, text.right + 20, 3);  // to the right of the text: nothing
    EXPECT_EQ(tree_->GetSelection(), a2_);
    // Collapsing from the box moves the selection to the parent and reports it.
    ClickBox(a_);
    EXPECT_EQ(Chain(tree_), (Texts{"A", "B"}));
    EXPECT_EQ(tree_->GetSelection(), a_);
    EXPECT_EQ(tree_->selections, (Texts{"A2", "A"}));
    ExpectConsistent();
}

TEST_F(TreeTest, WithoutExpandBoxesTheBoxAreaStillToggles) {
    MakeTree(STYLE_VISIBLE | STYLE_BORDER | STYLE_TREE_IMAGES);
    GItemTree::Expand(a_);
    Paint();
    // Top-level boxes lie left of the view without STYLE_TREE_ROOT; a child's is inside.
    G_RECT box;
    GetWidgetPainter(tree_)->GetItemButtonRect(a2_, box);
    ASSERT_GE(box.left, 0);
    const int line = Q(0x919191);
    int x = box.left;
    int y = box.top;
    ItemToScreen(tree_, a2_, x, y);
    EXPECT_NE(At(x, y), line);  // no box drawn
    ClickBox(a2_);
    EXPECT_EQ(Chain(tree_), (Texts{"A", "A1", "A2", "A21", "B"}));
    EXPECT_EQ(tree_->GetSelection(), nullptr);
}

TEST_F(TreeTest, RightButtonAndDoubleClick) {
    MakeTree();
    Paint();
    ClickText(b_);
    EXPECT_EQ(tree_->GetSelection(), b_);
    G_RECT text;
    GetWidgetPainter(tree_)->GetItemTextRect(a_, text);
    int x = text.left + 1;
    int y = text.top + 1;
    ItemToScreen(tree_, a_, x, y);
    driver_->Click(x, y, GUiDriver::kRight);  // the right button selects as the left one
    EXPECT_EQ(tree_->GetSelection(), a_);
    driver_->DoubleClick(x, y);
    EXPECT_TRUE(a_->IsExpanded());
    driver_->DoubleClick(x, y);
    EXPECT_FALSE(a_->IsExpanded());
}

TEST_F(TreeTest, CollapsingMovesADeepSelectionToTheItem) {
    MakeTree();
    GItemTree::Expand(a_);
    GItemTree::Expand(a2_);
    tree_->SetSelection(a21_);
    GItemTree::Collapse(a_);
    EXPECT_EQ(tree_->GetSelection(), a_);
    EXPECT_EQ(tree_->selections, (Texts{"A2", "A"}));
}

TEST_F(TreeTest, DeleteAllItemsResetsScrollAndSelection) {
    MakeTree();
    for (int i = 0; i < 40; ++i) GTree::AddItem(-1, a1_, tree_, "child", COLOR_DEFAULT, i);
    GItemTree::Expand(a_);
    GItemTree::Expand(a1_);
    Paint();
    ASSERT_TRUE(tree_->HasVBar());
    tree_->SetVPosition(100);
    tree_->SetSelection(a1_);
    tree_->DeleteAllItems();
    EXPECT_EQ(tree_->GetFirstItem(), nullptr);
    EXPECT_EQ(tree_->GetSelection(), nullptr);
    EXPECT_EQ(tree_->GetVPosition(), 0);
    EXPECT_EQ(tree_->GetTotalHeight(), 0);
    GTree::AddItem(-1, nullptr, tree_, "again", COLOR_DEFAULT, 0);
    Paint();
    EXPECT_FALSE(tree_->HasVBar());
}

TEST_F(TreeTest, ItemsGoWithTheirTreeInEveryState) {
    // Expanded and collapsed subtrees, a child added after the expansion, a selection deep
    // inside: nothing may leak or be freed twice (the sanitizers check).
    MakeTree();
    GItemTree::Expand(a_);
    GItemTree::Expand(a2_);
    GTree::AddItem(-1, a_, tree_, "late", COLOR_DEFAULT, 0);
    tree_->SetSelection(a21_);
    delete tree_;

    // Deleting the first item deletes the chain behind it; expanded items hold their children.
    MakeTree();
    GItemTree::Expand(a_);
    GItemTree* b1 = GTree::AddItem(-1, b_, tree_, "B1", COLOR_DEFAULT, 0);
    GItemTree::Expand(b_);
    ASSERT_EQ(b_->GetNext(), b1);
    delete tree_->GetFirstItem();
    EXPECT_EQ(tree_->GetFirstItem(), nullptr);
    delete tree_;
}

TEST_F(TreeTest, AnImageWidensItsItem) {
    MakeImageTree();
    GItemTree* item = GTree::AddItem(-1, nullptr, tree_, "text", COLOR_DEFAULT, 5);
    const int before = item->GetWidth();
    item->SetImageIndex(0);
    EXPECT_EQ(item->GetWidth(), before + 16 + 3);  // the text moves behind the image
    EXPECT_GE(tree_->GetWidestWidth(), item->GetWidth());
    EXPECT_EQ(item->GetValue(), 5);
    delete tree_;
}

// The widest width is a running maximum: an item that narrows leaves it, also when it narrows
// right after the widest item left and the width was not asked for in between.
TEST_F(TreeTest, ANarrowedItemLeavesTheWidestWidth) {
    MakeImageTree();
    GItemTree* wide = GTree::AddItem(-1, nullptr, tree_, "a much wider text", COLOR_DEFAULT, 0);
    GItemTree* item = GTree::AddItem(-1, nullptr, tree_, "text", COLOR_DEFAULT, 0);
    item->SetImageIndex(0);
    const int with_image = item->GetWidth();
    ASSERT_GT(wide->GetWidth(), with_image);
    GListBase::RemoveItem(tree_, wide);
    item->SetImageIndex(-1);
    EXPECT_LT(item->GetWidth(), with_image);
    EXPECT_EQ(tree_->GetWidestWidth(), with_image);
    delete wide;
    delete tree_;
}

// A chain 300 levels deep, expanded all the way and painted: the lines of every level are
// drawn.
TEST_F(TreeTest, DeepTreesPaint) {
    tree_ = new SelectLog;
    ASSERT_TRUE(tree_->Create(scene_, STYLE_VISIBLE | STYLE_BORDER | STYLE_TREE_IMAGES | STYLE_TREE_ROOT, 0, 0, 400,
                              300, 1, nullptr));
    GItemTree* parent = nullptr;
    std::vector<GItemTree*> chain;
    for (int level = 0; level < 300; ++level) {
        parent = GTree::AddItem(-1, parent, tree_, "deep", COLOR_DEFAULT, level);
        chain.push_back(parent);
        GTree::AddItem(-1, parent, tree_, "leaf", COLOR_DEFAULT, level);
    }
    for (GItemTree* item : chain) GItemTree::Expand(item);
    EXPECT_EQ(chain.back()->GetLevel(), 299);
    tree_->SetVPosition(1 << 20);
    tree_->MarkDirty();
    Paint();
    tree_->SetHPosition(1 << 20);
    tree_->MarkDirty();
    Paint();
    EXPECT_GT(tree_->GetItemCount(), 500);
}

// A view scrolled so that its first row is deep: each row draws the lines of the ancestors
// that have later siblings, whatever rows were drawn before it.
TEST_F(TreeTest, AScrolledViewDrawsTheLinesOfAncestorsAboveIt) {
    tree_ = new SelectLog;
    ASSERT_TRUE(tree_->Create(scene_, STYLE_VISIBLE | STYLE_BORDER | STYLE_TREE_IMAGES | STYLE_TREE_ROOT, 20, 20, 200,
                              150, 1, nullptr));
    // "A" { "A1" { 20 leaves }, "A2" }, "B" { "B1" { 20 leaves } }: A and A1 have later
    // siblings, B and B1 do not.
    GItemTree* a = GTree::AddItem(-1, nullptr, tree_, "A", COLOR_DEFAULT, 0);
    GItemTree* a1 = GTree::AddItem(-1, a, tree_, "A1", COLOR_DEFAULT, 0);
    GTree::AddItem(-1, a, tree_, "A2", COLOR_DEFAULT, 0);
    GItemTree* b = GTree::AddItem(-1, nullptr, tree_, "B", COLOR_DEFAULT, 0);
    GItemTree* b1 = GTree::AddItem(-1, b, tree_, "B1", COLOR_DEFAULT, 0);
    std::vector<GItemTree*> a_leaves;
    std::vector<GItemTree*> b_leaves;
    for (int i = 0; i < 20; ++i) {
        a_leaves.push_back(GTree::AddItem(-1, a1, tree_, "leaf", COLOR_DEFAULT, i));
        b_leaves.push_back(GTree::AddItem(-1, b1, tree_, "leaf", COLOR_DEFAULT, i));
    }
    for (GItemTree* item : {a, a1, b, b1}) GItemTree::Expand(item);
    // No row has been drawn before the first scrolled paint.
    tree_->UpdateLayout();
    ASSERT_TRUE(tree_->HasVBar());
    GWidgetPainter* painter = GetWidgetPainter(tree_);
    auto* tree_painter = dynamic_cast<GThemeTreeWindows*>(tree_->GetPainter());
    ASSERT_TRUE(painter && tree_painter);
    // The first visible row's pixel in the line column of the level.
    auto line_at = [&](GItem* row, int level) {
        int x = tree_painter->GetItemIndentX(row, level);
        int y = row->GetHeight() / 2;
        ItemToScreen(tree_, row, x, y);
        return At(x, y);
    };
    const int line = Q(0x919191);
    const int white = Q(0xFFFFFF);
    struct Step {
        const char* name;
        GItem* row;
        bool lines;  // of levels 0 and 1
    };
    const Step steps[] = {
        {"inside A1 first", a_leaves[10], true},
        {"the top", a, false},
        {"inside B1 after the top", b_leaves[5], false},
        {"inside A1 after B1", a_leaves[5], true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        tree_->SetVPosition(step.row->GetY());
        ASSERT_EQ(tree_->GetVPosition(), step.row->GetY());
        Paint();
        ASSERT_EQ(tree_->GetFirstVisibleItem(), step.row);
        if (step.row->GetLevel() < 2) continue;
        EXPECT_EQ(line_at(step.row, 0), step.lines ? line : white);
        EXPECT_EQ(line_at(step.row, 1), step.lines ? line : white);
        EXPECT_EQ(line_at(step.row, 2), line);  // the row's own line
    }
    delete tree_;
}

// The expand box of a collapsed item shows a plus, of an expanded one a minus; the lines are
// 0x919191.
TEST_F(TreeTest, BoxesShowTheState) {
    MakeTree();
    tree_->MarkDirty();
    Paint();
    G_RECT box;
    GetWidgetPainter(tree_)->GetItemButtonRect(a_, box);
    int x = box.left;
    int y = box.top;
    ItemToScreen(tree_, a_, x, y);
    const int line = Q(0x919191);
    const int bx = x + 5;
    const int by = y + 5;
    EXPECT_EQ(At(x, y), line);            // outline
    EXPECT_EQ(At(bx - 2, by), line);      // minus stroke
    EXPECT_EQ(At(bx, by - 2), line);      // plus stroke: collapsed
    GItemTree::Expand(a_);
    Paint();
    EXPECT_EQ(At(bx - 2, by), line);
    EXPECT_NE(At(bx, by - 2), line);
}

}  // namespace
}  // namespace kl::test
