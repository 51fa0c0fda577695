#include "engine/theme/theme_windows.h"

#include "engine/gui/component.h"
#include "engine/gui/scroller.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/text_draw.h"
#include "engine/theme/button_painter.h"
#include "engine/theme/combo_box_painter.h"
#include "engine/theme/dialog_painter.h"
#include "engine/theme/edit_painter.h"
#include "engine/theme/grid_painter.h"
#include "engine/theme/list_box_painter.h"
#include "engine/theme/menu_painter.h"
#include "engine/theme/picture_painter.h"
#include "engine/theme/static_painter.h"
#include "engine/theme/tree_painter.h"

namespace {

constexpr int kWhite = 0xFFFFFF;
constexpr int kTrack = 0xF0F0F0;

void Fill(GSurface* s, int x, int y, int w, int h, int colour) {
    if (w > 0 && h > 0) s->FillRect(x, y, w, h, colour);
}

// Lengths are signed on the surface; a line that would run backwards is not drawn.
void HLine(GSurface* s, int x, int y, int length, int colour) {
    if (length > 0) s->DrawHLine(x, y, length, colour);
}

void VLine(GSurface* s, int x, int y, int length, int colour) {
    if (length > 0) s->DrawVLine(x, y, length, colour);
}

int ArrowState(GScroller* scroller, int part) {
    if (!scroller->IsEnabled()) return ARROW_DISABLED;
    if (scroller->GetPressedPart() == part) return ARROW_PRESSED;
    if (scroller->GetHoveredPart() == part) return ARROW_HOT;
    return ARROW_NORMAL;
}

int ThumbColour(GScroller* scroller, int part) {
    if (scroller->GetPressedPart() == part) return 0x606060;
    if (scroller->GetHoveredPart() == part) return 0xA6A6A6;
    return 0xCDCDCD;
}

}  // namespace

GThemeWindows::GThemeWindows(GPlatform* platform, GDevice* device) : GTheme(platform, device) {
    MakeArrowSurfaces(false, false);
    MakeArrowSurfaces(true, false);
    MakeArrowSurfaces(false, true);
    MakeArrowSurfaces(true, true);
    SetPainter(PAINTER_BUTTON, new GThemeButtonWindows(this));
    SetPainter(PAINTER_STATIC, new GThemeStaticWindows(this));
    SetPainter(PAINTER_EDIT, new GThemeEditWindows(this));
    SetPainter(PAINTER_LIST_BOX, new GThemeListBoxWindows(this));
    SetPainter(PAINTER_COMBO_BOX, new GThemeComboBoxWindows(this, LoadImage("drop.tga")));
    SetPainter(PAINTER_MENU, new GThemeMenuWindows(this, LoadImage("has_children.tga")));
    SetPainter(PAINTER_TREE, new GThemeTreeWindows(this));
    SetPainter(PAINTER_PICTURE, new GThemePictureWindows(this));
    SetPainter(PAINTER_GRID, new GThemeGridWindows(this));
    SetPainter(PAINTER_DIALOG, new GThemeDialogWindows(this));
}

void GThemeWindows::MakeArrowSurfaces(bool far_end, bool vertical) {
    static const char* const kNames[4] = {"sb_left.tga", "sb_right.tga", "sb_top.tga", "sb_bottom.tga"};
    static const int kFaces[4] = {0xF0F0F0, 0xDADADA, 0x606060, 0xF5F5F5};
    const int arrow = (vertical ? 2 : 0) + (far_end ? 1 : 0);
    IMAGE_HOTSPOT* image = LoadImage(kNames[arrow]);
    const int s = GetScrollBarSize();
    for (int state = 0; state < 4; ++state) {
        GSurface* surface = NewSurface(s, s);
        arrows_[arrow][state] = surface;
        if (!surface) continue;
        surface->FillRect(0, 0, s, s, kFaces[state]);
        if (vertical) {
            surface->DrawVLine(0, 0, s, kWhite);
            surface->DrawVLine(s - 1, 0, s, kTrack);
        } else {
            surface->DrawHLine(0, 0, s, kWhite);
            surface->DrawHLine(0, s - 1, s, kTrack);
        }
        if (!image || !image->surface) continue;
        GSurface* picture = image->surface;
        if (state == ARROW_PRESSED || state == ARROW_DISABLED) {
            // The cached image itself is recoloured: normal and hot were made before.
            const float grey = state == ARROW_PRESSED ? 1.0f : 0.8f;
            for (int y = 0; y < picture->GetHeight(); ++y) {
                for (int x = 0; x < picture->GetWidth(); ++x) {
                    if (picture->IsOpaque(x, y)) picture->SetPixelRgb(x, y, RGB_FLOAT{grey, grey, grey});
                }
            }
        }
        surface->Blit(picture, 5 - image->hot_x, 6 - image->hot_y, 0, 0, 0, 0, true);
    }
}

