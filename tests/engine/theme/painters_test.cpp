// The painters of the widgets other helpers' parts build (tree, menu, edit field, combo box,
// table): their geometry and colours, drawn with the fixture's block fonts.
#include <gtest/gtest.h>

#include "engine/gui/button.h"
#include "engine/gui/edit.h"
#include "engine/gui/list_box.h"
#include "engine/gui/menu.h"
#include "engine/gui/tree.h"
#include "tests/engine/theme/theme_fixture.h"

namespace kl::test {
namespace {

constexpr int kLine = 0x919191;

using PainterTest = ThemeFixture;

TEST_F(PainterTest, TreeDrawsBoxesAndLines) {
    auto* tree = new GTree;
    ASSERT_TRUE(tree->Create(scene_, STYLE_VISIBLE | STYLE_BORDER | STYLE_TREE_ROOT | STYLE_TREE_IMAGES, 10, 10, 200,
                             200, 1, nullptr));
    GItemTree* root = GTree::AddItem(-1, nullptr, tree, "Root", COLOR_DEFAULT, 0);
    GTree::AddItem(-1, root, tree, "One", COLOR_DEFAULT, 0);
    GTree::AddItem(-1, root, tree, "Two", COLOR_DEFAULT, 0);
    GItemTree::Expand(root);
    tree->MarkDirty();
    Paint();
    const int h = root->GetHeight();
    G_RECT box;
    ASSERT_TRUE(tree->GetPainter() && GetWidgetPainter(tree)->GetItemButtonRect(root, box));
    // Indent 2 + 5 at level 0; the box is 11 x 11 around it.
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right - box.left, 11);
    EXPECT_EQ(box.top, h / 2 - 5);
    const int ox = 11;  // content origin
    const int oy = 11;
    EXPECT_EQ(At(ox + box.left, oy + box.top), Q(kLine));
    EXPECT_EQ(At(ox + box.right - 1, oy + box.bottom - 1), Q(kLine));
    EXPECT_EQ(At(ox + 4, oy + h / 2), Q(kLine));  // the minus stroke
    EXPECT_NE(At(ox + 7, oy + box.top + 2), Q(kLine));  // no plus stroke while expanded
    // The children hang from a line at their own indent, 24 further in.
    const int child_x = ox + 7 + 24;
    EXPECT_EQ(At(child_x, oy + h), Q(kLine));            // the first child: the whole row
    EXPECT_EQ(At(child_x, oy + 2 * h + h - 1), Q(0xFFFFFF));  // the last: down to its middle
    EXPECT_EQ(At(child_x, oy + 2 * h + h / 2), Q(kLine));
    EXPECT_EQ(At(child_x + 1, oy + h + h / 2), Q(kLine));  // the line to the text

    GItemTree::Collapse(root);
    tree->MarkDirty();
    Paint();
    EXPECT_EQ(At(ox + 7, oy + box.top + 2), Q(kLine));  // the plus stroke
}

TEST_F(PainterTest, MenuDrawsItsImageColumnAndSeparators) {
    GMenu menu;
    ASSERT_TRUE(menu.CreatePopup(STYLE_VISIBLE | STYLE_BORDER, nullptr));
    GItemTree* open = menu.AddItem(nullptr, "Open", -1, COLOR_DEFAULT);
    GItemTree* line = menu.AddItem(nullptr, nullptr, -1, COLOR_DEFAULT);
    menu.AddItem(nullptr, "Quit", -1, COLOR_DEFAULT);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetHeight(), 5);
    menu.MarkDirty();
    Paint();
    const int ox = menu.GetX() + 3;  // border 1, padding 2
    const int oy = menu.GetY() + 3;
    EXPECT_EQ(At(ox + 10, oy + 1), Q(0xF0F0F0));
    EXPECT_EQ(At(ox + 22, oy + 1), Q(0xB4A0A0));  // the image column's edge
    EXPECT_EQ(At(ox + 23, oy + 1), Q(0xFFFFFF));
    EXPECT_EQ(At(ox + 40, oy + line->GetY() + 2), Q(0xB4A0A0));  // the separator
    EXPECT_EQ(At(ox + 40, oy + line->GetY() + 3), Q(0xFFFFFF));
    EXPECT_EQ(At(ox + 29, oy + line->GetY() + 2), Q(0xF0F0F0));  // it starts right of the column
    // Texts start 30 pixels in.
    const G_RECT text = FindColour(0x000000, ox + 24, oy + open->GetY(), ox + 100, oy + open->GetY() + open->GetHeight());
    EXPECT_EQ(text.left, ox + 30);
    EXPECT_EQ(menu.GetPainter() ? GetWidgetPainter(&menu)->GetBorderColor(&menu) : 0, 0xA0A0A0);
    menu.EndModal();
}

