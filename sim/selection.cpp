#include "sim/selection.h"

#include <algorithm>
#include <functional>

#include "sim/game_object.h"

SELECTION::SELECTION() : items(new GAME_OBJECT*[kSelectionCapacity]()) {}
// Frees only the slots: the objects may be gone by then.
SELECTION::~SELECTION() = default;

namespace {

// The object's entry in this selection, -1 when it has none. The back-pointer finds it at once;
// an object also held by another selection (its back-pointer names the other one) is looked
// for entry by entry.
int32_t SlotIndex(const SELECTION& selection, const GAME_OBJECT& object) {
    if (!selection.items || object.selectionSlot == nullptr) return -1;
    const int32_t count = std::clamp(selection.count, 0, kSelectionCapacity);
    GAME_OBJECT* const* first = selection.items.get();
    const auto* slot = static_cast<GAME_OBJECT* const*>(object.selectionSlot);
    const std::less<GAME_OBJECT* const*> before;
    if (!before(slot, first) && before(slot, first + count)) {
        const int32_t index = static_cast<int32_t>(slot - first);
        if (selection.items[index] == &object) return index;
    }
    for (int32_t i = 0; i < count; ++i)
        if (selection.items[i] == &object) return i;
    return -1;
}

}  // namespace

bool IsInSelection(const SELECTION& selection, const GAME_OBJECT& object) { return SlotIndex(selection, object) >= 0; }

void AddToSelection(SELECTION& selection, GAME_OBJECT& object) {
    if (!selection.items) return;
    if (selection.kind == kSelectionObjects && IsInSelection(selection, object)) return;
    if (selection.kind != kSelectionObjects) {
        // Whatever was there before is forgotten; callers clear first.
        selection.count = 0;
        selection.kind = kSelectionObjects;
    }
    if (selection.count < 0) selection.count = 0;
    if (selection.count >= kSelectionCapacity) return;
    selection.items[selection.count] = &object;
    object.selectionSlot = &selection.items[selection.count];
    ++selection.count;
    selection.layer = object.layer;
}

void RemoveFromSelection(SELECTION& selection, GAME_OBJECT& object) {
    const int32_t index = SlotIndex(selection, object);
    if (index < 0) return;
    const int32_t last = selection.count - 1;
    if (index != last) {
        GAME_OBJECT* moved = selection.items[last];
        selection.items[index] = moved;
        if (moved->selectionSlot == &selection.items[last]) moved->selectionSlot = &selection.items[index];
    }
    selection.items[last] = nullptr;
    --selection.count;
    // An object another selection also holds keeps its back-pointer there.
    if (object.selectionSlot == &selection.items[index] || object.selectionSlot == &selection.items[last])
        object.selectionSlot = nullptr;
    if (selection.count == 0) selection.kind = kSelectionNone;
}

void ClearSelection(SELECTION& selection) {
    if (selection.items) {
        for (int32_t i = 0; i < selection.count && i < kSelectionCapacity; ++i) {
            GAME_OBJECT* o = selection.items[i];
            if (o != nullptr && o->selectionSlot == &selection.items[i]) o->selectionSlot = nullptr;
            selection.items[i] = nullptr;
        }
    }
    selection.count = 0;
    selection.kind = kSelectionNone;
}
