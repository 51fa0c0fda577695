/*
 * Blits the chosen image at the origin and draws nothing when the paint surface, the record or its
 * surface is null.
 */
#include "engine/theme/picture_painter.h"

#include "engine/gui/picture.h"

void GThemePictureWindows::PaintPicture(GPicture* picture) {
    GSurface* surface = GetPaintSurface();
    if (!surface) return;
    IMAGE_HOTSPOT* image = picture->GetImages().GetImage(picture->GetCurrentImage());
    if (image && image->surface) surface->Blit(image->surface, 0, 0, 0, 0, 0, 0, true);
}
