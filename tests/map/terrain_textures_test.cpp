// The session's terrain textures: the atlas, the animations, the fog tiles and the slopes of
// every loaded map.
#include "map/terrain_textures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/game_config.h"
#include "data/sprite_binding.h"
#include "engine/base/byte_io.h"
#include "engine/base/error_sink.h"
#include "engine/raster/raster.h"
#include "map/landscape_body.h"
#include "map/map_grid.h"
#include "map/slope_system.h"
#include "tests/harness/test_platform.h"
#include "tests/map/slope_scene.h"
#include "tools/gen_data/gen_landscape.h"

namespace kl::test {
namespace {

// Puts maps into the table of loaded maps and takes them out again with the textures.
class LoadedMapsScope {
public:
    explicit LoadedMapsScope(const std::vector<MapGrid*>& maps) {
        for (int i = 0; i < kMaxLoadedMaps; ++i) LoadedMaps[i] = nullptr;
        for (size_t i = 0; i < maps.size(); ++i) LoadedMaps[i] = maps[i];
        LoadedMapCount = static_cast<int32_t>(maps.size());
    }
    ~LoadedMapsScope() {
        ReleaseTerrainTextures();
        for (int i = 0; i < kMaxLoadedMaps; ++i) LoadedMaps[i] = nullptr;
        LoadedMapCount = 0;
        GAME_CONFIG = GAME_CONFIG_VALUES{};
    }
};

TEST(TerrainTextures, PagesAreTallEnoughForTheTallestSlope) {
    // A slope 132 pixels tall; water frames of height 16 would make pages 48 rows tall.
    SlopeScene scene({{2, 2, 100, COVER::kAll}});
    auto map = scene.Map(8, 8, {{3, 3, 1}});
    auto second = scene.Map(8, 8, {{4, 4, 1}});
    LoadedMapsScope maps({map.get(), second.get()});
    GAME_CONFIG.SetWaterAnimationHeight(16);
    ASSERT_TRUE(LoadTerrainTextures());
    ASSERT_NE(TerrainTextures.atlas, nullptr);
    EXPECT_GE(TerrainTextures.atlas->GetPageHeight(), 132);
    EXPECT_EQ(FindSlopeTexture(scene.Manager(), 1), 0);
    // Both maps have their slopes, not only the first.
    for (MapGrid* m : {map.get(), second.get()}) {
        EXPECT_TRUE(m->slope_drawers.built);
        EXPECT_GT(m->slope_drawers.Count(), 0u);
    }
    EXPECT_NE(second->Cell(4, 4).slope, kNoSlope);
    // Loading again (a loaded game) builds them again from the slope-cell lists.
    const MAP_CELL before = second->Cell(4, 4);
    ASSERT_TRUE(LoadTerrainTextures());
    EXPECT_EQ(second->Cell(4, 4), before);
}

std::vector<std::string> g_lines;
void Collect(const char* line) { g_lines.emplace_back(line); }

TEST(TerrainTextures, FogTilesOfAnotherSizeAreLeftOutWithOneLine) {
    SlopeScene scene({{2, 2, 100, COVER::kAll}});
    auto map = scene.Map(8, 8, {{3, 3, 1}});
    LoadedMapsScope maps({map.get()});
    g_lines.clear();
    kl::SetErrorLineSink(Collect);
    const int32_t saved = FogFullSprite;
    FogFullSprite = 0;  // the scene's sprites are slopes, not 64 x 32 half-cell tiles
    const bool loaded = LoadTerrainTextures();
    FogFullSprite = saved;
    kl::SetErrorLineSink(nullptr);
    ASSERT_TRUE(loaded);
    for (int m = 0; m < kFogTileCount; ++m) EXPECT_EQ(TerrainTextures.fog_tiles[m], nullptr) << m;
    EXPECT_EQ(g_lines.size(), 1u);
}

// Over the generated archives, "Image" folder and the 64 x 64 sample landscape.
class GeneratedTerrain : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path folder = std::filesystem::path(KL_PROGRAM_DIR) / "Object";
        ASSERT_TRUE(std::filesystem::exists(folder / "landscape.gia")) << folder;
        manager_ = std::make_unique<SpriteManager>();
        manager_->SetArchiveFolder(folder.string());
        ASSERT_GT(manager_->AllocateSpriteTables(), 0);
        manager_->LoadSpriteArchives();
        BindGameSprites();
        const GENERATED_LANDSCAPE land = GenerateSampleLandscape();
        const std::vector<uint8_t> body = LandscapeBodyBytes(land);
        map_ = std::make_unique<MapGrid>(land.rows, land.cols, MAP_VIEW_SETUP{});
        kl::ByteReader in(body.data(), body.size());
        LANDSCAPE_OPTIONS options;
        ASSERT_TRUE(ReadLandscape(*map_, in, options));
    }
    void TearDown() override {
        ReleaseTerrainTextures();
        manager_.reset();
    }

