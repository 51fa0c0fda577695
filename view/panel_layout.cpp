/*
 * Draws panels of text lines, pictures and buttons into surfaces of their own and answers the
 * element on which the mouse was released. LayoutPanel makes the surface, paints its background
 * and forgets what was drawn before. The caller then fills the window's element lists anew for
 * each DrawPanelWindow call, which empties them. Its three passes each find the element under the
 * mouse, compare the new list with the remembered one, erase what is gone and draw what is new.
 * PanelMouseX and PanelMouseY must be set before the call.
 */
#include "view/panel_layout.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/raster/raster.h"
#include "engine/sprite/drawing_support.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/stretch_blit.h"
#include "engine/surface/surface_kl.h"
#include "engine/surface/text_draw.h"
#include "engine/text/language_texts.h"
#include "sim/game_speed.h"

PANEL_WINDOW* PanelWindows = nullptr;
int32_t PanelMouseX = 0;
int32_t PanelMouseY = 0;
uint8_t PanelLeftButton = 0;

void CreatePanelWindows() {
    if (PanelWindows == nullptr) PanelWindows = new PANEL_WINDOW[kPanelWindowCount];
}

void FreePanelWindows() {
    // Each destructor compares its surfaces with those of CurrentSpriteManager, so the manager has
    // to be in place still, or a shared surface would be deleted here as if it were the panel's
    // own.
    delete[] PanelWindows;
    PanelWindows = nullptr;
}

