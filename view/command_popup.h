#pragma once
// The command pop-up (a grid of the commands the selection can give to the target under the
// mouse, in panel window 2 at the press point), the tooltips of the panel buttons (panel
// window 3), and the target classification the cursor and the interface buttons share.
#include <cstdint>
#include <functional>

#include "sim/command_buttons.h"
#include "view/draw_list.h"

class LANGUAGE_TEXTS;
struct OBJECT_TYPE;
struct PANEL_LAYOUT;
struct SELECTION;

// TARGET_FLAGS bits.
constexpr uint32_t kTargetNothing = 0x1;
constexpr uint32_t kTargetTree = 0x2;
constexpr uint32_t kTargetStone = 0x4;
constexpr uint32_t kTargetMineral1 = 0x8;
constexpr uint32_t kTargetMineral2 = 0x10;
constexpr uint32_t kTargetAllyObject = 0x20;
constexpr uint32_t kTargetAllyBuilding = 0x40;
constexpr uint32_t kTargetOtherObject = 0x80;
constexpr uint32_t kTargetOtherBuilding = 0x100;
constexpr uint32_t kTargetRepairable = 0x200;
constexpr uint32_t kTargetHealable = 0x400;
constexpr uint32_t kTargetMagicLow = 0x800;
constexpr uint32_t kTargetTakeMagic = 0x2000;
constexpr uint32_t kTargetBerserker = 0x4000;
constexpr uint32_t kTargetVacuum = 0x8000;
constexpr uint32_t kTargetAutoFight = 0x40000;
constexpr uint32_t kTargetMine = 0x80000;
constexpr uint32_t kTargetConvert = 0x100000;
constexpr uint32_t kTargetNight = 0x200000;

// Which commands apply to the target (a hover record of the frame).
uint32_t GetTargetFlags(const PICK_TARGET& target);

// Element ids of the pop-up: the target's own entries, then the selection's.
constexpr int32_t kPopupOwnId = 300;
constexpr int32_t kPopupSelectionId = 350;
constexpr int32_t kPopupCell = 44;  // pixels between entries

struct COMMAND_POPUP {
    PICK_TARGET target;  // saved by the frame when the pop-up opened
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
    int32_t lastWidth = -1, lastHeight = -1;  // the frame sets lastWidth to -1 on opening
    int32_t ownCount = 0;                     // entries that belong to the target itself
    bool builders = false;
    COMMAND_BUTTON_LIST list;
};
extern COMMAND_POPUP CommandPopup;

// The id of the last tooltip shown, 0 none.
extern int32_t LAST_TOOLTIP;

// What the pop-up and the tooltips read of the frame.
struct POPUP_FRAME {
    int32_t viewRight = 0;    // right edge of the game view
    int32_t panelTop = 0;     // top of the bottom panel
    int32_t screenWidth = 0;  // the tooltip is kept left of it
    int textFont = 0;         // the theme's text font
    bool anyButtonHeld = false;  // any mouse button is held this frame
    // Gives the target an order marker.
    std::function<void(const PICK_TARGET&)> markTarget = [](const PICK_TARGET&) {};
    // The selected-object panel's lists (ids 500-549 and 550-599); null: none shown.
    const COMMAND_BUTTON_LIST* commandList = nullptr;
    const COMMAND_BUTTON_LIST* productionList = nullptr;
};
POPUP_FRAME& GetPopupFrame();
void ResetPopupFrame();

// A type that produces (its own pop-up entries are its production buttons).
bool IsBuilderType(const OBJECT_TYPE& type);

// Fills window 2's lists for the selection at the press point; false when there is nothing to
// show (the lists are left empty).
bool BuildCommandPopup(const SELECTION& selection, int32_t x, int32_t y);
// One frame of the pop-up: 0 when it has nothing to show, else DrawPanelWindow's answer.
int32_t DrawCommandPopup(const SELECTION& selection, int32_t x, int32_t y);

// Ids with a tooltip: 201-240, 300-399, 500-549, 550-599.
bool HasTooltip(int32_t id);
// Fills the window's lists with the tooltip of the id for the selection.
void BuildTooltip(int32_t id, const SELECTION& selection, PANEL_LAYOUT& window, LANGUAGE_TEXTS& texts);
// Shows the tooltip of the id with its bottom left corner at (x, y), kept on the screen.
void DrawButtonTooltip(int32_t id, int32_t x, int32_t y);

// A picture of the sprite and a white line with the value after it; the next x.
int32_t AddCostIcon(int32_t sprite, PANEL_LAYOUT& window, int32_t x, int32_t y, int32_t value);
