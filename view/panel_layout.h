#pragma once
// The in-game panels: a small retained-mode panel system apart from the widget toolkit. A
// PANEL_LAYOUT describes a panel (background, margins, font, element lists); a PANEL_WINDOW
// shows one through a 16-bit surface of the panel's size. Every frame the panel's owner empties
// the window's lists, appends what it wants to show and calls DrawPanelWindow, which redraws
// only what changed since the last frame, erases what vanished, hit-tests the mouse and answers
// the id of the element the mouse button was released over. The owner copies the surface to
// the screen (StretchBlit flags 10).
#include <cstdint>

#include "engine/text/string.h"

class GSurface;
class LANGUAGE_TEXTS;

// Answers of DrawPanelWindow and the id of an element that gives none.
constexpr int32_t kPanelOutside = 0;
constexpr int32_t kPanelInside = 75;

constexpr int kPanelTextLineCapacity = 20;
constexpr int kPanelPictureCapacity = 50;
constexpr int kPanelButtonCapacity = 50;

// PANEL_LAYOUT::flags.
constexpr uint32_t kPanelFillBackground = 0x1;
constexpr uint32_t kPanelDrawBorder = 0x2;
constexpr uint32_t kPanelCentreInView = 0x100;
constexpr uint32_t kPanelFitToContent = 0x200;
constexpr uint32_t kPanelDrawOverlay = 0x1000;

// Caption outline and redraw marker meaning none.
constexpr int32_t kPanelNoColour = 5006;
// Rows of AddLabelLine, AddTextLines and AddCheckBoxGrid.
constexpr int kPanelRowPitch = 20;

struct PANEL_TEXT_LINE {
    int32_t x = 0, y = 0;
    const char* label = nullptr;  // language text shown while `text` is empty; null: default text
    String text;
    int32_t colour = 0;       // 0xRRGGBB
    int32_t hoverColour = 0;  // taken while the mouse is over the line
    int32_t hint = 0;
    int32_t id = kPanelInside;
};

struct PANEL_PICTURE {
    int32_t x = 0, y = 0;
    int32_t sprite = 0;
    int32_t alternativeSprite = 0;  // while pressed or checked
    uint8_t flashOnPress = 0;
    uint8_t checked = 0;
    uint8_t checkBox = 0;  // a release over it toggles `checked` in the source layout
    int32_t hint = 0;
    int32_t id = kPanelInside;
};

struct PANEL_BUTTON {
    int32_t x = 0, y = 0;
    int32_t sprite = 0;
    int32_t pressedSprite = 0;   // state 1 and while pressed
    int32_t disabledSprite = 0;  // state 2
    uint8_t flashOnPress = 0;
    int32_t state = 0;  // 0 normal, 1 selected, 2 disabled (no hover colour, no result)
    int32_t hint = 0;
    int32_t tint = -1;      // -1 normal, else a screen pixel the whole sprite is drawn in
    int32_t progress = 0;   // 0-100, a sweep over the button
    int32_t shownProgress = 0;  // sweep length in pixels as drawn
    String caption;             // not drawn when empty or "0"
    int32_t captionColour = 0xFFFF;
    int32_t captionOutline = kPanelNoColour;
    int32_t redrawMarker = kPanelNoColour;  // any other value redraws the button every frame
    int32_t centreCaption = 0;
    int32_t id = kPanelInside;
};

struct PANEL_LAYOUT {
    // The header LayoutPanel copies into a window: flags .. window add offsets.
    uint32_t flags = 0;
    uint32_t backgroundColour = 0;  // 0x00BBGGRR
    uint32_t borderColour = 0;      // 0x00BBGGRR
    int32_t borderWidth = 0;
    // The background-picture options; no panel of the game uses them, so they are kept only.
    int32_t textureSprite = -1;
    int32_t pictureSprite = -1;
    int32_t singlePictureSprite = -1;
    int32_t frameSprites[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t frameColumns = 0;
    int32_t frameRows = 0;
    int32_t marginX = 25, marginY = 25;
    int32_t font = 0;
    GSurface* overlay = nullptr;  // not owned
    int32_t windowAddX = 0, windowAddY = 0;

    int32_t x = 0, y = 0;
    int32_t width = -1, height = -1;
    int32_t addX = 0, addY = 0;  // added to every element appended here

    int32_t textLineCount = 0;
    PANEL_TEXT_LINE textLines[kPanelTextLineCapacity];
    int32_t pictureCount = 0;
    PANEL_PICTURE pictures[kPanelPictureCapacity];
    int32_t buttonCount = 0;
    PANEL_BUTTON buttons[kPanelButtonCapacity];
};

struct PANEL_WINDOW : PANEL_LAYOUT {
    PANEL_WINDOW() = default;
    PANEL_WINDOW(const PANEL_WINDOW&) = delete;
    PANEL_WINDOW& operator=(const PANEL_WINDOW&) = delete;
    ~PANEL_WINDOW();

