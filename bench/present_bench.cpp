// The cost of showing one 1024 x 768 frame, beside two floors measured in the same run: a memcpy
// of the 1.5 MB frame and a plain table conversion from 16 to 32 bits per pixel, the least a
// machine without a GPU must do. Target: the present path within 2x the conversion floor.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/device/device_karvonia_dx9.h"
#include "engine/platform/main_window.h"

// Every allocation through operator new, so that the present loop can show it makes none. The
// standard operator delete frees with free, so only new is replaced (kept out of line, or the
// compiler pairs the inlined malloc with delete and warns).
std::atomic<long> AllocationCount{0};

[[gnu::noinline]] void* operator new(size_t size) {
    AllocationCount.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size ? size : 1);
    if (!p) std::abort();
    return p;
}

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr size_t kPixels = size_t(kWidth) * kHeight;

std::vector<uint16_t> MakeFrame() {
    std::vector<uint16_t> frame(kPixels);
    uint32_t state = 12345;
    for (uint16_t& p : frame) {
        state = state * 1664525u + 1013904223u;
        p = uint16_t(state >> 16);
    }
    return frame;
}

void BM_MemcpyFloor(benchmark::State& state) {
    const std::vector<uint16_t> source = MakeFrame();
    std::vector<uint16_t> target(kPixels);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kPixels * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels * 2));
}
BENCHMARK(BM_MemcpyFloor);

void BM_TableConversionFloor(benchmark::State& state) {
    const std::vector<uint16_t> source = MakeFrame();
    std::vector<uint32_t> table(65536);
    for (uint32_t i = 0; i < 65536; ++i)
        table[i] = ExpandFiveBits(i >> 10 & 31) << 16 | ExpandFiveBits(i >> 5 & 31) << 8 |
                   ExpandFiveBits(i & 31);
    std::vector<uint32_t> target(kPixels);
    for (auto _ : state) {
        for (size_t i = 0; i < kPixels; ++i) target[i] = table[source[i]];
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TableConversionFloor);

// The game's frame sequence on a real device under the current video driver: copy of the back
// surface into the locked frame, then Present (conversion, upload, present).
void PresentPath(benchmark::State& state, PresentPath path,
                 FrameTexture texture = FrameTexture::Automatic) {
    PRESENT_OPTIONS options;
    options.path = path;
    options.texture = texture;
    auto device = std::make_unique<GDeviceKarvoniaDX9>(nullptr, options);
    if (!device->Init()) {
        state.SkipWithError("no presentation");
        return;
    }
    device->SetScreenSwitching(false);
    device->SetMode({kWidth, kHeight, 32});
    GSurface* back = device->NewSurface();
    back->Allocate(kWidth, kHeight);
    const std::vector<uint16_t> frame = MakeFrame();
    std::memcpy(back->GetPixels(), frame.data(), kPixels * 2);
    const long allocations_before = AllocationCount.load();
    for (auto _ : state) {
        FRAME_LOCK lock;
        device->LockFrame(lock);
        back->SetDirty(true);
        back->CopyToBuffer(lock.pixels, lock.pitch);
        device->UnlockFrame();
        device->Present();
        SDL_PumpEvents();
    }
    state.counters["allocs/frame"] =
        double(AllocationCount.load() - allocations_before) / double(state.iterations());
    state.SetLabel(device->GetPresenter().GetActivePath() == PresentPath::Renderer
                       ? "renderer"
                       : "window surface");
    device.reset();
    DestroyMainWindow();
}

void BM_PresentAutomatic(benchmark::State& state) { PresentPath(state, PresentPath::Automatic); }
BENCHMARK(BM_PresentAutomatic);

void BM_PresentRenderer(benchmark::State& state) { PresentPath(state, PresentPath::Renderer); }
BENCHMARK(BM_PresentRenderer);

// The 16-bit texture as it is, converted by SDL: what the renderer path costs without our table.
void BM_PresentRendererRgb555(benchmark::State& state) {
    PresentPath(state, PresentPath::Renderer, FrameTexture::Rgb555);
}
BENCHMARK(BM_PresentRendererRgb555);

// Remembers each benchmark's time per iteration (the median when repeated) so that the ratios
// can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0 &&
                (run.run_type == Run::RT_Iteration
                     ? times.find(run.run_name.function_name) == times.end()
                     : run.aggregate_name == "median"))
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto floor = reporter.times.find("BM_TableConversionFloor");
    const auto copy = reporter.times.find("BM_MemcpyFloor");
    if (floor != reporter.times.end() && floor->second > 0) {
        for (const auto& [name, time] : reporter.times)
            std::printf("%-28s %8.3f ms  %5.2fx conversion floor%s\n", name.c_str(),
                        time / 1e6, time / floor->second,
                        copy != reporter.times.end() && copy->second > 0
                            ? (", " + std::to_string(time / copy->second) + "x memcpy").c_str()
                            : "");
    }
    benchmark::Shutdown();
    return 0;
}
