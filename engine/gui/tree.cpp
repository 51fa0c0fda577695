/*
 * Keeps items that open and close in place inside a list box, and finds the item under a mouse
 * point. AddItem sets up owner, height, parent and width before the item goes under its parent or
 * to the end of the list. FitItemWidth does not lower the list's widest width when an item
 * shrinks, so an exact maximum takes the recount in UpdateWidestWidth.
 */
#include "engine/gui/tree.h"

#include <algorithm>

#include "engine/gui/component_host.h"
#include "engine/gui/widget_painter.h"
#include "engine/platform/key_numbers.h"

GTree::GTree() { painter_ = GetThemePainter(PAINTER_TREE); }

bool GTree::HandleKeyDownFirst(int key, int repeat, int flags) {
    if (!GListBox::HandleKeyDownFirst(key, repeat, flags)) return false;
    if (key != kKeyLeft && key != kKeyRight) return true;
    if (auto* item = dynamic_cast<GItemTree*>(selected_)) {
        if (key == kKeyRight && item->HasChildren() && !item->IsExpanded()) {
            GItemTree::Expand(item);
        } else if (key == kKeyLeft && item->IsExpanded()) {
            GItemTree::Collapse(item);
        }
    }
    // Left and Right end in false even with no item selected or nothing to open or close, the same
    // answer as for a key the list box has already refused to pass on.
    return false;
}

void GTree::ResolveFontAndColour(int& font, int& colour) {
    if (font < 0) font = painter_->GetFont(this);
    if (colour == COLOR_DEFAULT) colour = painter_->GetTextColor(this);
}

GItemTree* GTree::CreateItem(const char* text, int font, int colour, int value) {
    ResolveFontAndColour(font, colour);
    auto* item = new GItemTree(*painter_, text, font, colour);
    item->SetValue(value);
    return item;
}

GItemTree* GTree::AddItem(int font, GItemTree* parent, GTree* tree, const char* text, int colour,
                          int value) {
    if (!tree) return nullptr;
    // Resolved before the virtual CreateItem, so an override receives the painter's font and
    // colour in place of the default markers.
    tree->ResolveFontAndColour(font, colour);
    GItemTree* item = tree->CreateItem(text, font, colour, value);
    item->SetOwner(tree);
    G_RECT padding;
    tree->painter_->GetItemPadding(item, padding);
    // Tree items carry the item padding twice in their height.
    item->SetSize(item->GetWidth(), item->GetHeight() + padding.top + padding.bottom);
    // The parent is set before the width is fitted, because the painter's text rectangle depends
    // on the item's level.
    if (parent) item->SetParentItem(parent);
    FitItemWidth(tree, item);
    if (parent) {
        GItemTree::AddChild(parent, item);
    } else {
        InsertItem(tree->GetLastItem(), tree, item);
    }
    return item;
}

void GTree::FitItemWidth(GTree* tree, GItemTree* item) {
    if (!tree || !item) return;
    GWidgetPainter* painter = tree->painter_;
    G_RECT text;
    if (!painter->GetItemTextRect(item, text)) return;
    G_RECT padding;
    painter->GetItemPadding(item, padding);
    const int width = text.right + padding.right;
    if (width == item->GetWidth()) return;
    const bool in_list = item->IsInList();
    // The list keeps the widest width as a running maximum; a narrower item leaves it. A widest
    // width still to be looked for is taken with the item's old width.
    const int widest = in_list ? std::max(tree->GetWidestWidth(), width) : 0;
    item->SetSize(width, item->GetHeight());
    if (in_list) {
        tree->SetWidestWidth(widest);
        tree->SetLayoutNeeded();
        tree->MarkDirty();
    }
}

void GTree::UpdateWidestWidth(GTree* tree) {
    if (!tree) return;
    int widest = 0;
    for (GItem* item = tree->first_; item; item = item->GetNext()) widest = std::max(widest, item->GetWidth());
    const int before = tree->widest_width_;
    tree->SetWidestWidth(widest);
    if (widest == before) return;
    tree->SetLayoutNeeded();
    tree->MarkDirty();
}

namespace {

// Works on copies, so a miss leaves the caller's point alone. With a client offset of (4, 20) and
// a content offset of (2, 3), an outer point (50, 40) is looked up at (44, 17); a point already
// relative to the client skips the first step and becomes (48, 37).
GItem* ItemAtPoint(GListBase* list, int& x, int& y, bool from_client) {
    if (!list) return nullptr;
    int ix = x;
    int iy = y;
    if (!from_client) {
        int cx = 0;
        int cy = 0;
        list->GetClientOffset(cx, cy);
        ix -= cx;
        iy -= cy;
    }
    int ox = 0;
    int oy = 0;
    list->GetContentOffset(ox, oy);
    ix -= ox;
    iy -= oy;
    GItem* item = GListBase::ItemAt(ix, list, iy);
    if (item) {
        x = ix;
        y = iy;
    }
    return item;
}

}  // namespace

GItem* ItemAtMousePoint(GListBase* list, int& x, int& y) { return ItemAtPoint(list, x, y, false); }

GItem* ItemAtMovePoint(GListBase* list, int& x, int& y) {
    const bool captured = CurrentComponentHost && CurrentComponentHost->GetCapture() == list;
    return ItemAtPoint(list, x, y, captured);
}
