#pragma once
// The top info bar: along the top of the game view a player's name and stocks, and above the
// bottom panel the name of whatever lies under the mouse. Drawn straight onto the frame.
#include <cstdint>
#include <vector>

#include "engine/text/string.h"

class GSurface;
class LANGUAGE_TEXTS;
struct ORDER_TARGET;
struct PLAYER_STATE;

// Where the frame puts the bar.
struct INFO_BAR_FRAME {
    GSurface* surface = nullptr;  // the frame surface
    int32_t clipX = 0, clipY = 0;  // the view's clip window
    int32_t panelTop = 0;          // top of the bottom panel
    int textFont = 0;              // the stock line
    int captionFont = 0;           // the hover line
};

// One counter of the stock line; maximum -1 none.
struct RESOURCE_COUNTER {
    int32_t sprite = -1;
    int32_t value = 0;
    int32_t maximum = -1;
    int32_t colour = 0xFFFFFF;
};

constexpr int32_t kCounterSpacing = 65;
constexpr int32_t kOverPopulationColour = 0xFF0000;

// The player's counters in drawing order: mineral 1, mineral 2 (race 2 only), wood, stone, and
// the population with the free room as its maximum.
std::vector<RESOURCE_COUNTER> GetStockCounters(const PLAYER_STATE& player, int player_index);

// The hover line's text and colour for what lies under the mouse: a landscape object (kind 1)
// by its class, an object (kind 2) by its name. A landscape hover whose cell lost its object
// becomes kind 0. Empty: nothing to draw.
String GetHoverText(ORDER_TARGET& hover, int32_t& colour, LANGUAGE_TEXTS& texts);

// The sprite at (x, y) and the value (with "/" and the maximum unless that is -1) beside it,
// outlined in black; white, or the colour for a negative maximum. Answers the next free x.
int32_t DrawResourceCounter(GSurface* surface, int32_t sprite, int32_t x, int32_t y, int32_t value, int32_t maximum,
                            int32_t colour, int font);

// hover: MOUSE_TARGET; player: whose stocks are shown.
void DrawTopInfoBar(ORDER_TARGET& hover, int player, const INFO_BAR_FRAME& frame);
