/*
 * Gives list items their place on screen, their reactions to the mouse and their orderly deletion.
 * Positions follow the owner's scroll state, and a left press updates the owner's selection before
 * the item's own hook runs. An item may have no owner, so each use of owner_ is tested first.
 */
#include "engine/gui/item.h"

#include <cstdlib>

#include "engine/gui/list_base.h"
#include "engine/gui/widget_painter.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/image_list.h"

GItem::~GItem() {
    std::free(data_);
    data_ = nullptr;
    if (owner_) owner_->ForgetItem(this);
    if (previous_ && previous_->next_ == this) previous_->next_ = nullptr;
    GItem* next = next_;
    previous_ = nullptr;
    next_ = nullptr;
    // The chain behind goes too, one item at a time: a recursive delete of a long list would
    // overflow the stack. Items of a parent item are left to that parent.
    while (next && !next->GetParent()) {
        // The follower is read before the delete and the links are cut, so the nested destructor
        // finds no chain and does not recurse.
        GItem* after = next->next_;
        if (after && after->previous_ == next) after->previous_ = nullptr;
        next->previous_ = nullptr;
        next->next_ = nullptr;
        delete next;
        next = after;
    }
    // An item left here has a parent and lives on, so its link back to this one must go.
    if (next && next->previous_ == this) next->previous_ = nullptr;
}

IMAGE_HOTSPOT* GItem::GetImage() {
    if (!owner_) return nullptr;
    GImageList* images = owner_->GetImageList();
    return images ? images->GetImage(GetImageIndex()) : nullptr;
}

void GItem::GetRect(G_RECT& rect) {
    const int h = owner_ ? owner_->GetHPosition() : 0;
    const int v = owner_ ? owner_->GetVPosition() : 0;
    rect = G_RECT{-h, y_ - v, width_ - h, y_ + height_ - v};
}

bool GItem::IsEnabled() { return enabled_ != 0 && (!owner_ || owner_->IsEnabled()); }

void GItem::SetEnabled(bool enabled) {
    const uint8_t value = enabled ? 1 : 0;
    // Compares with the old state, so it must run before enabled_ is written. Disabling an item in
    // a disabled owner changes nothing visible and marks nothing.
    if (value != enabled_ && enabled != IsEnabled() && owner_) owner_->MarkDirty();
    enabled_ = value;
}

// Only y decides, so a row answers beyond its own width. The coordinates become item-relative on a
// hit and stay untouched on a miss.
bool GItem::HitTest(int& x, int& y) {
    if (!IsEnabled()) return false;
    G_RECT rect;
    GetRect(rect);
    if (y < rect.top || y >= rect.bottom) return false;
    x -= rect.left;
    y -= rect.top;
    return true;
}

bool GItem::HandleLeftDown(int flags, int x, int y) {
    if (owner_ && owner_->GetSelection() != this) {
        owner_->SetSelection(this);
        owner_->OnSelect(this);
        owner_->MarkDirty();
    }
    OnLeftDown(flags, x, y);
    return false;
}

bool GItem::HandleDoubleClick(int flags, int x, int y) {
    OnDoubleClick(flags, x, y);
    return false;
}

bool GItem::HandleRightDown(int flags, int x, int y) {
    OnRightDown(flags, x, y);
    return false;
}

bool GItem::HandleRightDoubleClick(int flags, int x, int y) {
    OnRightDoubleClick(flags, x, y);
    return false;
}

// The item owns the block and frees it with std::free, so it must come from malloc or its kin.
// Without the first test, setting the same block again would free the one being kept.
void GItem::SetData(void* block) {
    if (block == data_) return;
    std::free(data_);
    data_ = block;
}

GItemText::GItemText(GWidgetPainter& painter, const char* text, int font, int colour)
    : text_(text), font_(font), colour_(colour) {
    if (text) {
        if (CurrentFontList) CurrentFontList->MeasureText(font, text_.c_str(), text_width_, text_height_);
    } else {
        // A null text, unlike an empty one, is not measured: it gets a width of 3 and the font's
        // height, or 0 without a font.
        text_width_ = 3;
        const BITMAP_FONT* f = CurrentFontList ? CurrentFontList->GetFont(font) : nullptr;
        text_height_ = f ? f->height : 0;
    }
    G_RECT padding;
    painter.GetItemPadding(this, padding);
    width_ = text_width_ + padding.left + padding.right;
    height_ = text_height_ + padding.top + padding.bottom;
}
