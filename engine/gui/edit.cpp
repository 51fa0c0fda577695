/*
 * Edits the caption and keeps the caret, the selection and the scroll offset consistent with it.
 * The editing handlers clamp the indices first, then move the caret or change the text, scroll the
 * caret into view and restart its blinking. HandleKeyDown and HandleChar compare the caption with
 * a copy taken beforehand and call HandleTextChanged only if it differs; DeleteSelection and
 * InsertChar notify nobody. Taking the focus sets focus_click_, which protects the whole-text
 * selection until the mouse button is released.
 */
#include "engine/gui/edit.h"

#include <algorithm>

#include "engine/gui/button.h"
#include "engine/gui/component_host.h"
#include "engine/platform/key_numbers.h"
#include "engine/surface/bitmap_font.h"

namespace {

constexpr int kBitLeftButton = 0x1;
constexpr int kBitCtrl = 0x10;
constexpr int kBitShift = 0x20;

}  // namespace

GEdit::GEdit() { painter_ = GetThemePainter(PAINTER_EDIT); }

bool GEdit::Create(GComponent* parent, uint32_t style, int x, int y, int width, int height,
                   int identifier, const char* text) {
    if (!GComponent::Create(parent, style, x, y, width, height, identifier)) return false;
    if (text) caption_ = text;
    return true;
}

void GEdit::GetContentRect(G_RECT& rect) {
    if (HasPainter()) {
        GComponent::GetContentRect(rect);
        return;
    }
    G_RECT client;
    GetClientRect(client);
    rect = G_RECT{0, 0, client.right - client.left - 2, client.bottom - client.top - 2};
}

void GEdit::PaintContent() {
    painter_->PaintEdit(this);
    OnPaint();
}

int GEdit::GetTextFont() {
    return painter_->GetFont(this);
}

// A count beyond the text is cut to its length, and characters without a glyph add nothing. The
// cast to unsigned char keeps codes above 127 from turning negative where char is signed.
int GEdit::TextWidth(int count) {
    const BITMAP_FONT* font = CurrentFontList ? CurrentFontList->GetFont(GetTextFont()) : nullptr;
    if (!font) return 0;
    count = std::min(count, static_cast<int>(caption_.Length()));
    int width = 0;
    for (int i = 0; i < count; ++i) {
        if (const SYMBOL* glyph = font->GetGlyph(static_cast<unsigned char>(caption_.text[i]))) {
            width += glyph->GetWidth();
        }
    }
    return width;
}

// kBlinkAfresh is the largest 32-bit value, so the next tick finds its time smaller and starts the
// period there. After a tick at 1000 the caret stays lit up to 1500 and flips on a tick at 1501 or
// later.
void GEdit::RestartBlink() {
    caret_shown_ = 1;
    last_blink_ = kBlinkAfresh;
}

void GEdit::ClampToText() {
    const int length = caption_.Length();
    caret_ = std::clamp(caret_, 0, length);
    // Only the upper end is limited, so -1, which stands for no selection, survives.
    if (anchor_ > length) anchor_ = length;
    if (end_ > length) end_ = length;
}

// While the field holds the capture, x already counts from the client origin. With a client offset
// of 3 and a content offset of 2, x = 20 becomes 15, or 18 when captured.
int GEdit::ToContentX(int x, bool from_client) {
    int cx = 0;
    int cy = 0;
    if (!from_client) GetClientOffset(cx, cy);
    int ox = 0;
    int oy = 0;
    GetContentOffset(ox, oy);
    return x - cx - ox;
}

bool GEdit::GetSelection(int& first, int& last) {
    first = -1;
    last = -1;
    if (anchor_ == -1 || anchor_ == end_ || !IsEnabled()) return false;
    const int length = caption_.Length();
    // The anchor may lie behind the end: anchor 5 and end 2 give first 2 and last 4. The indices
    // are clamped in copies, so asking for the selection changes nothing.
    const int from = std::clamp(std::min(anchor_, end_), 0, length);
    const int to = std::clamp(std::max(anchor_, end_), 0, length);
    if (from >= to) return false;
    first = from;
    last = to - 1;
    return true;
}

