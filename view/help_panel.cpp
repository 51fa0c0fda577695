/*
 * Turns numbered language texts into a framed table of keys and descriptions. Loading fills the
 * pages with pointers to the texts, the layout measures them in one font and stores each line's
 * place and row lengths, and drawing uses those stored values. The order is therefore load,
 * layout, draw, and another font or screen width needs a new layout. Layout and drawing both call
 * SplitHelpText, since a line keeps its whole text and not the two parts.
 */
#include "view/help_panel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "data/text_layout.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface.h"
#include "engine/surface/text_draw.h"
#include "engine/text/language_texts.h"
#include "view/interface_screens.h"

HELP_PANEL HelpPanel;

namespace {

void Measure(int font, const std::string& text, int& width, int& height) {
    // Zeroed first, so that without a font list a text counts as having no size.
    width = height = 0;
    if (CurrentFontList) CurrentFontList->MeasureText(font, text.c_str(), width, height);
}

int Width(int font, const std::string& text) {
    int width = 0, height = 0;
    Measure(font, text, width, height);
    return width;
}

// The key runs on into the rest of the text with no zero byte after it, so its length must go
// along.
std::string Key(const HELP_TEXT_PARTS& parts) { return std::string(parts.key, parts.keyLength); }
std::string Description(const HELP_TEXT_PARTS& parts) {
    return std::string(parts.description, parts.descriptionLength);
}

// The last row of a line: a wrapped line has a row per kept length.
int LastRowY(const HELP_LINE& line, int lineHeight) {
    int rows = 0;
    while (rows < kHelpWrappedLines && line.lineLengths[rows] != 0) ++rows;
    // A line with an empty description has no length at all but still takes one row, hence the
    // floor of 0. With y 40, three lengths and lineHeight 20 the last row is at 80.
    return line.y + std::max(rows - 1, 0) * lineHeight;
}

}  // namespace

// Both parts point into the text and last no longer than it does. In "F1 - Help" the dash is at 3:
// the blank at 2 cuts the key to length 2, and the description starts at 5 with length 4. Later
// dashes stay in the description.
HELP_TEXT_PARTS SplitHelpText(const char* text) {
    HELP_TEXT_PARTS parts;
    if (text == nullptr) return parts;
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    const char* dash = std::strchr(text, '-');
    if (dash == nullptr) {
        parts.description = text;
        parts.descriptionLength = length;
        return parts;
    }
    const int32_t at = static_cast<int32_t>(dash - text);
    parts.key = text;
    // at > 0 is tested first, as a text that starts with the dash has no character before it.
    parts.keyLength = at > 0 && text[at - 1] == ' ' ? at - 1 : at;
    int32_t from = at + 1;
    if (from < length && text[from] == ' ') ++from;
    parts.description = text + from;
    parts.descriptionLength = length - from;
    return parts;
}

void HELP_PANEL::AddHelpLine(int page, const char* text) {
    if (page < 0 || page >= kHelpPageCount) return;
    HELP_LINE line;
    // Just the pointer is kept, so the text must outlive the page.
    line.text = text;
    pages[page].lines.push_back(line);
    pages[page].count = static_cast<int32_t>(pages[page].lines.size());
}

void HELP_PANEL::LoadHelpTexts(const LANGUAGE_TEXTS& texts) {
    for (int page = 0; page < kHelpPageCount; ++page) {
        int line = 0;
        for (;; ++line) {
            const std::string label = "Help_" + std::to_string(page) + "_" + std::to_string(line);
            const char* text = texts.FindTextByLastChar(label.c_str());
            if (text == nullptr) break;
            AddHelpLine(page, text);
        }
        // LayoutHelpPanel and DrawHelpPanel stop at the first empty page too, so pages have to be
        // filled without gaps.
        if (line == 0) return;
    }
}

void HELP_PANEL::LoadHelpTexts() { LoadHelpTexts(*GetLanguageTexts()); }

