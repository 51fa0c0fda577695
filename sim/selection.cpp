/*
 * Keeps lists of selected objects as packed arrays and turns them into saved bytes and back.
 * Adding, removing and clearing maintain two linked facts: the entries below count, and the
 * back-pointer each object holds to its slot. An object has a single back-pointer even when
 * several selections hold it, so removal and clearing reset it only where it names a slot of their
 * own. Saving replaces pointers with pool and slot numbers; loading adds the objects again one by
 * one, which rebuilds the back-pointers.
 */
#include "sim/selection.h"

#include <algorithm>
#include <functional>

#include "engine/base/byte_io.h"
#include "map/map_grid.h"
#include "sim/game_object.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"

// The trailing parentheses zero the array, so unused slots start out null.
SELECTION::SELECTION() : items(new GAME_OBJECT*[kSelectionCapacity]()) {}
// Frees only the slots: the objects may be gone by then.
SELECTION::~SELECTION() = default;

namespace {

// The object's entry in this selection, -1 when it has none. The back-pointer finds it at once;
// an object also held by another selection (its back-pointer names the other one) is looked
// for entry by entry.
int32_t SlotIndex(const SELECTION& selection, const GAME_OBJECT& object) {
    if (!selection.items || object.selectionSlot == nullptr) return -1;
    // Clamped so that a count out of range cannot lead the lookup past the 300 slots.
    const int32_t count = std::clamp(selection.count, 0, kSelectionCapacity);
    GAME_OBJECT* const* first = selection.items.get();
    const auto* slot = static_cast<GAME_OBJECT* const*>(object.selectionSlot);
    // The back-pointer may point into another selection's array. The built-in < gives no
    // dependable order there, while std::less does.
    const std::less<GAME_OBJECT* const*> before;
    if (!before(slot, first) && before(slot, first + count)) {
        const int32_t index = static_cast<int32_t>(slot - first);
        // The entry must also match, since being inside the array does not prove that the slot
        // still holds this object.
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
    // Entries count as members only under the objects kind; under another kind the list restarts
    // from zero below.
    if (selection.kind == kSelectionObjects && IsInSelection(selection, object)) return;
    if (selection.kind != kSelectionObjects) {
        // Whatever was there before is forgotten; callers clear first.
        selection.count = 0;
        selection.kind = kSelectionObjects;
    }
    if (selection.count < 0) selection.count = 0;
    if (selection.count >= kSelectionCapacity) return;
    selection.items[selection.count] = &object;
    // The newest selection takes over the back-pointer; an earlier holder then finds the object by
    // scanning.
    object.selectionSlot = &selection.items[selection.count];
    ++selection.count;
    selection.layer = object.layer;
}

void RemoveFromSelection(SELECTION& selection, GAME_OBJECT& object) {
    const int32_t index = SlotIndex(selection, object);
    if (index < 0) return;
    const int32_t last = selection.count - 1;
    // With five entries and index 1, entry 4 moves into slot 1, slot 4 becomes null and count
    // drops to 4. Entries stay packed, but their order changes.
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
    // Only the list and kind are reset; cell, layer, player, flag and extra keep their values.
    selection.count = 0;
    selection.kind = kSelectionNone;
}

namespace {

void WriteObjectReference(kl::ByteWriter& out, const GAME_OBJECT* object) {
    for (int id = 0; id < kPoolCount && object != nullptr; ++id) {
        const OBJECT_POOL* pool = GetPool(id);
        const int32_t slot = pool != nullptr ? pool->SlotOf(object) : -1;
        if (slot < 0) continue;
        out.I32(id);
        out.I32(slot);
        return;
    }
    // No slot number follows, so a reference takes four bytes here and eight otherwise. A null
    // object also ends up here.
    out.I32(-1);
}

// False for a reference outside the pools; object stays null for -1.
bool ReadObjectReference(kl::ByteReader& in, GAME_OBJECT*& object) {
    object = nullptr;
    const int32_t id = in.I32();
    if (!in.ok()) return false;
    if (id == -1) return true;
    const int32_t slot = in.I32();
    OBJECT_POOL* pool = GetPool(id);
    if (!in.ok() || pool == nullptr || slot < 0 || slot >= pool->Capacity()) return false;
    object = &(*pool)[slot];
    return true;
}

}  // namespace

void WriteSelection(kl::ByteWriter& out, const SELECTION& selection) {
    // The count written must equal the number of references that follow, or the reader would lose
    // its place.
    const int32_t count = selection.items ? std::clamp(selection.count, 0, kSelectionCapacity) : 0;
    for (int32_t v : {selection.cellX, selection.cellY, selection.layer, selection.player, selection.kind, count})
        out.I32(v);
    out.U8(selection.flag);
    out.I32(selection.extra[0]);
    out.I32(selection.extra[1]);
    if (selection.kind != kSelectionObjects) return;
    for (int32_t i = 0; i < count; ++i) WriteObjectReference(out, selection.items[i]);
}

bool ReadSelection(kl::ByteReader& in, SELECTION& selection) {
    ClearSelection(selection);
    // The declarations are evaluated left to right, which matches the order the writer uses.
    const int32_t cell_x = in.I32(), cell_y = in.I32(), layer = in.I32(), player = in.I32(), kind = in.I32();
    const int32_t count = in.I32();
    const uint8_t flag = in.U8();
    const int32_t extra0 = in.I32(), extra1 = in.I32();
    // Clears again because a bad reference can turn up after earlier objects were already added.
    const auto refuse = [&] {
        ClearSelection(selection);
        in.Fail();
        return false;
    };
    if (!in.ok() || !selection.items) return refuse();
    const bool cell_ok = cell_x >= -1 && cell_x < kMaxMapSide && cell_y >= -1 && cell_y < kMaxMapSide;
    if (!cell_ok || layer < 0 || layer >= kMaxLoadedMaps || player < 0 || player >= kPlayerRecordCount ||
        kind < kSelectionNone || kind > kSelectionObjects || count < 0 || count > kSelectionCapacity)
        return refuse();
    if (kind == kSelectionObjects) {
        // Each reference takes at least four bytes.
        if (in.remaining() < static_cast<size_t>(count) * 4) return refuse();
        for (int32_t i = 0; i < count; ++i) {
            GAME_OBJECT* object = nullptr;
            if (!ReadObjectReference(in, object)) return refuse();
            if (object == nullptr || !object->inUse) continue;
            // AddToSelection would silently skip a duplicate, so it has to be caught before the
            // call.
            if (IsInSelection(selection, *object)) return refuse();
            AddToSelection(selection, *object);
        }
    }
    // Assigned only once every reference has been accepted, so a refused record leaves the cell,
    // player, flag and extra values untouched.
    selection.cellX = cell_x;
    selection.cellY = cell_y;
    // The layer is the saved one, not that of the last object added.
    selection.layer = layer;
    selection.player = player;
    // A selection whose objects all died reads as a selection of nothing.
    selection.kind = kind == kSelectionObjects && selection.count == 0 ? kSelectionNone : kind;
    selection.flag = flag;
    selection.extra[0] = extra0;
    selection.extra[1] = extra1;
    return true;
}

SELECTION& PlayerSelection(int player) {
    static SELECTION selections[kSelectionPlayers];
    // An index outside the range shares an end entry: -1 gets entry 0 and 12 gets entry 8.
    return selections[player < 0 ? 0 : player >= kSelectionPlayers ? kSelectionPlayers - 1 : player];
}
