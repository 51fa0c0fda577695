#pragma once
// A small archive of a ground diamond and slope sprites drawn in code, a sprite manager over it
// and its prepared slope textures, for the slope and terrain-texture tests.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/sprite_binding.h"
#include "engine/sprite/gia_writer.h"
#include "engine/sprite/sprite_manager.h"
#include "map/map_grid.h"
#include "map/slope_system.h"
#include "map/texture_atlas.h"
#include "tests/engine/sprite/sprite_archive_fixture.h"
#include "tests/harness/test_folder.h"

namespace kl::test {

constexpr int kPitch = 2048;  // the atlas's and the test target's row pitch
constexpr int kTargetWidth = kPitch / 2;
constexpr int kTargetHeight = 400;
constexpr uint16_t kBackground = 0x1234;

// Pixel (x, y) of a 32 x 16 ground diamond.
inline bool InDiamond(int x, int y) {
    const int dy = y < 8 ? 7 - y : y - 8;
    return y >= 0 && y < 16 && x >= 2 * dy && x <= 31 - 2 * dy;
}

// What a slope sprite covers of its rectangle.
enum class COVER { kAll, kLeftHalf, kNothing };

struct SLOPE_ART {
    int rows = 2;     // footprint
    int columns = 2;
    int lift = 0;
    COVER cover = COVER::kAll;
    int colour = 1;   // palette block: each sprite gets its own colours
};

inline CODE_IMAGE GroundImage() {
    CODE_IMAGE image;
    image.width = 32;
    image.height = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            image.palette.push_back(InDiamond(x, y) ? 0 : -1);
            image.index.push_back(1);
        }
    return image;
}

inline CODE_IMAGE SlopeImage(const SLOPE_ART& art) {
    CODE_IMAGE image;
    image.width = 16 * (art.rows + art.columns);
    image.height = 8 * (art.rows + art.columns) + art.lift;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const bool on = art.cover == COVER::kAll || (art.cover == COVER::kLeftHalf && x < image.width / 2);
            image.palette.push_back(on ? static_cast<int16_t>(art.colour) : -1);
            image.index.push_back(static_cast<uint8_t>(1 + (x * 7 + y * 3) % 200));
        }
    return image;
}

// An archive: sprite 0 the ground diamond, sprites 1.. the slopes (family 0 unless said), a
// sprite manager over it, an atlas and the prepared slope textures.
class SlopeScene {
public:
    explicit SlopeScene(const std::vector<SLOPE_ART>& slopes, int family = 0) {
        GiaArchiveWriter writer;
        GIA_SPRITE_HEADER ground;
        ground.name = "ground";
        ground.anchor_y = 8;
        writer.AddImage(ground, GroundImage());
        for (size_t i = 0; i < slopes.size(); ++i) {
            GIA_SPRITE_HEADER h;
            h.name = "slope" + std::to_string(i);
            h.footprint_rows = slopes[i].rows;
            h.footprint_columns = slopes[i].columns;
            h.anchor_y = 8 * slopes[i].rows;
            h.lift = slopes[i].lift;
            writer.AddImage(h, SlopeImage(slopes[i]));
        }
        std::vector<uint16_t> ground_colours(255, 0x0421);
        writer.AddPalette(ground_colours);
        for (int p = 1; p <= 8; ++p) {
            std::vector<uint16_t> colours(255);
            for (int i = 0; i < 255; ++i) colours[i] = static_cast<uint16_t>(((p * 3) << 10) | ((i >> 3) << 5) | (i & 31 ? i & 31 : 1));
            writer.AddPalette(colours);
        }
        writer.WriteFile(std::filesystem::path(folder_.Path()) / "slopes.gia");
        manager_ = StartManager(folder_.Path(), folder_.Path(), false);
        for (SPRITE_FAMILY& f : SlopeFamilies) f = {};
        SlopeFamilies[family] = {1, static_cast<int32_t>(slopes.size())};
        prepared_ = PrepareSlopeTextures(*manager_, atlas_);
    }
    ~SlopeScene() {
        for (SPRITE_FAMILY& f : SlopeFamilies) f = {};
    }

    SpriteManager& Manager() { return *manager_; }
    int Prepared() const { return prepared_; }
    const SPRITE_GEOMETRY* Ground() { return &manager_->GetSprite(0)->geometry; }

    // A map of rows x cols cells of ground sprite 0, with slopes (row, column, word).
    std::unique_ptr<MapGrid> Map(int rows, int cols, const std::vector<SLOPE_CELL>& slopes) {
        auto map = std::make_unique<MapGrid>(rows, cols, MAP_VIEW_SETUP{});
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) map->Cell(r, c).ground = 0;
        for (const SLOPE_CELL& s : slopes) {
            map->Cell(s.row, s.column).slope = s.slope;
            map->SlopeCells().push_back(s);
        }
        return map;
    }

private:
    TestFolder folder_{"slope_system"};
    std::unique_ptr<SpriteManager> manager_;
    TextureAtlas atlas_{512, kPitch};
    int prepared_ = 0;
};

}  // namespace kl::test
