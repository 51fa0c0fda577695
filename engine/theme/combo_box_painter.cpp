/*
 * Paints the field as a button face with an arrow laid over it, taking the face and state border
 * from the button painter and the text and minimum size from the edit painter. PaintDecoration's
 * result tells the caller whether edit text is to follow, and GetDropButtonRect supplies the
 * square in which the arrow is centred.
 */
#include "engine/theme/combo_box_painter.h"

#include "engine/gui/component.h"
#include "engine/theme/button_painter.h"
#include "engine/theme/edit_painter.h"
#include "engine/theme/theme.h"

bool GThemeComboBoxWindows::PaintDecoration(GComponent* component) {
    PaintButtonFace(component, true, this);
    GSurface* surface = GetPaintSurface();
    G_RECT button;
    if (surface && HasPicture(drop_arrow_) && GetDropButtonRect(component, button)) {
        GSurface* image = drop_arrow_->surface;
        // The hot spot is subtracted after centring: a 20-pixel button at 80 with an 8-pixel arrow
        // and hot spot 0 gives 6 + 80 = 86.
        const int x = (button.right - button.left - image->GetWidth()) / 2 + button.left - drop_arrow_->hot_x;
        const int y = (button.bottom - button.top - image->GetHeight()) / 2 + button.top - drop_arrow_->hot_y;
        surface->Blit(image, x, y, 0, 0, 0, 0, true);
    }
    return !(component->GetStyle() & STYLE_DROPLIST);
}

void GThemeComboBoxWindows::PaintEdit(GEdit* edit) { PaintEditText(edit, this); }

void GThemeComboBoxWindows::GetMinSize(GComponent* component, int& width, int& height) {
    GetEditMinSize(component, this, width, height);
}

int GThemeComboBoxWindows::GetBorderColor(GComponent* component) { return GetStateBorderColor(component); }

bool GThemeComboBoxWindows::GetDropButtonRect(GComponent* component, G_RECT& rect) {
    if (!component) return false;
    G_RECT client;
    component->GetClientRect(client);
    const int size = client.bottom - client.top;
    rect = G_RECT{client.right - size, 0, client.right, size};
    return true;
}
