/*
 * Turns a bare object one facing at a time and checks the direction, mirror flags and animation
 * left behind. Each test fills the action slots it needs, sets the object's facing, then calls a
 * turn or animation function and reads the object back. Only directions 0 to 4 are stored; facings
 * 5 to 7 are directions 3 to 1 drawn mirrored, so a facing needs both the direction and a mirror
 * flag. An animation of 0xFFFF is set before a call to show whether it started one.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "data/object_type.h"
#include "sim/game_object.h"
#include "sim/object_commands.h"
#include "sim/turning.h"

namespace {

// The values differ from each other, so comparing the animation also tells which slot it was taken
// from.
constexpr int16_t kIdle = 2, kTurn = 5, kEightWay = 6, kFullStock = 7, kMove = 3, kOverride = 9;
// Each index holds its own number, so a target passed to TurnTowards is also the facing.
constexpr std::array<int8_t, 8> kFacings = {0, 1, 2, 3, 4, 5, 6, 7};

class Turning : public ::testing::Test {
protected:
    Turning() {
        type_.actionSlots[kSlotIdle] = kIdle;
        object_.type = &type_;
        object_.animation = 0xFFFF;
    }
    // Faces the object to an effective facing 0-7.
    void Face(int32_t facing) {
        // Facing 6 becomes direction 2 with the mirror on. Both flags are set alike, so no mirror
        // change is left pending.
        object_.direction = facing <= 4 ? facing : 8 - facing;
        object_.mirrored = object_.nextMirrored = facing > 4 ? 1 : 0;
    }
    OBJECT_TYPE type_;
    GAME_OBJECT object_;
};

TEST_F(Turning, StepsGoTheShorterWayRound) {
    type_.actionSlots[kSlotTurn] = kTurn;
    struct Case {
        int32_t from, to;
        std::vector<int32_t> path;
    };
    const Case cases[] = {
        {1, 6, {0, 7, 6}},  // counter-clockwise through the mirrored side
        {1, 4, {2, 3, 4}},
        {6, 1, {7, 0, 1}},
        {0, 4, {1, 2, 3, 4}},  // a half turn goes clockwise from below
        {4, 0, {3, 2, 1, 0}},
        {7, 5, {6, 5}},
    };
    for (const Case& c : cases) {
        Face(c.from);
        std::vector<int32_t> path;
        // The step that arrives still returns true here, so the target is part of the path and the
        // next call ends the loop. The limit of 8 stops a turn that never arrives.
        while (path.size() < 8 && TurnTowards(object_, kFacings, c.to)) {
            path.push_back(TurnFacing(object_));
            EXPECT_EQ(object_.animation, kTurn);
            // With kSlotTurn2 unset the pending flag simply follows the new facing; the step table
            // test below shows where it differs.
            EXPECT_EQ(object_.nextMirrored, TurnFacing(object_) > 4 ? 1 : 0);
            EXPECT_LE(object_.direction, 4);
        }
        EXPECT_EQ(path, c.path) << c.from << " to " << c.to;
    }
}

TEST_F(Turning, ReachingTheTargetAppliesThePendingMirrorAndChangesNothing) {
    object_.direction = 2;  // facing 6, not yet drawn mirrored
    object_.nextMirrored = 1;
    object_.mirrored = 0;
    object_.animation = 11;
    EXPECT_FALSE(TurnStep(object_, 6, 6));
    EXPECT_EQ(object_.mirrored, 1);
    EXPECT_EQ(object_.animation, 11);
    EXPECT_EQ(object_.direction, 2);
}

TEST_F(Turning, WithoutATurningAnimationOnlyTheLastStepIsSilent) {
    Face(1);
    EXPECT_TRUE(TurnStep(object_, 1, 3));  // not reached: the idle animation plays
    EXPECT_EQ(object_.animation, kIdle);
    EXPECT_EQ(object_.direction, 2);
    // Clears the idle animation of the first step, so the last check proves that the second call
    // started nothing.
    object_.animation = 0xFFFF;
    EXPECT_FALSE(TurnStep(object_, 2, 3));  // reached: nothing starts
    EXPECT_EQ(object_.direction, 3);
    EXPECT_EQ(object_.animation, 0xFFFF);
}

TEST_F(Turning, TheOverrideAnimationPlaysOnceInsteadOfAStep) {
    type_.actionSlots[kSlotTurn] = kTurn;
    Face(1);
    SetTurnOverride(object_, kOverride);
    // The flag is global, so it is cleared first to show that this very call sets it.
    ANIMATION_CHANGED = false;
    EXPECT_TRUE(TurnStep(object_, 1, 3));
    EXPECT_EQ(object_.animation, kOverride);
    EXPECT_EQ(object_.direction, 1) << "no step while the override plays";
    EXPECT_TRUE(ANIMATION_CHANGED);
    EXPECT_EQ(TurnOverride(object_), 0xFFFF);
    EXPECT_TRUE(TurnStep(object_, 1, 3));
    EXPECT_EQ(object_.animation, kTurn);
    EXPECT_EQ(object_.direction, 2);
}

TEST_F(Turning, AnEightWayTurnTakesItsFlagsFromTheStepTable) {
    type_.actionSlots[kSlotTurn] = kTurn;
    type_.actionSlots[kSlotTurn2] = kEightWay;
    struct Case {
        int32_t from, to;
        uint8_t next_mirrored, turn_state;
        uint16_t animation;
    };
    // The way round matters as well as the facing: onto 2 plays kTurn clockwise but kEightWay
    // counter-clockwise. Turns onto 0 from 7 and onto 4 from 5 keep the mirror pending and set
    // turnState.
    const Case cases[] = {
        {7, 1, 1, 1, kEightWay},  // clockwise onto 0: still mirrored while it turns
        {1, 3, 0, 0, kTurn},      // clockwise onto 2
        {4, 6, 1, 0, kEightWay},  // clockwise onto 5
        {5, 3, 1, 1, kTurn},      // counter-clockwise onto 4
        {3, 1, 0, 0, kEightWay},  // counter-clockwise onto 2
        {7, 5, 1, 0, kTurn},      // counter-clockwise onto 6
    };
    for (const Case& c : cases) {
        Face(c.from);
        object_.turnState = 0;
        EXPECT_TRUE(TurnStep(object_, c.from, c.to));
        EXPECT_EQ(object_.nextMirrored, c.next_mirrored) << c.from << " to " << c.to;
        EXPECT_EQ(object_.turnState, c.turn_state) << c.from << " to " << c.to;
        EXPECT_EQ(object_.animation, c.animation) << c.from << " to " << c.to;
    }
}

TEST_F(Turning, TurnTowardsIgnoresEntriesThatNameNoFacing) {
    // Target 0 finds -1, target 2 is past the end and target -1 lies before the start.
    const std::array<int8_t, 2> table = {-1, 3};
    Face(1);
    EXPECT_FALSE(TurnTowards(object_, table, 0));
    EXPECT_FALSE(TurnTowards(object_, table, 2));
    EXPECT_FALSE(TurnTowards(object_, table, -1));
    EXPECT_EQ(object_.direction, 1);
}

TEST_F(Turning, TheMoveStepTakesTheOwnersTimingAndMirrorsItsOffset) {
    type_.actionSlots[kSlotMove] = kMove;
    type_.moveTiming = std::make_unique<MOVE_TIMING>();
    // The timing is indexed by owner, then by stored direction: owner 2 and direction 1. Facing 7
    // is mirrored, so 1.5 comes back as -1.5 while the vertical offset keeps its sign.
    type_.moveTiming->steps[2][1] = 9;
    type_.moveTiming->stepX[2][1] = 1.5;
    type_.moveTiming->stepY[2][1] = -0.5;
    object_.owner = 2;
    object_.direction = 1;  // facing 7
    object_.nextMirrored = 1;
    object_.cellX = 6;
    object_.cellY = 7;
    object_.pixelX = object_.pixelY = 0;
    object_.moveFramesDone = 4;
    ApplyDirectionFrame(object_);
    EXPECT_EQ(object_.animation, kMove);
    EXPECT_EQ(object_.moveFramesLeft, 9);
    EXPECT_EQ(object_.moveSwitchFrame, 4);
    EXPECT_EQ(object_.flightDX, -1.5);
    EXPECT_EQ(object_.flightDY, -0.5);
    EXPECT_EQ(object_.pixelX, 6);
    EXPECT_EQ(object_.pixelY, 7);
    EXPECT_EQ(object_.moveFramesDone, 0);
    EXPECT_EQ(object_.mirrored, 0) << "the mirror flag is only borrowed";

    // The same step still running keeps its origin and the frames done.
    object_.moveFramesLeft = 5;
    object_.moveFramesDone = 4;
    object_.cellX = 8;
    ApplyDirectionFrame(object_);
    EXPECT_EQ(object_.pixelX, 6);
    EXPECT_EQ(object_.moveFramesDone, 4);

    // The neutral side reads the first player's timing rather than past the table.
    object_.owner = 8;
    // No frames left lets a new step begin, so the origin moves to cell 8. Row 0 was never filled,
    // hence the zero frames.
    object_.moveFramesLeft = 0;
    ApplyDirectionFrame(object_);
    EXPECT_EQ(object_.moveFramesLeft, 0);
    EXPECT_EQ(object_.pixelX, 8);
}

TEST_F(Turning, IdleAndFullStockAnimations) {
    SetIdleAnimation(object_);
    EXPECT_EQ(object_.animation, kIdle);
    object_.commandCodeByte = 3;
    SetFullStockAnimation(object_);
    EXPECT_EQ(object_.animation, kIdle) << "the type has no full-stock animation";
    type_.actionSlots[kSlotFullMagic] = kFullStock;
    object_.commandCodeByte = 2;
    SetFullStockAnimation(object_);
    EXPECT_EQ(object_.animation, kIdle) << "not idle";
    object_.commandCodeByte = 3;
    SetFullStockAnimation(object_);
    EXPECT_EQ(object_.animation, kFullStock);
}

}  // namespace
