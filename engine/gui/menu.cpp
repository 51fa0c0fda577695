/*
 * Runs pop-up menus as modal lists whose submenus are child components. Moving the pointer onto an
 * item with children opens a submenu that borrows those children: they are linked into its chain
 * with their parent pointer cleared, while the parent item goes on owning them. Closing must hand
 * them back before the submenu goes away. Commands climb from a submenu to the root menu, and
 * ending the modal state from any level closes the whole chain.
 */
#include "engine/gui/menu.h"

#include <algorithm>
#include <climits>

#include "engine/gui/component_host.h"
#include "engine/gui/widget_painter.h"
#include "engine/platform/key_numbers.h"

namespace {

constexpr int kPopupIdentifier = -3;

// The picture the menus are shown in; without one nothing is too close to an edge.
void GetScreenSize(int& width, int& height) {
    // Half of INT_MAX leaves room for the sums of position and size that are compared with it.
    width = INT_MAX / 2;
    height = INT_MAX / 2;
    if (GSurface* screen = GetPaintSurface()) {
        width = screen->GetWidth();
        height = screen->GetHeight();
    }
}

bool ContainsScreenPoint(GComponent* component, int x, int y) {
    int sx = 0;
    int sy = 0;
    component->GetScreenPosition(sx, sy);
    return x >= sx && x < sx + component->GetWidth() && y >= sy && y < sy + component->GetHeight();
}

}  // namespace

// The rectangle spans the content width, not the item's own width, so the row reacts and is drawn
// from side to side. With no horizontal scroll, position 10, y 30, height 20 and content width
// 100, it is 0, 20, 101, 40.
void GItemMenu::GetRect(G_RECT& rect) {
    const int h = owner_ ? owner_->GetHPosition() : 0;
    const int v = owner_ ? owner_->GetVPosition() : 0;
    int content_width = width_;
    if (owner_) {
        G_RECT content;
        owner_->GetContentRect(content);
        content_width = content.right - content.left;
    }
    rect = G_RECT{-h, y_ - v, content_width + 1 - h, y_ + height_ - v};
}

// A press anywhere in the row selects; nothing is expanded in place, because a submenu shows the
// children.
bool GItemMenu::HandleLeftDown(int, int, int) {
    Select();
    return false;
}

bool GItemMenu::HandleDoubleClick(int flags, int x, int y) {
    OnDoubleClick(flags, x, y);
    return false;
}

GItemMenuSeparator::GItemMenuSeparator(GWidgetPainter& painter)
    : GItemMenu(painter, nullptr, 0, 0xFFFFFF) {
    image_index_ = 0;
    // HitTest refuses an item that is not enabled, so a separator cannot be hit.
    enabled_ = 0;
    G_RECT padding;
    painter.GetItemPadding(this, padding);
    const int line = painter.GetSeparatorHeight();
    width_ = 0;
    height_ = line + padding.top + padding.bottom;
}

GMenu::GMenu() { painter_ = GetThemePainter(PAINTER_MENU); }

// Borrowed items must leave the chain before the base destructor runs: with their parent pointer
// cleared they would count as roots and be deleted, although their parent item still owns them.
GMenu::~GMenu() {
    if (GMenu* submenu = GetOpenSubmenu()) CloseSubmenu(submenu, false);
    ReleaseSubmenuItems();
}

bool GMenu::CreatePopup(uint32_t style, GImageList* images) {
    if (!GComponent::Create(nullptr, style, 0, 0, 100, 100, kPopupIdentifier)) return false;
    image_list_ = images;
    return true;
}

void GMenu::Popup(int x, int y) {
    // An identifier of -1 is taken as not yet created; CreatePopup passes another one, so a later
    // Popup skips this.
    if (identifier_ == -1) {
        CreatePopup(STYLE_BORDER, nullptr);
        FitToItems(this);
    }
    if (GMenu* submenu = GetOpenSubmenu()) CloseSubmenus(submenu);
    // A highlight left from the last time would point at nothing the user did.
    if (selected_) {
        selected_ = nullptr;
        MarkDirty();
    }
    PlaceAt(this, x, y);
    DoModal();
}

void GMenu::OnCommand(GItem* item) {
    if (GMenu* parent = GetParentMenu()) parent->OnCommand(item);
}

GMenu* GMenu::GetOpenSubmenu() const {
    if (children_.empty()) return nullptr;
    auto* submenu = dynamic_cast<GMenu*>(children_.front());
    // The parent item marks a submenu as open. ReleaseSubmenuItems clears it, so a closed submenu
    // that is still a child no longer counts.
    return submenu && submenu->parent_item_ ? submenu : nullptr;
}

GMenu* GMenu::GetParentMenu() const {
    return parent_item_ ? dynamic_cast<GMenu*>(parent_) : nullptr;
}

