// The sprite archives of the "Object" folder, one per archive of the sprite manifest, every
// sprite drawn by code: ground diamonds, slopes, fog tiles, trees, stones, mineral deposits,
// mountains, decorations, panel pictures, the units and buildings of both races and their
// effects. Pictures are plain; names, sizes, anchors and palettes are what the game reads. No clock and no random generator: the
// small texture noise is a hash of the pixel position, so every run writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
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

// A raised 32 x 32 button face, the ground of every panel button.
GenSprite ButtonFace(int32_t face) {
    GenSprite s = FlatCanvas(32, 32);
    Picture& p = s.picture;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int32_t c = face;
            if (x == 0 || y == 0) c = Rgb(240, 240, 236);
            if (x == 31 || y == 31) c = Rgb(64, 62, 60);
            p.Set(x, y, c);
        }
    return s;
}

// A raised grey square with a symbol.
GenSprite DrawButton(int kind) {
    GenSprite s = ButtonFace(Rgb(176, 172, 164));
    Picture& p = s.picture;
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

// --- Command, resource and property pictures of the panel -----------------------------------


// A blade from (x0, y0) to its hilt end (x1, y1), with a cross-guard near the hilt.
void DrawSword(Picture& p, int x0, int y0, int x1, int y1) {
    DrawLine(p, x0, y0, x1, y1, Rgb(220, 222, 230));
    DrawLine(p, x0 + 1, y0, x1 + 1, y1, Rgb(150, 152, 164));
    const int hx = x1 + (x0 - x1) / 5, hy = y1 + (y0 - y1) / 5;
    const int turn = (x0 > x1) == (y0 > y1) ? 1 : -1;
    DrawLine(p, hx - 3, hy + 3 * turn, hx + 3, hy - 3 * turn, Rgb(150, 110, 40));
}

// A heater shield: straight sides down to half its height, then a point.
void FillShield(Picture& p, int cx, int top, int w, int h, int32_t colour) {
    for (int y = top; y < top + h; ++y)
        for (int x = cx - w / 2; x <= cx + w / 2; ++x) {
            const int depth = y - top;
            const int half = depth < h / 2 ? w / 2 : (w / 2) * (h - depth) / (h - h / 2);
            if (std::abs(x - cx) <= half) p.Set(x, y, colour);
        }
}

// Command buttons: 0 move (an arrow), 1 patrol (two opposed arrows), 2 stop (a red sign),
// 3 attack (crossed swords), 4 hold position (a shield on a post).
GenSprite DrawCommandIcon(int kind) {
    GenSprite s = ButtonFace(Rgb(176, 172, 164));
    Picture& p = s.picture;
    const int32_t ink = Rgb(24, 32, 56);
    switch (kind) {
        case 0:
            for (int d = -1; d <= 1; ++d) DrawLine(p, 8 + d, 24, 20 + d, 12, ink);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    if (InTriangle(x, y, 25, 7, 14, 10, 22, 18)) p.Set(x, y, ink);
            break;
        case 1:
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    if (InTriangle(x, y, 26, 11, 19, 6, 19, 16) || InTriangle(x, y, 6, 21, 13, 16, 13, 26))
                        p.Set(x, y, ink);
            FillRect(p, 7, 10, 12, 3, ink);
            FillRect(p, 13, 20, 12, 3, ink);
            break;
        case 2:
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const int dx = std::abs(x - 16), dy = std::abs(y - 16);
                    if (dx <= 10 && dy <= 10 && dx + dy <= 14) p.Set(x, y, Rgb(200, 30, 30));
                    if (dx <= 7 && dy <= 2) p.Set(x, y, Rgb(250, 250, 250));
                }
            break;
        case 3:
            DrawSword(p, 6, 6, 24, 24);
            DrawSword(p, 25, 6, 7, 24);
            break;
        case 4:
            FillRect(p, 15, 6, 2, 22, Rgb(110, 80, 40));
            FillShield(p, 16, 9, 16, 16, Rgb(40, 70, 160));
            FillShield(p, 16, 11, 10, 11, Rgb(220, 190, 60));
            break;
    }
    return s;
}

// Resource pictures (16 x 16): 0 a log, 1 a stone, 2 and 3 crystals of the two minerals,
// 4 magic (a star), 5 invisibility (a veiled eye), 6 population (a figure).
GenSprite DrawResourceIcon(int kind) {
    GenSprite s = FlatCanvas(16, 16);
    Picture& p = s.picture;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            switch (kind) {
                case 0:
                    if (y >= 6 && y <= 10 && x >= 2 && x <= 12) p.Set(x, y, (x + y) % 4 ? kBark.At(100) : kBark.At(80));
                    if (InEllipse(x, y, 13, 8, 2, 2.6)) p.Set(x, y, Rgb(214, 180, 120));
                    break;
                case 1:
                    if (InEllipse(x, y, 8, 9, 6, 4.5)) p.Set(x, y, y < 8 ? Rgb(170, 168, 160) : Rgb(120, 118, 112));
                    break;
                case 2:
                case 3: {
                    const int32_t light = kind == 2 ? Rgb(120, 200, 255) : Rgb(220, 140, 255);
                    const int32_t dark = kind == 2 ? Rgb(30, 90, 200) : Rgb(120, 40, 170);
                    if (InTriangle(x, y, 8, 1, 3, 8, 13, 8) || InTriangle(x, y, 3, 8, 13, 8, 8, 15))
                        p.Set(x, y, x < 8 ? light : dark);
                    break;
                }
                case 4: {
                    const int dx = std::abs(x - 8), dy = std::abs(y - 8);
                    if ((dx <= 1 && dy <= 7) || (dy <= 1 && dx <= 7) || (dx == dy && dx <= 4)) p.Set(x, y, Rgb(90, 230, 240));
                    break;
                }
                case 5:
                    if (InEllipse(x, y, 8, 8, 7, 4)) p.Set(x, y, Rgb(230, 230, 230));
                    if (InEllipse(x, y, 8, 8, 2.5, 2.5)) p.Set(x, y, Rgb(40, 40, 60));
                    if (y < 8 && InEllipse(x, y, 8, 8, 7.5, 5)) p.Set(x, y, Rgb(110, 110, 130));  // the veil
                    break;
                case 6:
                    if (InEllipse(x, y, 8, 4, 2.5, 2.5)) p.Set(x, y, Rgb(230, 186, 150));
                    if (y >= 7 && y <= 14 && std::abs(x - 8) <= 3) p.Set(x, y, Rgb(60, 120, 60));
                    break;
            }
        }
    return s;
}

// Property pictures (16 x 16) in a frame of the race (grey Karvon, brown Rovivadi), by
// property: 0 life, 1 defence, 2 magic defence, 3 strength, 4 magic strength, 5 invisibility,
// 6 healing, 7 transport, 8 magic, 9 detection, 10 radius, 11 capacity, 12 population.
GenSprite DrawPropertyIcon(int variant) {
    const int kind = variant / 2;
    const bool karvon = variant % 2 == 1;
    GenSprite s = FlatCanvas(16, 16);
    Picture& p = s.picture;
    const int32_t frame = karvon ? Rgb(120, 124, 132) : Rgb(122, 88, 52);
    const int32_t back = karvon ? Rgb(44, 48, 58) : Rgb(52, 40, 28);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) p.Set(x, y, x == 0 || y == 0 || x == 15 || y == 15 ? frame : back);
    const int32_t star = Rgb(90, 230, 240);
    auto mark_star = [&] {
        for (int d = -1; d <= 1; ++d) {
            p.Set(12 + d, 3, star);
            p.Set(12, 3 + d, star);
        }
    };
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 15; ++x) {
            const int dx = std::abs(x - 8), dy = std::abs(y - 8);
            switch (kind) {
                case 0:
                    if (InEllipse(x, y, 5.5, 6, 2.6, 2.6) || InEllipse(x, y, 10.5, 6, 2.6, 2.6) || InTriangle(x, y, 3, 7, 13, 7, 8, 13))
                        p.Set(x, y, Rgb(220, 40, 40));
                    break;
                case 5:
                case 9:
                    if (InEllipse(x, y, 8, 8, 6, 3.5)) p.Set(x, y, kind == 9 ? Rgb(230, 230, 230) : Rgb(150, 150, 170));
                    if (InEllipse(x, y, 8, 8, 2, 2)) p.Set(x, y, kind == 9 ? Rgb(200, 40, 40) : Rgb(40, 40, 60));
                    break;
                case 6:
                case 8:
                    if ((dx <= 1 && dy <= 6) || (dy <= 1 && dx <= 6)) p.Set(x, y, kind == 8 ? star : Rgb(240, 240, 240));
                    break;
                case 7:
                    if (x >= 2 && x <= 13 && y >= 5 && y <= 9) p.Set(x, y, Rgb(150, 110, 60));
                    if (InEllipse(x, y, 5, 11, 2, 2) || InEllipse(x, y, 11, 11, 2, 2)) p.Set(x, y, Rgb(60, 60, 60));
                    break;
                case 10:
                    if ((InEllipse(x, y, 8, 8, 6, 6) && !InEllipse(x, y, 8, 8, 5, 5)) ||
                        (InEllipse(x, y, 8, 8, 2.5, 2.5) && !InEllipse(x, y, 8, 8, 1.5, 1.5)))
                        p.Set(x, y, Rgb(220, 200, 80));
                    break;
                case 11:
                    if (x >= 3 && x <= 12 && y >= 5 && y <= 12)
                        p.Set(x, y, x == 3 || x == 12 || y == 12 || y == 5 ? Rgb(180, 140, 80) : Rgb(120, 90, 50));
                    break;
                case 12:
                    if (InEllipse(x, y, 8, 4, 2.2, 2.2)) p.Set(x, y, Rgb(230, 186, 150));
                    if (y >= 7 && y <= 13 && dx <= 3) p.Set(x, y, Rgb(60, 140, 60));
                    break;
            }
        }
    switch (kind) {
        case 1:
        case 2:
            FillShield(p, 8, 3, 10, 10, Rgb(70, 110, 190));
            if (kind == 2) mark_star();
            break;
        case 3:
        case 4:
            DrawSword(p, 12, 2, 3, 13);
            if (kind == 4) mark_star();
            break;
    }
    return s;
}

// Spare panel buttons: 0 empty, 1 empty beside the radar, 2 policy (two hands), 3 chat.
GenSprite DrawPanelButton(int kind) {
    GenSprite s = ButtonFace(kind == 1 ? Rgb(150, 164, 150) : Rgb(176, 172, 164));
    Picture& p = s.picture;
    if (kind == 2) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                if (InEllipse(x, y, 11, 16, 6, 4)) p.Set(x, y, Rgb(230, 186, 150));
                if (InEllipse(x, y, 21, 16, 6, 4)) p.Set(x, y, Rgb(196, 150, 110));
            }
        FillRect(p, 2, 14, 4, 5, Rgb(40, 70, 160));
        FillRect(p, 26, 14, 4, 5, Rgb(160, 40, 40));
    } else if (kind == 3) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (InEllipse(x, y, 16, 13, 11, 7) || InTriangle(x, y, 9, 17, 15, 19, 7, 26)) p.Set(x, y, Rgb(250, 250, 246));
        for (int x = 10; x <= 22; x += 4) FillRect(p, x, 12, 2, 2, Rgb(40, 40, 40));
    }
    return s;
}

// --- What the start-up looks up besides ------------------------------------------------------

// A diamond outline of a placement-grid cell, w x h, in a colour.
GenSprite DrawGridCell(int w, int h, int32_t colour) {
    GenSprite s = FlatCanvas(w, h);
    s.header.anchor_x = 0;
    s.header.anchor_y = h / 2;
    const int hw = w / 2, hh = h / 2;
    DrawLine(s.picture, 0, hh, hw, 0, colour);
    DrawLine(s.picture, hw, 0, w - 1, hh, colour);
    DrawLine(s.picture, w - 1, hh, hw, h - 1, colour);
    DrawLine(s.picture, hw, h - 1, 0, hh, colour);
    return s;
}