namespace {

struct RECT_AREA {
    int x = 0, y = 0, width = 0, height = 0;
};

Sprite* FindSprite(int number) {
    return CurrentSpriteManager ? CurrentSpriteManager->GetSprite(number) : nullptr;
}

// A missing sprite measures 0 x 0, which makes its element impossible to hit and leaves nothing to
// erase.
void SpriteSize(int number, int& width, int& height) {
    const Sprite* sprite = FindSprite(number);
    width = sprite ? std::max(sprite->Width(), 0) : 0;
    height = sprite ? std::max(sprite->Height(), 0) : 0;
}

void MeasureText(int font, const char* text, int& width, int& height) {
    width = height = 0;
    if (CurrentFontList) CurrentFontList->MeasureText(font, text, width, height);
}

// What a line shows: its own text, else its label's text (the default text for none).
String ShownText(const PANEL_TEXT_LINE& line) {
    if (line.text.Length() > 0) return line.text;
    return String(GetLanguageTexts()->TextOrDefault(line.label));
}

// The right and bottom edges are outside, so of two elements side by side only one takes the
// mouse, and an empty rectangle takes none.
bool Contains(const RECT_AREA& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// The rectangle cut to the surface; false when nothing is left.
bool ClipToSurface(RECT_AREA& r, const GSurface& surface) {
    // On a surface 100 wide and 25 high, {-5, 10, 20, 20} becomes {0, 10, 15, 15}. When nothing is
    // left, r keeps its old values.
    const int left = std::max(r.x, 0);
    const int top = std::max(r.y, 0);
    const int right = std::min(r.x + r.width, surface.GetWidth());
    const int bottom = std::min(r.y + r.height, surface.GetHeight());
    if (right <= left || bottom <= top) return false;
    r = {left, top, right - left, bottom - top};
    return true;
}

void FillPixels(GSurface& surface, RECT_AREA r, uint16_t pixel) {
    if (!ClipToSurface(r, surface)) return;
    const SURFACE_LOCK& view = surface.Lock();
    if (view.pixels == nullptr) return;
    for (int y = r.y; y < r.y + r.height; ++y)
        std::fill_n(kl::PixelRow(view, y) + r.x, r.width, pixel);
    surface.SetDirty(true);
}

// The overlay over the rectangle (the overlay covers the panel from its corner); keyed.
void BlitPanelOverlay(PANEL_WINDOW& window, RECT_AREA r) {
    if (window.windowOverlay == nullptr || window.panelSurface == nullptr) return;
    if (!ClipToSurface(r, *window.panelSurface)) return;
    const G_RECT rect{r.x, r.y, r.x + r.width, r.y + r.height};
    StretchBlit(rect, window.panelSurface, rect, window.windowOverlay,
                kStretchKeyed | kStretchApplyKey, false);
}

// The background of the panel as LayoutPanel paints it, within the rectangle: transparent,
// the inner fill, the border bands, then the overlay.
void PaintBackgroundRect(PANEL_WINDOW& window, const RECT_AREA& r) {
    GSurface* surface = window.panelSurface;
    if (surface == nullptr) return;
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    // Cuts each layer to r, so that erasing one element repaints nothing beside it.
    auto paint = [&](RECT_AREA area, uint16_t pixel) {
        const int left = std::max(area.x, r.x);
        const int top = std::max(area.y, r.y);
        const int right = std::min(area.x + area.width, r.x + r.width);
        const int bottom = std::min(area.y + area.height, r.y + r.height);
        if (right > left && bottom > top)
            FillPixels(*surface, {left, top, right - left, bottom - top}, pixel);
    };
    paint({0, 0, width, height}, kTransparentColour);
    // With margins of 2 on a 200 x 100 surface the fill is {2, 2, 196, 96}, which leaves the edge
    // to the border bands below.
    if (window.flags & kPanelFillBackground)
        paint({window.innerMarginX, window.innerMarginY, width - 2 * window.innerMarginX,
               height - 2 * window.innerMarginY},
              ColorRefToColour(static_cast<int>(window.windowBackgroundColour)));
    if ((window.flags & kPanelDrawBorder) && window.borderWidth > 0) {
        const int b = window.borderWidth;
        const uint16_t pixel = ColorRefToColour(static_cast<int>(window.borderColour));
        paint({0, 0, width, b}, pixel);
        paint({0, height - b, width, b}, pixel);
        paint({0, 0, b, height}, pixel);
        paint({width - b, 0, b, height}, pixel);
    }
    BlitPanelOverlay(window, r);
}

// Erasing puts back what lay under an element: the background copy when the panel has one,
// else the painted background. Filling with the background colour alone would leave black
// boxes on panels that have no fill.
void RestorePanelRect(PANEL_WINDOW& window, RECT_AREA r) {
    if (window.panelSurface == nullptr || !ClipToSurface(r, *window.panelSurface)) return;
    if (window.backgroundCopy) {
        const G_RECT rect{r.x, r.y, r.x + r.width, r.y + r.height};
        StretchBlit(rect, window.panelSurface, rect, window.backgroundCopy, kStretchPlainCopy,
                    false);
        BlitPanelOverlay(window, r);
    } else {
        PaintBackgroundRect(window, r);
    }
    // Erasing alone counts as a change, since an element may vanish with nothing drawn in its
    // place.
    window.dirty = 1;
}

// The rasteriser draws into the panel, the whole panel as its window.
void SelectPanelTarget(PANEL_WINDOW& window) {
    GSurface* surface = window.panelSurface;
    // The clip window has to change along with the target, or the panel would be clipped by the
    // screen's. SelectScreenTarget undoes both; DrawPanelWindow calls it once, after the pictures
    // and buttons.
    kl::SelectTargetSurface(CurrentSpriteManager, surface);
    const int width = surface ? surface->GetWidth() : 0;
    const int height = surface ? surface->GetHeight() : 0;
    if (CurrentSpriteManager)
        CurrentSpriteManager->SetClipWindow(0, 0, width, height);
    else
        CSetWindow(0, 0, width, height);
}

// Back to the screen and the saved view clip.
void SelectScreenTarget() {
    SpriteManager* manager = CurrentSpriteManager;
    if (manager == nullptr) return;
    kl::SelectTargetSurface(manager, manager->frame_surface);
    manager->SetClipWindow(manager->saved_clip_x, manager->saved_clip_y,
                           manager->saved_clip_width, manager->saved_clip_height);
}

// The sprite with its top-left corner at (x, y); -1 colour draws it as it is, else every opaque
// pixel in that screen pixel.
void DrawPanelSprite(PANEL_WINDOW& window, int number, int x, int y, int colour) {
    Sprite* sprite = FindSprite(number);
    if (sprite == nullptr || window.panelSurface == nullptr) return;
    SelectPanelTarget(window);
    int mode = 0;
    if (colour != -1) {
        CSetColor(colour);
        mode = 112;
    }
    // Draw places the sprite by its anchor, so anchor and lift are added back: with anchor (10,
    // 20) and lift 5, a sprite meant for (100, 50) is drawn at (110, 75).
    sprite->Draw(mode, x + sprite->geometry.anchor_x,
                 y + sprite->geometry.anchor_y + sprite->geometry.lift, 0);
}

// How far a sweep may move in one call: the turn's length shared among the active slots of
// DRAW_PATTERN, so a length of 24 over 4 slots gives 6. With no active slot the whole length is
// one step, and the lower limit of 1 keeps the sweep from standing still.
int ProgressStep() {
    const int active = CountActiveSlots(DRAW_PATTERN);
    return std::max(active > 0 ? TURN_LENGTH / active : TURN_LENGTH, 1);
}

// The point at distance t along the ring just outside a width x height rectangle, clockwise
// from the top-left corner.
void SweepPoint(int t, int width, int height, int& x, int& y) {
    // The ring has 2 * (width + height) - 4 points, and t must lie from 0 to one below that. For
    // 10 x 6 the sides end at 9, 14, 23 and 28: t = 0 is (0, -1), t = 12 is (10, 3), t = 14 is (9,
    // 6) and t = 23 is (-1, 5).
    const int top = width - 1;
    const int right = top + height - 1;
    const int bottom = right + width - 1;
    if (t < top) {
        x = t;
        y = -1;
    } else if (t < right) {
        x = width;
        y = t - top;
    } else if (t < bottom) {
        x = width - 1 - (t - right);
        y = height;
    } else {
        x = -1;
        y = height - 1 - (t - bottom);
    }
}

// The scratch surface only grows, each side on its own: 40 x 20 asked for 30 x 50 becomes 40 x 50.
// The window's buttons share it, so the caller has to clear its part before use.
bool EnsureProgressSurface(PANEL_WINDOW& window, int width, int height) {
    GSurface*& scratch = window.progressSurface;
    if (scratch && scratch->GetWidth() >= width && scratch->GetHeight() >= height) return true;
    const int w = std::max(width, scratch ? scratch->GetWidth() : 0);
    const int h = std::max(height, scratch ? scratch->GetHeight() : 0);
    kl::DeleteSpriteSurface(scratch);
    scratch = kl::NewSpriteSurface(w, h);
    return scratch != nullptr;
}

// Darkens the swept part of the button through the shade table and draws the sweep's two lines
// inside the button.
void DrawProgressSweep(PANEL_WINDOW& window, const PANEL_BUTTON& button, int width, int height) {
    GSurface* panel = window.panelSurface;
    if (panel == nullptr || width <= 0 || height <= 0 || button.shownProgress == 0) return;
    if (!EnsureProgressSurface(window, width, height)) return;
    GSurface* scratch = window.progressSurface;
    const int perimeter = 2 * (width + height) - 4;
    if (perimeter <= 0) return;
    scratch->SetClipRect(0, 0, width, height);
    // The mask marks swept pixels with 0, so the rest has to start as another value; the mask
    // relies on kTransparentColour not being 0.
    FillPixels(*scratch, {0, 0, width, height}, kTransparentColour);
    const int cx = width / 2;
    const int cy = height / 2;
    scratch->DrawLine(cx, 0, cx, cy, 0);
    int ex = 0, ey = 0;
    // The end runs backwards from the top centre as progress grows. For 10 x 6, cx is 5 and the
    // perimeter 28: progress 8 gives 25, the point (-1, 3) on the left side, and 28 comes back to
    // 5, a full sweep. The second modulo serves a progress beyond the perimeter, carried over from
    // a larger sprite at the same place.
    const int end = ((cx + perimeter - button.shownProgress) % perimeter + perimeter) % perimeter;
    SweepPoint(end, width, height, ex, ey);
    scratch->DrawLine(cx, cy, ex, ey, 0);
    const SURFACE_LOCK& sv = scratch->Lock();
    // The flood starts just left of the upper line, inside the swept part. At end = cx - 1 the two
    // lines leave no room between them, and the flood would spill into the rest.
    if (end != cx - 1 && cx >= 1 && kl::PixelRow(sv, 0)[cx - 1] != 0)
        scratch->FloodFill(cx - 1, 0, 0, 0);

    RECT_AREA area{button.x, button.y, width, height};
    if (ClipToSurface(area, *panel)) {
        const SURFACE_LOCK& pv = panel->Lock();
        for (int y = area.y; y < area.y + area.height; ++y) {
            // The area may be cut at the panel's edge while the mask starts at the button's
            // corner: with button.x at -3, area.x is 0 and the mask is read from column 3.
            const uint16_t* mask = kl::PixelRow(sv, y - button.y) + (area.x - button.x);
            uint16_t* row = kl::PixelRow(pv, y) + area.x;
            for (int i = 0; i < area.width; ++i)
                if (mask[i] == 0) row[i] = kl::ShadeColour(row[i]);
        }
    }
    // The visible lines stay one pixel inside the button. The panel's own clip is put back
    // afterwards, because the caption and later elements go into the same surface.
    const CLIP_RECT saved = panel->GetClipRect();
    if (panel->SetClipRect(button.x + 1, button.y + 1, width - 2, height - 2)) {
        const int colour = PixelToColour(0xA0A0);
        panel->DrawLine(button.x + cx, button.y, button.x + cx, button.y + cy, colour);
        panel->DrawLine(button.x + cx, button.y + cy, button.x + ex, button.y + ey, colour);
    }
    panel->SetClipRect(saved.x, saved.y, saved.width, saved.height);
}

// A lone 0 is hidden like an empty caption, so a count of nothing shows no number; 10 is drawn.
bool CaptionShown(const String& caption) {
    return caption.Length() > 0 && !(caption.Length() == 1 && caption.c_str()[0] == '0');
}

void DrawButtonCaption(PANEL_WINDOW& window, const PANEL_BUTTON& button, int width, int height) {
    if (!CaptionShown(button.caption) || window.panelSurface == nullptr) return;
    int text_width = 0, text_height = 0;
    MeasureText(window.windowFont, button.caption.c_str(), text_width, text_height);
    int x = button.x + 1;
    int y = button.y + 1;
    if (button.centreCaption) {
        // A 12 x 10 text on a 40 x 40 button starts 14 pixels in and 27 down, which leaves 3
        // pixels below it.
        x = button.x + (width - text_width) / 2;
        y = button.y + height - 3 - text_height;
    }
    const int background =
        button.captionOutline == kPanelNoColour ? COLOR_DEFAULT : button.captionOutline;
    // Four copies shifted diagonally make the outline; the caption itself comes last so that it
    // lies on top.
    for (const int dx : {-1, 1})
        for (const int dy : {-1, 1})
            DrawText(button.caption.c_str(), window.windowFont, x + dx, window.panelSurface,
                     y + dy, 0, background);
    DrawText(button.caption.c_str(), window.windowFont, x, window.panelSurface, y,
             button.captionColour);
}

int PictureShownSprite(const PANEL_PICTURE& p) { return p.checked ? p.alternativeSprite : p.sprite; }

int ButtonShownSprite(const PANEL_BUTTON& b) {
    if (b.state == 1) return b.pressedSprite;
    if (b.state == 2) return b.disabledSprite;
    return b.sprite;
}

// What DrawPanelWindow works out once for all three passes. localX and localY count from the
// panel's corner, as the elements' positions do, and released is set only in the call in which the
// mouse button goes up.
struct PASS_INPUT {
    bool inside = false;
    int localX = 0, localY = 0;
    bool pressed = false;
    bool released = false;
    int offsetX = 0, offsetY = 0;  // the margins of a fitted panel
};

void SetHover(PANEL_WINDOW& window, int x, int y, int32_t id, int32_t hint) {
    window.hoverX = window.x + x;
    window.hoverY = window.y + y;
    window.hoverId = id;
    window.hoveredHint = hint;
}

// Remembered elements that no new element equals are erased; the elements to draw are those
// no remembered one equals. Both under one equality, so that whatever is redrawn is first
// erased and a sprite never lands on the remains of another.
template <typename T, typename Same, typename Rect>
void EraseChanged(PANEL_WINDOW& window, const T* last, int lastCount, const T* now, int count,
                  Same same, Rect rect) {
    // The passes finish all erasing before they draw, since a restored rectangle may reach into
    // the place of a new element.
    for (int j = 0; j < lastCount; ++j) {
        bool kept = false;
        for (int i = 0; i < count && !kept; ++i) kept = same(last[j], now[i]);
        if (!kept) RestorePanelRect(window, rect(last[j]));
    }
}

template <typename T, typename Same>
bool DrawnBefore(const T* last, int lastCount, const T& element, Same same) {
    for (int j = 0; j < lastCount; ++j)
        if (same(last[j], element)) return true;
    return false;
}

// The list is changed in place: margins are added to the positions and the shown sprite replaces
// the normal one. The pass therefore ends by setting the count to 0, and the caller must add the
// pictures again for the next call. The button and text passes do the same with theirs.
int32_t PicturePass(PANEL_WINDOW& window, const PASS_INPUT& in, int& toggled) {
    int32_t result = in.inside ? kPanelInside : kPanelOutside;
    bool hit = false;
    bool flashing[kPanelPictureCapacity] = {};
    const int count = window.pictureCount;
    for (int i = 0; i < count; ++i) {
        PANEL_PICTURE& p = window.pictures[i];
        p.x += in.offsetX;
        p.y += in.offsetY;
        int shown = PictureShownSprite(p);
        int w = 0, h = 0;
        SpriteSize(shown, w, h);
        // Where pictures overlap, the one added first takes the mouse, although later ones are
        // drawn over it.
        if (in.inside && !hit && Contains({p.x, p.y, w, h}, in.localX, in.localY)) {
            hit = true;
            SetHover(window, p.x, p.y, p.id, p.hint);
            result = p.id;
            if (in.pressed) {
                shown = p.alternativeSprite;
                flashing[i] = p.flashOnPress != 0;
            }
            // Only the index is handed out; DrawPanelWindow flips the flag in the source layout.
            // An unchecked box shows its checked sprite at once, without waiting to be added
            // again.
            if (in.released && p.checkBox) {
                toggled = i;
                if (!p.checked) shown = p.alternativeSprite;
            }
        }
        p.sprite = shown;
    }
    // From here a picture's sprite is the one it shows.
    auto same = [](const PANEL_PICTURE& a, const PANEL_PICTURE& b) {
        // Only what is visible counts, so a new id or hint alone causes no redraw.
        return a.x == b.x && a.y == b.y && a.sprite == b.sprite;
    };
    auto rect = [](const PANEL_PICTURE& p) {
        RECT_AREA r{p.x, p.y, 0, 0};
        SpriteSize(p.sprite, r.width, r.height);
        return r;
    };
    EraseChanged(window, window.lastPictures, window.lastPictureCount, window.pictures, count,
                 same, rect);
    // Decided for the whole list beforehand, because the loop below overwrites lastPictures as it
    // goes.
    bool draw[kPanelPictureCapacity] = {};
    for (int i = 0; i < count; ++i)
        draw[i] = flashing[i] ||
                  !DrawnBefore(window.lastPictures, window.lastPictureCount, window.pictures[i], same);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const PANEL_PICTURE& p = window.pictures[i];
        if (draw[i]) {
            DrawPanelSprite(window, p.sprite, p.x, p.y, flashing[i] ? 0 : -1);
            BlitPanelOverlay(window, rect(p));
            window.dirty = 1;
        }
        // A flashed picture is not remembered, so the next call finds no equal for it and draws it
        // anew over the flash.
        if (!flashing[i]) window.lastPictures[kept++] = p;
    }
    window.lastPictureCount = kept;
    window.pictureCount = 0;
    return result;
}

// The button of last frame this one continues: the one at the same index when it stands at the
// same place, else the first at that place.
const PANEL_BUTTON* PreviousButton(const PANEL_WINDOW& window, int index, const PANEL_BUTTON& b) {
    if (index < window.lastButtonCount && window.lastButtons[index].x == b.x &&
        window.lastButtons[index].y == b.y)
        return &window.lastButtons[index];
    for (int j = 0; j < window.lastButtonCount; ++j)
        if (window.lastButtons[j].x == b.x && window.lastButtons[j].y == b.y)
            return &window.lastButtons[j];
    return nullptr;
}

bool SameButton(const PANEL_BUTTON& a, const PANEL_BUTTON& b) {
    // Comparing shownProgress redraws a moving sweep until it reaches its target. Drawn buttons
    // are remembered with redrawMarker at kPanelNoColour, so a caller forces a redraw by adding
    // the button with another value there.
    return a.x == b.x && a.y == b.y && a.sprite == b.sprite && a.tint == b.tint &&
           a.caption == b.caption && a.captionColour == b.captionColour &&
           a.captionOutline == b.captionOutline && a.redrawMarker == b.redrawMarker &&
           a.centreCaption == b.centreCaption && a.progress == b.progress &&
           a.shownProgress == b.shownProgress;
}

int32_t ButtonPass(PANEL_WINDOW& window, const PASS_INPUT& in) {
    int32_t result = in.inside ? kPanelInside : kPanelOutside;
    bool hit = false;
    bool flashing[kPanelButtonCapacity] = {};
    const int count = window.buttonCount;
    const int step = ProgressStep();
    for (int i = 0; i < count; ++i) {
        PANEL_BUTTON& b = window.buttons[i];
        b.x += in.offsetX;
        b.y += in.offsetY;
        int shown = ButtonShownSprite(b);
        int w = 0, h = 0;
        SpriteSize(shown, w, h);
        if (in.inside && !hit && Contains({b.x, b.y, w, h}, in.localX, in.localY)) {
            hit = true;
            SetHover(window, b.x, b.y, b.id, b.hint);
            // A button in state 2 still sets the hover fields, but the pass then answers
            // kPanelInside and not its id.
            if (b.state != 2) {
                result = b.id;
                if (in.pressed) {
                    shown = b.pressedSprite;
                    flashing[i] = b.flashOnPress != 0;
                }
            }
        }
        b.sprite = shown;
        // The sweep goes on from where last frame left it.
        SpriteSize(shown, w, h);
        // Percent turned into ring points: a 40 x 40 sprite has 156, so progress 50 aims at 78.
        // With a step of 6, a sweep at 70 shows 76 in this call and 78 in the next. A button with
        // no predecessor at its place starts from 0.
        const int perimeter = std::max(2 * (w + h) - 4, 0);
        const int target = std::clamp(b.progress, 0, 100) * perimeter / 100;
        const PANEL_BUTTON* previous = PreviousButton(window, i, b);
        int progress = previous ? previous->shownProgress : 0;
        if (progress < target)
            progress = std::min(progress + step, target);
        else if (progress > target)
            progress = std::max(progress - step, target);
        b.shownProgress = progress;
    }
    // From here a button's sprite is the one it shows.
    auto rect = [](const PANEL_BUTTON& b) {
        RECT_AREA r{b.x, b.y, 0, 0};
        SpriteSize(b.sprite, r.width, r.height);
        return r;
    };
    EraseChanged(window, window.lastButtons, window.lastButtonCount, window.buttons, count,
                 SameButton, rect);
    bool draw[kPanelButtonCapacity] = {};
    for (int i = 0; i < count; ++i)
        draw[i] = flashing[i] || !DrawnBefore(window.lastButtons, window.lastButtonCount,
                                              window.buttons[i], SameButton);
    for (int i = 0; i < count; ++i) {
        PANEL_BUTTON& b = window.buttons[i];
        if (draw[i]) {
            const RECT_AREA r = rect(b);
            DrawPanelSprite(window, b.sprite, b.x, b.y, flashing[i] ? 0 : b.tint);
            DrawProgressSweep(window, b, r.width, r.height);
            DrawButtonCaption(window, b, r.width, r.height);
            b.redrawMarker = kPanelNoColour;
            BlitPanelOverlay(window, r);
            window.dirty = 1;
        }
        // A flashed button is drawn anew next frame; kept only to carry its sweep on.
        window.lastButtons[i] = b;
        if (flashing[i]) window.lastButtons[i].sprite = -1;
    }
    window.lastButtonCount = count;
    window.buttonCount = 0;
    return result;
}

// DrawText writes straight into the panel surface it is given, so this pass does not need the
// rasteriser's target and runs after the screen has been selected again.
int32_t TextPass(PANEL_WINDOW& window, const PASS_INPUT& in) {
    int32_t result = in.inside ? kPanelInside : kPanelOutside;
    bool hit = false;
    const int count = window.textLineCount;
    int font_height = 0;
    for (int i = 0; i < count; ++i) {
        PANEL_TEXT_LINE& line = window.textLines[i];
        line.x += in.offsetX;
        line.y += in.offsetY;
        // The label is resolved before comparing, so a line is redrawn when its label's text
        // changes even if the label itself does not.
        line.text = ShownText(line);
        line.label = nullptr;
        int w = 0;
        MeasureText(window.windowFont, line.text.c_str(), w, font_height);
        if (in.inside && !hit && Contains({line.x, line.y, w, font_height}, in.localX, in.localY)) {
            hit = true;
            window.hoveredHint = line.hint;
            result = line.id;
            // A hoverColour other than the normal colour makes the line differ from the remembered
            // one, which redraws it when the mouse comes and again when it goes.
            line.colour = line.hoverColour;
        }
    }
    auto same = [](const PANEL_TEXT_LINE& a, const PANEL_TEXT_LINE& b) {
        return a.x == b.x && a.y == b.y && a.colour == b.colour && a.text == b.text;
    };
    const int font = window.windowFont;
    auto rect = [font](const PANEL_TEXT_LINE& line) {
        RECT_AREA r{line.x, line.y, 0, 0};
        MeasureText(font, line.text.c_str(), r.width, r.height);
        return r;
    };
    EraseChanged(window, window.lastTextLines, window.lastTextLineCount, window.textLines, count,
                 same, rect);
    bool draw[kPanelTextLineCapacity] = {};
    for (int i = 0; i < count; ++i)
        draw[i] = !DrawnBefore(window.lastTextLines, window.lastTextLineCount, window.textLines[i],
                               same);
    for (int i = 0; i < count; ++i) {
        const PANEL_TEXT_LINE& line = window.textLines[i];
        if (draw[i]) {
            if (window.panelSurface)
                DrawText(line.text.c_str(), font, line.x, window.panelSurface, line.y,
                         line.colour);
            BlitPanelOverlay(window, rect(line));
            window.dirty = 1;
        }
    }
    for (int i = 0; i < count; ++i) window.lastTextLines[i] = window.textLines[i];
    window.lastTextLineCount = count;
    window.textLineCount = 0;
    return result;
}

// Copies the settings only: the element lists and addX, addY of the target stay as they are. A
// setting added to PANEL_LAYOUT has to be added here too to reach the window.
void CopyLayoutHeader(PANEL_LAYOUT& to, const PANEL_LAYOUT& from) {
    to.flags = from.flags;
    to.backgroundColour = from.backgroundColour;
    to.borderColour = from.borderColour;
    to.borderWidth = from.borderWidth;
    to.textureSprite = from.textureSprite;
    to.pictureSprite = from.pictureSprite;
    to.singlePictureSprite = from.singlePictureSprite;
    std::copy(std::begin(from.frameSprites), std::end(from.frameSprites), to.frameSprites);
    to.frameColumns = from.frameColumns;
    to.frameRows = from.frameRows;
    to.marginX = from.marginX;
    to.marginY = from.marginY;
    to.font = from.font;
    to.overlay = from.overlay;
    to.windowAddX = from.windowAddX;
    to.windowAddY = from.windowAddY;
}

// Measures the elements in the window itself, so they must be there before LayoutPanel is called.
// LayoutPanel then clears them, and they have to be added again for drawing. A line at x = 10 that
// is 120 wide gives a width of 146 with a margin of 8.
void FitPanelToContent(PANEL_WINDOW& window) {
    int right = 0, bottom = 0;
    for (int i = 0; i < window.textLineCount; ++i) {
        const PANEL_TEXT_LINE& line = window.textLines[i];
        int w = 0, h = 0;
        MeasureText(window.windowFont, ShownText(line).c_str(), w, h);
        right = std::max(right, line.x + w);
        bottom = std::max(bottom, line.y + h);
    }
    for (int i = 0; i < window.pictureCount; ++i) {
        const PANEL_PICTURE& p = window.pictures[i];
        int w = 0, h = 0;
        SpriteSize(p.sprite, w, h);
        right = std::max(right, p.x + w);
        bottom = std::max(bottom, p.y + h);
    }
    for (int i = 0; i < window.buttonCount; ++i) {
        const PANEL_BUTTON& b = window.buttons[i];
        int w = 0, h = 0;
        SpriteSize(b.sprite, w, h);
        right = std::max(right, b.x + w);
        bottom = std::max(bottom, b.y + h);
    }
    window.width = right + 2 * window.marginX;
    window.height = bottom + 2 * window.marginY;
}

// The border is added outside the size asked for: 200 x 100 with a border of 2 becomes 204 x 104.
// In a fitted panel it also joins the margins, which the passes add to the element positions. This
// must follow FitPanelToContent, which counts the margins without the border.
void ComputePanelMetrics(PANEL_WINDOW& window) {
    window.innerMarginX = window.innerMarginY = 0;
    if (window.flags & kPanelDrawBorder) {
        window.innerMarginX = window.innerMarginY = window.borderWidth;
        window.width += 2 * window.borderWidth;
        window.height += 2 * window.borderWidth;
    }
    if (window.flags & kPanelFitToContent) {
        window.marginX += window.innerMarginX;
        window.marginY += window.innerMarginY;
    }
}

// Needs the final size, border included. In a view of 800 x 600 at (0, 40) a 300 x 200 panel lands
// at (250, 240). A panel larger than the view in either direction is centred by the screen's size
// instead, still counted from the view's corner.
void CentrePanel(PANEL_WINDOW& window) {
    const SpriteManager* manager = CurrentSpriteManager;
    const int view_x = manager ? manager->clip_x : 0;
    const int view_y = manager ? manager->clip_y : 0;
    int x = (manager ? manager->clip_width : 0) - window.width;
    int y = (manager ? manager->clip_height : 0) - window.height;
    if (x < 0 || y < 0) {
        x = (manager ? manager->screen_width : 0) - window.width;
        y = (manager ? manager->screen_height : 0) - window.height;
    }
    window.x = view_x + x / 2;
    window.y = view_y + y / 2;
}

// A surface shared with the sprite manager is not the window's to delete; only the pointer to it
// is dropped.
void DeletePanelSurface(GSurface*& surface, const GSurface* shared) {
    if (surface && surface != shared) kl::DeleteSpriteSurface(surface);
    surface = nullptr;
}

}  // namespace

