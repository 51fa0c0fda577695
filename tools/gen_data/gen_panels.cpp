// The bottom panel pictures of the "Image" folder: "panel1.bmp" for the first race (carved
// wood) and "panel1b.bmp" for the second (riveted steel). 24-bit BMP, 1024 x 231. Above the art's
// top edge lies the key colour, which the game reads at (width / 2, 0) and clears: the raised
// edges at both ends and the lower middle let the game view show through. Wells frame the places
// the game draws into: the portrait, the minimap, the main-menu button with its caption, the
// second race's radar and the property buttons.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/gen_data/generator.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 1024;
constexpr int kHeight = 231;
constexpr uint32_t kKey = 0xFF00FF;
// The middle, where the key is read, lies this deep under the top edge.
constexpr int kMiddleTop = 18;

struct RACE_LOOK {
    uint32_t plate, trim, well;
    int top, pitch;  // the property grid
    bool second;
};

struct Canvas {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, kKey);
    void Set(int x, int y, uint32_t rgb) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) pixels[size_t(y) * kWidth + x] = rgb;
    }
    uint32_t Get(int x, int y) const { return pixels[size_t(y) * kWidth + x]; }
};

// The colour at percent brightness; a result equal to the key is moved off it.
uint32_t Shade(uint32_t rgb, int percent) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int v = std::clamp(int(rgb >> shift & 0xFF) * percent / 100, 0, 255);
        out |= uint32_t(v) << shift;
    }
    return out == kKey ? 0xFE00FF : out;
}

// The row where the art starts in column x: raised ends, a lower middle, and for the first
// race notches along the right end.
int TopEdge(int x, bool second) {
    if (x < 10) return 2 + (10 - x) / 2;
    if (x < 272) return 2;
    if (x < 290) return 2 + (x - 272) * (kMiddleTop - 2) / 18;
    if (x < 600) return kMiddleTop;
    if (x < 618) return kMiddleTop - (x - 600) * (kMiddleTop - 2) / 18;
    if (!second && (x - 618) % 28 >= 20) return 8;
    return 2;
}

// A sunken box: dark inside, shadowed top and left, lit bottom and right, a trim line around.
void DrawWell(Canvas& c, const RACE_LOOK& look, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const bool rim = x == x0 || y == y0 || x == x1 - 1 || y == y1 - 1;
            const bool upper = x < x0 + 3 || y < y0 + 3;
            const bool lower = x >= x1 - 3 || y >= y1 - 3;
            uint32_t colour = look.well;
            if (rim) colour = look.trim;
            else if (upper) colour = Shade(look.plate, 45);
            else if (lower) colour = Shade(look.plate, 135);
            c.Set(x, y, colour);
        }
}

Bytes DrawPanel(const RACE_LOOK& look) {
    Canvas c;
    for (int x = 0; x < kWidth; ++x) {
        const int top = TopEdge(x, look.second);
        for (int y = top; y < kHeight; ++y) {
            const int depth = y - top;
            int percent = 100 + int(PixelHash(x, y, look.second ? 7 : 3) % 9) - 4;
            // Wood grain runs along the rows; steel shows rivets in a grid.
            if (!look.second && (y * 7 + (x / 40) * 3) % 11 == 0) percent -= 10;
            if (look.second && x % 64 == 32 && y % 48 == 24) percent = 150;
            if (depth < 3) percent = 140;
            if (depth == 3) percent = 55;
            c.Set(x, y, Shade(look.plate, percent));
        }
    }
    // The element offset of the main panel is (25, 0) on a picture of this height.
    DrawWell(c, look, 22, 4, 77, 44);                          // portrait or photo at (0, 0)
    DrawWell(c, look, 120, 6, 268, 34);                        // the name and owner lines
    DrawWell(c, look, 274, 117, 550, kHeight);                 // minimap at (277, 120), 270 wide
    const int menu_x = look.second ? 404 : 399, menu_y = look.second ? 26 : 31;
    DrawWell(c, look, menu_x - 3, menu_y - 3, menu_x + 35, menu_y + 35);  // main-menu button
    DrawWell(c, look, menu_x + 3, menu_y + 36, menu_x + 31, 114);         // its caption
    if (look.second) DrawWell(c, look, 512, 21, 582, 91);  // radar at (515, 24), 64 x 64
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const int x = 25 + 560 + column * 51, y = look.top + row * look.pitch;
            if (y + 44 > kHeight) continue;
            DrawWell(c, look, x - 3, y - 3, x + 46, y + 42);
        }
    Bytes rgb(size_t(kWidth) * kHeight * 3);
    for (size_t i = 0; i < c.pixels.size(); ++i) {
        rgb[i * 3 + 0] = uint8_t(c.pixels[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(c.pixels[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(c.pixels[i]);
    }
    return rgb;
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

bool WritePanel(const GEN_CONTEXT& ctx, const char* name, const RACE_LOOK& look) {
    const Bytes rgb = DrawPanel(look);
    Bytes bmp;
    if (!stbi_write_bmp_to_func(AppendBytes, &bmp, kWidth, kHeight, 3, rgb.data()) || bmp.empty()) return false;
    return WriteGeneratedFile(ctx, std::filesystem::path("Image") / name, bmp.data(), bmp.size());
}

}  // namespace

bool GeneratePanels(const GEN_CONTEXT& ctx) {
    const RACE_LOOK first{0x6A4A2C, 0xC89A52, 0x1A120C, 23, 49, false};
    const RACE_LOOK second{0x3C4658, 0xB8BCC8, 0x0E1218, 21, 50, true};
    return WritePanel(ctx, "panel1.bmp", first) && WritePanel(ctx, "panel1b.bmp", second);
}
