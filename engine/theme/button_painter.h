#pragma once
// Holds GThemeButtonWindows.
// The button painter and the two pieces of its look that other painters share: the face (the
// colour of the state and the caption, centred, or left-aligned beside the combo box's drop
// button) and the border colour of the state.
#include "engine/theme/theme_painter.h"

// Disabled 0xD9D9D9, pressed 0xE59D56, focused 0xFF9933, hovered 0xEAB47E, else 0xACACAC.
int GetStateBorderColor(GComponent* component);
// The face and the caption at the current origin, over the component's client size; a pressed
// face shows the caption one pixel right and down.
void PaintButtonFace(GComponent* component, bool left_aligned, GWidgetPainter* painter);

class GThemeButtonWindows : public GThemePainter {
public:
    using GThemePainter::GThemePainter;

    void PaintContent(GComponent* component) override { PaintButtonFace(component, false, this); }
    // The face covers the whole client area: no margin or background fill.
    void FillRect(GComponent*, const G_RECT&) override {}
    void PaintBackground(GComponent*) override {}
    int GetBorderColor(GComponent* component) override { return GetStateBorderColor(component); }
};
