/*
 * Draws strings with bitmap fonts and builds outlined text images. MakeTextSurface measures the
 * text, sizes the surface, marks it all transparent and draws through DrawText; it then flattens
 * the covered pixels to one colour and paints the outline at the offsets held in a DISC_POINTS.
 * Between these steps a clear bit 15 is the sign that a glyph covered the pixel, so the marking
 * must come before the drawing and the outline must come last.
 */
#include "engine/surface/text_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/surface/bitmap_font.h"

// Radius 1 keeps all 9 points, as the corner distance 1.41 rounds to 1. Radius 2 keeps 21 of 25:
// (2, 1) at 2.24 rounds to 2, while (2, 2) at 2.83 rounds to 3 and is dropped.
void DISC_POINTS::Build(int radius) {
    Free();
    radius_ = radius < 0 ? 0 : radius;
    const int r = radius_;
    // Room for the full square is an upper bound; the widening to 64 bits keeps 2 * r + 1 from
    // overflowing int.
    points_.reserve(size_t(2 * int64_t(r) + 1) * size_t(2 * int64_t(r) + 1));
    for (int dx = -r; dx <= r; ++dx)
        for (int dy = -r; dy <= r; ++dy) {
            const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
            const double whole = std::trunc(d);
            const double rounded = whole + (d - whole > 0.5 ? 1 : 0);
            if (rounded <= r) points_.push_back({dx, dy});
        }
    points_.shrink_to_fit();
}

// The radius is left alone, so GetRadius still answers the last one built.
void DISC_POINTS::Free() {
    points_.clear();
    points_.shrink_to_fit();
}

bool DrawText(const char* text, int font, int x, GSurface* surface, int y, int colour,
              int background) {
    if (CurrentFontList == nullptr || surface == nullptr) return false;
    const BITMAP_FONT* f = CurrentFontList->GetFont(font);
    if (f == nullptr) return false;
    if (text == nullptr) return true;
    for (const char* p = text; *p != 0; ++p) {
        // Without the cast, codes above 127 would turn negative where char is signed.
        const SYMBOL* glyph = f->GetGlyph(static_cast<unsigned char>(*p));
        if (glyph == nullptr) continue;
        surface->DrawSymbol(*glyph, x, y, colour, background);
        x += glyph->GetWidth();
    }
    return true;
}

void MakeTextSurface(const char* text, GSurface* surface, int font, int colour,
                     const DISC_POINTS& disc, int outline_colour, bool vertical) {
    if (surface == nullptr) return;
    if (text == nullptr) text = "";
    const BITMAP_FONT* f = CurrentFontList ? CurrentFontList->GetFont(font) : nullptr;
    const int font_height = f ? f->height : 0;
    // Vertical lines overlap by 5 pixels. With a font height of 14 the step is 9, so three
    // characters start at 0, 9 and 18 and need 5 + 3 * 9 = 32 rows.
    const int line_step = font_height - 5;

    // Vertical text: each character with a glyph, measured alone.
    struct Character {
        char text[2];
        int width;
    };
    std::vector<Character> characters;
    int width = 0;
    int height = 0;
    if (CurrentFontList != nullptr) {
        if (!vertical) {
            CurrentFontList->MeasureText(font, text, width, height);
        } else {
            for (const char* p = text; *p != 0; ++p) {
                // Skipped here, such a code takes no line of its own in the column.
                if (static_cast<unsigned char>(*p) < kFontFirstCode) continue;
                Character c{{*p, 0}, 0};
                int h = 0;
                CurrentFontList->MeasureText(font, c.text, c.width, h);
                width = std::max(width, c.width);
                characters.push_back(c);
            }
        }
    }
    if (vertical) height = std::max(0, 5 + static_cast<int>(characters.size()) * line_step);

    const int r = disc.GetRadius();
    // The border of r pixels on each side leaves room for the outline; the text is drawn from (r,
    // r) to match.
    if (!surface->Allocate(width + 2 * r, height + 2 * r)) return;
    MarkAllTransparent(*surface);
    if (!vertical) DrawText(text, font, r, surface, r, colour, COLOR_DEFAULT);
    // The list is empty for horizontal text, so this loop then does nothing.
    for (size_t k = 0; k < characters.size(); ++k)
        DrawText(characters[k].text, font, r + (width - characters[k].width) / 2, surface,
                 r + static_cast<int>(k) * line_step, colour, COLOR_DEFAULT);

    // A sharp mask: every covered pixel takes the exact text colour.
    const int w = surface->GetWidth();
    const int h = surface->GetHeight();
    const SURFACE_LOCK& view = surface->Lock();
    if (view.pixels == nullptr) return;
    const uint16_t text_pixel = ColourToPixel(colour, *surface);
    for (int y = 0; y < h; ++y) {
        uint16_t* row = kl::PixelRow(view, y);
        for (int x = 0; x < w; ++x)
            if ((row[x] & 0x8000) == 0) row[x] = text_pixel;
    }

    // The outline grows from the pixels that held the text before it was drawn, so an outline
    // colour equal to the text colour cannot feed on itself.
    std::vector<uint8_t> is_text(size_t(w) * h, 0);
    bool any = false;
    for (int y = 0; y < h; ++y) {
        const uint16_t* row = kl::PixelRow(view, y);
        for (int x = 0; x < w; ++x)
            if ((row[x] & 0x8000) == 0) {
                is_text[size_t(y) * w + x] = 1;
                any = true;
            }
    }
    // With no covered pixel there is nothing to outline, and the surface stays transparent.
    if (!any) return;
    const uint16_t outline_pixel = ColourToPixel(outline_colour, *surface);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            if (!is_text[size_t(y) * w + x]) continue;
            for (int i = 0; i < disc.GetCount(); ++i) {
                const int nx = x + disc[i].dx;
                const int ny = y + disc[i].dy;
                // Glyph pixels near the edge can have disc points outside the surface.
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                uint16_t& neighbour = kl::PixelRow(view, ny)[nx];
                // A transparent pixel reads as black here.
                const uint16_t seen = (neighbour & 0x8000) ? 0 : neighbour;
                // After the flattening each text pixel equals text_pixel, so this test keeps the
                // outline from painting over the letters.
                if (seen != text_pixel) neighbour = outline_pixel;
            }
        }
}
