/*
 * Fills the dialog's content area through the inherited background step and then blits the
 * optional image, in that order because the fill would cover it.
 */
#include "engine/theme/dialog_painter.h"

#include "engine/gui/dialog.h"
#include "engine/theme/theme.h"

void GThemeDialogWindows::PaintDialogBackground(GDialog* dialog) {
    PaintBackground(dialog);
    GSurface* surface = GetPaintSurface();
    if (!surface || !dialog->GetBackgroundImage()) return;
    GSurface* image = dialog->GetBackgroundImage();
    G_RECT content;
    dialog->GetContentRect(content);
    // An image wider than the content gets a negative offset and stays centred: (100 - 140) / 2 =
    // -20.
    const int x = (content.right - content.left - image->GetWidth()) / 2;
    const int y = (content.bottom - content.top - image->GetHeight()) / 2;
    surface->Blit(image, x, y, 0, 0, 0, 0, true);
}
