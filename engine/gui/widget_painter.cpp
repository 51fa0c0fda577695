/*
 * Chooses which painter a widget works with and draws the few things the base painter handles
 * itself. GetThemePainter asks the current host's source and falls back to the one shared object
 * of GetDefaultPainter, so its callers get a painter even with no host, no source or a kind out of
 * range.
 */
#include "engine/gui/widget_painter.h"

#include <climits>

#include "engine/gui/component.h"
#include "engine/gui/component_host.h"
#include "engine/gui/dialog.h"
#include "engine/gui/static_text.h"
#include "engine/surface/text_draw.h"

namespace {

// Limits nothing, so that a component without painter keeps the size it is made with.
class GNoPainter final : public GWidgetPainter {
public:
    void GetMinSize(GComponent*, int& width, int& height) override {
        width = INT_MIN;
        height = INT_MIN;
    }
    void GetMaxSize(GComponent*, int& width, int& height) override {
        width = INT_MAX;
        height = INT_MAX;
    }
};

}  // namespace

bool GWidgetPainter::IsInside(GComponent* component, int x, int y) {
    // The qualified call runs GComponent's own test even when the component's class overrides
    // HitTest; a null component is never hit.
    return component && component->GComponent::HitTest(x, y);
}

void GWidgetPainter::PaintText(GStatic* text) {
    GSurface* surface = GetPaintSurface();
    for (int i = 0; i < text->GetRunCount(); ++i) {
        const TEXT_RUN& run = text->GetRun(i);
        // Run positions are content coordinates, so the scroll position is taken off: a run at y
        // 30 in a text scrolled by 20 is drawn at 10.
        DrawText(run.text.c_str(), run.font, run.x - text->GetHPosition(), surface, run.y - text->GetVPosition(),
                 run.colour, COLOR_DEFAULT);
    }
}

void GWidgetPainter::PaintDialogBackground(GDialog* dialog) { PaintBackground(dialog); }

GWidgetPainter* GetDefaultPainter() {
    static GNoPainter painter;
    return &painter;
}

GWidgetPainter* GetWidgetPainter(const GComponent* component) {
    return component ? component->GetPainter() : GetDefaultPainter();
}

GWidgetPainter* GetThemePainter(int kind) {
    GPainterSource* source = CurrentComponentHost ? CurrentComponentHost->GetPainterSource() : nullptr;
    GWidgetPainter* painter = nullptr;
    if (source && kind >= 0 && kind < PAINTER_KIND_COUNT) painter = source->GetPainter(kind);
    if (!painter) painter = GetDefaultPainter();
    return painter;
}

GSurface* GetPaintSurface() {
    return CurrentComponentHost ? CurrentComponentHost->GetPaintSurface() : nullptr;
}
