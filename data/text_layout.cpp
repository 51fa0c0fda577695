/*
 * Breaks text into lines that fit a width and keeps them in one shared list until the next layout.
 * SplitTextLines cuts at line breaks, then into tokens, and WrapTextLines adds each token to the
 * current line or starts a new one.
 */
#include "data/text_layout.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/device/device.h"

namespace {

std::vector<CMagicString> g_lines;
int g_current = 0;  // the line being filled while a layout runs

// Without a device the width is 0, so any token fits a width of 0 or more.
int DeviceTextWidth(int font, const char* text) {
    int width = 0, height = 0;
    if (CurrentDevice) CurrentDevice->MeasureText(font, text, width, height);
    return width;
}

TextWidthFunction g_measure = DeviceTextWidth;

// Latin letters and the Cyrillic letters of code page 1251 but Ё and ё.
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xC0; }

void NewLine(const CMagicString& text) {
    g_lines.push_back(text);
    g_current = static_cast<int>(g_lines.size()) - 1;
}

}  // namespace

void SetTextWidthFunction(TextWidthFunction measure) { g_measure = measure ? measure : DeviceTextWidth; }

void ClearTextLines() {
    g_lines.clear();
    g_current = 0;
}

int GetTextLineCount() { return static_cast<int>(g_lines.size()); }

CMagicString GetTextLine(int index) {
    if (index < 0 || index >= GetTextLineCount()) return CMagicString();
    return g_lines[static_cast<size_t>(index)];
}

void WrapTextLines(int font, const CMagicString& token, int width) {
    if (g_lines.empty()) NewLine(CMagicString());
    // The joined text is measured as a whole, not as a sum of token widths; an exact fit stays on
    // the line.
    CMagicString candidate = CMagicString::Concat(g_lines[static_cast<size_t>(g_current)], token);
    if (g_measure(font, candidate.c_str()) <= width)
        g_lines[static_cast<size_t>(g_current)] = std::move(candidate);
    else
        NewLine(token);
}

int SplitTextLines(const CMagicString& text, int font, int width) {
    ClearTextLines();
    NewLine(CMagicString());
    const std::string_view all = text.view();
    const size_t length = all.size();
    size_t p = 0;
    while (p < length) {
        // Added only when text follows a break: "ab\n" gives one line, "ab\ncd" two, and empty
        // text one empty line.
        if (p > 0) NewLine(CMagicString());
        const size_t lf = std::min(all.find('\n', p), length);
        const size_t cr = std::min(all.find('\r', p), length);
        const std::string_view piece = all.substr(p, std::min(lf, cr) - p);
        // A CR is taken as the first byte of a CR LF pair.
        p = lf < cr ? lf + 1 : cr + 2;
        // A token is a run of letters or one other character: "ab 12" splits into "ab", " ", "1"
        // and "2", so digits may be separated.
        for (size_t t = 0; t < piece.size();) {
            size_t end = t + 1;
            if (IsLetter(static_cast<unsigned char>(piece[t])))
                while (end < piece.size() && IsLetter(static_cast<unsigned char>(piece[end]))) ++end;
            WrapTextLines(font, CMagicString(piece.substr(t, end - t)), width);
            t = end;
        }
    }
    return GetTextLineCount();
}
