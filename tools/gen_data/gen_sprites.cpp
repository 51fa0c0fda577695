// The sprite archives of the "Object" folder, one per archive of the sprite manifest, every
// sprite drawn by code: ground diamonds, slopes, fog tiles, trees, stones, mineral deposits,
// mountains, decorations, panel pictures, a unit and a building. Pictures are plain; names,
// sizes, anchors and palettes are what the game reads. No clock and no random generator: the
// small texture noise is a hash of the pixel position, so every run writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/sprite/gia_writer.h"
#include "tools/gen_data/generator.h"
#include "tools/gen_data/sprite_manifest.h"

namespace {

constexpr int32_t kClear = -1;  // a transparent pixel
constexpr int32_t kTeam = -2;   // a team-coloured pixel (palette entry 0)

// 8-bit channels to a 15-bit colour. The two values the sprite engine reserves (empty and the
// team-colour marker) must not come out of a palette, so they move to a neighbouring blue.
int32_t Rgb(int r, int g, int b) {
    auto five = [](int v) { return std::clamp(v, 0, 255) >> 3; };
    int32_t c = five(r) << 10 | five(g) << 5 | five(b);
    if (c == 0x09CE || c == 0x09CF) c -= 2;
    return c;
}

struct Colour {
    int r, g, b;
    // The colour at percent brightness.
    int32_t At(int percent) const { return Rgb(r * percent / 100, g * percent / 100, b * percent / 100); }
    Colour Mix(const Colour& o, int percent) const {
        return {r + (o.r - r) * percent / 100, g + (o.g - g) * percent / 100, b + (o.b - b) * percent / 100};
    }
};

// -range .. range, from the pixel position.
int Noise(int x, int y, int seed, int range) {
    return static_cast<int>(PixelHash(x, y, seed) % static_cast<uint32_t>(2 * range + 1)) - range;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<int32_t> pixels;  // 15-bit colour, kClear or kTeam; palette indices when indexed
    int fixed_palette = -1;       // >= 0: pixels are indices into this archive palette

    Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kClear) {}
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void Set(int x, int y, int32_t v) {
        if (Inside(x, y)) pixels[static_cast<size_t>(y) * width + x] = v;
    }
    int32_t Get(int x, int y) const { return Inside(x, y) ? pixels[static_cast<size_t>(y) * width + x] : kClear; }
};

struct GenSprite {
    kl::GIA_SPRITE_HEADER header;
    Picture picture{0, 0};
};

// The cell diamond whose left corner is (ox, oy): 32 wide, rows oy - 7 .. oy + 7, the same
// pixels as the map's screen-to-cell rule gives the cell, so neighbouring diamonds tile.
bool InCell(int x, int y, int ox, int oy) {
    const int dx = x - ox;
    const int dy = std::abs(y - oy);
    return dy <= 7 && dx >= 2 * dy && dx <= 31 - 2 * dy;
}

// An iso ellipse test on pixel centres.
bool InEllipse(int x, int y, double cx, double cy, double rx, double ry) {
    if (rx <= 0 || ry <= 0) return false;
    const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
    return u * u + v * v <= 1.0;
}

// Pixel centre inside the triangle (either winding).
bool InTriangle(int x, int y, double ax, double ay, double bx, double by, double cx, double cy) {
    const double px = x + 0.5, py = y + 0.5;
    auto side = [&](double x0, double y0, double x1, double y1) { return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0); };
    const double d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

void DrawLine(Picture& p, int x0, int y0, int x1, int y1, int32_t colour) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        const int x = steps == 0 ? x0 : x0 + ((x1 - x0) * i * 2 + steps) / (2 * steps);
        const int y = steps == 0 ? y0 : y0 + ((y1 - y0) * i * 2 + steps) / (2 * steps);
        p.Set(x, y, colour);
    }
}

void FillRect(Picture& p, int x, int y, int w, int h, int32_t colour) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) p.Set(i, j, colour);
}

// A canvas for an object standing on a footprint of rows x columns cells: the footprint's box
// (16 (rows + columns) wide, 8 (rows + columns) high) and `lift` rows above it. The origin
// cell's left corner is the anchor.
GenSprite ObjectCanvas(int rows, int columns, int lift) {
    GenSprite s;
    s.picture = Picture(16 * (rows + columns), 8 * (rows + columns) + lift);
    s.header.footprint_rows = rows;
    s.header.footprint_columns = columns;
    s.header.anchor_x = 0;
    s.header.anchor_y = 8 * rows;
    s.header.lift = lift;
    return s;
}

// The left corner of footprint cell (i, j) in an object canvas.
int CellX(int i, int j) { return 16 * (i + j); }
int CellY(const GenSprite& s, int i, int j) { return s.header.lift + s.header.anchor_y + 8 * (j - i); }

// A picture anchored at its top-left corner (panel pictures).
GenSprite FlatCanvas(int w, int h) {
    GenSprite s;
    s.picture = Picture(w, h);
    return s;
}

// --- Ground ---------------------------------------------------------------------------------

const Colour kTerrain[6] = {
    {122, 88, 52},    // Земля
    {214, 188, 122},  // Песок
    {78, 142, 54},    // Трава
    {128, 126, 120},  // Гравий
    {176, 92, 58},    // КГлина
    {44, 96, 176},    // Вода
};

