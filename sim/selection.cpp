#include "sim/selection.h"

#include "sim/game_object.h"

SELECTION::SELECTION() : items(new GAME_OBJECT*[kSelectionCapacity]()) {}
SELECTION::~SELECTION() = default;

void AddToSelection(SELECTION&, GAME_OBJECT&) {}
void RemoveFromSelection(SELECTION&, GAME_OBJECT&) {}
void ClearSelection(SELECTION& selection) {
    selection.count = 0;
    selection.kind = kSelectionNone;
}
bool IsInSelection(const SELECTION&, const GAME_OBJECT&) { return false; }