// A trigger's icon (32 x 32): 0 timer, 1 user, 2 mineral, 3 stone, 4 tree, 5 energy, 6 player.
GenSprite DrawTriggerIcon(int kind) {
    GenSprite s = ButtonFace(Rgb(120, 130, 150));
    Picture& p = s.picture;
    for (int y = 2; y < 30; ++y)
        for (int x = 2; x < 30; ++x) {
            switch (kind) {
                case 0:
                    if (InEllipse(x, y, 16, 16, 11, 11)) p.Set(x, y, Rgb(240, 240, 230));
                    if (!InEllipse(x, y, 16, 16, 10, 10) && InEllipse(x, y, 16, 16, 11, 11)) p.Set(x, y, Rgb(40, 40, 40));
                    break;
                case 1:
                    if (InEllipse(x, y, 16, 10, 5, 5)) p.Set(x, y, Rgb(230, 186, 150));
                    if (y >= 16 && y <= 27 && std::abs(x - 16) <= 7) p.Set(x, y, Rgb(200, 160, 40));
                    break;
                case 2:
                    if (InTriangle(x, y, 16, 4, 8, 16, 24, 16) || InTriangle(x, y, 8, 16, 24, 16, 16, 28))
                        p.Set(x, y, x < 16 ? Rgb(120, 200, 255) : Rgb(30, 90, 200));
                    break;
                case 3:
                    if (InEllipse(x, y, 16, 18, 11, 8)) p.Set(x, y, y < 17 ? Rgb(170, 168, 160) : Rgb(120, 118, 112));
                    break;
                case 4:
                    if (InTriangle(x, y, 16, 3, 6, 22, 26, 22)) p.Set(x, y, Rgb(40, 130, 50));
                    if (y >= 22 && y <= 28 && std::abs(x - 16) <= 2) p.Set(x, y, kBark.At(100));
                    break;
                case 5:
                    if (InTriangle(x, y, 19, 3, 8, 18, 16, 18) || InTriangle(x, y, 16, 14, 24, 14, 12, 29))
                        p.Set(x, y, Rgb(250, 220, 40));
                    break;
                case 6:
                    if (x >= 9 && x <= 11 && y >= 4 && y <= 28) p.Set(x, y, Rgb(90, 70, 40));
                    if (x >= 12 && x <= 26 && y >= 5 && y <= 14) p.Set(x, y, kTeam);
                    break;
            }
        }
    if (kind == 0) {
        DrawLine(p, 16, 16, 16, 8, Rgb(40, 40, 40));
        DrawLine(p, 16, 16, 22, 16, Rgb(200, 30, 30));
    }
    return s;
}

// A comparison icon of the law editor (32 x 32): 0 =, 1 !=, 2 <, 3 >, 4 <=, 5 >=.
GenSprite DrawComparisonIcon(int kind) {
    GenSprite s = ButtonFace(Rgb(220, 216, 200));
    Picture& p = s.picture;
    const int32_t ink = Rgb(24, 32, 56);
    auto bar = [&](int y) { FillRect(p, 9, y, 14, 2, ink); };
    switch (kind) {
        case 0: bar(12); bar(18); break;
        case 1:
            bar(12);
            bar(18);
            for (int d = 0; d <= 1; ++d) DrawLine(p, 19 + d, 7, 12 + d, 24, ink);
            break;
        case 2:
        case 4:
            for (int d = 0; d <= 1; ++d) {
                DrawLine(p, 22, 7 + d, 9, 14 + d, ink);
                DrawLine(p, 9, 14 + d, 22, 21 + d, ink);
            }
            if (kind == 4) bar(25);
            break;
        case 3:
        case 5:
            for (int d = 0; d <= 1; ++d) {
                DrawLine(p, 9, 7 + d, 22, 14 + d, ink);
                DrawLine(p, 22, 14 + d, 9, 21 + d, ink);
            }
            if (kind == 5) bar(25);
            break;
    }
    return s;
}

// The law windows' operand pictures: none chosen, a number, a location, a text.
GenSprite DrawOperandIcon(int kind) {
    GenSprite s = ButtonFace(Rgb(200, 210, 224));
    Picture& p = s.picture;
    const int32_t ink = Rgb(24, 32, 56);
    switch (kind) {
        case 0: break;
        case 1:  // "1" and "2" side by side
            FillRect(p, 10, 8, 2, 16, ink);
            FillRect(p, 16, 8, 7, 2, ink);
            FillRect(p, 21, 10, 2, 6, ink);
            FillRect(p, 16, 15, 7, 2, ink);
            FillRect(p, 16, 17, 2, 6, ink);
            FillRect(p, 16, 22, 7, 2, ink);
            break;
        case 2:  // a marked rectangle of the map
            for (int y = 7; y < 25; ++y)
                for (int x = 6; x < 26; ++x)
                    if (x < 8 || x >= 24 || y < 9 || y >= 23) p.Set(x, y, Rgb(200, 40, 40));
            break;
        case 3:  // lines of text
            for (int y = 8; y < 24; y += 5) FillRect(p, 7, y, y == 23 ? 10 : 18, 2, ink);
            break;
    }
    return s;
}

// The rows of kStartupIcon, in manifest order.
GenSprite DrawStartupIcon(int variant) {
    switch (variant) {
        case 0:
        case 1: {  // a check box, empty or ticked and greyed
            GenSprite s = FlatCanvas(16, 16);
            Picture& p = s.picture;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    p.Set(x, y, x == 0 || y == 0 || x == 15 || y == 15 ? Rgb(64, 62, 60) : Rgb(250, 250, 246));
            if (variant == 1)
                for (int d = 0; d <= 1; ++d) {
                    DrawLine(p, 3, 8 + d, 6, 11 + d, Rgb(120, 120, 120));
                    DrawLine(p, 6, 11 + d, 12, 4 + d, Rgb(120, 120, 120));
                }
            return s;
        }
        case 2: {  // the frame drawn around a production picture
            GenSprite s = FlatCanvas(48, 40);
            Picture& p = s.picture;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 48; ++x)
                    if (x < 2 || y < 2 || x >= 46 || y >= 38) p.Set(x, y, Rgb(250, 210, 60));
            return s;
        }
        case 3: return DrawGridCell(32, 16, Rgb(60, 220, 60));
        case 4: return DrawGridCell(64, 32, Rgb(60, 220, 60));
        case 5: return DrawGridCell(32, 16, Rgb(230, 50, 40));
        case 6: return DrawGridCell(64, 32, Rgb(230, 50, 40));
        case 7: return DrawGridCell(32, 16, Rgb(240, 220, 60));
        case 8:
        case 9: {  // the idle-worker button of each race
            GenSprite s = ButtonFace(variant == 8 ? Rgb(150, 156, 170) : Rgb(150, 130, 96));
            Picture& p = s.picture;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    if (InEllipse(x, y, 16, 10, 4.5, 4.5)) p.Set(x, y, variant == 8 ? Rgb(230, 186, 150) : Rgb(110, 150, 80));
                    if (y >= 16 && y <= 27 && std::abs(x - 16) <= 6) p.Set(x, y, kTeam);
                }
            FillRect(p, 22, 20, 6, 2, Rgb(200, 200, 210));  // the tool laid down
            return s;
        }
        default:
            if (variant < 17) return DrawTriggerIcon(variant - 10);
            if (variant < 23) return DrawComparisonIcon(variant - 17);
            return DrawOperandIcon(variant - 23);
    }
}

// --- Units ----------------------------------------------------------------------------------

// Ground directions of the eight facings (0 towards the screen's top, clockwise), from a table
// rather than sin and cos, whose last bits may differ between libraries: the bytes must not.
const double kFacing[8][2] = {{0, -1}, {0.7071, -0.7071}, {1, 0}, {0.7071, 0.7071},
                              {0, 1}, {-0.7071, 0.7071}, {-1, 0}, {-0.7071, -0.7071}};

int Round(double v) { return static_cast<int>(std::lround(v)); }

// A line `width` pixels thick, widened across its main direction.
void DrawWideLine(Picture& p, double x0, double y0, double x1, double y1, int32_t colour, int width) {
    const bool steep = std::abs(y1 - y0) >= std::abs(x1 - x0);
    for (int k = 0; k < width; ++k)
        DrawLine(p, Round(x0) + (steep ? k : 0), Round(y0) + (steep ? 0 : k), Round(x1) + (steep ? k : 0),
                 Round(y1) + (steep ? 0 : k), colour);
}

