/*
 * Builds its widgets once, in the scene's constructor, with fixed positions and sample content.
 * Make hands back either a created widget or null, so content is added only to widgets that exist.
 * The popup's item tree is filled at the same time and waits for OnRightDown to open it, while the
 * button reaches the scene's message box through its parent.
 */
#include "frontend/scene_test.h"

#include <string>

#include "engine/base/cp1251.h"
#include "engine/gui/combo_box.h"
#include "engine/gui/edit.h"
#include "engine/gui/list_box.h"
#include "engine/gui/static_text.h"
#include "engine/gui/tree.h"

namespace {

constexpr uint32_t kShown = STYLE_VISIBLE | STYLE_BORDER;

// Construction has two stages: the default constructor, then Create with the parent and the
// arguments. If Create refuses, the object is deleted here and the caller gets null.
template <class WIDGET, class... ARGS>
WIDGET* Make(GComponent* parent, ARGS... args) {
    auto* widget = new WIDGET;
    if (!widget->Create(parent, args...)) {
        delete widget;
        return nullptr;
    }
    return widget;
}

// The insert position is the list's last item at that moment, so the order of calls sets the order
// of rows.
void AddListItem(GListBox* list, const char* text, int font = -1, int colour = COLOR_DEFAULT) {
    GListBase::InsertItem(list->GetLastItem(), list, GListBox::CreateItem(colour, font, list, text));
}

}  // namespace

GSceneTest::GSceneTest() {
    if (auto* list = Make<GListBox>(this, kShown, 500, 200, 150, 300, 0, static_cast<GImageList*>(nullptr))) {
        AddListItem(list, "Test");
        AddListItem(list, "Color", 1, 0xA08000);
        AddListItem(list, "Test3");
        AddListItem(list, "Testing...Testing...Testing...Testing...");
        // Brings the list to 24 rows.
        for (int i = 0; i < 20; ++i) AddListItem(list, "Vertical");
    }
    if (auto* tree = Make<GTree>(this, kShown | STYLE_TREE_IMAGES, 900, 200, 150, 300, 0, static_cast<GImageList*>(nullptr))) {
        GItemTree* root = GTree::AddItem(-1, nullptr, tree, "Test Tree", COLOR_DEFAULT, 0);
        GTree::AddItem(-1, root, tree, "Antitest Tree Tree Tree", COLOR_DEFAULT, 0);
        // Kept as the parent of Sub0 to Sub19 below.
        GItemTree* second = GTree::AddItem(-1, root, tree, "Antitest2 Tree Tree Tree", COLOR_DEFAULT, 0);
        for (int i = 0; i < 20; ++i) GTree::AddItem(-1, second, tree, ("Sub" + std::to_string(i)).c_str(), COLOR_DEFAULT, 0);
        // A null parent puts the item at the top level, beside "Test Tree".
        GTree::AddItem(-1, nullptr, tree, "Test4", COLOR_DEFAULT, 0);
        GTree::AddItem(-1, nullptr, tree, "Test5", COLOR_DEFAULT, 0);
    }
    Make<GEdit>(this, kShown, 800, 800, 200, 0, 0, "Edit Box");
    if (auto* combo = Make<GComboBox>(this, kShown, 200, 800, 150, 21, 0)) {
        combo->SetDropDownHeight(70);
        for (int i = 1; i <= 7; ++i) GComboBox::AddString(("CBox" + std::to_string(i)).c_str(), combo, -1);
    }
    Make<GStatic>(this, kShown, 500, 800, 100, 0, 0,
                  "Static Test #1<color=0xff> Continue <default>Repeat this action two times.\n\n"
                  "<color=\"blue\">1234567890-1234567890-1234567890-1234567890");
    Make<CCButtonMB>(this, kShown, 130, 700, 100, 19, 0, "Кнопка"_cp.c_str());

    popup_.AddItem(nullptr, "Menu Test 1", -1, COLOR_DEFAULT);
    popup_.AddItem(nullptr, nullptr, -1, COLOR_DEFAULT);
    popup_.AddItem(nullptr, "Menu Test 2", -1, COLOR_DEFAULT);
    GItemTree* third = popup_.AddItem(nullptr, "Menu Test 3", 0, 0x0000FF);
    GItemTree* last = nullptr;
    // Each pass overwrites last, so it ends as "Menu Level 26" and the third level hangs under
    // that entry only.
    for (const char* text : {"Menu Level 2", "Menu Level 22", "Menu Level 23", "Menu Level 24", "Menu Level 25",
                             "Menu Level 26"})
        last = popup_.AddItem(third, text, -1, COLOR_DEFAULT);
    popup_.AddItem(last, "Menu Level 3", -1, COLOR_DEFAULT);
    popup_.AddItem(last, "Menu Level 33", -1, COLOR_DEFAULT);
}

void GSceneTest::OnRightDown(int, int x, int y) {
    int sx = 0;
    int sy = 0;
    // The click is relative to the scene and the popup wants screen coordinates: a click at 5, 5
    // in a scene at 10, 20 opens it at 15, 25.
    GetScreenPosition(sx, sy);
    popup_.Popup(sx + x, sy + y);
}

void CCButtonMB::OnClick(int, int, int) {
    // Under a parent of another type the cast gives null and the click does nothing.
    auto* scene = dynamic_cast<GSceneTest*>(parent_);
    if (scene) scene->GetMessageBox().Show("Проверочное сообщение"_cp.c_str(), "Message Box Testing", 3);
}