// The ground shade of terrain t at a pixel: noise and a little texture of its own.
int32_t GroundPixel(int t, int x, int y, int seed) {
    int percent = 100 + Noise(x, y, seed, 5);
    const uint32_t h = PixelHash(x, y, seed + 17);
    switch (t) {
        case 0: if (h % 13 == 0) percent -= 18; break;                         // clods
        case 1: if ((x + 2 * y + seed) % 9 == 0) percent += 8; break;          // ripples
        case 2: if (h % 5 == 0) percent += (h & 64) ? 14 : -16; break;         // blades
        case 3: if (h % 4 == 0) percent += (h & 64) ? 22 : -22; break;         // pebbles
        case 4: if ((x + seed) % 11 == 0 && h % 3 != 0) percent -= 20; break;  // cracks
        case 5: if (y % 4 == 1 && (x + seed * 5 + (y / 4) * 7) % 12 < 4) percent += 20; break;  // waves
    }
    return kTerrain[t].At(percent);
}

// Terrain t, group g (0 plain; 1 "Л_", 2 "П_", 3 "ЛП_": a dark band along the left, the right
// or both pairs of edges), variant v.
GenSprite DrawGround(int t, int g, int v) {
    GenSprite s = ObjectCanvas(1, 1, 0);
    const int band = 3 + v * 2;
    const int seed = t * 31 + g * 7 + v;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!InCell(x, y, 0, 8)) continue;
            int32_t c = GroundPixel(t, x, y, seed);
            const int dy = std::abs(y - 8);
            const int left = x - 2 * dy, right = 31 - 2 * dy - x;
            const bool dark = ((g & 1) && left < band) || ((g & 2) && right < band);
            if (dark) c = kTerrain[t].At(((g & 1) && left == 0) || ((g & 2) && right == 0) ? 45 : 70);
            s.picture.Set(x, y, c);
        }
    return s;
}

// --- Slopes ---------------------------------------------------------------------------------

// Family f, sprite v: a band of raised ground over the footprint, shaded along the slope's
// direction, with strata lines; the far end stays open so the ground shows through there.
GenSprite DrawSlope(int f, int v) {
    static const int kFootprints[3][2] = {{2, 2}, {2, 3}, {3, 2}};
    // Downhill direction on the screen for families 0-8 (3 unused).
    static const double kDirection[9][2] = {{0, 1}, {0, -1}, {1, 0}, {0, -1}, {0, 1},
                                            {0.7, -0.7}, {0.7, 0.7}, {-0.7, -0.7}, {-0.7, 0.7}};
    const int rows = kFootprints[v][0], columns = kFootprints[v][1];
    GenSprite s = ObjectCanvas(rows, columns, 0);
    const Colour rock{150, 116, 82};
    const double dx = kDirection[f][0], dy = kDirection[f][1];
    const int w = s.picture.width, h = s.picture.height;
    // The projection onto the direction, over the canvas, runs from lo to hi.
    double lo = 1e9, hi = -1e9;
    for (int cx : {0, w})
        for (int cy : {0, h}) {
            lo = std::min(lo, cx * dx + cy * dy * 2);
            hi = std::max(hi, cx * dx + cy * dy * 2);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool on = false;
            for (int i = 0; i < rows && !on; ++i)
                for (int j = 0; j < columns && !on; ++j) on = InCell(x, y, CellX(i, j), CellY(s, i, j));
            if (!on) continue;
            const double t = ((x + 0.5) * dx + (y + 0.5) * dy * 2 - lo) / (hi - lo);  // 0 uphill
            const double edge = 0.78 + (Noise(x, y, f * 3 + v, 4) / 100.0);
            if (t > edge) continue;
            int percent = 120 - static_cast<int>(t * 70) + Noise(x, y, f + v * 9, 4);
            const int strata = static_cast<int>(t * 40 + (f == 2 ? 0 : x * 0.08));
            if (strata % 6 == 0) percent -= 14;
            if (f == 4 && x > w * 3 / 4) percent = percent * 2 / 3;  // the closed end
            s.picture.Set(x, y, rock.At(percent));
        }
    return s;
}

// --- Fog ------------------------------------------------------------------------------------

// The fog palette. After the binding has ranked entries 2-8 by value, each entry holds a shade
// number: the largest value becomes 0 (the open shadow), the smallest 1 (the closed shadow),
// the others in between 3-7 (the gradation steps). Entry 2 is the deep shadow and entries 3-7
// step towards the light, so their values fall from entry 2 to 8; the red bits give the order
// while green and blue make the deeper steps look darker in a picture of the raw colours.
std::vector<uint16_t> FogPalette() {
    std::vector<uint16_t> colours(9);
    for (int entry = 2; entry <= 8; ++entry) {
        const int rank = 8 - entry;  // entry 2: rank 6 (largest) ... entry 8: rank 0
        colours[entry] = static_cast<uint16_t>((10 + rank) << 10 | (28 - 4 * rank) << 5 | (28 - 4 * rank));
    }
    colours[0] = 0;            // team-colour slot, unused by the tiles
    colours[1] = colours[2];   // the binding makes entry 1 equal entry 2 as well
    return colours;
}

