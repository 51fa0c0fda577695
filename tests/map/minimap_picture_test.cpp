// The minimap of the generated 64 x 64 sample map (minimap.png), for a person to look at: the
// terrain's first frames, landscape blocks, units and buildings with relation rings, a flashing
// attacked building, a ping, alerts, the view frame and the explored mask.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "data/sprite_binding.h"
#include "engine/base/byte_io.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface_kl.h"
#include "map/landscape_body.h"
#include "map/map_grid.h"
#include "map/minimap.h"
#include "map/terrain_textures.h"
#include "tests/map/sample_map_picture.h"
#include "tools/gen_data/gen_landscape.h"

namespace {

class MinimapPicture : public kl::test::SampleMapPicture {};

TEST_F(MinimapPicture, SampleMap) {
    const std::unique_ptr<MapGrid> sample = LoadSampleMap();
    ASSERT_NE(sample, nullptr);
    MapGrid& map = *sample;
    FogViewingPlayers = 1;
    map.CentreViewOn(16 * (map.rows() / 2 + map.cols() / 2) + 96, 0);
    Sight(map, map.half_rows() / 2, map.half_cols() / 2, 12, true);
    // Seen once and left: explored, darkened.
    Sight(map, 24, 8, 6, true);
    Sight(map, 24, 8, 6, false);

    std::vector<uint16_t> frames[kTerrainCount];
    Minimap mini;
    mini.Create(135, 270, &map, 4);
    const TEXTURE_GEOMETRY& g = TerrainTextures.geometry;
    for (int t = 0; t < kTerrainCount; ++t) {
        frames[t].assign(size_t(g.texture_width) * g.texture_height, 0);
        for (int y = 0; y < g.texture_height; ++y)
            for (int x = 0; x < g.texture_width; ++x)
                if (const uint16_t* p = GetAnimatedTexel(x, TerrainTextures.first_frames[t], y, g))
                    frames[t][size_t(y) * g.texture_width + x] = *p;
        mini.terrain_frames[size_t(t)] = MINIMAP_TERRAIN_FRAME{frames[t].data(), g.texture_width, g.texture_height,
                                                               g.texture_width};
    }
    int blocks = 0;
    mini.landscape_class = [&](int32_t r, int32_t c) -> int32_t {
        const uint16_t s = map.Cell(r, c).object_sprite;
        const Sprite* sprite = s == kNoSprite ? nullptr : manager_->GetSprite(s);
        if (!sprite) return 0;
        ++blocks;
        return sprite->landscape_kind & 0x70;
    };
    mini.explored_applied = true;
    mini.relation_colours = true;
    mini.view_width = 1024;
    mini.view_height = 768;
    mini.SetScreenCentre(150, 80);
    // The first render binds the map and paints; the second composes what was painted.
    mini.Render();
    mini.Render();
    EXPECT_GT(blocks, 10);
    // The off-map tile gave the cell shape.
    EXPECT_GE(OffMapSprite, 0);
    EXPECT_GT(mini.cell_shape.size(), 4u);
    const uint32_t tick = 16;  // the attacked building is in its red half
    mini.PlotObject({20, 20, true, 0x001F, false, true, MinimapRelation::kEnemy}, tick);
    mini.PlotObject({28, 30, true, 0x7FE0, false, false, MinimapRelation::kOwn}, tick);
    mini.PlotObject({34, 30, false, 0x7FE0, false, false, MinimapRelation::kOwn}, tick);
    mini.PlotObject({36, 24, false, 0x001F, false, false, MinimapRelation::kAllied}, tick);
    mini.PlotObject({30, 36, false, 0x001F, true, false, MinimapRelation::kEnemy}, tick);
    // A ping and an alert some frames old.
    mini.Ping(36, 34);
    mini.ping.counter = 40;
    mini.AddAlert(20, 20, true);
    mini.alerts[0].counter = 50;
    GSurfaceKL screen;
    screen.Allocate(300, 160);
    std::fill_n(screen.GetPixels(), 300 * 160, uint16_t(0x1084));
    mini.Draw(&screen);
    kl::test::WritePicture(KL_TEST_OUTPUT_DIR "/minimap.png", screen.GetPixels(), 300, 160, 300);
    EXPECT_TRUE(std::filesystem::exists(KL_TEST_OUTPUT_DIR "/minimap.png"));
    EXPECT_GE(mini.PickMapPoint(150, 80).x, 0);
}

}  // namespace
