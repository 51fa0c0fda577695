#pragma once
// What the benchmarks share: the 1024 x 768 frame, the host the widgets paint into, a font with
// soft edges, the Windows theme drawing with it, and the reference every ratio is taken against:
// a memcpy of the 1.5 MB frame between two buffers that stay allocated and warm, so that no page
// fault is timed in the floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gui/component_host.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface_kl.h"
#include "engine/theme/theme_windows.h"

namespace kl::bench {

// The generated program folder: $KL_PROGRAM_DIR, else the one beside the benchmark's build folder.
inline std::filesystem::path SampleProgramFolder() {
    if (const char* dir = std::getenv("KL_PROGRAM_DIR")) return dir;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "GameKL";
}

constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;
constexpr size_t kFramePixels = size_t(kFrameWidth) * kFrameHeight;

// 224 glyphs 8 x 16 with soft edges, so that text is blended as real fonts are.
inline int RegisterBenchFont(GFontList& fonts) {
    FONT_PICTURE picture;
    picture.width = 8;
    picture.height = 16;
    picture.alpha.resize(8 * 16);
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 16; ++y) {
            const bool edge = x == 0 || x == 7 || y < 3 || y > 12;
            picture.alpha[size_t(x) * 16 + y] = edge ? 0 : (x + y) % 3 == 0 ? 128 : 255;
        }
    }
    std::string description = "Font=bench\r\nHeight=16\r\nWeight=400\r\nItalic=0\r\nx,y,width\r\n";
    for (int i = 0; i < kFontGlyphCount; ++i) description += "x=0,0,8\r\n";
    return fonts.RegisterFont(picture, description);
}

// Paints into one frame-sized surface of its own.
class BenchHost : public GComponentHost {
public:
    BenchHost() { surface.Allocate(kFrameWidth, kFrameHeight); }
    GSurface* GetPaintSurface() override { return &surface; }
    GComponent* GetModalParent() override { return nullptr; }
    GSurfaceKL surface;
};

// The Windows theme with the bench font for text and captions (no platform, no device: the
// images it would load are missing and the painters use their fallbacks).
class BenchTheme : public GThemeWindows {
public:
    explicit BenchTheme(int font) : GThemeWindows(nullptr, nullptr) {
        text_font_ = font;
        caption_font_ = font;
    }
};

// Host, font and theme for the widget benchmarks; the font list is current while it lives.
struct WidgetBench {
    WidgetBench() : font(RegisterBenchFont(fonts)), theme(font) {
        CurrentFontList = &fonts;
        host.SetPainterSource(&theme);
    }
    ~WidgetBench() { CurrentFontList = nullptr; }
    WidgetBench(const WidgetBench&) = delete;
    WidgetBench& operator=(const WidgetBench&) = delete;

    BenchHost host;
    GFontList fonts;
    int font;
    BenchTheme theme;
};

// The two buffers of the reference copy, made and faulted in once for the whole program.
struct FrameCopy {
    FrameCopy() : from(kFramePixels, 0x1234), to(kFramePixels, 0) {
        for (int i = 0; i < 20; ++i) Once();
    }
    void Once() {
        std::memcpy(to.data(), from.data(), kFramePixels * 2);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    std::vector<uint16_t> from;
    std::vector<uint16_t> to;
};

inline FrameCopy& SharedFrameCopy() {
    static FrameCopy copy;
    return copy;
}

// The reference as a benchmark of its own, reported beside the others.
inline void BM_FrameMemcpy(benchmark::State& state) {
    FrameCopy& copy = SharedFrameCopy();
    for (auto _ : state) copy.Once();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFramePixels * 2));
}

// The same reference timed inside another benchmark, for its ratio counter: the median of nine
// batches of 50 copies on the warm buffers.
inline double FrameMemcpySeconds() {
    FrameCopy& copy = SharedFrameCopy();
    std::vector<double> batches;
    for (int batch = 0; batch < 9; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 50; ++i) copy.Once();
        batches.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 50);
    }
    std::nth_element(batches.begin(), batches.begin() + 4, batches.end());
    return batches[4];
}

// A frame's time for the ratio counters: the median over batches of ten frames, as the reference
// takes the median of its batches, so that a busy host's pauses weigh on neither. The mean and
// the fastest batch (the least disturbed by other work on a shared host) are reported beside it.
template <typename Step>
void ReportFrameBatches(benchmark::State& state, Step step) {
    using Clock = std::chrono::steady_clock;
    constexpr int kBatch = 10;
    step();  // warm up
    std::vector<double> batches;
    double total = 0;
    int64_t frames = 0;
    Clock::time_point batch_start = Clock::now();
    int in_batch = 0;
    for (auto _ : state) {
        step();
        benchmark::ClobberMemory();
        ++frames;
        if (++in_batch == kBatch) {
            const Clock::time_point now = Clock::now();
            const double seconds = std::chrono::duration<double>(now - batch_start).count();
            batches.push_back(seconds / kBatch);
            total += seconds;
            batch_start = now;
            in_batch = 0;
        }
    }
    if (in_batch > 0) total += std::chrono::duration<double>(Clock::now() - batch_start).count();
    const double mean = frames > 0 ? total / double(frames) : 0.0;
    double median = mean;
    if (!batches.empty()) {
        std::nth_element(batches.begin(), batches.begin() + batches.size() / 2, batches.end());
        median = batches[batches.size() / 2];
    }
    const double reference = FrameMemcpySeconds();
    const double best = batches.empty() ? mean : *std::min_element(batches.begin(), batches.end());
    state.counters["best_frame_us"] = best * 1e6;
    state.counters["best_ratio_to_memcpy"] = best / reference;
    state.counters["frame_us"] = median * 1e6;
    state.counters["ratio_to_memcpy"] = median / reference;
    state.counters["mean_ratio_to_memcpy"] = mean / reference;
}

}  // namespace kl::bench