// The fog tile of mask m covers the four cells of a half-cell: 64 x 32, anchored at the left
// corner of the half-cell's first cell. Bit k of the mask is lit for neighbour k (0 row - 1 and
// column - 1, 1 column - 1, 2 row + 1 and column - 1, 3 row - 1, 4 row + 1, 5 row - 1 and
// column + 1, 6 column + 1, 7 row + 1 and column + 1). The light at a pixel is interpolated
// between the tile's corners and edge middles (one neighbour each) and its centre (the share of
// lit neighbours); lit pixels stay transparent, the rest take shade entries 2-7.
GenSprite DrawFogTile(int mask, int palette) {
    GenSprite s = ObjectCanvas(2, 2, 0);
    s.picture.fixed_palette = palette;
    // The neighbour bit of each lattice point, [row step + 1][column step + 1].
    static const int kBit[3][3] = {{0, 3, 5}, {1, -1, 6}, {2, 4, 7}};
    double lattice[3][3];
    int lit = 0;
    for (int b = 0; b < 8; ++b) lit += (mask >> b) & 1;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) lattice[r][c] = kBit[r][c] < 0 ? lit / 8.0 : ((mask >> kBit[r][c]) & 1);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // Map pixel to half-cell coordinates: x = 16 (row + column), y - 16 = 8 (column - row)
            // in cells; a half-cell is two cells.
            const double X = x + 0.5, Y = y + 0.5 - 16;
            const double row = (X / 16 - Y / 8) / 4, column = (X / 16 + Y / 8) / 4;
            if (row < 0 || row > 1 || column < 0 || column > 1) continue;
            const double gr = row * 2, gc = column * 2;
            const int r0 = std::min(1, static_cast<int>(gr)), c0 = std::min(1, static_cast<int>(gc));
            const double fr = gr - r0, fc = gc - c0;
            const double light = lattice[r0][c0] * (1 - fr) * (1 - fc) + lattice[r0 + 1][c0] * fr * (1 - fc) +
                                 lattice[r0][c0 + 1] * (1 - fr) * fc + lattice[r0 + 1][c0 + 1] * fr * fc;
            if (light >= 0.9) continue;
            int entry = 2;
            if (light > 0.1) entry = 7 - std::clamp(static_cast<int>((0.9 - light) / 0.16), 0, 4);
            s.picture.Set(x, y, entry);
        }
    return s;
}

GenSprite DrawOffMap() {
    GenSprite s = ObjectCanvas(1, 1, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            if (InCell(x, y, 0, 8)) s.picture.Set(x, y, ((x / 4 + y / 2) & 1) ? Rgb(16, 16, 24) : Rgb(28, 28, 40));
    return s;
}

GenSprite DrawDebug() {
    GenSprite s = ObjectCanvas(1, 1, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!InCell(x, y, 0, 8)) continue;
            const bool rim = !InCell(x - 1, y, 0, 8) || !InCell(x + 1, y, 0, 8) || !InCell(x, y - 1, 0, 8) ||
                             !InCell(x, y + 1, 0, 8);
            if (rim || y == 8 || x == 15 || x == 16) s.picture.Set(x, y, Rgb(255, 0, 255));
        }
    return s;
}

// --- Landscape objects ----------------------------------------------------------------------

const Colour kCrown[5] = {{52, 112, 40}, {128, 150, 58}, {40, 132, 44}, {72, 104, 72}, {168, 116, 44}};
const Colour kBark{96, 64, 36};

// Terrain t, kind k (0 broad-leaved, 1 conifer), growth stage of stages (the last full-grown).
GenSprite DrawTree(int t, int k, int stage, int stages) {
    const int full = k == 0 ? 40 : 46;
    const int height = 12 + (full - 12) * (stage + 1) / stages;
    GenSprite s = ObjectCanvas(1, 1, std::max(0, height - 6));
    const int bx = 16, by = s.header.lift + s.header.anchor_y;  // the cell's centre
    const int seed = t * 11 + k * 5 + stage;
    const int trunk_w = 2 + stage / 2;
    if (k == 0) {
        FillRect(s.picture, bx - trunk_w / 2, by - height * 45 / 100, trunk_w, height * 45 / 100 + 1, kBark.At(100));
        const double cx = bx, cy = by - height * 0.65, rx = std::min(15.0, height * 0.34), ry = height * 0.33;
        for (int y = 0; y < s.picture.height; ++y)
            for (int x = 0; x < 32; ++x) {
                if (!InEllipse(x, y, cx, cy, rx, ry)) continue;
                // Lit from the upper left.
                const double lx = (x + 0.5 - cx) / rx, ly = (y + 0.5 - cy) / ry;
                const int percent = 112 - static_cast<int>((lx + ly) * 22) + Noise(x, y, seed, 9);
                s.picture.Set(x, y, kCrown[t].At(percent));
            }
    } else {
        FillRect(s.picture, bx - trunk_w / 2, by - 5, trunk_w, 6, kBark.At(90));
        // Three tiers, each a triangle a little narrower than the one below.
        const double top = by - height, base = by - 4;
        for (int tier = 0; tier < 3; ++tier) {
            const double y0 = top + (base - top) * tier / 4.0, y1 = base - (base - top) * (2 - tier) / 5.0;
            const double half = std::min(14.0, height * (0.2 + 0.07 * tier));
            for (int y = 0; y < s.picture.height; ++y)
                for (int x = 0; x < 32; ++x)
                    if (InTriangle(x, y, bx, y0, bx - half, y1, bx + half, y1)) {
                        const int percent = (x < bx ? 100 : 78) + Noise(x, y, seed + tier, 8);
                        s.picture.Set(x, y, kCrown[t].Mix({20, 70, 40}, 40).At(percent));
                    }
        }
    }
    return s;
}

