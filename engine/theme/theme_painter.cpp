#include "engine/theme/theme_painter.h"

#include "engine/gui/component.h"
#include "engine/gui/item.h"
#include "engine/gui/list_base.h"
#include "engine/gui/scroller.h"
#include "engine/surface/text_draw.h"
#include "engine/theme/theme.h"

bool GThemePainter::PaintFrame(GComponent* component) {
    if (component->GetStyle() & STYLE_CAPTION) PaintCaption(component);
    if (component->GetStyle() & STYLE_BORDER) PaintBorder(component);
    return true;
}

void GThemePainter::GetFrameSize(GComponent* component, G_RECT& frame) { theme_->GetFrameSize(component, frame); }

void GThemePainter::FillRect(GComponent* component, const G_RECT& rect) { theme_->FillRect(component, rect); }

void GThemePainter::PaintBackground(GComponent* component) { theme_->FillBackground(component); }

void GThemePainter::PaintContent(GComponent* component) {
    GSurface* surface = GetPaintSurface();
    if (!surface) return;
    const int ox = surface->GetOriginX();
    const int oy = surface->GetOriginY();
    GScroller* scroller = dynamic_cast<GScroller*>(component);
    const int h = scroller ? scroller->GetHPosition() : 0;
    const int v = scroller ? scroller->GetVPosition() : 0;
    for (GItem* item = component->GetFirstVisibleItem(); item; item = component->GetNextVisibleItem()) {
        surface->SetOrigin(ox - h, oy + item->GetY() - v);
        component->DrawItem(item);
    }
    surface->SetOrigin(ox, oy);
}

void GThemePainter::DrawItem(GItem* item) {
    GSurface* surface = GetPaintSurface();
    GListBase* list = item ? item->GetOwner() : nullptr;
    if (!surface || !list) return;
    G_RECT text_rect;
    const bool has_text = GetItemTextRect(item, text_rect);
    int colour = item->GetColor();
    if (list->GetSelection() == item && item->IsEnabled()) {
        colour = GetSelectedTextColor(list);
        const int selection = GetSelectionColor(list);
        if (HighlightsFullRow()) {
            G_RECT content;
            list->GetContentRect(content);
            surface->FillRect(list->GetHPosition(), 0, content.right - content.left, item->GetHeight(), selection);
        } else if (has_text) {
            surface->FillRect(text_rect.left, text_rect.top, text_rect.right - text_rect.left,
                              text_rect.bottom - text_rect.top, selection);
        }
    }
    if (has_text) {
        if (!item->IsEnabled()) colour = GetDisabledTextColor(list);
        DrawText(item->GetText(), item->GetFont(), text_rect.left, surface, text_rect.top, colour, COLOR_DEFAULT);
    }
    G_RECT image_rect;
    if (GetItemImageRect(item, image_rect)) {
        if (IMAGE_HOTSPOT* image = item->GetImage()) {
            surface->Blit(image->surface, image_rect.left - image->hot_x, image_rect.top - image->hot_y, 0, 0, 0, 0, true);
        }
    }
}

void GThemePainter::PaintScrollBars(GComponent* component) { theme_->PaintScrollBars(component); }

int GThemePainter::GetScrollBarSize() { return theme_->GetScrollBarSize(); }

int GThemePainter::GetBorderWidth(GComponent* component) { return theme_->GetBorderWidth(component); }

int GThemePainter::GetBorderColor(GComponent* component) { return theme_->GetBorderColor(component); }

void GThemePainter::PaintBorder(GComponent* component) { theme_->PaintBorder(component); }

int GThemePainter::GetCaptionHeight(GComponent* component) { return theme_->GetCaptionHeight(component); }

void GThemePainter::PaintCaption(GComponent* component) { theme_->PaintCaption(component); }

int GThemePainter::GetBackgroundColor(GComponent* component) { return theme_->GetBackgroundColor(component); }

int GThemePainter::GetTextColor(GComponent* component) { return theme_->GetTextColor(component); }

int GThemePainter::GetSelectedTextColor(GComponent* component) { return theme_->GetSelectedTextColor(component); }

int GThemePainter::GetSelectionColor(GComponent* component) { return theme_->GetSelectionColor(component); }

int GThemePainter::GetFont(GComponent* component) { return theme_->GetFont(component); }

int GThemePainter::GetFrameFillColor(GComponent* component) { return theme_->GetFrameFillColor(component); }

int GThemePainter::GetCaptionTextColor(GComponent* component) { return theme_->GetCaptionTextColor(component); }

int GThemePainter::GetCaptionFont(GComponent* component) { return theme_->GetCaptionFont(component); }

int GThemePainter::GetDisabledTextColor(GComponent* component) { return theme_->GetDisabledTextColor(component); }
