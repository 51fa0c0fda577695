#pragma once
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
    // The bar part at a point in client coordinates.
    int HitTestBars(int x, int y);

    int GetHPosition() const { return h_position_; }
    int GetVPosition() const { return v_position_; }
    // Kept in 0 .. maximum; marks dirty when the position changes.
    void SetHPosition(int position);
    void SetVPosition(int position);
    int GetHMaximum() const { return h_maximum_; }
    int GetVMaximum() const { return v_maximum_; }
    double GetHFactor() const { return h_factor_; }
    double GetVFactor() const { return v_factor_; }
    int GetHThumbLength() const { return h_thumb_; }
    int GetVThumbLength() const { return v_thumb_; }
    bool HasHBar() const { return h_thumb_ > 0; }
    bool HasVBar() const { return v_thumb_ > 0; }
    int GetPressedPart() const { return pressed_part_; }
    int GetHoveredPart() const { return hovered_part_; }
    bool IsLayoutNeeded() const { return layout_needed_ != 0; }
    void SetLayoutNeeded() { layout_needed_ = 1; }

protected:
    int h_position_ = 0;
    int v_position_ = 0;
    int h_maximum_ = 0;
    int v_maximum_ = 0;
    double h_factor_ = 1.0;
    double v_factor_ = 1.0;
    int h_thumb_ = 0;
    int v_thumb_ = 0;
    int colours_[4] = {0xD0D0D0, 0x606060, 0x808080, 0xA0A0A0};
    int pressed_part_ = BAR_NONE;
    int hovered_part_ = BAR_NONE;
    int drag_offset_x_ = -1;
    int drag_offset_y_ = -1;
    uint8_t layout_needed_ = 1;
};