PANEL_WINDOW::~PANEL_WINDOW() {
    ReleaseSurfaces();
    // Not part of ReleaseSurfaces, so the scratch surface is kept for reuse when the panel is laid
    // out again.
    kl::DeleteSpriteSurface(progressSurface);
    progressSurface = nullptr;
}

void PANEL_WINDOW::ReleaseSurfaces() {
    const SpriteManager* manager = CurrentSpriteManager;
    DeletePanelSurface(panelSurface, manager ? manager->landscape_surface : nullptr);
    DeletePanelSurface(backgroundCopy, manager ? manager->frame_surface : nullptr);
}

// A full list drops the line, and the caller is not told. addX and addY shift only the stored
// copy, so the same line can be added again. The picture and button versions below work alike.
void AddPanelTextLine(const PANEL_TEXT_LINE& line, PANEL_LAYOUT& record) {
    if (record.textLineCount < 0 || record.textLineCount >= kPanelTextLineCapacity) return;
    PANEL_TEXT_LINE& added = record.textLines[record.textLineCount++];
    added = line;
    added.x += record.addX;
    added.y += record.addY;
}

void AddPanelPicture(PANEL_LAYOUT& record, const PANEL_PICTURE& picture) {
    if (record.pictureCount < 0 || record.pictureCount >= kPanelPictureCapacity) return;
    PANEL_PICTURE& added = record.pictures[record.pictureCount++];
    added = picture;
    added.x += record.addX;
    added.y += record.addY;
}

