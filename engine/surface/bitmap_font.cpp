/*
 * Turns picture alpha into glyph coverage and reads values from a font's text table. SetPlanes
 * stores a glyph column by column, the order GetCoverage expects. AssignHeader and SameAs cover
 * the same four header fields and leave the glyphs out. GetDescriptionValue finds the key and lets
 * GetDescriptionLine cut the value at the line's end.
 */
#include "engine/surface/bitmap_font.h"

#include <cstring>
#include <string>

#include "engine/surface/colour.h"

void SYMBOL::SetPlanes(const FONT_PICTURE& picture, int x, int y, int width, int height) {
    width_ = width;
    height_ = height;
    planes_.assign(size_t(width) * height, 0.0f);
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            planes_[size_t(i) * height + j] = ByteToFloat[picture.At(x + i, y + j)];
}

void BITMAP_FONT::AssignHeader(const BITMAP_FONT& other) {
    name = other.name;
    height = other.height;
    weight = other.weight;
    italic = other.italic;
}

bool BITMAP_FONT::SameAs(const BITMAP_FONT& other) const {
    return name.view() == other.name.view() && height == other.height && weight == other.weight &&
           italic == other.italic;
}

CMagicString GetDescriptionLine(std::string_view text, size_t position) {
    if (position >= text.size()) return CMagicString();
    const size_t end = text.find_first_of("\r\n", position);
    return CMagicString(
        text.substr(position, end == std::string_view::npos ? end : end - position));
}

CMagicString GetDescriptionValue(std::string_view text, const char* key) {
    if (text.empty() || key == nullptr) return CMagicString();
    std::string pattern(key);
    pattern += '=';
    // For "height=12" and the key "height", at is 0 and the value starts at 7, giving "12".
    const size_t at = text.find(pattern);
    if (at == std::string_view::npos) return CMagicString();
    return GetDescriptionLine(text, at + pattern.size());
}
