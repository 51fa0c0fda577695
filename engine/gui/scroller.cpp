/*
 * Runs two scroll bars from a pair of SCROLL_AXIS values. Until UpdateLayout runs there are no
 * bars: it decides which ones are needed and has Fit turn each into a thumb length and a range.
 * The thumb field is both length and visibility flag, so GetContentRect, the bar rectangles and
 * HitTestBars all follow from it. The mouse handlers find the bar part under the point with
 * HitTestBars, move an axis through ScrollTo or DragTo and mark the component dirty, which leaves
 * the drawing to the painter.
 */
#include "engine/gui/scroller.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/gui/component_host.h"
#include "engine/gui/mouse_point.h"
#include "engine/gui/widget_painter.h"
#include "engine/platform/key_numbers.h"


namespace {

bool Contains(const G_RECT& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

int Clamp(int value, int maximum) { return std::max(0, std::min(value, maximum)); }

}  // namespace

// UpdateLayout sets thumb to 1 only when the content exceeds the view, which keeps maximum at 1 or
// more here and factor above 0 for ThumbOffset to divide by.
void SCROLL_AXIS::Fit(int track, int view, int content, int min_thumb) {
    // No content (a view smaller than nothing) has no bar to divide by.
    if (content <= 0) thumb = 0;
    if (thumb > 0) {
        // Track 164, view 200 and content 1000 give a thumb of 32, a maximum of 800 and a factor
        // of 800 / 132, about 6.06. The product is taken in 64 bits because track times view can
        // exceed an int.
        const int64_t length = int64_t(track) * view / content;
        thumb = static_cast<int>(std::max<int64_t>(length, min_thumb));
        if (track > thumb) {
            maximum = content - view;
            factor = static_cast<double>(maximum) / (track - thumb);
            // A larger view or shorter content lowers the maximum, so an old position past the new
            // end is pulled back.
            position = std::min(position, maximum);
        } else {
            thumb = 0;
        }
    }
    if (thumb == 0) {
        maximum = 0;
        position = 0;
    }
}

// The inverse of DragTo: with a factor of 6.06, position 303 gives 50, and dragging to 50 gives
// 303 again.
int SCROLL_AXIS::ThumbOffset() const { return static_cast<int>(position / factor + 0.5); }

bool SCROLL_AXIS::DragTo(int distance) {
    // round(distance x factor), kept in 0 .. maximum before it becomes an int.
    const double value = std::floor(distance * factor + 0.5);
    int next = 0;
    // The range is checked on the double because converting one outside int's range is undefined;
    // the negated test also sends NaN to 0.
    if (!(value > 0.0)) {
        next = 0;
    } else if (value >= maximum) {
        next = maximum;
    } else {
        next = static_cast<int>(value);
    }
    if (next == position) return false;
    position = next;
    return true;
}

bool SCROLL_AXIS::ScrollTo(int next) {
    next = Clamp(next, maximum);
    if (next == position) return false;
    position = next;
    return true;
}

int GScroller::GetHScrollBarHeight() { return painter_->GetScrollBarSize(); }

int GScroller::GetVScrollBarWidth() { return painter_->GetScrollBarSize(); }

void GScroller::GetContentRect(G_RECT& rect) {
    GComponent::GetContentRect(rect);
    if (h_.thumb > 0) rect.bottom -= GetHScrollBarHeight();
    if (v_.thumb > 0) rect.right -= GetVScrollBarWidth();
}

void GScroller::UpdateLayout() {
    layout_needed_ = 0;
    // Both bars are hidden first so that content and view are measured without them; otherwise a
    // bar from the last layout would shrink the view and could keep itself alive.
    h_.thumb = 0;
    v_.thumb = 0;

    int content_width = 0;
    int content_height = 0;
    GetContentSize(content_width, content_height);
    G_RECT view;
    GetContentRect(view);
    // 1 is only a marker for a wanted bar, enough for GetContentRect and the arrow rectangles to
    // allow for it until Fit stores the real length.
    h_.thumb = content_width > view.right - view.left ? 1 : 0;
    v_.thumb = content_height > view.bottom - view.top ? 1 : 0;
    // A bar takes room from the view, which can make the other bar necessary.
    GetContentRect(view);
    // With 18-pixel bars, a 200 x 200 view and 190 x 300 content want only the vertical bar at
    // first; the 182 left across then calls for the horizontal one too.
    const int view_width = view.right - view.left;
    const int view_height = view.bottom - view.top;
    h_.thumb = content_width > view_width ? 1 : 0;
    v_.thumb = content_height > view_height ? 1 : 0;

    G_RECT first;
    G_RECT second;
    GetLeftArrowRect(first);
    GetRightArrowRect(second);
    // The track is what lies between the arrows. A hidden bar has all-zero arrows, and Fit then
    // just clears its maximum and position.
    h_.Fit(second.left - first.right, view_width, content_width, GetMinThumbLength());
    // The vertical arrows depend on whether the horizontal bar stayed.
    GetUpArrowRect(first);
    GetDownArrowRect(second);
    v_.Fit(second.top - first.bottom, view_height, content_height, GetMinThumbLength());
}

bool GScroller::PaintDecoration() {
    painter_->PaintScrollBars(this);
    return true;
}

void GScroller::GetLeftArrowRect(G_RECT& rect) {
    rect = G_RECT{};
    if (h_.thumb <= 0) return;
    G_RECT client;
    GetClientRect(client);
    const int s = GetHScrollBarHeight();
    rect = G_RECT{client.left, client.bottom - s, client.left + s, client.bottom};
}

void GScroller::GetRightArrowRect(G_RECT& rect) {
    rect = G_RECT{};
    if (h_.thumb <= 0) return;
    G_RECT client;
    GetClientRect(client);
    const int s = GetHScrollBarHeight();
    int right = client.right;
    // Leaves the corner free when both bars show: a client area 200 wide with 18-pixel bars puts
    // this arrow at 164 to 182.
    if (v_.thumb > 0) right -= GetVScrollBarWidth();
    rect = G_RECT{right - s, client.bottom - s, right, client.bottom};
}

void GScroller::GetUpArrowRect(G_RECT& rect) {
    rect = G_RECT{};
    if (v_.thumb <= 0) return;
    G_RECT client;
    GetClientRect(client);
    const int s = GetVScrollBarWidth();
    rect = G_RECT{client.right - s, client.top, client.right, client.top + s};
}

void GScroller::GetDownArrowRect(G_RECT& rect) {
    rect = G_RECT{};
    if (v_.thumb <= 0) return;
    G_RECT client;
    GetClientRect(client);
    const int s = GetVScrollBarWidth();
    int bottom = client.bottom;
    if (h_.thumb > 0) bottom -= GetHScrollBarHeight();
    rect = G_RECT{client.right - s, bottom - s, client.right, bottom};
}

void GScroller::GetHThumbRect(G_RECT& rect) {
    rect = G_RECT{};
    if (h_.thumb <= 0) return;
    G_RECT client;
    GetClientRect(client);
    const int s = GetHScrollBarHeight();
    const int left = client.left + s + h_.ThumbOffset();
    rect = G_RECT{left, client.bottom - s, left + h_.thumb, client.bottom - 1};
}

void GScroller::GetVThumbRect(G_RECT& rect) {
    rect = G_RECT{};
    if (v_.thumb <= 0) return;
    G_RECT client;
    GetClientRect(client);
    const int s = GetVScrollBarWidth();
    const int top = client.top + s + v_.ThumbOffset();
    rect = G_RECT{client.right - s, top, client.right - 1, top + v_.thumb};
}

void GScroller::GetCornerRect(G_RECT& rect) {
    rect = G_RECT{};
    if (h_.thumb <= 0 || v_.thumb <= 0) return;
    G_RECT right;
    GetRightArrowRect(right);
    rect = G_RECT{right.right, right.top, right.right + GetVScrollBarWidth(), right.bottom};
}

void GScroller::GetBarRects(bool vertical, G_RECT& near_arrow, G_RECT& far_arrow, G_RECT& thumb) {
    if (vertical) {
        GetUpArrowRect(near_arrow);
        GetDownArrowRect(far_arrow);
        GetVThumbRect(thumb);
    } else {
        GetLeftArrowRect(near_arrow);
        GetRightArrowRect(far_arrow);
        GetHThumbRect(thumb);
    }
}

int GScroller::HitTestBars(int x, int y) {
    G_RECT client;
    GetClientRect(client);
    if (!Contains(client, x, y)) return BAR_NONE;
    int ox = 0;
    int oy = 0;
    GetContentOffset(ox, oy);
    G_RECT content;
    GetContentRect(content);
    if (Contains(content, x - ox, y - oy)) return BAR_NONE;
    G_RECT rect;
    GetLeftArrowRect(rect);
    if (Contains(rect, x, y)) return BAR_LEFT_ARROW;
    GetRightArrowRect(rect);
    if (Contains(rect, x, y)) return BAR_RIGHT_ARROW;
    GetHThumbRect(rect);
    if (Contains(rect, x, y)) return BAR_H_THUMB;
    GetUpArrowRect(rect);
    if (Contains(rect, x, y)) return BAR_UP_ARROW;
    GetDownArrowRect(rect);
    if (Contains(rect, x, y)) return BAR_DOWN_ARROW;
    GetVThumbRect(rect);
    if (Contains(rect, x, y)) return BAR_V_THUMB;
    // Hidden bars cannot match above, since a 0 to 0 rectangle contains no point. What remains,
    // the corner between two bars included, counts as track.
    return BAR_TRACK;
}

void GScroller::SetHPosition(int position) {
    if (h_.ScrollTo(position)) MarkDirty();
}

void GScroller::SetVPosition(int position) {
    if (v_.ScrollTo(position)) MarkDirty();
}

void GScroller::HandleLeftDownClient(int, int x, int y) {
    // The bars work in client coordinates.
    OuterToClient(this, x, y);
    pressed_part_ = HitTestBars(x, y);
    hovered_part_ = BAR_NONE;
    switch (pressed_part_) {
        case BAR_LEFT_ARROW:
        case BAR_RIGHT_ARROW:
        case BAR_UP_ARROW:
        case BAR_DOWN_ARROW: {
            if (pressed_part_ == BAR_LEFT_ARROW) h_.ScrollTo(h_.position - GetHScrollStep());
            if (pressed_part_ == BAR_RIGHT_ARROW) h_.ScrollTo(h_.position + GetHScrollStep());
            if (pressed_part_ == BAR_UP_ARROW) v_.ScrollTo(v_.position - GetVScrollStep());
            if (pressed_part_ == BAR_DOWN_ARROW) v_.ScrollTo(v_.position + GetVScrollStep());
            MarkDirty();
            GKeyRepeatSource* repeats = CurrentComponentHost ? CurrentComponentHost->GetKeyRepeatSource() : nullptr;
            if (repeats) repeats->StartKeyRepeat(GPlatformClient::kKeyLeftButton);
            break;
        }
        case BAR_H_THUMB:
        case BAR_V_THUMB: {
            G_RECT thumb;
            if (pressed_part_ == BAR_H_THUMB) {
                GetHThumbRect(thumb);
            } else {
                GetVThumbRect(thumb);
            }
            // Remembers where the thumb was grabbed, so that it does not jump to the pointer. With
            // the thumb at 50 and the press at 57 the offset is 7; a move to 80 past an 18-pixel
            // arrow then means a distance of 55, which is 23 beyond the old 32.
            drag_offset_x_ = x - thumb.left;
            drag_offset_y_ = y - thumb.top;
            break;
        }
        default:
            break;
    }
}

void GScroller::HandleLeftUpClient(int, int x, int y) {
    // The release goes to the pressed component through the capture: client coordinates.
    pressed_part_ = BAR_NONE;
    // Hover is not tracked during a press, so it is worked out afresh from the release point.
    hovered_part_ = HitTestBars(x, y);
    MarkDirty();
}

void GScroller::HandleMouseMoveClient(int, int x, int y) {
    if (!HoldsCapture(this)) OuterToClient(this, x, y);
    G_RECT client;
    GetClientRect(client);
    if (pressed_part_ == BAR_H_THUMB) {
        if (h_.DragTo(x - drag_offset_x_ - (client.left + GetHScrollBarHeight()))) MarkDirty();
        return;
    }
    if (pressed_part_ == BAR_V_THUMB) {
        if (v_.DragTo(y - drag_offset_y_ - (client.top + GetVScrollBarWidth()))) MarkDirty();
        return;
    }
    // Any capture, including this component's own while an arrow or the track is held, freezes the
    // hover state.
    if (CurrentComponentHost && CurrentComponentHost->GetCapture()) return;
    const int part = HitTestBars(x, y);
    if (part != hovered_part_) {
        hovered_part_ = part;
        MarkDirty();
    }
}

void GScroller::HandleMouseMove(int, int, int) {
    if (CurrentComponentHost && CurrentComponentHost->GetCapture()) return;
    if (hovered_part_ != BAR_NONE) {
        hovered_part_ = BAR_NONE;
        MarkDirty();
    }
}

void GScroller::HandleMouseLeaveClient(int) {
    if (hovered_part_ == BAR_NONE) return;
    hovered_part_ = BAR_NONE;
    MarkDirty();
}

bool GScroller::HandleWheelFirst(int delta) {
    if (v_.thumb <= 0) return false;
    // The low word is a signed wheel amount: 0xFF88 is -120, so the step is -40 and the position
    // grows by 40, up to the maximum. The result is false even after scrolling.
    const int step = static_cast<int16_t>(delta & 0xFFFF) / 3;
    if (v_.ScrollTo(v_.position - step)) MarkDirty();
    return false;
}
