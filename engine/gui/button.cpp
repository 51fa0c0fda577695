/*
 * Sends a button's painting to its theme painter and turns mouse input into state changes followed
 * by the On hooks. The pressed flag changes before its hook runs, so the hook sees the new state.
 * A click may act on the parent dialog before it reaches OnClick.
 */
#include "engine/gui/button.h"

#include "engine/gui/dialog.h"
#include "engine/gui/widget_painter.h"

bool PaintDecorationByPainter(GComponent* component) {
    return component->GetPainter()->PaintDecoration(component);
}

void PaintContentByPainter(GComponent* component) {
    component->GetPainter()->PaintContent(component);
    component->OnPaint();
}

GButton::GButton() { painter_ = GetThemePainter(PAINTER_BUTTON); }

bool GButton::Create(GComponent* parent, uint32_t style, int x, int y, int width, int height,
                     int identifier, const char* text) {
    // The base refuses a component that already has an identifier; the old caption then stays.
    if (!GComponent::Create(parent, style, x, y, width, height, identifier)) return false;
    if (text) caption_ = text;
    return true;
}

bool GButton::PaintDecoration() { return PaintDecorationByPainter(this); }

void GButton::PaintContent() { PaintContentByPainter(this); }

void GButton::HandleLeftDown(int flags, int x, int y) {
    SetPressed(true);
    OnLeftDown(flags, x, y);
}

void GButton::HandleLeftUp(int flags, int x, int y) {
    SetPressed(false);
    OnLeftUp(flags, x, y);
}

void GButton::HandleClick(int flags, int x, int y) {
    // Scenes answer IsDialog too without being a GDialog; only a GDialog has the buttons.
    if (parent_ && parent_->IsDialog()) {
        if (GDialog* dialog = dynamic_cast<GDialog*>(parent_)) {
            // A button that is both default and cancel only confirms, as the default is tested
            // first.
            if (dialog->FindDefaultButton() == this) {
                dialog->OnConfirm();
            } else if (dialog->FindCancelButton() == this) {
                dialog->OnCancel();
            }
        }
    }
    OnClick(flags, x, y);
}

void GButton::HandleMouseEnter(int flags, int x, int y) {
    OnMouseEnter(flags, x, y);
    MarkDirty();
}

void GButton::HandleMouseLeave(int flags) {
    OnMouseLeave(flags);
    MarkDirty();
}
