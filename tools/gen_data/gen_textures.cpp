// The terrain textures of the "Image" folder: <name>0<i>.png for "Water" (four frames of moving
// waves) and one frame each of "Ground", "Sand", "Grass", "RClay" and "Gravel". Each frame is
// 256 x 128, the texture size of the default frame length and height, and repeats every 96 x 96
// pixels (the picture period of the generated "game.cfg"), so it tiles without a seam. Every
// pattern is built on a 96 x 96 torus from hashes of the pixel position: no clock and no random
// generator, the same bytes on every run.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/surface/png_encode.h"
#include "tools/gen_data/generator.h"

namespace {

constexpr int kPeriod = 96;
constexpr int kFrameWidth = 256;
constexpr int kFrameHeight = 128;
constexpr int kWaterFrames = 4;
constexpr double kTau = 6.283185307179586;

// --- Patterns on the 96 x 96 torus -------------------------------------------------------------

int Wrap(int v) { return ((v % kPeriod) + kPeriod) % kPeriod; }

// 0 .. 1 from the position.
double Unit(int x, int y, int seed) { return (PixelHash(x, y, seed) % 10007) / 10006.0; }

// Smooth noise 0 .. 1 on a lattice of cell pixels (cell divides the period), wrapping.
double LatticeNoise(int x, int y, int cell, int seed) {
    const int n = kPeriod / cell;
    const int i = x / cell, j = y / cell;
    const double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int a, int b) { return Unit(a % n, b % n, seed); };
    const double top = at(i, j) + (at(i + 1, j) - at(i, j)) * sx;
    const double bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Octaves of lattice noise, 0 .. 1.
double Fbm(int x, int y, int seed) {
    static const int kCells[4] = {48, 24, 12, 6};
    double sum = 0, weight = 0, amplitude = 1;
    for (int k = 0; k < 4; ++k) {
        sum += amplitude * LatticeNoise(x, y, kCells[k], seed + 101 * k);
        weight += amplitude;
        amplitude *= 0.5;
    }
    return sum / weight;
}

// Scattered points on the torus, and the distances to the nearest two (and which is nearest).
struct Cells {
    std::vector<std::pair<double, double>> points;
    Cells(int count, int seed) {
        for (int k = 0; k < count; ++k)
            points.emplace_back(Unit(k, 1, seed) * kPeriod, Unit(k, 2, seed) * kPeriod);
    }
    void Nearest(int x, int y, double& d1, double& d2, int& which) const {
        d1 = d2 = 1e9;
        which = 0;
        for (size_t k = 0; k < points.size(); ++k) {
            double dx = std::fabs(x + 0.5 - points[k].first);
            double dy = std::fabs(y + 0.5 - points[k].second);
            dx = std::min(dx, kPeriod - dx);
            dy = std::min(dy, kPeriod - dy);
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < d1) {
                d2 = d1;
                d1 = d;
                which = static_cast<int>(k);
            } else if (d < d2) {
                d2 = d;
            }
        }
    }
};

struct Rgb {
    double r, g, b;
    Rgb Scaled(double f) const { return {r * f, g * f, b * f}; }
    Rgb Mix(const Rgb& o, double t) const { return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t}; }
};

// One of 32 levels a channel, written as the byte that reads back as that level.
void PutPixel(std::vector<uint8_t>& rgb, size_t at, const Rgb& c) {
    auto five = [](double v) { return std::clamp(static_cast<int>(v / 255.0 * 31.0 + 0.5), 0, 31); };
    int r = five(c.r), g = five(c.g), b = five(c.b);
    // Keep off the sprite engine's empty and team-marker colours and the atlas fill colour.
    const int packed = r << 10 | g << 5 | b;
    if (packed == 0x09CE || packed == 0x09CF || packed == 0x001F) b -= 2;
    for (int v : {r, g, b}) rgb[at++] = static_cast<uint8_t>((v * 255 + 15) / 31);
}

Rgb Ground(int x, int y) {
    const Rgb earth{122, 88, 52};
    double f = 0.78 + 0.4 * Fbm(x, y, 11) + 0.1 * (Unit(x, y, 12) - 0.5);
    const uint32_t h = PixelHash(x, y, 13);
    if (h % 29 == 0) f -= 0.22;                                   // clods
    if (h % 41 == 1 && LatticeNoise(x, y, 12, 14) > 0.5) f += 0.2;  // small stones
    return earth.Scaled(f);
}

Rgb Sand(int x, int y) {
    const Rgb sand{214, 188, 122};
    const double warp = 2.5 * Fbm(x, y, 21);
    const double ripple = std::sin(kTau * (2.0 * x + 3.0 * y) / kPeriod + warp);
    double f = 0.92 + 0.06 * ripple + 0.12 * (Fbm(x, y, 22) - 0.5) + 0.08 * (Unit(x, y, 23) - 0.5);
    if (ripple > 0.93) f += 0.06;
    return sand.Scaled(f);
}

