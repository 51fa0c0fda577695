// Draws the widgets with the generated theme into KL_TEST_OUTPUT_DIR "/widgets.png", for a
// person to look at, and checks a few pixels of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/game/scene.h"
#include "engine/gui/button.h"
#include "engine/gui/dialog.h"
#include "engine/gui/discret_box.h"
#include "engine/gui/list_box.h"
#include "engine/gui/static_text.h"
#include "engine/theme/theme_windows.h"
#include "tests/harness/png_writer.h"
#include "tests/harness/test_game.h"
#include "tests/harness/ui_driver.h"

namespace kl::test {
namespace {

// Checks for a fixed set of font and picture files and stops at the first one missing. Only their
// presence is tested, so a damaged file still passes.
bool HasGeneratedTheme() {
    const std::filesystem::path folder = std::filesystem::path(KL_PROGRAM_DIR) / "windows";
    for (const char* name : {"segoe_ui_semilight16bold.tga", "segoe_ui_semilight16bold.txt", "nyala22bold.tga",
                             "nyala22bold.txt", "sb_left.tga", "sb_right.tga", "sb_top.tga", "sb_bottom.tga"}) {
        if (!std::filesystem::exists(folder / name)) return false;
    }
    return true;
}

// Every button gets the same 115 x 24 size and id 0, and extra adds style bits to the visible and
// border ones. The result of Create is not checked here.
GButton* AddButton(GComponent* parent, int x, int y, const char* text, uint32_t extra = 0) {
    auto* button = new GButton;
    button->Create(parent, STYLE_VISIBLE | STYLE_BORDER | extra, x, y, 115, 24, 0, text);
    return button;
}

// A missing theme fails the test rather than skipping it. Setup steps use ASSERT because later
// ones dereference what they make.
TEST(WidgetsPicture, DrawsEveryWidgetWithTheGeneratedTheme) {
    ASSERT_TRUE(HasGeneratedTheme()) << "the sample data (the sample_data test) is not generated";
    TEST_GAME_OPTIONS options;
    // A 620 x 420 dialog at 10, 10 leaves a margin of 10 pixels on each side of this size.
    options.game_width = 640;
    options.game_height = 440;
    GTestGame game("widgets", options);
    ASSERT_TRUE(game.Start());
    std::error_code ec;
    // Without the recursive option, only the files directly in the folder are copied, not the
    // contents of subfolders. The error code turns a failed copy into a test failure instead of an
    // exception.
    std::filesystem::copy(std::filesystem::path(KL_PROGRAM_DIR) / "windows", game.GetFolder() + "windows", ec);
    ASSERT_FALSE(ec) << ec.message();
    auto* theme = new GThemeWindows(game.GetPlatform(), game.GetDevice());
    game.SetTheme(theme);
    theme->LoadFonts();
    ASSERT_GE(theme->GetFont(nullptr), 0);
    ASSERT_GE(theme->GetCaptionFont(nullptr), 0);
    auto* scene = new GScene;
    game.AddScene(scene);
    GUiDriver driver(game);

    auto* dialog = new GDialog;
    ASSERT_TRUE(dialog->Create(scene, STYLE_VISIBLE | STYLE_BORDER | STYLE_CAPTION, 10, 10, 620, 420, 1));
    dialog->SetText("Widgets");

    AddButton(dialog, 20, 20, "Normal");
    GButton* hovered = AddButton(dialog, 20, 54, "Hovered");
    GButton* pressed = AddButton(dialog, 20, 88, "Pressed");
    GButton* focused = AddButton(dialog, 20, 122, "Focused", STYLE_DEFAULT_BUTTON);
    GButton* disabled = AddButton(dialog, 20, 156, "Disabled");
    // Pressed, disabled and focused are set directly; the hovered state comes later from moving
    // the pointer.
    pressed->SetPressed(true);
    disabled->SetEnabled(false);
    game.SetFocusComponent(focused);

    auto* list = new GListBox;
    ASSERT_TRUE(list->Create(dialog, STYLE_VISIBLE | STYLE_BORDER, 160, 20, 180, 200, 2, nullptr));
    for (int i = 0; i < 30; ++i) {
        const std::string text = "List item " + std::to_string(i + 1);
        // Items with i = 3, 10, 17 and 24 get their own colour, so the picture shows coloured rows
        // among default ones.
        GItem* item = GListBox::CreateItem(i % 7 == 3 ? 0xC00000 : COLOR_DEFAULT, -1, list, text.c_str());
        GListBase::InsertItem(list->GetLastItem(), list, item);
    }
    list->UpdateLayout();
    list->SetVPosition(40);
    GItem* selected = list->GetFirstItem();
    // Five steps from the first item reach "List item 6"; the null check ends the walk early in a
    // shorter list.
    for (int i = 0; i < 5 && selected; ++i) selected = selected->GetNext();
    list->SetSelection(selected);

    // The caption font's number is known only after loading, so it is put into the markup at run
    // time.
    const std::string rich = "Rich text with <color=\"red\">red words<default>, <font=" +
                             std::to_string(theme->GetCaptionFont(nullptr)) +
                             " color=0x0000c0>a caption font<default> and the default again. It wraps at "
                             "the last blank that keeps the line inside.\nA new line <color=\"green\">in green.";
    auto* text = new GStatic;
    ASSERT_TRUE(text->Create(dialog, STYLE_VISIBLE | STYLE_BORDER, 360, 20, 240, 0, 3, rich.c_str()));

    auto* steps = new GDiscretBox;
    ASSERT_TRUE(steps->Create(dialog, STYLE_VISIBLE, 360, 200, 10, 6, 4, 2, 2, 4));
    steps->SetSelectedBar(6);

    auto* caption = new GStatic;
    ASSERT_TRUE(caption->Create(dialog, STYLE_VISIBLE, 20, 250, 0, 0, 5,
                                "Buttons: normal, hovered, pressed, focused, disabled."));

    int sx = 0;
    int sy = 0;
    hovered->GetScreenPosition(sx, sy);
    // The point lies inside the 115 x 24 button, 50 right and 10 down from its corner.
    driver.MoveTo(sx + 50, sy + 10);
    ASSERT_TRUE(hovered->IsHovered());
    dialog->MarkDirty();
    game.PaintDirtyComponents();

    GSurface* screen = game.GetBackSurface();
    // Pixels are indexed row by row: at a width of 640, point 12, 20 is index 20 * 640 + 12 =
    // 12812.
    auto colour = [&](int x, int y) { return PixelToColour(screen->GetPixels()[size_t(y) * screen->GetWidth() + x]); };
    // Expected colours take the same trip through the surface's pixel format, so any precision
    // lost there affects both sides of the comparison equally.
    auto q = [&](int c) { return PixelToColour(ColourToPixel(c, *screen)); };
    EXPECT_EQ(colour(12, 20), q(0x947955));  // the frame
    EXPECT_EQ(colour(500, 400), q(0xF0F0F0));  // the dialog's face
    pressed->GetScreenPosition(sx, sy);
    // Three pixels in from the corner tests the pressed face; the corner itself tests the border.
    EXPECT_EQ(colour(sx + 3, sy + 3), q(0xFCE1C5));
    EXPECT_EQ(colour(sx, sy), q(0xE59D56));

    const std::string path = std::string(KL_TEST_OUTPUT_DIR) + "/widgets.png";
    // The colour checks above use EXPECT, so the picture is still written when one of them fails.
    EXPECT_TRUE(WriteSurfacePng(*screen, path));
}

}  // namespace
}  // namespace kl::test