// Calls f(x, y) for the pixels of the ellipse, visiting its bounding box only.
template <typename F>
void ForEllipse(const Picture& p, double cx, double cy, double rx, double ry, F f) {
    const int x0 = std::max(0, static_cast<int>(cx - rx) - 1), x1 = std::min(p.width - 1, static_cast<int>(cx + rx) + 1);
    const int y0 = std::max(0, static_cast<int>(cy - ry) - 1), y1 = std::min(p.height - 1, static_cast<int>(cy + ry) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (InEllipse(x, y, cx, cy, rx, ry)) f(x, y);
}

void FillEllipse(Picture& p, double cx, double cy, double rx, double ry, int32_t colour) {
    ForEllipse(p, cx, cy, rx, ry, [&](int x, int y) { p.Set(x, y, colour); });
}

enum class POSE { kStand, kStepA, kStepB, kWindUp, kStrike, kKneel };

// A point of a unit's body: forward along its facing, to its right side, and up from the feet.
struct BODY_POINT {
    double fwd, side, up;
    BODY_POINT Plus(const BODY_POINT& d, double k) const { return {fwd + d.fwd * k, side + d.side * k, up + d.up * k}; }
};

const Colour kSteel{158, 164, 178};
const Colour kLeather{126, 86, 52};
const Colour kFur{134, 94, 56};
const Colour kWood{112, 78, 44};
const Colour kFlint{150, 146, 134};
const Colour kBone{226, 216, 186};

// Unit 0-5 (Karvon worker, swordsman, archer; Rovivadi gatherer, guard, slinger) in facing 0-7
// and a pose, seen from above-front, the feet on the anchor. Karvon stand upright in steel and
// team-coloured tunics; Rovivadi are lower, bent forward, in fur with team-coloured sashes.
// shade darkens everything but the team colour (the last frame of a fall).
GenSprite DrawUnitArt(int unit, int facing, POSE pose, int shade = 100) {
    GenSprite s = FlatCanvas(32, 36);
    s.header.footprint_rows = 1;
    s.header.footprint_columns = 1;
    s.header.anchor_x = 16;
    s.header.anchor_y = 32;
    Picture& p = s.picture;
    const bool karvon = unit < 3;
    const double fx = kFacing[facing][0], fy = kFacing[facing][1], sx = -fy, sy = fx;
    const double gx = 16, gy = 32;
    auto X = [&](const BODY_POINT& q) { return gx + fx * q.fwd + sx * q.side; };
    auto Y = [&](const BODY_POINT& q) { return gy + (fy * q.fwd + sy * q.side) * 0.5 - q.up; };
    auto depth = [&](const BODY_POINT& q) { return fy * q.fwd + sy * q.side; };
    auto C = [&](const Colour& c, int percent = 100) { return c.At(percent * shade / 100); };
    auto line = [&](const BODY_POINT& a, const BODY_POINT& b, int32_t c, int width) {
        DrawWideLine(p, X(a), Y(a), X(b), Y(b), c, width);
    };

    const Colour skin = karvon ? Colour{228, 184, 150} : Colour{126, 150, 80};
    const bool kneel = pose == POSE::kKneel;
    const double lean = karvon ? 0.4 : 2.0;
    const double hip = (karvon ? 10 : 8) - (kneel ? 5 : 0);
    const double shoulder = (karvon ? 18 : 14) - (kneel ? 5.5 : 0);
    const double head = (karvon ? 22 : 17.5) - (kneel ? 6.5 : 0);
    const double bow_head = kneel ? 1.5 : 0;  // bent over when kneeling
    const double half = karvon ? 3.6 : 4.6;    // shoulder half-width

    FillEllipse(p, gx, gy, karvon ? 6 : 7, 2.6, C({40, 44, 36}));  // shadow

    // Each part is drawn in depth order: away from the viewer first.
    std::vector<std::pair<double, std::function<void()>>> parts;
    auto add = [&](double d, std::function<void()> f) { parts.emplace_back(d, std::move(f)); };

    // Legs.
    for (int k = -1; k <= 1; k += 2) {
        double stride = 0;
        if (pose == POSE::kStepA) stride = 3.2 * k;
        if (pose == POSE::kStepB) stride = -3.2 * k;
        if (pose == POSE::kWindUp) stride = -1.5 * k;
        if (pose == POSE::kStrike) stride = 2.0 * k;
        const double side = k * (karvon ? 1.7 : 2.0);
        add(depth({0, side, 0}) - 3, [=, &p] {
            const BODY_POINT hip_point{lean * 0.3, side, hip};
            const BODY_POINT knee = kneel ? BODY_POINT{3.5, side * 1.2, 1.5}
                                          : BODY_POINT{stride * 0.5 + lean * 0.2, side * (karvon ? 1.0 : 1.5), hip * 0.5};
            const BODY_POINT foot = kneel ? BODY_POINT{-1.0, side, 0.5} : BODY_POINT{stride, side, 0};
            const int percent = depth({0, side, 0}) < 0 ? 80 : 100;
            const Colour leg = karvon ? Colour{78, 80, 96} : skin;
            line(hip_point, knee, C(leg, percent), 2);
            line(knee, foot, C(leg, percent), 2);
            // Boots or fur wraps.
            const BODY_POINT ankle = knee.Plus({foot.fwd - knee.fwd, foot.side - knee.side, foot.up - knee.up}, 0.7);
            line(ankle, foot, karvon ? C({52, 46, 42}, percent) : C(kFur, percent * 80 / 100), 2);
        });
    }

    // Torso and head.
    add(0, [&] {
        const BODY_POINT centre{lean * 0.6, 0, (hip + shoulder) / 2};
        const double tx = X(centre), ty = Y(centre), ry = (shoulder - hip) / 2 + 1.5;
        if (karvon) {
            // Tunic skirt below the belt, then the upper body: steel plate, mail or the tunic.
            FillRect(p, Round(tx - half + 0.5), Round(Y({lean * 0.3, 0, hip})), Round(2 * half), 3, kTeam);
            for (int y = Round(ty - ry) - 1; y <= Round(ty + ry) + 1; ++y)
                for (int x = Round(tx - half) - 2; x <= Round(tx + half) + 2; ++x) {
                    const double u = (x + 0.5 - tx) / (half + 0.6), v = (y + 0.5 - ty) / ry;
                    if (u * u * u * u + v * v * v * v > 1) continue;  // square shoulders
                    int32_t c = kTeam;
                    if (y + 0.5 < ty + 0.5) {
                        if (unit == 1) c = C(kSteel, x + 0.5 < tx ? 118 : 84);
                        if (unit == 2) c = C(kSteel, (x + y) % 2 ? 96 : 70);
                        if (unit == 0) c = C(kLeather, x + 0.5 < tx ? 110 : 92);
                    }
                    if (std::abs(y + 0.5 - (ty + 1)) < 0.5) c = C(kLeather, 90);  // belt
                    p.Set(x, y, c);
                }
            if (unit == 1)  // shoulder plates
                for (int k = -1; k <= 1; k += 2) {
                    const BODY_POINT pad{lean * 0.6, k * (half + 0.2), shoulder - 0.5};
                    FillEllipse(p, X(pad), Y(pad), 2.0, 1.6, C(kSteel, 126));
                }
        } else {
            // A hunched back, fur, a team-coloured sash across and a loincloth.
            const BODY_POINT hump{lean * 0.6 - 2.2, 0, shoulder - 1};
            ForEllipse(p, X(hump), Y(hump), 3.4, 2.8, [&](int x, int y) { p.Set(x, y, C(kFur, 76)); });
            ForEllipse(p, tx, ty, half + 0.8, ry, [&](int x, int y) {
                int32_t c = C(kFur, PixelHash(x, y, unit) % 4 == 0 ? 74 : (x + 0.5 < tx ? 104 : 90));
                if (std::abs((x + 0.5 - tx) - (y + 0.5 - ty) * 1.1) < 1.3) c = kTeam;
                p.Set(x, y, c);
            });
            FillRect(p, Round(tx - 2.5), Round(Y({lean * 0.3, 0, hip})) - 1, 5, 3, kTeam);
        }
        const BODY_POINT centre_head{lean + bow_head, 0, head};
        const double hx = X(centre_head), hy = Y(centre_head);
        const bool face = fy > -0.5;
        if (karvon) {
            ForEllipse(p, hx, hy, 3.2, 3.2, [&](int x, int y) {
                const double dy = y + 0.5 - hy;
                int32_t c = C(skin, x + 0.5 < hx ? 104 : 92);
                const bool back = (x + 0.5 - hx) * fx + dy * fy * 2 < -1.2 || !face;
                if (unit == 1 && (dy < 0 || back)) c = C(kSteel, x + 0.5 < hx ? 120 : 90);           // helmet
                if (unit == 2 && (dy < -1 || back)) c = C({92, 96, 104}, 100);                        // cap
                if (unit == 0 && (dy < -1.4 || back)) c = C({104, 70, 42}, 100);                      // hair
                p.Set(x, y, c);
            });
            if (unit == 1) FillRect(p, Round(hx - 3.5), Round(hy), 7, 1, C(kSteel, 70));  // helmet rim
        } else {
            ForEllipse(p, hx, hy, 3.8, 3.0, [&](int x, int y) {
                const double dx = x + 0.5 - hx, dy = y + 0.5 - hy;
                int32_t c = C(skin, dx < 0 ? 104 : 90);
                if (dx * fx + dy * fy * 2 < -0.8 || dy < -1.6 || !face) c = C({70, 48, 30}, PixelHash(x, y, 9) % 3 ? 100 : 80);  // mane
                p.Set(x, y, c);
            });
            // Pointed ears on both sides.
            for (int k = -1; k <= 1; k += 2) {
                const BODY_POINT ear{lean + bow_head, k * 3.8, head + 1.5};
                p.Set(Round(X(ear)), Round(Y(ear)), C(skin, 96));
                p.Set(Round(X(ear)) + (X(ear) < hx ? -1 : 1), Round(Y(ear)) - 1, C(skin, 96));
            }
            if (fy > 0.3)  // tusks
                for (int k = -1; k <= 1; k += 2) p.Set(Round(hx + fx * 1.5 + k * 1.2), Round(hy + 2), C(kBone));
        }
        if (face) {
            const int32_t eye = karvon ? C({30, 30, 36}) : C({250, 214, 60});
            const double ex = hx + fx * 1.7, ey = hy + (karvon ? 0.2 : 0.0);
            if (std::abs(fx) < 0.5) {
                p.Set(Round(ex - 1.4), Round(ey), eye);
                p.Set(Round(ex + 1.2), Round(ey), eye);
            } else {
                p.Set(Round(ex + fx * 0.6), Round(ey), eye);
            }
            if (unit == 1 && std::abs(fx) < 0.9) p.Set(Round(hx + fx * 1.8), Round(hy) + 1, C(kSteel, 80));  // nose guard
        }
    });

    // Arms and gear. The weapon hand is on the right (side +), the other on the left.
    const BODY_POINT right_shoulder{lean * 0.6, half, shoulder - 1}, left_shoulder{lean * 0.6, -half, shoulder - 1};
    const int32_t sleeve = karvon ? (unit == 0 ? kTeam : C(kSteel, 92)) : C(skin, 96);
    double swing = 0;
    if (pose == POSE::kStepA) swing = 2.5;
    if (pose == POSE::kStepB) swing = -2.5;
    BODY_POINT right_hand{2 - swing * 0.5, half + 0.6, hip + 1};
    BODY_POINT left_hand{0.5 + swing, -half - 0.6, hip + 0.5};
    const bool wind_up = pose == POSE::kWindUp, strike = pose == POSE::kStrike;
    const int32_t wood = C(kWood), metal = C(kSteel, 124), metal_dark = C(kSteel, 80), flint = C(kFlint);

    if (unit == 2) {  // bow in the left hand, string drawn with the right
        const bool aiming = wind_up || strike;
        if (aiming) {
            left_hand = {6.5, -0.6, shoulder - 0.5};
            right_hand = wind_up ? BODY_POINT{0.8, half - 1.2, shoulder - 0.5} : BODY_POINT{-2.5, half + 0.8, shoulder + 1};
        } else {
            left_hand = {1.5, -half - 0.8, hip + 2};
        }
        const BODY_POINT grip = left_hand;
        add(depth(grip) + 0.01, [=, &p] {
            // The limbs bend towards the target; the string runs tip to tip or through the hand.
            const BODY_POINT top = grip.Plus({-1.6, 0, 7.5}, 1), bottom = grip.Plus({-1.6, 0, -7.5}, 1);
            BODY_POINT last = bottom;
            for (int k = -4; k <= 4; ++k) {
                const double t = k / 4.0;
                const BODY_POINT q = grip.Plus({-1.6 * t * t, 0, 7.5 * t}, 1);
                if (k > -4) line(last, q, wood, 1);
                last = q;
            }
            const int32_t string = C({224, 224, 206});
            if (wind_up) {
                line(top, right_hand, string, 1);
                line(right_hand, bottom, string, 1);
                line(right_hand, grip.Plus({2.5, 0, 0}, 1), C({200, 190, 160}), 1);  // the arrow
                p.Set(Round(X(grip.Plus({2.5, 0, 0}, 1))), Round(Y(grip.Plus({2.5, 0, 0}, 1))), metal);
            } else {
                line(top, bottom, string, 1);
            }
        });
        // The quiver on the back, arrows showing.
        const BODY_POINT q0{-2.6, 1.6, hip + 2}, q1{-3.2, 2.2, shoulder + 3};
        add(depth(q0) - 0.5, [=, &p] {
            line(q0, q1, C(kLeather, 90), 2);
            p.Set(Round(X(q1)), Round(Y(q1)) - 1, C({236, 236, 230}));
            p.Set(Round(X(q1)) + 1, Round(Y(q1)) - 1, C({200, 40, 30}));
        });
    } else if (unit == 5) {  // sling: hanging, whirled overhead, flung forward
        if (wind_up) right_hand = {0, half - 1, head + 4.5};
        if (strike) right_hand = {5.5, half - 1, shoulder + 1};
        const BODY_POINT hand = right_hand;
        add(wind_up ? 10 : depth(hand) + 0.01, [=, &p] {
            const int32_t cord = C({186, 160, 110});
            const int32_t pouch = C(kLeather, 80);
            if (wind_up) {
                const double cx = X(hand), cy = Y(hand) - 1.5;
                for (int y = Round(cy - 4); y <= Round(cy + 4); ++y)
                    for (int x = Round(cx - 8); x <= Round(cx + 8); ++x)
                        if (InEllipse(x, y, cx, cy, 6, 2.4) && !InEllipse(x, y, cx, cy, 5, 1.4)) p.Set(x, y, cord);
                FillRect(p, Round(cx + fx * 5) - 1, Round(cy + 2) - 1, 2, 2, pouch);
            } else {
                const BODY_POINT end = strike ? hand.Plus({5, 0, 2}, 1) : hand.Plus({0.2, 0.3, -5}, 1);
                line(hand, end, cord, 1);
                FillRect(p, Round(X(end)) - 1, Round(Y(end)), 2, 2, pouch);
                if (strike) p.Set(Round(X(end.Plus({2, 0, 0.5}, 1))), Round(Y(end.Plus({2, 0, 0.5}, 1))), flint);
            }
        });
        const BODY_POINT bag{0.5, -half - 0.4, hip};
        add(depth(bag) + 0.02, [=, &p] { FillEllipse(p, X(bag), Y(bag), 1.8, 1.6, C(kLeather, 100)); });
    } else {  // a tool or weapon swung with the right hand
        const bool spear = unit == 4;
        BODY_POINT dir = unit == 1 ? BODY_POINT{0.6, 0, 0.8} : BODY_POINT{0.3, 0, 0.95};
        if (spear) dir = {0, 0, 1};
        if (wind_up) {
            right_hand = spear ? BODY_POINT{-1, half, shoulder - 1} : BODY_POINT{-0.5, half, shoulder + 4};
            dir = spear ? BODY_POINT{1, 0, 0.15} : BODY_POINT{-0.5, 0.1, 0.86};
        }
        if (strike) {
            right_hand = spear ? BODY_POINT{5, half - 1, shoulder - 1.5} : BODY_POINT{5, half - 1, hip + 3};
            dir = spear ? BODY_POINT{1, 0, 0} : BODY_POINT{0.85, -0.1, -0.5};
        }
        if (kneel) {  // dropped
            right_hand = {3, half + 0.6, hip};
            dir = {0.9, 0.45, 0};
        }
        const BODY_POINT hand = kneel ? BODY_POINT{3.5, half + 2.5, 0.5} : right_hand;
        add(depth(hand) + 0.01, [=, &p] {
            // Head of the tool: across the handle, in the plane of the swing.
            const BODY_POINT across{-dir.up, 0, dir.fwd};
            if (unit == 1) {
                line(hand.Plus(dir, -1.5), hand, C(kLeather, 80), 1);
                line(hand.Plus(across, -2), hand.Plus(across, 2), metal_dark, 1);
                line(hand.Plus(dir, 1), hand.Plus(dir, 11), metal, 2);
                line(hand.Plus(dir, 10), hand.Plus(dir, 12), C({236, 240, 248}), 1);
            } else if (spear) {
                const double back = kneel ? 0 : (strike || wind_up ? 9 : 7);
                line(hand.Plus(dir, -back), hand.Plus(dir, 17), wood, 1);
                line(hand.Plus(dir, 17), hand.Plus(dir, 20), flint, 2);
                p.Set(Round(X(hand.Plus(dir, 16))), Round(Y(hand.Plus(dir, 16))) + 1, kTeam);  // tassel
            } else {
                line(hand.Plus(dir, -2), hand.Plus(dir, 12), C(kWood, 130), 1);
                const BODY_POINT top = hand.Plus(dir, 11.5);
                if (unit == 0) {  // pick
                    line(top.Plus(across, -4.5), top.Plus(across, 4.5), metal, 2);
                    line(top.Plus(across, 3.5), top.Plus(across, 4.5), metal_dark, 2);
                } else {  // stone adze, lashed on
                    FillEllipse(p, X(top), Y(top), 2.6, 1.9, flint);
                    p.Set(Round(X(top)), Round(Y(top)), C(kLeather, 80));
                }
            }
        });
        if (unit == 1) {  // shield on the left arm
            left_hand = {3, -half - 0.4, hip + 4 + (strike ? 1 : 0)};
            const BODY_POINT centre = left_hand;
            add(depth(centre) + 0.02, [=, &p] {
                const double cx = X(centre), cy = Y(centre), rx = 1.4 + 3.2 * std::abs(sx), ry = 4.6;
                ForEllipse(p, cx, cy, rx, ry, [&](int x, int y) {
                    const bool rim = !InEllipse(x, y, cx, cy, rx - 1, ry - 1);
                    p.Set(x, y, rim ? C(kSteel, 84) : kTeam);
                });
                if (rx > 2.5) p.Set(Round(cx - 0.5), Round(cy - 0.5), C(kSteel, 130));  // boss
            });
        }
        if (unit == 3) {  // the gatherer's basket on his back
            const BODY_POINT basket{-3.4, 0, shoulder - 0.5};
            add(depth(basket) - 0.5, [=, &p] {
                ForEllipse(p, X(basket), Y(basket), 3.2, 3.6, [&](int x, int y) {
                    p.Set(x, y, C({176, 136, 70}, (x + y) % 3 ? 100 : 70));
                });
                FillRect(p, Round(X(basket) - 3), Round(Y(basket) - 3.6), 6, 1, C({120, 92, 44}));
            });
        }
    }
    add(depth(right_hand), [=, &p] { if (!kneel) line(right_shoulder, right_hand, sleeve, 2); });
    add(depth(left_hand) - 0.01, [=, &p] { line(left_shoulder, left_hand, sleeve, 2); });

    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& part : parts) part.second();
    return s;
}

