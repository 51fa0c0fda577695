/*
 * Runs a combo box and its drop-down. A press in the client area builds a list, OpenFor links the
 * combo box's items into it, and BecomeModal gives it the top modal place and the focus. Presses,
 * keys and the loss of focus end it through Close, which unlinks the items, detaches the list and
 * passes a choice to SetCurSel. The combo box's vector keeps owning the items, so the list has to
 * release them before they are deleted. Box and list point at each other, and the one that ends
 * first clears the other's pointer.
 */
#include "engine/gui/combo_box.h"

#include <algorithm>

#include "engine/gui/button.h"
#include "engine/gui/component_host.h"
#include "engine/gui/mouse_point.h"
#include "engine/gui/tree.h"
#include "engine/platform/key_numbers.h"

namespace {

// Without a paint surface the height is so large that the list opens below the box.
int ScreenHeight() {
    GSurface* screen = GetPaintSurface();
    return screen ? screen->GetHeight() : 1 << 30;
}

}  // namespace

GListBoxForComboBox::~GListBoxForComboBox() {
    if (combo_ && combo_->drop_list_ == this) combo_->drop_list_ = nullptr;
    ReleaseAllItems();
}

bool GListBoxForComboBox::OpenFor(GComboBox* combo) {
    if (!combo) return false;
    combo_ = combo;
    style_ = (combo->GetStyle() & STYLE_BORDER) ? (STYLE_VISIBLE | STYLE_BORDER) : STYLE_VISIBLE;
    G_RECT frame;
    painter_->GetFrameSize(this, frame);

    int total = 0;
    GItem* after = nullptr;
    for (int i = 0; i < combo->GetItemCount(); ++i) {
        GItem* item = combo->GetItem(i);
        // The item inserted before is passed along to keep the vector's order; Close relies on it
        // when it turns a list position into a combo box index.
        InsertItem(after, this, item);
        if (i == combo->GetCurSel()) selected_ = item;
        total += item->GetHeight();
        after = item;
    }
    width_ = combo->GetWidth();
    // Five items 16 high in a 1-pixel frame get 82 pixels; ten would need 162 and are cut to the
    // default 100, leaving the rest to scrolling.
    height_ = std::min(combo->GetDropDownHeight(), total + frame.top + frame.bottom);

    // Children are placed in the combo box's content coordinates; the list hangs from the
    // box's outer edges.
    int ox = 0;
    int oy = 0;
    ContentToOuter(combo, ox, oy);
    int sx = 0;
    int sy = 0;
    combo->GetScreenPosition(sx, sy);
    int y = combo->GetHeight();
    // A box at 440 and 20 high with a list of 100 would reach 560; on a screen 480 high the list
    // goes above, at -100.
    if (sy + combo->GetHeight() + height_ > ScreenHeight()) y = -height_;
    // If the content starts 3 pixels inside a box 20 high, the list is placed at -3, 17, which is
    // 0, 20 from the box's outer corner.
    SetPosition(-ox, y - oy);

    UpdateLayout();
    if (selected_) EnsureVisible(selected_, this);
    return true;
}

void GListBoxForComboBox::BecomeModal() {
    GComponentHost* host = CurrentComponentHost;
    if (!host) return;
    // The former top has to be saved before it is replaced; saved_modal_ is the link that the
    // modal chain is walked by.
    saved_modal_ = host->GetTopModal();
    host->SetTopModal(this);
    host->SetFocusComponent(this);
}

