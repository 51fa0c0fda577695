/*
 * Derives the working values of an object type from its base values and answers questions about
 * them. A reset fills the per-player copies and then the movement timing that depends on them; the
 * weapon queries combine those copies with an object's own values. The search for a build position
 * reaches the map only through a shared set of replaceable hooks. Saving and loading run the same
 * field lists through a writer or a reader, so the two directions keep one format, and loading
 * looks up the sight masks again.
 */
#include "data/object_derived.h"

#include <algorithm>
#include <limits>

#include "data/ellipse_cache.h"
#include "engine/base/sim_math.h"

namespace {

constexpr uint8_t kKindProjectile = 2;
constexpr uint8_t kKindUnit = 3;
constexpr uint8_t kKindBuilding = 4;
constexpr uint8_t kCommandCamouflage = 26;
constexpr int kMoveActionSet = 2;

// The stored directions: duration factor and the screen displacement of one cell step.
struct DIRECTION {
    float factor;
    float x, y;
};
constexpr DIRECTION kDirections[kMoveDirections] = {
    {0.8f, 0.0f, 16.0f}, {0.6f, -16.0f, 8.0f}, {1.0f, -32.0f, 0.0f}, {0.6f, -16.0f, -8.0f}, {0.8f, 0.0f, -16.0f},
};

bool ValidPlayer(int player) { return player >= 0 && player < kPlayerCopies; }

// One block serves all the players and is created on first use, so a type whose timing was never
// computed has none; the saved state records that difference.
MOVE_TIMING& TimingBlock(OBJECT_TYPE& type) {
    if (!type.moveTiming) type.moveTiming = std::make_unique<MOVE_TIMING>();
    return *type.moveTiming;
}

const SIGHT_MASK* SightMaskFor(const OBJECT_TYPE& type, int radius) {
    if (type.kind != kKindUnit && type.kind != kKindBuilding) return nullptr;
    return kl::GetSimulationHooks().getSightMask(type.footprintWidth, radius, type.footprintHeight);
}

// The sequence count of the move animation's current entry, 0 without one.
int MoveSequenceCount(const OBJECT_TYPE& type) {
    const int action = type.actionSlots[kSlotMove];
    if (action < 0 || action >= kActionsPerSet || !type.actionSets[kMoveActionSet]) return 0;
    const ACTION_LIST& list = (*type.actionSets[kMoveActionSet])[static_cast<size_t>(action)];
    if (list.Count() == 0) return 0;
    // The entry picked depends on the game tick, so where the animations differ in sequence count,
    // the timing depends on when it is computed. An empty list is turned away above because the
    // modulus would be by 0.
    const uint32_t entry = kl::GetSimulationHooks().gameTick() % static_cast<uint32_t>(list.Count());
    return list.animations[entry].sequenceCount;
}

bool HasEntries(const OBJECT_TYPE& type, int record) {
    return type.effects[record] && type.effects[record]->counts[0] > 0;
}

const OBJECT_TYPE* TypeOf(const OBJECT_TYPE_LIST& list, int index) {
    return index >= 0 && index < list.typeCount ? &list.types[static_cast<size_t>(index)] : nullptr;
}

// Bonuses exist for players 0 to 7 only; the neutral owner has none.
int Bonus(const PER_PLAYER<uint8_t>& value, int player) { return ValidPlayer(player) ? value.player[player] : 0; }

int LargestRadius(const OBJECT_TYPE_LIST& list, const std::vector<EFFECT_ENTRY>& weapons, const kl::ObjectRef& object) {
    if (weapons.empty()) return 0;
    // Starts below any radius, so a list with nothing but negative radii answers its true largest
    // and not 0.
    int largest = std::numeric_limits<int>::min();
    for (const EFFECT_ENTRY& w : weapons) largest = std::max(largest, GetWeaponRadius(list, object, w));
    return largest;
}

// The fields of one player's saved state, in file order; one description for both directions.
template <class Io, class Type>
void TransferPlayer(Io& io, Type& t, int p) {
    // The order and width of these calls are the saved format. They move 25 bytes, the sum in
    // kPlayerStateSize; a field added here must be added there too, or the reader's length check
    // no longer covers the whole record.
    io.U16(t.maxLife.player[p]);
    io.U16(t.maxInvisibility.player[p]);
    io.U16(t.optB6.player[p]);
    io.U8(t.attackPower.player[p]);
    io.U8(t.attackRemainder[p]);
    io.U8(t.protection.player[p]);
    io.U8(t.speed.player[p]);
    io.U8(t.optA5.player[p]);
    io.I8(t.radius.player[p]);
    io.U16(t.optB5.player[p]);
    io.U8(t.maxMagic.player[p]);
    io.U8(t.optA9.player[p]);
    io.U8(t.optA10.player[p]);
    io.U8(t.optA11.player[p]);
    io.U16(t.optC27.player[p]);
    io.U16(t.optC6.player[p]);
    io.I16(t.maskCost[p]);
    io.U8(t.forbidden[p]);
}
constexpr size_t kPlayerStateSize = 3 * 2 + 6 + 2 + 4 + 2 * 2 + 2 + 1;

template <class Io, class Timing>
void TransferTiming(Io& io, Timing& m, int p) {
    for (int d = 0; d < kMoveDirections; ++d) {
        io.U8(m.steps[p][d]);
        io.F64(m.stepX[p][d]);
        io.F64(m.stepY[p][d]);
    }
}
constexpr size_t kTimingStateSize = kMoveDirections * (1 + 8 + 8);

// Takes values where STATE_READER takes references, under the same method names, which lets one
// transfer template serve both directions.
struct STATE_WRITER {
    kl::ByteWriter& out;
    void U8(uint8_t v) { out.U8(v); }
    void I8(int8_t v) { out.I8(v); }
    void U16(uint16_t v) { out.U16(v); }
    void I16(int16_t v) { out.I16(v); }
    void F64(double v) { out.F64(v); }
};

struct STATE_READER {
    kl::ByteReader& in;
    void U8(uint8_t& v) { v = in.U8(); }
    void I8(int8_t& v) { v = in.I8(); }
    void U16(uint16_t& v) { v = in.U16(); }
    void I16(int16_t& v) { v = in.I16(); }
    void F64(double& v) { v = in.F64(); }
};

}  // namespace

