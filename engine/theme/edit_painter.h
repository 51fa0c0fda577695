#pragma once
// The edit painter: the field's text scrolled by its offset, the selection in the selection
// colours, and the caret.
#include "engine/theme/theme_painter.h"

// The edit text of a component at the content origin (the edit field's and the combo box's
// content). Components that are no GEditState draw their caption unscrolled, without caret.
void PaintEditText(GComponent* component, GWidgetPainter* painter);
// Font height plus the vertical padding and one pixel, plus twice the border with a border.
void GetEditMinSize(GComponent* component, GWidgetPainter* painter, int& width, int& height);

class GThemeEditWindows : public GThemePainter {
public:
    using GThemePainter::GThemePainter;

    void PaintContent(GComponent* component) override { PaintEditText(component, this); }
    void GetPadding(G_RECT& padding) override { padding = G_RECT{2, 2, 2, 2}; }
    void GetMinSize(GComponent* component, int& width, int& height) override {
        GetEditMinSize(component, this, width, height);
    }
    int GetBorderColor(GComponent* component) override;
};
