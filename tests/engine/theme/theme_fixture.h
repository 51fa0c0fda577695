#pragma once
// A headless game with the Windows theme and two block fonts built in code, so that pixel tests
// know where every glyph lies: the text font is 8 high, each character a 3-pixel block plus a
// 1-pixel gap (the blank 3 pixels, all gap); the caption font is 12 high with 5-pixel blocks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/game/scene.h"
#include "engine/gui/component.h"
#include "engine/gui/scroller.h"
#include "engine/surface/colour.h"
#include "engine/theme/theme_windows.h"
#include "tests/harness/test_game.h"
#include "tests/harness/ui_driver.h"

namespace kl::test {

constexpr int kTextFontHeight = 8;
constexpr int kTextGlyph = 4;   // advance of a character
constexpr int kTextBlank = 3;   // advance of a blank
constexpr int kCaptionFontHeight = 12;
constexpr int kCaptionGlyph = 6;

// A font whose picture has opaque columns 0..ink-1 and transparent columns after them.
inline int RegisterBlockFont(GDevice* device, const char* name, int height, int ink, int blank) {
    FONT_PICTURE picture;
    picture.width = 16;
    picture.height = height;
    picture.alpha.assign(size_t(picture.width) * height, 0);
    for (int x = 0; x < ink; ++x)
        for (int y = 0; y < height; ++y) picture.alpha[size_t(x) * height + y] = 255;
    std::string d = std::string("Font=") + name + "\r\nHeight=" + std::to_string(height) +
                    "\r\nWeight=400\r\nItalic=0\r\nx,y,width\r\n";
    for (int code = 32; code < 256; ++code) {
        d += static_cast<char>(code);
        d += '=';
        d += code == ' ' ? "8,0," + std::to_string(blank) : "0,0," + std::to_string(ink + 1);
        d += "\r\n";
    }
    return device->RegisterFont(picture, d);
}

class TestTheme : public GThemeWindows {
public:
    using GThemeWindows::GThemeWindows;
    void UseFonts(int text, int caption) {
        text_font_ = text;
        caption_font_ = caption;
    }
};

// The key-repeat requests of the scroller, as the game object would take them.
class RepeatRecorder : public GKeyRepeatSource {
public:
    void StartKeyRepeat(int key) override { keys.push_back(key); }
    std::vector<int> keys;
};

class ThemeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        game_ = std::make_unique<GTestGame>("theme");
        ASSERT_TRUE(game_->Start());
        theme_ = new TestTheme(game_->GetPlatform(), game_->GetDevice());
        game_->SetTheme(theme_);
        text_font_ = RegisterBlockFont(game_->GetDevice(), "block8", kTextFontHeight, 3, kTextBlank);
        caption_font_ = RegisterBlockFont(game_->GetDevice(), "block12", kCaptionFontHeight, 5, 4);
        ASSERT_GE(text_font_, 0);
        ASSERT_GE(caption_font_, 0);
        theme_->UseFonts(text_font_, caption_font_);
        scene_ = new GScene;
        game_->AddScene(scene_);
        driver_ = std::make_unique<GUiDriver>(*game_);
        game_->SetKeyRepeatSource(&repeats_);
        Paint();
    }
    void TearDown() override {
        driver_.reset();
        game_.reset();
    }

    void Paint() { game_->PaintDirtyComponents(); }
    GSurface* Screen() { return game_->GetBackSurface(); }
    // The colour the back surface holds at a point.
    int At(int x, int y) {
        GSurface* s = Screen();
        return PixelToColour(s->GetPixels()[size_t(y) * s->GetWidth() + x]);
    }
    // A colour as the 1:5:5:5 surface stores it.
    int Q(int colour) { return PixelToColour(ColourToPixel(colour, *Screen())); }

    // The bounding box of the pixels of one colour inside a rectangle; empty when none.
    G_RECT FindColour(int colour, int x0, int y0, int x1, int y1) {
        G_RECT box{x1, y1, x0, y0};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (At(x, y) != Q(colour)) continue;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        return box;
    }

    std::unique_ptr<GTestGame> game_;
    TestTheme* theme_ = nullptr;
    GScene* scene_ = nullptr;
    std::unique_ptr<GUiDriver> driver_;
    RepeatRecorder repeats_;
    int text_font_ = -1;
    int caption_font_ = -1;
};

}  // namespace kl::test
