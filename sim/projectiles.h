#pragma once
// The flight of the objects of pool 1: missiles from launch to impact, and effects that play an
// animation (phases in hitPoints: 0 launch, 1 flying, 2 exploding or effect, 3 launch animation).
//
// A missile's target is its current command: the target object (none for a cell) and the stored
// target cell (x, y).
#include <cstdint>
#include <functional>

#include "sim/game_object.h"

struct OBJECT_TYPE;

// What the flight asks of the type tables, the animation machine and the hits; each entry has a
// default from the type record and can be replaced by the parts that own it.
struct PROJECTILE_HOOKS {
    // The launcher type's missile speed for its owner, in pixels a tick.
    std::function<int32_t(const OBJECT_TYPE&, int owner)> missileSpeed;
    std::function<bool(const OBJECT_TYPE&)> hasLaunchAnimation;
    std::function<bool(const OBJECT_TYPE&)> hasFlightAnimation;
    std::function<bool(const OBJECT_TYPE&)> hasExplosionAnimation;
    std::function<bool(const OBJECT_TYPE&)> rotatesSprite;
    // The target's height offset above its cell.
    std::function<int32_t(const GAME_OBJECT&)> heightOffset = [](const GAME_OBJECT&) { return 0; };
    // The centre of the ground sprite of a cell (or of the landscape object standing there).
    std::function<void(int32_t layer, int32_t cell_x, int32_t cell_y, int32_t& x, int32_t& y)> cellCentre;
    // Starts the animation of a phase; false when the object has none.
    std::function<bool(GAME_OBJECT&, int phase)> startAnimation = [](GAME_OBJECT&, int) { return false; };
    // One animation step; false once the animation has ended.
    std::function<bool(GAME_OBJECT&)> animationStep = [](GAME_OBJECT&) { return false; };
    // The hit handler of the projectile's hit kind for a cell, on the ground or the air level.
    std::function<void(GAME_OBJECT& projectile, int32_t cell_x, int32_t cell_y, bool air)> hit =
        [](GAME_OBJECT&, int32_t, int32_t, bool) {};
};
PROJECTILE_HOOKS& GetProjectileHooks();

struct IMPACT_POINT {
    int32_t x = 0, y = 0, height = 0;
};

// The missile's impact point from its target (object or cell) and its scatter; for a target
// object the stored target cell becomes the target's cell.
IMPACT_POINT ComputeImpactPoint(GAME_OBJECT& missile);
// The distances to the impact point and the step direction from the current flight position.
void ComputeTrajectory(GAME_OBJECT& missile, const IMPACT_POINT& impact);
// One flight step; true on arrival.
bool FlightStep(GAME_OBJECT& missile);
// The hit at the impact cell; then the explosion (phase 2) or false to free the object.
bool ProjectileImpact(GAME_OBJECT& missile);

// The per-tick step of one object of pool 1 by its phase; false frees it.
bool ProjectileStep(GAME_OBJECT& object);
// Forgets the missiles' target marks (a new session).
void ResetProjectileMarks();

// The target object of a missile while it is still the object it was launched at.
GAME_OBJECT* MissileTarget(GAME_OBJECT& missile);
