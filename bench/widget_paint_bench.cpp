// A full paint of a 1024 x 768 dialog with 40 bordered child panels, 20 of them with a caption
// bar and its text, in the Windows theme, against the reference of this run: a memcpy of the
// 1.5 MB frame on warm buffers (bench_fixture.h).
// Target: the paint within 20 x the reference, and no allocation while painting.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_fixture.h"
#include "engine/gui/dialog.h"
#include "tests/harness/allocation_counter.h"

namespace {

using kl::bench::BM_FrameMemcpy;
using kl::bench::kFrameHeight;
using kl::bench::kFrameWidth;

BENCHMARK(BM_FrameMemcpy);

// The dialog and its panels are dialogs too: the theme's dialog painter draws the frame, the
// caption with its text and the background, as it does for every window of the game.
struct Dialog {
    Dialog() {
        root.Create(nullptr, STYLE_VISIBLE | STYLE_BORDER | STYLE_CAPTION, 0, 0, kFrameWidth,
                    kFrameHeight, 1);
        root.SetText("Dialog");
        for (int i = 0; i < 40; ++i) {
            auto* child = new GDialog;
            const bool caption = i % 2 == 0;
            const uint32_t style = STYLE_VISIBLE | STYLE_BORDER | (caption ? STYLE_CAPTION : 0);
            child->Create(&root, style, 10 + (i % 8) * 125, 10 + (i / 8) * 140, 115, 130, i + 2);
            if (caption) child->SetText(("Caption " + std::to_string(i)).c_str());
        }
        bench.host.ClearRepaintList();
    }

    void Paint() {
        root.MarkDirty();
        bench.host.PaintDirtyComponents();
    }

    kl::bench::WidgetBench bench;
    GDialog root;
};

void BM_DialogFullPaint(benchmark::State& state) {
    Dialog dialog;
    dialog.Paint();  // warm up: the repaint list at its size
    kl::allocation_counting = true;
    kl::allocation_count = 0;
    const auto start = std::chrono::steady_clock::now();
    int64_t paints = 0;
    for (auto _ : state) {
        dialog.Paint();
        benchmark::ClobberMemory();
        ++paints;
    }
    const double paint_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / paints;
    kl::allocation_counting = false;
    const double memcpy_seconds = kl::bench::FrameMemcpySeconds();
    state.counters["ratio_to_memcpy"] = paint_seconds / memcpy_seconds;
    state.counters["memcpy_us"] = memcpy_seconds * 1e6;
    state.counters["allocs_per_paint"] = double(kl::allocation_count) / double(paints);
}
BENCHMARK(BM_DialogFullPaint);

}  // namespace

BENCHMARK_MAIN();