    GManualTickClock clock_;
    GTestPlatform platform_{nullptr, "GameKL", KL_PROGRAM_DIR "/", &clock_};
    std::unique_ptr<SpriteManager> manager_;
    std::unique_ptr<MapGrid> map_;
};

TEST_F(GeneratedTerrain, SampleMapGetsItsTexturesFogTilesAndSlopes) {
    ASSERT_EQ(map_->SlopeCells().size(), 3u);
    LoadedMapsScope maps({map_.get()});
    ASSERT_TRUE(LoadTerrainTextures());
    const TERRAIN_TEXTURES& t = TerrainTextures;
    // Grass, sand and water are on the map; the others are not loaded.
    for (int terrain : {1, 2, kWaterTerrain}) {
        ASSERT_NE(t.animations[terrain], nullptr) << terrain;
        EXPECT_NE(t.first_frames[terrain].first, nullptr) << terrain;
        EXPECT_NE(t.second_frames[terrain].first, nullptr) << terrain;
    }
    EXPECT_EQ(t.animations[4], nullptr);
    EXPECT_EQ(t.animations[kWaterTerrain]->frame_count, 4);  // the shaded copy is not a frame
    for (int m = 0; m < kFogTileCount; ++m) EXPECT_NE(t.fog_tiles[m], nullptr) << m;

    // Every slope has its texture, and each sloped cell a drawer.
    ASSERT_TRUE(map_->slope_drawers.built);
    for (const SLOPE_CELL& s : map_->SlopeCells()) {
        EXPECT_GE(FindSlopeTexture(*manager_, s.slope), 0) << s.row << ", " << s.column;
        EXPECT_NE(map_->Cell(s.row, s.column).slope, kNoSlope) << s.row << ", " << s.column;
    }
    EXPECT_NE(map_->SlopeCells()[1].slope & kSlopeMirrored, 0);
    int hidden = 0;
    for (int r = 0; r < map_->rows(); ++r)
        for (int c = 0; c < map_->cols(); ++c) hidden += (map_->Cell(r, c).ground & kGroundCovered) != 0;
    EXPECT_GT(hidden, 0);

    // A sloped cell draws its layers into a target.
    std::vector<uint16_t> pixels(size_t(512) * 256, 0x1234);
    CSetVideoAdr(pixels.data());
    CSetWidthHeight(1024, 256);
    CSetWindow(0, 0, 512, 256);
    const SLOPE_CELL& s = map_->SlopeCells()[0];
    const Sprite* ground = manager_->GetSprite(map_->Cell(s.row, s.column).ground & kGroundSpriteMask);
    ASSERT_NE(ground, nullptr);
    EXPECT_TRUE(DrawSlopeCell(*map_, MakeSlopeDrawRecord(s.row, s.column, 100, 100, 0, &ground->geometry)));
    int drawn = 0;
    for (uint16_t p : pixels) drawn += p != 0x1234;
    EXPECT_GT(drawn, 50);
    CSetVideoAdr(nullptr);
}

}  // namespace
}  // namespace kl::test
