#pragma once
// GThemePainter: what every painter of a theme does unless it overrides it. Sizes and colours
// come from the theme's look, chosen by the component's state; the frame is the caption bar and
// border; the scroll bars are the theme's arrow surfaces, a track and a thumb; the content is
// the visible items of a list-like component, each drawn by DrawItem: the selection, the text
// and the image at the rectangles the painter gives.
#include "engine/gui/widget_painter.h"

class GTheme;
class GItem;
struct THEME_LOOK;

class GThemePainter : public GWidgetPainter {
public:
    explicit GThemePainter(GTheme* theme) : theme_(theme) {}

    // Caption bar with STYLE_CAPTION, then border with STYLE_BORDER; true.
    bool PaintFrame(GComponent* component) override;
    // Border width on the left, right and bottom; the caption height (or the border) on top.
    void GetFrameSize(GComponent* component, G_RECT& frame) override;
    // Fills the rectangle (relative to the surface origin) with the background colour.
    void FillRect(GComponent* component, const G_RECT& rect) override;
    // Fills the content rectangle from (0, 0) with the background colour.
    void PaintBackground(GComponent* component) override;
    void DrawItem(GItem* item) override;

    // The visible items of the list, each at its place in the content.
    void PaintItems(GListBase* list) override;
    void PaintScrollBars(GScroller* scroller) override;
    int GetScrollBarSize() override;
    // 0 without STYLE_BORDER; the look's framed width with STYLE_CAPTION, else its plain width.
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
    const THEME_LOOK& Look() const;
    // One bar of the scroller: both arrows, the track and the thumb.
    void PaintBar(GSurface* surface, GScroller* scroller, bool vertical);

    GTheme* theme_;
};
