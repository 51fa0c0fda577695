// The files the game's start-up reads beside the archives: the mouse cursor, the default files
// of a first run (the Init folder), the game's two loading pictures, the starting screen's
// picture and the editor's splash.
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/surface/png_encode.h"
#include "tools/gen_data/generator.h"

namespace {

using Bytes = std::vector<uint8_t>;

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// An arrow pointing up and left, hot spot at 0, 0: black outline, light fill, the rest clear.
Bytes CursorPng() {
    constexpr int kSize = 32;
    constexpr int kLength = 20;
    Bytes rgba(size_t(kSize) * kSize * 4, 0);
    for (int y = 0; y < kLength; ++y) {
        const int width = y < 14 ? y + 1 : 14 - (y - 14) * 2;
        for (int x = 0; x < width && x < kSize; ++x) {
            const bool edge = x == 0 || x == width - 1 || y == kLength - 1;
            uint8_t* p = &rgba[(size_t(y) * kSize + x) * 4];
            const uint8_t v = edge ? 0 : 236;
            p[0] = v;
            p[1] = v;
            p[2] = edge ? 0 : 228;
            p[3] = 255;
        }
    }
    // The shaft below the head.
    for (int y = 12; y < 26; ++y)
        for (int x = 7; x < 11; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kSize + x + (y - 12) / 3) * 4];
            const bool edge = x == 7 || x == 10 || y == 25;
            p[0] = p[1] = edge ? 0 : 236;
            p[2] = edge ? 0 : 228;
            p[3] = 255;
        }
    return kl::EncodePng(rgba.data(), kSize, kSize, 4);
}

// A calm gradient, with noise when asked, and a darker frame: stands in for a picture.
Bytes Picture(int width, int height, int seed, int noise_range, uint32_t top, uint32_t bottom) {
    Bytes rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int t = y * 256 / height;
            const int noise = noise_range ? int(PixelHash(x, y, seed) % uint32_t(noise_range)) - noise_range / 2 : 0;
            const bool frame = x < 6 || y < 6 || x >= width - 6 || y >= height - 6;
            for (int c = 0; c < 3; ++c) {
                const int a = int(top >> (16 - 8 * c) & 0xFF);
                const int b = int(bottom >> (16 - 8 * c) & 0xFF);
                int v = (a * (256 - t) + b * t) / 256 + noise;
                if (frame) v /= 3;
                rgb[(size_t(y) * width + x) * 3 + c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    return rgb;
}

// One String in its file form: a 16-bit length, then the bytes.
Bytes FileString(const std::string& text) {
    Bytes out{uint8_t(text.size() & 0xFF), uint8_t(text.size() >> 8)};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// The control file's one String: its length, then exactly that many bytes.
bool HoldsOneName(const Bytes& bytes) {
    return bytes.size() > 2 && bytes.size() == 2 + size_t(bytes[0] | bytes[1] << 8);
}

}  // namespace

// What a first run copies into the settings folder; a player may have named another language
// there.
bool GenerateLanguageControl(const GEN_CONTEXT& ctx) {
    const Bytes language = FileString("RUSSIAN");
    return WritePlayerFile(ctx, "Init/language.ctl",
                           {reinterpret_cast<const char*>(language.data()), language.size()}, HoldsOneName);
}

bool GenerateStartupFiles(const GEN_CONTEXT& ctx) {
    const Bytes cursor = CursorPng();
    if (cursor.empty() || !WriteGeneratedFile(ctx, "cursor.png", cursor.data(), cursor.size())) return false;

    if (!GenerateLanguageControl(ctx)) return false;

    constexpr int kWidth = 1024;
    constexpr int kHeight = 768;
    const Bytes developer = Picture(kWidth, kHeight, 31, 0, 0x1C2A3A, 0x5A6E7A);
    const Bytes png = kl::EncodePng(developer.data(), kWidth, kHeight, 3);
    if (png.empty() || !WriteGeneratedFile(ctx, "Image/Developer.png", png.data(), png.size())) return false;

    // The starting screen's picture, under its "Loading ..." caption.
    const Bytes menu = Picture(kWidth, kHeight, 41, 0, 0x102A24, 0x3C5E48);
    const Bytes menu_png = kl::EncodePng(menu.data(), kWidth, kHeight, 3);
    if (menu_png.empty() || !WriteGeneratedFile(ctx, "Image/menu0.png", menu_png.data(), menu_png.size())) return false;

    const Bytes start = Picture(kWidth, kHeight, 37, 16, 0x3A2A1C, 0x7A6A4A);
    Bytes jpg;
    if (!stbi_write_jpg_to_func(AppendBytes, &jpg, kWidth, kHeight, 3, start.data(), 85) || jpg.empty()) return false;
    if (!WriteGeneratedFile(ctx, "Image/start.jpg", jpg.data(), jpg.size())) return false;

    // The editor's splash picture, shown centred while its engine starts.
    constexpr int kSplashWidth = 480;
    constexpr int kSplashHeight = 320;
    const Bytes splash = Picture(kSplashWidth, kSplashHeight, 41, 12, 0x20344A, 0x8AA0B0);
    Bytes splash_jpg;
    if (!stbi_write_jpg_to_func(AppendBytes, &splash_jpg, kSplashWidth, kSplashHeight, 3, splash.data(), 85) ||
        splash_jpg.empty())
        return false;
    return WriteGeneratedFile(ctx, "Image/start2.jpg", splash_jpg.data(), splash_jpg.size());
}