GMenu* GMenu::GetRootMenu() {
    GMenu* root = this;
    // The bound ends the walk even if the parent links formed a loop.
    for (int guard = 0; guard < 10000; ++guard) {
        GMenu* parent = root->GetParentMenu();
        if (!parent) break;
        root = parent;
    }
    return root;
}

void GMenu::EndModal() {
    // Closing the chain releases submenus, possibly this one: they go when the event ends.
    GEventScope scope;
    // The root is looked up first, because closing clears the parent items through which it is
    // found.
    GMenu* root = GetRootMenu();
    if (GMenu* submenu = root->GetOpenSubmenu()) CloseSubmenus(submenu);
    // The base version is named explicitly; a plain call would enter this method again.
    root->GComponent::EndModal();
}

GMenu* GMenu::FindLevelAt(int x, int y) {
    // Deeper levels are asked first, so where menus overlap the submenu gets the point.
    if (GMenu* submenu = GetOpenSubmenu()) {
        if (GMenu* level = submenu->FindLevelAt(x, y)) return level;
    }
    return ContainsScreenPoint(this, x, y) ? this : nullptr;
}

GComponent* GMenu::FindModalTarget(int x, int y) {
    GMenu* level = FindLevelAt(x, y);
    return level ? level : this;
}

void GMenu::HandleLeftDownFrame(int, int, int) { EndModal(); }

void GMenu::HandleRightDownFrame(int, int, int) { EndModal(); }

void GMenu::HandleLeftDown(int flags, int x, int y) {
    GItem* item = ItemAtMousePoint(this, x, y);
    if (!item) return;
    item->HandleLeftDown(flags, x, y);
    if (!item->HasChildren()) OnCommand(item);
}

void GMenu::HandleRightDown(int flags, int x, int y) {
    GItem* item = ItemAtMousePoint(this, x, y);
    if (!item) return;
    item->HandleRightDown(flags, x, y);
    if (!item->HasChildren()) OnCommand(item);
}

void GMenu::HandleMouseMove(int flags, int x, int y) {
    // The search changes its arguments, so it gets copies and OnMouseMove receives the original
    // point.
    int ix = x;
    int iy = y;
    GItem* item = ItemAtMovePoint(this, ix, iy);
    if (item != selected_) {
        GEventScope scope;
        if (GMenu* submenu = GetOpenSubmenu()) CloseSubmenus(submenu);
        selected_ = item;
        auto* parent = dynamic_cast<GItemTree*>(item);
        if (parent && parent->HasChildren()) {
            auto* submenu = new GMenu;
            submenu->CreatePopup(STYLE_VISIBLE | STYLE_BORDER, nullptr);
            // The submenu must be a child before OpenSubmenu, which reads its parent to work out
            // the position.
            AddChild(this, submenu);
            OpenSubmenu(submenu, parent);
        }
        MarkDirty();
    }
    OnMouseMove(flags, x, y);
}

bool GMenu::HandleKeyDownFirst(int key, int, int) {
    if (key == kKeyEscape) {
        EndModal();
        return false;
    }
    if (key != kKeyEnter) return true;
    GEventScope scope;
    if (GItem* item = selected_) {
        // Enter on an item with children is consumed without effect; without a selection it just
        // closes the menus.
        if (item->HasChildren()) return false;
        OnCommand(item);
    }
    EndModal();
    return false;
}

GItemTree* GMenu::CreateItem(const char* text, int font, int colour, int value) {
    ResolveFontAndColour(font, colour);
    auto* item = new GItemMenu(*painter_, text, font, colour);
    item->SetValue(value);
    return item;
}

GItemTree* GMenu::AddItem(GItemTree* parent, const char* text, int font, int colour, int value) {
    GItemTree* item = nullptr;
    // Null or empty text makes a separator, appended to the menu itself; parent, font and colour
    // are not used for it.
    if (!text || !*text) {
        item = new GItemMenuSeparator(*painter_);
        item->SetValue(value);
        InsertItem(GetLastItem(), this, item);
    } else {
        item = GTree::AddItem(font, parent, this, text, colour, value);
    }
    FitToItems(this);
    return item;
}

void GMenu::FitToItems(GMenu* menu) {
    if (!menu) return;
    GWidgetPainter* painter = menu->painter_;
    int widest = 0;
    int total = 0;
    for (GItem* item = menu->first_; item; item = item->GetNextSibling()) {
        int w = 0;
        G_RECT rect;
        // The right edge, not the text's width, is taken, so the room left of the text counts too.
        // A right edge of 80 and a button 12 wide need 92.
        if (painter->GetItemTextRect(item, rect)) w = rect.right;
        if (item->HasChildren() && painter->GetItemButtonRect(item, rect)) {
            w += rect.right - rect.left;
        }
        widest = std::max(widest, w);
        total += item->GetHeight();
    }
    G_RECT frame;
    G_RECT padding;
    painter->GetFrameSize(menu, frame);
    painter->GetPadding(padding);
    menu->width_ = frame.left + frame.right + padding.left + padding.right + widest;
    menu->height_ = frame.top + frame.bottom + padding.top + padding.bottom + total;
    // SetSize is allowed on linked items here because the heights stay the same, so every y and
    // the total height remain valid, and the new widest width is stored right after.
    for (GItem* item = menu->first_; item; item = item->GetNextSibling()) {
        item->SetSize(widest, item->GetHeight());
    }
    menu->SetWidestWidth(widest);
    menu->SetLayoutNeeded();
    menu->MarkDirty();
}

