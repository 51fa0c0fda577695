/*
 * Keeps a scrolling list's items in a doubly linked chain together with the numbers derived from
 * it: each item's y, the count, the total height and the widest width. InsertItem and RemoveItem
 * update these step by step, so links must not be changed elsewhere. Drawing and hit testing share
 * one visible-item iteration with a single cursor and an anchor that remembers where the view last
 * began. Mouse presses are turned into content coordinates, offered to the item found there, and
 * then passed to the list's own hook.
 */
#include "engine/gui/list_base.h"

#include <algorithm>
#include <vector>

#include "engine/gui/button.h"
#include "engine/gui/component_host.h"
#include "engine/gui/mouse_point.h"

GListBase::~GListBase() { DeleteItems(); }

void GListBase::ReleaseAllItems() {
    for (GItem* item = first_; item;) {
        // The next link is read before the item's links are cleared; otherwise the walk would stop
        // after one item.
        GItem* next = item->next_;
        item->owner_ = nullptr;
        item->previous_ = nullptr;
        item->next_ = nullptr;
        item = next;
    }
    first_ = nullptr;
    last_ = nullptr;
    selected_ = nullptr;
    cursor_ = nullptr;
    view_anchor_ = nullptr;
    item_count_ = 0;
    total_height_ = 0;
    SetWidestWidth(0);
    layout_needed_ = 1;
}

void GListBase::DeleteAllItems() {
    DeleteItems();
    h_.position = 0;
    v_.position = 0;
    MarkDirty();
}

void GListBase::DeleteItems() {
    // Items owned by a parent item are deleted by that parent; the chain is taken apart first so
    // that no destructor follows a link.
    std::vector<GItem*> roots;
    // The roots must be gathered while the chain is intact, since ReleaseAllItems cuts every link.
    // Afterwards each root stands alone and takes only its own children with it.
    for (GItem* item = first_; item; item = item->next_) {
        if (!item->GetParent()) roots.push_back(item);
    }
    ReleaseAllItems();
    for (GItem* item : roots) delete item;
}

void GListBase::ForgetItem(GItem* item) {
    if (item == first_) {
        // Deleting the first item deletes the chain: the list is empty afterwards.
        first_ = nullptr;
        last_ = nullptr;
        item_count_ = 0;
        total_height_ = 0;
        SetWidestWidth(0);
        layout_needed_ = 1;
    }
    if (item == last_) last_ = nullptr;
    if (item == selected_) selected_ = nullptr;
    if (item == cursor_) cursor_ = nullptr;
    if (item == view_anchor_) view_anchor_ = nullptr;
}

// The item must not be linked anywhere, because its old links are overwritten without being
// undone. A null `after` puts it at the front even when the list has items. Example: behind an
// item at y 20 with height 10, a new item of height 15 gets y 30, and the item that stood at 30
// moves to 45.
void GListBase::InsertItem(GItem* after, GListBase* list, GItem* item) {
    if (!list || !item || item == after) return;
    list->layout_needed_ = 1;
    item->owner_ = list;
    if (after) {
        item->y_ = after->y_ + after->height_;
        item->previous_ = after;
        item->next_ = after->next_;
        if (after->next_) after->next_->previous_ = item;
        after->next_ = item;
        if (list->last_ == after) list->last_ = item;
    } else {
        item->y_ = 0;
        item->previous_ = nullptr;
        item->next_ = list->first_;
        if (list->first_) list->first_->previous_ = item;
        list->first_ = item;
        if (!list->last_) list->last_ = item;
    }
    for (GItem* behind = item->next_; behind; behind = behind->next_) behind->y_ += item->height_;
    ++list->item_count_;
    list->total_height_ += item->height_;
    list->widest_width_ = std::max(list->widest_width_, item->width_);
    list->MarkDirty();
}

void GListBase::RemoveItem(GListBase* list, GItem* item) {
    if (!list || !item) return;
    if (item->owner_ != list) return;
    list->layout_needed_ = 1;
    // Both neighbours are kept in locals, as they are still needed for the anchor, the y values
    // and the selection after the chain is closed.
    GItem* previous = item->previous_;
    GItem* next = item->next_;
    if (previous) previous->next_ = next;
    if (next) next->previous_ = previous;
    if (list->first_ == item) list->first_ = next;
    if (list->last_ == item) list->last_ = previous;
    if (list->view_anchor_ == item) list->view_anchor_ = next ? next : previous;
    // Clearing the cursor ends a running visible-item iteration: the next GetNextVisibleItem
    // returns null.
    if (list->cursor_ == item) list->cursor_ = nullptr;
    for (GItem* behind = next; behind; behind = behind->next_) behind->y_ -= item->height_;
    --list->item_count_;
    list->total_height_ -= item->height_;

    // The links, count and height are already updated when OnSelect runs, but the item still has
    // its owner and its own links.
    if (list->selected_ == item) {
        GItem* selection = item->GetParent();
        if (!selection) selection = next ? next : previous;
        list->selected_ = selection;
        list->OnSelect(selection);
    }
    // Only an item as wide as the maximum can lower it, so removing a narrower one needs no new
    // scan.
    if (item->width_ == list->widest_width_) list->widest_stale_ = 1;
    item->previous_ = nullptr;
    item->next_ = nullptr;
    // A removed item no longer tells the list when it goes away.
    item->owner_ = nullptr;
    if (CurrentComponentHost) list->MarkDirty();
}

