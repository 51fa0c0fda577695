// The editor's campaign-tree pictures in "Image": "company.bmp" (a campaign: a banner on its
// pole), "mission.bmp" (a mission: a sealed scroll) and "world.bmp" (a map: a diamond of land and
// water). 24-bit BMP, 16 x 16; black is the transparent colour.
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/gen_data/generator.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kSide = 16;

struct Picture {
    uint32_t pixels[kSide][kSide] = {};  // 0: transparent
    void Set(int x, int y, uint32_t rgb) {
        if (x >= 0 && y >= 0 && x < kSide && y < kSide) pixels[y][x] = rgb;
    }
    void Box(int x0, int y0, int x1, int y1, uint32_t rgb) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Set(x, y, rgb);
    }
};

Picture Campaign() {
    Picture p;
    p.Box(2, 1, 3, 15, 0x6B4A2A);   // pole
    p.Box(4, 2, 13, 8, 0xC02828);   // banner
    for (int x = 10; x <= 13; ++x) p.Set(x, 8 - (x - 10) % 2, 0);  // swallow tail
    p.Box(6, 4, 9, 6, 0xF0D040);    // emblem
    p.Set(2, 0, 0xF0D040);
    p.Set(3, 0, 0xF0D040);
    return p;
}

Picture MissionPicture() {
    Picture p;
    p.Box(3, 2, 12, 13, 0xE8DDB8);  // parchment
    p.Box(2, 1, 13, 2, 0xB89A60);   // top roll
    p.Box(2, 13, 13, 14, 0xB89A60); // bottom roll
    for (int y = 4; y <= 10; y += 2) p.Box(5, y, 10, y, 0x706050);  // lines of text
    p.Box(10, 10, 12, 12, 0xB02020);  // seal
    return p;
}

Picture WorldPicture() {
    Picture p;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int d = std::abs(x - 8) * 2 + std::abs(y - 8) * 4;
            if (d > 16) continue;
            const bool water = x + y < 12 || (x > 9 && y > 9);
            p.Set(x, y, d >= 15 ? 0x304020 : water ? 0x2860C0 : 0x40A040);
        }
    p.Set(8, 8, 0x806030);  // a hill
    p.Set(9, 8, 0x806030);
    return p;
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

bool WritePicture(const GEN_CONTEXT& ctx, const char* name, const Picture& picture) {
    Bytes rgb;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int shift : {16, 8, 0}) rgb.push_back(uint8_t(picture.pixels[y][x] >> shift));
    Bytes bmp;
    if (!stbi_write_bmp_to_func(AppendBytes, &bmp, kSide, kSide, 3, rgb.data()) || bmp.empty()) return false;
    return WriteGeneratedFile(ctx, std::filesystem::path("Image") / name, bmp.data(), bmp.size());
}

}  // namespace

bool GenerateTreePictures(const GEN_CONTEXT& ctx) {
    return WritePicture(ctx, "company.bmp", Campaign()) && WritePicture(ctx, "mission.bmp", MissionPicture()) &&
           WritePicture(ctx, "world.bmp", WorldPicture());
}