// A fallen unit lying on its side (flat: later, flatter and darker), its gear beside it.
GenSprite DrawFallenUnit(int unit, bool flat) {
    GenSprite s = FlatCanvas(32, 36);
    s.header.footprint_rows = 1;
    s.header.footprint_columns = 1;
    s.header.anchor_x = 16;
    s.header.anchor_y = 32;
    Picture& p = s.picture;
    const int shade = flat ? 62 : 100;
    auto C = [&](const Colour& c, int percent = 100) { return c.At(percent * shade / 100); };
    const bool karvon = unit < 3;
    const Colour skin = karvon ? Colour{228, 184, 150} : Colour{126, 150, 80};
    const double by = flat ? 31 : 30, ry = flat ? 2.0 : 2.8;
    FillEllipse(p, 16, 32, 12, 2.6, C({40, 44, 36}));
    // Gear behind the body.
    if (unit == 1 || unit == 0 || unit == 3) {
        DrawLine(p, 6, 27, 18, 25, C(kWood));
        if (unit == 1) DrawWideLine(p, 8, 26, 20, 24, C(kSteel, 120), 1);
        if (unit == 0) DrawLine(p, 17, 22, 19, 28, C(kSteel, 120));
        if (unit == 3) FillEllipse(p, 18.5, 25, 2.2, 1.5, C(kFlint));
    }
    if (unit == 4) DrawLine(p, 2, 27, 28, 25, C(kWood));
    if (unit == 2)
        for (int x = 8; x <= 22; ++x) p.Set(x, 26 - (x - 8) * (22 - x) / 24, C(kWood));
    // Legs, body, head.
    DrawWideLine(p, 18, by - 1, 27, by - 2 + (flat ? 1 : 0), karvon ? C({78, 80, 96}, 90) : C(skin, 86), 2);
    DrawWideLine(p, 18, by, 27, by + 1, karvon ? C({78, 80, 96}) : C(skin), 2);
    ForEllipse(p, 14, by, karvon ? 5.5 : 6.5, ry, [&](int x, int y) {
        int32_t c = kTeam;
        if (karvon && unit != 0 && x < 13) c = C(kSteel, unit == 1 ? 104 : ((x + y) % 2 ? 96 : 70));
        if (!karvon) c = std::abs(x - 14 - (y - by)) < 1.3 ? kTeam : C(kFur, PixelHash(x, y, unit) % 4 ? 96 : 74);
        p.Set(x, y, c);
    });
    const double hx = karvon ? 6 : 5.5;
    ForEllipse(p, hx, by - 0.5, karvon ? 3.0 : 3.6, flat ? 2.2 : 2.8, [&](int x, int y) {
        int32_t c = C(skin, 96);
        if (karvon && unit == 1 && x < hx) c = C(kSteel, 110);
        if (!karvon && x < hx - 0.5) c = C({70, 48, 30});
        p.Set(x, y, c);
    });
    if (unit == 1 && !flat) FillEllipse(p, 16, by - 3.5, 3.5, 2, C(kSteel, 84));  // shield
    if (unit == 1) FillEllipse(p, 16, by - 3.5, 2.4, 1.2, kTeam);
    return s;
}

GenSprite DrawUnitDeath(int unit, int frame) {
    if (frame == 0) return DrawUnitArt(unit, 3, POSE::kKneel);
    return DrawFallenUnit(unit, frame >= 2);
}

// --- Buildings ------------------------------------------------------------------------------

// Buildings are volumes over the ground of an object canvas, in ground coordinates u (towards
// the lower right on the screen) and v (towards the upper right) from the footprint's centre:
// screen x = u + v, screen y = (u - v) / 2 - height. A footprint of n cells is |u|, |v| <= 8n.
enum class SURFACE { kStone, kPlaster, kTiles, kPlanks, kMud, kHide, kThatch, kRubble };

struct MATERIAL {
    Colour colour;
    SURFACE surface;
    bool team = false;
};

enum class SHAPE { kBox, kRound };
enum class ROOF { kNone, kHip, kGableU, kGableV, kCone, kDome };

struct VOLUME {
    SHAPE shape = SHAPE::kBox;
    double u = 0, v = 0, a = 4, b = 4;  // centre; half extents (a box) or radii (round), along u and v
    double base = 0, wall = 10;         // the walls stand from base to wall
    ROOF roof = ROOF::kNone;
    double rise = 0, overhang = 0;
    double roof_cut = 1e9;  // an unfinished roof stops at this height above the walls
    MATERIAL walls, top;
    bool hollow = false;    // unfinished walls: a rim around an empty inside
    bool crenels = false;   // a battlement along the top of the walls
};

struct GROUND_POINT {
    double u, v;
};

// Height of the roof above the walls at (du, dv) from the volume's centre, negative outside.
double RoofHeight(const VOLUME& m, double du, double dv) {
    const double ra = m.a + m.overhang, rb = m.b + m.overhang;
    switch (m.roof) {
        case ROOF::kNone: return -1;
        case ROOF::kHip: return m.rise * std::min(1 - std::abs(du) / ra, 1 - std::abs(dv) / rb);
        case ROOF::kGableU: return std::abs(du) <= ra ? m.rise * (1 - std::abs(dv) / rb) : -1;
        case ROOF::kGableV: return std::abs(dv) <= rb ? m.rise * (1 - std::abs(du) / ra) : -1;
        case ROOF::kCone: return m.rise * (1 - std::sqrt((du / ra) * (du / ra) + (dv / rb) * (dv / rb)));
        case ROOF::kDome: {
            const double r2 = (du / m.a) * (du / m.a) + (dv / m.b) * (dv / m.b);
            return r2 <= 1 ? m.rise * std::sqrt(1 - r2) : -1;
        }
    }
    return -1;
}

bool InsideWalls(const VOLUME& m, double du, double dv) {
    if (m.shape == SHAPE::kBox) return std::abs(du) <= m.a && std::abs(dv) <= m.b;
    return (du / m.a) * (du / m.a) + (dv / m.b) * (dv / m.b) <= 1;
}

// 0 outside, 1 the walls (or their rim), 2 the roof.
int Solid(const VOLUME& m, double du, double dv, double t) {
    if (t < m.base) return 0;
    if (InsideWalls(m, du, dv) && t <= m.wall) {
        if (m.hollow && t > m.base + 1) {
            const bool rim = m.shape == SHAPE::kBox
                                 ? std::abs(du) > m.a - 2 || std::abs(dv) > m.b - 2
                                 : (du / (m.a - 2)) * (du / (m.a - 2)) + (dv / (m.b - 2)) * (dv / (m.b - 2)) > 1;
            if (!rim) return 0;
        }
        if (m.crenels && t > m.wall - 2.5 && std::fmod(du + dv + 40, 4) < 2) return 0;
        return 1;
    }
    if (m.roof == ROOF::kNone || t < m.wall) return 0;
    const double h = RoofHeight(m, du, dv);
    return h >= 0 && t <= m.wall + std::min(h, m.roof_cut) ? 2 : 0;
}

int32_t SurfacePixel(const MATERIAL& m, int percent, int x, int y, double along, double t) {
    const int32_t dark_line = m.team ? Rgb(64, 40, 34) : m.colour.At(percent * 70 / 100);
    auto base = [&](int pc) { return m.team ? kTeam : m.colour.At(std::clamp(pc, 40, 140) / 8 * 8); };
    switch (m.surface) {
        case SURFACE::kStone: {
            const int row = static_cast<int>(std::floor(t / 4));
            if (std::fmod(t + 40, 4) < 1 || std::fmod(along + 80 + (row % 2) * 3.5, 7) < 1) return dark_line;
            return base(percent + (PixelHash(static_cast<int>(along + 80) / 7, row, 5) % 3) * 6 - 6);
        }
        case SURFACE::kPlaster:
            if (t < 1.5 || std::fmod(along + 80, 7) < 1.3 || std::fmod(t + 40, 7) < 1) return Colour{84, 56, 34}.At(percent / 8 * 8);
            return base(percent);
        case SURFACE::kTiles: return y % (percent < 95 ? 3 : 4) == 0 ? dark_line : base(percent);
        case SURFACE::kPlanks: return std::fmod(along + 80, 3) < 1 ? dark_line : base(percent);
        case SURFACE::kMud: {
            const uint32_t h = PixelHash(x, y, 21);
            return base(percent + (h % 5 == 0 ? -12 : h % 7 == 0 ? 10 : 0));
        }
        case SURFACE::kHide:
            if (std::fmod(along + t * 0.5 + 80, 9) < 0.8 || std::fmod(t + 40, 6) < 0.6) return dark_line;
            return base(percent + (PixelHash(x / 3, y / 2, 22) % 3) * 5);
        case SURFACE::kThatch:
            if (y % 4 == 0) return dark_line;
            return base(percent + (static_cast<int>(PixelHash(x, y / 4, 23) % 3) - 1) * 8);
        case SURFACE::kRubble: return base(percent + (PixelHash(x, y, 24) % 3 == 0 ? -16 : 0));
    }
    return base(percent);
}

// Draws the volumes as seen from above-front: along each pixel's line of sight the nearest
// solid point wins (the highest one, nearer the viewer). Walls facing the lower left are lit.
void RenderVolumes(Picture& p, double cx, double cy, const std::vector<VOLUME>& volumes) {
    // Each volume's screen box and top, so that a pixel looks only as high as it must.
    struct BOX {
        double x0, x1, y0, y1, top;
    };
    std::vector<BOX> boxes;
    for (const VOLUME& m : volumes) {
        const double reach = m.a + m.b + 2 * m.overhang + 1, top = m.wall + std::max(0.0, m.rise) + 1;
        const double x = cx + m.u + m.v, y = cy + (m.u - m.v) / 2;
        boxes.push_back({x - reach, x + reach, y - reach / 2 - top, y + reach / 2 - m.base + 1, top});
    }
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double dx = x + 0.5 - cx;
            double top = -1;
            for (const BOX& b : boxes)
                if (x + 1 >= b.x0 && x <= b.x1 && y + 1 >= b.y0 && y <= b.y1) top = std::max(top, b.top);
            for (int t = static_cast<int>(top); t >= 0; --t) {
                const double dy = y + 0.5 + t - cy;
                const double u = dx / 2 + dy, v = dx / 2 - dy;
                const VOLUME* hit = nullptr;
                int kind = 0;
                for (const VOLUME& m : volumes)
                    if ((kind = Solid(m, u - m.u, v - m.v, t)) != 0) {
                        hit = &m;
                        break;
                    }
                if (!hit) continue;
                const VOLUME& m = *hit;
                const double du = u - m.u, dv = v - m.v;
                const bool surface = Solid(m, du - 0.5, dv + 0.5, t + 1) == 0;  // open above
                int32_t c;
                if (kind == 2 && surface) {
                    // Roof: lit when it falls to the left or towards the viewer.
                    const double hu = RoofHeight(m, du + 0.5, dv) - RoofHeight(m, du - 0.5, dv);
                    const double hv = RoofHeight(m, du, dv + 0.5) - RoofHeight(m, du, dv - 0.5);
                    const double lit = 0.8 * (hu + hv) / 2 - 0.5 * (hu - hv) / 2;
                    const int percent = std::clamp(96 + static_cast<int>(lit * 40), 62, 124);
                    c = SurfacePixel(m.top, percent, x, y, du - dv, t);
                } else if (kind == 2) {
                    // The roof's edge: an eave, or a gable end above the walls.
                    c = t > m.wall + 1.5 ? SurfacePixel(m.walls, 76, x, y, dv, t - m.wall) : Colour{70, 48, 32}.At(90);
                } else if (surface) {
                    const bool inside = m.hollow && t <= m.base + 1.5;
                    c = inside ? Rgb(74, 64, 54) : SurfacePixel({m.walls.colour, SURFACE::kRubble}, 112, x, y, 0, t);
                } else {
                    double along, percent;
                    if (m.shape == SHAPE::kBox) {
                        // The nearest side: the two front walls, or the inner faces of the back ones.
                        const double right = m.a - du, left = dv + m.b, back_left = m.a + du, back_right = m.b - dv;
                        const double nearest = std::min({right, left, back_left, back_right});
                        along = nearest == left || nearest == back_right ? du : dv;
                        percent = nearest == left ? 100 : nearest == right ? 74 : 58;
                    } else {
                        along = du + dv;
                        percent = 102 - 34 * std::clamp(along / (m.a + m.b), -1.0, 1.0);
                    }
                    c = SurfacePixel(m.walls, static_cast<int>(percent), x, y, along, t - m.base);
                }
                p.Set(x, y, c);
                break;
            }
        }
}

