/*
 * Tests a theme inside a headless game: where it looks for files, how it remembers fonts and
 * images, how it draws arrow buttons, which colours its painters answer and what it reports. Tests
 * that need a file write it under the game's "windows/" folder and then load it by name. Failed
 * loads are remembered like good ones, so a file has to be written before the first load of its
 * name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/error_sink.h"
#include "engine/device/device.h"
#include "engine/gui/list_box.h"
#include "engine/platform/platform.h"
#include "tests/engine/theme/theme_fixture.h"
#include "tests/harness/png_writer.h"

namespace kl::test {
namespace {

class ThemeTest : public ThemeFixture {
protected:
    // Writes a picture into the test's program folder (stb reads it whatever its extension).
    void WritePicture(const std::string& relative, int width, int height, const std::vector<uint32_t>& rgba) {
        // A pixel is 0xAARRGGBB, while the encoder gets bytes in the order red, green, blue,
        // alpha: 0xFF00FF00 becomes 00 FF 00 FF, opaque green.
        std::vector<uint8_t> bytes(rgba.size() * 4);
        for (size_t i = 0; i < rgba.size(); ++i) {
            bytes[i * 4 + 0] = uint8_t(rgba[i] >> 16);
            bytes[i * 4 + 1] = uint8_t(rgba[i] >> 8);
            bytes[i * 4 + 2] = uint8_t(rgba[i]);
            bytes[i * 4 + 3] = uint8_t(rgba[i] >> 24);
        }
        WriteFile(relative, EncodePng(bytes.data(), width, height));
    }
    void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
        FILE_DATA data(bytes.data(), static_cast<int32_t>(bytes.size()));
        // The name is appended as it is, so the game folder must end in a separator. An ASSERT in
        // a helper leaves only the helper: after a failed write the calling test still runs on.
        ASSERT_TRUE(game_->GetPlatform()->WriteWholeFile((game_->GetFolder() + relative).c_str(), data));
    }
    int SurfaceColour(GSurface* s, int x, int y) { return PixelToColour(s->GetPixels()[size_t(y) * s->GetWidth() + x]); }
};

TEST_F(ThemeTest, FolderIsTheProgramFolderAndWindows) {
    EXPECT_EQ(std::string(theme_->GetFolder().c_str()), game_->GetFolder() + "windows/");
}

TEST_F(ThemeTest, FontsAreLoadedOnceAndFailuresAreNotRetried) {
    // This load has to come before the files exist, since its failure is what must be remembered.
    // The count below is taken after it and so includes any entry it left.
    EXPECT_EQ(theme_->LoadFont("absent"), -1);
    const int cached = theme_->GetFontCacheCount();
    // A 2 x 3 picture and a table of 224 glyphs of width 1.
    WritePicture("windows/absent.tga", 2, 3, std::vector<uint32_t>(6, 0xFFFFFFFF));
    std::string table = "Font=absent\r\nHeight=3\r\nWeight=400\r\nItalic=0\r\nx,y,width\r\n";
    for (int code = 32; code < 256; ++code) table += std::string(1, char(code)) + "=0,0,1\r\n";
    WriteFile("windows/absent.txt", std::vector<uint8_t>(table.begin(), table.end()));
    EXPECT_EQ(theme_->LoadFont("absent"), -1);  // the failure is remembered
    EXPECT_EQ(theme_->GetFontCacheCount(), cached);

    WritePicture("windows/present.tga", 2, 3, std::vector<uint32_t>(6, 0xFFFFFFFF));
    // Only the first "absent", the font name at the head of the table, is replaced; the glyph
    // lines stay as they are.
    table.replace(table.find("absent"), 6, "present");
    WriteFile("windows/present.txt", std::vector<uint8_t>(table.begin(), table.end()));
    const int fonts = game_->GetDevice()->GetFontList().GetCount();
    const int font = theme_->LoadFont("present");
    EXPECT_GE(font, 0);
    // The second load must answer from the cache: the same index, and still only one new font on
    // the device.
    EXPECT_EQ(theme_->LoadFont("present"), font);
    EXPECT_EQ(theme_->GetFontCacheCount(), cached + 1);
    EXPECT_EQ(game_->GetDevice()->GetFontList().GetCount(), fonts + 1);
}

TEST_F(ThemeTest, MissingThemeFontsLeaveIndexMinusOne) {
    TestTheme theme(game_->GetPlatform(), game_->GetDevice());
    // The global font queries go to the painter source set here. The local theme dies at the end
    // of the test, so the fixture's theme has to be put back before that.
    game_->SetPainterSource(&theme);
    EXPECT_EQ(GetThemeFont(), 1);  // before LoadFonts
    theme.LoadFonts();
    EXPECT_EQ(theme.GetFont(nullptr), -1);
    EXPECT_EQ(theme.GetCaptionFont(nullptr), -1);
    EXPECT_EQ(GetThemeFont(), -1);
    EXPECT_EQ(GetThemeCaptionFont(), -1);
    game_->SetPainterSource(theme_);
}

TEST_F(ThemeTest, ThemeFontsAnswerTheCurrentTheme) {
    EXPECT_EQ(GetThemeFont(), text_font_);
    EXPECT_EQ(GetThemeCaptionFont(), caption_font_);
    {
        TestTheme inner(game_->GetPlatform(), game_->GetDevice());
        // 7 and 8 need not be registered fonts: nothing is drawn with them, only the numbers are
        // compared.
        inner.UseFonts(7, 8);
        game_->SetPainterSource(&inner);
        EXPECT_EQ(GetThemeFont(), 7);
        game_->SetPainterSource(theme_);
    }
    EXPECT_EQ(GetThemeFont(), text_font_);  // the game's theme again
}

TEST_F(ThemeTest, ImagesAreCachedAndAMissingOneIsEmpty) {
    IMAGE_HOTSPOT* missing = theme_->LoadImage("nothing.tga");
    ASSERT_NE(missing, nullptr);
    ASSERT_NE(missing->surface, nullptr);
    // A missing image is a real entry whose surface has width 0, so the width tells it apart and
    // not a null pointer.
    EXPECT_EQ(missing->surface->GetWidth(), 0);
    EXPECT_EQ(theme_->LoadImage("nothing.tga"), missing);
    const int count = theme_->GetImageCacheCount();
    WritePicture("windows/dot.tga", 1, 1, {0xFF00FF00});
    IMAGE_HOTSPOT* dot = theme_->LoadImage("dot.tga");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->surface->GetWidth(), 1);
    EXPECT_EQ(dot->hot_x, 0);
    EXPECT_EQ(theme_->GetImageCacheCount(), count + 1);
}

TEST_F(ThemeTest, ArrowSurfacesWithoutImages) {
    struct Case {
        int state;
        int face;
    };
    // No arrow pictures were written, so the middle of the button shows the bare face of the
    // state. The light edges are the same in all four states.
    const Case cases[] = {{ARROW_NORMAL, 0xF0F0F0}, {ARROW_HOT, 0xDADADA}, {ARROW_PRESSED, 0x606060}, {ARROW_DISABLED, 0xF5F5F5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        GSurface* left = theme_->GetArrowSurface(ARROW_LEFT, c.state);
        GSurface* down = theme_->GetArrowSurface(ARROW_DOWN, c.state);
        ASSERT_NE(left, nullptr);
        ASSERT_EQ(left->GetWidth(), 17);
        EXPECT_EQ(SurfaceColour(left, 8, 8), Q(c.face));
        EXPECT_EQ(SurfaceColour(left, 8, 0), Q(0xFFFFFF));   // white top row
        EXPECT_EQ(SurfaceColour(left, 8, 16), Q(0xF0F0F0));  // light bottom row
        EXPECT_EQ(SurfaceColour(down, 0, 8), Q(0xFFFFFF));   // vertical: white left column
        EXPECT_EQ(SurfaceColour(down, 16, 8), Q(0xF0F0F0));
    }
}

TEST_F(ThemeTest, ArrowImagesAreRecolouredForPressedAndDisabled) {
    // A 7 x 5 image with one dark pixel at (3, 2) and the rest transparent.
    std::vector<uint32_t> pixels(35, 0x00000000);
    // Row 2 of 7 pixels, column 3: index 17. Centred in a 17 x 17 button the image starts at (17 -
    // 7) / 2 = 5 and (17 - 5) / 2 = 6, which brings this pixel to (8, 8).
    pixels[2 * 7 + 3] = 0xFF202020;
    for (const char* name : {"sb_left.tga", "sb_right.tga", "sb_top.tga", "sb_bottom.tga"}) {
        WritePicture(std::string("windows/") + name, 7, 5, pixels);
    }
    TestTheme theme(game_->GetPlatform(), game_->GetDevice());
    // The image lands at (5, 6): its pixel at (8, 8).
    EXPECT_EQ(SurfaceColour(theme.GetArrowSurface(ARROW_UP, ARROW_NORMAL), 8, 8), Q(0x202020));
    EXPECT_EQ(SurfaceColour(theme.GetArrowSurface(ARROW_UP, ARROW_HOT), 8, 8), Q(0x202020));
    // Recolouring changes the image in the cache, so the order of these calls matters: normal and
    // hot are read while the pixel is still dark, and disabled comes last to leave 0xCCCCCC for
    // the check at the end.
    EXPECT_EQ(SurfaceColour(theme.GetArrowSurface(ARROW_UP, ARROW_PRESSED), 8, 8), Q(0xFFFFFF));
    EXPECT_EQ(SurfaceColour(theme.GetArrowSurface(ARROW_UP, ARROW_DISABLED), 8, 8), Q(0xCCCCCC));
    // Button column 7 is image column 2, a transparent pixel, so the face shows through.
    EXPECT_EQ(SurfaceColour(theme.GetArrowSurface(ARROW_UP, ARROW_NORMAL), 7, 8), Q(0xF0F0F0));
    // The cached image stays recoloured.
    IMAGE_HOTSPOT* image = theme.LoadImage("sb_top.tga");
    EXPECT_EQ(SurfaceColour(image->surface, 3, 2), Q(0xCCCCCC));
}

TEST_F(ThemeTest, ColoursOfTheWindowsTheme) {
    GListBox list;
    ASSERT_TRUE(list.Create(nullptr, STYLE_VISIBLE | STYLE_BORDER, 0, 0, 50, 50, 1, nullptr));
    GWidgetPainter* p = GetWidgetPainter(&list);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetScrollBarSize(), 17);
    EXPECT_EQ(p->GetBackgroundColor(&list), 0xFFFFFF);
    EXPECT_EQ(p->GetTextColor(&list), 0x000000);
    EXPECT_EQ(p->GetSelectedTextColor(&list), 0xFFFFFF);
    EXPECT_EQ(p->GetSelectionColor(&list), 0xA08000);
    EXPECT_EQ(p->GetBorderColor(&list), 0x000000);
    EXPECT_EQ(p->GetFrameFillColor(&list), 0x947955);
    EXPECT_EQ(p->GetCaptionTextColor(&list), 0x000000);
    EXPECT_EQ(p->GetBorderWidth(&list), 1);
    // The painter fetched earlier must now answer differently, so it has to look at the widget's
    // state on each call.
    list.SetEnabled(false);
    EXPECT_EQ(p->GetBackgroundColor(&list), 0xEFEFEF);
    EXPECT_EQ(p->GetTextColor(&list), 0x838383);
    EXPECT_EQ(p->GetBorderColor(&list), 0xD9D9D9);
    int w = 0;
    int h = 0;
    p->GetMinSize(&list, w, h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    // The count itself is the first index outside the range and gives null.
    for (int kind = 0; kind < PAINTER_KIND_COUNT; ++kind) EXPECT_NE(theme_->GetPainter(kind), nullptr) << kind;
    EXPECT_EQ(theme_->GetPainter(PAINTER_KIND_COUNT), nullptr);
}

TEST_F(ThemeTest, AFocusedListDrawsItsFrameInTheStateColourOnlyWhileModal) {
    auto* list = new GListBox;
    ASSERT_TRUE(list->Create(scene_, STYLE_VISIBLE | STYLE_BORDER, 10, 10, 50, 50, 1, nullptr));
    GWidgetPainter* p = GetWidgetPainter(list);
    EXPECT_EQ(p->GetBorderColor(list), 0x000000);
    list->DoModal();
    // DoModal returns while the list is still modal, which lets the colour be read before EndModal
    // takes it back.
    EXPECT_EQ(p->GetBorderColor(list), 0xFF9933);  // focused
    list->EndModal();
    EXPECT_EQ(p->GetBorderColor(list), 0x000000);
}

}  // namespace
// The sink lambda captures nothing, so the lines it gets are kept at namespace scope. They outlive
// the test, which therefore clears them first.
std::vector<std::string> reported_lines;

TEST_F(ThemeTest, AThemePictureThatDoesNotDecodeIsReportedAndMakesNoCursor) {
    reported_lines.clear();
    const ErrorLineSink saved = GetErrorLineSink();
    SetErrorLineSink([](const char* line) { reported_lines.push_back(line); });
    std::vector<uint8_t> png = EncodePng(std::vector<uint8_t>(16 * 16 * 4, 0xFF).data(), 16, 16);
    // The PNG signature takes 8 bytes and the header chunk 25, so 40 bytes keep a readable size of
    // 16 x 16 but not the pixels. The load must still count as failed.
    png.resize(40);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"garbage.tga", {1, 2, 3, 4, 5}}, {"truncated.png", png}};
    const int cursors = game_->GetDevice()->GetCursorCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(std::string("windows/") + c.name, c.bytes);
        IMAGE_HOTSPOT* image = theme_->LoadImage(c.name);
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(HasPicture(image));
        ASSERT_FALSE(reported_lines.empty());
        EXPECT_NE(reported_lines.back().find("does not decode"), std::string::npos);
        EXPECT_NE(reported_lines.back().find(c.name), std::string::npos);
    }
    EXPECT_FALSE(HasPicture(theme_->LoadImage("absent.tga")));
    EXPECT_NE(reported_lines.back().find("missing"), std::string::npos);
    // Two pictures that do not decode and one missing file, with one line for each load.
    EXPECT_EQ(reported_lines.size(), 3u);
    EXPECT_EQ(game_->GetDevice()->GetCursorCount(), cursors);  // no 0 x 0 cursor
    SetErrorLineSink(saved);
}

}  // namespace kl::test
