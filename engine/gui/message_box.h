#pragma once
// GMessageBox: a modal dialog with a wrapped text and an "OK" button, or "OK" and "Cancel". Enter
// presses OK and Escape Cancel (the first and second visible buttons); both end the box through
// OnConfirm / OnCancel, which the front end's boxes override to act.
#include "engine/gui/dialog.h"

class GMessageBox : public GDialog {
public:
    GMessageBox() = default;

    // Flags bit 0 and bit 1 each count one button (at least one). The box is rebuilt, sized to
    // the text, centred on the screen and shown as the top modal component.
    virtual void Show(const char* caption, const char* text, int flags);

    static constexpr int kIdentifier = 0xFFFFFE;
    static constexpr int kButtonIdentifier = 20;
    static constexpr int kButtonWidth = 115;
    static constexpr int kButtonHeight = 19;
    static constexpr int kButtonStep = 135;
};
