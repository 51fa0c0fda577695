#pragma once
// GEdit: the single-line text field. Its text is the caption; a caret that blinks every 500 ms
// while the field has the focus; a selection made with the mouse or with Shift and the arrow
// keys; horizontal scrolling that keeps the caret in view; a text-change notice on every change
// and OnEnter on Enter. Taking the focus selects the whole text, so the first click into a
// field selects it and later clicks place the caret.
//
// Character indices run from 0 to the text length; the selection is the characters from
// min(anchor, end) to max(anchor, end) - 1 and exists only while the field is enabled.
#include <cstdint>

#include "engine/gui/component.h"
#include "engine/gui/widget_painter.h"

class GEdit : public GComponent, public GEditState {
public:
    static constexpr uint32_t kBlinkPeriod = 500;
    static constexpr uint32_t kBlinkAfresh = 0xFFFFFFFF;

    // Takes the theme's edit painter.
    GEdit();

    // GComponent::Create, then the caption.
    virtual bool Create(GComponent* parent, uint32_t style, int x, int y, int width, int height,
                        int identifier, const char* text);
    using GComponent::Create;
    virtual void OnEnter() {}

    // The client rectangle less the padding (less 2 in each dimension without painter).
    void GetContentRect(G_RECT& rect) override;
    bool IsEdit() override { return true; }
    void PaintContent() override;
    void HandleLeftDown(int flags, int x, int y) override;
    void HandleLeftUp(int flags, int x, int y) override;
    void HandleMouseMove(int flags, int x, int y) override;
    void HandleKeyDown(int key, int repeat, int flags) override;
    void HandleChar(int code, int repeat, int flags) override;
    void HandleSetFocus() override;
    void HandleKillFocus() override;
    // Flips the caret when more than 500 ms passed since the last flip; repaints only then.
    void HandleTick(uint32_t time) override;
    // A text set from outside keeps the caret, the selection and the scroll inside it; then
    // the hook.
    void HandleTextChanged() override;

    int GetTextScrollOffset() override { return scroll_offset_; }
    bool GetSelectionRange(int& first, int& last) override { return GetSelection(first, last); }
    bool IsCaretShown() override { return caret_shown_ != 0; }
    // The width of the text before the caret, less the scroll offset.
    int GetCaretX() override;

    // First and last selected index, or false with -1, -1.
    bool GetSelection(int& first, int& last);
    // Scrolls so that the caret lies inside the content (at most at its last pixel column);
    // back to 0 when the whole text fits.
    void ScrollToCaret();
    void ClearSelection();
    // After a caret move: extending keeps (or starts at the old caret) the anchor and moves
    // the end to the caret; otherwise the selection goes.
    void UpdateSelection(int old_caret, bool extend);
    // Deletes the selection, or the character at the caret without one.
    void DeleteSelection();
    // The index whose character reaches the content x (text scroll applied).
    int CharIndexAt(int x);

    int GetCaret() const { return caret_; }
    int GetAnchor() const { return anchor_; }
    int GetSelectionEnd() const { return end_; }
    bool IsFocusClick() const { return focus_click_ != 0; }
    uint32_t GetLastBlinkTime() const { return last_blink_; }

protected:
    int GetTextFont();
    // Width of the first count characters of the text.
    int TextWidth(int count);
    void RestartBlink();
    // The text may change under the field (SetText): indices never point past it.
    void ClampToText();
    // A mouse x of this field's handlers in content coordinates.
    int ToContentX(int x, bool from_client);
    // The text as typed, without the notice; the caller compares and notifies.
    void InsertChar(char c);

    int scroll_offset_ = 0;
    int anchor_ = -1;
    int end_ = -1;
    int caret_ = 0;
    uint8_t caret_shown_ = 0;
    uint32_t last_blink_ = kBlinkAfresh;
    uint8_t focus_click_ = 0;
};