int GListBase::GetWidestWidth() const {
    if (widest_stale_) {
        int widest = 0;
        for (GItem* i = first_; i; i = i->next_) widest = std::max(widest, i->width_);
        widest_width_ = widest;
        widest_stale_ = 0;
    }
    return widest_width_;
}

void GListBase::PaintContent() {
    painter_->PaintItems(this);
    OnPaint();
}

// With position 25 and items 10 high, the item at y 20 is first, since it ends at 30. A content
// height of 40 sets the limit to 64, so an item at 60 is still visited and one at 70 ends the
// iteration.
GItem* GListBase::GetFirstVisibleItem() {
    G_RECT content;
    GetContentRect(content);
    const int top = v_.position;
    cursor_limit_ = top + (content.bottom - content.top) - 1;
    // Walk from where the last iteration started (or from the nearer end) to the first item
    // that reaches into the view: scrolling moves the start by a few items at a time.
    GItem* item = view_anchor_;
    if (!item) item = (last_ && top > total_height_ / 2) ? last_ : first_;
    while (item && item->previous_ && item->y_ > top) item = item->previous_;
    while (item && item->next_ && item->y_ + item->height_ <= top) item = item->next_;
    view_anchor_ = item;
    cursor_ = (item && item->y_ <= cursor_limit_) ? item : nullptr;
    return cursor_;
}

GItem* GListBase::GetNextVisibleItem() {
    if (!cursor_) return nullptr;
    cursor_ = cursor_->next_;
    if (cursor_ && cursor_->y_ > cursor_limit_) cursor_ = nullptr;
    return cursor_;
}

// The search restarts the list's shared cursor, so calling it inside another visible-item loop
// would disturb that loop.
GItem* GListBase::ItemAt(int& x, GListBase* list, int& y) {
    if (!list) return nullptr;
    for (GItem* item = list->GetFirstVisibleItem(); item; item = list->GetNextVisibleItem()) {
        if (item->HitTest(x, y)) return item;
    }
    return nullptr;
}

void GListBase::EnsureVisible(GItem* item, GListBase* list) {
    if (!item || !list) return;
    if (list->NeedsLayout()) list->UpdateLayout();
    if (list->v_.thumb <= 0) return;
    G_RECT content;
    list->GetContentRect(content);
    const int view_height = content.bottom - content.top;
    // d and e are the item's top and bottom relative to the view. At position 100 with a view 50
    // high, an item at y 160 of height 10 gives d 60 and e 70, so the position grows by 20 to 120.
    // An item at y 80 gives e -10, and the position becomes 80.
    const int d = item->y_ - list->v_.position;
    const int e = d + item->height_;
    int position = list->v_.position;
    if (e > 0) {
        if (d >= view_height) position += e - view_height;
    } else {
        position = item->y_;
    }
    list->v_.position = std::max(0, std::min(position, list->v_.maximum));
    list->MarkDirty();
}

GItem* GListBase::FindItemAt(int& x, int& y) {
    // Working on copies leaves the caller's point in outer coordinates when no item is hit.
    int ix = x;
    int iy = y;
    OuterToContent(this, ix, iy);
    GItem* item = ItemAt(ix, this, iy);
    if (item) {
        x = ix;
        y = iy;
    }
    return item;
}

void GListBase::HandleLeftDown(int flags, int x, int y) {
    if (GItem* item = FindItemAt(x, y)) item->HandleLeftDown(flags, x, y);
    OnLeftDown(flags, x, y);
}

void GListBase::HandleDoubleClick(int flags, int x, int y) {
    if (GItem* item = FindItemAt(x, y)) item->HandleDoubleClick(flags, x, y);
    OnDoubleClick(flags, x, y);
}

void GListBase::HandleRightDown(int flags, int x, int y) {
    if (GItem* item = FindItemAt(x, y)) item->HandleRightDown(flags, x, y);
    OnRightDown(flags, x, y);
}

void GListBase::HandleRightDoubleClick(int flags, int x, int y) {
    if (GItem* item = FindItemAt(x, y)) item->HandleRightDoubleClick(flags, x, y);
    OnRightDoubleClick(flags, x, y);
}