void GListBoxForComboBox::Close(GListBoxForComboBox* list, GItem* item) {
    // Detaching the list or moving the focus can lead back here; the flag makes the second call
    // return at once.
    if (!list || list->closing_) return;
    list->closing_ = true;
    GEventScope scope;
    GComboBox* combo = list->combo_;
    // Copied out because the list may be gone once it is removed below; nothing after that may
    // touch it.
    const bool losing_focus = list->losing_focus_;
    int index = -1;
    // The position is counted while the items are still linked. A null item, or one not in the
    // list, leaves -1 and the choice unchanged.
    if (item) {
        int i = 0;
        for (GItem* it = list->first_; it; it = it->GetNext(), ++i) {
            if (it == item) {
                index = i;
                break;
            }
        }
    }
    list->ReleaseAllItems();
    if (combo) combo->drop_list_ = nullptr;
    list->combo_ = nullptr;
    // Leaving the tree forgets it: the modal chain closes over it and the focus goes.
    if (GComponent* parent = list->GetParent()) {
        RemoveChild(list, parent, true);
    } else if (CurrentComponentHost) {
        CurrentComponentHost->DeleteComponent(list);
    } else {
        delete list;
    }
    GComponentHost* host = CurrentComponentHost;
    if (combo) {
        if (index >= 0) GComboBox::SetCurSel(index, combo);
        // The list took the focus without the box hearing of it; when the focus is on its way
        // elsewhere the box loses it now, or it would keep a caret and a selection unfocused.
        if (losing_focus) {
            combo->HandleKillFocus();
        } else {
            if (host) host->SetFocusComponent(combo);
            combo->HandleSetFocus();
        }
        // Comes after the choice and the focus are settled, so a handler reads the final state. If
        // the item was already the choice, GetCurSel gives -1 here.
        if (index >= 0) combo->OnSelectionChanged();
    }
    if (host) {
        // The list covered pixels outside the box, so repainting the box alone would leave them
        // behind.
        if (GComponent* scene = host->GetModalParent()) scene->MarkDirty();
    }
}

void GListBoxForComboBox::HandleLeftDownFrame(int, int, int) { Close(this, nullptr); }

void GListBoxForComboBox::HandleLeftDown(int, int x, int y) {
    Close(this, ItemAtMousePoint(this, x, y));
}

void GListBoxForComboBox::HandleRightDownFrame(int, int, int) { Close(this, nullptr); }

void GListBoxForComboBox::HandleRightDownClient(int, int, int) { Close(this, nullptr); }

void GListBoxForComboBox::HandleRightDown(int, int, int) { Close(this, nullptr); }

void GListBoxForComboBox::HandleMiddleDownFrame(int, int, int) { Close(this, nullptr); }

void GListBoxForComboBox::HandleMiddleDownClient(int, int, int) { Close(this, nullptr); }

void GListBoxForComboBox::HandleMiddleDown(int, int, int) { Close(this, nullptr); }

void GListBoxForComboBox::HandleMouseMove(int, int x, int y) {
    // Hovering moves the selection that Enter takes; away from the items the last one stays
    // selected.
    GItem* item = ItemAtMovePoint(this, x, y);
    if (!item || item == selected_) return;
    selected_ = item;
    MarkDirty();
}

void GListBoxForComboBox::HandleKillFocus() {
    // Has to be set before Close, which would otherwise pull the focus back to the combo box.
    losing_focus_ = true;
    Close(this, nullptr);
}

bool GListBoxForComboBox::HandleKeyDownFirst(int key, int repeat, int flags) {
    // Escape and Enter count only when the base answers true. Close may delete the list, so both
    // branches return without touching a member.
    if (!GListBox::HandleKeyDownFirst(key, repeat, flags)) return false;
    if (key == kKeyEscape) {
        Close(this, nullptr);
        return false;
    }
    if (key == kKeyEnter) {
        Close(this, selected_);
        return false;
    }
    return true;
}

GComboBox::GComboBox() { painter_ = GetThemePainter(PAINTER_COMBO_BOX); }

GComboBox::~GComboBox() {
    if (GListBoxForComboBox* list = drop_list_) {
        // The list holds the items that are deleted below.
        list->ReleaseAllItems();
        // Keeps the list's destructor from reaching back into the box that is being destroyed.
        list->combo_ = nullptr;
        drop_list_ = nullptr;
        RemoveChild(list, this, true);
    }
    for (GItemText* item : items_) delete item;
    items_.clear();
}

GItemText* GComboBox::GetItem(int index) const {
    // Index -1, no choice, gives null too; SetCurSel uses that to empty the field.
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return items_[static_cast<size_t>(index)];
}

void GComboBox::GetContentOffset(int& x, int& y) {
    if (IsDropList()) {
        x = 0;
        y = 0;
        return;
    }
    GComponent::GetContentOffset(x, y);
}

