/*
 * Moves the objects of pool 1 through the phases kept in hitPoints. ProjectileStep picks the step:
 * Launch places the object and fixes a missile's speed, scatter and target mark, Fly aims and
 * moves it, and ProjectileImpact deals the hits and starts the explosion that Explode plays out.
 * Target lookups go through MissileTarget, which checks the link against the mark stored at
 * launch. Animations, hits and type questions go through one shared hook table, and a false answer
 * passes up to free the object.
 */
#include "sim/projectiles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/object_type.h"
#include "map/map_grid.h"
#include "sim/object_pool.h"
#include "sim/sim_random.h"

namespace {

// Launch sets both bits. kRecompute asks for one trajectory and is then cleared; kFollowTarget
// makes Fly aim again when the target changes cell.
constexpr uint8_t kFollowTarget = 0x40;
constexpr uint8_t kRecompute = 0x80;
// What each missile slot knew of its target at launch: the target and its creation tick, for the
// missile created at missileTick. A target slot that went to a newcomer since then carries a later
// creation tick and is no longer the target. Not saved: a missile without a matching entry (one
// loaded from a saved game) trusts its link.
struct TARGET_MARK {
    const GAME_OBJECT* missile = nullptr;
    const GAME_OBJECT* target = nullptr;
    int32_t missileTick = 0;
    int32_t targetTick = 0;
};
// Indexed by pool slot. An entry is not cleared when its missile ends, so missileTick must match
// before it counts for the slot's present user.
std::array<TARGET_MARK, kPoolCapacity[kPoolProjectiles]> target_marks;

TARGET_MARK* MarkOf(const GAME_OBJECT& missile) {
    OBJECT_POOL* pool = GetPool(kPoolProjectiles);
    const int32_t slot = pool ? pool->SlotOf(&missile) : -1;
    return slot >= 0 && slot < static_cast<int32_t>(target_marks.size()) ? &target_marks[size_t(slot)] : nullptr;
}

int KindOf(const GAME_OBJECT& o) { return o.type ? o.type->kind : -1; }

int32_t FootprintWidth(const GAME_OBJECT& o) { return o.type ? std::max<int32_t>(o.type->footprintWidth, 1) : 1; }
int32_t FootprintHeight(const GAME_OBJECT& o) { return o.type ? std::max<int32_t>(o.type->footprintHeight, 1) : 1; }

// The world pixel of a cell's anchor.
int32_t CellPixelX(int32_t cell_x, int32_t cell_y) { return (cell_x + cell_y) * 16; }
int32_t CellPixelY(int32_t cell_x, int32_t cell_y) { return (cell_y - cell_x) * 8; }

bool IsAirClass(const OBJECT_TYPE* type) { return type && (type->moveClass == 8 || type->moveClass == 10); }

// Eight facings from a flight direction: 0 south, clockwise; 5-7 drawn as 3-1 mirrored.
int32_t FacingOf(float dx, float dy) {
    const float ax = std::fabs(dx), ay = std::fabs(dy);
    int32_t octant;
    // A straight facing needs one component at least twice the other. With dx 10 and dy 4, 10 >= 8
    // gives 6; with dy 6 neither test holds, and the signs give the diagonal 7.
    if (ax >= ay * 2.0f) {
        octant = dx >= 0 ? 6 : 2;
    } else if (ay >= ax * 2.0f) {
        octant = dy >= 0 ? 0 : 4;
    } else if (dx >= 0) {
        octant = dy >= 0 ? 7 : 5;
    } else {
        octant = dy >= 0 ? 1 : 3;
    }
    return octant;
}

void SetFacing(GAME_OBJECT& o, int32_t facing) {
    o.mirrored = facing > 4 ? 1 : 0;
    o.direction = facing > 4 ? 8 - facing : facing;
}

int32_t Facing(const GAME_OBJECT& o) { return o.mirrored ? 8 - o.direction : o.direction; }

void StoreTargetCell(GAME_OBJECT& missile) {
    if (GAME_OBJECT* target = MissileTarget(missile)) {
        missile.command.x = target->cellX;
        missile.command.y = target->cellY;
    }
}

}  // namespace

