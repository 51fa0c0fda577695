#pragma once
// The game screen's fixed interface, set up when a session starts or a saved game is loaded:
// the bottom panel picture with its irregular transparent top edge, the main panel window over
// it, the radar of one race and the game view's clip window above the panel. Also the pages of
// the panel menu, built once at start-up, and the drawing of the open page.
#include <cstdint>

#include "view/panel_layout.h"

class GSurface;

struct BOTTOM_PANEL {
    GSurface* surface = nullptr;  // "panel1.bmp" (race 1) or "panel1b.bmp" (race 2); owned
    int32_t width = 0, height = 0;
    int32_t band = 0;  // rows of the transparent band along the top edge
    int32_t x = 0, y = 0;
    int16_t keyColour = 0;  // the picture's pixel at (width / 2, 0): background
    uint8_t shown = 0;      // the picture was loaded
};

extern BOTTOM_PANEL BottomPanel;

// The panel menu's pages by open-menu number: 0 defeat, 1 victory, 2 diplomacy, 3 chat
// recipients, 4 history, 5 pause. Pages 2 and 3 are built when the player opens them.
constexpr int kMenuPageCount = 6;
extern PANEL_LAYOUT MENU_LAYOUTS[kMenuPageCount];
// The page drawn in the last frame; -1 makes the next drawing lay its page out anew.
extern int32_t DrawnMenuPage;

void CreateInterfacePanels();
// The session's end: the picture, the radar and the four windows' surfaces.
void ReleaseInterfacePanels();
// Pages 0, 1, 4 and 5 (one sprite lookup through the lookup cache: keep its place in the
// start-up loading).
void BuildMenuLayouts();
// Draws the open page (OPEN_MENU below 100) onto the frame surface; the id clicked on the
// release of the left button, 75 over the page, 0 otherwise or without an open page.
int32_t DrawGameMenuPanel();