// A building canvas with its ground point maths.
struct SITE {
    GenSprite s;
    double cx, cy;
    explicit SITE(int n, int lift) : s(ObjectCanvas(n, n, lift)), cx(16.0 * n), cy(lift + 8.0 * n) {}
    double X(double u, double v) const { return cx + u + v; }
    double Y(double u, double v, double t) const { return cy + (u - v) / 2 - t; }
    void Line(double u0, double v0, double t0, double u1, double v1, double t1, int32_t c, int width = 1) {
        DrawWideLine(s.picture, X(u0, v0), Y(u0, v0, t0), X(u1, v1), Y(u1, v1, t1), c, width);
    }
    // A patch on the lit front wall (v = const) from u0 to u1, t0 to t1 high.
    void LeftPatch(double v, double u0, double u1, double t0, double t1, int32_t c) {
        for (double u = u0; u <= u1; u += 0.5)
            for (double t = t0; t <= t1; t += 0.5) s.picture.Set(Round(X(u, v) - 0.5), Round(Y(u, v, t) - 0.5), c);
    }
    // The same on the shaded front wall (u = const).
    void RightPatch(double u, double v0, double v1, double t0, double t1, int32_t c) {
        for (double v = v0; v <= v1; v += 0.5)
            for (double t = t0; t <= t1; t += 0.5) s.picture.Set(Round(X(u, v) - 0.5), Round(Y(u, v, t) - 0.5), c);
    }
    // A team flag on a pole standing at (u, v) from t0 to t1.
    void Flag(double u, double v, double t0, double t1, int w, int h) {
        Line(u, v, t0, u, v, t1, Rgb(64, 52, 40));
        const int x = Round(X(u, v)) + 1, y = Round(Y(u, v, t1));
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (i < w - 1 || (j != h / 2)) s.picture.Set(x + i, y + j + (i * 2 > w ? 1 : 0), kTeam);
    }
    // The footprint's cells as paving (Karvon) or trodden earth (Rovivadi).
    void Ground(int n, bool paved) {
        Picture& p = s.picture;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                bool on = false;
                for (int i = 0; i < n && !on; ++i)
                    for (int j = 0; j < n && !on; ++j) on = InCell(x, y, CellX(i, j), CellY(s, i, j));
                if (!on) continue;
                const uint32_t h = PixelHash(x, y, 3);
                if (paved)
                    p.Set(x, y, (x + 2 * y) % 12 == 0 || (x - 2 * y + 400) % 16 == 0 ? Rgb(118, 114, 106) : Colour{156, 152, 140}.At(h % 7 == 0 ? 108 : 100));
                else
                    p.Set(x, y, Colour{132, 104, 70}.At(h % 5 == 0 ? 88 : h % 7 == 0 ? 108 : 100));
            }
    }
};

const MATERIAL kKarvonStone{{172, 166, 152}, SURFACE::kStone};
const MATERIAL kKarvonRoof{{160, 60, 44}, SURFACE::kTiles, true};
const MATERIAL kPlaster{{226, 214, 184}, SURFACE::kPlaster};
const MATERIAL kMudWall{{150, 112, 70}, SURFACE::kMud};
const MATERIAL kHideRoof{{150, 112, 72}, SURFACE::kHide};
const MATERIAL kThatchRoof{{176, 150, 84}, SURFACE::kThatch};
const MATERIAL kPoleWall{{118, 84, 50}, SURFACE::kPlanks};
const MATERIAL kMenhir{{138, 138, 132}, SURFACE::kMud};

// Eight points of a circle of radius r round (u, v), from a table (no sin or cos).
GROUND_POINT OnCircle(double u, double v, double r, int k) {
    static const double kRing[8][2] = {{1, 0}, {0.7071, 0.7071}, {0, 1}, {-0.7071, 0.7071},
                                       {-1, 0}, {-0.7071, -0.7071}, {0, -1}, {0.7071, -0.7071}};
    return {u + r * kRing[k % 8][0], v + r * kRing[k % 8][1]};
}

// Scaffolding in front of a box's two front walls, poles up to height h.
void Scaffold(SITE& site, const VOLUME& m, double h) {
    const int32_t pole = Colour{150, 112, 66}.At(100), plank = Colour{120, 86, 50}.At(100);
    const double v_front = m.v - m.b - 2, u_front = m.u + m.a + 2;
    for (double u = m.u - m.a + 2; u <= m.u + m.a + 2; u += 8) site.Line(u, v_front, 0, u, v_front, h, pole);
    for (double v = m.v - m.b + 6; v <= m.v + m.b; v += 8) site.Line(u_front, v, 0, u_front, v, h, pole);
    for (double t = h / 2; t <= h; t += h / 2) {
        site.Line(m.u - m.a + 2, v_front, t, u_front, v_front, t, plank);
        site.Line(u_front, v_front, t, u_front, m.v + m.b, t, plank);
    }
}

// A heap of building stones and a stack of beams at (u, v).
void BuildingStock(std::vector<VOLUME>& volumes, SITE& site, double u, double v, bool karvon, bool logs_only = false) {
    if (!logs_only) {
        VOLUME stones;
        stones.u = u;
        stones.v = v;
        stones.a = stones.b = 2.5;
        stones.wall = 4;
        stones.walls = stones.top = karvon ? kKarvonStone : kMenhir;
        volumes.push_back(stones);
    }
    for (int k = 0; k < 3; ++k) site.Line(u + 5, v - 4 + k, k / 2, u + 5, v - 4 + k + 7, k / 2, Colour{118, 80, 44}.At(100 - k * 10), 2);
}

// The poles of an unfinished round roof, from its rim to its top. Back poles go behind the
// volumes (drawn before them), front poles in front.
void RoofPoles(SITE& site, const VOLUME& m, bool front) {
    for (int k = 0; k < 8; ++k) {
        const GROUND_POINT rim = OnCircle(m.u, m.v, 1, k);
        const double du = (rim.u - m.u) * (m.a + m.overhang), dv = (rim.v - m.v) * (m.b + m.overhang);
        if ((du - dv > 0) != front) continue;
        site.Line(m.u + du, m.v + dv, m.wall, m.u, m.v, m.wall + m.rise + 2, Colour{104, 72, 40}.At(100));
    }
}

