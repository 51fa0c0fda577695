#pragma once
// The main panel: what the local player has selected, rebuilt into panel window 0 every frame.
// The fixed interface buttons, a photo or portrait with a name, the property grid, production
// progress, carried units, the icons of a multiple selection and a page of command or
// production buttons.
#include <cstdint>

#include "sim/command_buttons.h"

struct GAME_OBJECT;
struct PANEL_LAYOUT;
struct SELECTION;

// Element ids of the main panel.
enum MainPanelId : int32_t {
    kPanelPhotoId = 200,
    kPanelCancelId = 201,
    kPanelRallyId = 202,
    kPanelPreviousPageId = 203,
    kPanelNextPageId = 204,
    kPanelSwitchListId = 205,
    kPanelMainMenuId = 206,
    kPanelChatId = 207,
    kPanelDiplomacyId = 213,
    kPanelRadarId = 215,
    kPropertyLifeId = 220,
    kPropertyProtectionId = 221,
    kPropertyMagicProtectionId = 222,
    kPropertyMagicId = 223,
    kPropertyInvisibilityId = 224,
    kPropertyHealingId = 225,
    kPropertyTransportId = 226,
    kPropertyDetectorId = 227,
    kPropertyStrengthId = 228,
    kPropertyMagicStrengthId = 229,
    kPropertySightId = 230,
    kPropertyCapacityId = 231,
    kPropertyDwellersId = 232,
    kPanelCarriedFirstId = 400,
    kPanelGroupFirstId = 450,
    kPanelCommandFirstId = 500,
    kPanelProductionFirstId = 550,
};

constexpr int32_t kPropertySlotCount = 16;  // the grid is 4 x 4
constexpr int32_t kCommandPagePositions = 8;

// The property grid's pitches, set for the local race by BuildMainPanel.
extern int32_t PropertyColumnPitch;
extern int32_t PropertyRowPitch;

// The two lists of the main panel. An entry's position is its index in its list; page p shows
// positions 8p to 8p + 7.
extern COMMAND_BUTTON_LIST PanelProductionList;
extern COMMAND_BUTTON_LIST PanelCommandList;
extern int32_t PanelCommandPage;
extern uint8_t PanelShowsProduction;  // 1 the production list, 0 the command list

// The tint of a health percentage: -1 (none) from 70 on, red below 30, else yellow, in the
// screen's pixel format.
int32_t GetHealthColour(int32_t percent);

// A property button at the slot's place, which then advances; nothing when value, bonus and
// maximum are all 0. With a maximum the caption is the percentage; a negative value has none.
void AddPropertyButton(int32_t maximum, int32_t value, PANEL_LAYOUT& window, int32_t top, int32_t& slot,
                       int32_t sprite, int32_t bonus, int32_t id);
// A button tinted by the percentage; a count other than 0 is its caption, white on black;
// progress the button's sweep (the command pop-up's entries).
void AddHealthButton(int32_t count, int32_t sprite, PANEL_LAYOUT& window, int32_t x, int32_t y, int32_t percent,
                     int32_t id, int32_t progress = 0);
// AddHealthButton by the object's health; sprite -1 takes the type's portrait (none: nothing).
void AddObjectButton(int32_t sprite, const GAME_OBJECT& object, PANEL_LAYOUT& window, int32_t x, int32_t y,
                     int32_t id);

// Fills the window's element lists from the selection (which loses what may not be shown).
void BuildMainPanel(SELECTION& selection, PANEL_LAYOUT& window);

// One frame of the main panel: builds window 0 and draws it. anyButtonHeld: a mouse button is
// down; doubleClick: a double click of any button came this frame, taken as a release. Answers
// the id of the element released over, 75 inside, 0 outside (0 without the windows).
int32_t DrawInterfacePanel(SELECTION& selection, bool anyButtonHeld, bool doubleClick);