void HELP_PANEL::LayoutHelpPanel(int layoutFont) {
    font = layoutFont;
    int widest = 0, tallest = 0;
    // The widest and the tallest key of all pages give one cell size, so this pass must end before
    // any line is placed.
    for (const HELP_PAGE& page : pages)
        for (const HELP_LINE& line : page.lines) {
            int w = 0, h = 0;
            Measure(font, Key(SplitHelpText(line.text)), w, h);
            widest = std::max(widest, w);
            tallest = std::max(tallest, h);
        }
    keyCellWidth = widest + 2 * keyPaddingX;
    keyCellHeight = tallest + 2 * keyPaddingY;
    lineHeight = keyCellHeight + 4;
    dashWidth = Width(font, " - ");

    const int screen_width = CurrentSpriteManager ? CurrentSpriteManager->screen_width : 0;
    tableWidth = static_cast<int32_t>((screen_width - 2 * marginX) * 0.9);
    textRoom = tableWidth - dashWidth - keyCellWidth;
    // With a screen 1024 wide and margins of 10 the table gets 903 and each of two columns 451.5.
    // With no columns the width is 0, no line passes the test below and the division by it is not
    // reached.
    columnWidth = columns > 0 ? static_cast<double>(tableWidth) / columns : 0.0;

    int y = 0;
    for (HELP_PAGE& page : pages) {
        if (page.lines.empty()) break;
        int used = 0;
        bool ended_wrapped = false;
        for (HELP_LINE& line : page.lines) {
            // The array has one entry more than the rows kept, so a 0 still ends it when all five
            // are used.
            std::fill(std::begin(line.lineLengths), std::end(line.lineLengths), 0);
            const HELP_TEXT_PARTS parts = SplitHelpText(line.text);
            const int width = keyCellWidth + dashWidth + Width(font, Description(parts));
            ended_wrapped = false;
            for (;;) {
                if (width < (columns - used) * columnWidth) {
                    line.x = static_cast<int32_t>(columnWidth * used);
                    line.y = y;
                    line.lineLengths[0] = parts.descriptionLength;
                    used += static_cast<int>(std::ceil(width / columnWidth));
                    break;
                }
                if (used > 0) {
                    y += lineHeight;
                    used = 0;
                    continue;
                }
                // Wider than a whole row: alone, its description wrapped below its key.
                line.x = 0;
                line.y = y;
                const int count = SplitTextLines(
                    CMagicString(parts.description, parts.descriptionLength), font, textRoom);
                const int kept = std::min(count, kHelpWrappedLines);
                // The rows are read before ClearTextLines; those past the fifth are dropped.
                for (int i = 0; i < kept; ++i) line.lineLengths[i] = GetTextLine(i).Length();
                ClearTextLines();
                y += lineHeight * std::max(kept, 1);
                ended_wrapped = true;
                break;
            }
        }
        // A wrapped line has already moved y below its rows, a shared row has not.
        if (!ended_wrapped) y += lineHeight;
        y += 6;
    }
    // Takes back the gap of 6 after the last page and 2 more.
    panelHeight = y + 2 * marginY - 8;
    panelWidth = tableWidth + 2 * marginX;
}

void HELP_PANEL::DrawHelpPanel(GSurface* frame, int screenWidth, int screenHeight) {
    if (frame == nullptr) return;
    const int x = (screenWidth - panelWidth) / 2;
    int y = (screenHeight - panelHeight) / 2;
    if (BottomPanel.shown && screenWidth >= 1024) {
        // Centred in the space above the bottom panel; a help panel too tall for that starts at 30
        // instead.
        y = (screenHeight - panelHeight - BottomPanel.height) / 2;
        if (y < 0) y = 30;
    }
    frame->FillRect(x, y, panelWidth, panelHeight, 0);

    const HELP_LINE* previous = nullptr;
    for (const HELP_PAGE& page : pages) {
        if (page.lines.empty()) break;
        if (previous)
            frame->DrawHLine(x, y + marginY + LastRowY(*previous, lineHeight) + lineHeight - 1,
                             panelWidth, colour);
        for (const HELP_LINE& line : page.lines) {
            previous = &line;
            const int lx = x + marginX + line.x;
            const int ly = y + marginY + line.y;
            const HELP_TEXT_PARTS parts = SplitHelpText(line.text);
            const std::string key = Key(parts);
            int key_width = 0, key_height = 0;
            Measure(font, key, key_width, key_height);
            DrawText(key.c_str(), font, lx + (keyCellWidth - key_width) / 2 + 1, frame,
                     ly + (keyCellHeight - key_height) / 2, colour);
            frame->DrawRect(lx, ly, keyCellWidth, keyCellHeight, colour);
            const int text_y = ly + keyPaddingY + 1;
            DrawText(" - ", font, lx + keyCellWidth, frame, text_y, colour);

            int offset = 0;
            for (int i = 0; i < kHelpWrappedLines && line.lineLengths[i] != 0; ++i) {
                const int length = std::min(line.lineLengths[i], parts.descriptionLength - offset);
                if (length <= 0) break;
                int from = offset;
                // The blank at a break counts in the next row's length but is not drawn. "Open the
                // map" with lengths 8 and 4 gives "Open the", then "map" from 9 with length 3.
                if (i > 0 && parts.description[from] == ' ') ++from;
                const std::string row(parts.description + from, offset + length - from);
                DrawText(row.c_str(), font, lx + keyCellWidth + dashWidth, frame,
                         text_y + i * lineHeight, colour);
                offset += length;
            }
        }
    }
    frame->DrawRect(x, y, panelWidth, panelHeight, colour);
}

void HELP_PANEL::DrawHelpPanel() {
    SpriteManager* manager = CurrentSpriteManager;
    if (manager == nullptr) return;
    DrawHelpPanel(manager->frame_surface, manager->screen_width, manager->screen_height);
}
