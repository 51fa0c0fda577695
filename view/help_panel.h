#pragma once
// The help panel shown while F1 is held: a table of keys and what they do, from the language
// texts "Help_<page>_<line>". Each text reads "key - description". The texts are collected at
// start-up, laid out for the screen when a session starts and drawn straight onto the frame.
#include <cstdint>
#include <vector>

class GSurface;
class LANGUAGE_TEXTS;

constexpr int kHelpPageCount = 10;
constexpr int kHelpWrappedLines = 5;

struct HELP_LINE {
    int32_t x = -1, y = -1;  // inside the table
    const char* text = nullptr;
    // The description's length on one row, else the lengths of its wrapped lines; 0 ends.
    int32_t lineLengths[kHelpWrappedLines + 1] = {};
};

struct HELP_PAGE {
    int32_t count = 0;
    std::vector<HELP_LINE> lines;
};

struct HELP_PANEL {
    HELP_PANEL() = default;

    // Pages 0, 1, ... up to the first whose line 0 is missing; each page up to its first
    // missing line. Pages beyond the tenth are not read.
    void LoadHelpTexts();
    void LoadHelpTexts(const LANGUAGE_TEXTS& texts);
    // Appends a line not yet laid out; nothing for a page outside 0-9.
    void AddHelpLine(int page, const char* text);
    // Places the lines for the screen in the font.
    void LayoutHelpPanel(int font);
    // Onto the sprite manager's frame surface.
    void DrawHelpPanel();
    void DrawHelpPanel(GSurface* frame, int screenWidth, int screenHeight);

    int32_t font = 0;
    int32_t colour = 0xFFFFFF;
    int32_t columns = 2;
    int32_t keyPaddingX = 1, keyPaddingY = 1;
    int32_t marginX = 10, marginY = 10;
    int32_t keyCellWidth = 0, keyCellHeight = 0;
    int32_t dashWidth = 0;
    int32_t tableWidth = 0;
    int32_t textRoom = 0;
    int32_t panelWidth = 0, panelHeight = 0;
    double columnWidth = 0;
    int32_t lineHeight = 0;
    HELP_PAGE pages[kHelpPageCount];
};

// The game's one help panel.
extern HELP_PANEL HelpPanel;

// A help text's key (before the first "-", less the blank before it) and description (after it,
// less the blank after it); without "-" the key is empty and the description the whole text.
struct HELP_TEXT_PARTS {
    const char* key = "";
    int32_t keyLength = 0;
    const char* description = "";
    int32_t descriptionLength = 0;
};
HELP_TEXT_PARTS SplitHelpText(const char* text);
