#pragma once
// The command and production buttons of the selected objects, and the status bars over an
// object, as records the panels and the view draw.
#include <cstdint>

struct GAME_OBJECT;
struct SELECTION;

constexpr int kMaxCommandButtons = 30;
// The text of a production button: the produced type's short or long (building) name.
constexpr uint16_t kShortTypeText = 0;
constexpr uint16_t kLongTypeText = 1;

struct COMMAND_BUTTON {
    uint16_t picture = 0;
    uint16_t command = 0;      // the command code, or for production the count in the queue
    uint16_t text = 0;         // the ability's item index, or kShortTypeText / kLongTypeText
    uint16_t value = 0;        // the produced type's key, or the ability's type index
    uint16_t affordable = 0;   // 0-100, 100 affordable
};

struct COMMAND_BUTTON_LIST {
    int32_t count = 0;
    COMMAND_BUTTON buttons[kMaxCommandButtons];
    uint8_t hasAttack = 0;
    uint8_t hasUnload = 0;
    uint8_t hasUnloadTower = 0;
};

enum CommandButtonMode : int32_t {
    kButtonsProduction = 0,
    kButtonsAbilities = 1,
    kButtonsCommon = 2,
    kButtonsByTarget = 3,
    kButtonsNone = 4,
};

// Adds (or narrows, in kButtonsCommon) the buttons of one object from button `start` on.
void FillCommandButtons(int32_t mode, COMMAND_BUTTON_LIST& list, const GAME_OBJECT& object, uint32_t mask,
                        int32_t start, bool withUnload, int32_t typeIndex, bool buildingFlag);
// The buttons of a whole selection; primary (may be null) gives its own buttons first.
void BuildSelectionButtons(COMMAND_BUTTON_LIST& list, const SELECTION& selection, int32_t mode, uint32_t mask,
                           const GAME_OBJECT* primary);
// No selected object's type lacks the panel flag.
bool AllSelectedHaveFlag(const SELECTION& selection);

enum BarColour : int32_t { kBarHigh = 0, kBarMiddle = 1, kBarLow = 2, kBarMagic = 3, kBarInvisibility = 4 };
constexpr int32_t kSpecialInvisibilityColour = 17002;
constexpr int32_t kBarSpacing = 4;  // pixels between bars

struct OBJECT_BAR {
    int32_t x = 0, y = 0;     // top left, screen
    int32_t width = 0;
    int32_t percent = 0;      // 0-100 (more than full is drawn full)
    int32_t colour = 0;       // a BarColour, or kSpecialInvisibilityColour
};
struct OBJECT_BARS {
    int32_t count = 0;
    OBJECT_BAR bars[3];       // health, magic, invisibility (those present, in that order)
    uint8_t air = 0;          // drawn with the air outline
};
// The health percentage's colour: >= 70 high, < 30 low, else middle.
int32_t HealthBarColour(int32_t percent);
// The bars to draw over the object.
OBJECT_BARS DrawObjectBars(const GAME_OBJECT& object);
