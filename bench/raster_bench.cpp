// The rasteriser against the reference of this run: a memcpy of a 1024 x 768 16-bit frame on
// warm buffers (bench_fixture.h).
// Targets: plain pixel runs within 2 x the reference per byte; palette sprites with the depth
// test at 250 megapixels a second or more; a whole screen of 32 x 16 landscape diamonds
// textured from an atlas (mode 16) within 8 x the reference. The plain forms are timed beside
// the fast ones.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/bench_fixture.h"
#include "engine/raster/pixel_codes.h"
#include "engine/raster/raster.h"
#include "engine/raster/texture_runs.h"

namespace {

using kl::bench::kFrameHeight;
using kl::bench::kFramePixels;
using kl::bench::kFrameWidth;
constexpr int kPitch = kFrameWidth * 2;
constexpr uint16_t kEmpty = 0x09CE;

using kl::bench::BM_FrameMemcpy;
BENCHMARK(BM_FrameMemcpy);

using SpriteDraw = int (*)(int, int);
using TextureDraw = int (*)(int, const void*, int, intptr_t);

// The frame and its depth buffer, selected as the target with the whole frame as the window.
struct Frame {
    Frame() : pixels(kFramePixels, 0x1234), depth(kFramePixels, 0) {
        CSetVideoAdr(pixels.data());
        CSetWidthHeight(kPitch, kFrameHeight);
        CSetWindow(0, 0, kFrameWidth, kFrameHeight);
        CSetZ(depth.data());
        CSetWidthZ(kPitch);
        CSetTexturingColor(kEmpty);
    }
    std::vector<uint16_t> pixels;
    std::vector<uint16_t> depth;
};

void PutI32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(uint32_t(v) >> (8 * i)));
}

// Runs of a width x height image whose opaque pixels are where opaque(x, y) says, coloured by
// colour(x, y) in the pixel form.
template <typename Opaque, typename Colour>
std::vector<uint8_t> EncodeRuns(int width, int height, bool shape, Opaque opaque, Colour colour) {
    std::vector<uint8_t> out;
    bool first = true;
    int previous_row = 0;
    int reference = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            if (!opaque(x, y)) {
                ++x;
                continue;
            }
            int n = 0;
            while (x + n < width && n < kl::kMaxRunLength && opaque(x + n, y)) ++n;
            out.push_back(static_cast<uint8_t>(n));
            PutI32(out,
                   first ? y * kPitch + x * 2 : (y - previous_row) * kPitch + (x - reference) * 2);
            if (!shape) {
                for (int i = 0; i < n; ++i) {
                    const uint16_t c = colour(x + i, y);
                    out.push_back(static_cast<uint8_t>(c));
                    out.push_back(static_cast<uint8_t>(c >> 8));
                }
            }
            reference = kl::ReferenceColumnAfter(x, n, shape);
            previous_row = y;
            first = false;
            x += n;
        }
    }
    out.push_back(0);
    return out;
}

SPRITE_GEOMETRY Geometry(int width, int height, const std::vector<uint8_t>& data, RUN_FORM form) {
    SPRITE_GEOMETRY g;
    g.width = width;
    g.height = height;
    g.pixels = data.data();
    g.data_size = static_cast<uint32_t>(data.size());
    g.form = form;
    g.run_pitch = kPitch;
    return g;
}

template <typename Draw>
void Report(benchmark::State& state, Draw draw) {
    draw();  // warm up
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
        ++frames;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
    state.counters["frame_us"] = seconds * 1e6;
    state.counters["ratio_to_memcpy"] = seconds / kl::bench::FrameMemcpySeconds();
}

// The frame covered by 8 x 8 opaque 128 x 96 sprites in pixel runs, drawn plain: a copy.
template <TextureDraw draw>
void BM_PixelRunCopy(benchmark::State& state) {
    Frame frame;
    const auto runs = EncodeRuns(
        128, 96, false, [](int, int) { return true; },
        [](int x, int y) { return static_cast<uint16_t>((x * 31 + y * 7) & 0x7FFF); });
    const SPRITE_GEOMETRY g = Geometry(128, 96, runs, kFormPixelRuns);
    Report(state, [&] {
        for (int j = 0; j < kFrameHeight / 96; ++j)
            for (int i = 0; i < kFrameWidth / 128; ++i) {
                IfOnWindow(0, &g, i * 128, j * 96, nullptr, 0);
                draw(56, nullptr, 0, 0);
            }
    });
    state.SetBytesProcessed(state.iterations() * int64_t(kFramePixels * 2));
}
BENCHMARK(BM_PixelRunCopy<&::AsmLandscapeTexture>)->Name("BM_PixelRunCopy");
BENCHMARK(BM_PixelRunCopy<&kl::raster_reference::AsmLandscapeTexture>)
    ->Name("BM_PixelRunCopy/reference");

