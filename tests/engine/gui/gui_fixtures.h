#pragma once
// Small fixtures of the toolkit tests: a host that paints into a surface of its own and exposes
// its routing pointers, and a painter with a configurable frame and padding that paints each
// area in its own colour.
#include <string>
#include <vector>

#include "engine/gui/component.h"
#include "engine/gui/component_host.h"
#include "engine/gui/theme_component.h"
#include "engine/surface/surface16.h"
#include "tests/harness/probe.h"

class TestHost : public GComponentHost {
public:
    explicit TestHost(int width = 64, int height = 48) { surface.Allocate(width, height); }

    GSurface* GetPaintSurface() override { return &surface; }
    GComponent* GetModalParent() override { return modal_parent; }

    void SetCapture(GComponent* c, int part) {
        capture_ = c;
        capture_part_ = part;
    }
    void SetHover(GComponent* c, int part) {
        hover_ = c;
        hover_part_ = part;
    }
    void SetPressed(GComponent* c, int part) {
        pressed_ = c;
        pressed_part_ = part;
    }
    void SetKeyReceiver(GComponent* c) { key_receiver_ = c; }

    // 0xRRGGBB of a pixel, as the surface stores it.
    int ColourAt(int x, int y) {
        return PixelToColour(surface.GetPixels()[y * surface.GetWidth() + x]);
    }

    GSurface16 surface;
    GComponent* modal_parent = nullptr;
};

// Colours chosen so that 5-bit rounding keeps them exact.
constexpr int kFrameColour = 0xFF0000;
constexpr int kMarginColour = 0x00FF00;
constexpr int kBackgroundColour = 0x0000FF;

class TestPainter : public GWidgetPainter {
public:
    TestPainter(int border = 0, int caption = 0, int padding = 0)
        : border(border), caption(caption), padding(padding) {}

    bool PaintFrame(GComponent* component) override {
        Surface()->FillRect(0, 0, component->GetWidth(), component->GetHeight(), kFrameColour);
        return frame_answer;
    }
    void GetFrameSize(GComponent*, G_RECT& frame) override {
        frame = G_RECT{border, caption ? caption : border, border, border};
    }
    void GetPadding(G_RECT& rect) override { rect = G_RECT{padding, padding, padding, padding}; }
    void FillRect(GComponent*, const G_RECT& rect) override {
        margins.push_back(rect);
        Surface()->FillRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                            kMarginColour);
    }
    void PaintBackground(GComponent* component) override {
        G_RECT content;
        component->GetContentRect(content);
        Surface()->FillRect(0, 0, content.right, content.bottom, background);
    }

    static GSurface* Surface() { return CurrentComponentHost->GetPaintSurface(); }

    int border;
    int caption;
    int padding;
    int background = kBackgroundColour;
    bool frame_answer = true;
    std::vector<G_RECT> margins;
};
