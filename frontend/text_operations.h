#pragma once
// Small text operations of the front end's screens.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/text/magic_string.h"

// The decimal first number, the separator and the decimal second number, without leading zeros
// (1, 5 and ':' give "1:5").
CMagicString FormatNumberPair(int64_t first, int64_t second, char separator);

// Cuts the text before its first " [" (a text that begins with it becomes empty); a text
// without one stays.
void StripBracketSuffix(CMagicString& text);

// The pixel width of the text in the font: the sum of its glyphs' advances, bytes below 32 and
// an unknown font measuring 0.
int TextPixelWidth(int font, std::string_view text);

// The text padded with blanks to the widest position (in the font's pixels) that does not pass
// the point where the cell text would be centred between the columns left and right, then the
// cell text. A text already past that point gets no blank; so does every text when a blank
// measures nothing.
CMagicString PadColumnText(const CMagicString& text, const CMagicString& cell, int left, int right, int font);

// PadColumnText on a text whose width is known (rows of many cells measure each cell once):
// the blanks and the cell are appended and text_width follows.
void AppendColumnCell(std::string& text, int& text_width, std::string_view cell, int cell_width, int left,
                      int right, int blank_width);
