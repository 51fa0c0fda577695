/*
 * Draws the staircase into a surface of its own and repaints it whenever the selected or hovered
 * bar changes. Create computes the size, prepares the surface and puts it into images_;
 * UpdateImage then draws through the list's first entry. The mouse handlers convert x to content
 * coordinates, let StepAt find the bar, and call UpdateImage and MarkDirty only on a change.
 * OnValueChanged is called from the mouse handlers alone.
 */
#include "engine/gui/discret_box.h"

#include "engine/gui/mouse_point.h"
#include "engine/gui/widget_painter.h"
#include "engine/surface/surface_kl.h"

namespace {

GSurface* NewSurface() {
    return CurrentSurfaceProvider ? CurrentSurfaceProvider->NewSurface() : new GSurfaceKL;
}

void DeleteSurface(GSurface* surface) {
    if (!surface) return;
    if (!CurrentSurfaceProvider || !CurrentSurfaceProvider->DeleteSurface(surface)) delete surface;
}

}  // namespace

bool GDiscretBox::Create(GComponent* parent, uint32_t style, int x, int y, int bar_count,
                         int bar_width, int block_height, int gap_x, int gap_y, int identifier) {
    // Counts and sizes beyond these make no picture a screen could show.
    if (bar_count < 0 || bar_count > 1000 || bar_width < 0 || bar_width > 1000 ||
        block_height < 0 || block_height > 1000 || gap_x < 0 || gap_x > 1000 || gap_y < 0 ||
        gap_y > 1000) {
        return false;
    }
    bar_count_ = bar_count;
    bar_width_ = bar_width;
    block_height_ = block_height;
    gap_x_ = gap_x;
    gap_y_ = gap_y;
    const int border = painter_->GetBorderWidth(this);
    G_RECT padding;
    painter_->GetPadding(padding);

    // No bars means no gaps, not -1. Five bars 10 wide with gap_x 2 and the default margins need
    // 50 + 8 + 4 = 62 pixels plus the borders; blocks 4 high with gap_y 1 need 4 + 20 + 2 = 26.
    const int gaps = bar_count > 0 ? bar_count - 1 : 0;
    const int width = bar_count * bar_width + gap_x * gaps + right_margin_ + left_margin_ + 2 * border;
    const int height = gap_y * gaps + bar_count * block_height + bottom_margin_ + top_margin_ + 2 * border;
    GSurface* surface = NewSurface();
    if (!surface || !surface->Allocate(width, height)) {
        DeleteSurface(surface);
        return false;
    }
    // The bars fill only part of the surface, so the gaps and the space above the steps must start
    // out transparent. The line goes into the last row, which the bottom margin keeps clear of the
    // bars.
    for (int i = 0; i < width * height; ++i) surface->MarkTransparent(i);
    surface->DrawHLine(0, height - 1, width, 0);

    if (!GPicture::Create(parent, style, x, y, width + padding.left + padding.right,
                          height + padding.top + padding.bottom, identifier)) {
        DeleteSurface(surface);
        return false;
    }
    // The list keeps the size Create gave it (the content area); the bars need the picture's.
    images_.SetSize(width, height);
    const IMAGE_HOTSPOT image{surface, 0, 0};
    if (images_.Add(image) == 0) current_image_ = 0;
    UpdateImage();
    DeleteSurface(surface);
    return true;
}

void GDiscretBox::UpdateImage() {
    IMAGE_HOTSPOT* image = images_.GetImage(0);
    if (!image || !image->surface) return;
    GSurface* surface = image->surface;
    for (int i = 0; i < bar_count_; ++i) {
        const int x0 = i * (bar_width_ + gap_x_) + left_margin_;
        int colour = 0x000000;
        // Without painter the bars stay black.
        if (HasPainter()) {
            // Selection is tested before hover, so the selected bar keeps its colour under the
            // pointer.
            if (i == selected_) {
                colour = painter_->GetSelectionColor(this);
            } else if (i == hovered_) {
                colour = painter_->GetSelectedTextColor(this);
            } else {
                colour = painter_->GetTextColor(this);
            }
        }
        // Taller bars start higher and all end on one base line. With five bars, blocks 4 high and
        // gap_y 1, bar 0 draws one block at y = 20 and bar 4 draws five from y = 0; both end at
        // 24.
        int y = (gap_y_ + block_height_) * (bar_count_ - i - 1);
        for (int block = 0; block <= i; ++block) {
            surface->FillRect(x0, y, bar_width_, block_height_, colour);
            y += gap_y_ + block_height_;
        }
    }
}

// Margins and gaps belong to no bar: with bars 10 wide, gap 2 and margin 2, bar 0 covers x 2 to
// 11, 12 and 13 give -1, and bar 1 starts at 14. The height is not looked at, so the empty space
// above a short bar counts as that bar.
int GDiscretBox::StepAt(int x) {
    for (int i = 0; i < bar_count_; ++i) {
        const int x0 = i * (bar_width_ + gap_x_) + left_margin_;
        if (x0 <= x && x < x0 + bar_width_) return i;
    }
    return -1;
}

void GDiscretBox::SetSelectedBar(int bar) {
    if (bar < -1 || bar >= bar_count_) bar = -1;
    if (bar == selected_) return;
    selected_ = bar;
    UpdateImage();
    MarkDirty();
}

int GDiscretBox::ToContentX(int x) {
    int y = 0;
    if (!HoldsCapture(this)) OuterToClient(this, x, y);
    int ox = 0;
    int oy = 0;
    GetContentOffset(ox, oy);
    return x - ox;
}

void GDiscretBox::HandleLeftDown(int flags, int x, int y) {
    int cx = x;
    int cy = y;
    // Converts copies, because OnLeftDown must get the coordinates as they came in.
    OuterToContent(this, cx, cy);
    const int bar = StepAt(cx);
    if (bar != -1 && bar != selected_) {
        selected_ = bar;
        UpdateImage();
        OnValueChanged(bar);
        MarkDirty();
    }
    OnLeftDown(flags, x, y);
}

void GDiscretBox::HandleMouseMove(int flags, int x, int y) {
    const int bar = StepAt(ToContentX(x));
    // While dragging, a gap (-1) leaves the last selection in place, and a newly selected bar
    // drops the hover mark.
    if (flags & 1) {
        if (bar != -1 && bar != selected_) {
            selected_ = bar;
            hovered_ = -1;
            UpdateImage();
            OnValueChanged(bar);
            MarkDirty();
        }
    } else if (bar != hovered_) {
        // Here -1 is a valid new value: moving into a gap takes the highlight off.
        hovered_ = bar;
        UpdateImage();
        MarkDirty();
    }
    OnMouseMove(flags, x, y);
}

void GDiscretBox::HandleMouseLeaveContent(int flags) {
    if (hovered_ != -1) {
        hovered_ = -1;
        UpdateImage();
        MarkDirty();
    }
    OnMouseLeaveContent(flags);
}
