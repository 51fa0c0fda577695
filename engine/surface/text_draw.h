#pragma once
// Drawing texts with the registered bitmap fonts (CurrentFontList) and the outlined text images
// of the interface panels and the message log.
#include <vector>

#include "engine/surface/surface.h"

// Offsets (dx, dy) within a radius, dx outer, dy inner, each kept when its distance rounded
// half down is at most the radius.
class DISC_POINTS {
public:
    struct POINT {
        int dx;
        int dy;
    };
    DISC_POINTS() = default;
    explicit DISC_POINTS(int radius) { Build(radius); }

    // A negative radius counts as 0 (the single point (0, 0)).
    void Build(int radius);
    void Free();
    int GetCount() const { return static_cast<int>(points_.size()); }
    int GetRadius() const { return radius_; }
    const POINT& operator[](int i) const { return points_[i]; }

private:
    std::vector<POINT> points_;
    int radius_ = 0;
};

// Glyph by glyph from (x, y), y the top of the glyphs. False (nothing drawn) when there is no
// font list or the index is not a font. Bytes below 32 draw and advance nothing.
bool DrawText(const char* text, int font, int x, GSurface* surface, int y, int colour,
              int background = COLOR_DEFAULT);

// Sizes the surface to the text plus the disc's radius on every side, draws the text as a sharp
// mask of the colour and paints the outline colour around it at the disc's offsets; the rest is
// transparent. Vertical: one character under the other, centred.
void MakeTextSurface(const char* text, GSurface* surface, int font, int colour,
                     const DISC_POINTS& disc, int outline_colour, bool vertical);
