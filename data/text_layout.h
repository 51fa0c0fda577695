#pragma once
// Breaking a text into lines that fit a pixel width in a bitmap font: the text is cut at its
// line breaks, each piece into tokens (a run of letters, or any other single byte), and tokens
// join the current line while it still fits; a token that does not fit starts the next line
// whole (words are never hyphenated). The lines are one process-wide list that the caller
// reads after the layout; the next layout replaces it.
#include "engine/text/magic_string.h"

// The number of lines (at least 1).
int SplitTextLines(const CMagicString& text, int font, int width);
// A copy of line index; empty outside the list.
CMagicString GetTextLine(int index);
int GetTextLineCount();
void ClearTextLines();
// Appends one token to the current line, or starts a new line with it when the line would get
// wider than width.
void WrapTextLines(int font, const CMagicString& token, int width);

// How wide a text is in a font: the current device's fonts unless a test sets its own.
using TextWidthFunction = int (*)(int font, const char* text);
void SetTextWidthFunction(TextWidthFunction measure);
