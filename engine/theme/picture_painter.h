#pragma once
// Holds GThemePictureWindows.
// The picture painter: the picture's current image at the content origin, nothing behind it.
#include "engine/theme/theme_painter.h"

class GThemePictureWindows : public GThemePainter {
public:
    using GThemePainter::GThemePainter;

    // The whole image, its hot spot ignored; nothing while no image is chosen.
    void PaintPicture(GPicture* picture) override;
    void FillRect(GComponent*, const G_RECT&) override {}
    void PaintBackground(GComponent*) override {}
};
