#pragma once
// Holds GThemeGridWindows.
// The grid painter: a list whose caption bar carries the column captions of its table. Rows
// are drawn by the table itself.
#include "engine/theme/list_box_painter.h"

// Sizes, border colours and item rectangles are the list box's.
class GThemeGridWindows : public GThemeListBoxWindows {
public:
    using GThemeListBoxWindows::GThemeListBoxWindows;

    // The theme's caption bar, then each column's caption centred over the column.
    void PaintCaption(GComponent* component) override;
    void DrawItem(GItem*) override {}
};
