/*
 * Prunes and reorders a player's selection, compares it with a remembered copy, and turns numbered
 * groups into selections and back. A group exists only as one bit in each member's groups field,
 * so assigning writes bits from the selection and selecting scans the main pool for them.
 * Membership changes go through ClearSelection, AddToSelection and RemoveFromSelection; only the
 * swap that brings a leader forward edits entries directly and mends the back-pointers itself.
 * SelectGroupAndCentre builds on SelectGroup, then moves the current map's view.
 */
#include "view/selection_groups.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "data/object_derived.h"
#include "data/object_type.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/game_object.h"
#include "sim/object_pool.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "sim/type_flags.h"
#include "view/status_line.h"

PREVIOUS_SELECTION PreviousSelection;

namespace {

// An object without a type counts as no building, so ValidateSelection puts it with the others.
bool IsBuilding(const GAME_OBJECT& object) { return object.type != nullptr && object.type->kind == kObjectBuilding; }

bool Leads(const GAME_OBJECT& object) { return object.type != nullptr && IsLeadingType(*object.type); }

// Swaps two entries; the back-pointers follow.
void SwapEntries(SELECTION& selection, int32_t a, int32_t b) {
    std::swap(selection.items[a], selection.items[b]);
    // selectionSlot points at the array entry, not at the object, so without these two lines each
    // object would still name the other's place.
    selection.items[a]->selectionSlot = &selection.items[a];
    selection.items[b]->selectionSlot = &selection.items[b];
}

// The shift needs a group that ValidGroup has passed. Group 3 tests mask 8.
bool InGroup(const GAME_OBJECT& object, int32_t group) { return (object.groups & (1u << group)) != 0; }

bool ValidGroup(int32_t group) { return group >= 0 && group < kGroupCount; }

// The step also receives slots that are not in use, so it has to check for itself whatever it
// depends on.
template <typename Step>
void ForEachMainPoolObject(Step&& step) {
    OBJECT_POOL* pool = GetPool(0);
    if (pool == nullptr) return;
    const int32_t end = std::min(pool->count, pool->Capacity());
    for (int32_t slot = 0; slot < end; ++slot) step((*pool)[slot]);
}

}  // namespace

void ValidateSelection(SELECTION& selection) {
    if (!selection.items) return;
    if (selection.kind == kSelectionCell) {
        const MapGrid* map = selection.layer >= 0 && selection.layer < LoadedMapCount ? LoadedMaps[selection.layer] : nullptr;
        // InMap is asked before Cell, so a cell outside the map is never looked up.
        if (map == nullptr || !map->InMap(selection.cellX, selection.cellY) ||
            map->Cell(selection.cellX, selection.cellY).object_sprite == kNoSprite)
            selection.kind = kSelectionNone;
        return;
    }
    if (selection.kind != kSelectionObjects) return;
    // A removal moves the last entry into the place looked at, so the index stays.
    for (int32_t i = 0; i < selection.count;) {
        GAME_OBJECT& o = *selection.items[i];
        if (o.hidden != 0 || !IsVisibleToLocalPlayer(o))
            RemoveFromSelection(selection, o);
        else
            ++i;
    }
    // The mixture is judged only after hidden and unseen objects are gone: buildings left on their
    // own by that removal stay selected.
    bool buildings = false, others = false;
    for (int32_t i = 0; i < selection.count; ++i) (IsBuilding(*selection.items[i]) ? buildings : others) = true;
    if (buildings && others) {
        for (int32_t i = 0; i < selection.count;) {
            if (IsBuilding(*selection.items[i]))
                RemoveFromSelection(selection, *selection.items[i]);
            else
                ++i;
        }
    }
    // The leader changes places with the first entry instead of pushing the rest along: A, B, L
    // with only L leading becomes L, B, A.
    if (selection.count >= 2 && !Leads(*selection.items[0])) {
        for (int32_t i = 1; i < selection.count; ++i) {
            if (Leads(*selection.items[i])) {
                SwapEntries(selection, 0, i);
                break;
            }
        }
    }
}

uint32_t GetSelectionTypeMask(const SELECTION& selection) {
    if (selection.kind != kSelectionObjects || !selection.items) return 0;
    uint32_t mask = 0;
    for (int32_t i = 0; i < selection.count; ++i) {
        const GAME_OBJECT* o = selection.items[i];
        if (o != nullptr && o->type != nullptr) mask |= GetTypeLinkMask(*o->type);
    }
    return mask;
}

bool SelectionEqualsPrevious(const SELECTION& selection) {
    const PREVIOUS_SELECTION& p = PreviousSelection;
    if (selection.kind != p.kind) return false;
    if (selection.kind == kSelectionCell)
        return selection.cellX == p.cellX && selection.cellY == p.cellY && selection.layer == p.layer;
    // Kinds other than cell and objects have nothing further to compare, so the same kind is
    // enough.
    if (selection.kind != kSelectionObjects) return true;
    if (selection.count != p.count) return false;
    // Pointers are compared in order, so a leader swapped to the front by ValidateSelection counts
    // as a change. Equal counts also keep the read inside p.items, because the remembered count
    // was clamped to its capacity.
    return std::equal(selection.items.get(), selection.items.get() + selection.count, p.items);
}

