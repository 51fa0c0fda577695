/*
 * Paints the parts that widgets have in common, namely frame, background, list rows and scroll
 * bars, from the values of the theme's look. The painting steps ask the size, colour and rectangle
 * methods for what they need, so a derived painter can change the result by overriding those and
 * leaving the steps alone. Coordinates are relative to the surface origin, which must stand at the
 * component's outer corner for the frame and at its content corner for the background; PaintItems
 * moves it for each row.
 */
#include "engine/theme/theme_painter.h"

#include "engine/gui/component.h"
#include "engine/gui/item.h"
#include "engine/gui/list_base.h"
#include "engine/gui/scroller.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/text_draw.h"
#include "engine/theme/theme.h"

namespace {

constexpr int kWhite = 0xFFFFFF;
constexpr int kTrack = 0xF0F0F0;

// Empty and negative sizes are dropped here, so callers can subtract borders without checking the
// result.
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
    // The order decides: disabled beats pressed and pressed beats hovered, so a held arrow under
    // the mouse does not show the hot picture.
    if (!scroller->IsEnabled()) return ARROW_DISABLED;
    if (scroller->GetPressedPart() == part) return ARROW_PRESSED;
    if (scroller->GetHoveredPart() == part) return ARROW_HOT;
    return ARROW_NORMAL;
}

// There is no disabled colour because PaintBar leaves the thumb out of a disabled bar.
int ThumbColour(GScroller* scroller, int part) {
    if (scroller->GetPressedPart() == part) return 0x606060;
    if (scroller->GetHoveredPart() == part) return 0xA6A6A6;
    return 0xCDCDCD;
}

// A scroll bar in its own terms: along it (x for the horizontal bar) and across it.
struct BAR_AXIS {
    // When true, along means y and across means x; Fill and Line swap them back just before
    // drawing, so PaintBar needs one set of sums for both bars.
    bool vertical;

    int Start(const G_RECT& r) const { return vertical ? r.top : r.left; }
    int End(const G_RECT& r) const { return vertical ? r.bottom : r.right; }
    int CrossStart(const G_RECT& r) const { return vertical ? r.left : r.top; }
    int CrossEnd(const G_RECT& r) const { return vertical ? r.right : r.bottom; }
    void Fill(GSurface* s, int along, int across, int along_length, int across_length, int colour) const {
        if (vertical) {
            ::Fill(s, across, along, across_length, along_length, colour);
        } else {
            ::Fill(s, along, across, along_length, across_length, colour);
        }
    }
    void Line(GSurface* s, int along, int across, int length, int colour) const {
        if (vertical) {
            VLine(s, across, along, length, colour);
        } else {
            HLine(s, along, across, length, colour);
        }
    }
};

}  // namespace

const THEME_LOOK& GThemePainter::Look() const { return theme_->GetLook(); }

// The two parts share the frame: with a caption, PaintCaption fills the top band and PaintBorder
// adds only the outline there.
bool GThemePainter::PaintFrame(GComponent* component) {
    if (component->GetStyle() & STYLE_CAPTION) PaintCaption(component);
    if (component->GetStyle() & STYLE_BORDER) PaintBorder(component);
    return true;
}

void GThemePainter::GetFrameSize(GComponent* component, G_RECT& frame) {
    const int border = GetBorderWidth(component);
    frame = G_RECT{border, border, border, border};
    // The caption height replaces the top border instead of adding to it: border 5 and caption 20
    // give a frame of 5, 20, 5, 5.
    if (component && (component->GetStyle() & STYLE_CAPTION)) frame.top = GetCaptionHeight(component);
}

void GThemePainter::FillRect(GComponent* component, const G_RECT& rect) {
    GSurface* surface = GetPaintSurface();
    if (!surface) return;
    surface->FillRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, GetBackgroundColor(component));
}