void ResetObjectTypePlayerValues(OBJECT_TYPE& t) {
    // One lookup serves all the players because each starts from the base radius.
    const SIGHT_MASK* sight = SightMaskFor(t, t.radius.base);
    const bool moves = t.actionSlots[kSlotMove] >= 0;
    for (int p = 0; p < kPlayerCopies; ++p) {
        t.maxLife.player[p] = t.maxLife.base;
        t.maxInvisibility.player[p] = t.maxInvisibility.base;
        t.optB6.player[p] = t.optB6.base;
        // Attack power and protection hold a bonus on top of the base here, not a copy of it, so
        // they start at 0. A projectile's protection is the exception and takes the base.
        t.attackPower.player[p] = 0;
        t.attackRemainder[p] = 0;
        t.protection.player[p] = t.kind == kKindProjectile ? t.protection.base : 0;
        t.speed.player[p] = t.speed.base;
        t.optA5.player[p] = t.optA5.base;
        t.radius.player[p] = t.radius.base;
        t.sightMasks[p] = sight;
        t.optB5.player[p] = t.optB5.base;
        t.maxMagic.player[p] = t.maxMagic.base;
        t.optA9.player[p] = 0;
        t.optA10.player[p] = t.optA10.base;
        t.optA11.player[p] = t.optA11.base;
        // Must be set before the timing calls below, which read the player's optC6 as the speed.
        t.optC6.player[p] = t.optC6.base;
        if (t.kind == kKindProjectile)
            SetDefaultMoveTiming(t, p);
        else if (moves)
            ComputeMoveTiming(t, p);
        t.optC27.player[p] = t.optC27.base;
        t.maskCost[p] = -1;
        t.forbidden[p] = 0;
    }
}

void ComputeMoveTiming(OBJECT_TYPE& type, int p) {
    if (!ValidPlayer(p)) return;
    MOVE_TIMING& m = TimingBlock(type);
    const int sequences = MoveSequenceCount(type);
    const uint16_t speed = type.optC6.player[p];
    for (int d = 0; d < kMoveDirections; ++d) {
        const DIRECTION& dir = kDirections[d];
        int steps = 1;
        if (speed != 0) {
            // Eight sequences at speed 50 give 16 steps a cell. A direction with factor 0.8 then
            // takes 12.8, rounded to 13, steps of 16 / 13 = 1.23, and the one with factor 1.0
            // takes 16 steps of -2.
            const float per_cell = static_cast<float>(sequences * 100) / static_cast<float>(speed);
            steps = kl::SimRoundHalfUp(dir.factor * per_cell);
        }
        // A step count must divide the cell: a speed of 0 or an animation without entries
        // still takes one step, and a very slow one is held at the byte's end.
        steps = std::clamp(steps, 1, 255);
        m.steps[p][d] = static_cast<uint8_t>(steps);
        m.stepX[p][d] = dir.x / static_cast<float>(steps);
        m.stepY[p][d] = dir.y / static_cast<float>(steps);
    }
}

