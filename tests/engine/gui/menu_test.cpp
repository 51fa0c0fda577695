#include <gtest/gtest.h>

#include "engine/gui/menu.h"
#include "tests/engine/gui/tree_menu_edit_fixture.h"

namespace kl::test {
namespace {

using Texts = std::vector<std::string>;

class CommandMenu : public GMenu {
public:
    void OnCommand(GItem* item) override { commands.push_back(item->GetText()); }
    std::vector<std::string> commands;
};

class MenuTest : public TreeMenuEditFixture {
protected:
    // "One", a separator, "Two" (with "Two A" and "Two B", which holds "Deep 1" and
    // "Deep 2"), "Three".
    void SetUp() override {
        TreeMenuEditFixture::SetUp();
        menu_ = new CommandMenu;
        one_ = menu_->AddItem(nullptr, "One", -1, COLOR_DEFAULT, 1);
        separator_ = menu_->AddItem(nullptr, nullptr, -1, COLOR_DEFAULT);
        two_ = menu_->AddItem(nullptr, "Two", -1, COLOR_DEFAULT, 2);
        two_a_ = menu_->AddItem(two_, "Two A", -1, COLOR_DEFAULT, 21);
        two_b_ = menu_->AddItem(two_, "Two B", -1, COLOR_DEFAULT, 22);
        deep1_ = menu_->AddItem(two_b_, "Deep 1", -1, COLOR_DEFAULT, 221);
        menu_->AddItem(two_b_, "Deep 2", -1, COLOR_DEFAULT, 222);
        three_ = menu_->AddItem(nullptr, "Three", -1, COLOR_DEFAULT, 3);
    }
    void TearDown() override {
        delete menu_;
        TreeMenuEditFixture::TearDown();
    }
    bool IsOpen() { return game_->GetTopModal() == menu_ && menu_->IsVisible(); }
    static int ScreenX(GComponent* c) { return ScreenRect(c).left; }
    static int ScreenY(GComponent* c) { return ScreenRect(c).top; }

    CommandMenu* menu_ = nullptr;
    GItemTree* one_ = nullptr;
    GItemTree* separator_ = nullptr;
    GItemTree* two_ = nullptr;
    GItemTree* two_a_ = nullptr;
    GItemTree* two_b_ = nullptr;
    GItemTree* deep1_ = nullptr;
    GItemTree* three_ = nullptr;
};

TEST_F(MenuTest, FitsItsTopLevelAndPopsUpBesideThePoint) {
    EXPECT_EQ(Chain(menu_), (Texts{"One", "", "Two", "Three"}));
    menu_->Popup(100, 100);
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(menu_->GetParent(), scene_);
    EXPECT_EQ(menu_->GetX(), 101);
    EXPECT_EQ(menu_->GetY(), 101);
    // Texts start at 30; "Two" (12 wide) with the submenu arrow (16) is the widest: 58.
    G_RECT content;
    menu_->GetContentRect(content);
    EXPECT_EQ(content.right - content.left, 58);
    EXPECT_EQ(menu_->GetWidth(), 58 + 2 + 4);
    EXPECT_EQ(content.bottom, 16 * 3 + 5);
    EXPECT_EQ(two_->GetWidth(), 58);
    EXPECT_EQ(one_->GetWidth(), 58);
    EXPECT_EQ(separator_->GetHeight(), 5);
    Paint();
    EXPECT_FALSE(menu_->HasVBar());
    EXPECT_FALSE(menu_->HasHBar());

    menu_->EndModal();
    // At the screen's right and bottom edges it opens to the left of and above the point.
    menu_->Popup(1000, 760);
    EXPECT_EQ(menu_->GetX(), 1000 - menu_->GetWidth());
    EXPECT_EQ(menu_->GetY(), 760 - menu_->GetHeight());
}

TEST_F(MenuTest, PointingOpensAndClosesSubmenus) {
    menu_->Popup(100, 100);
    MoveToItem(menu_, one_);
    EXPECT_EQ(menu_->GetSelection(), one_);
    EXPECT_EQ(menu_->GetOpenSubmenu(), nullptr);

    MoveToItem(menu_, two_);
    GMenu* sub = menu_->GetOpenSubmenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetParentItem(), two_);
    EXPECT_EQ(Chain(sub), (Texts{"Two A", "Two B"}));
    EXPECT_TRUE(sub->IsVisible());
    // To the right: it starts over the root's right padding and border.
    EXPECT_EQ(ScreenX(sub), ScreenX(menu_) + menu_->GetWidth() - 2);
    EXPECT_EQ(ScreenY(sub), ScreenY(menu_) + 1 + 2 + two_->GetY());
    // The children belong to the submenu's top level while it is open.
    EXPECT_EQ(two_a_->GetParent(), nullptr);
    EXPECT_EQ(menu_->GetChildCount(), 1);