void GThemePainter::PaintBackground(GComponent* component) {
    if (!component) return;
    G_RECT content;
    component->GetContentRect(content);
    // The rectangle is moved to 0, 0 because the origin already stands at the content corner.
    FillRect(component, G_RECT{0, 0, content.right - content.left, content.bottom - content.top});
}

void GThemePainter::PaintItems(GListBase* list) {
    GSurface* surface = GetPaintSurface();
    if (!surface) return;
    // Each row's origin is computed from these saved values, so the shifts do not add up, and the
    // origin is put back at the end for whatever is painted next.
    const int ox = surface->GetOriginX();
    const int oy = surface->GetOriginY();
    const int h = list->GetHPosition();
    const int v = list->GetVPosition();
    for (GItem* item = list->GetFirstVisibleItem(); item; item = list->GetNextVisibleItem()) {
        // With an origin of 10, an item at 60 and a scroll of 40, the row starts at 30.
        surface->SetOrigin(ox - h, oy + item->GetY() - v);
        list->DrawItem(item);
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
    // A disabled item is not highlighted even when selected, and its text takes the disabled
    // colour further down.
    if (list->GetSelection() == item && item->IsEnabled()) {
        colour = GetSelectedTextColor(list);
        const int selection = GetSelectionColor(list);
        if (HighlightsFullRow()) {
            G_RECT content;
            list->GetContentRect(content);
            // PaintItems has shifted the origin left by the horizontal scroll; starting at that
            // same distance cancels the shift, so the bar covers the visible width however far the
            // list is scrolled.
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

void GThemePainter::PaintScrollBars(GScroller* scroller) {
    GSurface* surface = GetPaintSurface();
    if (!surface) return;
    if (scroller->HasHBar()) PaintBar(surface, scroller, false);
    if (scroller->HasVBar()) PaintBar(surface, scroller, true);
    if (scroller->HasHBar() && scroller->HasVBar()) {
        G_RECT corner;
        scroller->GetCornerRect(corner);
        Fill(surface, corner.left, corner.top, corner.right - corner.left, corner.bottom - corner.top, kTrack);
    }
}

void GThemePainter::PaintBar(GSurface* surface, GScroller* scroller, bool vertical) {
    const BAR_AXIS bar{vertical};
    G_RECT first;
    G_RECT second;
    G_RECT thumb;
    scroller->GetBarRects(vertical, first, second, thumb);
    // Adding 1 turns ARROW_LEFT into ARROW_RIGHT and ARROW_UP into ARROW_DOWN, so reordering
    // ARROW_KIND would show the wrong pictures.
    const int near_arrow = vertical ? ARROW_UP : ARROW_LEFT;
    const int near_part = vertical ? BAR_UP_ARROW : BAR_LEFT_ARROW;
    // The far arrow and the thumb follow the near arrow in both kinds and part numbers.
    surface->Blit(theme_->GetArrowSurface(near_arrow, ArrowState(scroller, near_part)), first.left, first.top, 0, 0,
                  0, 0, false);
    surface->Blit(theme_->GetArrowSurface(near_arrow + 1, ArrowState(scroller, near_part + 1)), second.left,
                  second.top, 0, 0, 0, 0, false);
    // The track between the arrows with a white edge line, then the thumb over it.
    const int edge = bar.CrossStart(first);
    // In a vertical bar 200 long, arrows at 0 to 18 and 182 to 200 leave a track of 164.
    const int track = bar.Start(second) - bar.End(first);
    bar.Fill(surface, bar.End(first), edge + 1, track, bar.CrossEnd(first) - edge - 1, kTrack);
    bar.Line(surface, bar.End(first), edge, track, kWhite);
    if (scroller->IsEnabled()) {
        bar.Fill(surface, bar.Start(thumb), bar.CrossStart(thumb) + 1, bar.End(thumb) - bar.Start(thumb),
                 bar.CrossEnd(thumb) - bar.CrossStart(thumb) - 1, ThumbColour(scroller, near_part + 2));
    }
}

void GThemePainter::PaintBorder(GComponent* component) {
    GSurface* surface = GetPaintSurface();
    if (!surface || !component) return;
    const int bw = GetBorderWidth(component);
    if (bw < 1) return;
    const int w = component->GetWidth();
    const int h = component->GetHeight();
    const int border = GetBorderColor(component);
    surface->DrawRect(0, 0, w, h, border);
    // The outline alone makes a one-pixel border; an inner line needs a second pixel.
    if (bw < 2) return;
    G_RECT f;
    GetFrameSize(component, f);
    const int fill = GetFrameFillColor(component);
    // The inner height: a component 100 high with a frame of 5, 20, 5, 5 gives 75. The left inner
    // line then stands at column 4 and runs 77 rows from 19 to 95, the row of the bottom inner
    // line, and the fill beside it takes columns 1 to 3, inside the outline at 0.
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

void GThemePainter::PaintCaption(GComponent* component) {
    GSurface* surface = GetPaintSurface();
    if (!surface || !component) return;
    G_RECT f;
    GetFrameSize(component, f);
    const int w = component->GetWidth();
    const int fill = GetFrameFillColor(component);
    // With a border the fill stays inside the outline and above the bar's lower line: a height of
    // 20 fills rows 1 to 18 and puts the line at 19. Without one the whole bar is filled from 0.
    if (component->GetStyle() & STYLE_BORDER) {
        HLine(surface, f.left, f.top - 1, w - f.left - f.right, GetBorderColor(component));
        Fill(surface, 1, 1, w - 2, f.top - 2, fill);
    } else {
        Fill(surface, 0, 0, w, f.top, fill);
    }
    const int font = GetCaptionFont(component);
    const char* caption = component->GetCaption().c_str();
    int tw = 0;
    int th = 0;
    if (CurrentFontList) CurrentFontList->MeasureText(font, caption, tw, th);
    // Centred on the full width, frame included: a 60-pixel caption on 200 starts at 70, and one
    // wider than the component starts left of 0.
    DrawText(caption, font, (w - tw) / 2, surface, (f.top - th) / 2, GetCaptionTextColor(component),
             COLOR_DEFAULT);
}

int GThemePainter::GetScrollBarSize() { return Look().scroll_bar_size; }

int GThemePainter::GetBorderWidth(GComponent* component) {
    // A null component counts as having no style, so its border width is 0.
    const uint32_t style = component ? component->GetStyle() : 0;
    if (!(style & STYLE_BORDER)) return 0;
    return (style & STYLE_CAPTION) ? Look().framed_border_width : Look().plain_border_width;
}

int GThemePainter::GetBorderColor(GComponent* component) {
    // A null component counts as enabled, here and in the background and text colours.
    return component && !component->IsEnabled() ? Look().disabled_border_colour : Look().border_colour;
}

int GThemePainter::GetCaptionHeight(GComponent*) { return Look().caption_height; }

int GThemePainter::GetBackgroundColor(GComponent* component) {
    return component && !component->IsEnabled() ? Look().disabled_background_colour : Look().background_colour;
}

int GThemePainter::GetTextColor(GComponent* component) {
    return component && !component->IsEnabled() ? Look().disabled_text_colour : Look().text_colour;
}

int GThemePainter::GetSelectedTextColor(GComponent*) { return Look().selected_text_colour; }

int GThemePainter::GetSelectionColor(GComponent*) { return Look().selection_colour; }

int GThemePainter::GetFont(GComponent*) { return theme_->GetFont(); }

int GThemePainter::GetFrameFillColor(GComponent*) { return Look().frame_fill_colour; }

int GThemePainter::GetCaptionTextColor(GComponent*) { return Look().caption_text_colour; }

int GThemePainter::GetCaptionFont(GComponent*) { return theme_->GetCaptionFont(); }

// Lets DrawItem grey one row of a list that is itself enabled, where GetTextColor would give the
// normal colour.
int GThemePainter::GetDisabledTextColor(GComponent*) { return Look().disabled_text_colour; }