// 600 round 48 x 48 palette sprites over the frame, drawn with the depth test against a depth
// buffer that hides about half of them.
template <SpriteDraw draw>
void BM_PaletteSpritesDepthTest(benchmark::State& state) {
    Frame frame;
    for (size_t i = 0; i < frame.depth.size(); ++i)
        frame.depth[i] = static_cast<uint16_t>((i * 2654435761u >> 20) % 20);
    std::vector<uint16_t> palette(256);
    for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint16_t>((i * 129) & 0x7FFF);
    uint16_t* palettes[1] = {palette.data()};
    const uint16_t sizes[1] = {256};
    CSetPalitra(palettes, sizes, 1);
    kl::CODE_IMAGE image;
    image.width = 48;
    image.height = 48;
    int opaque = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const bool inside = (x - 24) * (x - 24) + (y - 24) * (y - 24) < 24 * 24;
            image.palette.push_back(static_cast<int16_t>(inside ? 0 : -1));
            image.index.push_back(static_cast<uint8_t>(x * 5 + y));
            opaque += inside;
        }
    const auto codes = kl::EncodePixelCodes(image);
    SPRITE_GEOMETRY g;
    g.width = 48;
    g.height = 48;
    g.pixels = codes.data();
    g.data_size = static_cast<uint32_t>(codes.size());
    constexpr int kSprites = 600;
    std::vector<std::pair<int, int>> places;
    uint32_t seed = 12345;
    for (int i = 0; i < kSprites; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int x = int(seed >> 8) % (kFrameWidth - 48);
        seed = seed * 1664525u + 1013904223u;
        const int y = int(seed >> 8) % (kFrameHeight - 48);
        places.push_back({x, y});
    }
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        for (const auto& [x, y] : places) {
            IfOnWindow(0, &g, x, y, nullptr, 0);
            draw(0x20, 9);
        }
        benchmark::ClobberMemory();
        ++frames;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["Mpix_per_s"] = double(frames) * kSprites * opaque / seconds / 1e6;
}
BENCHMARK(BM_PaletteSpritesDepthTest<&::AsmSprite>)->Name("BM_PaletteSpritesDepthTest");
BENCHMARK(BM_PaletteSpritesDepthTest<&kl::raster_reference::AsmSprite>)
    ->Name("BM_PaletteSpritesDepthTest/reference");

// The ground of a whole screen: 32 x 16 diamonds in shape runs, every cell textured from its
// own place in a 256 x 256 atlas.
template <TextureDraw draw>
void BM_LandscapeScreen(benchmark::State& state) {
    Frame frame;
    const auto width_of_row = [](int y) { return y < 8 ? 2 * (y + 1) : 2 * (16 - y); };
    const auto runs = EncodeRuns(
        32, 16, true,
        [&](int x, int y) { return x >= 16 - width_of_row(y) && x < 16 + width_of_row(y); },
        [](int, int) { return uint16_t(0); });
    const SPRITE_GEOMETRY g = Geometry(32, 16, runs, kFormShapeRuns);
    std::vector<uint16_t> atlas(256 * 256);
    for (size_t i = 0; i < atlas.size(); ++i) {
        atlas[i] = static_cast<uint16_t>((i * 40503u >> 3) & 0x7FFF);
        if (atlas[i] == kEmpty) atlas[i] = 0;
    }
    Report(state, [&] {
        for (int j = -1; j <= kFrameHeight / 8; ++j)
            for (int i = -1; i <= kFrameWidth / 32; ++i) {
                const int cell = (i * 7 + j * 3) & 63;
                const uint16_t* texels = atlas.data() + (cell / 8) * 16 * 256 + (cell % 8) * 32;
                IfOnWindow(0, &g, i * 32 + (j & 1) * 16, j * 8, nullptr, 0);
                draw(16, texels, 256 * 2, 0);
            }
    });
}
BENCHMARK(BM_LandscapeScreen<&::AsmLandscapeTexture>)->Name("BM_LandscapeScreen");
BENCHMARK(BM_LandscapeScreen<&kl::raster_reference::AsmLandscapeTexture>)
    ->Name("BM_LandscapeScreen/reference");

}  // namespace

BENCHMARK_MAIN();
