#pragma once
// The font of the widget benchmarks: 224 glyphs 8 x 16 with soft edges, so that text is blended
// as real fonts are.
#include <string>

#include "engine/surface/bitmap_font.h"

namespace kl::bench {

inline int RegisterBenchFont(GFontList& fonts) {
    FONT_PICTURE picture;
    picture.width = 8;
    picture.height = 16;
    picture.alpha.resize(8 * 16);
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 16; ++y) {
            const bool edge = x == 0 || x == 7 || y < 3 || y > 12;
            picture.alpha[size_t(x) * 16 + y] = edge ? 0 : (x + y) % 3 == 0 ? 128 : 255;
        }
    }
    std::string description = "Font=bench\r\nHeight=16\r\nWeight=400\r\nItalic=0\r\nx,y,width\r\n";
    for (int i = 0; i < kFontGlyphCount; ++i) description += "x=0,0,8\r\n";
    return fonts.RegisterFont(picture, description);
}

}  // namespace kl::bench
