#pragma once
// The generated sample archives and settings set up for drawing the 64 x 64 sample map at
// 1024 x 768 (landscape and depth surfaces, clip window), the raster state put back after.
// Picture tests of the map layer derive from it.
#include <gtest/gtest.h>

#include <cstdint>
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
#include "map/landscape_body.h"
#include "map/map_grid.h"
#include "map/terrain_textures.h"
#include "tests/harness/test_platform.h"
#include "tools/gen_data/gen_landscape.h"

namespace kl::test {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

class SampleMapPicture : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path folder = std::filesystem::path(KL_PROGRAM_DIR) / "Object";
        ASSERT_TRUE(std::filesystem::exists(folder / "landscape.gia")) << folder;
        const RASTER_STATE& s = GetRasterState();
        for (int r = 0; r < kGradationRows; ++r)
            for (int c = 0; c < kGradationColumns; ++c) saved_gradations_[r][c] = s.gradations[r][c];
        saved_a_ = s.transparent_a;
        saved_b_ = s.transparent_b;
        saved_viewers_ = FogViewingPlayers;
        manager_ = std::make_unique<SpriteManager>();
        manager_->SetArchiveFolder(folder.string());
        ASSERT_GT(manager_->AllocateSpriteTables(), 0);
        manager_->LoadSpriteArchives();
        // The generated settings: shades and water frame sizes; the view drawn cell by cell.
        ASSERT_TRUE(ReadGameConfigFile(std::filesystem::path(KL_PROGRAM_DIR) / "game.cfg"));
        GAME_CONFIG.separateGraphicsThread = false;
        GAME_CONFIG.openMap = false;
        BindGameSprites();
        manager_->screen_width = kWidth;
        manager_->screen_height = kHeight;
        landscape_.Allocate(kWidth, kHeight);
        depth_.Allocate(kWidth, kHeight);
        manager_->landscape_surface = &landscape_;
        manager_->work_surface = &depth_;
        manager_->SetClipWindow(0, 0, kWidth, kHeight);
        manager_->SaveClipWindow();
    }
    void TearDown() override {
        ReleaseTerrainTextures();
        for (int i = 0; i < kMaxLoadedMaps; ++i) LoadedMaps[i] = nullptr;
        LoadedMapCount = 0;
        GAME_CONFIG = GAME_CONFIG_VALUES{};
        FogViewingPlayers = saved_viewers_;
        if (manager_) {
            manager_->landscape_surface = nullptr;
            manager_->work_surface = nullptr;
        }
        CSetZ(nullptr);
        CSetWidthZ(0);
        CSetVideoAdr(nullptr);
        CSetWidthHeight(0, 0);
        manager_.reset();
        CSetGradations(&saved_gradations_[0][0]);
        CSetTransparents(saved_a_, saved_b_);
    }

    // The generated sample landscape read into a new map, which becomes map 0 with the terrain
    // textures loaded; null, with a failure, when a step fails.
    static std::unique_ptr<MapGrid> LoadSampleMap() {
        const GENERATED_LANDSCAPE land = GenerateSampleLandscape();
        const std::vector<uint8_t> body = LandscapeBodyBytes(land);
        auto map = std::make_unique<MapGrid>(land.rows, land.cols, CurrentMapViewSetup());
        kl::ByteReader in(body.data(), body.size());
        if (!ReadLandscape(*map, in, LANDSCAPE_OPTIONS{})) {
            ADD_FAILURE() << "the sample landscape does not read";
            return nullptr;
        }
        LoadedMaps[0] = map.get();
        LoadedMapCount = 1;
        if (!LoadTerrainTextures()) {
            ADD_FAILURE() << "the terrain textures do not load";
            LoadedMaps[0] = nullptr;
            LoadedMapCount = 0;
            return nullptr;
        }
        return map;
    }

    // Sight of the viewing side on every half-cell within `radius` of a centre.
    static void Sight(MapGrid& map, int half_row, int half_column, int radius, bool add) {
        for (int r = -radius; r <= radius; ++r)
            for (int c = -radius; c <= radius; ++c)
                if (r * r + c * c <= radius * radius) {
                    if (add)
                        AddViewer(map, 0, half_row + r, half_column + c, false);
                    else
                        RemoveViewer(map, 0, half_row + r, half_column + c, false);
                }
    }

    GManualTickClock clock_;
    GTestPlatform platform_{nullptr, "GameKL", KL_PROGRAM_DIR "/", &clock_};
    std::unique_ptr<SpriteManager> manager_;
    GSurfaceKL landscape_, depth_;
    SHADE_TABLE saved_gradations_[kGradationRows][kGradationColumns] = {};
    SHADE_TABLE saved_a_ = nullptr, saved_b_ = nullptr;
    uint8_t saved_viewers_ = 0;
};

// 15-bit pixels (pitch in pixels) as an opaque RGB PNG file for a person to look at.
inline void WritePicture(const char* path, const uint16_t* pixels, int w, int h, int pitch) {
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

}  // namespace kl::test