// Building 0-7 (Karvon citadel, dwelling, barracks, tower; Rovivadi sanctuary, hut, den,
// spire), 8 the start point; stage 0 and 1 under construction, 2 finished.
GenSprite DrawBuildingArt(int kind, int stage) {
    static const int kLift[9] = {56, 30, 40, 76, 40, 30, 30, 76, 34};
    const int n = BuildingArtFootprint(kind);
    SITE site(n, kLift[std::clamp(kind, 0, 8)]);
    Picture& p = site.s.picture;
    const bool karvon = kind < 4;
    const bool done = stage >= 2;
    site.Ground(n, karvon && kind != 8);
    std::vector<VOLUME> volumes;
    auto raise = [&](VOLUME m, double full_wall) {
        // Foundations, then half-built walls, then the finished walls with their roof.
        if (!done) {
            m.wall = m.base + (full_wall - m.base) * (stage == 0 ? 0.15 : 0.55);
            m.roof = ROOF::kNone;
            m.hollow = true;
            m.crenels = false;
        }
        volumes.push_back(m);
        return m;
    };
    auto finish = [&]() {
        RenderVolumes(p, site.cx, site.cy, volumes);
        // Whose building site it is: a small flag at the front corner.
        if (!done) site.Flag(8 * n - 3, 3 - 8 * n, 0, 14, 5, 3);
    };
    const int32_t dark = Rgb(44, 32, 26), window = Rgb(40, 44, 60), wood = kWood.At(100);

    switch (kind) {
        case 0: {  // citadel: a keep with a hipped roof, two round corner towers, a banner
            VOLUME keep;
            keep.u = -2, keep.v = 2, keep.a = keep.b = 15, keep.wall = 24;
            keep.roof = ROOF::kHip, keep.rise = 16, keep.overhang = 1.5;
            keep.walls = kKarvonStone, keep.top = kKarvonRoof;
            VOLUME tower;
            tower.shape = SHAPE::kRound, tower.a = tower.b = 5, tower.wall = 34;
            tower.roof = ROOF::kCone, tower.rise = 12, tower.overhang = 1;
            tower.walls = kKarvonStone, tower.top = kKarvonRoof;
            VOLUME left = tower, right = tower;
            left.u = -17, left.v = -13;
            right.u = 13, right.v = 17;
            raise(left, 34);
            raise(right, 34);
            const VOLUME k = raise(keep, 24);
            if (stage == 0) BuildingStock(volumes, site, 17, -17, true);
            finish();
            if (done) {
                site.LeftPatch(k.v - k.b, 2, 7, 0, 10, dark);  // gate
                for (double u : {-9.0, 8.0}) site.LeftPatch(k.v - k.b, u, u + 1, 15, 18, window);
                site.RightPatch(k.u + k.a, -2, -1, 15, 18, window);
                site.Flag(keep.u, keep.v, 40, 52, 9, 5);
                for (const VOLUME* t : {&left, &right}) site.LeftPatch(t->v - 4, t->u - 0.5, t->u + 0.5, 24, 27, window);
            } else {
                Scaffold(site, k, stage == 0 ? 8 : 18);
            }
            break;
        }
        case 1: {  // dwelling: a timber-framed house, gabled, with a chimney
            VOLUME house;
            house.u = 0, house.v = 1, house.a = 11, house.b = 8, house.wall = 12;
            house.roof = ROOF::kGableU, house.rise = 10, house.overhang = 1.5;
            house.walls = kPlaster, house.top = kKarvonRoof;
            VOLUME chimney;
            chimney.u = -5, chimney.v = 5, chimney.a = chimney.b = 1.6, chimney.wall = 26;
            chimney.walls = chimney.top = kKarvonStone;
            const VOLUME h = raise(house, 12);
            if (done) volumes.insert(volumes.begin(), chimney);
            if (stage == 0) BuildingStock(volumes, site, 10, -12, true, true);
            finish();
            if (done) {
                site.LeftPatch(h.v - h.b, -1, 3, 0, 8, Rgb(92, 58, 32));  // door
                site.LeftPatch(h.v - h.b, -8, -6, 5, 8, window);
                site.RightPatch(h.u + h.a, -2, 0.5, 5, 8, window);
            } else {
                Scaffold(site, h, stage == 0 ? 6 : 10);
            }
            break;
        }
        case 2: {  // barracks: a long stone hall, gabled, shields on the wall, a banner
            VOLUME hall;
            hall.u = 2, hall.v = 0, hall.a = 18, hall.b = 11, hall.wall = 17;
            hall.roof = ROOF::kGableU, hall.rise = 13, hall.overhang = 1.5;
            hall.walls = kKarvonStone, hall.top = kKarvonRoof;
            const VOLUME h = raise(hall, 17);
            if (stage == 0) BuildingStock(volumes, site, -16, -18, true);
            finish();
            if (done) {
                site.LeftPatch(h.v - h.b, 4, 10, 0, 11, dark);  // wide door
                for (double u : {-12.0, -4.0, 15.0}) {
                    const int x = Round(site.X(u, h.v - h.b)), y = Round(site.Y(u, h.v - h.b, 9));
                    ForEllipse(p, x, y, 2.4, 3, [&](int px, int py) { p.Set(px, py, InEllipse(px, py, x, y, 1.4, 2) ? kTeam : kSteel.At(84)); });
                }
                site.RightPatch(h.u + h.a, -5, -3, 9, 12, window);
                site.RightPatch(h.u + h.a, 3, 5, 9, 12, window);
                site.Flag(20, -20, 0, 26, 8, 5);
            } else {
                Scaffold(site, h, stage == 0 ? 8 : 14);
            }
            break;
        }
        case 3: {  // tower: tall and square, a battlement, a pointed roof
            VOLUME shaft;
            shaft.a = shaft.b = 8, shaft.wall = 44;
            shaft.walls = shaft.top = kKarvonStone;
            VOLUME parapet;
            parapet.a = parapet.b = 9.5, parapet.base = 40, parapet.wall = 47, parapet.crenels = true;
            parapet.walls = parapet.top = kKarvonStone;
            VOLUME cap;
            cap.a = cap.b = 6, cap.base = 44, cap.wall = 49, cap.roof = ROOF::kHip, cap.rise = 14, cap.overhang = 1;
            cap.walls = kKarvonStone, cap.top = kKarvonRoof;
            const VOLUME t = raise(shaft, 44);
            if (done) {
                volumes.insert(volumes.begin(), parapet);
                volumes.insert(volumes.begin(), cap);
            }
            if (stage == 0) BuildingStock(volumes, site, 10, -11, true);
            finish();
            if (done) {
                site.LeftPatch(-t.b, 1, 4, 0, 8, dark);
                for (double h : {16.0, 30.0}) {
                    site.LeftPatch(-t.b, -1, 0, h, h + 3, window);
                    site.RightPatch(t.a, 0, 1, h, h + 3, window);
                }
                site.Flag(0, 0, 63, 72, 7, 4);
            } else {
                Scaffold(site, t, stage == 0 ? 10 : 28);
            }
            break;
        }
        case 4: {  // sanctuary: a mud dome in a ring of standing stones, banners on poles
            VOLUME dome;
            dome.shape = SHAPE::kRound, dome.a = dome.b = 13, dome.wall = 6;
            dome.roof = ROOF::kDome, dome.rise = 20;
            dome.walls = kMudWall, dome.top = {{166, 124, 78}, SURFACE::kMud};
            for (int k = 0; k < 8; ++k) {
                if (k == 7) continue;  // the way in
                const GROUND_POINT q = OnCircle(0, 0, 20, k);
                VOLUME stone;
                stone.u = q.u, stone.v = q.v, stone.a = stone.b = 1.6, stone.wall = done ? 10 : 10 * (stage + 1) / 3.0;
                stone.walls = stone.top = kMenhir;
                volumes.push_back(stone);
            }
            if (!done) RoofPoles(site, dome, false);
            const VOLUME d = raise(dome, 6);
            if (stage == 1) {
                VOLUME half = dome;
                half.roof_cut = 9;
                volumes.back() = half;
            }
            finish();
            if (!done) RoofPoles(site, d, true);
            if (done) {
                ForEllipse(p, site.X(9, -4), site.Y(9, -4, 4), 3, 4.5, [&](int x, int y) { p.Set(x, y, dark); });
                site.Line(0, 0, 26, 0, 0, 20, kBone.At(100), 1);  // a horn on top
                for (int k = 0; k < 8; ++k) {
                    const GROUND_POINT q = OnCircle(0, 0, 13.2, k);
                    if (q.u - q.v >= -2) site.Line(q.u, q.v, 6.5, q.u, q.v, 6.5, kTeam);
                }
                site.Flag(21, -6, 0, 24, 6, 7);
                site.Flag(6, -21, 0, 24, 6, 7);
            }
            break;
        }
        case 5: {  // hut: round, mud walls, a thatched cone, a team-coloured band
            VOLUME hut;
            hut.shape = SHAPE::kRound, hut.a = hut.b = 10, hut.wall = 8;
            hut.roof = ROOF::kCone, hut.rise = 17, hut.overhang = 2;
            hut.walls = kMudWall, hut.top = kThatchRoof;
            if (!done) RoofPoles(site, hut, false);
            if (stage == 1) {
                hut.roof_cut = 7;
                volumes.push_back(hut);
            } else {
                raise(hut, 8);
            }
            if (stage == 0) BuildingStock(volumes, site, 11, -11, false, true);
            finish();
            if (!done) RoofPoles(site, hut, true);
            if (done) {
                for (double u = -12; u <= 12; u += 0.5) {
                    const double v = -std::sqrt(std::max(0.0, 144 - u * u));
                    for (double t : {8.5, 9.5}) p.Set(Round(site.X(u, v) - 0.5), Round(site.Y(u, v, t) - 0.5), kTeam);
                }
                ForEllipse(p, site.X(7.5, -7.5), site.Y(7.5, -7.5, 3.5), 2.5, 4, [&](int x, int y) { p.Set(x, y, dark); });
                site.Line(0, 0, 25, -3, 2, 31, wood);
                site.Line(0, 0, 25, 3, 2, 31, wood);
            }
            break;
        }
        case 6: {  // den: a long low mound of hides with a tusked entrance
            VOLUME mound;
            mound.shape = SHAPE::kRound, mound.u = -1, mound.v = 1, mound.a = 19, mound.b = 13, mound.wall = 4;
            mound.roof = ROOF::kDome, mound.rise = 17;
            mound.walls = kMudWall, mound.top = kHideRoof;
            if (!done) RoofPoles(site, mound, false);
            if (stage == 1) {
                mound.roof_cut = 8;
                volumes.push_back(mound);
            } else {
                raise(mound, 4);
            }
            if (stage == 0) BuildingStock(volumes, site, -16, -16, false);
            finish();
            if (!done) RoofPoles(site, mound, true);
            if (done) {
                const double eu = 11, ev = -9;  // the entrance, on the front of the mound
                ForEllipse(p, site.X(eu, ev), site.Y(eu, ev, 5), 4, 5.5, [&](int x, int y) { p.Set(x, y, dark); });
                for (int k = -1; k <= 1; k += 2) {
                    const double x = site.X(eu, ev) + k * 4.5, y = site.Y(eu, ev, 0);
                    DrawLine(p, Round(x), Round(y), Round(x + k * 1), Round(y - 6), kBone.At(100));
                    DrawLine(p, Round(x + k), Round(y - 6), Round(x - k * 1), Round(y - 11), kBone.At(100));
                }
                for (double u = -20; u <= 18; u += 0.5) {  // a team-coloured band along the foot
                    const double w = (u + 1) / 19, v = 1 - 13 * std::sqrt(std::max(0.0, 1 - w * w));
                    for (double t : {4.5, 5.5}) p.Set(Round(site.X(u, v) - 0.5), Round(site.Y(u, v, t) - 0.5), kTeam);
                }
                site.Flag(-19, -12, 0, 20, 6, 6);
            }
            break;
        }
        case 7: {  // spire: a tall tapering pole tower with a lookout and a hide cone
            VOLUME plinth;
            plinth.shape = SHAPE::kRound, plinth.a = plinth.b = 9, plinth.wall = 7;
            plinth.walls = plinth.top = kMudWall;
            VOLUME shaft;
            shaft.shape = SHAPE::kRound, shaft.a = shaft.b = 5, shaft.wall = 44;
            shaft.walls = shaft.top = kPoleWall;
            VOLUME lookout;
            lookout.shape = SHAPE::kRound, lookout.a = lookout.b = 8, lookout.base = 42, lookout.wall = 46;
            lookout.walls = lookout.top = kPoleWall;
            VOLUME cone;
            cone.shape = SHAPE::kRound, cone.a = cone.b = 7, cone.base = 46, cone.wall = 47;
            cone.roof = ROOF::kCone, cone.rise = 16, cone.overhang = 1;
            cone.walls = kPoleWall, cone.top = kHideRoof;
            if (done) {
                volumes = {cone, lookout, shaft, plinth};
            } else {
                volumes.push_back(plinth);
                shaft.wall = stage == 0 ? 14 : 32;
                shaft.hollow = true;
                volumes.push_back(shaft);
            }
            if (stage == 0) BuildingStock(volumes, site, 11, -11, false, true);
            finish();
            if (done) {
                for (double t = 9; t < 42; t += 4) site.Line(4, -4, t, 5, -3, t, Colour{170, 134, 80}.At(100));  // ladder
                site.Line(4.5, -3.5, 7, 4.5, -3.5, 42, Colour{150, 112, 66}.At(100));
                for (double u = -8; u <= 8; u += 0.5) {
                    const double v = -std::sqrt(std::max(0.0, 64 - u * u));
                    p.Set(Round(site.X(u, v) - 0.5), Round(site.Y(u, v, 44) - 0.5), kTeam);
                    p.Set(Round(site.X(u, v) - 0.5), Round(site.Y(u, v, 45) - 0.5), kTeam);
                }
                site.Flag(0, 0, 62, 72, 8, 4);
            } else {
                VOLUME frame;
                frame.a = frame.b = 6;
                Scaffold(site, frame, stage == 0 ? 16 : 34);
            }
            break;
        }
        default: {  // start point: a flag on a ring of stones
            for (int k = 0; k < 8; ++k)
                for (int half_step = 0; half_step < 2; ++half_step) {
                    const GROUND_POINT a = OnCircle(0, 0, 15, k), b = OnCircle(0, 0, 15, k + 1);
                    const double u = half_step ? (a.u + b.u) / 2 * 1.04 : a.u, v = half_step ? (a.v + b.v) / 2 * 1.04 : a.v;
                    VOLUME stone;
                    stone.shape = SHAPE::kRound, stone.u = u, stone.v = v, stone.a = stone.b = 2.2, stone.wall = 1;
                    stone.roof = ROOF::kDome, stone.rise = 3;
                    stone.walls = stone.top = kMenhir;
                    volumes.push_back(stone);
                }
            finish();
            site.Line(0, 0, 0, 0, 0, 30, Rgb(64, 52, 40), 2);
            const int x = Round(site.X(0, 0)) + 2, y = Round(site.Y(0, 0, 30));
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 13; ++i)
                    if (!(i > 9 && std::abs(j - 3.5) < (i - 9) * 0.9)) p.Set(x + i, y + j + (i > 4 && i < 9 ? 1 : 0), kTeam);
            break;
        }
    }
    return std::move(site.s);
}

// --- Type icons -----------------------------------------------------------------------------

// Copies the drawn part of src into the box (bx, by, bw, bh) of p, standing on its bottom,
// scaled down to fit (never up); team-coloured pixels take `team`.
void PasteFitted(Picture& p, const Picture& src, int bx, int by, int bw, int bh, int32_t team) {
    int x0 = src.width, x1 = -1, y0 = src.height, y1 = -1;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            if (src.Get(x, y) != kClear) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return;
    const int sw = x1 - x0 + 1, sh = y1 - y0 + 1;
    int num = 1, den = 1;  // the scale as a ratio, so that no rounding differs between runs
    if (sw * bh > sh * bw) {
        if (sw > bw) num = bw, den = sw;
    } else if (sh > bh) {
        num = bh, den = sh;
    }
    const int dw = sw * num / den, dh = sh * num / den;
    const int ox = bx + (bw - dw) / 2, oy = by + bh - dh;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            int32_t c = src.Get(x0 + x * den / num, y0 + y * den / num);
            if (c == kTeam) c = team;
            if (c != kClear) p.Set(ox + x, oy + y, c);
        }
}

// The panel picture of type 0-15 (Karvon citadel, worker, dwelling, barracks, swordsman,
// archer, tower, engineering; Rovivadi sanctuary, gatherer, hut, den, guard, slinger, spire,
// masonry): a framed portrait, grey frames for Karvon, brown for Rovivadi.
GenSprite DrawTypeIcon(int type) {
    GenSprite s = FlatCanvas(48, 40);
    Picture& p = s.picture;
    const bool karvon = type < 8;
    const bool research = type == 7 || type == 15;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
            int32_t c = y < 26 ? Rgb(150 + y * 3, 186 + y * 2, 236) : kTerrain[karvon ? 2 : 0].At(y % 3 ? 94 : 86);
            if (research) c = Colour{226, 208, 160}.At((x + y) % 7 ? 100 : 94);
            if (x < 2 || y < 2 || x > 45 || y > 37) c = karvon ? Rgb(92, 98, 118) : Rgb(100, 70, 40);
            if ((x == 2 || y == 2) && x > 1 && y > 1 && x < 46 && y < 38) c = karvon ? Rgb(150, 156, 176) : Rgb(150, 110, 66);
            p.Set(x, y, c);
        }
    static const int kBuilding[16] = {0, -1, 1, 2, -1, -1, 3, -1, 4, -1, 5, 6, -1, -1, 7, -1};
    static const int kUnit[16] = {-1, 0, -1, -1, 1, 2, -1, -1, -1, 3, -1, -1, 4, 5, -1, -1};
    const int32_t team = karvon ? Rgb(60, 96, 180) : Rgb(176, 60, 40);
    if (kBuilding[type] >= 0) {
        PasteFitted(p, DrawBuildingArt(kBuilding[type], 2).picture, 3, 3, 42, 33, team);
    } else if (kUnit[type] >= 0) {
        const int unit = kUnit[type];
        PasteFitted(p, DrawUnitArt(unit, 3, unit == 0 || unit == 3 ? POSE::kStand : POSE::kWindUp).picture, 3, 3, 42, 33, team);
    } else if (type == 7) {  // engineering: dividers and a hammer
        const int32_t steel = kSteel.At(70), steel_light = kSteel.At(110);
        DrawWideLine(p, 17, 9, 9, 33, steel, 2);
        DrawWideLine(p, 17, 9, 25, 33, steel, 2);
        for (int x = 11; x <= 23; ++x) p.Set(x, 27 + (x - 17) * (x - 17) / 12, steel_light);
        FillEllipse(p, 17.5, 8.5, 2.2, 2.2, steel_light);
        DrawWideLine(p, 29, 34, 38, 15, kWood.At(100), 2);
        DrawWideLine(p, 33.5, 11.5, 42.5, 16, steel, 3);
        DrawLine(p, 34, 11, 43, 15, steel_light);
    } else {  // masonry: stones laid in courses, a trowel
        for (int row = 0; row < 3; ++row) {
            const int blocks = 4 - row, y = 28 - row * 7, x0 = 6 + row * 5;
            for (int b = 0; b < blocks; ++b) {
                const int x = x0 + b * 10;
                const int percent = 90 + static_cast<int>(PixelHash(b, row, 15) % 4) * 8;
                FillRect(p, x, y, 9, 6, kFlint.At(percent));
                FillRect(p, x, y, 9, 1, kFlint.At(percent + 20));
                FillRect(p, x + 8, y, 1, 6, kFlint.At(percent - 30));
            }
        }
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x)
                if (InTriangle(x, y, 30, 8, 41, 8, 35, 15)) p.Set(x, y, kSteel.At(x < 35 ? 120 : 90));
        DrawWideLine(p, 35, 8, 38, 3, kWood.At(100), 2);
    }
    return s;
}

