#pragma once
// GThemePainter: what every painter of a theme does unless it overrides it. Size and colour
// questions go to the theme; the frame is the theme's caption bar and border; the content is
// the visible items of a list-like component, each drawn by DrawItem: the selection, the text
// and the image at the rectangles the painter gives.
#include "engine/gui/widget_painter.h"

class GTheme;
class GItem;

class GThemePainter : public GWidgetPainter {
public:
    explicit GThemePainter(GTheme* theme) : theme_(theme) {}

    // Caption bar with STYLE_CAPTION, then border with STYLE_BORDER; true.
    bool PaintFrame(GComponent* component) override;
    void GetFrameSize(GComponent* component, G_RECT& frame) override;
    void GetPadding(G_RECT& padding) override { padding = G_RECT{}; }
    void GetMinSize(GComponent*, int& width, int& height) override {
        width = 8;
        height = 8;
    }
    void GetMaxSize(GComponent*, int& width, int& height) override {
        width = 1000;
        height = 1000;
    }
    void FillRect(GComponent* component, const G_RECT& rect) override;
    void PaintBackground(GComponent* component) override;
    void DrawItem(GItem* item) override;

    // The visible items of the component, each at its place in the content.
    void PaintContent(GComponent* component) override;
    void PaintScrollBars(GComponent* component) override;
    int GetScrollBarSize() override;
    int GetBorderWidth(GComponent* component) override;
    int GetBorderColor(GComponent* component) override;
    void PaintBorder(GComponent* component) override;
    int GetCaptionHeight(GComponent* component) override;
    void PaintCaption(GComponent* component) override;
    int GetBackgroundColor(GComponent* component) override;
    int GetTextColor(GComponent* component) override;
    int GetSelectedTextColor(GComponent* component) override;
    int GetSelectionColor(GComponent* component) override;
    int GetFont(GComponent* component) override;
    int GetFrameFillColor(GComponent* component) override;
    int GetCaptionTextColor(GComponent* component) override;
    int GetCaptionFont(GComponent* component) override;
    // The text colour the component would have while disabled.
    virtual int GetDisabledTextColor(GComponent* component);

    GTheme* GetTheme() const { return theme_; }

protected:
    GTheme* theme_;
};
