// The cost of showing one 1024 x 768 frame, beside two floors measured in the same run: a memcpy
// of the 1.5 MB frame (bench_fixture.h) and a plain table conversion from 16 to 32 bits per
// pixel, the least a machine without a GPU must do. Target: the present path within 2x the
// conversion floor.
//
// By default the benchmark runs under SDL's dummy video driver, which has no screen: the window
// surface path converts into a buffer in memory and its update does nothing, and the renderer is
// SDL's software one drawing into that buffer. So the dummy figures are the conversion (and the
// software renderer's copy) only, without the upload to a display and the present. With
// --real_display (or SDL_VIDEODRIVER set by the caller) the driver is SDL's own choice, x11 under
// a running X server or Xvfb, and the figures include the upload and the present:
//   xvfb-run -s "-screen 0 1024x768x24" build-rel/bench/present_bench --real_display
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

#include "bench/bench_fixture.h"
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

using kl::bench::BM_FrameMemcpy;
BENCHMARK(BM_FrameMemcpy);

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

// The window surface's conversion of a picture shown smaller (an 800 x 600 desktop): every
// screen pixel averages the 1.28 x 1.28 picture pixels it covers. Target: within 8x the
// conversion floor (about 3 ms, a sixth of a frame at the game's rate).
void BM_ScaledConversion(benchmark::State& state) {
    const std::vector<uint16_t> source = MakeFrame();
    GFrameConverter converter;
    converter.SetFormat(16, 8, 0, 0);
    const FRAME_FIT fit = FitFrame(kWidth, kHeight, 800, 600);
    std::vector<uint32_t> target(800 * 600);
    for (auto _ : state) {
        converter.Convert(source.data(), kWidth * 2, kWidth, kHeight, target.data(), 800 * 4, fit);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScaledConversion);

// The game's frame sequence on a real device under the current video driver: the back surface
// presented as it is (conversion, upload, present).
// through_frame: the sequence before the back surface was shown as it is (a copy into the
// locked frame, then Present), kept beside it to show what the copy costs.
// unchanged: the same frame every time, which the presenter shows only once (an idle menu);
// otherwise one pixel changes per frame, so every frame is shown.
void PresentPath(benchmark::State& state, PresentPath path,
                 FrameTexture texture = FrameTexture::Automatic, bool through_frame = false,
                 bool unchanged = false) {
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
    uint16_t* corner = back->GetPixels() + kPixels - 1;
    for (auto _ : state) {
        back->SetDirty(true);
        if (!unchanged) *corner ^= 1;
        if (through_frame) {
            FRAME_LOCK lock;
            device->LockFrame(lock);
            back->CopyToBuffer(lock.pixels, lock.pitch);
            device->UnlockFrame();
            device->Present();
        } else {
            device->PresentSurface(back);
        }
        SDL_PumpEvents();
    }
    state.counters["allocs/frame"] =
        double(AllocationCount.load() - allocations_before) / double(state.iterations());
    const char* driver = SDL_GetCurrentVideoDriver();
    state.SetLabel(std::string(device->GetPresenter().GetActivePath() == PresentPath::Renderer
                                   ? "renderer"
                                   : "window surface") +
                   " (" + (driver ? driver : "?") + ")");
    device.reset();
    DestroyMainWindow();
}

void BM_PresentAutomatic(benchmark::State& state) { PresentPath(state, PresentPath::Automatic); }
BENCHMARK(BM_PresentAutomatic);

void BM_PresentAutomaticThroughFrame(benchmark::State& state) {
    PresentPath(state, PresentPath::Automatic, FrameTexture::Automatic, true);
}
BENCHMARK(BM_PresentAutomaticThroughFrame);

// An unchanged frame: the comparison with the frame shown last, no present.
void BM_PresentAutomaticUnchanged(benchmark::State& state) {
    PresentPath(state, PresentPath::Automatic, FrameTexture::Automatic, false, true);
}
BENCHMARK(BM_PresentAutomaticUnchanged);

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
    bool real_display = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--real_display") == 0)
            real_display = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // The dummy driver unless asked otherwise: see the top of this file for what it leaves out.
    if (!real_display) setenv("SDL_VIDEODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto floor = reporter.times.find("BM_TableConversionFloor");
    const auto copy = reporter.times.find("BM_FrameMemcpy");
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