// --- Projectiles and effects ----------------------------------------------------------------

// Kind 0 an arrow, 1 a sling stone with a smear behind it, flying in stored facing f; the
// anchor is the centre.
GenSprite DrawProjectile(int kind, int facing) {
    const int size = kind == 0 ? 20 : 12;
    GenSprite s = FlatCanvas(size, size);
    s.header.anchor_x = s.header.anchor_y = size / 2;
    Picture& p = s.picture;
    const double dx = kFacing[facing][0], dy = kFacing[facing][1], c = size / 2.0;
    if (kind == 0) {
        const double tx = c + dx * 7, ty = c + dy * 7, bx = c - dx * 7, by = c - dy * 7;
        DrawLine(p, Round(bx), Round(by), Round(tx), Round(ty), kWood.At(120));
        for (int k = -1; k <= 1; k += 2) {
            p.Set(Round(tx - dx * 2 + dy * k * 1.5), Round(ty - dy * 2 - dx * k * 1.5), kSteel.At(70));
            p.Set(Round(tx - dx + dy * k * 0.8), Round(ty - dy - dx * k * 0.8), kSteel.At(70));
            DrawLine(p, Round(bx + dx), Round(by + dy), Round(bx - dx + dy * k * 2), Round(by - dy - dx * k * 2), Rgb(236, 236, 226));
        }
        p.Set(Round(tx), Round(ty), kSteel.At(130));
        p.Set(Round(tx - dx), Round(ty - dy), kSteel.At(110));
    } else {
        for (int k = 4; k >= 2; --k) p.Set(Round(c - 0.5 - dx * k), Round(c - 0.5 - dy * k), Colour{190, 180, 160}.At(100 - k * 10));
        FillEllipse(p, c, c, 2, 2, kFlint.At(86));
        p.Set(Round(c - 1.5), Round(c - 1.5), kFlint.At(130));
    }
    return s;
}

// Frame 0-3 of flames: tongues that rise, sway and fall, red outside, yellow at the heart.
GenSprite DrawFire(int frame) {
    GenSprite s = FlatCanvas(24, 32);
    s.header.footprint_rows = 1;
    s.header.footprint_columns = 1;
    s.header.anchor_x = 12;
    s.header.anchor_y = 31;
    Picture& p = s.picture;
    static const int kHeight[4][5] = {{12, 19, 27, 17, 10}, {15, 23, 22, 21, 9}, {10, 18, 29, 15, 13}, {14, 25, 20, 19, 11}};
    static const int kSway[4][5] = {{-2, 1, 2, -1, 1}, {1, -2, -1, 2, -1}, {2, 0, -2, 1, 2}, {-1, 2, 1, -2, 0}};
    static const int kOffset[5] = {-6, -3, 0, 3, 6};
    static const double kWidth[5] = {2.6, 3.4, 4.2, 3.4, 2.6};
    const Colour zones[3] = {{200, 40, 20}, {246, 128, 24}, {255, 226, 90}};
    FillEllipse(p, 12, 30, 9, 2, Rgb(60, 24, 16));
    for (int zone = 0; zone < 3; ++zone) {
        const double scale = zone == 0 ? 1.0 : zone == 1 ? 0.68 : 0.38;
        for (int t = 0; t < 5; ++t) {
            if (zone == 2 && (t == 0 || t == 4)) continue;
            const double h = kHeight[frame][t] * scale;
            for (int y = Round(31 - h); y <= 31; ++y) {
                const double rise = (31 - y) / h;
                const double half = kWidth[t] * scale * std::sqrt(std::max(0.0, 1 - rise)) + 0.3;
                const double mid = 12 + kOffset[t] * (zone == 0 ? 1.0 : 0.8) + kSway[frame][t] * rise * rise;
                for (int x = Round(mid - half - 1); x <= Round(mid + half + 1); ++x)
                    if (std::abs(x + 0.5 - mid) <= half) p.Set(x, y, zones[zone].At(zone == 0 && y < 31 - h * 0.7 ? 84 : 100));
            }
        }
    }
    for (int k = 0; k < 3; ++k) {  // sparks
        const uint32_t h = PixelHash(k, frame, 41);
        p.Set(static_cast<int>(6 + h % 12), static_cast<int>(1 + (h >> 8) % 8), Rgb(255, 220, 110));
    }
    return s;
}

// Frame 0-3 of the dust a fallen unit raises: puffs that grow and thin out.
GenSprite DrawDust(int frame) {
    GenSprite s = FlatCanvas(40, 30);
    s.header.footprint_rows = 1;
    s.header.footprint_columns = 1;
    s.header.anchor_x = 20;
    s.header.anchor_y = 26;
    Picture& p = s.picture;
    static const int kDensity[4] = {92, 72, 50, 30};
    static const double kPuff[5][2] = {{0, 0}, {-1, -0.3}, {1, -0.25}, {-0.5, -1}, {0.55, -1.05}};
    const double r = 5 + frame * 3.2;
    const Colour dust{180, 160, 128};
    for (const auto& puff : kPuff) {
        const double cx = 20 + puff[0] * r * 0.7, cy = 26 - r * 0.35 + puff[1] * r * 0.55;
        ForEllipse(p, cx, cy, r * 0.62, r * 0.46, [&](int x, int y) {
            if (PixelHash(x, y, frame + 50) % 100 < static_cast<uint32_t>(kDensity[frame])) p.Set(x, y, dust.At(y + 0.5 < cy ? 112 : 92));
        });
    }
    return s;
}

// Frame 0-3 of a building's collapse on two by two cells: a heap of stones with beams sticking
// out that settles lower each frame, the dust clearing.
GenSprite DrawDebris(int frame) {
    SITE site(2, 28);
    Picture& p = site.s.picture;
    static const double kSettle[4] = {1.0, 0.66, 0.42, 0.28};
    const double settle = kSettle[frame];
    std::vector<VOLUME> volumes;
    for (int k = 0; k < 14; ++k) {
        const uint32_t h = PixelHash(k, 7, 60);
        const double u = static_cast<int>(h % 21) - 10.0, v = static_cast<int>((h >> 8) % 21) - 10.0;
        const double lift = std::max(0.0, 14 - std::abs(u) - std::abs(v) * 0.8) * settle;
        VOLUME stone;
        stone.u = u, stone.v = v, stone.a = 1.5 + (h >> 16) % 2, stone.b = 1.5 + (h >> 17) % 2;
        stone.base = lift, stone.wall = lift + 2.5;
        stone.walls = stone.top = kKarvonStone;
        volumes.push_back(stone);
    }
    VOLUME heap;
    heap.shape = SHAPE::kRound, heap.a = heap.b = 12, heap.wall = 1;
    heap.roof = ROOF::kDome, heap.rise = 2 + 11 * settle;
    heap.walls = heap.top = {{128, 116, 100}, SURFACE::kRubble};
    volumes.push_back(heap);
    RenderVolumes(p, site.cx, site.cy, volumes);
    static const double kBeam[5][4] = {{-6, -3, 6, 4}, {3, -7, -4, 5}, {7, 2, 2, -8}, {-2, 6, -9, -2}, {5, 5, 9, -4}};
    for (int k = 0; k < 5; ++k) {
        const double* b = kBeam[k];
        const double t0 = 2 + 6 * settle, t1 = (k % 2 ? 22 : 14) * settle * settle + 1;
        site.Line(b[0], b[1], t0, b[2], b[3], t1, Colour{96, 64, 38}.At(k % 2 ? 100 : 80), 2);
    }
    if (frame < 2)
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (InEllipse(x, y, site.cx, site.cy - 14, 22, 13) && PixelHash(x, y, 61) % 100 < static_cast<uint32_t>(frame == 0 ? 22 : 9))
                    p.Set(x, y, Rgb(196, 184, 164));
    return std::move(site.s);
}

// --- Mouse cursors --------------------------------------------------------------------------

// The cursors' pictures, in the order of their manifest rows.
enum CURSOR_ART {
    kArrowWhite, kPlaceMark, kTreeAxe, kRockPick, kMineral1Pick, kMineral2Pick, kArrowRed,
    kArrowYellow, kArrowBlue, kArrowGreen, kHammer, kWrench, kCross, kSwords, kBoard, kFlag,
    kBasket, kGoArrows, kTeleportRing, kTeleportLayer1, kArrowMenu = kTeleportLayer1 + 8,
    kSelectBox, kPickaxe, kSparkle, kAimRed, kAimGreen, kAimYellow, kMoon, kHeart,
};

constexpr int kCursorSize = 28;
const int32_t kCursorInk = Rgb(16, 16, 20);

// A one-pixel dark rim around everything drawn, so that a cursor reads on any ground.
void OutlineCursor(Picture& p) {
    const Picture before = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (before.Get(x, y) != kClear) continue;
            const bool beside = before.Get(x - 1, y) != kClear || before.Get(x + 1, y) != kClear ||
                                before.Get(x, y - 1) != kClear || before.Get(x, y + 1) != kClear;
            if (beside) p.Set(x, y, kCursorInk);
        }
}

GenSprite CursorCanvas(int hot_x, int hot_y) {
    GenSprite s = FlatCanvas(kCursorSize, kCursorSize);
    s.header.anchor_x = hot_x;
    s.header.anchor_y = hot_y;
    return s;
}

// The pointer: its tip at (1, 1), light edge on the left.
void DrawArrow(Picture& p, const Colour& fill) {
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool head = InTriangle(x, y, 1, 1, 1, 19, 13, 14);
            const bool shaft = InTriangle(x, y, 6, 14, 10, 13, 15, 22) || InTriangle(x, y, 6, 14, 15, 22, 11, 24);
            if (head || shaft) p.Set(x, y, fill.At(x < 4 ? 115 : 100));
        }
}

// A ring around the centre with four ticks pointing in, `r` its radius.
void DrawAim(Picture& p, const Colour& c, double r) {
    const double m = kCursorSize / 2.0;
    ForEllipse(p, m, m, r, r, [&](int x, int y) {
        if (!InEllipse(x, y, m, m, r - 2, r - 2)) p.Set(x, y, c.At(100));
    });
    const int cm = kCursorSize / 2;
    FillRect(p, cm - 1, 1, 2, 8, c.At(100));
    FillRect(p, cm - 1, kCursorSize - 9, 2, 8, c.At(100));
    FillRect(p, 1, cm - 1, 8, 2, c.At(100));
    FillRect(p, kCursorSize - 9, cm - 1, 8, 2, c.At(100));
    FillRect(p, cm - 1, cm - 1, 2, 2, c.At(130));
}

