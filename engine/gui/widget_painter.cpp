#include "engine/gui/widget_painter.h"

#include "engine/gui/component.h"
#include "engine/gui/component_host.h"

GPainterSource* CurrentPainterSource = nullptr;

bool GWidgetPainter::IsInside(GComponent* component, int x, int y) {
    return component && component->GComponent::HitTest(x, y);
}

GWidgetPainter* GetWidgetPainter(const GComponent* component) {
    return component ? dynamic_cast<GWidgetPainter*>(component->GetPainter()) : nullptr;
}

GWidgetPainter* GetThemePainter(int kind) {
    if (!CurrentPainterSource || kind < 0 || kind >= PAINTER_KIND_COUNT) return nullptr;
    return CurrentPainterSource->GetPainter(kind);
}

GSurface* GetPaintSurface() {
    return CurrentComponentHost ? CurrentComponentHost->GetPaintSurface() : nullptr;
}
