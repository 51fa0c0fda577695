#include "sim/session_law_services.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/game_tables.h"
#include "data/object_type.h"
#include "sim/command_queue.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "tests/sim/session_fixture.h"

namespace kl::test {
namespace {

constexpr int32_t kMove = 2, kStand = 3, kAttack = 4;

// A session without a mission whose main pool gets a unit of player 1 in slot 5 and a free
// slot 6 below the used count.
class SessionLawServicesTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        InitCommandInfoTable(nullptr);
        ResetCommandQueueServices();
        StartEmptySession(true);
        unit_type_.kind = kObjectUnit;
        OBJECT_POOL& pool = *GetPool(kPoolMain);
        pool.count = std::max(pool.count, 7);
        GAME_OBJECT& unit = pool[kUnit];
        unit.inUse = 1;
        unit.type = &unit_type_;
        unit.owner = 1;
        unit.queue.reset(new QUEUED_COMMAND[kObjectQueueCapacity]);
        unit.queue[0] = DefaultCommand;
        unit.queueCount = 1;
        pool[kFree].inUse = 0;
    }
    void TearDown() override {
        if (OBJECT_POOL* pool = GetPool(kPoolMain)) {
            (*pool)[kUnit].type = nullptr;
            (*pool)[kUnit].inUse = 0;
        }
        SessionTest::TearDown();
    }
    GAME_OBJECT& Unit() { return (*GetPool(kPoolMain))[kUnit]; }
    static QUEUED_COMMAND MoveTo(int32_t x, int32_t y) {
        QUEUED_COMMAND c;
        c.code = kMove;
        c.x = x;
        c.y = y;
        return c;
    }

    static constexpr int32_t kUnit = 5, kFree = 6;
    OBJECT_TYPE unit_type_;
};

TEST_F(SessionLawServicesTest, TheSessionPutsThemInAndTakesThemOut) {
    EXPECT_NE(dynamic_cast<SessionLawServices*>(&GetLawServices()), nullptr);
    FreeSession();
    EXPECT_EQ(dynamic_cast<SessionLawServices*>(&GetLawServices()), nullptr);
    // The empty game again: no owner for any slot.
    EXPECT_EQ(GetLawServices().GetObjectOwner(kUnit), -1);
}

TEST_F(SessionLawServicesTest, ALawOrderReachesTheQueueAsAPlayersOrder) {
    LawServices& laws = GetLawServices();
    QUEUED_COMMAND order = MoveTo(12, 9);
    order.origin = kOriginSimulation;  // the laws' own field does not decide
    laws.IssueCommand(kUnit, order, kIssueBottom);
    // Mode 2 replaces the default command at the bottom.
    ASSERT_EQ(Unit().queueCount, 1);
    const QUEUED_COMMAND& top = Unit().queue[0];
    EXPECT_EQ(top.code, kMove);
    EXPECT_EQ(top.x, 12);
    EXPECT_EQ(top.y, 9);
    EXPECT_EQ(top.origin, kOriginPlayer);
    EXPECT_EQ(top.abilityItem, kNoAbilityItem);
    EXPECT_EQ(Unit().queueChanged, 1);
    EXPECT_EQ(laws.GetCommandCode(kUnit), kMove);

    // An order of a player is refused during madness: the origin is the player's.
    Unit().madnessTicks = 10;
    laws.IssueCommand(kUnit, MoveTo(1, 1), kIssueReplace);
    EXPECT_EQ(Unit().queue[0].x, 12);
    Unit().madnessTicks = 0;

    // A self target of a command aimed at objects is refused as any order would be.
    QUEUED_COMMAND self;
    self.code = kAttack;
    self.target = &Unit();
    laws.IssueCommand(kUnit, self, kIssueReplace);
    EXPECT_EQ(Unit().queue[0].code, kMove);
}

TEST_F(SessionLawServicesTest, SlotsWithoutAnObjectAnswerTheEmptyGame) {
    LawServices& laws = GetLawServices();
    const int32_t count = GetPool(kPoolMain)->count;
    for (int32_t slot : {kFree, -1, count, kPoolCapacity[kPoolMain], 1 << 30}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(laws.GetObjectOwner(slot), -1);
        EXPECT_FALSE(laws.IsUnit(slot));
        EXPECT_EQ(laws.GetCommandCode(slot), kStand);
        laws.IssueCommand(slot, MoveTo(3, 4), kIssueReplace);  // refused, nothing to crash on
        laws.KillObject(slot);
    }
    EXPECT_EQ((*GetPool(kPoolMain))[kFree].queueCount, 0);
    EXPECT_EQ((*GetPool(kPoolMain))[kFree].dyingTicks, 0);
}

TEST_F(SessionLawServicesTest, ObjectQuestionsAndKilling) {
    LawServices& laws = GetLawServices();
    EXPECT_EQ(laws.GetObjectOwner(kUnit), 1);
    EXPECT_TRUE(laws.IsUnit(kUnit));
    unit_type_.kind = kObjectBuilding;
    EXPECT_FALSE(laws.IsUnit(kUnit));
    unit_type_.kind = kObjectUnit;
    Unit().hidden = 1;  // off the map: nothing to take off it
    laws.KillObject(kUnit);
    EXPECT_NE(Unit().dyingTicks, 0);
}

// The stop of a defeat or a law goes through the queue's own entry by default.
TEST_F(SessionLawServicesTest, StoppingAPlayersObjectsIssuesTheDefaultCommand) {
    ASSERT_FALSE(GetObjectPassServices().issueCommand);
    GetLawServices().IssueCommand(kUnit, MoveTo(2, 2), kIssueReplace);
    Unit().queueChanged = 0;
    GetLawServices().StopPlayerObjects(1);
    ASSERT_EQ(Unit().queueCount, 1);
    EXPECT_EQ(Unit().queue[0].code, kStand);
    EXPECT_EQ(Unit().queueChanged, 1);
    // Another player's objects are left alone.
    GetLawServices().IssueCommand(kUnit, MoveTo(2, 2), kIssueReplace);
    GetLawServices().StopPlayerObjects(2);
    EXPECT_EQ(Unit().queue[0].code, kMove);
}

}  // namespace
}  // namespace kl::test