void SetDefaultMoveTiming(OBJECT_TYPE& type, int p) {
    if (!ValidPlayer(p)) return;
    MOVE_TIMING& m = TimingBlock(type);
    const int speed = type.optC6.player[p];
    for (int d = 0; d < kMoveDirections; ++d) {
        m.steps[p][d] = 1;
        // Each direction gets the same displacement, taken from the speed alone: 50 gives 16 in x
        // and 8 in y.
        m.stepX[p][d] = static_cast<float>(speed * 32) / 100.0f;
        m.stepY[p][d] = static_cast<float>(speed * 16) / 100.0f;
    }
}

void ComputeStatusBarGeometry(OBJECT_TYPE& type) {
    const ELLIPSE_ENTRY& e = kl::GetEllipseEntry(kl::GlobalEllipseCache(), type.ellipseIndex);
    // An inner width of 50 gives w = 41 and so 42 / 4 + 1 = 11 segments. They span 4 x 11 - 1 =
    // 43, and half of that, cut to 21, is the shift to the left that centres the bar.
    const int w = kl::SimTruncate(static_cast<float>(e.inner.width) / 1.25f + 1.0f);
    type.barSegments = (w + 1) / 4 + 1;
    type.barOffsetX = -((4 * type.barSegments - 1) / 2);
    type.barOffsetY = e.inner.height + 4;
}

int GetWeaponRadius(const OBJECT_TYPE_LIST& list, const kl::ObjectRef& object, const EFFECT_ENTRY& weapon) {
    if (weapon.fixedWeapon) return 1;
    // For a carried object the carrier's radius and player decide the reach, while the
    // projectile's radius is read for the shooting object's own player. A type index outside the
    // list adds 0.
    const kl::ObjectRef& holder = object.carrier ? *object.carrier : object;
    const OBJECT_TYPE* holder_type = TypeOf(list, holder.type);
    const int reach = holder_type ? holder_type->radius.At(holder.player) : 0;
    const OBJECT_TYPE* shot = TypeOf(list, weapon.weaponType);
    if (shot && shot->kind == kKindProjectile) return reach + shot->radius.At(object.player);
    return reach;
}

int GetAttackPower(const OBJECT_TYPE_LIST& list, const kl::ObjectRef& object, const EFFECT_ENTRY& weapon) {
    // The object brings its own power, so its type adds just the player's bonus; the weapon's type
    // adds both its base and its bonus. An object with 10 and a bonus of 2, firing a weapon with 5
    // and a bonus of 1, has 18.
    int power = object.attackPower;
    if (const OBJECT_TYPE* own = TypeOf(list, object.type)) power += Bonus(own->attackPower, object.player);
    if (!weapon.fixedWeapon) {
        if (const OBJECT_TYPE* shot = TypeOf(list, weapon.weaponType))
            power += shot->attackPower.base + Bonus(shot->attackPower, object.player);
    }
    return power;
}

int GetMaxWeaponRadius(const OBJECT_TYPE_LIST& list, const EFFECT_RECORD& record, const kl::ObjectRef& object) {
    return LargestRadius(list, record.firstWeapons, object);
}

int GetMaxSecondWeaponRadius(const OBJECT_TYPE_LIST& list, const EFFECT_RECORD& record, const kl::ObjectRef& object) {
    return LargestRadius(list, record.secondWeapons, object);
}

bool IsPassiveObjectType(const OBJECT_TYPE& type, bool editor) {
    if (editor) return false;
    if (type.kind == 0) return true;
    return !type.active && !type.hasSpawnAnimation && !(type.sideRoles & 1);
}

int GetAiPriority(const OBJECT_TYPE& type) {
    // An active type left at priority 0 is raised to 2; an inactive one stays at 0.
    if (type.aiPriority == 0 && type.active) return 2;
    return type.aiPriority;
}

