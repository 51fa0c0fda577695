// Trees and edit fields in the Windows theme, beside the reference of this run (a memcpy of a
// 1024 x 768 16-bit frame on warm buffers, bench_fixture.h).
// Targets: collapsing and expanding an item with 2,000 children within 5 ms together; a key
// press in a 200-character edit field within 50 microseconds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_fixture.h"
#include "engine/gui/edit.h"
#include "engine/gui/tree.h"

namespace {

using kl::bench::BM_FrameMemcpy;

// The host, the font and the theme, made once for every benchmark.
kl::bench::WidgetBench& Shared() {
    static kl::bench::WidgetBench bench;
    return bench;
}

BENCHMARK(BM_FrameMemcpy);

// A tree of three top-level items; the middle one holds 2,000 children, the last one 100 more
// behind it, so that the items behind the subtree move too.
struct BigTree {
    BigTree() {
        Shared();
        tree.Create(nullptr, STYLE_VISIBLE | STYLE_BORDER | STYLE_TREE_IMAGES | STYLE_TREE_ROOT, 0, 0, 300, 400,
                    1, nullptr);
        GTree::AddItem(-1, nullptr, &tree, "First", COLOR_DEFAULT, 0);
        big = GTree::AddItem(-1, nullptr, &tree, "Two thousand", COLOR_DEFAULT, 1);
        char text[32];
        for (int i = 0; i < 2000; ++i) {
            std::snprintf(text, sizeof text, "Item %04d", i);
            GTree::AddItem(-1, big, &tree, text, COLOR_DEFAULT, i);
        }
        GItemTree* last = GTree::AddItem(-1, nullptr, &tree, "Last", COLOR_DEFAULT, 2);
        for (int i = 0; i < 100; ++i) GTree::AddItem(-1, last, &tree, "Behind", COLOR_DEFAULT, i);
        GItemTree::Expand(last);
    }
    GTree tree;
    GItemTree* big = nullptr;
};

void BM_TreeCollapseExpand2000(benchmark::State& state) {
    BigTree t;
    GItemTree::Expand(t.big);
    for (auto _ : state) {
        GItemTree::Collapse(t.big);
        GItemTree::Expand(t.big);
        benchmark::DoNotOptimize(t.tree.GetTotalHeight());
    }
    Shared().host.ClearRepaintList();
}
BENCHMARK(BM_TreeCollapseExpand2000)->Unit(benchmark::kMillisecond);

void BM_TreeCollapse2000(benchmark::State& state) {
    BigTree t;
    for (auto _ : state) {
        state.PauseTiming();
        GItemTree::Expand(t.big);
        state.ResumeTiming();
        GItemTree::Collapse(t.big);
    }
    Shared().host.ClearRepaintList();
}
BENCHMARK(BM_TreeCollapse2000)->Unit(benchmark::kMillisecond);

void BM_TreeExpand2000(benchmark::State& state) {
    BigTree t;
    for (auto _ : state) {
        state.PauseTiming();
        GItemTree::Collapse(t.big);
        state.ResumeTiming();
        GItemTree::Expand(t.big);
    }
    Shared().host.ClearRepaintList();
}
BENCHMARK(BM_TreeExpand2000)->Unit(benchmark::kMillisecond);

// A focused 300-pixel field holding 200 characters, scrolled to its caret at the end.
struct LongEdit {
    LongEdit() {
        Shared();
        edit.Create(nullptr, STYLE_VISIBLE | STYLE_BORDER, 10, 10, 300, 24, 2, std::string(200, 'k').c_str());
        edit.HandleSetFocus();
        edit.HandleKeyDown(207, 0, 0);  // End: the caret at the end, the text scrolled
        Shared().host.PaintDirtyComponents();
    }
    GEdit edit;
};

// One character typed and taken back with Backspace: two key presses an iteration.
void BM_EditTypeAndBackspace200(benchmark::State& state) {
    LongEdit e;
    for (auto _ : state) {
        e.edit.HandleChar('x', 0, 0);
        e.edit.HandleKeyDown(14, 0, 0);
    }
    Shared().host.ClearRepaintList();
}
BENCHMARK(BM_EditTypeAndBackspace200)->Unit(benchmark::kMicrosecond);

// Shift+Left and Shift+Right in the middle of the text: the selection changes each time.
void BM_EditShiftArrows200(benchmark::State& state) {
    LongEdit e;
    for (int i = 0; i < 100; ++i) e.edit.HandleKeyDown(203, 0, 0);
    for (auto _ : state) {
        e.edit.HandleKeyDown(203, 0, 0x20);
        e.edit.HandleKeyDown(205, 0, 0x20);
    }
    Shared().host.ClearRepaintList();
}
BENCHMARK(BM_EditShiftArrows200)->Unit(benchmark::kMicrosecond);

// A key press with the repaint of the field that follows it on the next tick.
void BM_EditKeyAndRepaint200(benchmark::State& state) {
    LongEdit e;
    for (auto _ : state) {
        e.edit.HandleChar('x', 0, 0);
        Shared().host.PaintDirtyComponents();
        e.edit.HandleKeyDown(14, 0, 0);
        Shared().host.PaintDirtyComponents();
    }
}
BENCHMARK(BM_EditKeyAndRepaint200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
