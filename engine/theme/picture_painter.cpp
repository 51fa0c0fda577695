#include "engine/theme/picture_painter.h"

#include "engine/gui/picture.h"

void GThemePictureWindows::PaintContent(GComponent* component) {
    GPicture* picture = dynamic_cast<GPicture*>(component);
    GSurface* surface = GetPaintSurface();
    if (!picture || !surface) return;
    IMAGE_HOTSPOT* image = picture->GetImages().GetImage(picture->GetCurrentImage());
    if (image && image->surface) surface->Blit(image->surface, 0, 0, 0, 0, 0, 0, true);
}
