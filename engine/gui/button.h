#pragma once
// GButton: the push button. Pressed from the button-down to the button-up (the release reaches
// the pressed component wherever the pointer is); a click (a release over the button) on a
// dialog's default or cancel button confirms or cancels the dialog. Hovering repaints it.
#include "engine/gui/component.h"

class GButton : public GComponent {
public:
    // Takes the theme's button painter.
    GButton();

    // GComponent::Create, then the caption (without a text-change notice).
    virtual bool Create(GComponent* parent, uint32_t style, int x, int y, int width, int height,
                        int identifier, const char* text);
    using GComponent::Create;

    bool IsButton() override { return true; }
    bool PaintDecoration() override;
    void PaintContent() override;
    void HandleLeftDown(int flags, int x, int y) override;
    void HandleLeftUp(int flags, int x, int y) override;
    void HandleClick(int flags, int x, int y) override;
    void HandleMouseEnter(int flags, int x, int y) override;
    void HandleMouseLeave(int flags) override;
};

// The decoration and content steps that every widget drawn by its painter shares (buttons,
// lists, pictures, statics, edit fields, combo boxes): the painter's decoration and its answer;
// the painter's content, then the OnPaint hook.
bool PaintDecorationByPainter(GComponent* component);
void PaintContentByPainter(GComponent* component);