// A 3 x 5 digit 1-8, each cell `scale` pixels, its top-left at (x, y).
void DrawDigit(Picture& p, int digit, int x, int y, int scale, int32_t colour) {
    static const char* const kDigits[8][5] = {
        {".#.", "##.", ".#.", ".#.", "###"}, {"##.", "..#", ".#.", "#..", "###"},
        {"##.", "..#", ".#.", "..#", "##."}, {"#.#", "#.#", "###", "..#", "..#"},
        {"###", "#..", "##.", "..#", "##."}, {".##", "#..", "###", "#.#", "###"},
        {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    };
    if (digit < 1 || digit > 8) return;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            if (kDigits[digit - 1][r][c] == '#') FillRect(p, x + c * scale, y + r * scale, scale, scale, colour);
}

// A tool's head and handle: the handle from (x0, y0) to (x1, y1), the head across its end.
void DrawHandle(Picture& p, double x0, double y0, double x1, double y1) {
    DrawWideLine(p, x0, y0, x1, y1, kWood.At(110), 3);
}

GenSprite DrawCursor(int art, int frame) {
    const Colour white{244, 244, 240}, red{226, 48, 40}, yellow{240, 212, 64}, blue{72, 132, 232},
        green{72, 196, 72}, gold{224, 176, 72}, steel{186, 192, 204}, purple{176, 96, 224},
        cyan{80, 220, 230};
    const int m = kCursorSize / 2;
    GenSprite s = CursorCanvas(m, m);
    Picture& p = s.picture;
    switch (art) {
        case kArrowWhite:
        case kArrowRed:
        case kArrowYellow:
        case kArrowBlue:
        case kArrowGreen:
        case kArrowMenu: {
            s = CursorCanvas(1, 1);
            const Colour fill = art == kArrowRed ? red : art == kArrowYellow ? yellow : art == kArrowBlue ? blue
                              : art == kArrowGreen ? green : art == kArrowMenu ? gold : white;
            DrawArrow(s.picture, fill);
            break;
        }
        case kPlaceMark: {  // a flat diamond on the ground under a small drop pin
            s = CursorCanvas(m, 21);
            const int half = 8 + frame * 2;
            for (int y = 0; y < kCursorSize; ++y)
                for (int x = 0; x < kCursorSize; ++x) {
                    const int dx = std::abs(x - m), dy = std::abs(y - 21);
                    const int d = dx + 2 * dy;
                    if (d <= half && d >= half - 2) s.picture.Set(x, y, green.At(100));
                }
            FillEllipse(s.picture, m, 7, 4.5, 4.5, green.At(115));
            for (int y = 10; y <= 20; ++y) FillRect(s.picture, m - std::max(0, (20 - y) / 3), y, 1 + 2 * std::max(0, (20 - y) / 3), 1, green.At(100));
            FillEllipse(s.picture, m, 7, 1.6, 1.6, white.At(100));
            break;
        }
        case kTreeAxe:
        case kRockPick:
        case kMineral1Pick:
        case kMineral2Pick: {  // the resource, bottom right, under a tool whose edge is the hot spot
            s = CursorCanvas(3, 3);
            Picture& q = s.picture;
            if (art == kTreeAxe) {
                FillRect(q, 18, 18, 3, 9, kBark.At(110));
                FillEllipse(q, 19.5, 15, 7, 6.5, kTerrain[2].At(110));
            } else if (art == kRockPick) {
                FillEllipse(q, 19, 21, 7.5, 5.5, Colour{150, 146, 140}.At(100));
                FillEllipse(q, 17, 19, 3, 2, Colour{150, 146, 140}.At(130));
            } else {
                const Colour gem = art == kMineral1Pick ? Colour{96, 200, 240} : Colour{220, 80, 180};
                for (int y = 0; y < kCursorSize; ++y)
                    for (int x = 0; x < kCursorSize; ++x)
                        if (InTriangle(x, y, 19, 10, 13, 20, 25, 20)) q.Set(x, y, gem.At(x < 19 ? 125 : 95));
                        else if (InTriangle(x, y, 13, 20, 25, 20, 19, 27)) q.Set(x, y, gem.At(75));
            }
            DrawHandle(q, 4, 4, 14, 14);
            for (int k = 0; k < 3; ++k) DrawLine(q, 1 + k, 8 - k, 8 - k, 1 + k, steel.At(115 - k * 10));
            break;
        }
        case kHammer: {  // hot spot at the hammer's face
            s = CursorCanvas(4, 6);
            Picture& q = s.picture;
            const int lift = frame == 0 ? 0 : 2;
            DrawHandle(q, 10, 8 - lift, 22, 22);
            FillRect(q, 2, 3 - lift, 14, 7, steel.At(100));
            FillRect(q, 2, 3 - lift, 14, 2, steel.At(125));
            FillRect(q, 2, 3 - lift, 3, 7, steel.At(80));
            break;
        }
        case kWrench: {
            s = CursorCanvas(5, 5);
            Picture& q = s.picture;
            DrawWideLine(q, 8, 8, 22, 22, steel.At(100), 4);
            FillEllipse(q, 6, 6, 5.5, 5.5, steel.At(110));
            FillEllipse(q, 4, 4, 2.5, 2.5, kClear);
            if (frame == 1)
                for (int k = -2; k <= 2; ++k) {
                    q.Set(22 + k, 8, yellow.At(120));
                    q.Set(22, 8 + k, yellow.At(120));
                }
            break;
        }
        case kCross: {
            const int arm = frame == 0 ? 5 : 6;
            FillRect(p, m - 3, m - 3 - arm, 6, 6 + 2 * arm, green.At(100 + frame * 15));
            FillRect(p, m - 3 - arm, m - 3, 6 + 2 * arm, 6, green.At(100 + frame * 15));
            break;
        }
        case kSwords: {
            for (int k = 0; k < 2; ++k) {
                const int sign = k == 0 ? 1 : -1;
                const int x0 = m - sign * 10, x1 = m + sign * 8;
                DrawWideLine(p, x0, 4, x1, 22, (frame == 0 ? steel : red).At(110), 2);
                DrawWideLine(p, x1 - sign * 3, 18, x1 + sign * 1, 22, gold.At(100), 2);
            }
            break;
        }
        case kBoard: {  // an arrow down into an open box
            FillRect(p, 5, 16, 18, 9, kWood.At(110));
            FillRect(p, 8, 16, 12, 3, kWood.At(70));
            const int drop = frame * 2;
            FillRect(p, m - 2, 2 + drop, 4, 8, yellow.At(100));
            for (int y = 0; y < kCursorSize; ++y)
                for (int x = 0; x < kCursorSize; ++x)
                    if (InTriangle(x, y, m - 6, 10 + drop, m + 6, 10 + drop, m, 16 + drop)) p.Set(x, y, yellow.At(100));
            break;
        }
        case kFlag: {  // hot spot at the pole's foot
            s = CursorCanvas(7, 25);
            Picture& q = s.picture;
            FillRect(q, 6, 2, 2, 24, kWood.At(110));
            for (int y = 0; y < kCursorSize; ++y)
                for (int x = 0; x < kCursorSize; ++x) {
                    const int wave = frame == 0 ? (x / 4) % 2 : ((x / 4) + 1) % 2;
                    if (x >= 8 && x < 22 && y >= 3 + wave && y < 12 + wave) q.Set(x, y, red.At(100 - (x / 4) % 2 * 15));
                }
            break;
        }
        case kBasket: {
            for (int y = 0; y < kCursorSize; ++y)
                for (int x = 0; x < kCursorSize; ++x)
                    if (InTriangle(x, y, 3, 13, 25, 13, m, 26) || (y >= 13 && y <= 19 && x >= 5 && x <= 23))
                        p.Set(x, y, (x + y) % 3 ? Rgb(176, 124, 56) : Rgb(130, 88, 40));
            FillRect(p, 6, 7, 16, 5, kBark.At(110));
            FillRect(p, 19, 7, 3, 5, Rgb(214, 184, 124));
            break;
        }
        case kGoArrows: {  // four arrow heads pointing out of the centre
            const int out = frame * 2;
            for (int y = 0; y < kCursorSize; ++y)
                for (int x = 0; x < kCursorSize; ++x) {
                    const bool up = InTriangle(x, y, m, 1 - out + 2, m - 5, 8 - out + 2, m + 5, 8 - out + 2);
                    const bool down = InTriangle(x, y, m, 27 + out - 2, m - 5, 20 + out - 2, m + 5, 20 + out - 2);
                    const bool left = InTriangle(x, y, 1 - out + 2, m, 8 - out + 2, m - 5, 8 - out + 2, m + 5);
                    const bool right = InTriangle(x, y, 27 + out - 2, m, 20 + out - 2, m - 5, 20 + out - 2, m + 5);
                    if (up || down || left || right) p.Set(x, y, green.At(110));
                }
            FillRect(p, m - 1, m - 1, 2, 2, white.At(100));
            break;
        }
        case kSelectBox: {  // corner brackets round a small cross
            const int32_t c = white.At(100);
            for (int k : {2, 25}) {
                FillRect(p, k - (k > m ? 5 : 0), 2, 6, 1, c);
                FillRect(p, k - (k > m ? 5 : 0), 25, 6, 1, c);
                FillRect(p, k, 2, 1, 6, c);
                FillRect(p, k, 20, 1, 6, c);
            }
            FillRect(p, m - 4, m, 9, 1, c);
            FillRect(p, m, m - 4, 1, 9, c);
            break;
        }
        case kPickaxe: {
            s = CursorCanvas(3, 10);
            Picture& q = s.picture;
            DrawHandle(q, 13, 8, 23, 24);
            for (int x = 2; x < 26; ++x) {
                const int y = 10 - (12 - std::abs(x - 14)) / 3;
                FillRect(q, x, y - 1, 1, 3, steel.At(x < 14 ? 120 : 95));
            }
            break;
        }
        case kSparkle: {  // a four-pointed star, twinkling
            const double r = 6 + frame % 2 * 4;
            for (int y = 0; y < kCursorSize; ++y)
                for (int x = 0; x < kCursorSize; ++x) {
                    const double dx = std::abs(x + 0.5 - m), dy = std::abs(y + 0.5 - m);
                    if (dx * dy <= 4 && dx <= r + 3 && dy <= r + 3) p.Set(x, y, purple.At(110));
                }
            FillEllipse(p, m, m, 2.5, 2.5, white.At(100));
            if (frame >= 2) {
                FillRect(p, 4, 4, 2, 2, cyan.At(100));
                FillRect(p, 22, 21, 2, 2, cyan.At(100));
            }
            break;
        }
        case kAimRed:
        case kAimGreen:
        case kAimYellow:
            DrawAim(p, art == kAimRed ? red : art == kAimGreen ? green : yellow, 11 - frame);
            break;
        case kMoon: {  // a crescent with small stars
            FillEllipse(p, m, m, 10, 10, Rgb(236, 224, 150));
            FillEllipse(p, m + 5, m - 3, 8, 8, kClear);
            FillRect(p, 20 + frame, 18, 2, 2, white.At(100));
            FillRect(p, 17, 22 - frame, 2, 2, white.At(100));
            break;
        }
        case kHeart: {
            const double grow = frame * 0.8;
            FillEllipse(p, m - 5, 10, 5.5 + grow, 5.5 + grow, red.At(100));
            FillEllipse(p, m + 5, 10, 5.5 + grow, 5.5 + grow, red.At(100));
            for (int y = 0; y < kCursorSize; ++y)
                for (int x = 0; x < kCursorSize; ++x)
                    if (InTriangle(x, y, m - 10.5 - grow, 11, m + 10.5 + grow, 11, m, 24 + grow)) p.Set(x, y, red.At(100));
            FillEllipse(p, m - 6, 8, 1.8, 1.8, white.At(100));
            break;
        }
        default: {
            if (art < kTeleportRing || art >= kArrowMenu) break;
            // The portal: a ring with a light running round it; a numbered portal shows the
            // layer it leads to.
            const int layer = art - kTeleportRing;
            const Colour ring = layer == 0 ? purple : cyan;
            ForEllipse(p, m, m, 12, 12, [&](int x, int y) {
                if (!InEllipse(x, y, m, m, 9, 9)) p.Set(x, y, ring.At(100));
            });
            const int kSpot[4][2] = {{m, 3}, {24, m}, {m, 24}, {3, m}};
            const int* spot = kSpot[frame % 4];
            FillEllipse(p, spot[0], spot[1], 2.2, 2.2, white.At(100));
            if (layer > 0)
                DrawDigit(p, layer, m - 3, m - 5, 2, white.At(100));
            else
                FillEllipse(p, m, m, 4, 4, ring.At(60));
            break;
        }
    }
    OutlineCursor(s.picture);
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
        case SPRITE_ART::kCommandIcon: return DrawCommandIcon(row.variant);
        case SPRITE_ART::kResourceIcon: return DrawResourceIcon(row.variant);
        case SPRITE_ART::kPropertyIcon: return DrawPropertyIcon(row.variant);
        case SPRITE_ART::kPanelButton: return DrawPanelButton(row.variant);
        case SPRITE_ART::kStartupIcon: return DrawStartupIcon(row.variant);
        case SPRITE_ART::kUnitStand: return DrawUnitArt(row.variant % 6, i % 5, POSE::kStand);
        case SPRITE_ART::kUnitWalk: return DrawUnitArt(row.variant % 6, i / 2 % 5, i % 2 ? POSE::kStepB : POSE::kStepA);
        case SPRITE_ART::kUnitStrike: return DrawUnitArt(row.variant % 6, i / 2 % 5, i % 2 ? POSE::kStrike : POSE::kWindUp);
        case SPRITE_ART::kUnitDeath: return DrawUnitDeath(row.variant % 6, std::min(i, 2));
        case SPRITE_ART::kBuilding: return DrawBuildingArt(row.variant, row.count == 1 ? 2 : std::min(i, 2));
        case SPRITE_ART::kTypeIcon: return DrawTypeIcon(row.variant % 16);
        case SPRITE_ART::kProjectile: return DrawProjectile(row.variant % 2, i % 5);
        case SPRITE_ART::kFire: return DrawFire(i % 4);
        case SPRITE_ART::kDust: return DrawDust(i % 4);
        case SPRITE_ART::kDebris: return DrawDebris(i % 4);
        case SPRITE_ART::kCursor: return DrawCursor(row.variant, i);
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
