/*
 * Builds and measures short display texts, laying out table rows by padding with whole blanks
 * until a cell sits near the middle of its column.
 */
#include "frontend/text_operations.h"

#include "engine/surface/bitmap_font.h"

CMagicString FormatNumberPair(int64_t first, int64_t second, char separator) {
    const std::string text = std::to_string(first) + separator + std::to_string(second);
    return CMagicString(std::string_view(text));
}

void StripBracketSuffix(CMagicString& text) {
    const size_t at = text.view().find(" [");
    if (at != std::string_view::npos) text = CMagicString(text.view().substr(0, at));
}

int TextPixelWidth(int font, std::string_view text) {
    const BITMAP_FONT* f = CurrentFontList ? CurrentFontList->GetFont(font) : nullptr;
    if (!f) return 0;
    int width = 0;
    // The cast keeps bytes from 128 up from becoming negative glyph codes where char is signed.
    for (const char c : text)
        if (const SYMBOL* glyph = f->GetGlyph(static_cast<unsigned char>(c))) width += glyph->GetWidth();
    return width;
}

void AppendColumnCell(std::string& text, int& text_width, std::string_view cell, int cell_width, int left,
                      int right, int blank_width) {
    // For a column from 100 to 200 and a cell 40 wide this gives 130. A text 95 wide with blanks
    // of 8 then gets 35 / 8 = 4 blanks, and the cell starts at 127.
    const int centre = left + (right - left) / 2 - cell_width / 2;
    // Blanks go on while the text stays at or before the centre position; the one that passes
    // it is taken back. A blank of no width would never pass it.
    if (blank_width > 0 && text_width <= centre) {
        const int blanks = (centre - text_width) / blank_width;
        text.append(static_cast<size_t>(blanks), ' ');
        text_width += blanks * blank_width;
    }
    // Added even when the text is already past the centre, so a long cell pushes later ones right
    // instead of being cut.
    text.append(cell);
    text_width += cell_width;
}

CMagicString PadColumnText(const CMagicString& text, const CMagicString& cell, int left, int right, int font) {
    std::string padded(text.view());
    int width = TextPixelWidth(font, padded);
    AppendColumnCell(padded, width, cell.view(), TextPixelWidth(font, cell.view()), left, right,
                     TextPixelWidth(font, " "));
    return CMagicString(std::string_view(padded));
}
