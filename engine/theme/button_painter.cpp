/*
 * Picks a button's border colour from the component's state and paints its face and caption.
 * PaintButtonFace works on the current paint surface, with the client area starting at 0, 0: it
 * chooses the colours, fills the face, then draws the caption over it, centred or at the left.
 */
#include "engine/theme/button_painter.h"

#include "engine/gui/component.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/text_draw.h"

int GetStateBorderColor(GComponent* component) {
    // The first state that applies wins, so a focused button under the mouse keeps the focus
    // colour.
    if (!component->IsEnabled()) return 0xD9D9D9;
    if (component->IsPressed()) return 0xE59D56;
    if (component->HasFocus()) return 0xFF9933;
    if (component->IsHovered()) return 0xEAB47E;
    return 0xACACAC;
}

void PaintButtonFace(GComponent* component, bool left_aligned, GWidgetPainter* painter) {
    GSurface* surface = GetPaintSurface();
    if (!surface || !component || !painter) return;
    int face = 0xEEEEEE;
    int colour = painter->GetTextColor(component);
    int dx = 0;
    int dy = 0;
    if (!component->IsEnabled()) {
        face = 0xEFEFEF;
        colour = 0x838383;
    } else if (component->IsPressed()) {
        face = 0xFCE1C5;
        dx = 1;
        dy = 1;
    } else if (component->IsHovered()) {
        face = 0xFCF2E8;
    }
    G_RECT client;
    component->GetClientRect(client);
    const int cw = client.right - client.left;
    const int ch = client.bottom - client.top;
    if (cw > 0 && ch > 0) surface->FillRect(0, 0, cw, ch, face);

    const int font = painter->GetFont(component);
    const char* caption = component->GetCaption().c_str();
    if (!left_aligned) {
        int tw = 0;
        int th = 0;
        if (CurrentFontList) CurrentFontList->MeasureText(font, caption, tw, th);
        // With cw 100 and tw 40 the caption starts at 30, or at 31 when pressed; a caption wider
        // than the client gets a negative start.
        DrawText(caption, font, (cw - tw) / 2 + dx, surface, (ch - th) / 2 + dy, colour, COLOR_DEFAULT);
        return;
    }
    // The caption stays clear of the drop button at the right end.
    const CLIP_RECT saved = surface->GetClipRect();
    // The strip kept free is as wide as the client is high.
    if (surface->SetClipRect(saved.x, saved.y, saved.width - ch, saved.height)) {
        const BITMAP_FONT* f = CurrentFontList ? CurrentFontList->GetFont(font) : nullptr;
        const int font_height = f ? f->height : 0;
        DrawText(caption, font, 2 + dx, surface, (ch - font_height) / 2 + dy, colour, COLOR_DEFAULT);
    }
    // Restored even when the narrowing failed, so later drawing on this surface gets the saved
    // clip back.
    surface->SetClipRect(saved.x, saved.y, saved.width, saved.height);
}
