#pragma once
// The mouse cursors of a running game: 38 animated sprite families, one of which is chosen every
// frame from what the player is doing (the mouse mode) and what lies under the mouse, stepped on
// every 100 ms and drawn after the interface.
#include <cstdint>

#include "engine/sprite/sprite_manager.h"

struct GAME_OBJECT;

constexpr int kCursorCount = 38;

// Entry id: the run of sprites of the cursor's family (first sprite and frame count); a count
// of 0 draws nothing.
extern SPRITE_FAMILY CURSOR_TABLE[kCursorCount];
// The family names; "SborCur" stands at 16, 29 and 37.
extern const char* const CursorFamilyNames[kCursorCount];

// The animation: one step counter shared by every cursor, and the time of its last step.
extern int32_t CURSOR_STEP;
extern uint32_t CURSOR_STEP_TIME;

// The part of the cursor table's loading above the map's (LoadCursorTable in map/game_resources.h
// sets the day-and-night value, the animation periods and the sprite stages first): each family
// is looked up behind "1_", "2_" and "3_" in turn; a family found under none of them becomes a
// copy of the default cursor's. The rubber band is cleared by the draw list's owner.
void LoadCursorFamilies(SpriteManager& sprites);

// What the cursor choice reads of the frame. The mouse modes fill it from their state.
struct CURSOR_INPUTS {
    int32_t mouseMode = 0;  // MOUSE_MODE
    // MOUSE_TARGET: 0 ground cell, 1 cell of a landscape object, 2 object, 4, 5 interface.
    int32_t targetKind = 0;
    GAME_OBJECT* targetObject = nullptr;
    int32_t targetX = 0, targetY = 0;  // its cell on the current map
    bool minimapCell = false;          // a minimap finds a map cell under the mouse
    int32_t pendingCommand = 0;        // PENDING_COMMAND
    uint32_t targetFlags = 0;          // the target's classification (GetTargetFlags)
    // The front end's or a menu's image cursor is up (the game's cursor-shown flag with an
    // image to show): the widget layer draws that one instead.
    bool imageCursor = false;
};

constexpr int32_t kNoCursor = -1;
// The cursor id for the frame, kNoCursor when none is drawn. Reads the local player's selection,
// the player records and the current map.
int32_t ChooseCursor(const CURSOR_INPUTS& inputs);
// Steps the animation at time now (ms) for the cursor and answers the sprite of its frame: the
// frames play from the family's last sprite back to its first. -1 for an empty family.
int32_t StepCursorAnimation(int32_t id, uint32_t now);
// Chooses, steps and draws the cursor with its hot spot at the mouse, over the whole screen.
void DrawMouseCursor(const CURSOR_INPUTS& inputs, int32_t mouse_x, int32_t mouse_y);