PROJECTILE_HOOKS& GetProjectileHooks() {
    static PROJECTILE_HOOKS hooks = [] {
        PROJECTILE_HOOKS h;
        h.missileSpeed = [](const OBJECT_TYPE& type, int owner) { return static_cast<int32_t>(type.speed.At(owner)); };
        h.hasLaunchAnimation = [](const OBJECT_TYPE& type) { return type.actionSlots[kSlotCreation] >= 0; };
        h.hasFlightAnimation = [](const OBJECT_TYPE& type) { return type.flightCount > 0; };
        h.hasExplosionAnimation = [](const OBJECT_TYPE& type) { return type.actionSlots[kSlotDeath] >= 0; };
        h.rotatesSprite = [](const OBJECT_TYPE& type) { return type.flightCount > 1; };
        h.cellCentre = [](int32_t, int32_t cx, int32_t cy, int32_t& x, int32_t& y) {
            x = CellPixelX(cx, cy) + 16;
            y = CellPixelY(cx, cy);
        };
        return h;
    }();
    return hooks;
}

GAME_OBJECT* MissileTarget(GAME_OBJECT& missile) {
    GAME_OBJECT* target = missile.command.target;
    if (!target || !target->inUse) return nullptr;
    const TARGET_MARK* mark = MarkOf(missile);
    // The inUse test catches a freed slot, the ticks a refilled one: a target marked at tick 100
    // whose slot now holds an object of tick 250 gives null, and the missile keeps to its stored
    // cell. If the command now names another target, the mark does not apply and the link is taken
    // as it is.
    if (mark && mark->missile == &missile && mark->missileTick == missile.creationTick && mark->target == target &&
        mark->targetTick != target->creationTick)
        return nullptr;
    return target;
}

IMPACT_POINT ComputeImpactPoint(GAME_OBJECT& missile) {
    PROJECTILE_HOOKS& hooks = GetProjectileHooks();
    IMPACT_POINT p;
    int32_t side = 1;
    if (GAME_OBJECT* target = MissileTarget(missile)) {
        const int32_t w = FootprintWidth(*target), h = FootprintHeight(*target);
        p.x = target->pixelX + 16 * w;
        p.y = target->pixelY;
        p.height = hooks.heightOffset(*target) + (w == 1 && h == 1 ? 15 : 0);
        missile.command.x = target->cellX;
        missile.command.y = target->cellY;
        side = std::min(w, h);
    } else {
        hooks.cellCentre(missile.layer, missile.command.x, missile.command.y, p.x, p.y);
        p.height = 15;
    }
    // Bit 7 of a scatter byte is the sign and the remainder the size. For a 2 by 2 target spread
    // is 16, so a scatterX of 197 gives 197 % 16 = 5, taken as -5. As side is at least 1, neither
    // divisor can be 0. The height is held at 0 or more because it is stored unsigned.
    const int32_t spread = 8 * side;
    const int32_t dx = missile.scatterX % spread;
    p.x += (missile.scatterX & 0x80) ? -dx : dx;
    const int32_t dh = missile.scatterY % (spread / 2);
    p.height = std::max(0, p.height + ((missile.scatterY & 0x80) ? -dh : dh));
    missile.impactHeight = static_cast<uint16_t>(p.height);
    return p;
}

void ComputeTrajectory(GAME_OBJECT& missile, const IMPACT_POINT& impact) {
    float dx = static_cast<float>(impact.x - missile.flightX);
    float dy = static_cast<float>(impact.y - missile.flightY);
    if (dx == 0.0f) dx = 0.001f;
    if (dy == 0.0f) dy = 0.001f;
    missile.flightDX = dx;
    missile.flightDY = dy;
}

bool FlightStep(GAME_OBJECT& missile) {
    const float dx = static_cast<float>(missile.flightDX), dy = static_cast<float>(missile.flightDY);
    // The longer axis moves by the full speed and the shorter in proportion. With 30, -10 left and
    // speed 8, the steps are 8 and about -2.67, leaving 22 and -7.33; the whole parts move the
    // position by 8 and -3. On arrival nothing is left, so the last move adds the whole rest and
    // the rounding never builds up.
    const bool x_major = std::fabs(dx) >= std::fabs(dy);
    const float major = x_major ? dx : dy, minor = x_major ? dy : dx;
    const float length = std::fabs(major);
    // At least one pixel a tick, so a missile launched with speed 0 still arrives.
    const float speed = static_cast<float>(std::max<int32_t>(missile.speedX, 1));
    float new_dx = 0.0f, new_dy = 0.0f;
    const bool arrived = length <= speed;
    if (!arrived) {
        const float ratio = minor / length;
        const float minor_step = speed * ratio;
        const float major_step = major < 0.0f ? -speed : speed;
        const float step_x = x_major ? major_step : minor_step;
        const float step_y = x_major ? minor_step : major_step;
        new_dx = dx - step_x;
        new_dy = dy - step_y;
    }
    // The position keeps position + whole remaining distance equal to the impact point.
    missile.flightX += static_cast<int32_t>(dx) - static_cast<int32_t>(new_dx);
    missile.flightY += static_cast<int32_t>(dy) - static_cast<int32_t>(new_dy);
    missile.pixelX = static_cast<int16_t>(missile.flightX);
    missile.pixelY = static_cast<int16_t>(missile.flightY);
    missile.flightDX = new_dx;
    missile.flightDY = new_dy;
    return arrived;
}

