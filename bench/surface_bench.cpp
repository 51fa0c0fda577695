// Surface drawing against the reference of this run: a memcpy of a 1024 x 768 16-bit frame on
// warm buffers (bench_fixture.h).
// Targets: whole-screen opaque blit and FillRect within 1.5 x the reference, the alpha blit
// within 20 x; the other figures are reported beside it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_fixture.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface_kl.h"
#include "engine/surface/text_draw.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void FillPattern(GSurface& s) {
    uint16_t* p = s.GetPixels();
    for (int i = 0; i < s.GetWidth() * s.GetHeight(); ++i) p[i] = uint16_t(i * 2654435761u >> 17);
}

using kl::bench::BM_FrameMemcpy;
BENCHMARK(BM_FrameMemcpy);

// A whole-screen blit of a patterned source; prepare gives the source its marks or alpha.
template <typename Prepare>
void RunBlit(benchmark::State& state, int source_height, int source_y, bool keep_transparency,
             Prepare prepare) {
    GSurfaceKL source;
    GSurfaceKL target;
    source.Allocate(kWidth, source_height);
    target.Allocate(kWidth, kHeight);
    FillPattern(source);
    FillPattern(target);
    prepare(source);
    for (auto _ : state) {
        target.Blit(&source, 0, 0, 0, source_y, kWidth, kHeight, keep_transparency);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 2);
}

void BM_OpaqueBlitWholeScreen(benchmark::State& state) {
    RunBlit(state, kHeight, 0, false, [](GSurface&) {});
}
BENCHMARK(BM_OpaqueBlitWholeScreen);

// The same copy forced through the row path (a source one row taller, read from row 1).
void BM_OpaqueBlitRows(benchmark::State& state) {
    RunBlit(state, kHeight + 1, 1, false, [](GSurface&) {});
}
BENCHMARK(BM_OpaqueBlitRows);

void BM_FillRectWholeScreen(benchmark::State& state) {
    GSurfaceKL target;
    target.Allocate(kWidth, kHeight);
    int colour = 0;
    for (auto _ : state) {
        target.FillRect(0, 0, kWidth, kHeight, colour);
        colour ^= 0x102030;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_FillRectWholeScreen);

// Marks scattered at random: the worst case for a per-pixel test.
void BM_KeySkipBlitWholeScreen(benchmark::State& state) {
    RunBlit(state, kHeight, 0, true, [](GSurface& s) { s.MarkTransparent(0); });
}
BENCHMARK(BM_KeySkipBlitWholeScreen);

// Alpha 0.5 everywhere: every pixel blended.
void BM_AlphaBlitWholeScreen(benchmark::State& state) {
    RunBlit(state, kHeight, 0, true, [](GSurface& s) { s.FadeAlpha(-0.5f); });
}
BENCHMARK(BM_AlphaBlitWholeScreen);

// A 15-pixel font of 8-pixel glyphs with soft edges, registered once.
int BenchFont(GFontList& list) {
    FONT_PICTURE p;
    p.width = 224 * 8;
    p.height = 15;
    p.alpha.resize(size_t(p.width) * p.height);
    for (int x = 0; x < p.width; ++x)
        for (int y = 0; y < p.height; ++y)
            p.alpha[size_t(x) * p.height + y] = uint8_t(((x * 7 + y * 13) % 5) * 63);
    std::string d = "Font=bench\r\nHeight=15\r\nWeight=400\r\nItalic=0\r\nx,y,width\r\n";
    for (int i = 0; i < 224; ++i) {
        d += static_cast<char>(32 + i);
        d += "=" + std::to_string(i * 8) + ",0,8\r\n";
    }
    return list.RegisterFont(p, d);
}

void BM_DrawText1000Glyphs(benchmark::State& state) {
    GFontList list;
    CurrentFontList = &list;
    const int font = BenchFont(list);
    GSurfaceKL target;
    target.Allocate(kWidth, kHeight);
    std::string line(100, 'x');
    for (int i = 0; i < 100; ++i) line[i] = static_cast<char>('A' + i % 58);
    for (auto _ : state) {
        for (int row = 0; row < 10; ++row)
            DrawText(line.c_str(), font, 10, &target, 20 + row * 16, 0xFFFFFF);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
    CurrentFontList = nullptr;
}
BENCHMARK(BM_DrawText1000Glyphs)->Unit(benchmark::kMicrosecond);

void BM_MakeTextSurface40CharsRadius3(benchmark::State& state) {
    GFontList list;
    CurrentFontList = &list;
    const int font = BenchFont(list);
    const DISC_POINTS disc(3);
    GSurfaceKL target;
    const std::string text = "Player 1: the enemy is coming from north";  // 40 characters
    for (auto _ : state) {
        MakeTextSurface(text.c_str(), &target, font, 0xFFFF00, disc, 0x000000, false);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    CurrentFontList = nullptr;
}
BENCHMARK(BM_MakeTextSurface40CharsRadius3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
