#pragma once
// GDialog: the base of every modal window and of the front end's scenes. It is built afresh on
// every DoModal (Build deletes the children; subclasses make their controls there), centred in
// its parent, and answers Enter and Escape through its default and cancel buttons: the key-down
// presses the button, the key-up releases and clicks it, which confirms or cancels the dialog.
#include "engine/gui/component.h"

class GButton;

class GDialog : public GComponent {
public:
    // Takes the theme's dialog painter.
    GDialog();
    // Releases the background image.
    ~GDialog() override;

    bool IsDialog() override { return true; }
    // The painter's dialog background (the background image on it).
    void PaintBackground() override;
    // GComponent::Create, then Build.
    bool Create(GComponent* parent, uint32_t style, int x, int y, int width, int height,
                int identifier) override;
    // Creates the dialog (shown with border and caption, 100 x 100) or builds it again, makes
    // it the top modal component and centres it in its parent. Nothing when it is modal already.
    void DoModal() override;
    bool HandleKeyDownFirst(int key, int repeat, int flags) override;
    bool HandleKeyUpFirst(int key, int repeat, int flags) override;

    // End the dialog when it is the top modal component; subclasses act on OK and Cancel.
    virtual void OnConfirm();
    virtual void OnCancel();
    // Deletes every child; subclasses make their controls.
    virtual void Build();

    // The first visible and enabled child button with STYLE_DEFAULT_BUTTON; when no child
    // button has the bit, the first visible one. None while an edit field has the focus.
    GButton* FindDefaultButton();
    // The same with STYLE_CANCEL_BUTTON; without the bit, the second visible child button.
    GButton* FindCancelButton();

    // Reads and decodes the picture through the platform; none (or a file that cannot be read
    // or decoded) leaves the dialog without background image. Drawn centred by the painter.
    void SetBackgroundImage(const char* file_name);
    GSurface* GetBackgroundImage() const { return background_; }

protected:
    GButton* FindButton(uint32_t style_bit, int fallback_index);
    bool IsInModalChain();

    GSurface* background_ = nullptr;
};
