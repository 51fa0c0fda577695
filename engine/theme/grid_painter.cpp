/*
 * Adds column captions to the inherited caption bar, which has to be painted first because its
 * fill would cover them. The columns are walked from the left, each right edge becoming the next
 * left edge, and a component without a table keeps the plain bar.
 */
#include "engine/theme/grid_painter.h"

#include "engine/gui/component.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/text_draw.h"
#include "engine/theme/theme.h"

void GThemeGridWindows::PaintCaption(GComponent* component) {
    GThemePainter::PaintCaption(component);
    GTableColumns* table = component ? component->GetTableColumns() : nullptr;
    GSurface* surface = GetPaintSurface();
    if (!table || !surface) return;
    const int font = GetFont(component);
    const int colour = GetTextColor(component);
    const int top = GetBorderWidth(component);
    const int bottom = GetCaptionHeight(component);
    int left = 0;
    const int count = table->GetColumnCount();
    for (int i = 0; i < count; ++i) {
        const int right = left + table->GetColumnWidth(i);
        const char* caption = table->GetColumnCaption(i);
        int tw = 0;
        int th = 0;
        if (CurrentFontList) CurrentFontList->MeasureText(font, caption, tw, th);
        // Half the spare width goes before the text: a 100-pixel column at 50 with a 40-pixel
        // caption starts it at 80.
        DrawText(caption, font, left + (right - left - tw) / 2, surface, top + (bottom - top - th) / 2, colour,
                 COLOR_DEFAULT);
        left = right;
    }
}
