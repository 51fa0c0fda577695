/*
 * Exercises dialogs and message boxes from the outside: a test opens one, feeds keys and mouse
 * through the fixture's driver, then checks modal state, button state, geometry or painted pixels.
 * Opening a dialog builds its buttons, Enter and Escape are turned into presses of the default and
 * cancel buttons, and these end in OnConfirm or OnCancel. The counting subclasses sit on those two
 * hooks and pass the call on, so the real closing still happens. The tests share the fixture's
 * game, scene and driver, and colours can be read only after Paint has drawn the current state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/gui/button.h"
#include "engine/gui/dialog.h"
#include "engine/gui/message_box.h"
#include "engine/gui/static_text.h"
#include "tests/engine/theme/theme_fixture.h"
#include "tests/harness/png_writer.h"

namespace kl::test {
namespace {

constexpr int kEnter = 28;
constexpr int kEscape = 1;

// Counts each call before forwarding it, so a call that the base class ignores is still counted.
// The forwarding matters: without it Enter would be counted but the dialog would stay the top
// modal.
class CountingDialog : public GDialog {
public:
    void OnConfirm() override {
        ++confirms;
        GDialog::OnConfirm();
    }
    void OnCancel() override {
        ++cancels;
        GDialog::OnCancel();
    }
    int confirms = 0;
    int cancels = 0;
};

// A dialog whose Build makes buttons with the given styles, 60 x 20 each, side by side.
class ButtonsDialog : public CountingDialog {
public:
    explicit ButtonsDialog(std::vector<uint32_t> styles) : styles_(std::move(styles)) {}
    void Build() override {
        GDialog::Build();
        // Build runs again when a closed dialog is reopened. Without the clear, the pointers from
        // the previous build would stay in front of the new ones and the list would hold four
        // entries instead of two.
        buttons.clear();
        for (size_t i = 0; i < styles_.size(); ++i) {
            auto* button = new GButton;
            // The step of 70 is the width of 60 plus a gap of 10, so button 2 starts at x = 150.
            // The id equals the index in the style list.
            button->Create(this, styles_[i], 10 + 70 * static_cast<int>(i), 10, 60, 20, static_cast<int>(i), "B");
            buttons.push_back(button);
        }
    }
    std::vector<GButton*> buttons;

private:
    std::vector<uint32_t> styles_;
};

// Answering true to IsEdit is all the dialog needs to treat the focused component as a text field,
// so no real edit is involved.
class FakeEdit : public GComponent {
public:
    bool IsEdit() override { return true; }
};

using DialogTest = ThemeFixture;

TEST_F(DialogTest, BorderedCaptionedDialogHasTheFrameAndCaptionBar) {
    auto* dialog = new GDialog;
    ASSERT_TRUE(dialog->Create(scene_, STYLE_VISIBLE | STYLE_BORDER | STYLE_CAPTION, 100, 100, 200, 120, 1));
    dialog->SetText("Title");
    G_RECT frame;
    // The result holds four thicknesses, not the corners of a rectangle: right is 5 because the
    // right edge is 5 pixels thick.
    dialog->GetPainter()->GetFrameSize(dialog, frame);
    EXPECT_EQ(frame.left, 5);
    EXPECT_EQ(frame.top, 30);
    EXPECT_EQ(frame.right, 5);
    EXPECT_EQ(frame.bottom, 5);
    Paint();

    const int ox = 100;
    const int oy = 100;
    const int black = Q(0x000000);
    const int fill = Q(0x947955);
    // Outline and the inner lines of the frame.
    EXPECT_EQ(At(ox, oy), black);
    EXPECT_EQ(At(ox + 199, oy + 119), black);
    // The inner line is the last frame pixel before the client area: column 4 on the left, 200 - 5
    // = 195 on the right, row 120 - 5 = 115 at the bottom and row 30 - 1 = 29 under the bar.
    EXPECT_EQ(At(ox + 4, oy + 60), black);
    EXPECT_EQ(At(ox + 195, oy + 60), black);
    EXPECT_EQ(At(ox + 100, oy + 115), black);
    EXPECT_EQ(At(ox + 100, oy + 29), black);  // under the caption bar
    // The 5-pixel frame and the 30-pixel bar are filled.
    for (int x : {1, 2, 3}) EXPECT_EQ(At(ox + x, oy + 60), fill);
    for (int x : {196, 197, 198}) EXPECT_EQ(At(ox + x, oy + 60), fill);
    for (int y : {116, 117, 118}) EXPECT_EQ(At(ox + 100, oy + y), fill);
    EXPECT_EQ(At(ox + 20, oy + 15), fill);
    EXPECT_EQ(At(ox + 1, oy + 1), fill);
    // "Title" in the caption font, centred: 30 x 12 at (85, 9).
    const G_RECT text = FindColour(0x000000, ox + 6, oy + 2, ox + 194, oy + 28);
    EXPECT_EQ(text.left, ox + 85);
    EXPECT_EQ(text.top, oy + 9);
    EXPECT_EQ(text.bottom - text.top, kCaptionFontHeight);
    // The client area in the dialog's background colour.
    EXPECT_EQ(At(ox + 5, oy + 30), Q(0xF0F0F0));
    // The last client pixel: 200 - 5 - 1 = 194 across and 120 - 5 - 1 = 114 down.
    EXPECT_EQ(At(ox + 194, oy + 114), Q(0xF0F0F0));
}

// Border and caption are not simply additive: a border alone is 1 pixel thick, but together with a
// caption it grows to 5 on the sides and bottom. A caption without a border adds only the 30
// pixels on top.
TEST_F(DialogTest, FrameSizesByStyle) {
    struct Case {
        uint32_t style;
        G_RECT frame;
    };
    const Case cases[] = {
        {STYLE_VISIBLE, {0, 0, 0, 0}},
        {STYLE_VISIBLE | STYLE_BORDER, {1, 1, 1, 1}},
        {STYLE_VISIBLE | STYLE_BORDER | STYLE_CAPTION, {5, 30, 5, 5}},
        {STYLE_VISIBLE | STYLE_CAPTION, {0, 30, 0, 0}},
    };
    for (const Case& c : cases) {
        GDialog dialog;
        ASSERT_TRUE(dialog.Create(nullptr, c.style, 0, 0, 100, 100, 1));
        G_RECT frame;
        dialog.GetPainter()->GetFrameSize(&dialog, frame);
        EXPECT_EQ(frame.left, c.frame.left) << c.style;
        EXPECT_EQ(frame.top, c.frame.top) << c.style;
        EXPECT_EQ(frame.right, c.frame.right) << c.style;
        EXPECT_EQ(frame.bottom, c.frame.bottom) << c.style;
    }
}

TEST_F(DialogTest, EnterConfirmsAndEscapeCancelsThroughTheButtons) {
    // Neither button carries a default or cancel mark, so the roles fall back to position: the
    // first visible button takes Enter and the second takes Escape.
    auto* dialog = new ButtonsDialog({STYLE_VISIBLE | STYLE_BORDER, STYLE_VISIBLE | STYLE_BORDER});
    dialog->DoModal();
    ASSERT_EQ(game_->GetTopModal(), dialog);
    ASSERT_EQ(dialog->buttons.size(), 2u);
    // Centred in the scene.
    EXPECT_EQ(dialog->GetX(), (1024 - 100) / 2);
    EXPECT_EQ(dialog->GetY(), (768 - 100) / 2);

    // Key down only presses the button; the confirmation comes with key up. That is why the count
    // is still 0 between the two.
    driver_->KeyDown(kEnter);
    EXPECT_TRUE(dialog->buttons[0]->IsPressed());
    EXPECT_EQ(dialog->confirms, 0);
    driver_->KeyUp(kEnter);
    EXPECT_FALSE(dialog->buttons[0]->IsPressed());
    EXPECT_EQ(dialog->confirms, 1);
    EXPECT_EQ(game_->GetTopModal(), nullptr);
    EXPECT_FALSE(dialog->IsVisible());

    // Closing hides the dialog but leaves the object usable, so the same instance can be opened
    // again.
    dialog->DoModal();
    ASSERT_EQ(dialog->buttons.size(), 2u);  // built again
    driver_->Key(kEscape);
    EXPECT_EQ(dialog->cancels, 1);
    EXPECT_EQ(game_->GetTopModal(), nullptr);
    delete dialog;
}

TEST_F(DialogTest, EnterFromAFocusedButtonClicksTheDefaultButton) {
    // Only the second button is marked as default, so the focused first button and the default
    // button differ and the test can tell which one Enter reaches.
    auto* dialog = new ButtonsDialog({STYLE_VISIBLE | STYLE_BORDER, STYLE_VISIBLE | STYLE_BORDER | STYLE_DEFAULT_BUTTON});
    dialog->DoModal();
    Paint();
    int sx = 0;
    int sy = 0;
    dialog->buttons[0]->GetScreenPosition(sx, sy);
    driver_->Click(sx + 5, sy + 5);
    ASSERT_EQ(game_->GetFocus(), dialog->buttons[0]);
    EXPECT_EQ(dialog->confirms, 0);  // a plain button only clicks
    driver_->KeyDown(kEnter);
    EXPECT_TRUE(dialog->buttons[1]->IsPressed());
    driver_->KeyUp(kEnter);
    EXPECT_EQ(dialog->confirms, 1);
    delete dialog;
}

// A marked button takes precedence over position. Without any mark, the first visible button is
// the default and the second visible one is the cancel button; hidden buttons are skipped in that
// count, disabled ones are not.
TEST_F(DialogTest, DefaultAndCancelButtonRules) {
    constexpr uint32_t V = STYLE_VISIBLE;
    constexpr uint32_t D = STYLE_DEFAULT_BUTTON;
    constexpr uint32_t C = STYLE_CANCEL_BUTTON;
    constexpr uint32_t X = STYLE_DISABLED;
    struct Case {
        const char* name;
        std::vector<uint32_t> styles;
        int default_index;  // -1 none
        int cancel_index;
    };
    // A mark on an unusable button still switches the fallback off: {V | D | X, V, V} has no
    // default at all, while cancel, which nobody marked, remains the second visible button. In the
    // last case button 1 holds both roles, as the first enabled marked default and as the second
    // visible button.
    const Case cases[] = {
        {"no bits: first and second visible", {V, V, V}, 0, 1},
        {"no bits, one button: no cancel", {V}, 0, -1},
        {"no bits, hidden first", {0, V, V}, 1, 2},
        {"no bits, disabled first still counts", {V | X, V}, 0, 1},
        {"marked buttons win", {V, V | C, V | D}, 2, 1},
        {"marked but disabled: none", {V | D | X, V, V}, -1, 1},
        {"marked but hidden: none", {D, V, V | C}, -1, 2},
        {"first usable marked", {V | D | X, V | D}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonsDialog dialog(c.styles);
        // Create already runs Build, so the button list can be indexed without DoModal.
        ASSERT_TRUE(dialog.Create(nullptr, V | STYLE_BORDER | STYLE_CAPTION, 0, 0, 300, 100, 1));
        GButton* expected_default = c.default_index < 0 ? nullptr : dialog.buttons[c.default_index];
        GButton* expected_cancel = c.cancel_index < 0 ? nullptr : dialog.buttons[c.cancel_index];
        EXPECT_EQ(dialog.FindDefaultButton(), expected_default);
        EXPECT_EQ(dialog.FindCancelButton(), expected_cancel);
    }
}

TEST_F(DialogTest, EnterStaysWithAFocusedEditField) {
    // Without the edit, these unmarked buttons would be default and cancel by position, so the
    // null results below come from the focus alone.
    auto* dialog = new ButtonsDialog({STYLE_VISIBLE, STYLE_VISIBLE});
    dialog->DoModal();
    auto* edit = new FakeEdit;
    edit->Create(dialog, STYLE_VISIBLE, 0, 50, 50, 20, 9);
    game_->SetFocusComponent(edit);
    EXPECT_EQ(dialog->FindDefaultButton(), nullptr);
    EXPECT_EQ(dialog->FindCancelButton(), nullptr);
    driver_->Key(kEnter);
    EXPECT_EQ(dialog->confirms, 0);
    EXPECT_EQ(game_->GetTopModal(), dialog);
    delete dialog;
}

TEST_F(DialogTest, ADisabledDefaultButtonLetsEnterTravelOn) {
    ButtonsDialog dialog({STYLE_VISIBLE | STYLE_DEFAULT_BUTTON | STYLE_DISABLED, STYLE_VISIBLE});
    ASSERT_TRUE(dialog.Create(nullptr, STYLE_VISIBLE, 0, 0, 300, 100, 1));
    // True means the dialog did not take the key and it may travel on. The second button is
    // visible and enabled, but does not stand in for the disabled marked one.
    EXPECT_TRUE(dialog.HandleKeyDownFirst(kEnter, 0, 0));
    EXPECT_FALSE(dialog.buttons[0]->IsPressed());
    EXPECT_TRUE(dialog.HandleKeyUpFirst(kEnter, 0, 0));
    EXPECT_EQ(dialog.confirms, 0);
    // Other keys are not the dialog's either.
    EXPECT_TRUE(dialog.HandleKeyDownFirst(30, 0, 0));
}

TEST_F(DialogTest, DoModalTwiceAndEndModalOfAnotherLeaveNoLockedInterface) {
    auto* first = new ButtonsDialog({STYLE_VISIBLE});
    auto* second = new ButtonsDialog({STYLE_VISIBLE});
    first->DoModal();
    GButton* built = first->buttons[0];
    first->DoModal();  // already modal: nothing, not even a rebuild
    EXPECT_EQ(first->buttons[0], built);
    // The first dialog was opened over nothing. Had the second DoModal call recorded the dialog as
    // its own predecessor, ending it could not bring the top modal back to null.
    EXPECT_EQ(first->GetSavedModal(), nullptr);
    second->EndModal();  // never opened
    EXPECT_EQ(game_->GetTopModal(), first);
    second->OnConfirm();  // not modal: nothing
    EXPECT_EQ(game_->GetTopModal(), first);

    second->DoModal();
    EXPECT_EQ(game_->GetTopModal(), second);
    first->OnCancel();  // below the top: not ended by its buttons
    EXPECT_EQ(game_->GetTopModal(), second);
    // Each EndModal hands the top back to the dialog that was open before, so the two are closed
    // in reverse order of opening.
    second->EndModal();
    EXPECT_EQ(game_->GetTopModal(), first);
    first->EndModal();
    EXPECT_EQ(game_->GetTopModal(), nullptr);

    // The scene takes input again.
    auto* button = new GButton;
    button->Create(scene_, STYLE_VISIBLE | STYLE_BORDER, 10, 10, 60, 20, 3, "S");
    driver_->MoveTo(20, 20);
    driver_->Press();
    EXPECT_TRUE(button->IsPressed());
    driver_->Release();
    delete first;
    delete second;
}

TEST_F(DialogTest, BackgroundImageIsDrawnCentredAndAMissingOneIsNone) {
    auto* dialog = new GDialog;
    ASSERT_TRUE(dialog->Create(scene_, STYLE_VISIBLE, 0, 0, 100, 60, 1));
    dialog->SetBackgroundImage("missing.png");
    EXPECT_EQ(dialog->GetBackgroundImage(), nullptr);
    FILE_DATA junk("not a picture", 13);
    ASSERT_TRUE(game_->GetPlatform()->WriteWholeFile((game_->GetFolder() + "bad.png").c_str(), junk));
    dialog->SetBackgroundImage((game_->GetFolder() + "bad.png").c_str());
    EXPECT_EQ(dialog->GetBackgroundImage(), nullptr);

    // Ten by six pixels of four bytes each. Red and the fourth byte, alpha, are set to 255, which
    // gives an opaque red picture.
    std::vector<uint8_t> red(10 * 6 * 4);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
    }
    const std::vector<uint8_t> png = EncodePng(red.data(), 10, 6);
    FILE_DATA file(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_TRUE(game_->GetPlatform()->WriteWholeFile((game_->GetFolder() + "back.png").c_str(), file));
    dialog->SetBackgroundImage((game_->GetFolder() + "back.png").c_str());
    ASSERT_NE(dialog->GetBackgroundImage(), nullptr);
    Paint();
    // Centred in the 100 x 60 dialog: (100 - 10) / 2 = 45 and (60 - 6) / 2 = 27. The dialog lies
    // at the scene origin, so no offset is added.
    EXPECT_EQ(FindColour(0xFF0000, 0, 0, 100, 60).left, 45);
    EXPECT_EQ(FindColour(0xFF0000, 0, 0, 100, 60).top, 27);
    EXPECT_EQ(At(10, 10), Q(0xF0F0F0));
    dialog->SetBackgroundImage(nullptr);
    EXPECT_EQ(dialog->GetBackgroundImage(), nullptr);
}

class CountingBox : public GMessageBox {
public:
    void OnConfirm() override {
        ++confirms;
        GMessageBox::OnConfirm();
    }
    void OnCancel() override {
        ++cancels;
        GMessageBox::OnCancel();
    }
    int confirms = 0;
    int cancels = 0;
};

// Keeps child order, so OK comes before Cancel. The IsButton test guards the cast, since the
// message text is a child too. The pointers belong to one build and must be fetched again after
// another Show.
std::vector<GButton*> ButtonsOf(GComponent* box) {
    std::vector<GButton*> buttons;
    for (int i = 0; i < box->GetChildCount(); ++i) {
        if (box->GetChild(i)->IsButton()) buttons.push_back(static_cast<GButton*>(box->GetChild(i)));
    }
    return buttons;
}

TEST_F(DialogTest, MessageBoxGeometry) {
    auto* box = new CountingBox;
    box->Show("Note", "Hello", 3);
    ASSERT_EQ(game_->GetTopModal(), box);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_STREQ(box->GetCaption().c_str(), "Note");
    std::vector<GButton*> buttons = ButtonsOf(box);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_STREQ(buttons[0]->GetCaption().c_str(), "OK");
    EXPECT_STREQ(buttons[1]->GetCaption().c_str(), "Cancel");
    // The text is wrapped at 400 pixels: b = 400, the static is 5 + 3 padding + 8 high.
    const int sh = kTextFontHeight + 3;
    // The two 5-pixel frame sides, the 400-pixel text and a margin of 42 on either side of it make
    // 494.
    EXPECT_EQ(box->GetWidth(), 5 + 5 + 400 + 84);
    // Below the text's top margin of 22 come the text, a gap of 20, the 19-pixel buttons and 25
    // free pixels: 22 + 20 + 19 + 25 = 86.
    EXPECT_EQ(box->GetHeight(), 30 + 5 + sh + 86);
    // Each button takes a slot of 135, its width of 115 plus a gap of 20. The first starts at 117
    // and the second ends at 252 + 115 = 367, which leaves 117 of the 484-pixel client width on
    // the right as well.
    EXPECT_EQ(buttons[0]->GetX(), (400 - 270 + 104) / 2);
    EXPECT_EQ(buttons[1]->GetX() - buttons[0]->GetX(), 135);
    for (GButton* b : buttons) {
        EXPECT_EQ(b->GetY(), sh + 42);
        EXPECT_EQ(b->GetWidth(), 115);
        EXPECT_EQ(b->GetHeight(), 19);
        // Both buttons share one id, so it cannot be used to tell OK from Cancel.
        EXPECT_EQ(b->GetId(), 20);
    }
    EXPECT_EQ(box->GetX(), (1024 - box->GetWidth()) / 2);
    EXPECT_EQ(box->GetY(), (768 - box->GetHeight()) / 2);

    driver_->Key(kEscape);
    EXPECT_EQ(box->cancels, 1);
    EXPECT_EQ(game_->GetTopModal(), nullptr);

    box->Show("Note", "Again", 0);  // rebuilt with one button
    buttons = ButtonsOf(box);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_STREQ(buttons[0]->GetCaption().c_str(), "OK");
    // Integer division turns 369 / 2 into 184, so the single button sits half a pixel left of the
    // exact centre.
    EXPECT_EQ(buttons[0]->GetX(), (400 - 135 + 104) / 2);
    driver_->Key(kEscape);  // no Cancel: nothing
    EXPECT_EQ(box->cancels, 1);
    EXPECT_EQ(game_->GetTopModal(), box);
    driver_->Key(kEnter);
    EXPECT_EQ(box->confirms, 1);
    EXPECT_EQ(game_->GetTopModal(), nullptr);
    delete box;
}

TEST_F(DialogTest, MessageBoxWithALongTextIsWiderThanTheButtons) {
    // Words of 4 characters: a line holds at most 400 / 19 words.
    std::string text;
    for (int i = 0; i < 60; ++i) text += "word ";
    GMessageBox box;
    box.Show("Long", text.c_str(), 1);
    GStatic* message = nullptr;
    for (int i = 0; i < box.GetChildCount(); ++i) {
        if (auto* s = dynamic_cast<GStatic*>(box.GetChild(i))) message = s;
    }
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetX(), 42);
    EXPECT_EQ(message->GetY(), 22);
    EXPECT_EQ(message->GetWidth(), 400);
    // At most 21 words fit on a line, so 60 words need at least three lines, and the padding makes
    // the height strictly greater than three font heights.
    EXPECT_GT(message->GetHeight(), 3 * kTextFontHeight);
    EXPECT_GE(box.GetWidth(), 100 + 135 + 84 + 10);
    // The box lives on the stack, so it has to stop being the top modal before it goes out of
    // scope.
    box.EndModal();
}

}  // namespace
}  // namespace kl::test
