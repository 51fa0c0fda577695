// Building a list of 10,000 text items and painting a 300-pixel list scrolled to its end, with
// the Windows theme, against the reference of this run: a memcpy of a 1024 x 768 16-bit frame
// on warm buffers (bench_fixture.h).
// Targets: the build within 20 ms, the paint within 0.5 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_fixture.h"
#include "engine/gui/list_box.h"

namespace {

constexpr int kItems = 10000;

using kl::bench::BM_FrameMemcpy;
using Fixture = kl::bench::WidgetBench;

BENCHMARK(BM_FrameMemcpy);

std::vector<std::string> ItemTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < kItems; ++i) texts.push_back("List item " + std::to_string(i));
    return texts;
}

void Fill(GListBox& list, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        GItem* item = GListBox::CreateItem(COLOR_DEFAULT, -1, &list, text.c_str());
        GListBase::InsertItem(list.GetLastItem(), &list, item);
    }
}

void BM_BuildList(benchmark::State& state) {
    Fixture fixture;
    const std::vector<std::string> texts = ItemTexts();
    double seconds = 0;
    int64_t builds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            GListBox list;
            list.Create(nullptr, STYLE_VISIBLE | STYLE_BORDER, 0, 0, 200, 300, 1, nullptr);
            Fill(list, texts);
            benchmark::DoNotOptimize(list.GetTotalHeight());
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();  // the deletion is not part of the build
        }
        fixture.host.ClearRepaintList();
        state.ResumeTiming();
        ++builds;
    }
    const double build_seconds = seconds / builds;
    state.counters["build_ms"] = build_seconds * 1e3;
    state.counters["ratio_to_memcpy"] = build_seconds / kl::bench::FrameMemcpySeconds();
}
BENCHMARK(BM_BuildList)->Unit(benchmark::kMillisecond);

void BM_PaintListAtItsEnd(benchmark::State& state) {
    Fixture fixture;
    GListBox list;
    list.Create(nullptr, STYLE_VISIBLE | STYLE_BORDER, 10, 10, 200, 300, 1, nullptr);
    Fill(list, ItemTexts());
    list.UpdateLayout();
    list.SetVPosition(list.GetVMaximum());
    list.SetSelection(list.GetLastItem());
    list.MarkDirty();
    fixture.host.PaintDirtyComponents();
    const auto start = std::chrono::steady_clock::now();
    int64_t paints = 0;
    for (auto _ : state) {
        list.MarkDirty();
        fixture.host.PaintDirtyComponents();
        benchmark::ClobberMemory();
        ++paints;
    }
    const double paint_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / paints;
    state.counters["paint_ms"] = paint_seconds * 1e3;
    state.counters["ratio_to_memcpy"] = paint_seconds / kl::bench::FrameMemcpySeconds();
}
BENCHMARK(BM_PaintListAtItsEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