void AddPanelButton(PANEL_LAYOUT& record, const PANEL_BUTTON& button) {
    if (record.buttonCount < 0 || record.buttonCount >= kPanelButtonCapacity) return;
    PANEL_BUTTON& added = record.buttons[record.buttonCount++];
    added = button;
    added.x += record.addX;
    added.y += record.addY;
}

// The caller's line moves down one row with each call, even when the list was full, so calls in a
// row stack the labels. Its text must be empty for the label to show, as ShownText prefers text.
void AddLabelLine(const char* label, PANEL_LAYOUT& layout, PANEL_TEXT_LINE& line, int32_t id,
                  const LANGUAGE_TEXTS& texts) {
    line.label = texts.FindTextByLastChar(label);
    line.id = id;
    AddPanelTextLine(line, layout);
    line.y += kPanelRowPitch;
}

void AddLabelLine(const char* label, PANEL_LAYOUT& layout, PANEL_TEXT_LINE& line, int32_t id) {
    AddLabelLine(label, layout, line, id, *GetLanguageTexts());
}

// Steps through a copy, so the caller's line keeps its place. Each of the three arrays needs rows
// entries. The hover colour equals the colour, so the mouse does not change these lines.
void AddTextLines(const String* texts, const PANEL_TEXT_LINE& line, PANEL_LAYOUT& record,
                  const int32_t* ids, const int32_t* colours, int rows) {
    PANEL_TEXT_LINE row = line;
    for (int r = 0; r < rows; ++r) {
        row.text = texts[r];
        row.id = ids[r];
        row.colour = row.hoverColour = colours[r];
        AddPanelTextLine(row, record);
        row.y += kPanelRowPitch;
    }
}

