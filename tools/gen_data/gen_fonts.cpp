// Bitmap fonts: a TGA picture whose alpha holds the glyphs and a ".txt" glyph table, for the
// codes 32 to 255 of code page 1251, rendered from DejaVu Sans with stb_truetype.
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/byte_io.h"
#include "engine/surface/tga_encode.h"
#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"
#include "tools/gen_data/generator.h"

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

struct FontSpec {
    const char* folder;  // inside the program folder; empty for the program folder itself
    const char* name;    // file name and the "Font=" value
    const char* ttf;
    int height;          // pixel height of every glyph
    int weight;
};

// "arial15" is the game's frame-rate font; the other two are the theme's text and caption fonts.
const FontSpec kFonts[] = {
    {"", "arial15", "DejaVuSans.ttf", 15, 400},
    {"windows", "segoe_ui_semilight16bold", "DejaVuSans-Bold.ttf", 16, 700},
    {"windows", "nyala22bold", "DejaVuSans-Bold.ttf", 22, 700},
};

constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 224;
constexpr int kAtlasWidth = 256;
constexpr int kGap = 1;  // empty pixels between glyph cells, so no glyph bleeds into another

struct Glyph {
    int width = 0;
    std::vector<uint8_t> coverage;  // width x height, row-major
};

// One glyph cell: the advance wide, the font's height high, the outline on the baseline.
Glyph RenderGlyph(const stbtt_fontinfo& font, float scale, int baseline, int height, int code) {
    Glyph glyph;
    const char32_t cp = kl::CodePointFromCp1251(static_cast<unsigned char>(code));
    const int space = static_cast<int>(std::lround(height * 0.3));
    if (cp == 0 || stbtt_FindGlyphIndex(&font, static_cast<int>(cp)) == 0) {
        // No character at this code (0x98), or none in the font: an empty cell.
        glyph.width = std::max(1, space);
        glyph.coverage.assign(static_cast<size_t>(glyph.width) * height, 0);
        return glyph;
    }
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&font, static_cast<int>(cp), &advance, &lsb);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&font, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
    const int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
    const int left = std::max(0, x0);
    glyph.width = std::max({1, static_cast<int>(std::lround(advance * scale)), left + w});
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * height, 0);
    if (w == 0 || h == 0) return glyph;
    std::vector<uint8_t> bitmap(static_cast<size_t>(w) * h);
    stbtt_MakeCodepointBitmap(&font, bitmap.data(), w, h, w, scale, scale, static_cast<int>(cp));
    for (int y = 0; y < h; ++y) {
        const int ty = baseline + y0 + y;
        if (ty < 0 || ty >= height) continue;  // outside the cell: cut
        for (int x = 0; x < w; ++x)
            glyph.coverage[static_cast<size_t>(ty) * glyph.width + left + x] = bitmap[static_cast<size_t>(y) * w + x];
    }
    return glyph;
}

// White pixels whose alpha is the coverage.
std::vector<uint8_t> EncodeTga(int width, int height, const std::vector<uint8_t>& alpha) {
    std::vector<uint32_t> argb(alpha.size());
    for (size_t i = 0; i < alpha.size(); ++i) argb[i] = (uint32_t(alpha[i]) << 24) | 0xFFFFFF;
    return kl::EncodeTga32(width, height, argb);
}

bool GenerateFont(const GEN_CONTEXT& ctx, const FontSpec& face) {
    std::vector<uint8_t> ttf;
    const std::string ttf_path = std::string(kFontFolder) + face.ttf;
    stbtt_fontinfo font;
    if (!kl::ReadWholeFile(ttf_path, ttf) || !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        std::fprintf(stderr, "gen_data: cannot read the font %s (package fonts-dejavu-core)\n", ttf_path.c_str());
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&font, static_cast<float>(face.height));
    int ascent = 0, descent = 0, line_gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &line_gap);
    const int baseline = static_cast<int>(std::lround(ascent * scale));

    std::vector<Glyph> glyphs;
    std::vector<int> gx, gy;
    int x = 0, y = 0;
    for (int i = 0; i < kGlyphCount; ++i) {
        glyphs.push_back(RenderGlyph(font, scale, baseline, face.height, kFirstCode + i));
        if (x + glyphs.back().width > kAtlasWidth) {
            x = 0;
            y += face.height + kGap;
        }
        gx.push_back(x);
        gy.push_back(y);
        x += glyphs.back().width + kGap;
    }
    const int atlas_height = y + face.height;

    std::vector<uint8_t> alpha(static_cast<size_t>(kAtlasWidth) * atlas_height, 0);
    std::string table = "Font=" + std::string(face.name) + "\r\nHeight=" + std::to_string(face.height) +
                        "\r\nWeight=" + std::to_string(face.weight) + "\r\nItalic=0\r\nx,y,width\r\n";
    for (int i = 0; i < kGlyphCount; ++i) {
        const Glyph& g = glyphs[i];
        for (int row = 0; row < face.height; ++row)
            std::copy_n(g.coverage.begin() + static_cast<long>(row) * g.width, g.width,
                        alpha.begin() + static_cast<long>(gy[i] + row) * kAtlasWidth + gx[i]);
        // The character in front of "=" is not read by the loader; it is there for people.
        table += static_cast<char>(kFirstCode + i);
        table += "=" + std::to_string(gx[i]) + "," + std::to_string(gy[i]) + "," + std::to_string(g.width) + "\r\n";
    }

    const std::filesystem::path base = std::filesystem::path(face.folder) / face.name;
    const std::vector<uint8_t> tga = EncodeTga(kAtlasWidth, atlas_height, alpha);
    return WriteGeneratedFile(ctx, base.string() + ".tga", tga.data(), tga.size()) &&
           WriteGeneratedFile(ctx, base.string() + ".txt", table);
}

}  // namespace

bool GenerateFonts(const GEN_CONTEXT& ctx) {
    for (const FontSpec& face : kFonts)
        if (!GenerateFont(ctx, face)) return false;
    return true;
}
