#pragma once
// Holds GScroller and SCROLL_AXIS.
// GScroller: a component with a horizontal and a vertical scroll bar that appear when its content
// (GetContentSize) is larger than its content area. The bars lie in the client area, outside the
// content rectangle; scrolling changes only the positions (content pixels scrolled away).
//
// Bar parts (HitTestBars): 0 outside the client area or inside the content area, 1 elsewhere on
// a bar (the track), 2 left arrow, 3 right arrow, 4 horizontal thumb, 5 up arrow, 6 down arrow,
// 7 vertical thumb. Bar rectangles are in client coordinates; all 0 while their bar is hidden.
#include "engine/gui/component.h"
#include "engine/gui/component_host.h"

enum SCROLL_BAR_PART {
    BAR_NONE = 0,
    BAR_TRACK = 1,
    BAR_LEFT_ARROW = 2,
    BAR_RIGHT_ARROW = 3,
    BAR_H_THUMB = 4,
    BAR_UP_ARROW = 5,
    BAR_DOWN_ARROW = 6,
    BAR_V_THUMB = 7,
};

// One scroll bar, either direction: the view's position in the content (0 .. maximum), the
// content pixels per pixel of thumb travel, and the thumb's length (0: no bar).
struct SCROLL_AXIS {
    int position = 0;
    int maximum = 0;
    double factor = 1.0;
    int thumb = 0;

    // For a bar that is wanted (thumb > 0): the thumb length for the view's share of the
    // content, at least the minimum, and the range. A bar whose track is not longer than its
    // thumb cannot scroll and is dropped; without a bar the position and range are 0.
    void Fit(int track, int view, int content, int min_thumb);
    // The thumb's distance from the start of the track.
    int ThumbOffset() const;
    // The position for the thumb dragged to that distance from the track start (rounded, kept
    // in range); true when it changed.
    bool DragTo(int distance);
    // Kept in 0 .. maximum; true when it changed.
    bool ScrollTo(int position);
};

class GScroller : public GComponent {
public:
    GScroller() = default;

    virtual void GetContentSize(int& width, int& height) = 0;
    // The painter's scroll-bar size (18 without a theme).
    virtual int GetHScrollBarHeight();
    virtual int GetVScrollBarWidth();
    virtual int GetMinThumbLength() { return 10; }
    virtual int GetHScrollStep() { return 15; }
    virtual int GetVScrollStep() { return 15; }

    // The component's content rectangle less the bars that are shown.
    void GetContentRect(G_RECT& rect) override;
    // Decides the bars, their thumbs and the scroll ranges.
    void UpdateLayout() override;
    // The painter's scroll bars.
    bool PaintDecoration() override;

    void HandleLeftDownClient(int flags, int x, int y) override;
    void HandleLeftUpClient(int flags, int x, int y) override;
    bool HandleWheelFirst(int delta) override;
    void HandleMouseMoveClient(int flags, int x, int y) override;
    void HandleMouseMove(int flags, int x, int y) override;
    void HandleMouseLeaveClient(int flags) override;

    void GetLeftArrowRect(G_RECT& rect);
    void GetRightArrowRect(G_RECT& rect);
    void GetUpArrowRect(G_RECT& rect);
    void GetDownArrowRect(G_RECT& rect);
    void GetHThumbRect(G_RECT& rect);
    void GetVThumbRect(G_RECT& rect);
    // Only with both bars; else all 0.
    void GetCornerRect(G_RECT& rect);
    // The near arrow (left or up), the far arrow and the thumb of one bar.
    void GetBarRects(bool vertical, G_RECT& near_arrow, G_RECT& far_arrow, G_RECT& thumb);
    // The bar part at a point in client coordinates.
    int HitTestBars(int x, int y);

    int GetHPosition() const { return h_.position; }
    int GetVPosition() const { return v_.position; }
    // Kept in 0 .. maximum; marks dirty when the position changes.
    void SetHPosition(int position);
    void SetVPosition(int position);
    int GetHMaximum() const { return h_.maximum; }
    int GetVMaximum() const { return v_.maximum; }
    double GetHFactor() const { return h_.factor; }
    double GetVFactor() const { return v_.factor; }
    int GetHThumbLength() const { return h_.thumb; }
    int GetVThumbLength() const { return v_.thumb; }
    bool HasHBar() const { return h_.thumb > 0; }
    bool HasVBar() const { return v_.thumb > 0; }
    const SCROLL_AXIS& GetHAxis() const { return h_; }
    const SCROLL_AXIS& GetVAxis() const { return v_; }
    int GetPressedPart() const { return pressed_part_; }
    int GetHoveredPart() const { return hovered_part_; }
    bool IsLayoutNeeded() const { return layout_needed_ != 0; }
    void SetLayoutNeeded() { layout_needed_ = 1; }

protected:
    SCROLL_AXIS h_;
    SCROLL_AXIS v_;
    int colours_[4] = {0xD0D0D0, 0x606060, 0x808080, 0xA0A0A0};
    int pressed_part_ = BAR_NONE;
    int hovered_part_ = BAR_NONE;
    int drag_offset_x_ = -1;
    int drag_offset_y_ = -1;
    uint8_t layout_needed_ = 1;
};
