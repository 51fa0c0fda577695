// A full paint of a 1024 x 768 dialog with 40 bordered children, 20 of them with a caption
// bar and its text, against the reference of this run: a memcpy of the 1.5 MB frame.
// Target: the paint within 20 x the reference, and no allocation while painting.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_fonts.h"
#include "engine/gui/component.h"
#include "engine/gui/component_host.h"
#include "engine/gui/theme_component.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface_kl.h"
#include "engine/surface/text_draw.h"
#include "tests/harness/allocation_counter.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kCaptionHeight = 30;

class BenchHost : public GComponentHost {
public:
    BenchHost() { surface.Allocate(kWidth, kHeight); }
    GSurface* GetPaintSurface() override { return &surface; }
    GComponent* GetModalParent() override { return nullptr; }
    GSurfaceKL surface;
};

// What a Windows-look painter does for a frame: caption bar with its text, border, a white
// background.
class BenchPainter : public GWidgetPainter {
public:
    explicit BenchPainter(int font) : font_(font) {}

    bool PaintFrame(GComponent* c) override {
        GSurface* s = CurrentComponentHost->GetPaintSurface();
        const int w = c->GetWidth();
        const int h = c->GetHeight();
        const int border = BorderWidth(c);
        if (c->GetStyle() & STYLE_CAPTION) {
            s->FillRect(0, 0, w, kCaptionHeight, 0x947955);
            DrawText(c->GetCaption().c_str(), font_, 8, s, 7, 0x000000, COLOR_DEFAULT);
        }
        if (c->GetStyle() & STYLE_BORDER) {
            s->FillRect(0, 0, border, h, 0x947955);
            s->FillRect(w - border, 0, border, h, 0x947955);
            s->FillRect(0, h - border, w, border, 0x947955);
            s->DrawRect(0, 0, w, h, 0x000000);
        }
        return true;
    }
    void GetFrameSize(GComponent* c, G_RECT& frame) override {
        const int border = BorderWidth(c);
        const int top = (c->GetStyle() & STYLE_CAPTION) ? kCaptionHeight : border;
        frame = G_RECT{border, top, border, border};
    }
    void GetPadding(G_RECT& padding) override { padding = G_RECT{2, 2, 2, 2}; }
    void FillRect(GComponent*, const G_RECT& r) override {
        CurrentComponentHost->GetPaintSurface()->FillRect(r.left, r.top, r.right - r.left,
                                                          r.bottom - r.top, 0xFFFFFF);
    }
    void PaintBackground(GComponent* c) override {
        G_RECT content;
        c->GetContentRect(content);
        CurrentComponentHost->GetPaintSurface()->FillRect(0, 0, content.right, content.bottom,
                                                          0xFFFFFF);
    }

private:
    static int BorderWidth(GComponent* c) {
        if (!(c->GetStyle() & STYLE_BORDER)) return 0;
        return (c->GetStyle() & STYLE_CAPTION) ? 5 : 1;
    }
    int font_;
};

struct Dialog {
    Dialog() : font(kl::bench::RegisterBenchFont(fonts)), painter(font) {
        CurrentFontList = &fonts;
        root.SetPainter(&painter);
        root.Create(nullptr, STYLE_VISIBLE | STYLE_BORDER | STYLE_CAPTION, 0, 0, kWidth, kHeight,
                    1);
        root.SetText("Dialog");
        for (int i = 0; i < 40; ++i) {
            auto* child = new GComponent;
            child->SetPainter(&painter);
            const bool caption = i % 2 == 0;
            const uint32_t style = STYLE_VISIBLE | STYLE_BORDER | (caption ? STYLE_CAPTION : 0);
            child->Create(&root, style, 10 + (i % 8) * 125, 10 + (i / 8) * 140, 115, 130, i + 2);
            if (caption) child->SetText(("Caption " + std::to_string(i)).c_str());
        }
        host.ClearRepaintList();
    }
    ~Dialog() { CurrentFontList = nullptr; }

    void Paint() {
        root.MarkDirty();
        host.PaintDirtyComponents();
    }

    BenchHost host;
    GFontList fonts;
    int font;
    BenchPainter painter;
    GComponent root;
};

double MemcpySeconds(int repeats) {
    std::vector<uint16_t> from(kWidth * kHeight, 0x1234);
    std::vector<uint16_t> to(kWidth * kHeight);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
        std::memcpy(to.data(), from.data(), from.size() * 2);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
           repeats;
}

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
    const double memcpy_seconds = MemcpySeconds(200);
    state.counters["ratio_to_memcpy"] = paint_seconds / memcpy_seconds;
    state.counters["memcpy_us"] = memcpy_seconds * 1e6;
    state.counters["allocs_per_paint"] = double(kl::allocation_count) / double(paints);
}
BENCHMARK(BM_DialogFullPaint);

}  // namespace

BENCHMARK_MAIN();
