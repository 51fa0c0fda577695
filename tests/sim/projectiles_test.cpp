/*
 * Flies missiles over a 16 x 16 map and checks the point they aim at, the number of steps they
 * take and the hits they report, then checks when fog ghosts are removed. Missile() prepares a
 * projectile at its launcher's cell, the first ProjectileStep launches it, and further steps move
 * it until one returns false. Impacts reach the tests through the hit hook, which fills hits_.
 * Objects are remembered as a pointer with a creation tick, because a slot may be given to another
 * object. The fixture puts its own map and pools into the globals that the simulation reads.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/object_type.h"
#include "engine/base/random.h"
#include "map/map_grid.h"
#include "sim/fog_ghosts.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/projectiles.h"
#include "sim/session.h"

namespace {

enum FlightType : uint16_t { kTower, kFootman, kHall, kMissile, kFlyer, kFlightTypeCount };

struct HitRecord {
    int32_t x, y;
    bool air;
    // Must be read inside the hook, since the cell's own value is back once the step is over.
    uint16_t airSlot;  // the impact cell's air slot during the call
};

class Flight : public ::testing::Test {
protected:
    Flight() : map_(16, 16) {
        types_.types.resize(kFlightTypeCount);
        types_.typeCount = kFlightTypeCount;
        const uint8_t kinds[kFlightTypeCount] = {kObjectBuilding, kObjectUnit, kObjectBuilding, kObjectProjectile,
                                                 kObjectUnit};
        for (int i = 0; i < kFlightTypeCount; ++i) {
            OBJECT_TYPE& t = types_.types[i];
            t.kind = kinds[i];
            t.maxLife.Fill(50);
            t.actionSlots[kSlotCreation] = t.actionSlots[kSlotDeath] = -1;
        }
        types_.types[kHall].footprintWidth = types_.types[kHall].footprintHeight = 2;
        // No other type has a speed, so the speedX of 10 found on a launched missile comes from
        // its launcher's type.
        types_.types[kTower].speed.Fill(10);
        types_.types[kMissile].flightCount = 1;
        // With this move class the flyer is hit by an air call in addition to the ground call.
        types_.types[kFlyer].moveClass = 8;
        GetPoolPassHooks() = POOL_PASS_HOOKS{};
        GetObjectPassServices() = OBJECT_PASS_SERVICES{};
        GetProjectileHooks().heightOffset = [](const GAME_OBJECT&) { return 4; };
        GetProjectileHooks().hit = [this](GAME_OBJECT&, int32_t x, int32_t y, bool air) {
            hits_.push_back({x, y, air, map_.Cell(x, y).air_object});
        };
        // Comes after the hook tables are reset, so that the resets cannot wipe out what it
        // installs.
        InstallObjectPasses();
        saved_maps_ = LoadedMaps[0];
        saved_count_ = LoadedMapCount;
        // map_ is a member and dies with the fixture, so the previous map and count are saved
        // above and put back by the destructor.
        LoadedMaps[0] = &map_;
        LoadedMapCount = 1;
        LOCAL_PLAYER = 0;
        // A fixed seed gives the same scatter in each run, and a sum of 0 lets a test compare it
        // with the values drawn since.
        RANDOM_STATE = 12345;
        RANDOM_DRAW_SUM = 0;
        CreateObjectPools();
    }
    ~Flight() override {
        FreeObjectPools();
        LoadedMaps[0] = saved_maps_;
        LoadedMapCount = saved_count_;
        GetPoolPassHooks() = POOL_PASS_HOOKS{};
        GetObjectPassServices() = OBJECT_PASS_SERVICES{};
        GetProjectileHooks().heightOffset = [](const GAME_OBJECT&) { return 0; };
        // The test's hook captured this, so it is replaced before the fixture is gone.
        GetProjectileHooks().hit = [](GAME_OBJECT&, int32_t, int32_t, bool) {};
    }

    GAME_OBJECT* Add(int pool, uint16_t type, int32_t x, int32_t y, uint8_t owner = 0) {
        // The result is used unchecked, so the pool must exist and have room. The object becomes
        // its own root here, and Missile() then replaces that with the launcher.
        GAME_OBJECT* o = AddObjectToPool(*GetPool(pool), types_, x, y, type, owner, 0, false);
        o->root = o;
        o->rootTick = o->creationTick;
        return o;
    }
    GAME_OBJECT* Missile(GAME_OBJECT* launcher, GAME_OBJECT* target) {
        GAME_OBJECT* m = Add(kPoolProjectiles, kMissile, launcher->cellX, launcher->cellY);
        m->root = launcher;
        m->rootTick = launcher->creationTick;
        m->command.target = target;
        // Without a target object the command's cell is left for the test to fill in.
        if (target) {
            m->command.x = target->cellX;
            m->command.y = target->cellY;
        }
        return m;
    }
    // Runs the missile until it is freed; the steps taken.
    int Fly(GAME_OBJECT* missile) {
        // The step that returns false is counted too. A missile still flying after 199 steps gives
        // -1 instead of hanging the test.
        for (int step = 1; step < 200; ++step)
            if (!ProjectileStep(*missile)) return step;
        return -1;
    }

    MapGrid map_;
    OBJECT_TYPE_LIST types_;
    std::vector<HitRecord> hits_;
    MapGrid* saved_maps_ = nullptr;
    int32_t saved_count_ = 0;
};

struct ImpactCase {
    uint16_t type;
    uint8_t scatterX, scatterY;
    int32_t x, height;
};

TEST_F(Flight, ScatterAndImpactPointAtOneByOneAndTwoByTwoTargets) {
    // Targets stand at pixel (100, 50); the height offset is 4; 15 more for a 1 x 1 target.
    const ImpactCase cases[] = {
        {kFootman, 0x05, 0x02, 100 + 16 + 5, 4 + 15 + 2},   // 5 % 8, 2 % 4
        {kFootman, 0x8D, 0x0E, 100 + 16 - 5, 4 + 15 + 2},   // bit 7: subtracted; 141 % 8, 14 % 4
        {kFootman, 0x8D, 0x8E, 100 + 16 - 5, 4 + 15 - 2},
        {kHall, 0x8D, 0x0E, 100 + 32 - 13, 4 + 6},          // 141 % 16, 14 % 8
        {kHall, 0x10, 0x8E, 100 + 32 + 0, 0},               // 4 - 6 is held at 0
    };
    GAME_OBJECT* tower = Add(kPoolMain, kTower, 1, 1);
    for (const ImpactCase& c : cases) {
        // Scatter bytes hold a distance in the low bits and a sign in bit 7. For 0x8D at a 1 x 1
        // target, 141 % 8 = 5 is subtracted from 100 + 16, giving 111; at a 2 x 2 target 141 % 16
        // = 13 is subtracted from 100 + 32, giving 119.
        GAME_OBJECT* target = Add(kPoolMain, c.type, 6, 7);
        target->pixelX = 100;
        target->pixelY = 50;
        GAME_OBJECT* m = Missile(tower, target);
        // Zeroed to show that the cell is rewritten from the target and not merely kept from
        // Missile().
        m->command.x = m->command.y = 0;
        m->scatterX = c.scatterX;
        m->scatterY = c.scatterY;
        const IMPACT_POINT p = ComputeImpactPoint(*m);
        EXPECT_EQ(p.x, c.x) << int(c.scatterX);
        EXPECT_EQ(p.y, 50);
        EXPECT_EQ(p.height, c.height) << int(c.scatterY);
        EXPECT_EQ(m->impactHeight, c.height);
        EXPECT_EQ(m->command.x, 6);  // the stored target cell becomes the target's
        EXPECT_EQ(m->command.y, 7);
    }
}

TEST_F(Flight, ACellTargetAimsAtTheCellCentre) {
    GAME_OBJECT* tower = Add(kPoolMain, kTower, 1, 1);
    GAME_OBJECT* m = Missile(tower, nullptr);
    m->command.x = 3;
    m->command.y = 5;
    m->scatterX = 0x83;  // 3 % 8 subtracted
    m->scatterY = 0;
    const IMPACT_POINT p = ComputeImpactPoint(*m);
    // Cell (3, 5) has its centre at x = 8 * 16 + 16 = 144, less a scatter of 3, which gives 141; y
    // is 2 * 8 = 16.
    EXPECT_EQ(p.x, (3 + 5) * 16 + 16 - 3);
    EXPECT_EQ(p.y, (5 - 3) * 8);
    // The hook's height offset of 4 belongs to a target object, so a bare cell has just the 15.
    EXPECT_EQ(p.height, 15);
}

TEST_F(Flight, AMissileDrawsItsScatterAndHitsItsTargetOnArrival) {
    GAME_OBJECT* tower = Add(kPoolMain, kTower, 1, 1);
    tower->pixelX = 0;
    tower->pixelY = 0;
    GAME_OBJECT* target = Add(kPoolMain, kFootman, 6, 7);
    target->pixelX = 100;
    target->pixelY = 40;
    GAME_OBJECT* m = Missile(tower, target);
    ASSERT_TRUE(ProjectileStep(*m));  // launch
    EXPECT_EQ(m->hitPoints, kFlightFlying);
    // The sum was 0 before the launch, so equality shows that the two scatter bytes account for
    // everything drawn, with their full values stored.
    EXPECT_EQ(RANDOM_DRAW_SUM, uint32_t(m->scatterX) + m->scatterY);
    EXPECT_EQ(m->speedX, 10);
    EXPECT_EQ(m->sourceObject, tower);
    const int steps = Fly(m);
    // Scatter shifts the end by at most 7 pixels, to between 109 and 123, or 11 to 13 steps of 10;
    // the bounds leave one to spare on either side.
    EXPECT_GE(steps, 10);  // about 116 pixels at 10 a tick
    EXPECT_LE(steps, 14);
    ASSERT_EQ(hits_.size(), 1u);
    EXPECT_EQ(hits_[0].x, 6);
    EXPECT_EQ(hits_[0].y, 7);
    EXPECT_FALSE(hits_[0].air);
    const int32_t dx = m->scatterX % 8;
    EXPECT_EQ(m->flightX, 116 + ((m->scatterX & 0x80) ? -dx : dx));
    EXPECT_EQ(m->flightY, 40);
}

TEST_F(Flight, AnAirHitRestoresTheCellsAirSlot) {
    GAME_OBJECT* tower = Add(kPoolMain, kTower, 1, 1);
    GAME_OBJECT* flyer = Add(kPoolMain, kFlyer, 6, 7);
    // The value 77 is not the flyer's slot. The air call must therefore see the flyer's slot put
    // into the cell for its duration, and 77 must be back afterwards.
    map_.Cell(6, 7).air_object = 77;
    GAME_OBJECT* m = Missile(tower, flyer);
    Fly(m);
    ASSERT_EQ(hits_.size(), 2u);
    EXPECT_FALSE(hits_[0].air);
    EXPECT_TRUE(hits_[1].air);
    EXPECT_EQ(hits_[1].airSlot, GetPool(kPoolMain)->SlotOf(flyer));
    EXPECT_EQ(map_.Cell(6, 7).air_object, 77);
}

TEST_F(Flight, AMissileDoesNotChaseANewcomerInItsTargetsSlot) {
    GAME_OBJECT* tower = Add(kPoolMain, kTower, 1, 1);
    GAME_OBJECT* target = Add(kPoolMain, kFootman, 6, 7);
    target->creationTick = 5;
    GAME_OBJECT* m = Missile(tower, target);
    // Missile() stores just the target's pointer, so this launch step has to run before the tick
    // changes: it fixes the tick that MissileTarget compares with later.
    ASSERT_TRUE(ProjectileStep(*m));
    EXPECT_EQ(MissileTarget(*m), target);
    target->creationTick = 9;  // the slot was freed and given to a new object
    target->cellX = 12;
    EXPECT_EQ(MissileTarget(*m), nullptr);
    Fly(m);
    ASSERT_FALSE(hits_.empty());
    EXPECT_EQ(hits_[0].x, 6);  // the cell it was aimed at
}

class Ghosts : public Flight {};

TEST_F(Ghosts, AGhostGoesWhenItsBuildingIsSeenAgain) {
    GAME_OBJECT* hall = Add(kPoolMain, kHall, 4, 4, 1);
    GAME_OBJECT* ghost = Add(kPoolGhosts, kHall, 4, 4, 1);
    ghost->sourceObject = hall;
    // The ghost is tied to its building by pointer and creation tick, and goes once that building
    // is visible to the local player.
    ghost->sourceTick = hall->creationTick;
    OBJECT_POOL& ghosts = *GetPool(kPoolGhosts);
    UpdateFogGhosts(ghosts);
    EXPECT_TRUE(ghost->inUse);
    hall->visibleToLocal = 1;
    UpdateFogGhosts(ghosts);
    EXPECT_FALSE(ghost->inUse);
}

TEST_F(Ghosts, AGhostOfAGoneBuildingGoesWhenItsFootprintIsSeen) {
    GAME_OBJECT* hall = Add(kPoolMain, kHall, 4, 4, 1);
    GAME_OBJECT* ghost = Add(kPoolGhosts, kHall, 4, 4, 1);
    ghost->sourceObject = hall;
    ghost->sourceTick = hall->creationTick;
    hall->creationTick += 3;  // its slot now holds a newcomer, seen by the local player
    hall->visibleToLocal = 1;
    OBJECT_POOL& ghosts = *GetPool(kPoolGhosts);
    UpdateFogGhosts(ghosts);
    EXPECT_TRUE(ghost->inUse);
    // The tick no longer matches, so the newcomer's visibility does not count and the link is
    // dropped. From here on the ghost depends on its footprint being seen.
    EXPECT_EQ(ghost->sourceObject, nullptr);
    // Visibility is indexed by half the cell coordinates. Cells 4 and 5 both give 2, so this one
    // entry covers the whole 2 x 2 footprint.
    map_.Visibility(LOCAL_PLAYER, 5 / 2, 5 / 2) = 1;  // the footprint's last cell
    UpdateFogGhosts(ghosts);
    EXPECT_FALSE(ghost->inUse);
}

}  // namespace