int GEdit::GetCaretX() {
    if (caret_ <= 0) return -scroll_offset_;
    return TextWidth(caret_) - scroll_offset_;
}

void GEdit::ScrollToCaret() {
    G_RECT content;
    GetContentRect(content);
    const int content_width = content.right - content.left;
    const int old = scroll_offset_;
    // With content 100 wide and a longer text, a caret at x = 130 raises the offset from 0 to 31
    // and lands on column 99. Moving it back to text position 10 gives x = -21, so the offset
    // drops to 10 and the caret stands at column 0.
    if (TextWidth(caption_.Length()) > content_width) {
        const int x = GetCaretX();
        if (x < 0) {
            scroll_offset_ += x;
        } else if (x >= content_width) {
            scroll_offset_ += x - content_width + 1;
        }
    } else if (scroll_offset_ >= 1) {
        scroll_offset_ = 0;
    }
    if (scroll_offset_ == old) return;
    // A text set into a field without the focus must not light a caret that no blink hides.
    if (HasFocus()) RestartBlink();
    MarkDirty();
}

void GEdit::ClearSelection() {
    if (anchor_ == -1) return;
    anchor_ = -1;
    end_ = -1;
    MarkDirty();
}

// Call this after caret_ has moved. Shift and Right from 3 to 4 sets anchor 3 and end 4, which
// selects character 3; later steps move only the end.
void GEdit::UpdateSelection(int old_caret, bool extend) {
    if (extend) {
        if (anchor_ == -1) anchor_ = old_caret;
        end_ = caret_;
        MarkDirty();
    } else {
        ClearSelection();
    }
    ScrollToCaret();
}

void GEdit::DeleteSelection() {
    ClampToText();
    const int length = caption_.Length();
    int first = 0;
    int last = 0;
    // Without a selection the range is the one character at the caret; at the end of the text
    // nothing is removed.
    if (!GetSelection(first, last)) {
        first = caret_;
        last = caret_;
    }
    if (first < length) {
        last = std::min(last, length - 1);
        // Joins what lies before and behind the range: in "abcd" with first 1 and last 2, Left
        // gives "a" and Substring(3, 1) gives "d".
        caption_ = caption_.Left(first) + caption_.Substring(last + 1, length - last - 1);
    }
    caret_ = first;
    anchor_ = -1;
    end_ = -1;
    ScrollToCaret();
    RestartBlink();
    MarkDirty();
}

int GEdit::CharIndexAt(int x) {
    const BITMAP_FONT* font = CurrentFontList ? CurrentFontList->GetFont(GetTextFont()) : nullptr;
    int right = -scroll_offset_;
    if (x <= right) return 0;
    const int length = caption_.Length();
    for (int i = 0; i < length; ++i) {
        const SYMBOL* glyph = font ? font->GetGlyph(static_cast<unsigned char>(caption_.text[i])) : nullptr;
        if (glyph) right += glyph->GetWidth();
        // A click on a character puts the caret before it. With glyphs 8 wide and no scrolling, x
        // = 8 gives index 0 and x = 9 gives 1; beyond the last character the result is the text
        // length.
        if (right >= x) return i;
    }
    return length;
}

// Expects a caret within the text, so HandleChar clamps first. "ac" with the caret at 1 and 'b'
// becomes "abc" with the caret at 2.
void GEdit::InsertChar(char c) {
    const int length = caption_.Length();
    caption_ = caption_.Left(caret_) + c + caption_.Substring(caret_, length - caret_);
    ++caret_;
}

void GEdit::HandleLeftDown(int flags, int x, int y) {
    ClampToText();
    const int index = CharIndexAt(ToContentX(x, false));
    if (focus_click_) {
        // The whole-text selection made by taking the focus stays.
        caret_ = index;
    } else {
        const int old = caret_;
        caret_ = index;
        UpdateSelection(old, (flags & kBitShift) != 0);
    }
    RestartBlink();
    MarkDirty();
    OnLeftDown(flags, x, y);
}

void GEdit::HandleLeftUp(int flags, int x, int y) {
    focus_click_ = 0;
    OnLeftUp(flags, x, y);
}

