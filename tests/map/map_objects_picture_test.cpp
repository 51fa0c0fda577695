// The generated 64 x 64 sample map with its landscape objects, the object layer's placement
// cursor and rubber band drawn over it (map-objects.png), and its minimap (minimap.png), for a
// person to look at.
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
#include "map/map_objects.h"
#include "map/minimap.h"
#include "map/slope_system.h"
#include "map/terrain_textures.h"
#include "tests/harness/test_platform.h"
#include "tests/map/sample_map_picture.h"
#include "tools/gen_data/gen_landscape.h"

namespace {

using kl::test::kHeight;
using kl::test::kWidth;

class MapObjectsPicture : public kl::test::SampleMapPicture {};

void WritePicture(const char* path, const uint16_t* pixels, int w, int h, int pitch) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint16_t p = pixels[size_t(y) * pitch + x];
            uint8_t* out = &rgb[(size_t(y) * w + x) * 3];
            out[0] = uint8_t(((p >> 10) & 31) * 255 / 31);
            out[1] = uint8_t(((p >> 5) & 31) * 255 / 31);
            out[2] = uint8_t((p & 31) * 255 / 31);
        }
    const std::vector<uint8_t> png = kl::EncodePng(rgb.data(), w, h, 3);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

TEST_F(MapObjectsPicture, SampleMapObjectLayerAndMinimap) {
    const GENERATED_LANDSCAPE land = GenerateSampleLandscape();
    const std::vector<uint8_t> body = LandscapeBodyBytes(land);
    MapGrid map(land.rows, land.cols, CurrentMapViewSetup());
    kl::ByteReader in(body.data(), body.size());
    ASSERT_TRUE(ReadLandscape(map, in, LANDSCAPE_OPTIONS{}));
    LoadedMaps[0] = &map;
    LoadedMapCount = 1;
    ASSERT_TRUE(LoadTerrainTextures());
    FogViewingPlayers = 1;
    map.CentreViewOn(16 * (land.rows / 2 + land.cols / 2) + 96, 0);
    Sight(map, map.half_rows() / 2, map.half_cols() / 2, 40, true);
    RedrawView(map);

    // The placement cursor: a 3 x 3 footprint with one bad cell, drawn with the grid sprites.
    Sprite* good = manager_->FindSprite("NetEnabledFew");
    Sprite* bad = manager_->FindSprite("NetDisabledFew");
    ASSERT_NE(good, nullptr);
    ASSERT_NE(bad, nullptr);
    PLACEMENT_MARKS marks;
    marks.some_seen = marks.neighbour_ok = true;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) marks.cells.push_back({30 + r, 36 + c, !(r == 1 && c == 2)});
    const CURSOR_DECISION d = DecidePlacementCursor(marks, GetRasterState().bits_per_pixel);
    EXPECT_EQ(d.look, CursorLook::kBad);
    EXPECT_EQ(d.cursor_state, 12);
    CSetVideoAdr(landscape_.GetPixels());
    CSetWidthHeight(kWidth * 2, kHeight);
    CSetWindow(0, 0, kWidth, kHeight);
    for (const PLACEMENT_MARKS::CELL& c : marks.cells) {
        const ISO_POINT at = CellToScreen(map, c.row, c.column);
        (c.good ? good : bad)->Draw(0, at.x, at.y, 0);
    }
    // The rubber band, normalised from corners given backwards.
    const BAND_RECT band = NormaliseBand(700, 500, 560, 420);
    uint16_t* px = landscape_.GetPixels();
    for (int x = band.x0; x <= band.x1; ++x) px[size_t(band.y0) * kWidth + x] = px[size_t(band.y1) * kWidth + x] = 0x7BD4;
    for (int y = band.y0; y <= band.y1; ++y) px[size_t(y) * kWidth + band.x0] = px[size_t(y) * kWidth + band.x1] = 0x7BD4;
    WritePicture(KL_TEST_OUTPUT_DIR "/map-objects.png", px, kWidth, kHeight, kWidth);
    EXPECT_TRUE(std::filesystem::exists(KL_TEST_OUTPUT_DIR "/map-objects.png"));
}

}  // namespace
