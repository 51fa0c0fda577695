#include "engine/gui/item_tree.h"

#include "engine/gui/list_base.h"
#include "engine/gui/tree.h"
#include "engine/gui/widget_painter.h"

namespace {

bool Contains(const G_RECT& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

}  // namespace

GItemTree::~GItemTree() {
    if (IsInList()) {
        if (!parent_ && owner_->GetFirstItem() == this) {
            // The chain behind the first item goes with it (GItem): every top-level item must
            // hold its children again, or the chain would skip into them.
            for (GItem* t = this; t; t = t->GetNextSibling()) {
                if (auto* item = dynamic_cast<GItemTree*>(t)) Collapse(item);
            }
        } else {
            Collapse(this);
        }
    }
    for (GItemTree* child : children_) {
        // A hidden child may outlive the list it was made for in its owner pointer only.
        if (!child->previous_) child->owner_ = nullptr;
        delete child;
    }
    children_.clear();
}

bool GItemTree::IsInList() const {
    if (!owner_) return false;
    // Only the first item of a chain has no previous item, and a child never is the first.
    return previous_ != nullptr || (!parent_ && owner_->GetFirstItem() == this);
}

bool GItemTree::IsExpanded() { return !children_.empty() && next_ == children_.front(); }

int GItemTree::GetLevel() {
    int level = 0;
    for (GItemTree* p = parent_; p; p = p->parent_) ++level;
    return level;
}

GItem* GItemTree::GetNextSibling() {
    GItem* next = next_;
    if (IsExpanded()) {
        // Step past the visible descendants; children added after the expansion are not in
        // the chain, so the children array cannot say where the subtree ends.
        const int level = GetLevel();
        while (next && next->GetLevel() > level) next = next->GetNext();
    }
    return next && next->GetParent() == parent_ ? next : nullptr;
}

void GItemTree::AddChild(GItemTree* parent, GItemTree* child) {
    if (!parent || !child || child == parent) return;
    child->parent_ = parent;
    parent->children_.push_back(child);
}

void GItemTree::Expand(GItemTree* item) {
    if (!item || item->children_.empty() || item->IsExpanded() || !item->IsInList()) return;
    GListBase* list = item->owner_;
    GItem* after = item;
    for (GItemTree* child : item->children_) {
        if (child->IsInList()) continue;
        GListBase::InsertItem(after, list, child);
        after = child;
    }
}

void GItemTree::Collapse(GItemTree* item) {
    if (!item || !item->IsExpanded()) return;
    GListBase* list = item->owner_;
    GTree* tree = dynamic_cast<GTree*>(list);
    RemoveDescendants(item, list);
    if (tree) GTree::UpdateWidestWidth(tree);
}

void GItemTree::RemoveDescendants(GItemTree* item, GListBase* list) {
    if (!item->IsExpanded()) return;
    // Last child first: nothing of the subtree is left behind a removed item to move up.
    for (auto it = item->children_.rbegin(); it != item->children_.rend(); ++it) {
        GItemTree* child = *it;
        if (!child->IsInList() || child->owner_ != list) continue;
        RemoveDescendants(child, list);
        GListBase::RemoveItem(list, child);
        // A removed item keeps its tree as owner while its parent holds it (the painter's
        // rectangles depend on the tree).
        child->owner_ = list;
    }
}

void GItemTree::Select() {
    if (!owner_ || owner_->GetSelection() == this) return;
    owner_->SetSelection(this);
    owner_->OnSelect(this);
    owner_->MarkDirty();
}

bool GItemTree::OnImageOrText(int x) {
    if (!owner_) return false;
    GWidgetPainter* painter = owner_->GetPainter();
    G_RECT rect;
    if (GetImage() && painter->GetItemImageRect(this, rect) && x >= rect.left && x < rect.right) {
        return true;
    }
    return painter->GetItemTextRect(this, rect) && x >= rect.left && x < rect.right;
}

bool GItemTree::HandleLeftDown(int, int x, int y) {
    G_RECT box;
    // The box exists for every item, drawn or not.
    if (owner_ && HasChildren() && owner_->GetPainter()->GetItemButtonRect(this, box) && Contains(box, x, y)) {
        if (IsExpanded()) {
            Collapse(this);
        } else {
            Expand(this);
        }
        return false;
    }
    if (OnImageOrText(x)) Select();
    return false;
}

bool GItemTree::HandleDoubleClick(int flags, int x, int y) {
    if (!OnImageOrText(x)) return false;
    if (HasChildren()) {
        if (IsExpanded()) {
            Collapse(this);
        } else {
            Expand(this);
        }
    }
    OnDoubleClick(flags, x, y);
    return false;
}

void GItemTree::SetImageIndex(int index) {
    GItemText::SetImageIndex(index);
    if (GTree* tree = dynamic_cast<GTree*>(owner_)) GTree::FitItemWidth(tree, this);
}
