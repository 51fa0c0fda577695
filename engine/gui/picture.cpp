/*
 * Gives a picture its theme painter and a usable image size, then paints the image before calling
 * OnPaint, so anything drawn there lies on top.
 */
#include "engine/gui/picture.h"

#include "engine/gui/button.h"
#include "engine/gui/widget_painter.h"

GPicture::GPicture() { painter_ = GetThemePainter(PAINTER_PICTURE); }

bool GPicture::Create(GComponent* parent, uint32_t style, int x, int y, int width, int height,
                      int identifier) {
    if (!GComponent::Create(parent, style, x, y, width, height, identifier)) return false;
    if (images_.width == 0) {
        G_RECT content;
        GetContentRect(content);
        G_RECT padding;
        painter_->GetPadding(padding);
        const int w = content.right - content.left - padding.left - padding.right;
        const int h = content.bottom - content.top - padding.top - padding.bottom;
        // A content area 100 wide with a padding of 4 on each side gives 92. When the padding uses
        // up the area, the list keeps its zero width.
        if (w > 0 && h > 0) images_.SetSize(w, h);
    }
    return true;
}

void GPicture::PaintContent() {
    painter_->PaintPicture(this);
    OnPaint();
}

void GPicture::SetCurrentImage(int index) {
    if (index == current_image_) return;
    current_image_ = index;
    MarkDirty();
}
