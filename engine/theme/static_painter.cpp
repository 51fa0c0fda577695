/*
 * Draws positioned text runs shifted by the scroll offsets, and takes the background colour from
 * the parent so that the text blends into what it lies on.
 */
#include "engine/theme/static_painter.h"

#include "engine/gui/static_text.h"
#include "engine/surface/text_draw.h"

void GThemeStaticWindows::PaintText(GStatic* text) {
    GSurface* surface = GetPaintSurface();
    if (!surface) return;
    const bool enabled = text->IsEnabled();
    for (int i = 0; i < text->GetRunCount(); ++i) {
        const TEXT_RUN& run = text->GetRun(i);
        DrawText(run.text.c_str(), run.font, run.x - text->GetHPosition(), surface,
                 run.y - text->GetVPosition(), enabled ? run.colour : 0x838383, COLOR_DEFAULT);
    }
}

int GThemeStaticWindows::GetBackgroundColor(GComponent* component) {
    GComponent* parent = component ? component->GetParent() : nullptr;
    if (!parent) return 0xFFFFFF;
    // The parent is passed to its own painter, so nested statics climb until another kind of
    // painter answers or no parent is left.
    return parent->GetPainter()->GetBackgroundColor(parent);
}