// Felled tree stages 0-2: a stump with fewer logs each time.
GenSprite DrawFelledTree(int stage) {
    GenSprite s = ObjectCanvas(1, 1, 6);
    const int bx = 16, by = s.header.lift + s.header.anchor_y;
    FillRect(s.picture, bx - 2, by - 5, 5, 6, kBark.At(100));
    FillRect(s.picture, bx - 2, by - 6, 5, 1, Rgb(210, 180, 120));  // the cut
    for (int log = 0; log < 3 - stage; ++log) {
        const int y = by + 1 - log * 2, x0 = bx - 12 + log * 2, x1 = bx - 4 + log;
        DrawLine(s.picture, x0, y, x1, y - 1, kBark.At(80));
        DrawLine(s.picture, x0, y + 1, x1, y, kBark.At(60));
        s.picture.Set(x0, y, Rgb(210, 180, 120));
    }
    return s;
}

// Stones of size 0-3: a heap of size + 1 boulders, sprite v of the size.
GenSprite DrawStones(int size, int v) {
    GenSprite s = ObjectCanvas(1, 1, 2 + 3 * size);
    const int bx = 16, by = s.header.lift + s.header.anchor_y;
    for (int n = 0; n <= size; ++n) {
        const double r = 3.0 + size * 1.3 - n * 0.6;
        const double cx = bx + (n % 2 ? 5 : -4) * (n > 0) + Noise(n, v, size, 2);
        const double cy = by - r * 0.5 - (n == size && size > 0 ? 3 : 0) + (n % 3) * 1.5;
        for (int y = 0; y < s.picture.height; ++y)
            for (int x = 0; x < 32; ++x)
                if (InEllipse(x, y, cx, cy, r * 1.3, r)) {
                    const double ly = (y + 0.5 - cy) / r, lx = (x + 0.5 - cx) / (r * 1.3);
                    const int percent = 110 - static_cast<int>((lx + ly) * 25) + Noise(x, y, v * 7 + n, 6);
                    s.picture.Set(x, y, Colour{132, 130, 126}.At(percent));
                }
    }
    return s;
}

// Mineral deposits of size 0-3: size + 1 crystals on a dark base, growing.
GenSprite DrawMinerals(int size, int v) {
    GenSprite s = ObjectCanvas(1, 1, 3 + 3 * size);
    const int bx = 16, by = s.header.lift + s.header.anchor_y;
    for (int y = by - 2; y <= by + 2; ++y)
        for (int x = 0; x < 32; ++x)
            if (InEllipse(x, y, bx, by, 6 + size * 2, 3)) s.picture.Set(x, y, Rgb(70, 64, 72));
    for (int n = 0; n <= size; ++n) {
        const int cx = bx + (n % 2 ? 1 : -1) * (n * 3) + Noise(n, v, size, 1);
        const int h = 5 + size * 2 + (n == 0 ? 2 : 0);
        const int half = 2 + size / 2;
        for (int y = 0; y < s.picture.height; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool upper = InTriangle(x, y, cx, by - h, cx - half, by - h / 3, cx + half, by - h / 3);
                const bool lower = InTriangle(x, y, cx - half, by - h / 3, cx + half, by - h / 3, cx, by);
                if (upper || lower) s.picture.Set(x, y, x < cx ? Rgb(200, 244, 255) : Rgb(96, 180, 220));
            }
    }
    return s;
}

const Colour kMountain[6] = {{}, {190, 150, 92}, {}, {120, 118, 112}, {150, 82, 52}, {92, 96, 104}};

// A mountain on terrain t: sprite 0 on three by three cells, sprite 1 on two by two.
GenSprite DrawMountain(int t, int v) {
    const int cells = v == 0 ? 3 : 2;
    const int lift = v == 0 ? 40 : 28;
    GenSprite s = ObjectCanvas(cells, cells, lift);
    const int w = s.picture.width;
    const double left_y = s.header.lift + s.header.anchor_y, bottom_y = left_y + 8 * cells;
    const double peak_x = w * 0.5 + (t % 2 ? 4 : -4), peak_y = 2;
    const bool snow = t != 1;
    for (int y = 0; y < s.picture.height; ++y)
        for (int x = 0; x < w; ++x) {
            const bool back = InTriangle(x, y, 0, left_y, peak_x, peak_y, w, left_y);
            const bool front = InTriangle(x, y, 0, left_y, w * 0.5, bottom_y, w, left_y);
            if (!back && !front) continue;
            // The face left of the ridge line from the peak to the front corner is lit.
            const double ridge_x = peak_x + (w * 0.5 - peak_x) * (y - peak_y) / (bottom_y - peak_y);
            int percent = (x < ridge_x ? 108 : 72) + Noise(x, y, t * 5 + v, 7);
            int32_t c = kMountain[t].At(percent);
            if (snow && y < peak_y + (left_y - peak_y) * 0.28 + Noise(x, 0, t + v, 2))
                c = x < ridge_x ? Rgb(236, 240, 248) : Rgb(196, 200, 216);
            if (t == 5 && y > bottom_y - 6 - std::abs(x - w * 0.5) * 0.5) c = Rgb(200, 220, 240);  // surf
            s.picture.Set(x, y, c);
        }
    return s;
}

