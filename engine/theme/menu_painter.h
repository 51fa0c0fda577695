#pragma once
// Holds GThemeMenuWindows.
// The menu painter: items on light grey with an image column at the left (its edge a dark and a
// white line), separators as a dark and a white line, and the submenu arrow at the right end
// of an item with children.
#include "engine/theme/theme_painter.h"

class GThemeMenuWindows : public GThemePainter {
public:
    // The submenu arrow belongs to the theme's image cache.
    GThemeMenuWindows(GTheme* theme, IMAGE_HOTSPOT* submenu_arrow)
        : GThemePainter(theme), submenu_arrow_(submenu_arrow) {}

    void GetPadding(G_RECT& padding) override { padding = G_RECT{2, 2, 2, 2}; }
    void GetMinSize(GComponent*, int& width, int& height) override {
        width = 4;
        height = 4;
    }
    int GetBorderColor(GComponent* component) override;
    int GetBackgroundColor(GComponent*) override { return 0xF0F0F0; }
    void DrawItem(GItem* item) override;
    bool GetItemTextRect(GItem* item, G_RECT& rect) override;
    bool GetItemImageRect(GItem* item, G_RECT& rect) override;
    bool GetItemButtonRect(GItem* item, G_RECT& rect) override;
    void GetItemPadding(GItem*, G_RECT& padding) override { padding = G_RECT{0, 2, 0, 2}; }

    // 24, or the list's image width + 4 when that is larger.
    int GetImageColumn(GItem* item);
    IMAGE_HOTSPOT* GetSubmenuArrow() const { return submenu_arrow_; }

private:
    IMAGE_HOTSPOT* submenu_arrow_;
};
