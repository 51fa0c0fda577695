#pragma once
// Holds GMenu, GItemMenu and GItemMenuSeparator.
// GMenu: a popup menu built on the tree. Its items may have children, which open as a submenu
// beside the item while the pointer rests on it (to the left when there is no room on the
// right). An open submenu is a GMenu that is the first child component of its parent menu; it
// shows the item's children as its top level for as long as it is open, and is released when
// it closes. While the root menu is the top modal component, the pointer goes to the deepest
// open level under it, and a press outside every level reaches the root as a frame press,
// which closes the whole chain; so does Escape.
#include "engine/gui/tree.h"

// A menu item: its row spans the menu's whole content width; a press selects it (a menu shows
// an item's children in a submenu, never in its own list).
class GItemMenu : public GItemTree {
public:
    using GItemTree::GItemTree;

    void GetRect(G_RECT& rect) override;
    bool HandleLeftDown(int flags, int x, int y) override;
    bool HandleRightDown(int flags, int x, int y) override { return HandleLeftDown(flags, x, y); }
    bool HandleDoubleClick(int flags, int x, int y) override;
    bool HandleRightDoubleClick(int flags, int x, int y) override {
        return HandleDoubleClick(flags, x, y);
    }
};

// A line between groups of items: never enabled, so it is never pointed at or chosen.
class GItemMenuSeparator : public GItemMenu {
public:
    explicit GItemMenuSeparator(GWidgetPainter& painter);

    bool IsEnabled() override { return false; }
};

class GMenu : public GTree {
public:
    // Takes the theme's menu painter.
    GMenu();
    // Closes an open submenu first: its items belong to this menu's items.
    ~GMenu() override;

    // Created without parent, at 0, 0, 100 x 100, identifier -3.
    virtual bool CreatePopup(uint32_t style, GImageList* images);
    // Creates the menu on first use, places it beside the point (screen coordinates) and opens
    // it modal over the current scene.
    virtual void Popup(int x, int y);
    // An item without children was chosen. A submenu passes it on to its parent menu, so the
    // root menu hears of every level.
    virtual void OnCommand(GItem* item);

    // Closes the whole chain from the root.
    void EndModal() override;
    // The deepest open level whose rectangle holds the screen point, else this menu.
    GComponent* FindModalTarget(int x, int y) override;
    void HandleLeftDownFrame(int flags, int x, int y) override;
    void HandleRightDownFrame(int flags, int x, int y) override;
    void HandleLeftDown(int flags, int x, int y) override;
    void HandleRightDown(int flags, int x, int y) override;
    void HandleMouseMove(int flags, int x, int y) override;
    bool HandleKeyDownFirst(int key, int repeat, int flags) override;
    GItemTree* CreateItem(const char* text, int font, int colour, int value) override;

    // Without a text (null or empty) a separator at the end; otherwise an item under the
    // parent item (or at the top level) carrying the value. The menu is then fitted.
    GItemTree* AddItem(GItemTree* parent, const char* text, int font, int colour, int value = -1);
    using GTree::AddItem;
    // Sizes the menu so that its content holds its top level exactly; every top-level item
    // becomes that wide.
    static void FitToItems(GMenu* menu);
    // To the right of and below the point, or to the left of or above it at the screen edge.
    static void PlaceAt(GMenu* menu, int x, int y);
    // Shows the item's children in the submenu (already a child of the item's menu) beside
    // the item.
    static void OpenSubmenu(GMenu* submenu, GItemTree* item);
    // Closes the submenu and its own open submenus: the items go back to their parent item,
    // the submenu leaves its parent menu and is released.
    static void CloseSubmenus(GMenu* submenu);
    // Every item deleted (after the submenu is closed); a submenu only lets its items go.
    void DeleteAllItems() override;

    GMenu* GetOpenSubmenu() const;
    // Null for a root menu.
    GMenu* GetParentMenu() const;
    GMenu* GetRootMenu();
    GItemTree* GetParentItem() const { return parent_item_; }

protected:
    static void CloseSubmenu(GMenu* submenu, bool repaint);
    // Gives the items of a submenu back to their parent item.
    void ReleaseSubmenuItems();
    GMenu* FindLevelAt(int x, int y);

    GItemTree* parent_item_ = nullptr;
};
