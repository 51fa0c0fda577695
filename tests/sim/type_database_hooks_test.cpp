// The questions the type database asks, answered by the simulation's rules.
#include <gtest/gtest.h>

#include "data/simulation_hooks.h"
#include "sim/type_database_hooks.h"
#include "tests/sim/ability_fixture.h"

namespace {

class TypeDatabaseHooks : public kl::test::AbilityFixture {
protected:
    TypeDatabaseHooks() { InstallTypeDatabaseHooks(); }
    ~TypeDatabaseHooks() override { kl::ResetSimulationHooks(); }
};

TEST_F(TypeDatabaseHooks, ResearchedCommandsFollowTheItems) {
    Type(3).kind = kObjectResearch;
    TYPE_COMMAND waits = Item(50, {0, 0, 0, 0, 5});
    waits.producedType = 3;  // the item names research 3
    Type(1).commands = {Item(42, {10}), waits};
    const kl::SimulationHooks& hooks = kl::GetSimulationHooks();
    EXPECT_TRUE(hooks.isAbilityResearched(0, 1, 42));
    EXPECT_FALSE(hooks.isAbilityResearched(0, 1, 50));
    PLAYERS[0].research[3] = 2;
    EXPECT_TRUE(hooks.isAbilityResearched(0, 1, 50));
    EXPECT_FALSE(hooks.isAbilityResearched(0, 1, 44));   // no such item
    EXPECT_FALSE(hooks.isAbilityResearched(0, 999, 42));  // no such type
}

TEST_F(TypeDatabaseHooks, EffectiveHitPointsCountTheArmour) {
    Type(2).protection.base = 30;  // +10 % of 300 hit points
    kl::ObjectRef ref;
    ref.type = 2;
    ref.life = 300;
    EXPECT_EQ(kl::GetSimulationHooks().getEffectiveHitPoints(ref), 330);
    ref.type = -1;  // no type: the plain life
    EXPECT_EQ(kl::GetSimulationHooks().getEffectiveHitPoints(ref), 300);
}

}  // namespace