// Both arrays go row by row: with 3 columns, row 1 and column 2 read entry 5. A null checked
// leaves all boxes empty, a null enabled lets all be toggled. The id kPanelInside makes a click
// answer like bare panel; its effect shows in the source layout's checked flags instead.
void AddCheckBoxGrid(PANEL_LAYOUT& record, const PANEL_PICTURE& picture, int columns,
                     int columnPitch, const uint8_t* checked, const uint8_t* enabled, int rows) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            PANEL_PICTURE box = picture;
            box.x = picture.x + c * columnPitch;
            box.y = picture.y + r * kPanelRowPitch;
            box.id = kPanelInside;
            box.checked = checked ? checked[r * columns + c] : 0;
            box.checkBox = enabled ? enabled[r * columns + c] : 1;
            AddPanelPicture(record, box);
        }
    }
}

// The order matters: font and margins are needed to fit the content, the border changes the size,
// and only the final size can be centred and allocated. Elements in the layout's own lists are not
// taken over.
void LayoutPanel(PANEL_WINDOW& window, int x, int y, int width, int height,
                 const PANEL_LAYOUT& layout) {
    window.windowFont = layout.font;
    window.windowOverlay = (layout.flags & kPanelDrawOverlay) ? layout.overlay : nullptr;
    window.windowBackgroundColour = layout.backgroundColour;
    CopyLayoutHeader(window, layout);
    window.addX = layout.windowAddX;
    window.addY = layout.windowAddY;
    window.x = x;
    window.y = y;
    window.width = width;
    window.height = height;
    if (window.flags & kPanelFitToContent) FitPanelToContent(window);
    ComputePanelMetrics(window);
    if (window.flags & kPanelCentreInView) CentrePanel(window);

    // The old surfaces go first; a size of 0 or less then leaves the window without a surface, and
    // later drawing finds panelSurface null.
    window.ReleaseSurfaces();
    if (window.width > 0 && window.height > 0)
        window.panelSurface = kl::NewSpriteSurface(window.width, window.height);
    if (window.panelSurface) {
        PaintBackgroundRect(window, {0, 0, window.width, window.height});
        if (auto* keyed = dynamic_cast<GSurfaceKL*>(window.panelSurface)) {
            keyed->SetColourKey(kTransparentColour);
            keyed->SetKeyChanged(true);
        }
    }

    // The new surface shows no elements yet, so nothing may be remembered from the old one, or
    // equal elements would be skipped and stay invisible.
    window.textLineCount = window.pictureCount = window.buttonCount = 0;
    window.lastTextLineCount = window.lastPictureCount = window.lastButtonCount = 0;
    for (PANEL_PICTURE& p : window.lastPictures) {
        p = PANEL_PICTURE{};
        p.sprite = p.alternativeSprite = -1;
    }
    for (PANEL_BUTTON& b : window.lastButtons) {
        b = PANEL_BUTTON{};
        b.sprite = b.pressedSprite = b.disabledSprite = -1;
    }
    for (PANEL_TEXT_LINE& line : window.lastTextLines) line = PANEL_TEXT_LINE{};
    window.lastHoveredHint = -1;
}

