/*
 * Checks a bounded list of selected objects in which each object also points back at the slot that
 * holds it, and the saved form of that list. The first fixture works on objects it owns itself,
 * covering add, remove, clear and an object held by two lists at once. The second takes objects
 * from the global pools, because a saved reference is a pool and slot pair that the reader must
 * turn back into a live object. In both, selections are cleared before their objects go away,
 * since each side holds pointers into the other.
 */
#include "sim/selection.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/base/byte_io.h"
#include "sim/game_object.h"
#include "sim/object_pool.h"

namespace {

class Selection : public ::testing::Test {
protected:
    Selection() {
        for (auto& o : objects_) o = std::make_unique<GAME_OBJECT>();
    }
    // The destructor body runs before any member is destroyed, so the objects are still there when
    // their back-pointers are reset.
    ~Selection() override { ClearSelection(selection_); }
    GAME_OBJECT& O(int i) { return *objects_[static_cast<size_t>(i)]; }
    // Every entry's back-pointer names its own slot.
    void ExpectLinked() {
        for (int i = 0; i < selection_.count; ++i) EXPECT_EQ(selection_.items[i]->selectionSlot, &selection_.items[i]);
    }

    // Two more objects than the 300 a selection takes, so the capacity test has some left over to
    // be refused. Holding them by pointer keeps each address fixed.
    std::vector<std::unique_ptr<GAME_OBJECT>> objects_ = std::vector<std::unique_ptr<GAME_OBJECT>>(302);
    SELECTION selection_;
};

TEST_F(Selection, StartsEmpty) {
    EXPECT_EQ(std::make_tuple(selection_.count, selection_.kind, selection_.cellX, selection_.cellY, selection_.layer,
                              selection_.extra[0], selection_.extra[1]),
              std::make_tuple(0, int32_t{kSelectionNone}, -1, -1, 0, -1, -1));
}

TEST_F(Selection, RemovingTheFirstMovesTheLastIntoItsPlace) {
    // Only the last object added has layer 3, so the selection's layer below must have come from
    // an added object.
    O(2).layer = 3;
    for (int i : {0, 1, 2}) AddToSelection(selection_, O(i));
    EXPECT_EQ(std::make_tuple(selection_.count, selection_.kind, selection_.layer),
              std::make_tuple(3, int32_t{kSelectionObjects}, 3));
    RemoveFromSelection(selection_, O(0));
    ASSERT_EQ(selection_.count, 2);
    // Removal does not keep order: entries 0, 1, 2 become 2, 1, and the moved object's
    // back-pointer has to follow it to slot 0.
    EXPECT_EQ(selection_.items[0], &O(2));
    EXPECT_EQ(selection_.items[1], &O(1));
    EXPECT_EQ(O(0).selectionSlot, nullptr);
    ExpectLinked();
    RemoveFromSelection(selection_, O(0));  // no longer selected: nothing
    EXPECT_EQ(selection_.count, 2);
    RemoveFromSelection(selection_, O(1));
    RemoveFromSelection(selection_, O(2));
    EXPECT_EQ(std::make_tuple(selection_.count, selection_.kind), std::make_tuple(0, int32_t{kSelectionNone}));
}

TEST_F(Selection, AddingTwiceOrPastTheCapacityDoesNothing) {
    AddToSelection(selection_, O(0));
    AddToSelection(selection_, O(0));
    EXPECT_EQ(selection_.count, 1);
    // Object 0 already holds one slot, so objects 1 to 299 fill the rest and 300 and 301 are
    // turned away without a back-pointer.
    for (int i = 1; i < 302; ++i) AddToSelection(selection_, O(i));
    EXPECT_EQ(selection_.count, kSelectionCapacity);
    EXPECT_EQ(O(300).selectionSlot, nullptr);
    EXPECT_EQ(O(301).selectionSlot, nullptr);
    ExpectLinked();
}

TEST_F(Selection, AnObjectInTwoSelectionsLeavesEachOnItsOwn) {
    SELECTION other;
    AddToSelection(other, O(0));
    AddToSelection(other, O(1));
    // An object has a single back-pointer, and the latest add takes it over: object 1 now points
    // into selection_ while other still lists it. Membership therefore cannot be decided from the
    // back-pointer alone.
    AddToSelection(selection_, O(1));
    RemoveFromSelection(selection_, O(0));  // not held here
    EXPECT_EQ(selection_.count, 1);
    EXPECT_FALSE(IsInSelection(selection_, O(0)));
    EXPECT_TRUE(IsInSelection(other, O(0)));
    AddToSelection(other, O(1));  // already there, though its back-pointer names the other one
    EXPECT_EQ(other.count, 2);
    RemoveFromSelection(other, O(0));  // the last entry moves, its back-pointer stays in selection_
    ASSERT_EQ(other.count, 1);
    EXPECT_EQ(other.items[0], &O(1));
    EXPECT_EQ(O(1).selectionSlot, &selection_.items[0]);
    // Removing from other must not reset a back-pointer that names a slot in selection_.
    RemoveFromSelection(other, O(1));
    EXPECT_EQ(other.count, 0);
    EXPECT_EQ(O(1).selectionSlot, &selection_.items[0]);
    ExpectLinked();
    ClearSelection(other);
}

TEST_F(Selection, ClearDropsEveryBackPointer) {
    selection_.kind = kSelectionCell;
    selection_.cellX = 4;
    AddToSelection(selection_, O(0));  // a cell selection gives way to objects
    EXPECT_EQ(std::make_tuple(selection_.count, selection_.kind), std::make_tuple(1, int32_t{kSelectionObjects}));
    AddToSelection(selection_, O(1));
    ClearSelection(selection_);
    EXPECT_EQ(std::make_tuple(selection_.count, selection_.kind), std::make_tuple(0, int32_t{kSelectionNone}));
    EXPECT_EQ(O(0).selectionSlot, nullptr);
    EXPECT_EQ(O(1).selectionSlot, nullptr);
}

// Selections saved with objects of the pools.
class SavedSelection : public ::testing::Test {
protected:
    SavedSelection() { CreateObjectPools(); }
    ~SavedSelection() override {
        // Clearing writes to the selected objects, so it has to come before the pools that hold
        // them are freed.
        ClearSelection(read_);
        ClearSelection(saved_);
        FreeObjectPools();
    }
    static GAME_OBJECT& Live(int pool, int slot) {
        GAME_OBJECT& o = (*GetPool(pool))[slot];
        // The reader drops references to slots not in use, so a slot must be marked before a
        // record naming it is read. Repeated calls give the same object, which lets the tests use
        // this as a plain lookup too.
        o.inUse = 1;
        return o;
    }
    // The fixed part of the saved form followed by the given words.
    static std::vector<uint8_t> Record(std::initializer_list<int32_t> head, std::initializer_list<int32_t> refs) {
        kl::ByteWriter out;
        int i = 0;
        for (int32_t v : head) {
            // The seventh value, the flag, is stored as one byte and the other eight as four each,
            // giving 8 * 4 + 1 = 33 bytes.
            if (i++ == 6) out.U8(static_cast<uint8_t>(v));
            else out.I32(v);
        }
        for (int32_t v : refs) out.I32(v);
        return out.bytes();
    }
    SELECTION saved_, read_;
};

TEST_F(SavedSelection, RoundTripSetsTheBackPointersAgain) {
    AddToSelection(saved_, Live(kPoolMain, 3));
    AddToSelection(saved_, Live(kPoolMain, 7));
    AddToSelection(saved_, Live(kPoolPassive, 2));
    saved_.cellX = 5;
    saved_.cellY = 9;
    saved_.layer = 1;
    saved_.player = 4;
    saved_.flag = 0xA5;
    saved_.extra[0] = 11;
    saved_.extra[1] = -7;
    kl::ByteWriter out;
    WriteSelection(out, saved_);
    // Each pooled object adds 8 bytes, four for its pool and four for its slot.
    EXPECT_EQ(out.size(), 33u + 3u * 8u);
    // Resets the back-pointers, so the ones checked after reading can only have been set by
    // ReadSelection.
    ClearSelection(saved_);
    kl::ByteReader in(out.bytes());
    ASSERT_TRUE(ReadSelection(in, read_));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(std::make_tuple(read_.cellX, read_.cellY, read_.layer, read_.player, read_.kind, read_.count,
                              int{read_.flag}, read_.extra[0], read_.extra[1]),
              std::make_tuple(5, 9, 1, 4, int32_t{kSelectionObjects}, 3, 0xA5, 11, -7));
    const GAME_OBJECT* expected[] = {&Live(kPoolMain, 3), &Live(kPoolMain, 7), &Live(kPoolPassive, 2)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read_.items[i], expected[i]);
        EXPECT_EQ(read_.items[i]->selectionSlot, &read_.items[i]);
    }

