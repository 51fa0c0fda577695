/*
 * Paints a themed button on a scene and compares single pixels and the extent of its caption with
 * the expected colours for each state. The driver moves and presses the mouse to bring the states
 * about, and Paint must run after each change before pixels are read. The other tests follow the
 * pressed state and the caption through Create.
 */
#include <gtest/gtest.h>

#include "engine/gui/button.h"
#include "engine/gui/dialog.h"
#include "tests/engine/theme/theme_fixture.h"

namespace kl::test {
namespace {

class ButtonTest : public ThemeFixture {
protected:
    // A 60 x 20 bordered button "AB" at (10, 10) on the scene.
    GButton* MakeButton(uint32_t style = STYLE_VISIBLE | STYLE_BORDER) {
        auto* button = new GButton;
        EXPECT_TRUE(button->Create(scene_, style, 10, 10, 60, 20, 7, "AB"));
        button->MarkDirty();
        Paint();
        return button;
    }
};

TEST_F(ButtonTest, StatesShowTheirFaceTextAndBorder) {
    GButton* button = MakeButton();
    // Caption "AB" is 8 x 8 in a 58 x 18 client area: centred at client (25, 5).
    struct Case {
        const char* name;
        int face;
        int text;
        int border;
        int dx;
    };
    const Case normal{"normal", 0xEEEEEE, 0x000000, 0xACACAC, 0};
    // The face is sampled at 12,12, inside the border and clear of the centred caption. The text
    // search covers only the client area, from 11,11 to 69,29, so border pixels cannot widen it.
    // With the offset of 1 when pressed, the caption starts at 37,17 instead of 36,16.
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(At(12, 12), Q(c.face));
        EXPECT_EQ(At(10, 10), Q(c.border));
        EXPECT_EQ(At(69, 29), Q(c.border));
        const G_RECT text = FindColour(c.text, 11, 11, 69, 29);
        EXPECT_EQ(text.left, 11 + 25 + c.dx);
        EXPECT_EQ(text.top, 11 + 5 + c.dx);
        EXPECT_EQ(text.right - text.left, 7);  // two 3-pixel blocks and the gap between
        EXPECT_EQ(text.bottom - text.top, kTextFontHeight);
    };
    check(normal);

    driver_->MoveTo(30, 20);
    Paint();
    check({"hover", 0xFCF2E8, 0x000000, 0xEAB47E, 0});

    driver_->Press();
    Paint();
    check({"pressed", 0xFCE1C5, 0x000000, 0xE59D56, 1});

    driver_->Release();
    Paint();
    // The pointer is still over the button, so the face keeps its hover colour and only the border
    // tells the focus.
    check({"focused", 0xFCF2E8, 0x000000, 0xFF9933, 0});

    button->SetEnabled(false);
    Paint();
    check({"disabled", 0xEFEFEF, 0x838383, 0xD9D9D9, 0});
}

TEST_F(ButtonTest, PressLastsUntilTheReleaseEvenOffTheButton) {
    GButton* button = MakeButton();
    driver_->MoveTo(20, 20);
    driver_->Press();
    EXPECT_TRUE(button->IsPressed());
    driver_->MoveTo(200, 200);
    EXPECT_TRUE(button->IsPressed());
    driver_->Release();
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(ButtonTest, APressInTheFrameDoesNotPress) {
    GButton* button = MakeButton();
    // The client area starts at x 11, so this press lands on the frame and must not count as one
    // on the button.
    driver_->MoveTo(10, 15);  // the 1-pixel border
    driver_->Press();
    EXPECT_FALSE(button->IsPressed());
    driver_->Release();
}

TEST_F(ButtonTest, CreateKeepsTheCaptionWithoutNotice) {
    struct Counting : GButton {
        void OnTextChanged() override { ++changes; }
        int changes = 0;
    };
    auto* button = new Counting;
    ASSERT_TRUE(button->Create(scene_, STYLE_VISIBLE, 0, 0, 30, 10, 1, "Go"));
    EXPECT_STREQ(button->GetCaption().c_str(), "Go");
    EXPECT_EQ(button->changes, 0);
    // A second Create on an existing button fails and leaves its caption alone.
    EXPECT_FALSE(button->Create(scene_, STYLE_VISIBLE, 0, 0, 30, 10, 2, "Again"));
    EXPECT_STREQ(button->GetCaption().c_str(), "Go");
}

TEST_F(ButtonTest, ControlBytesInACaptionDrawNothing) {
    auto* button = new GButton;
    ASSERT_TRUE(button->Create(scene_, STYLE_VISIBLE, 10, 10, 60, 20, 1, "A\tB\r"));
    button->MarkDirty();
    Paint();
    const G_RECT text = FindColour(0x000000, 10, 10, 70, 30);
    EXPECT_EQ(text.right - text.left, 7);  // the same as "AB"
}

}  // namespace
}  // namespace kl::test
