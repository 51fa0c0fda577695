// The slope builder over 2,000 sloped cells of a 128 x 128 map (three slope sprites of 2 x 2,
// 2 x 3 and 3 x 2 cells, a quarter of them mirrored, seeded positions), reported beside the
// memcpy of a 1024 x 768 16-bit frame. Each run rebuilds from the slope-cell list, as a loaded
// game does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_fixture.h"
#include "data/sprite_binding.h"
#include "engine/sprite/gia_writer.h"
#include "engine/sprite/sprite_manager.h"
#include "map/map_grid.h"
#include "map/slope_system.h"
#include "map/texture_atlas.h"

namespace {

constexpr int kSide = 128;
constexpr int kSlopedCells = 2000;

// Builds a test picture pixel by pixel: where the shape function holds, the pixel gets palette 0,
// elsewhere -1, which leaves it open. Colour indices run from 1 to 250, so they stay inside the
// 255 colours the scene adds; pixel (31, 15) gets 1 + 200 % 250 = 201.
kl::CODE_IMAGE Image(int width, int height, bool (*on)(int, int, int, int)) {
    kl::CODE_IMAGE image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            image.palette.push_back(on(x, y, width, height) ? 0 : -1);
            image.index.push_back(static_cast<uint8_t>(1 + (x * 5 + y * 3) % 250));
        }
    return image;
}

// The 32 x 16 ground tile: rows 7 and 8 span all 32 pixels and each row away from them loses two
// at either end, so rows 0 and 15 keep only x 14 to 17.
bool InDiamond(int x, int y, int, int) {
    const int dy = y < 8 ? 7 - y : y - 8;
    return x >= 2 * dy && x <= 31 - 2 * dy;
}
// The uphill part of the rectangle is opaque, the far end open.
bool Slope(int x, int y, int w, int h) { return x * h + y * w < w * h * 3 / 2; }

// Owns all that a build needs: a sprite archive written to a temporary folder and loaded back, the
// atlas, and a map with its slope list filled.
class Scene {
public:
    Scene() {
        // The process id keeps the folders of simultaneous runs apart.
        folder_ = std::filesystem::temp_directory_path() / ("slopes_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        kl::GiaArchiveWriter writer;
        kl::GIA_SPRITE_HEADER ground;
        ground.name = "ground";
        ground.anchor_y = 8;
        writer.AddImage(ground, Image(32, 16, InDiamond));
        const int footprints[3][2] = {{2, 2}, {2, 3}, {3, 2}};
        for (int i = 0; i < 3; ++i) {
            kl::GIA_SPRITE_HEADER h;
            h.name = "slope" + std::to_string(i);
            h.footprint_rows = footprints[i][0];
            h.footprint_columns = footprints[i][1];
            h.anchor_y = 8 * h.footprint_rows;
            // A footprint of 2 x 3 cells gives n = 5, a picture of 80 x 40 pixels.
            const int n = h.footprint_rows + h.footprint_columns;
            writer.AddImage(h, Image(16 * n, 8 * n, Slope));
        }
        std::vector<uint16_t> colours(255);
        for (int i = 0; i < 255; ++i) colours[i] = static_cast<uint16_t>(0x2000 | i << 2 | 1);
        writer.AddPalette(colours);
        writer.WriteFile(folder_ / "slopes.gia");
        manager_ = std::make_unique<SpriteManager>();
        manager_->SetArchiveFolder(folder_.string());
        manager_->AllocateSpriteTables();
        manager_->LoadSpriteArchives();
        // The ground picture was added first, as 0, so the slope pictures are 1 to 3, the numbers
        // the slope words below use.
        SlopeFamilies[0] = {1, 3};
        PrepareSlopeTextures(*manager_, atlas_);

        map_ = std::make_unique<MapGrid>(kSide, kSide, MAP_VIEW_SETUP{});
        // The fixed seed repeats the same positions in every scene.
        std::mt19937 random(2000);
        std::vector<bool> taken(size_t(kSide) * kSide, false);
        int placed = 0;
        while (placed < kSlopedCells) {
            // Positions stop at 124, which leaves three more cells before the map's edge.
            const int r = static_cast<int>(random() % (kSide - 3)), c = static_cast<int>(random() % (kSide - 3));
            // A repeated position is drawn again without being counted, so the list ends with
            // exactly 2,000 distinct cells. Only the position itself is marked, so footprints may
            // overlap.
            if (taken[size_t(r) * kSide + c]) continue;
            taken[size_t(r) * kSide + c] = true;
            const auto word = static_cast<uint16_t>((1 + random() % 3) | (random() % 4 == 0 ? kSlopeMirrored : 0));
            map_->SlopeCells().push_back({uint16_t(r), uint16_t(c), word});
            ++placed;
        }
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) map_->Cell(r, c).ground = 0;
        for (const SLOPE_CELL& s : map_->SlopeCells()) map_->Cell(s.row, s.column).slope = s.slope;
    }
    ~Scene() {
        // The map goes before the sprite manager its slopes were built from; the global family
        // entry is then cleared for the next scene.
        map_.reset();
        manager_.reset();
        SlopeFamilies[0] = {};
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    void Build() { BuildSlopes(*map_, *manager_); }
    const MapGrid& Map() const { return *map_; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<SpriteManager> manager_;
    TextureAtlas atlas_{256, 2048};
    std::unique_ptr<MapGrid> map_;
};

void BM_BuildSlopes(benchmark::State& state) {
    Scene scene;
    scene.Build();  // warm up
    // Timed by hand as well, because the ratio needs the mean seconds of one build inside the
    // function.
    const auto start = std::chrono::steady_clock::now();
    int64_t builds = 0;
    for (auto _ : state) {
        scene.Build();
        benchmark::ClobberMemory();
        ++builds;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / builds;
    state.counters["build_ms"] = seconds * 1e3;
    state.counters["ratio_to_memcpy"] = seconds / kl::bench::FrameMemcpySeconds();
    state.counters["drawers"] = static_cast<double>(scene.Map().slope_drawers.Count());
}

}  // namespace

using kl::bench::BM_FrameMemcpy;
BENCHMARK(BM_FrameMemcpy);
BENCHMARK(BM_BuildSlopes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
