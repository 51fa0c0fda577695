#include "engine/gui/widget_painter.h"

#include <climits>

#include "engine/gui/component.h"
#include "engine/gui/component_host.h"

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
    return component && component->GComponent::HitTest(x, y);
}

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