bool ProjectileImpact(GAME_OBJECT& missile) {
    PROJECTILE_HOOKS& hooks = GetProjectileHooks();
    int32_t cx = missile.command.x, cy = missile.command.y;
    GAME_OBJECT* target = MissileTarget(missile);
    // The hit moves to the target's cell only if that is at most one cell off on both axes. With
    // (10, 7) stored, a target at (11, 8) is hit where it stands, while one at (12, 7) leaves the
    // hit on the stored cell.
    if (target && std::abs(target->cellX - cx) <= 1 && std::abs(target->cellY - cy) <= 1) {
        cx = target->cellX;
        cy = target->cellY;
    }
    hooks.hit(missile, cx, cy, false);
    // Asked again, since the hit handler may have ended the target.
    target = MissileTarget(missile);
    if (target && IsAirClass(target->type)) {
        MapGrid* map = missile.layer < kMaxLoadedMaps && missile.layer < LoadedMapCount ? LoadedMaps[missile.layer] : nullptr;
        OBJECT_POOL* main = GetPool(kPoolMain);
        const int32_t slot = main ? main->SlotOf(target) : -1;
        if (map && map->InMap(cx, cy) && slot >= 0) {
            // The air-level handler finds the target in the cell's air slot; the slot is put
            // back afterwards, so the cell keeps what really flies above it.
            const uint16_t old = map->Cell(cx, cy).air_object;
            map->Cell(cx, cy).air_object = static_cast<uint16_t>(slot);
            hooks.hit(missile, cx, cy, true);
            map->Cell(cx, cy).air_object = old;
        } else {
            hooks.hit(missile, cx, cy, true);
        }
    }
    // The phase changes only once the animation has really started; otherwise the false answer
    // frees the missile.
    if (missile.type && hooks.hasExplosionAnimation(*missile.type) && hooks.startAnimation(missile, kFlightExploding)) {
        missile.hitPoints = kFlightExploding;
        return true;
    }
    return false;
}

