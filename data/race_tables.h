#pragma once
// The race object tables of a mission: per race the buildings, units and researches, each with
// whether it is allowed, forbidden, or given to every player at the start. The entries and
// their order come from the object-type database; a mission file stores only the states.
#include <cstdint>

#include "data/object_type.h"
#include "engine/base/byte_io.h"

constexpr int kObjectTableCapacity = 150;

enum ObjectTableState : int32_t {
    kTableStateNormal = 0,
    kTableStateForbidden = 1,
    kTableStateGiven = 2,  // any other state acts the same
};

struct OBJECT_TABLE_ENTRY {
    int32_t picture = -1;  // the production picture, else the selection picture
    int32_t word1 = -1;
    int32_t typeIndex = -1;
    int32_t word2 = 0;
    int32_t state = kTableStateNormal;
};

class EditEverythink {
public:
    virtual ~EditEverythink() = default;
    virtual void Fill(const OBJECT_TYPE_LIST& list) { (void)list; }
    virtual void GetSideAndKind(int& side, int& kind) const {
        side = 0;
        kind = 0;
    }
    virtual bool CanPlace() const { return false; }
    virtual void SetCursorCell(int row, int column) {
        (void)row;
        (void)column;
    }
    virtual void DrawPlacementPreview() {}
};

class EditData : public EditEverythink {
public:
    int32_t count = 0;
    int32_t selected = 0;  // the editor's current entry
    OBJECT_TABLE_ENTRY entries[kObjectTableCapacity];

    // The entries in use (a count outside 0 to 150 is held inside).
    int32_t Used() const { return count < 0 ? 0 : (count > kObjectTableCapacity ? kObjectTableCapacity : count); }
};

class EditObj : public EditData {};

class EditLiveObject : public EditObj {
public:
    void Fill(const OBJECT_TYPE_LIST& list) override;
};

// One class per mission table, in the mission's order: side 2 is Karvon, side 1 Rovivadi.
class Karvon_Builders : public EditLiveObject {
public:
    void GetSideAndKind(int& side, int& kind) const override {
        side = 2;
        kind = 4;
    }
};
class Karvon_Units : public EditLiveObject {
public:
    void GetSideAndKind(int& side, int& kind) const override {
        side = 2;
        kind = 3;
    }
};
class Karvon_Researches : public EditLiveObject {
public:
    void GetSideAndKind(int& side, int& kind) const override {
        side = 2;
        kind = 1;
    }
};
class Rovivadi_Builders : public EditLiveObject {
public:
    void GetSideAndKind(int& side, int& kind) const override {
        side = 1;
        kind = 4;
    }
};
class Rovivadi_Units : public EditLiveObject {
public:
    void GetSideAndKind(int& side, int& kind) const override {
        side = 1;
        kind = 3;
    }
};
class Rovivadi_Researches : public EditLiveObject {
public:
    void GetSideAndKind(int& side, int& kind) const override {
        side = 1;
        kind = 1;
    }
};

// Appends the types of the side and kind with a non-zero list-order value, smallest value
// first, equal values in database order. The table is not emptied; types beyond its capacity
// are dropped with one "error.log" line. Nothing happens while "Игровые команды" is off.
void FillObjectTable(EditData& table, const OBJECT_TYPE_LIST& list, int side, int kind);

// The count, then per entry the type's name, its index and its state.
void WriteObjectTable(kl::ByteWriter& out, const EditData& table, const OBJECT_TYPE_LIST& list);
// Takes the stored states of the types the table lists: a stored type is known by its index
// when the database's type there bears the stored name, else by its name; stored types the
// table or the database lacks change nothing. False when the table is cut short.
bool ReadObjectTable(kl::ByteReader& in, EditData& table, const OBJECT_TYPE_LIST& list);

// At a session start: forbidden types (and the types they become) are forbidden to players 0 to
// 7; given types are created for each of them at cell (0, 0) of the first map.
void ApplyObjectTableStates(const EditData& table, OBJECT_TYPE_LIST& list);