void GMenu::PlaceAt(GMenu* menu, int x, int y) {
    if (!menu) return;
    int screen_width = 0;
    int screen_height = 0;
    GetScreenSize(screen_width, screen_height);
    // On a screen 800 wide, a menu of width 50 opened at x 100 goes to 101; at x 780 it would
    // reach 831, so it goes left to 730.
    const int px = x + 1 + menu->width_ < screen_width ? x + 1 : x - menu->width_;
    const int py = y + 1 + menu->height_ < screen_height ? y + 1 : y - menu->height_;
    menu->SetPosition(px, py);
}

void GMenu::OpenSubmenu(GMenu* submenu, GItemTree* item) {
    if (!submenu || !item) return;
    submenu->parent_item_ = item;
    GItem* after = nullptr;
    for (int i = 0; i < item->GetChildCount(); ++i) {
        GItemTree* child = item->GetChild(i);
        child->SetParentItem(nullptr);
        InsertItem(after, submenu, child);
        after = child;
    }
    // The size must be known before placing, as both edge checks use it.
    FitToItems(submenu);

    int screen_width = 0;
    int screen_height = 0;
    GetScreenSize(screen_width, screen_height);
    int x = 0;
    int y = item->GetY();
    if (GComponent* parent = submenu->parent_) {
        G_RECT frame;
        parent->GetPainter()->GetFrameSize(parent, frame);
        G_RECT content;
        parent->GetContentRect(content);
        const int right = frame.right + content.right - content.left;
        int sx = 0;
        int sy = 0;
        parent->GetScreenPosition(sx, sy);
        // x is relative to the parent. With the parent at 700, right 90 and width 120, the sum 910
        // passes a screen of 800, so x becomes -119 and the submenu overlaps the parent's left
        // edge by one pixel.
        x = sx + right + submenu->width_ >= screen_width ? 1 - submenu->width_ : right;
        G_RECT client;
        parent->GetClientRect(client);
        int cx = 0;
        int cy = 0;
        parent->GetClientOffset(cx, cy);
        y = item->GetY() + (parent->GetHeight() - (client.bottom - client.top)) - 2 * cy;
    }
    submenu->SetPosition(x, y);
    int sx = 0;
    int sy = 0;
    submenu->GetScreenPosition(sx, sy);
    // A submenu at 500 with height 150 on a screen 600 high is moved up by 51, which puts its
    // lower edge at 599.
    if (sy + submenu->height_ >= screen_height) {
        submenu->SetPosition(x, y - (sy + submenu->height_ - (screen_height - 1)));
    }
    submenu->SetVisible(true);
    submenu->MarkDirty();
}

void GMenu::ReleaseSubmenuItems() {
    if (!parent_item_) return;
    // Parents are restored first, since ReleaseAllItems cuts the links this loop follows.
    for (GItem* item = first_; item; item = item->GetNext()) {
        if (auto* tree_item = dynamic_cast<GItemTree*>(item)) tree_item->SetParentItem(parent_item_);
    }
    ReleaseAllItems();
    parent_item_ = nullptr;
}

void GMenu::CloseSubmenus(GMenu* submenu) { CloseSubmenu(submenu, true); }

void GMenu::CloseSubmenu(GMenu* submenu, bool repaint) {
    if (!submenu || !submenu->parent_item_) return;
    GEventScope scope;
    if (GMenu* deeper = submenu->GetOpenSubmenu()) CloseSubmenu(deeper, repaint);
    // The root is found before the items are released; without its parent item the submenu would
    // look like a root itself.
    GMenu* root = submenu->GetRootMenu();
    submenu->ReleaseSubmenuItems();
    // What it covered belongs to whatever lies under the menus.
    if (repaint && root != submenu) {
        if (GComponent* under = root->GetParent()) under->MarkDirty();
    }
    if (GComponent* parent = submenu->parent_) RemoveChild(submenu, parent, true);
}

void GMenu::DeleteAllItems() {
    if (GMenu* submenu = GetOpenSubmenu()) CloseSubmenus(submenu);
    // A submenu only borrows its items, so emptying it returns them instead of deleting them.
    if (parent_item_) {
        ReleaseSubmenuItems();
        MarkDirty();
        return;
    }
    GTree::DeleteAllItems();
}
