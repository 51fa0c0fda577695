#pragma once
// Holds GThemeDialogWindows.
// The dialog painter: a light grey background with the dialog's background image centred on it.
#include "engine/theme/theme_painter.h"

class GThemeDialogWindows : public GThemePainter {
public:
    using GThemePainter::GThemePainter;

    void PaintDialogBackground(GDialog* dialog) override;
    int GetBackgroundColor(GComponent*) override { return 0xF0F0F0; }
};
