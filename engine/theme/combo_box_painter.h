#pragma once
// Holds GThemeComboBoxWindows.
// The combo-box painter: a button face with the field's text left-aligned and the drop arrow in
// the square drop button at the right end of the client area.
#include "engine/theme/theme_painter.h"

class GThemeComboBoxWindows : public GThemePainter {
public:
    // The drop arrow belongs to the theme's image cache.
    GThemeComboBoxWindows(GTheme* theme, IMAGE_HOTSPOT* drop_arrow)
        : GThemePainter(theme), drop_arrow_(drop_arrow) {}

    // Face, caption and drop arrow; false with STYLE_DROPLIST (no edit text is painted).
    bool PaintDecoration(GComponent* component) override;
    void PaintEdit(GEdit* edit) override;
    void GetPadding(G_RECT& padding) override { padding = G_RECT{2, 2, 2, 2}; }
    void GetMinSize(GComponent* component, int& width, int& height) override;
    int GetBorderColor(GComponent* component) override;
    // (client right - client height, 0, client right, client height).
    bool GetDropButtonRect(GComponent* component, G_RECT& rect) override;

    IMAGE_HOTSPOT* GetDropArrow() const { return drop_arrow_; }

private:
    IMAGE_HOTSPOT* drop_arrow_;
};