// Decorations of terrain t: 0 a tuft with flowers, 1 a bush, 2 a few pebbles (on water: lily
// pads, reeds and ripples).
GenSprite DrawElement(int t, int v) {
    GenSprite s = ObjectCanvas(1, 1, 8);
    const int bx = 16, by = s.header.lift + s.header.anchor_y;
    const int seed = t * 13 + v;
    if (t == 5) {
        if (v == 0) {
            for (int y = by - 3; y <= by + 3; ++y)
                for (int x = 0; x < 32; ++x)
                    if (InEllipse(x, y, bx, by, 6, 3) && !(x > bx && std::abs(y + 0.5 - by) < 1)) s.picture.Set(x, y, Rgb(60, 150, 60));
            s.picture.Set(bx - 2, by - 1, Rgb(250, 250, 250));
            s.picture.Set(bx - 1, by - 1, Rgb(250, 200, 220));
        } else if (v == 1) {
            for (int n = 0; n < 5; ++n) DrawLine(s.picture, bx - 6 + n * 3, by + 1, bx - 7 + n * 3 + (n & 1) * 2, by - 9 - (n % 3) * 3, Rgb(110, 140, 60));
        } else {
            for (int y = 0; y < s.picture.height; ++y)
                for (int x = 0; x < 32; ++x)
                    if (InEllipse(x, y, bx, by, 9, 4) && !InEllipse(x, y, bx, by, 7.5, 3)) s.picture.Set(x, y, Rgb(170, 200, 236));
        }
        return s;
    }
    const Colour ground = kTerrain[t];
    if (v == 0) {
        const Colour leaf = t == 1 ? Colour{150, 150, 70} : Colour{60, 130, 50};
        for (int n = 0; n < 7; ++n) {
            const int x = bx - 7 + n * 2 + Noise(n, 0, seed, 1), top = by - 4 - static_cast<int>(PixelHash(n, 1, seed) % 5);
            DrawLine(s.picture, x, by, x + Noise(n, 2, seed, 1), top, leaf.At(90 + n * 4));
            if (n % 2 == 0) s.picture.Set(x, top - 1, n % 4 ? Rgb(240, 220, 60) : Rgb(230, 80, 90));
        }
    } else if (v == 1) {
        const Colour bush = t == 1 ? Colour{140, 130, 70} : t == 4 ? Colour{150, 100, 40} : Colour{50, 110, 46};
        for (int y = 0; y < s.picture.height; ++y)
            for (int x = 0; x < 32; ++x)
                if (InEllipse(x, y, bx, by - 4, 8, 6)) s.picture.Set(x, y, bush.At(104 - (y - (by - 10)) * 4 + Noise(x, y, seed, 10)));
    } else {
        for (int n = 0; n < 4; ++n) {
            const double cx = bx - 8 + n * 5 + Noise(n, 3, seed, 1), cy = by - 1 + Noise(n, 4, seed, 2);
            for (int y = 0; y < s.picture.height; ++y)
                for (int x = 0; x < 32; ++x)
                    if (InEllipse(x, y, cx, cy, 2.5, 1.8)) s.picture.Set(x, y, ground.Mix({150, 150, 150}, 50).At(y < cy ? 120 : 85));
        }
    }
    return s;
}

// --- Panel pictures -------------------------------------------------------------------------

GenSprite DrawTargetMark(int frame) {
    GenSprite s = FlatCanvas(32, 16);
    s.header.anchor_x = 16;
    s.header.anchor_y = 8;
    const double r = 15 - frame * 2.5;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            if (InEllipse(x, y, 16, 8, r, r / 2) && !InEllipse(x, y, 16, 8, r - 2, r / 2 - 1.5)) s.picture.Set(x, y, Rgb(240, 40, 30));
    for (int d = 1; d <= 3; ++d) {
        s.picture.Set(16 - d, 8, Rgb(255, 220, 60));
        s.picture.Set(15 + d, 8, Rgb(255, 220, 60));
    }
    return s;
}