namespace {

// After the launch (or its animation): the flight animation when the type has one, else the
// missile strikes at once.
bool FlyOrStrike(GAME_OBJECT& object) {
    PROJECTILE_HOOKS& hooks = GetProjectileHooks();
    if (object.type && hooks.hasFlightAnimation(*object.type)) {
        hooks.startAnimation(object, kFlightFlying);
        object.hitPoints = kFlightFlying;
        return true;
    }
    // Has to come before the impact: it refreshes the stored target cell that ProjectileImpact
    // reads.
    const IMPACT_POINT impact = ComputeImpactPoint(object);
    object.flightX = impact.x;
    object.flightY = impact.y;
    return ProjectileImpact(object);
}

bool Launch(GAME_OBJECT& object) {
    PROJECTILE_HOOKS& hooks = GetProjectileHooks();
    GAME_OBJECT* launcher = LinkStillAims(object.root, object.rootTick) ? object.root : nullptr;
    const bool missile = KindOf(object) == kObjectProjectile;
    int32_t x = object.pixelX, y = object.pixelY;
    if (launcher) {
        // A launcher whose parent is a unit fires from that unit's cell, not from its own pixel
        // position; a missile's start is also scattered in proportion to the unit's width.
        const GAME_OBJECT* unit = launcher->parent;
        if (unit && unit->type && unit->type->kind == kObjectUnit) {
            x = CellPixelX(unit->cellX, unit->cellY);
            y = CellPixelY(unit->cellX, unit->cellY);
            if (missile) {
                const int32_t w = FootprintWidth(*unit);
                x += SimRandom(8 * w, 0);
                y += SimRandom(4 * w, 0);
            }
        } else {
            x = launcher->pixelX;
            y = launcher->pixelY;
        }
    }
    object.pixelX = static_cast<int16_t>(x);
    object.pixelY = static_cast<int16_t>(y);
    object.flightX = x;
    object.flightY = y;
    object.trajectoryFlags = kFollowTarget | kRecompute;
    // Anything but a missile needs no speed or target. It goes straight to the phase Explode
    // plays, and is freed if it came without an animation.
    if (!missile) {
        if (!object.animSequence) return false;
        object.hitPoints = kFlightExploding;
        return true;
    }
    const int32_t speed = launcher && launcher->type ? hooks.missileSpeed(*launcher->type, launcher->owner) : 0;
    object.speedX = object.speedY = static_cast<uint16_t>(std::clamp(speed, 0, 0xFFFF));
    // Stored before StoreTargetCell, which already asks MissileTarget and would otherwise find the
    // slot's previous entry.
    if (TARGET_MARK* mark = MarkOf(object)) {
        GAME_OBJECT* target = object.command.target;
        *mark = {&object, target, object.creationTick, target ? target->creationTick : 0};
    }
    StoreTargetCell(object);
    // Drawn once and kept, so a missile that aims again keeps the same offset from its target.
    object.scatterX = static_cast<uint8_t>(SimRandom(255, 0));
    object.scatterY = static_cast<uint8_t>(SimRandom(255, 0));
    if (launcher) {
        // Until here root names the launcher. It moves to sourceObject, and root becomes the
        // launcher's own root, or the launcher itself if it has none. Each tick is taken from the
        // object its link now names, or LinkStillAims would test the wrong one.
        object.sourceObject = launcher;
        object.sourceTick = launcher->creationTick;
        object.root = launcher->root ? launcher->root : launcher;
        object.rootTick = object.root->creationTick;
    }
    if (object.type && hooks.hasLaunchAnimation(*object.type) && hooks.startAnimation(object, kFlightLaunchAnim)) {
        object.hitPoints = kFlightLaunchAnim;
        return true;
    }
    return FlyOrStrike(object);
}

bool Fly(GAME_OBJECT& object) {
    PROJECTILE_HOOKS& hooks = GetProjectileHooks();
    bool recomputed = false;
    GAME_OBJECT* target = MissileTarget(object);
    // ComputeImpactPoint stores the target's new cell, so this holds once per cell change, not on
    // every tick.
    const bool moved = target && (target->cellX != object.command.x || target->cellY != object.command.y);
    if ((object.trajectoryFlags & kRecompute) || ((object.trajectoryFlags & kFollowTarget) && moved)) {
        ComputeTrajectory(object, ComputeImpactPoint(object));
        // From 0xC0 this leaves 0x40, still following, for a nonzero moveClass, and 0 for the
        // others, which then hold their first course.
        object.trajectoryFlags &= object.type && object.type->moveClass != 0 ? 0x7F : 0x3F;
        recomputed = true;
    }
    if (FlightStep(object)) return ProjectileImpact(object);
    const int32_t facing = FacingOf(static_cast<float>(object.flightDX), static_cast<float>(object.flightDY));
    if ((recomputed || (object.type && hooks.rotatesSprite(*object.type))) && facing != Facing(object)) {
        SetFacing(object, facing);
        object.flightStep = 1;
        hooks.startAnimation(object, kFlightFlying);
    }
    // The result is ignored: the flight ends on arrival, not with its animation.
    hooks.animationStep(object);
    return true;
}

bool Explode(GAME_OBJECT& object) {
    // An effect with a source rides along with it, and ends early once the source is gone, dying
    // or hidden. Without a source it plays where it is.
    if (KindOf(object) == kObjectEffect && object.sourceObject) {
        GAME_OBJECT* source = object.sourceObject;
        if (!LinkStillAims(source, object.sourceTick) || source->dyingTicks || source->hidden) return false;
        object.pixelX = source->pixelX;
        object.pixelY = source->pixelY;
        object.screenX = source->screenX;
        object.screenY = source->screenY;
    }
    return GetProjectileHooks().animationStep(object);
}

}  // namespace

bool ProjectileStep(GAME_OBJECT& object) {
    switch (object.hitPoints) {
        case kFlightLaunch:
            return Launch(object);
        case kFlightFlying:
            return Fly(object);
        case kFlightExploding:
            return Explode(object);
        case kFlightLaunchAnim: {
            PROJECTILE_HOOKS& hooks = GetProjectileHooks();
            // When the launch animation ends, the same step goes on to the flight or the strike,
            // so no tick is lost between them.
            if (hooks.animationStep(object)) return true;
            return FlyOrStrike(object);
        }
        default:
            return false;
    }
}

// Marks left from an earlier session could match a new missile by slot and tick and make
// MissileTarget reject a valid target.
void ResetProjectileMarks() { target_marks.fill(TARGET_MARK{}); }
