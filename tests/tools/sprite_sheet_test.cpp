// A contact sheet of every generated sprite, drawn through the sprite manager and
// DrawSpriteOnSurface as the game draws panel pictures, each with its name under it in the
// generated font; written to sprites.png for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"
#include "engine/raster/pixel_codes.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface16.h"
#include "engine/surface/text_draw.h"
#include "tests/harness/png_writer.h"

namespace {

constexpr int kSheetWidth = 1600;
constexpr int kGap = 6;
constexpr int kPaper = 0x384048;         // 0xRRGGBB behind the sprites
constexpr int kPaperRef = 0x00484038;    // the same as 0x00BBGGRR
constexpr int kTeamRef = 0x00FF6000;     // a blue team (0x00BBGGRR)

bool UsesTeamColour(Sprite& sprite) {
    if (!sprite.LoadPixels()) return false;
    kl::PixelCodeReader reader(sprite.pixel_data.data(), sprite.pixel_data.size());
    kl::PIXEL_SPAN span;
    while (reader.Next(span))
        if (std::find(span.bytes, span.bytes + span.count, 0) != span.bytes + span.count) return true;
    return false;
}

// Points a global at a local for the test's length, and back however the test ends.
template <typename T>
class UseGlobal {
public:
    UseGlobal(T*& global, T* value) : global_(global), previous_(global) { global_ = value; }
    ~UseGlobal() { global_ = previous_; }
    UseGlobal(const UseGlobal&) = delete;
    UseGlobal& operator=(const UseGlobal&) = delete;

private:
    T*& global_;
    T* previous_;
};

struct Cell {
    int sprite, x, y;
    bool team;
};

TEST(SpriteSheet, EveryGeneratedSpriteDrawnWithItsName) {
    const std::filesystem::path program = KL_PROGRAM_DIR;
    std::vector<uint8_t> picture, description;
    ASSERT_TRUE(kl::ReadWholeFile(program / "arial15.tga", picture) &&
                kl::ReadWholeFile(program / "arial15.txt", description))
        << "no generated font in " << program << " (the sample_data test writes it)";
    GFontList fonts;
    const UseGlobal<GFontList> use_fonts(CurrentFontList, &fonts);
    const int font = fonts.AddFont(picture.data(), picture.size(),
                                   reinterpret_cast<const char*>(description.data()), description.size());
    ASSERT_GE(font, 0);

    SpriteManager manager;
    const UseGlobal<SpriteManager> use_manager(CurrentSpriteManager, &manager);
    manager.SetArchiveFolder((program / "Object").string());
    ASSERT_GT(manager.AllocateSpriteTables(), 0);
    manager.LoadSpriteArchives();
    ASSERT_GT(manager.GetSpriteCount(), 0);

    // Flow the sprites into rows, each cell as wide as its sprite or its name.
    std::vector<Cell> cells;
    int x = kGap, y = kGap, row_height = 0, text_height = 0;
    for (int i = 0; i < manager.GetSpriteCount(); ++i) {
        Sprite& s = *manager.GetSprite(i);
        int text_width = 0;
        fonts.MeasureText(font, s.name.c_str(), text_width, text_height);
        const int width = std::max(s.Width(), text_width);
        if (x + width + kGap > kSheetWidth && x > kGap) {
            x = kGap;
            y += row_height + kGap;
            row_height = 0;
        }
        cells.push_back({i, x, y, UsesTeamColour(s)});
        x += width + kGap;
        row_height = std::max(row_height, s.Height() + 2 + text_height);
    }
    GSurface16 sheet;
    ASSERT_TRUE(sheet.Allocate(kSheetWidth, y + row_height + kGap));
    sheet.Clear(kPaper);
    const uint16_t paper = sheet.GetPixels()[0] & 0x7FFF;
    const uint16_t team_pixel = ColorRefToColour(kTeamRef);

    int team_sprites = 0;
    for (const Cell& c : cells) {
        Sprite& s = *manager.GetSprite(c.sprite);
        DrawSpriteOnSurface(kPaperRef, &sheet, &s, c.x, c.y, kNoColourRef, c.team ? kTeamRef : kNoColourRef);
        EXPECT_TRUE(DrawText(s.name.c_str(), font, c.x, &sheet, c.y + s.Height() + 2, 0xF0F0F0));
        // Whatever has pixels shows some of them inside its own rectangle; team parts in the
        // team's colour.
        if (s.palette_refs.empty()) continue;
        int ink = 0, team = 0;
        for (int py = c.y; py < c.y + s.Height(); ++py)
            for (int px = c.x; px < c.x + s.Width(); ++px) {
                const uint16_t v = sheet.GetPixels()[static_cast<size_t>(py) * sheet.GetWidth() + px] & 0x7FFF;
                ink += v != paper;
                team += v == team_pixel;
            }
        EXPECT_GT(ink, 0) << kl::Cp1251ToUtf8(s.name.c_str());
        if (c.team) {
            ++team_sprites;
            EXPECT_GT(team, 0) << kl::Cp1251ToUtf8(s.name.c_str());
        }
    }
    EXPECT_GE(team_sprites, 2);  // the unit's facings and the building

    std::filesystem::create_directories(KL_TEST_OUTPUT_DIR);
    EXPECT_TRUE(kl::test::WriteSurfacePng(sheet, KL_TEST_OUTPUT_DIR "/sprites.png"));
}

}  // namespace