// A raised grey square with a symbol.
GenSprite DrawButton(int kind) {
    GenSprite s = FlatCanvas(32, 32);
    Picture& p = s.picture;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int32_t c = Rgb(176, 172, 164);
            if (x == 0 || y == 0) c = Rgb(240, 240, 236);
            if (x == 31 || y == 31) c = Rgb(64, 62, 60);
            p.Set(x, y, c);
        }
    const int32_t ink = Rgb(24, 32, 56);
    switch (kind) {
        case 0:
        case 1:
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    if (kind == 0 ? InTriangle(x, y, 8, 16, 22, 7, 22, 25) : InTriangle(x, y, 24, 16, 10, 7, 10, 25)) p.Set(x, y, ink);
            break;
        case 2:  // three shapes: square, circle, triangle
            FillRect(p, 5, 18, 7, 7, Rgb(200, 40, 40));
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    if (InEllipse(x, y, 16, 10, 4, 4)) p.Set(x, y, Rgb(40, 140, 40));
                    if (InTriangle(x, y, 24, 17, 20, 25, 28, 25)) p.Set(x, y, Rgb(40, 60, 200));
                }
            break;
        case 3:
            for (int d = -1; d <= 1; ++d) {
                DrawLine(p, 8 + d, 8, 23 + d, 23, Rgb(200, 30, 30));
                DrawLine(p, 23 + d, 8, 8 + d, 23, Rgb(200, 30, 30));
            }
            break;
        case 4:  // a basket with a log on it
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    if (InTriangle(x, y, 6, 15, 26, 15, 16, 27) || (y >= 15 && y <= 20 && x >= 8 && x <= 24)) p.Set(x, y, (x + y) % 3 ? Rgb(160, 110, 50) : Rgb(120, 80, 36));
            FillRect(p, 9, 10, 14, 4, kBark.At(100));
            FillRect(p, 21, 10, 2, 4, Rgb(210, 180, 120));
            break;
    }
    return s;
}

// A framed photo of a landscape resource: 0 tree, 1 stone, 2 and 3 the two minerals.
GenSprite DrawPhoto(int kind) {
    GenSprite s = FlatCanvas(48, 40);
    Picture& p = s.picture;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
            int32_t c = y < 24 ? Rgb(150 + y * 3, 190 + y * 2, 240) : kTerrain[2].At(90 + Noise(x, y, kind, 8));
            if (x < 2 || y < 2 || x > 45 || y > 37) c = Rgb(90, 70, 40);
            p.Set(x, y, c);
        }
    auto paste = [&p](const GenSprite& object, int ox, int oy) {
        for (int y = 0; y < object.picture.height; ++y)
            for (int x = 0; x < object.picture.width; ++x) {
                const int32_t c = object.picture.Get(x, y);
                if (c >= 0) p.Set(ox + x, oy + y, c);
            }
    };
    if (kind == 0) {
        const GenSprite tree = DrawTree(2, 0, 2, 4);
        paste(tree, 8, 35 - tree.header.lift - tree.header.anchor_y);
    } else if (kind == 1) {
        const GenSprite stones = DrawStones(3, 0);
        paste(stones, 8, 37 - stones.picture.height);
    } else {
        GenSprite minerals = DrawMinerals(3, kind);
        if (kind == 3)  // the second mineral in gold
            for (int32_t& c : minerals.picture.pixels)
                if (c >= 0 && c != Rgb(70, 64, 72)) c = c == Rgb(200, 244, 255) ? Rgb(255, 236, 120) : Rgb(210, 160, 40);
        paste(minerals, 8, 37 - minerals.picture.height);
    }
    return s;
}

// Game-list icons: 0 won (a check mark), 1 lost (a cross), 2 playing (a play triangle), 3 not
// played (an empty ring).
GenSprite DrawIcon(int kind) {
    GenSprite s = FlatCanvas(16, 16);
    Picture& p = s.picture;
    for (int d = 0; d <= 1; ++d) {
        if (kind == 0) {
            DrawLine(p, 2, 8 + d, 6, 12 + d, Rgb(30, 170, 40));
            DrawLine(p, 6, 12 + d, 13, 3 + d, Rgb(30, 170, 40));
        } else if (kind == 1) {
            DrawLine(p, 3 + d, 3, 12 + d, 12, Rgb(210, 30, 30));
            DrawLine(p, 12 + d, 3, 3 + d, 12, Rgb(210, 30, 30));
        }
    }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (kind == 2 && InTriangle(x, y, 4, 2, 4, 14, 13, 8)) p.Set(x, y, Rgb(240, 200, 30));
            if (kind == 3 && InEllipse(x, y, 8, 8, 6, 6) && !InEllipse(x, y, 8, 8, 4.5, 4.5)) p.Set(x, y, Rgb(140, 140, 140));
        }
    return s;
}

// --- Unit and building ----------------------------------------------------------------------

