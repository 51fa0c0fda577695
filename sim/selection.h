#pragma once
// SELECTION: what one player has selected: nothing, one map cell, or up to 300 of its objects.
// Every selected object points back at its slot, so removal is a swap with the last entry.
#include <cstdint>
#include <memory>

namespace kl {
class ByteReader;
class ByteWriter;
}  // namespace kl

struct GAME_OBJECT;

constexpr int32_t kSelectionCapacity = 300;

enum SelectionKind : int32_t { kSelectionNone = 0, kSelectionCell = 1, kSelectionObjects = 2 };

struct SELECTION {
    SELECTION();
    ~SELECTION();
    SELECTION(const SELECTION&) = delete;
    SELECTION& operator=(const SELECTION&) = delete;

    int32_t count = 0;
    std::unique_ptr<GAME_OBJECT*[]> items;  // kSelectionCapacity slots
    int32_t cellX = -1, cellY = -1;
    int32_t layer = 0;
    int32_t kind = kSelectionNone;
    uint8_t flag = 0;
    int32_t player = 0;
    int32_t extra[2] = {-1, -1};
};

// Appends the object (kind becomes objects; an earlier cell is forgotten); nothing when it is
// already selected or the selection is full.
void AddToSelection(SELECTION& selection, GAME_OBJECT& object);
// Swaps the last entry into the object's slot; nothing when it is not selected here.
void RemoveFromSelection(SELECTION& selection, GAME_OBJECT& object);
// Empties the selection and clears every back-pointer.
void ClearSelection(SELECTION& selection);
// The object is one of the selection's entries.
bool IsInSelection(const SELECTION& selection, const GAME_OBJECT& object);

// The selections of players 0-8 on this machine (the view fills the local player's).
constexpr int kSelectionPlayers = 9;
SELECTION& PlayerSelection(int player);  // player clamped to 0-8

// The saved form: cellX, cellY, layer, player, kind, count (i32 each), flag (u8), the two extra
// ints, then, for a selection of objects only, count object references (i32 pool, i32 slot; a
// lone -1 for an object in no pool).
void WriteSelection(kl::ByteWriter& out, const SELECTION& selection);
// Reads the saved form into an emptied selection; every back-pointer is set again. A reference
// to a free slot is dropped (that object died while selected). False, the reader failed and the
// selection left empty, for a truncated record, a value out of its range (layer, player, kind,
// count 0-300, a cell below -1), a reference outside the pools or an object named twice.
bool ReadSelection(kl::ByteReader& in, SELECTION& selection);