    // Deletes the panel surface (unless it is the sprite manager's landscape surface) and the
    // background copy (unless it is the frame surface).
    void ReleaseSurfaces();

    // The picture or button under the mouse in screen pixels (-1 none) and its id (0 none).
    int32_t hoverX = -1, hoverY = -1;
    int32_t hoverId = 0;
    uint8_t dirty = 0;  // something was drawn or erased by the last DrawPanelWindow
    int32_t innerMarginX = 0, innerMarginY = 0;
    GSurface* panelSurface = nullptr;    // owned
    GSurface* backgroundCopy = nullptr;  // owned; the game's panels make none
    GSurface* windowOverlay = nullptr;   // from the layout with flag 0x1000; not owned
    GSurface* progressSurface = nullptr;  // owned, grown to the largest swept button

    // What was drawn last frame, at its drawn place and with the sprite it showed.
    int32_t lastTextLineCount = 0;
    PANEL_TEXT_LINE lastTextLines[kPanelTextLineCapacity];
    int32_t lastPictureCount = 0;
    PANEL_PICTURE lastPictures[kPanelPictureCapacity];
    int32_t lastButtonCount = 0;
    PANEL_BUTTON lastButtons[kPanelButtonCapacity];

    // The hint line: no panel gives it a place, so it is never drawn.
    int32_t hintX = -1, hintY = -1;
    int32_t hoveredHint = -1, lastHoveredHint = -1;
    int32_t hintColour = 0;

    int32_t windowFont = 0;
    uint32_t windowBackgroundColour = 0;
    uint8_t lastPressed = 0;
};

// The windows made once at start-up and kept for the run.
enum PanelWindowIndex : int {
    kMainPanelWindow = 0,
    kPanelMenuWindow = 1,
    kCommandPopupWindow = 2,
    kTooltipWindow = 3,
    kPanelWindowCount = 4,
};
extern PANEL_WINDOW* PanelWindows;  // kPanelWindowCount records, or null before start-up
void CreatePanelWindows();
void FreePanelWindows();

// The mouse in screen pixels as the frame saw it, and whether its left button is held; the
// panels hit-test against them.
extern int32_t PanelMouseX;
extern int32_t PanelMouseY;
extern uint8_t PanelLeftButton;

// Copy the element to the end of the record's list, moved by the record's add offset. A full
// list keeps what it has.
void AddPanelTextLine(const PANEL_TEXT_LINE& line, PANEL_LAYOUT& record);
void AddPanelPicture(PANEL_LAYOUT& record, const PANEL_PICTURE& picture);
void AddPanelButton(PANEL_LAYOUT& record, const PANEL_BUTTON& button);

// Appends the line showing the label's text (the default text when the label is missing) with
// the id, then moves the caller's line one row down.
void AddLabelLine(const char* label, PANEL_LAYOUT& layout, PANEL_TEXT_LINE& line, int32_t id);
void AddLabelLine(const char* label, PANEL_LAYOUT& layout, PANEL_TEXT_LINE& line, int32_t id,
                  const LANGUAGE_TEXTS& texts);

// One line per row of rows (row r at line.y + 20 r) with texts[r], ids[r] and colours[r] as both
// its colour and hover colour.
void AddTextLines(const String* texts, const PANEL_TEXT_LINE& line, PANEL_LAYOUT& record,
                  const int32_t* ids, const int32_t* colours, int rows);
// rows x columns check-box pictures from the given one (id 75), row r, column c at
// (x + c pitch, y + 20 r); checked from checked[r * columns + c], check box from enabled (1
// without it).
void AddCheckBoxGrid(PANEL_LAYOUT& record, const PANEL_PICTURE& picture, int columns,
                     int columnPitch, const uint8_t* checked, const uint8_t* enabled, int rows);

// Binds the window to the layout and the rectangle: fitting (flag 0x200) measures the elements
// the window holds now, which are then dropped with everything remembered as drawn; a new panel
// surface with the background painted.
void LayoutPanel(PANEL_WINDOW& window, int x, int y, int width, int height,
                 const PANEL_LAYOUT& layout);

// One frame of the window. pressed: the state of the mouse button the panel reacts to. On the
// frame the button is released over an element, that element's id; otherwise 75 while the
// mouse is inside the panel, else 0. A toggled check box is written back into source.
int32_t DrawPanelWindow(PANEL_WINDOW& window, PANEL_LAYOUT* source, bool pressed);