int32_t DrawPanelWindow(PANEL_WINDOW& window, PANEL_LAYOUT* source, bool pressed) {
    PASS_INPUT in;
    in.released = window.lastPressed == 1 && !pressed;
    in.pressed = pressed;
    window.hoverX = window.hoverY = -1;
    window.hoverId = 0;
    window.dirty = 0;
    window.hoveredHint = -1;
    in.inside = Contains({window.x, window.y, window.width, window.height}, PanelMouseX,
                         PanelMouseY);
    in.localX = PanelMouseX - window.x;
    in.localY = PanelMouseY - window.y;
    if (window.flags & kPanelFitToContent) {
        in.offsetX = window.marginX;
        in.offsetY = window.marginY;
    }

    int toggled = -1;
    // Pictures, buttons, then text, so that later passes lie on top; a hit in a later pass also
    // replaces the hint of an earlier one.
    const int32_t picture_result = PicturePass(window, in, toggled);
    const int32_t button_result = ButtonPass(window, in);
    SelectScreenTarget();
    const int32_t text_result = TextPass(window, in);
    // toggled is an index into the window's list, so source must hold its pictures in the same
    // order. With a null source no flag is flipped.
    if (toggled >= 0 && source && toggled < source->pictureCount)
        source->pictures[toggled].checked ^= 1;
    window.lastPressed = pressed ? 1 : 0;
    window.lastHoveredHint = window.hoveredHint;

    // What was drawn holds pixels of the key colour again; the keyed copy must mark them.
    if (window.dirty)
        if (auto* keyed = dynamic_cast<GSurfaceKL*>(window.panelSurface))
            keyed->SetKeyChanged(true);

    if (in.released) {
        // Where elements of several kinds lie under the mouse, the picture's id wins, then the
        // text's, then the button's. With no id among them, picture_result is kPanelInside or
        // kPanelOutside.
        for (const int32_t result : {picture_result, text_result, button_result})
            if (result != kPanelOutside && result != kPanelInside) return result;
        return picture_result;
    }
    return in.inside ? kPanelInside : kPanelOutside;
}
