/*
 * Draws a field's text, split round the selection if there is one, then the caret over it, and
 * works out the smallest field size. Both functions ask the painter passed to them for font,
 * colours and padding, so painters can share them and keep their own look.
 */
#include "engine/theme/edit_painter.h"

#include "engine/gui/edit.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/text_draw.h"
#include "engine/theme/button_painter.h"

void PaintEditText(GEdit* edit, GWidgetPainter* painter) {
    GSurface* surface = GetPaintSurface();
    if (!surface || !edit || !painter) return;
    GComponent* component = edit;
    const int font = painter->GetFont(component);
    const int colour = painter->GetTextColor(component);
    const CMagicString& text = component->GetCaption();
    int x = -edit->GetTextScrollOffset();
    int first = -1;
    int last = -1;
    // A disabled field, or a range not wholly inside the text, is drawn as one plain piece; last
    // is the last selected character itself, so it must stay below the length.
    const bool selection = component->IsEnabled() && edit->GetSelectionRange(first, last) &&
                           first >= 0 && first <= last && last < text.Length();
    if (selection) {
        auto draw = [&](int from, int count, int text_colour, int background) {
            const CMagicString piece = text.Substring(from, count);
            DrawText(piece.c_str(), font, x, surface, 0, text_colour, background);
            int w = 0;
            int h = 0;
            if (CurrentFontList) CurrentFontList->MeasureText(font, piece.c_str(), w, h);
            // The next piece starts where this one's measured width ends; without a font list x
            // stays put.
            x += w;
        };
        // With "abcdef" and a selection from 2 to 3, the three counts are 2, 2 and 2.
        draw(0, first, colour, COLOR_DEFAULT);
        draw(first, last - first + 1, painter->GetSelectedTextColor(component), painter->GetSelectionColor(component));
        draw(last + 1, text.Length() - last - 1, colour, COLOR_DEFAULT);
    } else {
        DrawText(text.c_str(), font, x, surface, 0, colour, COLOR_DEFAULT);
    }
    if (edit->IsCaretShown()) {
        G_RECT content;
        component->GetContentRect(content);
        surface->DrawVLine(edit->GetCaretX(), 0, content.bottom - content.top, selection ? 0x0066CC : colour);
    }
}

void GetEditMinSize(GComponent* component, GWidgetPainter* painter, int& width, int& height) {
    width = 8;
    const BITMAP_FONT* font = CurrentFontList ? CurrentFontList->GetFont(painter->GetFont(component)) : nullptr;
    G_RECT padding;
    painter->GetPadding(padding);
    // A 12-pixel font with padding 2 and 2 gives 17, and 19 with a 1-pixel border.
    height = (font ? font->height : 0) + padding.top + padding.bottom + 1;
    if (component && (component->GetStyle() & STYLE_BORDER)) height += 2 * painter->GetBorderWidth(component);
}

int GThemeEditWindows::GetBorderColor(GComponent* component) { return GetStateBorderColor(component); }
