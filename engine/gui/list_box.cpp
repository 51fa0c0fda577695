/*
 * Adds keyboard selection to the list and builds text items in the look of its painter. A key that
 * moves the selection answers false; unused keys and moves with nowhere to go answer true and
 * change nothing.
 */
#include "engine/gui/list_box.h"

#include "engine/gui/widget_painter.h"
#include "engine/platform/key_numbers.h"

GListBox::GListBox() { painter_ = GetThemePainter(PAINTER_LIST_BOX); }

bool GListBox::Create(GComponent* parent, uint32_t style, int x, int y, int width, int height,
                      int identifier, GImageList* images) {
    if (!GComponent::Create(parent, style, x, y, width, height, identifier)) return false;
    image_list_ = images;
    return true;
}

bool GListBox::HandleKeyDownFirst(int key, int, int) {
    GItem* target = nullptr;
    switch (key) {
        case kKeyDown:
            // Without a selection, Down and Up both start at the first item.
            target = selected_ ? selected_->GetNext() : first_;
            if (!target) return true;
            break;
        case kKeyUp:
            target = selected_ ? selected_->GetPrevious() : first_;
            if (!target) return true;
            break;
        case kKeyHome:
            target = first_;
            if (target == selected_) return true;
            break;
        case kKeyEnd:
            target = GetLastItem();
            if (target == selected_) return true;
            break;
        default:
            return true;
    }
    // The target is never null here: on an empty list, Home and End find it equal to the null
    // selection and return earlier. The selection is stored before OnSelect, so the hook sees the
    // new state.
    selected_ = target;
    EnsureVisible(target, this);
    OnSelect(target);
    MarkDirty();
    return false;
}

GItemText* GListBox::CreateItem(int colour, int font, GListBox* list, const char* text) {
    GWidgetPainter* painter = GetWidgetPainter(list);
    if (font < 0) font = painter->GetFont(list);
    if (colour == COLOR_DEFAULT) colour = painter->GetTextColor(list);
    return new GItemText(*painter, text, font, colour);
}
