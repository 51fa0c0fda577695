// A picture for a person to look at: an expanded tree, an open menu with two submenu levels,
// an edit box with a selection and an open combo box, in the generated theme of the program
// folder. Written to tree_menu_edit.png in the test output folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/game/scene.h"
#include "engine/gui/combo_box.h"
#include "engine/gui/menu.h"
#include "engine/surface/surface16.h"
#include "engine/theme/theme_windows.h"
#include "tests/engine/gui/tree_menu_edit_fixture.h"
#include "tests/harness/png_writer.h"
#include "tests/harness/test_game.h"
#include "tests/harness/ui_driver.h"

namespace kl::test {
namespace {

namespace fs = std::filesystem;

// The picture shows a selection while another widget has the focus.
class SelectedEdit : public GEdit {
public:
    void ShowSelection(int anchor, int end) {
        anchor_ = anchor;
        end_ = end;
        caret_ = end;
        caret_shown_ = 1;
        MarkDirty();
    }
};

// The middle of an item's row, a little inside its text.
void ItemPoint(GListBase* list, GItem* item, int& x, int& y) {
    x = 30;
    y = item->GetHeight() / 2;
    ItemToScreen(list, item, x, y);
}

TEST(TreeMenuEditPicture, TreeMenuEditAndComboBox) {
    const fs::path theme = fs::path(KL_PROGRAM_DIR) / "windows";
    ASSERT_TRUE(fs::exists(theme / "segoe_ui_semilight16bold.tga")) << "no generated theme in " << theme;

    auto game = std::make_unique<GTestGame>("tree_menu_edit");
    ASSERT_TRUE(game->Start());
    std::error_code error;
    fs::copy(theme, fs::path(game->GetFolder()) / "windows", fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    auto* windows = new GThemeWindows(game->GetPlatform(), game->GetDevice());
    game->SetTheme(windows);
    windows->LoadFonts();
    ASSERT_GE(windows->GetFont(nullptr), 0);

    auto* scene = new GScene;
    game->AddScene(scene);
    scene->SetPainter(GetThemePainter(PAINTER_DIALOG));
    GUiDriver driver(*game);

    // The tree of the widget test screen, two levels expanded, one item selected.
    auto* tree = new GTree;
    ASSERT_TRUE(tree->Create(scene, STYLE_VISIBLE | STYLE_BORDER | STYLE_TREE_IMAGES | STYLE_TREE_ROOT, 20, 20,
                             220, 300, 0, nullptr));
    GItemTree* root = GTree::AddItem(-1, nullptr, tree, "Test Tree", COLOR_DEFAULT, 0);
    GTree::AddItem(-1, root, tree, "Antitest Tree Tree Tree", COLOR_DEFAULT, 1);
    GItemTree* second = GTree::AddItem(-1, root, tree, "Antitest2 Tree Tree Tree", COLOR_DEFAULT, 2);
    GItemTree* selected = nullptr;
    for (int i = 0; i < 20; ++i) {
        GItemTree* sub = GTree::AddItem(-1, second, tree, ("Sub" + std::to_string(i)).c_str(), COLOR_DEFAULT, i);
        if (i == 3) selected = sub;
    }
    GTree::AddItem(-1, nullptr, tree, "Test4", COLOR_DEFAULT, 3);
    GTree::AddItem(-1, nullptr, tree, "Test5", COLOR_DEFAULT, 4);
    GItemTree::Expand(root);
    GItemTree::Expand(second);
    tree->SetSelection(selected);

    auto* edit = new SelectedEdit;
    ASSERT_TRUE(edit->Create(scene, STYLE_VISIBLE | STYLE_BORDER, 270, 20, 200, 24, 0, "Edit Box"));

    auto* combo = new GComboBox;
    ASSERT_TRUE(combo->Create(scene, STYLE_VISIBLE | STYLE_BORDER, 270, 70, 150, 24, 0, nullptr));
    for (int i = 1; i <= 7; ++i) GComboBox::AddString(("CBox" + std::to_string(i)).c_str(), combo, -1);
    GComboBox::SetCurSel(2, combo);

    // The popup menu of the widget test screen, opened down to its third level.
    GMenu menu;
    menu.AddItem(nullptr, "Menu Test 1", -1, COLOR_DEFAULT);
    menu.AddItem(nullptr, nullptr, -1, COLOR_DEFAULT);
    menu.AddItem(nullptr, "Menu Test 2", -1, COLOR_DEFAULT);
    GItemTree* third = menu.AddItem(nullptr, "Menu Test 3", 0, 0x0000FF);
    GItemTree* level26 = nullptr;
    for (const char* text : {"Menu Level 2", "Menu Level 22", "Menu Level 23", "Menu Level 24", "Menu Level 25",
                             "Menu Level 26"}) {
        level26 = menu.AddItem(third, text, -1, COLOR_DEFAULT);
    }
    menu.AddItem(level26, "Menu Level 3", -1, COLOR_DEFAULT);
    menu.AddItem(level26, "Menu Level 33", -1, COLOR_DEFAULT);
    menu.Popup(500, 20);
    int x = 0;
    int y = 0;
    ItemPoint(&menu, third, x, y);
    driver.MoveTo(x, y);
    GMenu* sub = menu.GetOpenSubmenu();
    ASSERT_NE(sub, nullptr);
    ItemPoint(sub, level26, x, y);
    driver.MoveTo(x, y);
    ASSERT_NE(sub->GetOpenSubmenu(), nullptr);

    // The combo box's list over everything, with the pointer's item highlighted.
    combo->HandleLeftDownClient(0, combo->GetWidth() - 10, 5);
    GListBoxForComboBox* list = combo->GetDropList();
    ASSERT_NE(list, nullptr);
    list->SetSelection(list->GetFirstItem()->GetNext()->GetNext()->GetNext()->GetNext());
    edit->ShowSelection(5, 8);

    scene->MarkDirty();
    game->PaintDirtyComponents();

    GSurface* screen = game->GetBackSurface();
    GSurface16 picture;
    picture.Allocate(1000, 340);
    picture.Blit(screen, 0, 0, 0, 0, 1000, 340, false);
    EXPECT_TRUE(WriteSurfacePng(picture, KL_TEST_OUTPUT_DIR "/tree_menu_edit.png"));

    menu.EndModal();
}

}  // namespace
}  // namespace kl::test
