#include "engine/gui/scroller.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/gui/component_host.h"
#include "engine/platform/key_numbers.h"
#include "engine/gui/mouse_point.h"
#include "engine/gui/widget_painter.h"


namespace {

bool Contains(const G_RECT& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

int Clamp(int value, int maximum) { return std::max(0, std::min(value, maximum)); }

// round(distance x factor) as a position, kept in 0 .. maximum before it becomes an int.
int PositionFromThumb(int distance, double factor, int maximum) {
    const double value = std::floor(distance * factor + 0.5);
    if (!(value > 0.0)) return 0;
    if (value >= maximum) return maximum;
    return static_cast<int>(value);
}

int ThumbOffset(int position, double factor) {
    return static_cast<int>(position / factor + 0.5);
}

}  // namespace

int GScroller::GetHScrollBarHeight() { return painter_->GetScrollBarSize(); }

int GScroller::GetVScrollBarWidth() { return painter_->GetScrollBarSize(); }

void GScroller::GetContentRect(G_RECT& rect) {
    GComponent::GetContentRect(rect);
    if (h_thumb_ > 0) rect.bottom -= GetHScrollBarHeight();
    if (v_thumb_ > 0) rect.right -= GetVScrollBarWidth();
}

void GScroller::UpdateLayout() {
    layout_needed_ = 0;
    h_thumb_ = 0;
    v_thumb_ = 0;

    int content_width = 0;
    int content_height = 0;
    GetContentSize(content_width, content_height);
    G_RECT view;
    GetContentRect(view);
    h_thumb_ = content_width > view.right - view.left ? 1 : 0;
    v_thumb_ = content_height > view.bottom - view.top ? 1 : 0;
    // A bar takes room from the view, which can make the other bar necessary.
    GetContentRect(view);
    const int view_width = view.right - view.left;
    const int view_height = view.bottom - view.top;
    h_thumb_ = content_width > view_width ? 1 : 0;
    v_thumb_ = content_height > view_height ? 1 : 0;

    // A bar whose track is not longer than its thumb cannot scroll: it is dropped before the
    // factor would divide by a zero or negative length.
    if (h_thumb_ > 0) {
        G_RECT left;
        G_RECT right;
        GetLeftArrowRect(left);
        GetRightArrowRect(right);
        const int track = right.left - left.right;
        const int64_t length = int64_t(track) * view_width / content_width;
        h_thumb_ = static_cast<int>(std::max<int64_t>(length, GetMinThumbLength()));
        if (track > h_thumb_) {
            h_maximum_ = content_width - view_width;
            h_factor_ = static_cast<double>(h_maximum_) / (track - h_thumb_);
            h_position_ = std::min(h_position_, h_maximum_);
        } else {
            h_thumb_ = 0;
        }
    }
    if (h_thumb_ == 0) {
        h_maximum_ = 0;
        h_position_ = 0;
    }
    if (v_thumb_ > 0) {
        G_RECT up;
        G_RECT down;
        GetUpArrowRect(up);
        GetDownArrowRect(down);
        const int track = down.top - up.bottom;
        const int64_t length = int64_t(track) * view_height / content_height;
        v_thumb_ = static_cast<int>(std::max<int64_t>(length, GetMinThumbLength()));
        if (track > v_thumb_) {
            v_maximum_ = content_height - view_height;
            v_factor_ = static_cast<double>(v_maximum_) / (track - v_thumb_);
            v_position_ = std::min(v_position_, v_maximum_);
        } else {
            v_thumb_ = 0;
        }
    }
    if (v_thumb_ == 0) {
        v_maximum_ = 0;
        v_position_ = 0;
    }
}

bool GScroller::PaintDecoration() {
    painter_->PaintScrollBars(this);
    return true;
}

void GScroller::GetLeftArrowRect(G_RECT& rect) {
    rect = G_RECT{};
    if (h_thumb_ <= 0) return;
    G_RECT client;
    GetClientRect(client);
    const int s = GetHScrollBarHeight();
    rect = G_RECT{client.left, client.bottom - s, client.left + s, client.bottom};
}

void GScroller::GetRightArrowRect(G_RECT& rect) {
    rect = G_RECT{};
    if (h_thumb_ <= 0) return;
    G_RECT client;
    GetClientRect(client);
    const int s = GetHScrollBarHeight();
    int right = client.right;
    if (v_thumb_ > 0) right -= GetVScrollBarWidth();
    rect = G_RECT{right - s, client.bottom - s, right, client.bottom};
}

void GScroller::GetUpArrowRect(G_RECT& rect) {
    rect = G_RECT{};
    if (v_thumb_ <= 0) return;
    G_RECT client;
    GetClientRect(client);
    const int s = GetVScrollBarWidth();
    rect = G_RECT{client.right - s, client.top, client.right, client.top + s};
}

void GScroller::GetDownArrowRect(G_RECT& rect) {
    rect = G_RECT{};
    if (v_thumb_ <= 0) return;
    G_RECT client;
    GetClientRect(client);
    const int s = GetVScrollBarWidth();
    int bottom = client.bottom;
    if (h_thumb_ > 0) bottom -= GetHScrollBarHeight();
    rect = G_RECT{client.right - s, bottom - s, client.right, bottom};
}

void GScroller::GetHThumbRect(G_RECT& rect) {
    rect = G_RECT{};
    if (h_thumb_ <= 0) return;
    G_RECT client;
    GetClientRect(client);
    const int s = GetHScrollBarHeight();
    const int left = client.left + s + ThumbOffset(h_position_, h_factor_);
    rect = G_RECT{left, client.bottom - s, left + h_thumb_, client.bottom - 1};
}

void GScroller::GetVThumbRect(G_RECT& rect) {
    rect = G_RECT{};
    if (v_thumb_ <= 0) return;
    G_RECT client;
    GetClientRect(client);
    const int s = GetVScrollBarWidth();
    const int top = client.top + s + ThumbOffset(v_position_, v_factor_);
    rect = G_RECT{client.right - s, top, client.right - 1, top + v_thumb_};
}

void GScroller::GetCornerRect(G_RECT& rect) {
    rect = G_RECT{};
    if (h_thumb_ <= 0 || v_thumb_ <= 0) return;
    G_RECT right;
    GetRightArrowRect(right);
    rect = G_RECT{right.right, right.top, right.right + GetVScrollBarWidth(), right.bottom};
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
    return BAR_TRACK;
}

void GScroller::SetHPosition(int position) {
    position = Clamp(position, h_maximum_);
    if (position == h_position_) return;
    h_position_ = position;
    MarkDirty();
}

void GScroller::SetVPosition(int position) {
    position = Clamp(position, v_maximum_);
    if (position == v_position_) return;
    v_position_ = position;
    MarkDirty();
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
            if (pressed_part_ == BAR_LEFT_ARROW) h_position_ = Clamp(h_position_ - GetHScrollStep(), h_maximum_);
            if (pressed_part_ == BAR_RIGHT_ARROW) h_position_ = Clamp(h_position_ + GetHScrollStep(), h_maximum_);
            if (pressed_part_ == BAR_UP_ARROW) v_position_ = Clamp(v_position_ - GetVScrollStep(), v_maximum_);
            if (pressed_part_ == BAR_DOWN_ARROW) v_position_ = Clamp(v_position_ + GetVScrollStep(), v_maximum_);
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
    hovered_part_ = HitTestBars(x, y);
    MarkDirty();
}

void GScroller::HandleMouseMoveClient(int, int x, int y) {
    if (!HoldsCapture(this)) OuterToClient(this, x, y);
    G_RECT client;
    GetClientRect(client);
    if (pressed_part_ == BAR_H_THUMB) {
        const int distance = x - drag_offset_x_ - (client.left + GetHScrollBarHeight());
        const int position = PositionFromThumb(distance, h_factor_, h_maximum_);
        if (position != h_position_) {
            h_position_ = position;
            MarkDirty();
        }
        return;
    }
    if (pressed_part_ == BAR_V_THUMB) {
        const int distance = y - drag_offset_y_ - (client.top + GetVScrollBarWidth());
        const int position = PositionFromThumb(distance, v_factor_, v_maximum_);
        if (position != v_position_) {
            v_position_ = position;
            MarkDirty();
        }
        return;
    }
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
    if (v_thumb_ <= 0) return false;
    const int step = static_cast<int16_t>(delta & 0xFFFF) / 3;
    const int position = Clamp(v_position_ - step, v_maximum_);
    if (position != v_position_) {
        v_position_ = position;
        MarkDirty();
    }
    return false;
}