bool IsPlayerSpecialBuilding(const OBJECT_TYPE& type, int player) {
    return type.kind == kKindBuilding && (type.flags3 >> 13 & 1u) && type.optC13 == 1 &&
           kl::GetSimulationHooks().playerHasSpecialBuildings(player);
}

uint32_t GetTypeLinkMask(const OBJECT_TYPE& type) {
    uint32_t mask = 0;
    if (HasEntries(type, 9)) mask |= kLinkWood;
    if (HasEntries(type, 10)) mask |= kLinkStone;
    if (HasEntries(type, 11)) mask |= kLinkMineral1;
    if (HasEntries(type, 12)) mask |= kLinkMineral2;
    if (HasEntries(type, 0)) mask |= kLinkAttackGround | kLinkAttackAir;
    if (HasEntries(type, 3)) mask |= kLinkRepair;
    if (type.actionSlots[kSlotLanding] >= 0) mask |= kLinkLanding;
    if (type.actionSlots[kSlotMove] >= 0) mask |= kLinkMove;
    return mask;
}

uint8_t GetFacingIndex(const OBJECT_TYPE& type, int32_t reference_x, int32_t reference_y, int32_t x, int32_t y) {
    // Without flight pictures there is only frame 0.
    if (type.flightCount == 0) return 0;
    float dx = static_cast<float>(static_cast<int64_t>(x) - reference_x);
    float dy = static_cast<float>(static_cast<int64_t>(y) - reference_y);
    // A zero difference is nudged so that the division is defined; a target straight above or
    // below thereby counts as lying to the right.
    if (dx == 0.0f) dx = 0.001f;
    if (dy == 0.0f) dy = 0.001f;
    const float a = kl::SimAtan(dy / dx);
    // This comes down to the sign of dx: with a >= 0, dx and dy share a sign, and otherwise dx is
    // asked directly. Targets to the right take the mirror bit, and on both sides o runs from
    // about 0 toward smaller y to about 3.14 toward larger y.
    const float v = a >= 0.0f ? dy : dx;
    float o;
    uint8_t mirror = 0;
    if (v >= 0.0f) {
        o = a + 1.57f;
        mirror = 0x80;
    } else {
        o = 1.57f - a;
    }
    // With 9 pictures and a target directly to the right, o is about 1.57, the index 4 and the
    // result 0x84; directly to the left the result is 4.
    const float t = static_cast<float>(type.flightCount - 1) * o / 3.14f;
    const int index = kl::SimRoundHalfUp(t);
    const uint8_t result = static_cast<uint8_t>((index & 0xFF) | mirror);
    // Frame 0 has no mirrored form in the answer, so both sides meet in plain 0.
    return result == 0x80 ? 0 : result;
}

// Built on the first call and shared from then on. The reference is writable, so the hooks are
// installed through it as well as read.
BUILD_SITE_HOOKS& GetBuildSiteHooks() {
    static BUILD_SITE_HOOKS hooks;
    return hooks;
}

void ResetBuildSiteHooks() { GetBuildSiteHooks() = BUILD_SITE_HOOKS{}; }

bool FindBuildPosition(int map, int type, int player, const int32_t (*candidates)[2], int candidate_count,
                       const kl::ObjectRef* buildings, int building_count, int32_t& row, int32_t& column,
                       BUILD_PLAN* fallback) {
    BUILD_SITE_HOOKS& hooks = GetBuildSiteHooks();
    const OBJECT_TYPE* t = hooks.typeOf(type);
    for (int i = 0; candidates && i < candidate_count; ++i) {
        row = candidates[i][0];
        column = candidates[i][1];
        if (t == nullptr || hooks.testPlacement(map, type, player, row, column) == 12) continue;
        const int spacing = t->aiSubclass;
        const bool no_neighbour = t->linkC8Type == -1;
        BUILD_PLAN* plan = no_neighbour ? nullptr : fallback;
        bool near = no_neighbour;
        for (int b = 0; buildings && b < building_count; ++b) {
            const kl::ObjectRef& building = buildings[b];
            const OBJECT_TYPE* bt = hooks.typeOf(building.type);
            const int32_t d = hooks.distanceTo(type, row, column, building);
            // Spacing counts both ways: a new type with 3 is too close at distance 4 to a building
            // whose own spacing is 5. Two types of aiClass 2 stay at least 16 apart whatever their
            // spacing.
            const bool crowded = d < spacing || (bt && d < bt->aiSubclass) ||
                                 (bt && t->aiClass == 2 && bt->aiClass == 2 && d < 16);
            if (crowded) {
                near = false;
                break;
            }
            // Finding the neighbour does not end the loop, since a later building may still be too
            // close.
            if (!no_neighbour && building.type == t->linkC8Type && d <= t->optC9) near = true;
        }
        if (!near && plan == nullptr) continue;
        // A spacing of 0 still asks for a ring of 2, but under the hook's looser rule.
        const bool strict = spacing != 0;
        if (!hooks.ringClear(map, type, row, column, strict ? spacing : 2, strict)) continue;
        if (near) {
            if (fallback) hooks.setFallback(*fallback, -1, -1, -1);
            return true;
        }
        // The plan cannot be null here, because a candidate that is not near was skipped above
        // when there was none. A later candidate overwrites an earlier one.
        hooks.setFallback(*plan, type, row, column);
    }
    return false;
}

