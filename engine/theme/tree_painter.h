#pragma once
// Holds GThemeTreeWindows.
// The tree painter: items indented by level, with expand boxes (STYLE_TREE_ROOT) and connecting
// lines (STYLE_TREE_IMAGES); the selection covers the text only. A row draws the line of every
// ancestor that has a later sibling, so the lines come out the same wherever the view starts.
#include "engine/theme/list_box_painter.h"

// Sizes, border colours and item padding are the list box's.
class GThemeTreeWindows : public GThemeListBoxWindows {
public:
    using GThemeListBoxWindows::GThemeListBoxWindows;

    void DrawItem(GItem* item) override;
    bool GetItemTextRect(GItem* item, G_RECT& rect) override;
    bool GetItemImageRect(GItem* item, G_RECT& rect) override;
    bool GetItemButtonRect(GItem* item, G_RECT& rect) override;
    bool HighlightsFullRow() override { return false; }

    int GetBoxHalfSize() { return 5; }
    int GetIndentStep(GComponent* tree);
    int GetRootOffset(GComponent* tree);
    int GetItemIndentX(GItem* item, int level);
};