    // A cell selection stores no references.
    ClearSelection(saved_);
    saved_.kind = kSelectionCell;
    saved_.cellX = 2;
    saved_.cellY = 3;
    kl::ByteWriter cell;
    WriteSelection(cell, saved_);
    EXPECT_EQ(cell.size(), 33u);
    kl::ByteReader cell_in(cell.bytes());
    // read_ still holds the three objects from the first half, so this also shows that reading
    // replaces what was there.
    ASSERT_TRUE(ReadSelection(cell_in, read_));
    EXPECT_EQ(std::make_tuple(read_.kind, read_.count, read_.cellX, read_.cellY),
              std::make_tuple(int32_t{kSelectionCell}, 0, 2, 3));
    EXPECT_EQ(Live(kPoolMain, 3).selectionSlot, nullptr);  // the earlier contents were cleared
}

TEST_F(SavedSelection, TruncatedOrHostileRecordsAreRefused) {
    // Makes slot 3 of the main pool the one live object the records below can refer to.
    Live(kPoolMain, 3);
    struct CASE {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        int32_t count;
    };
    // Head values run cellX, cellY, layer, player, kind, count, flag, then the two extras.
    // References are pool and slot pairs, except that pool -1 stands alone without a slot: {-1, 0,
    // 3} is two entries, of which one is kept.
    const CASE cases[] = {
        {"two objects", Record({-1, -1, 0, 0, 2, 2, 0, -1, -1}, {0, 3, 0, 5}), true, 1},  // slot 5 is free: dropped
        {"an object in no pool", Record({-1, -1, 0, 0, 2, 2, 0, -1, -1}, {-1, 0, 3}), true, 1},
        {"a cell selection with a count", Record({4, 4, 0, 0, 1, 5, 0, -1, -1}, {}), true, 0},
        {"empty", {}, false, 0},
        {"layer 8", Record({-1, -1, 8, 0, 0, 0, 0, -1, -1}, {}), false, 0},
        {"layer -1", Record({-1, -1, -1, 0, 0, 0, 0, -1, -1}, {}), false, 0},
        {"player 9", Record({-1, -1, 0, 9, 0, 0, 0, -1, -1}, {}), false, 0},
        {"kind 3", Record({-1, -1, 0, 0, 3, 0, 0, -1, -1}, {}), false, 0},
        {"count 301", Record({-1, -1, 0, 0, 2, 301, 0, -1, -1}, {}), false, 0},
        {"count -1", Record({-1, -1, 0, 0, 2, -1, 0, -1, -1}, {}), false, 0},
        {"cell -2", Record({-2, 0, 0, 0, 1, 0, 0, -1, -1}, {}), false, 0},
        {"cell past any map", Record({0, 520, 0, 0, 1, 0, 0, -1, -1}, {}), false, 0},
        {"more objects than bytes", Record({-1, -1, 0, 0, 2, 300, 0, -1, -1}, {0, 3}), false, 0},
        {"pool 5", Record({-1, -1, 0, 0, 2, 1, 0, -1, -1}, {5, 0}), false, 0},
        {"slot past the pool", Record({-1, -1, 0, 0, 2, 1, 0, -1, -1}, {0, kPoolCapacity[0]}), false, 0},
        {"negative slot", Record({-1, -1, 0, 0, 2, 1, 0, -1, -1}, {0, -1}), false, 0},
        {"an object twice", Record({-1, -1, 0, 0, 2, 2, 0, -1, -1}, {0, 3, 0, 3}), false, 0},
        {"reference cut short", Record({-1, -1, 0, 0, 2, 1, 0, -1, -1}, {0}), false, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        kl::ByteReader in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(ReadSelection(in, read_), c.ok);
        // A value out of range must fail the reader as well, even when all its bytes were present,
        // as with layer 8.
        EXPECT_EQ(in.ok(), c.ok);
        EXPECT_EQ(read_.count, c.count);
        if (!c.ok) {
            EXPECT_EQ(read_.kind, int32_t{kSelectionNone});
            // In "an object twice" the first reference is valid, so a refusal must leave no link
            // behind from entries already accepted.
            EXPECT_EQ(Live(kPoolMain, 3).selectionSlot, nullptr);
        }
        ClearSelection(read_);
    }
    // Every cut of a good record is refused.
    const std::vector<uint8_t> good = Record({-1, -1, 0, 0, 2, 1, 0, -1, -1}, {0, 3});
    // The whole record is 33 + 8 = 41 bytes, so lengths 0 to 40 cut it in the head, between the
    // head and the reference, and inside the reference.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        kl::ByteReader in(good.data(), n);
        EXPECT_FALSE(ReadSelection(in, read_));
        EXPECT_EQ(read_.count, 0);
    }
}

}  // namespace
