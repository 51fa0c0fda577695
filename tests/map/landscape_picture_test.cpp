// The generated 64 x 64 sample map drawn by the landscape view at 1024 x 768, with the fog
// opened around its centre, written to landscape.png for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "data/game_config.h"
#include "data/sprite_binding.h"
#include "engine/base/byte_io.h"
#include "engine/raster/raster.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/png_encode.h"
#include "engine/surface/surface_kl.h"
#include "map/fog.h"
#include "map/iso_view.h"
#include "map/landscape_body.h"
#include "map/map_grid.h"
#include "map/slope_system.h"
#include "map/terrain_textures.h"
#include "tests/harness/test_platform.h"
#include "tests/map/sample_map_picture.h"
#include "tools/gen_data/gen_landscape.h"

namespace {

using kl::test::kHeight;
using kl::test::kWidth;

class LandscapePicture : public kl::test::SampleMapPicture {};

TEST_F(LandscapePicture, SampleMapWithPartOfTheFogRevealed) {
    const std::unique_ptr<MapGrid> sample = LoadSampleMap();
    ASSERT_NE(sample, nullptr);
    MapGrid& map = *sample;
    ASSERT_TRUE(map.slope_drawers.built);

    // An explored ring around what is seen now, the rest unexplored; a few more viewers stand by
    // the stones, the mountain and the slopes on the right.
    FogViewingPlayers = 1;
    map.CentreViewOn(16 * (map.rows() / 2 + map.cols() / 2) + 96, 0);
    const int centre_row = map.half_rows() / 2, centre_column = map.half_cols() / 2;
    Sight(map, centre_row, centre_column, 12, true);
    Sight(map, centre_row, centre_column, 12, false);
    Sight(map, centre_row + 1, centre_column, 8, true);
    for (const ISO_POINT at : {ISO_POINT{960, 390}, ISO_POINT{280, 610}, ISO_POINT{650, 575}}) {
        const CELL_POINT cell = ScreenToCell(at.x + map.margin_x + map.view_x, at.y + map.margin_y + map.view_y);
        Sight(map, cell.row / 2, cell.column / 2, 4, true);
    }
    RedrawView(map);
    // The water background under the landscape layer, where that layer is transparent.
    const TextureAnimation* water = TerrainTextures.animations[kWaterTerrain].get();
    ASSERT_NE(water, nullptr);
    const GSurface* frame = water->frames.empty() ? nullptr : water->frames[0];
    ASSERT_NE(frame, nullptr);
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    int black = 0, objects = 0, water_pixels = 0;
    const uint16_t* pixels = landscape_.GetPixels();
    const uint16_t* depth = depth_.GetPixels();
    const CLIP_RECT window = ViewWindow(map);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint16_t p = pixels[size_t(y) * kWidth + x];
            if (p & 0x8000) {
                const int u = ((x + map.view_x) % 96 + 96) % 96, v = ((y + map.view_y) % 96 + 96) % 96;
                p = frame->GetPixels()[size_t(v + 16) * frame->GetWidth() + size_t(u + 32)];
            }
            black += p == 0;
            objects += depth[size_t(y) * kWidth + x] > 2046;
            const int64_t mx = x - window.x + map.margin_x + map.view_x, my = y - window.y + map.margin_y + map.view_y;
            const int64_t h = mx >= 0 ? mx / 2 : (mx - 1) / 2;
            const int64_t r = (h - my) >= 0 ? (h - my) / 16 : (h - my - 15) / 16;
            const int64_t c = (h + my) >= 0 ? (h + my) / 16 : (h + my - 15) / 16;
            if (map.InMap(int32_t(r), int32_t(c)) && (map.Cell(int32_t(r), int32_t(c)).flags & kCellWater) && p != 0)
                ++water_pixels;
            uint8_t* out = &rgb[(size_t(y) * kWidth + x) * 3];
            out[0] = uint8_t(((p >> 10) & 31) * 255 / 31);
            out[1] = uint8_t(((p >> 5) & 31) * 255 / 31);
            out[2] = uint8_t((p & 31) * 255 / 31);
        }
    const std::vector<uint8_t> png = kl::EncodePng(rgb.data(), kWidth, kHeight, 3);
    std::ofstream(KL_TEST_OUTPUT_DIR "/landscape.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    EXPECT_TRUE(std::filesystem::exists(KL_TEST_OUTPUT_DIR "/landscape.png"));

    // The unexplored part is black, trees and stones stand on the explored part, water shows.
    EXPECT_GT(black, kWidth * kHeight / 5);
    EXPECT_LT(black, kWidth * kHeight * 4 / 5);
    EXPECT_GT(objects, 2000);
    EXPECT_GT(water_pixels, 2000);
    // Every sloped cell lies inside the picture and has a drawer.
    for (const SLOPE_CELL& s : map.SlopeCells()) {
        const ISO_POINT at = CellToScreen(map, s.row, s.column);
        EXPECT_TRUE(at.x >= 0 && at.x < kWidth && at.y >= 0 && at.y < kHeight) << s.row << "," << s.column;
        EXPECT_NE(map.Cell(s.row, s.column).slope, kNoSlope);
    }
}

}  // namespace
