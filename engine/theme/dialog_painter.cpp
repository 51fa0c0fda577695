#include "engine/theme/dialog_painter.h"

#include "engine/gui/dialog.h"
#include "engine/theme/theme.h"

void GThemeDialogWindows::PaintBackground(GComponent* component) {
    GThemePainter::PaintBackground(component);
    GDialog* dialog = dynamic_cast<GDialog*>(component);
    GSurface* surface = GetPaintSurface();
    if (!dialog || !surface || !dialog->GetBackgroundImage()) return;
    GSurface* image = dialog->GetBackgroundImage();
    G_RECT content;
    dialog->GetContentRect(content);
    const int x = (content.right - content.left - image->GetWidth()) / 2;
    const int y = (content.bottom - content.top - image->GetHeight()) / 2;
    surface->Blit(image, x, y, 0, 0, 0, 0, true);
}