Rgb Grass(int x, int y) {
    const Rgb grass{78, 142, 54};
    const Rgb dry{130, 150, 60};
    Rgb c = grass.Mix(dry, std::clamp((Fbm(x, y, 31) - 0.45) * 2.0, 0.0, 1.0) * 0.6);
    double f = 0.85 + 0.25 * Fbm(x, y, 32);
    // Blades: short upright strokes from scattered roots below the pixel.
    for (int up = 0; up < 4; ++up) {
        const uint32_t h = PixelHash(x, Wrap(y + up), 33);
        if (h % 9 == 0 && up < 2 + int(h >> 8) % 3) f += (h & 0x100) ? 0.22 : -0.22;
    }
    f += 0.06 * (Unit(x, y, 34) - 0.5);
    return c.Scaled(f);
}

Rgb RedClay(int x, int y) {
    static const Cells cells(14, 41);
    const Rgb clay{176, 92, 58};
    double d1, d2;
    int which;
    cells.Nearest(x, y, d1, d2, which);
    double f = 0.8 + 0.3 * Fbm(x, y, 42) + 0.05 * (Unit(which, 0, 43) - 0.5);
    f += 0.05 * (Unit(x, y, 44) - 0.5);
    if (d2 - d1 < 1.3) f -= 0.3;  // cracks between the dried plates
    else if (d2 - d1 < 2.6) f -= 0.1;
    return clay.Scaled(f);
}

Rgb Gravel(int x, int y) {
    static const Cells cells(70, 51);
    const Rgb stone{128, 126, 120};
    double d1, d2;
    int which;
    cells.Nearest(x, y, d1, d2, which);
    const double gap = d2 - d1;
    const Rgb tint = stone.Mix(Rgb{150, 130, 105}, Unit(which, 0, 52));
    double f = 0.8 + 0.3 * Unit(which, 1, 53);
    f += 0.25 * std::clamp(1.0 - d1 / 6.0, 0.0, 1.0);  // round tops catch the light
    f += 0.05 * (Unit(x, y, 54) - 0.5);
    if (gap < 1.0) f *= 0.55;
    else if (gap < 2.0) f *= 0.8;
    return tint.Scaled(f);
}

Rgb Water(int x, int y, int frame) {
    const Rgb deep{44, 96, 176};
    const Rgb crest{150, 190, 230};
    const double t = kTau * frame / kWaterFrames;
    const double warp = 5.0 * Fbm(x, y, 61);
    const double a = std::sin(kTau * (x + 2.0 * y) / kPeriod + t + warp);
    const double b = std::sin(kTau * (2.0 * x - y) / kPeriod - t + 0.7 * warp);
    const double w = 0.8 * a + 0.2 * b;
    Rgb c = deep.Scaled(0.86 + 0.14 * w + 0.15 * (Fbm(x, y, 62) - 0.5));
    if (w > 0.7) c = c.Mix(crest, std::min((w - 0.7) * 2.0, 0.6));
    return c;
}

// A frame: the torus picture repeated over the whole frame.
bool WriteFrame(const GEN_CONTEXT& ctx, const std::string& file, Rgb (*pixel)(int, int, int), int frame) {
    std::vector<Rgb> tile(size_t(kPeriod) * kPeriod);
    for (int y = 0; y < kPeriod; ++y)
        for (int x = 0; x < kPeriod; ++x) tile[size_t(y) * kPeriod + x] = pixel(x, y, frame);
    std::vector<uint8_t> rgb(size_t(kFrameWidth) * kFrameHeight * 3);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            PutPixel(rgb, (size_t(y) * kFrameWidth + x) * 3, tile[size_t(y % kPeriod) * kPeriod + x % kPeriod]);
    const std::vector<uint8_t> png = kl::EncodePng(rgb.data(), kFrameWidth, kFrameHeight, 3);
    return WriteGeneratedFile(ctx, std::filesystem::path("Image") / file, png.data(), png.size());
}

template <Rgb (*F)(int, int)>
Rgb Still(int x, int y, int) { return F(x, y); }

}  // namespace

bool GenerateTextures(const GEN_CONTEXT& ctx) {
    struct Terrain {
        const char* name;
        Rgb (*pixel)(int, int, int);
        int frames;
    };
    const Terrain terrains[] = {
        {"Water", Water, kWaterFrames},  {"Ground", Still<Ground>, 1}, {"Sand", Still<Sand>, 1},
        {"Grass", Still<Grass>, 1},      {"RClay", Still<RedClay>, 1}, {"Gravel", Still<Gravel>, 1},
    };
    // Number 0: the frames the session start loads.
    for (const Terrain& terrain : terrains)
        for (int i = 0; i < terrain.frames; ++i)
            if (!WriteFrame(ctx, std::string(terrain.name) + "0" + std::to_string(i) + ".png", terrain.pixel, i))
                return false;
    return true;
}
