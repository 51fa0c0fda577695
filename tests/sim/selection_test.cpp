#include "sim/selection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sim/game_object.h"

namespace {

class Selection : public ::testing::Test {
protected:
    Selection() {
        for (auto& o : objects_) o = std::make_unique<GAME_OBJECT>();
    }
    ~Selection() override { ClearSelection(selection_); }
    GAME_OBJECT& O(int i) { return *objects_[static_cast<size_t>(i)]; }
    // Every entry's back-pointer names its own slot.
    void ExpectLinked() {
        for (int i = 0; i < selection_.count; ++i) EXPECT_EQ(selection_.items[i]->selectionSlot, &selection_.items[i]);
    }

    std::vector<std::unique_ptr<GAME_OBJECT>> objects_ = std::vector<std::unique_ptr<GAME_OBJECT>>(302);
    SELECTION selection_;
};

TEST_F(Selection, StartsEmpty) {
    EXPECT_EQ(std::make_tuple(selection_.count, selection_.kind, selection_.cellX, selection_.cellY, selection_.layer,
                              selection_.extra[0], selection_.extra[1]),
              std::make_tuple(0, int32_t{kSelectionNone}, -1, -1, 0, -1, -1));
}

TEST_F(Selection, RemovingTheFirstMovesTheLastIntoItsPlace) {
    O(2).layer = 3;
    for (int i : {0, 1, 2}) AddToSelection(selection_, O(i));
    EXPECT_EQ(std::make_tuple(selection_.count, selection_.kind, selection_.layer),
              std::make_tuple(3, int32_t{kSelectionObjects}, 3));
    RemoveFromSelection(selection_, O(0));
    ASSERT_EQ(selection_.count, 2);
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

}  // namespace
