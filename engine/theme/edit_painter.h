#pragma once
// Holds GThemeEditWindows.
// The edit painter: the field's text scrolled by its offset, the selection in the selection
// colours, and the caret.
#include "engine/theme/theme_painter.h"

// The edit text of a field at the content origin (the edit field's and the combo box's content).
void PaintEditText(GEdit* edit, GWidgetPainter* painter);
// Font height plus the vertical padding and one pixel, plus twice the border with a border.
void GetEditMinSize(GComponent* component, GWidgetPainter* painter, int& width, int& height);

class GThemeEditWindows : public GThemePainter {
public:
    using GThemePainter::GThemePainter;

    void PaintEdit(GEdit* edit) override { PaintEditText(edit, this); }
    void GetPadding(G_RECT& padding) override { padding = G_RECT{2, 2, 2, 2}; }
    void GetMinSize(GComponent* component, int& width, int& height) override {
        GetEditMinSize(component, this, width, height);
    }
    int GetBorderColor(GComponent* component) override;
};