    // Into the submenu and on to the deepest level.
    MoveToItem(sub, two_b_);
    GMenu* deep = sub->GetOpenSubmenu();
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(Chain(deep), (Texts{"Deep 1", "Deep 2"}));
    EXPECT_EQ(menu_->FindModalTarget(ScreenX(deep) + 5, ScreenY(deep) + 5), deep);
    EXPECT_EQ(menu_->FindModalTarget(ScreenX(sub) + 5, ScreenY(sub) + 5), sub);
    EXPECT_EQ(menu_->FindModalTarget(5, 5), menu_);
    EXPECT_EQ(menu_->GetSelection(), two_);  // the root keeps pointing at "Two"

    // Another item of the root closes both levels and gives the items back.
    MoveToItem(menu_, three_);
    EXPECT_EQ(menu_->GetOpenSubmenu(), nullptr);
    EXPECT_EQ(menu_->GetChildCount(), 0);
    EXPECT_EQ(two_a_->GetParent(), two_);
    EXPECT_EQ(deep1_->GetParent(), two_b_);
    EXPECT_EQ(two_a_->GetOwner(), nullptr);

    // Every hover makes a new submenu; the closed ones are released (the leak checker sees
    // any that stay).
    for (int i = 0; i < 20; ++i) {
        MoveToItem(menu_, two_);
        MoveToItem(menu_, one_);
    }
    EXPECT_EQ(menu_->GetChildCount(), 0);
}

TEST_F(MenuTest, SubmenusOpenToTheLeftAndStayOnScreen) {
    // The root fits above the bottom; its submenu would not and moves up.
    menu_->Popup(1024 - 70, 706);
    ASSERT_EQ(ScreenY(menu_), 707);
    MoveToItem(menu_, two_);
    GMenu* sub = menu_->GetOpenSubmenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(ScreenX(sub), ScreenX(menu_) + 1 + 2 + 1 - sub->GetWidth());
    EXPECT_LE(ScreenX(sub) + sub->GetWidth(), ScreenX(menu_) + 4);
    EXPECT_EQ(ScreenY(sub) + sub->GetHeight(), 768 - 1);
}

TEST_F(MenuTest, SeparatorsAreNeverPointedAtOrChosen) {
    menu_->Popup(100, 100);
    MoveToItem(menu_, two_);
    ASSERT_NE(menu_->GetOpenSubmenu(), nullptr);
    MoveToItem(menu_, separator_, 40, 2);
    EXPECT_EQ(menu_->GetSelection(), nullptr);
    EXPECT_EQ(menu_->GetOpenSubmenu(), nullptr);
    ClickItem(menu_, separator_, 40, 2);
    EXPECT_TRUE(menu_->commands.empty());
    EXPECT_TRUE(IsOpen());
}

TEST_F(MenuTest, ClicksChooseAndKeepTheMenuOpen) {
    menu_->Popup(100, 100);
    ClickItem(menu_, one_, 40, 4);
    EXPECT_EQ(menu_->commands, (Texts{"One"}));
    EXPECT_TRUE(IsOpen());
    ClickItem(menu_, two_, 40, 4);  // an item with children is no command
    EXPECT_EQ(menu_->commands, (Texts{"One"}));
    // A submenu's choice reaches the root menu.
    GMenu* sub = menu_->GetOpenSubmenu();
    ASSERT_NE(sub, nullptr);
    ClickItem(sub, two_a_, 20, 4, GUiDriver::kRight);
    EXPECT_EQ(menu_->commands, (Texts{"One", "Two A"}));
    EXPECT_TRUE(IsOpen());
    // Double clicks never expand an item inside a menu.
    int x = 40;
    int y = 4;
    ItemToScreen(menu_, three_, x, y);
    driver_->DoubleClick(x, y);
    EXPECT_EQ(Chain(menu_), (Texts{"One", "", "Two", "Three"}));
}

TEST_F(MenuTest, KeysAndOutsidePressesCloseTheWholeChain) {
    struct Case {
        const char* name;
        void (*close)(GUiDriver&);
        Texts commands;
    };
    const Case cases[] = {
        {"Escape", [](GUiDriver& d) { d.Key(kEscape); }, {}},
        {"outside click", [](GUiDriver& d) { d.Click(700, 500); }, {}},
        {"outside right press", [](GUiDriver& d) { d.Click(5, 5, GUiDriver::kRight); }, {}},
        {"Enter with a submenu open", [](GUiDriver& d) { d.Key(kEnter); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu_->Popup(100, 100);
        MoveToItem(menu_, two_);
        GMenu* sub = menu_->GetOpenSubmenu();
        ASSERT_NE(sub, nullptr);
        MoveToItem(sub, two_b_);
        ASSERT_NE(sub->GetOpenSubmenu(), nullptr);
        c.close(*driver_);
        if (std::string(c.name) == "Enter with a submenu open") {
            // Enter on an item with children does nothing; Escape then ends it.
            EXPECT_TRUE(IsOpen());
            driver_->Key(kEscape);
        }
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(game_->GetTopModal(), nullptr);
        EXPECT_EQ(menu_->GetParent(), nullptr);
        EXPECT_EQ(menu_->GetChildCount(), 0);
        EXPECT_EQ(two_a_->GetParent(), two_);
        EXPECT_EQ(menu_->commands, c.commands);
        // The items stay for the next popup.
        EXPECT_EQ(Chain(menu_), (Texts{"One", "", "Two", "Three"}));
    }
}

TEST_F(MenuTest, EnterChoosesThePointedItemAndCloses) {
    menu_->Popup(100, 100);
    MoveToItem(menu_, three_);
    driver_->Key(kEnter);
    EXPECT_EQ(menu_->commands, (Texts{"Three"}));
    EXPECT_FALSE(IsOpen());
    menu_->Popup(100, 100);
    EXPECT_EQ(menu_->GetSelection(), nullptr);
    driver_->Key(kEnter);  // nothing pointed at: it just closes
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(menu_->commands, (Texts{"Three"}));
    EXPECT_FALSE(menu_->HandleKeyDownFirst(kEscape, 0, 0));
    EXPECT_TRUE(menu_->HandleKeyDownFirst(kDown, 0, 0));  // no arrow keys in menus
}

TEST_F(MenuTest, ARootDestroyedWithSubmenusOpenFreesEverythingOnce) {
    menu_->Popup(100, 100);
    MoveToItem(menu_, two_);
    MoveToItem(menu_->GetOpenSubmenu(), two_b_);
    Paint();
    delete menu_;
    menu_ = nullptr;
    EXPECT_EQ(game_->GetTopModal(), nullptr);
    EXPECT_EQ(scene_->GetChildCount(), 0);
    Paint();
}

TEST_F(MenuTest, DeleteAllItemsClosesTheSubmenuFirst) {
    menu_->Popup(100, 100);
    MoveToItem(menu_, two_);
    ASSERT_NE(menu_->GetOpenSubmenu(), nullptr);
    GListBase* list = menu_;  // callers that hold any list reach the menu's own version
    list->DeleteAllItems();
    EXPECT_EQ(menu_->GetFirstItem(), nullptr);
    EXPECT_EQ(menu_->GetOpenSubmenu(), nullptr);
    EXPECT_EQ(menu_->GetSelection(), nullptr);
    menu_->AddItem(nullptr, "Again", -1, COLOR_DEFAULT);
    EXPECT_EQ(Chain(menu_), (Texts{"Again"}));
    Paint();
}

TEST_F(MenuTest, OpenMenusPaintTheirItems) {
    scene_->SetPainter(GetThemePainter(PAINTER_DIALOG));
    scene_->MarkDirty();
    menu_->Popup(100, 100);
    MoveToItem(menu_, two_);
    Paint();
    // The pointed item in the selection colour over the whole row, the menu in 0xF0F0F0.
    int x = 2;
    int y = 2;
    ItemToScreen(menu_, two_, x, y);
    EXPECT_EQ(At(x, y), Q(0xA08000));
    x = 45;
    y = 2;
    ItemToScreen(menu_, three_, x, y);
    EXPECT_EQ(At(x, y), Q(0xF0F0F0));
    GMenu* sub = menu_->GetOpenSubmenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(At(ScreenX(sub), ScreenY(sub)), Q(0xA0A0A0));  // border
    // Closing repaints what lay under the submenu.
    const int border_x = ScreenX(sub) + sub->GetWidth() - 1;
    const int border_y = ScreenY(sub) + 3;
    EXPECT_EQ(At(border_x, border_y), Q(0xA0A0A0));
    MoveToItem(menu_, one_);
    Paint();
    EXPECT_EQ(At(border_x, border_y), At(1000, 700));
}

}  // namespace
}  // namespace kl::test