// A worker seen from above-front in facing f (0-7, 45 degrees apart, 0 towards the screen's
// top, clockwise), his tool held out that way; the tunic is team-coloured.
GenSprite DrawUnit(int facing) {
    GenSprite s = FlatCanvas(24, 32);
    s.header.footprint_rows = 1;
    s.header.footprint_columns = 1;
    s.header.anchor_x = 12;
    s.header.anchor_y = 28;
    Picture& p = s.picture;
    // Directions from a table rather than sin and cos, whose last bits may differ between
    // libraries: the bytes must not.
    static const double kFacing[8][2] = {{0, -1}, {0.7071, -0.7071}, {1, 0}, {0.7071, 0.7071},
                                         {0, 1}, {-0.7071, 0.7071}, {-1, 0}, {-0.7071, -0.7071}};
    const double fx = kFacing[facing][0], fy = kFacing[facing][1];
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 24; ++x)
            if (InEllipse(x, y, 12, 28, 7, 3)) p.Set(x, y, Rgb(40, 44, 36));  // shadow
    const bool behind = fy < -0.1;  // the tool is drawn first when it points away
    auto tool = [&] {
        const int x0 = 12 + static_cast<int>(fx * 4), y0 = 18 + static_cast<int>(fy * 2);
        const int x1 = 12 + static_cast<int>(fx * 11), y1 = 16 + static_cast<int>(fy * 6);
        DrawLine(p, x0, y0, x1, y1, kBark.At(100));
        p.Set(x1, y1 - 1, Rgb(200, 200, 210));
        p.Set(x1, y1 + 1, Rgb(200, 200, 210));
    };
    if (behind) tool();
    FillRect(p, 9, 22, 2, 6, Rgb(60, 50, 40));   // legs
    FillRect(p, 13, 22, 2, 6, Rgb(60, 50, 40));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 24; ++x) {
            if (InEllipse(x, y, 12, 18, 5, 6)) p.Set(x, y, kTeam);
            if (InEllipse(x, y, 12 + fx * 1.5, 9 + fy * 0.8, 3.5, 3.5)) p.Set(x, y, Rgb(230, 186, 150));
        }
    // Eyes on the side the worker faces.
    if (fy > -0.5) {
        p.Set(12 + static_cast<int>(std::lround(fx * 2.5)) - (std::abs(fx) < 0.5 ? 1 : 0), 9, Rgb(30, 30, 30));
        if (std::abs(fx) < 0.5) p.Set(13, 9, Rgb(30, 30, 30));
    }
    if (!behind) tool();
    return s;
}

// A building on n by n cells: walls on an inset footprint, a team-coloured roof, a door.
GenSprite DrawBuilding(int n) {
    GenSprite s = ObjectCanvas(n, n, 30);
    Picture& p = s.picture;
    const int w = p.width;
    const double cx = w / 2.0, cy = s.header.lift + 8 * n;  // the footprint's centre
    const double a = 14 * n, wall = 22;                     // inset half-width, wall height
    auto in_diamond = [](double x, double y, double mx, double my, double half) {
        return std::abs(x - mx) / half + std::abs(y - my) / (half / 2) <= 1.0;
    };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            bool paved = false;
            for (int i = 0; i < n && !paved; ++i)
                for (int j = 0; j < n && !paved; ++j) paved = InCell(x, y, CellX(i, j), CellY(s, i, j));
            if (paved) p.Set(x, y, Colour{150, 146, 136}.At(PixelHash(x, y, 3) % 7 == 0 ? 108 : 100));
            // Walls: below the roof's outline and above the inset footprint's front edges.
            const double front = cy + (a / 2) * (1 - std::abs(px - cx) / a);
            if (std::abs(px - cx) < a && py <= front && py >= front - wall) {
                const bool left = px < cx;
                int32_t c = left ? Rgb(200, 176, 140) : Rgb(150, 128, 100);
                if (static_cast<int>(front - py) % 6 == 0) c = left ? Rgb(180, 156, 120) : Rgb(130, 110, 86);
                if (left && px > cx - 16 && px < cx - 9 && py > front - 12) c = Rgb(60, 40, 28);  // door
                p.Set(x, y, c);
            }
            if (in_diamond(px, py + wall, cx, cy, a)) p.Set(x, y, kTeam);
        }
    // A flag on the roof, team-coloured as well.
    DrawLine(p, static_cast<int>(cx), static_cast<int>(cy - wall - 16), static_cast<int>(cx), static_cast<int>(cy - wall), Rgb(60, 50, 40));
    FillRect(p, static_cast<int>(cx) + 1, static_cast<int>(cy - wall - 16), 7, 4, kTeam);
    return s;
}

// --- Archives -------------------------------------------------------------------------------

GenSprite DrawRowSprite(const SPRITE_MANIFEST_ROW& row, int i, int fog_palette) {
    switch (row.art) {
        case SPRITE_ART::kGround: return DrawGround(row.variant % 6, row.variant / 6, i);
        case SPRITE_ART::kSlope: return DrawSlope(row.variant, i % 3);
        case SPRITE_ART::kFog: return DrawFogTile(i, fog_palette);
        case SPRITE_ART::kOffMap: return DrawOffMap();
        case SPRITE_ART::kDebug: return DrawDebug();
        case SPRITE_ART::kTree: return DrawTree(row.variant % 5, row.variant / 5, i, row.count);
        case SPRITE_ART::kFelledTree: return DrawFelledTree(std::min(i, 2));
        case SPRITE_ART::kStone: return DrawStones(row.variant, i);
        case SPRITE_ART::kMineral: return DrawMinerals(row.variant, i);
        case SPRITE_ART::kMountain: return DrawMountain(row.variant, i % 2);
        case SPRITE_ART::kElement: return DrawElement(row.variant, i % 3);
        case SPRITE_ART::kTargetMark: return DrawTargetMark(i % 5);
        case SPRITE_ART::kButton: return DrawButton(row.variant);
        case SPRITE_ART::kPhoto: return DrawPhoto(row.variant);
        case SPRITE_ART::kIcon: return DrawIcon(row.variant);
        case SPRITE_ART::kUnitStand: return DrawUnit(i % 8);
        case SPRITE_ART::kUnitWalk:
        case SPRITE_ART::kUnitStrike: return DrawUnit(i / 2);
        case SPRITE_ART::kUnitDeath: return DrawUnit(0);
        case SPRITE_ART::kBuilding: return DrawBuilding(BuildingArtFootprint(row.variant));
        case SPRITE_ART::kTypeIcon: return DrawPhoto(row.variant % 4);
        case SPRITE_ART::kProjectile:
        case SPRITE_ART::kFire:
        case SPRITE_ART::kDust:
        case SPRITE_ART::kDebris: return DrawTargetMark(i % 5);
    }
    return FlatCanvas(1, 1);
}

