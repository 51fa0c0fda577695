#pragma once
// Holds GThemeListBoxWindows.
// The list-box painter: the visible items with the selection over the whole row, the item's
// image at the left and its text beside it, vertically centred.
#include "engine/theme/theme_painter.h"

// The text and image rectangles of a list item, shared by the painters of list-like widgets.
bool GetListItemTextRect(GWidgetPainter* painter, GItem* item, G_RECT& rect);
bool GetListItemImageRect(GWidgetPainter* painter, GItem* item, G_RECT& rect);

class GThemeListBoxWindows : public GThemePainter {
public:
    using GThemePainter::GThemePainter;

    void GetMinSize(GComponent*, int& width, int& height) override {
        width = 4;
        height = 4;
    }
    // The state colours while the list is the top modal component (an open drop-down list).
    int GetBorderColor(GComponent* component) override;
    bool GetItemTextRect(GItem* item, G_RECT& rect) override { return GetListItemTextRect(this, item, rect); }
    bool GetItemImageRect(GItem* item, G_RECT& rect) override { return GetListItemImageRect(this, item, rect); }
    void GetItemPadding(GItem*, G_RECT& padding) override { padding = G_RECT{2, 0, 0, 2}; }
};