void GThemeWindows::PaintScrollBars(GComponent* component) {
    GScroller* scroller = dynamic_cast<GScroller*>(component);
    GSurface* surface = GetPaintSurface();
    if (!scroller || !surface) return;
    const bool enabled = scroller->IsEnabled();
    G_RECT first;
    G_RECT second;
    G_RECT thumb;
    if (scroller->HasHBar()) {
        scroller->GetLeftArrowRect(first);
        scroller->GetRightArrowRect(second);
        scroller->GetHThumbRect(thumb);
        surface->Blit(arrows_[ARROW_LEFT][ArrowState(scroller, BAR_LEFT_ARROW)], first.left, first.top, 0, 0, 0, 0, false);
        surface->Blit(arrows_[ARROW_RIGHT][ArrowState(scroller, BAR_RIGHT_ARROW)], second.left, second.top, 0, 0, 0, 0, false);
        const int top = first.top;
        Fill(surface, first.right, top + 1, second.left - first.right, first.bottom - top - 1, kTrack);
        if (second.left > first.right) surface->DrawHLine(first.right, top, second.left - first.right, kWhite);
        if (enabled) {
            Fill(surface, thumb.left, thumb.top + 1, thumb.right - thumb.left, thumb.bottom - thumb.top - 1,
                 ThumbColour(scroller, BAR_H_THUMB));
        }
    }
    if (scroller->HasVBar()) {
        scroller->GetUpArrowRect(first);
        scroller->GetDownArrowRect(second);
        scroller->GetVThumbRect(thumb);
        surface->Blit(arrows_[ARROW_UP][ArrowState(scroller, BAR_UP_ARROW)], first.left, first.top, 0, 0, 0, 0, false);
        surface->Blit(arrows_[ARROW_DOWN][ArrowState(scroller, BAR_DOWN_ARROW)], second.left, second.top, 0, 0, 0, 0, false);
        const int left = first.left;
        Fill(surface, left + 1, first.bottom, first.right - left - 1, second.top - first.bottom, kTrack);
        if (second.top > first.bottom) surface->DrawVLine(left, first.bottom, second.top - first.bottom, kWhite);
        if (enabled) {
            Fill(surface, thumb.left + 1, thumb.top, thumb.right - thumb.left - 1, thumb.bottom - thumb.top,
                 ThumbColour(scroller, BAR_V_THUMB));
        }
    }
    if (scroller->HasHBar() && scroller->HasVBar()) {
        G_RECT corner;
        scroller->GetCornerRect(corner);
        Fill(surface, corner.left, corner.top, corner.right - corner.left, corner.bottom - corner.top, kTrack);
    }
}

int GThemeWindows::GetBorderColor(GComponent* component) {
    return component && !component->IsEnabled() ? 0xD9D9D9 : 0x000000;
}

int GThemeWindows::GetBackgroundColor(GComponent* component) {
    return component && !component->IsEnabled() ? 0xEFEFEF : 0xFFFFFF;
}

int GThemeWindows::GetTextColor(GComponent* component) {
    return component && !component->IsEnabled() ? 0x838383 : 0x000000;
}

void GThemeWindows::PaintBorder(GComponent* component) {
    GSurface* surface = GetPaintSurface();
    GWidgetPainter* painter = PainterOf(component);
    if (!surface || !painter) return;
    const int bw = painter->GetBorderWidth(component);
    if (bw < 1) return;
    const int w = component->GetWidth();
    const int h = component->GetHeight();
    const int border = painter->GetBorderColor(component);
    surface->DrawRect(0, 0, w, h, border);
    if (bw < 2) return;
    G_RECT f;
    GetFrameSize(component, f);
    const int fill = painter->GetFrameFillColor(component);
    const int e = h - f.bottom - f.top;
    VLine(surface, f.left - 1, f.top - 1, e + 2, border);
    Fill(surface, 1, f.top - 1, f.left - 2, e + 3, fill);
    VLine(surface, w - f.right, f.top - 1, e + 2, border);
    Fill(surface, w - f.right + 1, f.top - 1, f.right - 2, e + 2, fill);
    HLine(surface, f.left, h - f.bottom, w - f.right - f.left, border);
    Fill(surface, 1, h - f.bottom + 1, w - 2, f.bottom - 2, fill);
    if (!(component->GetStyle() & STYLE_CAPTION)) {
        HLine(surface, f.left + 1, f.top - 1, w - f.right - f.left - 1, border);
        Fill(surface, 1, 1, w - 2, f.top - 2, fill);
    }
}

void GThemeWindows::PaintCaption(GComponent* component) {
    GSurface* surface = GetPaintSurface();
    GWidgetPainter* painter = PainterOf(component);
    if (!surface || !painter) return;
    G_RECT f;
    GetFrameSize(component, f);
    const int w = component->GetWidth();
    const int fill = painter->GetFrameFillColor(component);
    if (component->GetStyle() & STYLE_BORDER) {
        HLine(surface, f.left, f.top - 1, w - f.left - f.right, painter->GetBorderColor(component));
        Fill(surface, 1, 1, w - 2, f.top - 2, fill);
    } else {
        Fill(surface, 0, 0, w, f.top, fill);
    }
    const int font = painter->GetCaptionFont(component);
    const char* caption = component->GetCaption().c_str();
    int tw = 0;
    int th = 0;
    if (CurrentFontList) CurrentFontList->MeasureText(font, caption, tw, th);
    DrawText(caption, font, (w - tw) / 2, surface, (f.top - th) / 2, painter->GetCaptionTextColor(component),
             COLOR_DEFAULT);
}