void RefreshTypeCommandCache(OBJECT_TYPE_LIST& list, int player) {
    if (!ValidPlayer(player)) return;
    kl::SimulationHooks& hooks = kl::GetSimulationHooks();
    for (int i = 0; i < list.typeCount; ++i) {
        OBJECT_TYPE& t = list.types[static_cast<size_t>(i)];
        if (t.maskCost[player] != -1) continue;
        // The -2 stands until something writes -1 again, so an inactive type or one without the
        // command is examined just once. With the command but no research the value returns to -1,
        // and the next call asks again.
        t.maskCost[player] = -2;
        if (!t.active) continue;
        for (const TYPE_COMMAND& c : t.commands) {
            if (c.commandCode != kCommandCamouflage) continue;
            t.maskCost[player] = -1;
            if (hooks.isAbilityResearched(player, i, kCommandCamouflage))
                t.maskCost[player] = static_cast<int16_t>(std::min<int>(c.param[5], INT16_MAX));
            break;
        }
    }
}

void WriteObjectTypeStates(kl::ByteWriter& out, const OBJECT_TYPE_LIST& list) {
    STATE_WRITER io{out};
    for (int i = 0; i < list.typeCount; ++i) {
        const OBJECT_TYPE& t = list.types[static_cast<size_t>(i)];
        // No type count is written, so the reader needs a list of the same length and order. The
        // second byte tells whether timing follows each player's values.
        out.U8(t.active);
        out.U8(t.moveTiming ? 1 : 0);
        for (int p = 0; p < kPlayerCopies; ++p) {
            TransferPlayer(io, t, p);
            if (t.moveTiming) TransferTiming(io, *t.moveTiming, p);
        }
    }
}

bool ReadObjectTypeStates(kl::ByteReader& in, OBJECT_TYPE_LIST& list) {
    STATE_READER io{in};
    for (int i = 0; i < list.typeCount; ++i) {
        OBJECT_TYPE& t = list.types[static_cast<size_t>(i)];
        const uint8_t active = in.U8();
        const uint8_t has_block = in.U8();
        if (!in.ok() || has_block > 1) return false;
        // The whole record must be there before the type changes.
        if (!in.Require(kPlayerCopies * (kPlayerStateSize + (has_block ? kTimingStateSize : 0)))) return false;
        t.active = active;
        t.moveTiming.reset();
        if (has_block) t.moveTiming = std::make_unique<MOVE_TIMING>();
        for (int p = 0; p < kPlayerCopies; ++p) {
            TransferPlayer(io, t, p);
            // The mask is a pointer and is not saved, so it is looked up from the radius just
            // read.
            t.sightMasks[p] = SightMaskFor(t, t.radius.player[p]);
            if (!t.moveTiming) continue;
            TransferTiming(io, *t.moveTiming, p);
            // Steps divide a cell; a state that says 0 takes one.
            for (uint8_t& s : t.moveTiming->steps[p]) s = std::max<uint8_t>(s, 1);
        }
    }
    return in.ok();
}

namespace kl {

// One object is shared by all callers: what one changes, the next sees until
// ResetScratchObjectType runs. The reference stays valid across resets.
OBJECT_TYPE& ScratchObjectType() {
    static OBJECT_TYPE scratch;
    return scratch;
}

void ResetScratchObjectType() { InitObjectType(ScratchObjectType()); }

}  // namespace kl
