#pragma once
// The tree painter: items indented by level, with expand boxes (STYLE_TREE_ROOT) and connecting
// lines (STYLE_TREE_IMAGES); the selection covers the text only. Items are drawn top to bottom,
// and each leaves for the items below it whether its level's line goes on.
#include <vector>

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

private:
    bool GetFlag(int level) const { return level >= 0 && level < static_cast<int>(flags_.size()) && flags_[level]; }
    void SetFlag(int level, bool on);

    std::vector<uint8_t> flags_;
};