void GEdit::HandleMouseMove(int flags, int x, int y) {
    if (!focus_click_ && (flags & kBitLeftButton)) {
        ClampToText();
        const bool captured = CurrentComponentHost && CurrentComponentHost->GetCapture() == this;
        const int index = CharIndexAt(ToContentX(x, captured));
        if (index != caret_) {
            // The drag starts at the old caret, so the anchor must be taken before caret_ is
            // overwritten.
            if (anchor_ == -1) anchor_ = caret_;
            end_ = index;
            caret_ = index;
            MarkDirty();
            ScrollToCaret();
        }
    }
    OnMouseMove(flags, x, y);
}

void GEdit::HandleKeyDown(int key, int repeat, int flags) {
    ClampToText();
    const CMagicString before = caption_;
    const int length = caption_.Length();
    const bool shift = (flags & kBitShift) != 0;
    int first = 0;
    int last = 0;
    switch (key) {
        case kKeyBackspace:
            if (GetSelection(first, last)) {
                DeleteSelection();
            } else if (caret_ > 0) {
                // Stepping back first lets DeleteSelection remove the character before the caret:
                // in "abc" with the caret at 2, "b" goes and the caret stays at 1.
                --caret_;
                DeleteSelection();
            }
            break;
        case kKeyDelete:
            if (GetSelection(first, last) || caret_ < length) DeleteSelection();
            break;
        case kKeyEnter:
            OnEnter();
            break;
        case kKeyA:
            if (!(flags & kBitCtrl)) {
                OnKeyDown(key, repeat, flags);
                break;
            }
            if (shift) {
                ClearSelection();
            } else {
                caret_ = length;
                if (anchor_ == -1) anchor_ = 0;
                end_ = length;
                MarkDirty();
                ScrollToCaret();
            }
            RestartBlink();
            break;
        case kKeyHome:
        case kKeyLeft:
        case kKeyRight:
        case kKeyEnd: {
            const int old = caret_;
            if (key == kKeyHome) caret_ = 0;
            if (key == kKeyLeft) caret_ = std::max(0, caret_ - 1);
            if (key == kKeyRight) caret_ = std::min(length, caret_ + 1);
            if (key == kKeyEnd) caret_ = length;
            UpdateSelection(old, shift);
            RestartBlink();
            break;
        }
        default:
            OnKeyDown(key, repeat, flags);
            break;
    }
    // Pure caret moves end here without a notice, because the text is still equal.
    if (!(caption_ == before)) HandleTextChanged();
}

void GEdit::HandleChar(int code, int, int) {
    ClampToText();
    const CMagicString before = caption_;
    int first = 0;
    int last = 0;
    if (GetSelection(first, last)) {
        caret_ = first;
        DeleteSelection();
    }
    InsertChar(static_cast<char>(code));
    // An empty selection left behind would make the next Shift+arrow start from a stale place.
    anchor_ = -1;
    end_ = -1;
    ScrollToCaret();
    RestartBlink();
    // Typing "a" over a selected "a" leaves the text equal and reports no change.
    if (!(caption_ == before)) HandleTextChanged();
    MarkDirty();
}

void GEdit::HandleSetFocus() {
    ClampToText();
    if (!caption_.IsEmpty()) {
        anchor_ = 0;
        end_ = caption_.Length();
    }
    RestartBlink();
    focus_click_ = 1;
    MarkDirty();
}

void GEdit::HandleKillFocus() {
    ClearSelection();
    caret_shown_ = 0;
    MarkDirty();
}

void GEdit::HandleTick(uint32_t time) {
    if (time < last_blink_) {
        last_blink_ = time;
        return;
    }
    if (time - last_blink_ <= kBlinkPeriod) return;
    caret_shown_ = caret_shown_ ? 0 : 1;
    last_blink_ = time;
    MarkDirty();
    // Reached only when the caret flips, so the hook does not run on each tick.
    OnTick(time);
}

void GEdit::HandleTextChanged() {
    // Clamping and scrolling come before the hook, so it already sees indices that fit the new
    // text.
    ClampToText();
    ScrollToCaret();
    OnTextChanged();
}
