#include <gtest/gtest.h>

#include "engine/gui/edit.h"
#include "tests/engine/gui/tree_menu_edit_fixture.h"

namespace kl::test {
namespace {

class NoticeEdit : public GEdit {
public:
    void OnTextChanged() override { ++changes; }
    void OnEnter() override { ++enters; }
    void OnPaint() override { ++paints; }
    void Place(int caret, int anchor, int end) {
        caret_ = caret;
        anchor_ = anchor;
        end_ = end;
    }
    int changes = 0;
    int enters = 0;
    int paints = 0;
};

// A 60-pixel bordered field at (100, 100): content from (103, 103), 54 wide; every character
// of the block font is 4 pixels wide.
class EditTest : public TreeMenuEditFixture {
protected:
    static constexpr int kContentX = 103;
    static constexpr int kContentY = 103;
    static constexpr int kContentWidth = 54;

    NoticeEdit* MakeEdit(const char* text) {
        auto* edit = new NoticeEdit;
        EXPECT_TRUE(edit->Create(scene_, STYLE_VISIBLE | STYLE_BORDER, 100, 100, 60, 15, 3, text));
        edit->MarkDirty();
        Paint();
        return edit;
    }
    // A click at a content x of the field.
    void ClickAt(int x, int flags_key = 0) {
        if (flags_key) driver_->KeyDown(flags_key);
        driver_->Click(kContentX + x, kContentY + 2);
        if (flags_key) driver_->KeyUp(flags_key);
    }
    static std::string Text(GEdit* edit) { return edit->GetCaption().c_str(); }
    static std::pair<int, int> Selection(GEdit* edit) {
        int first = 0;
        int last = 0;
        edit->GetSelection(first, last);
        return {first, last};
    }
};

TEST_F(EditTest, DriverScript) {
    NoticeEdit* edit = MakeEdit("hello");
    ASSERT_NE(game_->GetFocus(), edit);

    // The first click into the field selects everything.
    ClickAt(9);
    EXPECT_EQ(game_->GetFocus(), edit);
    EXPECT_EQ(Selection(edit), std::make_pair(0, 4));
    EXPECT_FALSE(edit->IsFocusClick());  // cleared by the release
    // Typing replaces the selection.
    driver_->Type("x");
    EXPECT_EQ(Text(edit), "x");
    EXPECT_EQ(edit->GetCaret(), 1);
    EXPECT_EQ(Selection(edit), std::make_pair(-1, -1));
    driver_->Type("yz12");
    EXPECT_EQ(Text(edit), "xyz12");
    EXPECT_EQ(edit->changes, 5);
    // A second click puts the caret at the clicked character (right edges at 4, 8, 12 ...).
    ClickAt(9);
    EXPECT_EQ(edit->GetCaret(), 2);
    EXPECT_EQ(Selection(edit), std::make_pair(-1, -1));
    // Shift+Left extends the selection from the caret.
    KeyWith(kShift, kLeft);
    EXPECT_EQ(edit->GetCaret(), 1);
    EXPECT_EQ(Selection(edit), std::make_pair(1, 1));
    // Backspace removes it.
    driver_->Key(kBackspace);
    EXPECT_EQ(Text(edit), "xz12");
    EXPECT_EQ(edit->GetCaret(), 1);
    EXPECT_EQ(edit->changes, 6);
    // Ctrl+A selects everything with the caret at the end.
    KeyWith(kCtrl, kA);
    EXPECT_EQ(Selection(edit), std::make_pair(0, 3));
    EXPECT_EQ(edit->GetCaret(), 4);
    EXPECT_EQ(Text(edit), "xz12");

    // A text wider than the field scrolls so that the caret stays on the last column.
    driver_->Type("abcdefghijklmnopqrst");  // 80 pixels
    EXPECT_EQ(Text(edit), "abcdefghijklmnopqrst");
    EXPECT_EQ(edit->GetCaretX(), kContentWidth - 1);
    EXPECT_EQ(edit->GetTextScrollOffset(), 80 - (kContentWidth - 1));
    Paint();
    EXPECT_EQ(At(kContentX + kContentWidth - 1, kContentY + 3), Q(0x000000));  // the caret
    // A click counts in the scrolled text: content x 9 + 27 lies on "i" (index 8).
    ClickAt(9);
    EXPECT_EQ(edit->GetCaret(), 8);
    driver_->Key(kHome);
    EXPECT_EQ(edit->GetTextScrollOffset(), 0);
    EXPECT_EQ(edit->GetCaretX(), 0);
    driver_->Key(kEnter);
    EXPECT_EQ(edit->enters, 1);
}

TEST_F(EditTest, KeyEdgeCases) {
    struct Case {
        const char* name;
        const char* text;
        int caret;
        int anchor;  // -1: none
        int end;
        int modifier;
        int key;
        const char* result;
        int result_caret;
        std::pair<int, int> selection;
    };
    const Case cases[] = {
        {"Backspace removes the selection", "abcdef", 4, 2, 4, 0, kBackspace, "abef", 2, {-1, -1}},
        {"Backspace removes the character before", "abcdef", 3, -1, -1, 0, kBackspace, "abdef", 2, {-1, -1}},
        {"Backspace at 0", "abcdef", 0, -1, -1, 0, kBackspace, "abcdef", 0, {-1, -1}},
        {"Delete removes the character at the caret", "abcdef", 1, -1, -1, 0, kDelete, "acdef", 1, {-1, -1}},
        {"Delete at the end", "abcdef", 6, -1, -1, 0, kDelete, "abcdef", 6, {-1, -1}},
        {"Delete removes the selection", "abcdef", 1, 5, 1, 0, kDelete, "af", 1, {-1, -1}},
        {"Ctrl+A", "abcdef", 2, -1, -1, 0x10, kA, "abcdef", 6, {0, 5}},
        {"Ctrl+A keeps an anchor", "abcdef", 2, 3, 2, 0x10, kA, "abcdef", 6, {3, 5}},
        {"Ctrl+Shift+A", "abcdef", 6, 0, 6, 0x30, kA, "abcdef", 6, {-1, -1}},
        {"A alone is no command", "abcdef", 2, -1, -1, 0, kA, "abcdef", 2, {-1, -1}},
        {"Shift+Right", "abcdef", 1, -1, -1, 0x20, kRight, "abcdef", 2, {1, 1}},
        {"Shift+End", "abcdef", 1, -1, -1, 0x20, kEnd, "abcdef", 6, {1, 5}},
        {"Right at the end", "abcdef", 6, -1, -1, 0, kRight, "abcdef", 6, {-1, -1}},
        {"Left drops the selection", "abcdef", 4, 2, 4, 0, kLeft, "abcdef", 3, {-1, -1}},
        {"Home", "abcdef", 4, -1, -1, 0, kHome, "abcdef", 0, {-1, -1}},
    };
    NoticeEdit* edit = MakeEdit("");
    driver_->Click(kContentX, kContentY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetText(c.text);
        edit->Place(c.caret, c.anchor, c.end);
        const int changes = edit->changes;
        edit->HandleKeyDown(c.key, 0, c.modifier);
        EXPECT_EQ(Text(edit), c.result);
        EXPECT_EQ(edit->GetCaret(), c.result_caret);
        EXPECT_EQ(Selection(edit), c.selection);
        EXPECT_EQ(edit->changes - changes, std::string(c.text) == c.result ? 0 : 1);
    }
}

TEST_F(EditTest, DraggingSelects) {
    NoticeEdit* edit = MakeEdit("abcdefgh");
    ClickAt(1);  // focus: everything selected
    driver_->MoveTo(kContentX + 5, kContentY + 2);
    driver_->Press();
    driver_->MoveTo(kContentX + 17, kContentY + 2);
    EXPECT_EQ(edit->GetCaret(), 4);
    EXPECT_EQ(Selection(edit), std::make_pair(1, 3));
    driver_->Release();
    EXPECT_EQ(Selection(edit), std::make_pair(1, 3));
    // A Shift+click extends from the caret.
    ClickAt(25, kShift);
    EXPECT_EQ(edit->GetCaret(), 6);
    EXPECT_EQ(Selection(edit), std::make_pair(1, 5));
    // Losing the focus drops the selection and the caret.
    driver_->Click(500, 500);
    EXPECT_EQ(Selection(edit), std::make_pair(-1, -1));
    EXPECT_FALSE(edit->IsCaretShown());
}

TEST_F(EditTest, CharIndexAt) {
    NoticeEdit* edit = MakeEdit("ab cd");  // right edges 4, 8, 11, 15, 19
    const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {1, 0}, {4, 0}, {5, 1}, {9, 2},
                                         {11, 2}, {12, 3}, {19, 4}, {20, 5}, {300, 5}};
    for (const auto& [x, index] : cases) EXPECT_EQ(edit->CharIndexAt(x), index) << x;
}

TEST_F(EditTest, TheCaretBlinksEvery500Milliseconds) {
    NoticeEdit* edit = MakeEdit("abc");
    ClickAt(1);
    Paint();
    ASSERT_TRUE(edit->IsCaretShown());
    const int paints = edit->paints;
    bool shown = true;
    int flips = 0;
    for (int i = 0; i < 70; ++i) {  // 70 ticks of 17 ms: 1190 ms
        driver_->Tick(17);
        if (edit->IsCaretShown() != shown) {
            shown = !shown;
            ++flips;
        }
    }
    EXPECT_EQ(flips, 2);
    // Only the flips repaint the focused field.
    EXPECT_EQ(edit->paints - paints, 2);

    // The unsigned clock: a time before the last blink is only recorded.
    edit->HandleTick(100000);
    const bool before = edit->IsCaretShown();
    edit->HandleTick(5000);
    EXPECT_EQ(edit->GetLastBlinkTime(), 5000u);
    EXPECT_EQ(edit->IsCaretShown(), before);
    edit->HandleTick(5500);
    EXPECT_EQ(edit->IsCaretShown(), before);
    edit->HandleTick(5501);
    EXPECT_NE(edit->IsCaretShown(), before);
}

TEST_F(EditTest, ASetTextKeepsTheFieldInsideTheText) {
    NoticeEdit* edit = MakeEdit("");
    ClickAt(1);
    driver_->Type("abcdefghijklmnopqrst");
    ASSERT_GT(edit->GetTextScrollOffset(), 0);
    edit->SetText("ab");
    EXPECT_EQ(edit->GetCaret(), 2);
    EXPECT_EQ(edit->GetTextScrollOffset(), 0);
    KeyWith(kShift, kLeft);
    driver_->Key(kDelete);
    EXPECT_EQ(Text(edit), "a");
}

TEST_F(EditTest, AFieldWithoutTheFocusShowsNoCaretAfterASetText) {
    NoticeEdit* edit = MakeEdit("");
    ClickAt(1);
    driver_->Type("abcdefghijklmnopqrst");
    ASSERT_GT(edit->GetTextScrollOffset(), 0);
    auto* other = new GEdit;
    ASSERT_TRUE(other->Create(scene_, STYLE_VISIBLE | STYLE_BORDER, 300, 100, 60, 15, 4, ""));
    Paint();
    driver_->Click(310, 105);
    ASSERT_EQ(game_->GetFocus(), other);
    EXPECT_FALSE(edit->IsCaretShown());
    edit->SetText("ab");  // scrolls the text back to 0
    EXPECT_EQ(edit->GetTextScrollOffset(), 0);
    EXPECT_FALSE(edit->IsCaretShown());
    Paint();
    EXPECT_EQ(At(kContentX + 8, kContentY + 1), Q(0xFFFFFF));  // no caret after "ab"
}

TEST_F(EditTest, SelectionIsPaintedInTheSelectionColours) {
    NoticeEdit* edit = MakeEdit("abcd");
    ClickAt(1);
    Paint();
    // Everything selected: 0xA08000 behind white glyphs, the caret in 0x0066CC.
    EXPECT_EQ(At(kContentX + 3, kContentY + 1), Q(0xA08000));  // the gap after "a"
    EXPECT_EQ(At(kContentX + 1, kContentY + 1), Q(0xFFFFFF));
    EXPECT_EQ(edit->GetCaret(), 0);
    EXPECT_EQ(At(kContentX, kContentY + 1), Q(0x0066CC));
    driver_->Key(kEnd);
    Paint();
    EXPECT_EQ(At(kContentX + 1, kContentY + 1), Q(0x000000));
    EXPECT_EQ(At(kContentX + 3, kContentY + 1), Q(0xFFFFFF));
    EXPECT_EQ(At(kContentX + 16, kContentY + 1), Q(0x000000));  // the caret after "d"
}

}  // namespace
}  // namespace kl::test
