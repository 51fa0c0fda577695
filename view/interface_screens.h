#pragma once
// The game screen's fixed interface: the bottom panel picture under the main panel window.
#include <cstdint>

class GSurface;

struct BOTTOM_PANEL {
    GSurface* surface = nullptr;  // "panel1.bmp" (race 1) or "panel1b.bmp" (race 2)
    int32_t width = 0, height = 0;
    int32_t band = 0;  // rows of the transparent band along the top edge
    int32_t x = 0, y = 0;
    int16_t keyColour = 0;  // the picture's pixel at (width / 2, 0): background
    uint8_t shown = 0;      // the picture was loaded
};

extern BOTTOM_PANEL BottomPanel;