void RememberSelection(const SELECTION& selection) {
    PREVIOUS_SELECTION& p = PreviousSelection;
    p.kind = selection.kind;
    p.cellX = selection.cellX;
    p.cellY = selection.cellY;
    p.layer = selection.layer;
    p.flag = selection.flag;
    p.player = selection.player;
    p.extra[0] = selection.extra[0];
    p.extra[1] = selection.extra[1];
    p.count = selection.items ? std::clamp(selection.count, 0, kSelectionCapacity) : 0;
    // Clearing the whole array first keeps pointers of a longer earlier selection from lingering
    // behind a shorter one.
    std::fill(std::begin(p.items), std::end(p.items), nullptr);
    if (p.count > 0) std::copy(selection.items.get(), selection.items.get() + p.count, p.items);
}

void SelectMainObject() {
    GAME_OBJECT* main = PLAYERS[std::clamp(LOCAL_PLAYER, 0, kPlayerRecordCount - 1)].mainObject;
    // Leaving before ClearSelection keeps the present selection when there is no main object.
    if (main == nullptr) return;
    SELECTION& selection = PlayerSelection(LOCAL_PLAYER);
    ClearSelection(selection);
    AddToSelection(selection, *main);
}

void AssignGroup(int32_t group) {
    if (!ValidGroup(group)) return;
    const uint16_t bit = static_cast<uint16_t>(1u << group);
    // The old members lose the bit before the selection is looked at, so without Shift an empty
    // selection empties the group. Other bits are untouched, and an object may belong to several
    // groups at once.
    if (!GetCommandQueueServices().shiftHeld()) {
        ForEachMainPoolObject([&](GAME_OBJECT& o) {
            if (o.owner == LOCAL_PLAYER) o.groups = static_cast<uint16_t>(o.groups & ~bit);
        });
    }
    const SELECTION& selection = PlayerSelection(LOCAL_PLAYER);
    if (selection.kind != kSelectionObjects) return;
    for (int32_t i = 0; i < selection.count; ++i) {
        GAME_OBJECT* o = selection.items[i];
        // The selection may hold objects of another owner; these are passed over, so only the
        // local player's objects join.
        if (o != nullptr && o->owner == LOCAL_PLAYER) o->groups = static_cast<uint16_t>(o->groups | bit);
    }
}

void SelectGroup(int32_t group) {
    SELECTION& selection = PlayerSelection(LOCAL_PLAYER);
    // Cleared before the number is checked, so an invalid group also leaves nothing selected.
    ClearSelection(selection);
    if (!ValidGroup(group)) return;
    int32_t count = 0;
    ForEachMainPoolObject([&](GAME_OBJECT& o) {
        if (count >= kSelectionCapacity || !InGroup(o, group)) return;
        // The group bit alone is not enough: a member that is on another layer, hidden or carried
        // keeps its bit but is not selected now.
        if (o.owner != LOCAL_PLAYER || !o.inUse || o.hidden != 0 || o.layer != CurrentMapIndex || o.parent != nullptr)
            return;
        AddToSelection(selection, o);
        // Read back from the selection rather than counted up, so the capacity test and the
        // message follow what it really holds.
        count = selection.count;
    });
    ShowGroupSelectedMessage(group, count);
}

void SelectGroupAndCentre(int32_t group) {
    SelectGroup(group);
    const SELECTION& selection = PlayerSelection(LOCAL_PLAYER);
    if (selection.kind != kSelectionObjects || selection.count == 0) return;
    // The starting bounds lie far outside the cell range expected, so the first member replaces
    // all four.
    int32_t min_x = 1000000, min_y = 1000000, max_x = -1000000, max_y = -1000000;
    for (int32_t i = 0; i < selection.count; ++i) {
        const GAME_OBJECT& o = *selection.items[i];
        min_x = std::min<int32_t>(min_x, o.cellX);
        max_x = std::max<int32_t>(max_x, o.cellX);
        min_y = std::min<int32_t>(min_y, o.cellY);
        max_y = std::max<int32_t>(max_y, o.cellY);
    }
    MapGrid* map = CurrentMapIndex >= 0 && CurrentMapIndex < LoadedMapCount ? LoadedMaps[CurrentMapIndex] : nullptr;
    if (map == nullptr) return;
    const int32_t cx = min_x + (max_x - min_x) / 2;
    const int32_t cy = min_y + (max_y - min_y) / 2;
    const int32_t width = SCREEN.width > 0 ? SCREEN.width : kDefaultScreenWidth;
    const int32_t height = SCREEN.height > 0 ? SCREEN.height : kDefaultScreenHeight;
    // One step in cellX moves 16 pixels right and 8 up, one in cellY 16 right and 8 down. Cell
    // (12, 20) projects to (512, 64); on a 640 x 480 screen the view starts at (192, -176) before
    // the margins are taken off.
    map->view_x = (cx + cy) * 16 - width / 2 - map->margin_x;
    map->view_y = (cy - cx) * 8 - height / 2 - map->margin_y;
    // Both offsets must be set before this call and the redraw, which would otherwise work from a
    // half-moved view.
    map->UpdateViewOriginCell();
    GetSessionView().RequestFullRedraw();
}
