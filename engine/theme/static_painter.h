#pragma once
// Holds GThemeStaticWindows.
// The static-text painter: the runs of a GStatic on the background of its parent.
#include "engine/theme/theme_painter.h"

class GThemeStaticWindows : public GThemePainter {
public:
    using GThemePainter::GThemePainter;

    // Every run at its place less the scroll positions, in its colour (0x838383 disabled).
    void PaintText(GStatic* text) override;
    void GetPadding(G_RECT& padding) override { padding = G_RECT{3, 3, 0, 0}; }
    void GetMinSize(GComponent*, int& width, int& height) override {
        width = 4;
        height = 4;
    }
    // The parent painter's background colour for the parent (white without parent).
    int GetBackgroundColor(GComponent* component) override;
};
