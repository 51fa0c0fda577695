#pragma once
// A tiny font built in code: a picture of 16 x 4 pixels whose columns hold alpha x * 17, and a
// description whose glyph for code c is the rectangle (c % 8, 0) of width 1 + c % 3, except for
// a few codes the tests choose.
#include <map>
#include <string>

#include "engine/surface/bitmap_font.h"

namespace kl::test {

struct TinyGlyph {
    int x, y, width;
};

inline FONT_PICTURE TinyPicture(int width = 16, int height = 4, int salt = 0) {
    FONT_PICTURE p;
    p.width = width;
    p.height = height;
    p.alpha.resize(size_t(width) * height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            p.alpha[size_t(x) * height + y] = uint8_t((x * 17 + salt) & 0xFF);
    return p;
}

inline TinyGlyph DefaultGlyph(int code) { return {code % 8, 0, 1 + code % 3}; }

// rows: overrides by code; the row text is "<char>=x,y,width\r\n" (the "=" row reads "==...").
inline std::string TinyDescription(const std::string& name = "tiny", int height = 4,
                                   const std::string& italic = "0",
                                   const std::map<int, TinyGlyph>& rows = {}, int row_count = 224) {
    std::string d = "Font=" + name + "\r\nHeight=" + std::to_string(height) +
                    "\r\nWeight=400\r\nItalic=" + italic + "\r\nx,y,width\r\n";
    for (int i = 0; i < row_count; ++i) {
        const int code = 32 + i;
        auto it = rows.find(code);
        const TinyGlyph g = it != rows.end() ? it->second : DefaultGlyph(code);
        d += static_cast<char>(code);
        d += '=';
        d += std::to_string(g.x) + "," + std::to_string(g.y) + "," + std::to_string(g.width) +
             "\r\n";
    }
    return d;
}

}  // namespace kl::test
