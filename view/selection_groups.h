#pragma once
// What the game view does with a player's selection beyond keeping it (sim/selection.h): the
// check once a frame, the type mask the cursor reads, the copy the selected-object panel
// compares with, the main object, and the ten numbered groups kept as bits in the objects.
#include <cstdint>

#include "sim/selection.h"

constexpr int32_t kGroupCount = 10;

// Drops what may no longer stay selected: a cell whose landscape object is gone; hidden objects
// and objects the local player does not see; the buildings of a mixed selection. Two or more
// objects left: the first whose type leads comes to the front.
void ValidateSelection(SELECTION& selection);

// The union of the selected objects' type link masks; 0 unless objects are selected.
uint32_t GetSelectionTypeMask(const SELECTION& selection);

// The selection as the selected-object panel saw it last.
struct PREVIOUS_SELECTION {
    int32_t kind = kSelectionNone;
    int32_t cellX = -1, cellY = -1;
    int32_t layer = 0;
    uint8_t flag = 0;
    int32_t player = 0;
    int32_t extra[2] = {-1, -1};
    int32_t count = 0;
    GAME_OBJECT* items[kSelectionCapacity] = {};
};
extern PREVIOUS_SELECTION PreviousSelection;

// Same kind; for a cell the same cell and layer; for objects the same objects in the same order.
bool SelectionEqualsPrevious(const SELECTION& selection);
void RememberSelection(const SELECTION& selection);

// The local player's selection holds its main object alone (nothing when it has none).
void SelectMainObject();

// The digit keys. Without the queue modifier (Shift, as for queued orders) a group is made anew
// from the local player's selected objects; with it they are added to the group.
void AssignGroup(int32_t group);
// The local selection becomes the group's members on the current layer that stand free (not
// hidden, not carried); the status line reports a group that has members.
void SelectGroup(int32_t group);
// A second press: the group is selected and the view of the current layer centred on the box
// of its members' cells.
void SelectGroupAndCentre(int32_t group);