void GComboBox::GetContentRect(G_RECT& rect) {
    if (IsDropList()) {
        // An empty rectangle contains no point, so FindComponentAt reports the whole client area
        // as HIT_CLIENT.
        rect = G_RECT{};
        return;
    }
    GEdit::GetContentRect(rect);
    G_RECT button;
    if (painter_->GetDropButtonRect(this, button)) {
        // A field 90 wide with a 16-pixel button keeps 74; the clamp stops at an empty field.
        rect.right = std::max(rect.left, rect.right - (button.right - button.left));
    }
}

bool GComboBox::PaintDecoration() { return PaintDecorationByPainter(this); }

void GComboBox::HandleLeftDownClient(int flags, int x, int y) {
    OnLeftDownClient(flags, x, y);
    button_state_ = 2;
    // An empty box opens nothing, and an open list is not opened twice.
    if (!items_.empty() && !drop_list_) {
        auto* list = new GListBoxForComboBox;
        list->OpenFor(this);
        AddChild(this, list);
        drop_list_ = list;
        list->BecomeModal();
        caret_shown_ = 0;
    }
    MarkDirty();
}

void GComboBox::HandleLeftUpClient(int flags, int x, int y) {
    button_state_ = 0;
    MarkDirty();
    OnLeftUpClient(flags, x, y);
}

void GComboBox::HandleLeftDown(int flags, int x, int y) {
    // A droplist has no field to edit, so this and the next three handlers pass over GEdit's
    // versions.
    if (IsDropList()) {
        GComponent::HandleLeftDown(flags, x, y);
    } else {
        GEdit::HandleLeftDown(flags, x, y);
    }
}

void GComboBox::HandleMouseMove(int flags, int x, int y) {
    if (IsDropList()) {
        GComponent::HandleMouseMove(flags, x, y);
    } else {
        GEdit::HandleMouseMove(flags, x, y);
    }
}

void GComboBox::HandleKeyDown(int key, int repeat, int flags) {
    if (IsDropList()) {
        GComponent::HandleKeyDown(key, repeat, flags);
    } else {
        GEdit::HandleKeyDown(key, repeat, flags);
    }
}

void GComboBox::HandleChar(int code, int repeat, int flags) {
    if (IsDropList()) {
        GComponent::HandleChar(code, repeat, flags);
    } else {
        GEdit::HandleChar(code, repeat, flags);
    }
}

void GComboBox::HandleMouseEnterClient(int flags, int x, int y) {
    // Only a normal button turns hot, and only a hot one goes back on leaving, so a pressed one
    // stays pressed until the release.
    if (button_state_ == 0) {
        button_state_ = 1;
        MarkDirty();
    }
    OnMouseEnterClient(flags, x, y);
}

void GComboBox::HandleMouseLeaveClient(int flags) {
    if (button_state_ == 1) {
        button_state_ = 0;
        MarkDirty();
    }
    OnMouseLeaveClient(flags);
}

GItemText* GComboBox::CreateItem(const char* text, int font) {
    if (font < 0) font = painter_->GetFont(this);
    const int colour = painter_->GetTextColor(this);
    // The items are shown in the drop-down list, so they are laid out by its painter.
    return new GItemText(*GetThemePainter(PAINTER_LIST_BOX), text, font, colour);
}

GItemText* GComboBox::AddString(const char* text, GComboBox* combo, int font) {
    if (!combo) return nullptr;
    GItemText* item = combo->CreateItem(text, font);
    // The vector owns the item from here on. A list that is already open does not show it until
    // the next opening.
    combo->items_.push_back(item);
    return item;
}

void GComboBox::SetCurSel(int index, GComboBox* combo) {
    if (!combo) return;
    // Choosing the current item again selects none.
    const bool valid = index >= 0 && index < combo->GetItemCount() && index != combo->selected_;
    combo->selected_ = valid ? index : -1;
    // SetText ignores a text equal to the caption. Clearing it first lets an item whose text is
    // already in the field still give its notice.
    combo->caption_ = "";
    GItemText* item = combo->GetItem(combo->selected_);
    combo->SetText(item ? item->GetText() : "");
    combo->MarkDirty();
}