// Collects an archive's palettes while its sprites are added: a sprite goes into the open
// palette when its colours fit there, else into a new one, so that every sprite needs a single
// palette. Entry 0 of each palette is the team-colour slot.
class PaletteSet {
public:
    explicit PaletteSet(kl::GiaArchiveWriter& writer) : writer_(writer) {}

    // A palette given whole (the fog palette); answers its number.
    int AddFixed(const std::vector<uint16_t>& colours) {
        palettes_.push_back(colours);
        open_ = -1;
        return static_cast<int>(palettes_.size()) - 1;
    }

    kl::CODE_IMAGE Encode(const Picture& picture) {
        kl::CODE_IMAGE image;
        image.width = picture.width;
        image.height = picture.height;
        image.palette.assign(picture.pixels.size(), -1);
        image.index.assign(picture.pixels.size(), 0);
        if (picture.fixed_palette >= 0) {
            for (size_t i = 0; i < picture.pixels.size(); ++i)
                if (picture.pixels[i] >= 0) {
                    image.palette[i] = static_cast<int16_t>(picture.fixed_palette);
                    image.index[i] = static_cast<uint8_t>(picture.pixels[i]);
                }
            return image;
        }
        std::vector<uint16_t> fresh;
        for (int32_t c : picture.pixels)
            if (c >= 0 && std::find(fresh.begin(), fresh.end(), c) == fresh.end()) fresh.push_back(static_cast<uint16_t>(c));
        if (open_ < 0 || CountMissing(palettes_[open_], fresh) + palettes_[open_].size() > kMaxColours) {
            palettes_.push_back({kDefaultTeamColour});
            open_ = static_cast<int>(palettes_.size()) - 1;
        }
        std::vector<uint16_t>& palette = palettes_[open_];
        for (uint16_t c : fresh)
            if (std::find(palette.begin() + 1, palette.end(), c) == palette.end()) palette.push_back(c);
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            const int32_t c = picture.pixels[i];
            if (c == kClear) continue;
            image.palette[i] = static_cast<int16_t>(open_);
            image.index[i] = c == kTeam ? 0 : static_cast<uint8_t>(std::find(palette.begin() + 1, palette.end(), c) - palette.begin());
        }
        return image;
    }

    bool WritePalettes() {
        for (const std::vector<uint16_t>& palette : palettes_)
            if (writer_.AddPalette(palette) < 0) return false;
        return true;
    }

private:
    static constexpr size_t kMaxColours = 255;
    // Team-coloured pixels show this until a team colour is written into the slot.
    static constexpr uint16_t kDefaultTeamColour = 0x7C00;

    static size_t CountMissing(const std::vector<uint16_t>& palette, const std::vector<uint16_t>& colours) {
        size_t missing = 0;
        for (uint16_t c : colours)
            if (std::find(palette.begin() + 1, palette.end(), c) == palette.end()) ++missing;
        return missing;
    }

    kl::GiaArchiveWriter& writer_;
    std::vector<std::vector<uint16_t>> palettes_;
    int open_ = -1;
};

bool GenerateArchive(const GEN_CONTEXT& ctx, const std::string& file) {
    kl::GiaArchiveWriter writer(15);
    PaletteSet palettes(writer);
    int fog_palette = -1;
    for (const SPRITE_MANIFEST_ROW& row : SpriteManifest()) {
        if (row.archive != file) continue;
        if (row.art == SPRITE_ART::kFog && fog_palette < 0) fog_palette = palettes.AddFixed(FogPalette());
        const std::vector<std::string> names = SpriteManifestNames(row);
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            GenSprite sprite = DrawRowSprite(row, i, fog_palette);
            sprite.header.name = names[i];
            if (writer.AddImage(sprite.header, palettes.Encode(sprite.picture)) < 0) {
                std::fprintf(stderr, "gen_data: sprite %zu of %s refused\n", static_cast<size_t>(i), file.c_str());
                return false;
            }
        }
    }
    if (!palettes.WritePalettes()) {
        std::fprintf(stderr, "gen_data: a palette of %s is too large\n", file.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes = writer.Bytes();
    return WriteGeneratedFile(ctx, std::filesystem::path("Object") / file, bytes.data(), bytes.size());
}

}  // namespace

bool GenerateSprites(const GEN_CONTEXT& ctx) {
    for (const std::string& file : SpriteManifestArchives())
        if (!GenerateArchive(ctx, file)) return false;
    return true;
}