TEST_F(PainterTest, EditDrawsItsSelection) {
    auto* edit = new GEdit;
    ASSERT_TRUE(edit->Create(scene_, STYLE_VISIBLE | STYLE_BORDER, 10, 100, 100, 20, 1, "abcdef"));
    driver_->Click(50, 110);  // the focus selects the whole text
    int first = 0;
    int last = 0;
    ASSERT_TRUE(edit->GetSelection(first, last));
    Paint();
    const int ox = 10 + 1 + 2;
    const int oy = 100 + 1 + 2;
    EXPECT_EQ(At(ox + 1, oy + 1), Q(0xFFFFFF));  // selected text
    EXPECT_EQ(At(ox + 3, oy + 1), Q(0xA08000));  // on the selection colour
    EXPECT_EQ(At(ox + 30, oy + 1), Q(0xFFFFFF));  // behind the text: the field's face
}

// A component drawn by the combo-box painter's decoration.
class ComboFace : public GComponent {
public:
    bool PaintDecoration() override { return PaintDecorationByPainter(this); }
};

TEST_F(PainterTest, ComboFaceKeepsTheCaptionClearOfTheDropButton) {
    auto* combo = new ComboFace;
    combo->SetPainter(theme_->GetPainter(PAINTER_COMBO_BOX));
    // A drop list shows only the face: no edit field is painted over it.
    ASSERT_TRUE(combo->Create(scene_, STYLE_VISIBLE | STYLE_DROPLIST, 10, 10, 60, 20, 1));
    combo->SetText("abcdefghijklmnop");  // 64 pixels
    Paint();
    G_RECT button;
    ASSERT_TRUE(GetWidgetPainter(combo)->GetDropButtonRect(combo, button));
    // The square at the right end of the 60 x 20 client area.
    EXPECT_EQ(button.left, 40);
    EXPECT_EQ(button.right, 60);
    EXPECT_EQ(button.bottom, 20);
    const G_RECT text = FindColour(0x000000, 0, 0, 200, 60);
    EXPECT_EQ(text.left, 10 + 2);
    EXPECT_EQ(text.top, 10 + (20 - kTextFontHeight) / 2);
    EXPECT_LE(text.right, 10 + 40);  // cut at the drop button
    EXPECT_EQ(At(10 + 50, 15), Q(0xEEEEEE));
}

TEST_F(PainterTest, AFailedClipSkipsTheCaptionInsteadOfDrawingEverywhere) {
    auto* combo = new ComboFace;
    combo->SetPainter(theme_->GetPainter(PAINTER_COMBO_BOX));
    ASSERT_TRUE(combo->Create(scene_, STYLE_VISIBLE | STYLE_DROPLIST, 10, 10, 12, 30, 1));  // narrower than high
    combo->SetText("abcdefghijklmnop");
    Paint();
    const G_RECT text = FindColour(0x000000, 0, 0, 200, 60);
    EXPECT_LE(text.right, text.left);  // nothing drawn
    EXPECT_EQ(At(12, 12), Q(0xEEEEEE));
}

class Table : public GListBox, public GTableColumns {
public:
    int GetColumnCount() override { return 2; }
    const char* GetColumnCaption(int column) override { return column == 0 ? "A" : "BB"; }
    int GetColumnWidth(int column) override { return column == 0 ? 40 : 60; }
    GTableColumns* GetTableColumns() override { return this; }
};

TEST_F(PainterTest, GridDrawsColumnCaptionsInItsCaptionBar) {
    auto* table = new Table;
    table->SetPainter(theme_->GetPainter(PAINTER_GRID));
    ASSERT_TRUE(table->Create(scene_, STYLE_VISIBLE | STYLE_BORDER | STYLE_CAPTION, 0, 0, 120, 100, 1, nullptr));
    table->MarkDirty();
    Paint();
    // Between the border (5) and the bar's bottom (30): text 8 high at y = 5 + 8.
    const G_RECT a = FindColour(0x000000, 6, 6, 40, 28);
    EXPECT_EQ(a.left, (40 - kTextGlyph) / 2);
    EXPECT_EQ(a.top, 5 + (30 - 5 - kTextFontHeight) / 2);
    const G_RECT b = FindColour(0x000000, 40, 6, 100, 28);
    EXPECT_EQ(b.left, 40 + (60 - 2 * kTextGlyph) / 2);
}

}  // namespace
}  // namespace kl::test
