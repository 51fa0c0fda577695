/*
 * Builds and opens a modal box in one call. An identifier_ of -1 means the box has not been
 * created yet; a later call reuses it and only empties its children. The message goes in first,
 * because its measured size decides the size of the box and where the buttons sit.
 */
#include "engine/gui/message_box.h"

#include <algorithm>

#include "engine/gui/button.h"
#include "engine/gui/static_text.h"
#include "engine/gui/widget_painter.h"

void GMessageBox::Show(const char* caption, const char* text, int flags) {
    if (identifier_ != -1) {
        while (!children_.empty()) RemoveChild(children_.front(), this, true);
    } else {
        GComponent::Create(nullptr, STYLE_BORDER | STYLE_CAPTION, 0, 0, 100, 100, kIdentifier);
        Build();
    }
    SetText(caption);
    G_RECT frame;
    G_RECT padding;
    painter_->GetFrameSize(this, frame);
    painter_->GetPadding(padding);

    GStatic* message = new GStatic;
    message->Create(this, STYLE_VISIBLE, 0, 0, 400, 0, 0, text);
    message->SetPosition(42, 22);
    const int sw = message->GetWidth();
    const int sh = message->GetHeight();

    const int count = std::max(1, ((flags >> 1) & 1) + (flags & 1));
    // Each button takes a step of 135, so two need a width of at least 100 + 270 = 370 even under
    // a short text.
    const int b = std::max(sw, 100 + kButtonStep * count);
    width_ = frame.left + frame.right + padding.right + padding.left + b + 84;
    height_ = frame.top + frame.bottom + padding.bottom + padding.top + sh + 86;

    for (int i = 0; i < count; ++i) {
        GButton* button = new GButton;
        // Centres the row in a width of b + 84: with b = 370 and two buttons, x is 102 and 237,
        // leaving 102 free on either side.
        const int x = (b - kButtonStep * count + 104) / 2 + kButtonStep * i;
        if (!button->Create(this, STYLE_VISIBLE | STYLE_BORDER, x, sh + 42, kButtonWidth,
                            kButtonHeight, kButtonIdentifier, i == 0 ? "OK" : "Cancel")) {
            delete button;
        }
    }

    int screen_width = width_;
    int screen_height = height_;
    if (GSurface* screen = GetPaintSurface()) {
        screen_width = screen->GetWidth();
        screen_height = screen->GetHeight();
    }
    x_ = (screen_width - width_) / 2;
    y_ = (screen_height - height_) / 2;
    GComponent::DoModal();
    SetVisible(true);
}
