/*
 * Plays the objects' animation scripts, which are runs of 16-bit words in one pool shared by the
 * types, and carries out what their frames order: sprites, sounds, waits, strikes, launches and
 * rings. StepAnimation is the entry point: it starts a run through StartAnimationRun when none is
 * left, lets ExecuteAnimationFrame play a frame, and acts on the run's end mode once that reports
 * the end. Strikes and rings reach the map through CellScanState, a global that must be filled
 * before a scan and that the cell handlers read and count down. Slow changes of transparency and
 * hit points, and the life of fires on cells and buildings, are stepped here too.
 */
#include "sim/animation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/error_log.h"
#include "data/game_config.h"
#include "data/object_type.h"
#include "engine/base/random.h"
#include "map/map_grid.h"
#include "sim/carrying.h"
#include "sim/footprint_scans.h"
#include "sim/game_step.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"
#include "sim/object_init.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/object_sight.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/sim_random.h"
#include "sim/turning.h"
#include "sim/type_flags.h"

// How the last StepAnimation call came out: 0 when the animation stopped, the running value, or
// the end mode of a run that has just finished.
int32_t ANIMATION_STATE = 0;
// One global for strikes, rings and fires alike, so a scan must be finished before the next one
// fills it.
CELL_SCAN_STATE CellScanState;
// Indexed by the kind word of a strike or ring; a kind outside the table or with an empty entry
// has no effect.
CellScanHandler CellScanHandlers[kCellScanHandlerCount];

namespace {

constexpr uint16_t kNoAnimation = 0xFFFF;

// Stands in for a script maximum of 0, which means no limit; kRingAll does the same for rings.
constexpr int32_t kStrikeAll = 1000000;
constexpr int32_t kRingAll = 100000;
// Put into the shared power once a ring has used up its maximum.
constexpr int32_t kRingSpent = -10000000;
constexpr int kRingKindResurrection = 5;
// Height, two offsets, type, flags, animation, facing, effect value and automatic range, in this
// order.
constexpr int kLaunchWords = 9;
// Kind, power and maximum.
constexpr int kStrikeWords = 3;
// Power, power change per ring, kind, maximum and radius.
constexpr int kRingWords = 5;
// Turning steps one run start may take before it gives up: a full circle and a little more.
constexpr int kMaxTurnPasses = 12;

ANIMATION_SERVICES animation_services;

// The trace counter of an event of the object, when the trace looks at it.
int32_t* Counted(const GAME_OBJECT& object, int32_t ANIMATION_TRACE::*field) {
    ANIMATION_TRACE& trace = GetAnimationTrace();
    // Objects the trace does not watch count into this throwaway, so callers can increment without
    // testing.
    static int32_t ignored = 0;
    return trace.object == nullptr || trace.object == &object ? &(trace.*field) : &ignored;
}

const ACTION_LIST* SequenceOf(const GAME_OBJECT& object) {
    return static_cast<const ACTION_LIST*>(object.animSequence);
}
const ACTION_ANIMATION* VariantOf(const GAME_OBJECT& object) {
    return static_cast<const ACTION_ANIMATION*>(object.animFrame);
}

// All scripts lie in this one pool, which is why an object's scriptPosition is an index into it
// and not a pointer.
const std::vector<int16_t>* ScriptWords() {
    const OBJECT_TYPE_LIST* types = GetObjectCreationHooks().types;
    return types != nullptr ? &types->picturePool : nullptr;
}

// The answer also decides which field of a map cell holds the unit: PutOnCells writes air_object
// for a flyer and amount for the others.
bool IsFlyer(const OBJECT_TYPE* type) { return type != nullptr && (type->moveClass == 8 || type->moveClass == 10); }
bool IsTargetable(const OBJECT_TYPE* type) { return type != nullptr && GetTypeInitTraits(*type).targetable; }
int KindOf(const GAME_OBJECT& object) { return object.type != nullptr ? object.type->kind : -1; }

// The plain move slot and the four resource-carrying ones count as moves. For these,
// ExecuteAnimationFrame counts the frames of a step and switches cells.
bool IsMoveAnimation(const GAME_OBJECT& object) {
    const OBJECT_TYPE* type = object.type;
    if (type == nullptr || object.animation == kNoAnimation) return false;
    if (type->actionSlots[kSlotMove] == object.animation) return true;
    for (int k = 0; k < 4; ++k)
        if (type->actionSlots[kSlotResourceMove + k] == object.animation) return true;
    return false;
}

// The double modulo brings negative directions into 0 to 7, so -1 becomes 7. Mirroring flips left
// and right: a stored 2 becomes 6, while 0 and 4 stay.
int Facing8(const GAME_OBJECT& object) {
    const int stored = ((object.direction % 8) + 8) % 8;
    return object.mirrored ? (8 - stored) % 8 : stored;
}

// One frame of a script, read whole before anything acts on it; `ok` false when its counts
// run past the words of the store.
struct FRAME {
    bool ok = true;
    uint16_t flags = 0;
    uint16_t sprite = kNoSprite;
    uint16_t sound = 0;
    uint16_t low = 0, high = 0;
    int32_t strikes = -1, strikeCount = 0;  // word positions of the first entry
    int32_t launches = -1, launchCount = 0;
    int32_t ring = -1;
    // Position just past the frame's last word, where the next frame begins.
    int32_t end = 0;
};

// Words come back unsigned; callers cast to int16_t where a field has a sign. No bounds are
// checked here, since ReadFrame has already made sure the positions exist.
uint16_t Word(const std::vector<int16_t>& words, int32_t at) {
    return static_cast<uint16_t>(words[static_cast<size_t>(at)]);
}

// The parts follow the flag word in fixed order, each present only when its flag is set. A frame
// at 100 with just a sprite and a wait has its flags at 100, the sprite at 101, the bounds at 102
// and 103, and ends at 104. Changing the order of these tests would misread all scripts.
FRAME ReadFrame(const std::vector<int16_t>* words, int32_t at) {
    FRAME f;
    const int32_t size = words != nullptr ? static_cast<int32_t>(words->size()) : 0;
    int32_t p = at;
    // Claims the next words and returns the position of the first, or -1. One failure makes all
    // later claims fail as well. Comparing p with size - count avoids adding a large count to p.
    auto take = [&](int32_t count) {
        if (!f.ok || p < 0 || count < 0 || p > size - count) {
            f.ok = false;
            return -1;
        }
        const int32_t first = p;
        p += count;
        return first;
    };
    int32_t w = take(1);
    if (w < 0) return f;
    f.flags = Word(*words, w);
    if (f.flags & kFrameSprite) {
        if ((w = take(1)) >= 0) f.sprite = Word(*words, w);
    }
    if (f.flags & kFrameSound) {
        if ((w = take(1)) >= 0) f.sound = Word(*words, w);
    }
    if (f.flags & kFrameWait) {
        if ((w = take(2)) >= 0) {
            f.low = Word(*words, w);
            f.high = Word(*words, w + 1);
        }
    }
    if (f.flags & kFrameStrike) {
        if ((w = take(1)) >= 0) {
            f.strikeCount = Word(*words, w);
            // A count is at most 65535, so even at nine words an entry the product fits easily in
            // 32 bits; a count that runs past the pool clears ok.
            f.strikes = take(f.strikeCount * kStrikeWords);
        }
    }
    if (f.flags & kFrameLaunch) {
        if ((w = take(1)) >= 0) {
            f.launchCount = Word(*words, w);
            f.launches = take(f.launchCount * kLaunchWords);
        }
    }
    if (f.flags & kFrameRing) f.ring = take(kRingWords);
    f.end = p;
    return f;
}

// Ground (1) or air (2) for an object without a weapon: a projectile its type's mode, any other
// object the air when it flies itself.
int32_t PlainSlotMode(const GAME_OBJECT& object) {
    if (KindOf(object) == kObjectProjectile) return animation_services.projectileSlotMode(*object.type);
    return IsFlyer(object.type) ? 2 : 1;
}

// Each entry fills both scan states and then runs the border scan for the object's facing. An
// entry's own power wins over the weapon's, which is used when the entry says 0.
void RunStrikes(GAME_OBJECT& object, const std::vector<int16_t>& words, const FRAME& f) {
    ANIMATION_SERVICES& s = animation_services;
    const bool armed = s.hasWeapon(object);
    int32_t power = 0;
    if (armed && s.weaponPowerFlag(object)) power = s.weaponPower(object);
    int32_t mode = PlainSlotMode(object);
    if (armed) {
        const GAME_OBJECT* target = object.command.target;
        // An armed object strikes the air only when its order names no type and its target flies;
        // otherwise it strikes the ground.
        mode = object.command.type_index == kNoTypeIndex && target != nullptr && IsFlyer(target->type) ? 2 : 1;
    }
    FOOTPRINT_SCAN_STATE& scan = FootprintScanState;
    for (int32_t i = 0; i < f.strikeCount; ++i) {
        const int32_t at = f.strikes + i * kStrikeWords;
        const int32_t kind = Word(words, at);
        const int32_t entry_power = static_cast<int16_t>(Word(words, at + 1));
        const int32_t maximum = Word(words, at + 2);
        CellScanState.kind = kind;
        CellScanState.power = entry_power != 0 ? entry_power : power;
        CellScanState.remaining = maximum != 0 ? maximum : kStrikeAll;
        CellScanState.slotMode = mode;
        scan.kind = kind;
        scan.slotMode = mode;
        scan.remaining = CellScanState.remaining;
        // The border scan calls one pass at a time; the cell effect counts down our state.
        scan.handler = [](int32_t x, int32_t y, GAME_OBJECT& o, int32_t pass) {
            // The handler captures nothing, so it takes the kind from the global rather than from
            // the loop.
            const int32_t k = CellScanState.kind;
            if (k >= 0 && k < kCellScanHandlerCount && CellScanHandlers[k]) CellScanHandlers[k](x, y, o, pass);
            FootprintScanState.remaining = CellScanState.remaining;
        };
        FootprintBorderScans[Facing8(object)](object);
        // Cleared after the scan so that a later one cannot run into this strike's handler.
        scan.handler = nullptr;
        ++*Counted(object, &ANIMATION_TRACE::strikes);
    }
}

// A player counts as allied with himself; numbers outside the player records are allied with
// nobody.
bool IsAllied(int a, int b) {
    if (a < 0 || a >= kPlayerRecordCount || b < 0 || b >= kPlayerRecordCount) return false;
    return a == b || PLAYERS[a].allied[static_cast<size_t>(b)] != 0;
}

// Distance to the nearest footprint cell, the larger of the two axes, and 0 inside. For a 3 by 2
// footprint at (10, 10), the cell (15, 9) is 3 away on x and 1 on y, which gives 3.
int32_t DistanceToFootprint(int32_t x, int32_t y, const GAME_OBJECT& other) {
    const int32_t x1 = other.cellX, y1 = other.cellY;
    const int32_t x2 = x1 + other.type->footprintWidth - 1, y2 = y1 + other.type->footprintHeight - 1;
    const int32_t dx = x < x1 ? x1 - x : x > x2 ? x - x2 : 0;
    const int32_t dy = y < y1 ? y1 - y : y > y2 ? y - y2 : 0;
    return std::max(dx, dy);
}

// The candidates of one automatic range, shared by consecutive launch entries.
struct AUTO_TARGETS {
    // -1 means nothing collected yet; a script's range is an unsigned word and cannot match it.
    int32_t range = -1;
    int32_t count = 0;
    GAME_OBJECT* candidates[kMaxAutoTargets] = {};
    bool used[kMaxAutoTargets] = {};
};

// Candidates are taken in pool order up to the limit, so in a crowd the lowest slots win rather
// than the nearest objects. Dying, hidden and carried objects are left out, as are the launcher
// and everything allied with it.
void CollectAutoTargets(const GAME_OBJECT& launcher, int32_t range, AUTO_TARGETS& list) {
    list = AUTO_TARGETS{};
    list.range = range;
    OBJECT_POOL* pool = GetPool(0);
    if (pool == nullptr) return;
    const int32_t end = std::min(pool->count, pool->capacity);
    for (int32_t slot = 0; slot < end && list.count < kMaxAutoTargets; ++slot) {
        GAME_OBJECT& o = (*pool)[slot];
        if (!o.inUse || o.dyingTicks || o.hidden || o.parent != nullptr || &o == &launcher || o.type == nullptr)
            continue;
        if (o.type->kind != kObjectUnit && o.type->kind != kObjectBuilding) continue;
        if (!IsTargetable(o.type) || IsAllied(launcher.owner, o.owner)) continue;
        if (DistanceToFootprint(launcher.cellX, launcher.cellY, o) > range) continue;
        list.candidates[list.count++] = &o;
    }
}

// Takes the object away without a death; its slot is free afterwards, so callers must stop working
// with it.
void Deactivate(GAME_OBJECT& object) {
    object.hidden = 1;
    FreeObjectSlot(object);
}

// Picks a target for an automatic launch; false when the projectile is to go.
bool PickAutoTarget(AUTO_TARGETS& list, bool no_repeat, GAME_OBJECT& projectile) {
    // Fresh candidates come first. Once all have been used, they may be aimed at again unless
    // no_repeat is set.
    int32_t free_count = 0;
    for (int32_t i = 0; i < list.count; ++i) free_count += list.used[i] ? 0 : 1;
    bool among_all = false;
    if (free_count == 0) {
        // Nothing to aim at, or nothing fresh with no repeats: the projectile has no use.
        if (list.count == 0 || no_repeat) return false;
        among_all = true;
    }
    const int32_t n = among_all ? list.count : free_count;
    // The upper bound is passed first. The number counts eligible candidates only: with three of
    // which the second is used, n is 2, and a pick of 1 lands on the third.
    int32_t pick = SimRandom(n - 1, 0);
    for (int32_t i = 0; i < list.count; ++i) {
        if (!among_all && list.used[i]) continue;
        if (pick-- == 0) {
            list.used[i] = true;
            projectile.command.target = list.candidates[i];
            projectile.command.targetTick = list.candidates[i]->creationTick;
            return true;
        }
    }
    return false;
}

// Entries are independent: one whose type is unknown, whose load has no room or whose object
// cannot be created is skipped and the next is tried.
void RunLaunches(GAME_OBJECT& object, const std::vector<int16_t>& words, const FRAME& f) {
    object.stateWords79[0] = 3;  // the use phase the use action reads
    // Kept across the entries so that a volley of the same range spreads over its targets. Ranges
    // 5, 5, 7, 5 collect at the first, third and fourth entry, and the marks of used targets start
    // anew each time.
    AUTO_TARGETS autos;
    for (int32_t i = 0; i < f.launchCount; ++i) {
        const int32_t at = f.launches + i * kLaunchWords;
        const int32_t start_height = Word(words, at) & 0xFF;
        const int32_t dx = static_cast<int16_t>(Word(words, at + 1));
        const int32_t dy = static_cast<int16_t>(Word(words, at + 2));
        const int32_t type_index = Word(words, at + 3);
        const uint16_t flags = Word(words, at + 4);
        const uint16_t animation = Word(words, at + 5);
        const int32_t facing = Word(words, at + 6);
        const uint16_t value = Word(words, at + 7);
        const int32_t range = Word(words, at + 8);
        const bool link = (flags & kLaunchCarrierLink) != 0;
        const OBJECT_TYPE_LIST* types = GetObjectCreationHooks().types;
        const OBJECT_TYPE* launched = types != nullptr && type_index < types->typeCount
                                          ? &types->types[static_cast<size_t>(type_index)]
                                          : nullptr;
        if (launched == nullptr) continue;
        GAME_OBJECT* target = object.command.target;
        // A projectile that puts something into its target first checks the room there. A load of
        // 0 in optA5 counts as 2 for a targetable type. With a capacity of 8, 7 already carried
        // and a need of 2, the entry is skipped.
        if (KindOf(object) == kObjectProjectile && target != nullptr && link && target->type != nullptr) {
            int32_t need = launched->optA5.At(object.owner);
            if (need == 0) need = IsTargetable(launched) ? 2 : 0;
            if (CarrierCapacity(*target->type, target->owner) < need + target->carriedLoad) continue;
        }
        if (!CreateObject(object.cellX, object.cellY, type_index, object.owner, object.layer, link ? &object : nullptr))
            continue;
        GAME_OBJECT* made = LastCreatedObject();
        if (made == nullptr) continue;
        ++*Counted(object, &ANIMATION_TRACE::launches);
        const int kind = made->type != nullptr ? made->type->kind : -1;
        // Launched units and the like take over the launcher's computer-player assignment and
        // facing and join the owner's list; the flight set-up below is for projectiles and
        // effects.
        if (kind != kObjectProjectile && kind != kObjectEffect) {
            made->aiBase = object.aiBase;
            made->aiGroup = object.aiGroup;
            made->aiCommand = object.aiCommand;
            made->mirrored = object.mirrored;
            made->nextMirrored = object.nextMirrored;
            made->direction = object.direction;
            if (made->parent != nullptr) {
                // A unit created inside a carrier stands on the carrier's cell and shares its
                // root.
                made->root = made->parent->root;
                made->cellX = made->parent->cellX;
                made->cellY = made->parent->cellY;
            }
            animation_services.enterOwnerList(*made);
            continue;
        }
        made->command.x = object.command.x;
        made->command.y = object.command.y;
        made->command.target = object.command.target;
        made->command.targetTick = object.command.targetTick;
        made->direction = object.direction;
        made->mirrored = object.mirrored;
        // The script gives offsets for the unmirrored picture, so the sideways one changes sign
        // when the launcher is mirrored.
        made->flightX = object.mirrored ? -dx : dx;
        made->flightY = dy;
        // The launcher is remembered by pointer and creation tick together.
        made->root = &object;
        made->rootTick = object.creationTick;
        made->height = static_cast<uint16_t>(start_height);
        made->hitPoints = 0;
        if (value != 0) {
            made->effectValue = value;
        } else {
            // Without a value in the script, the effect comes from the launcher's attack power and
            // strength plus those of its carrier. A launcher with 20 and 5 inside a carrier with
            // 10 and 0 gives 35. The clamp keeps the sum from wrapping in the 16-bit field.
            int32_t v = object.type != nullptr ? object.type->attackPower.At(object.owner) + object.strength : 0;
            if (const GAME_OBJECT* carrier = object.parent; carrier != nullptr && carrier->type != nullptr)
                v += carrier->type->attackPower.At(carrier->owner) + carrier->strength;
            made->effectValue = static_cast<uint16_t>(std::clamp(v, 0, 0xFFFF));
        }
        if (target != nullptr && KindOf(object) != kObjectProjectile)
            animation_services.noteIncomingSpell(object, *made);
        if (range != 0) {
            const bool no_repeat = (flags & kLaunchNoRepeat) != 0;
            // An automatic launch drops the copied order: x is -1 and y packs the range with the
            // no-repeat bit, so range 6 without repeats is stored as 0x8006. The target is then
            // picked below.
            made->command.x = -1;
            made->command.y = range | (no_repeat ? 0x8000 : 0);
            made->command.target = nullptr;
            if (autos.range != range) CollectAutoTargets(object, range, autos);
            if (!PickAutoTarget(autos, no_repeat, *made)) {
                // With nothing to aim at the projectile is given up before it gets an animation.
                Deactivate(*made);
                continue;
            }
        }
        made->animation = animation;
        // The entry's facing replaces the one copied from the launcher, and mirroring is cleared
        // because flightX already accounts for it.
        made->direction = facing;
        made->mirrored = made->nextMirrored = 0;
        SetAnimation(*made);
    }
}

// Dead, hidden objects near the object whose type can rise again get their cell back for the
// strike; the marks left afterwards are taken away.
std::vector<GAME_OBJECT*> MarkCorpses(GAME_OBJECT& object, int32_t radius) {
    std::vector<GAME_OBJECT*> marked;
    OBJECT_POOL* pool = GetPool(0);
    MapGrid* map = MapOfLayer(object.layer);
    if (pool == nullptr || map == nullptr) return marked;
    // The ring's loop stops short of its radius, so corpses are sought within radius - 1 as well.
    const int32_t reach = radius - 1;
    const int32_t end = std::min(pool->count, pool->capacity);
    for (int32_t slot = 0; slot < end; ++slot) {
        GAME_OBJECT& o = (*pool)[slot];
        if (!o.inUse || !o.hidden || o.dyingTicks == 0 || o.parent != nullptr || o.type == nullptr) continue;
        if (o.layer != object.layer || o.type->actionSlots[kSlotCorpseRaising] < 0) continue;
        if (std::abs(o.cellX - object.cellX) > reach || std::abs(o.cellY - object.cellY) > reach) continue;
        if (!map->InMap(o.cellX, o.cellY)) continue;
        MAP_CELL& cell = map->Cell(o.cellX, o.cellY);
        // A taken cell is left alone, so a corpse does not displace a living object. Of two
        // corpses on one cell, the one in the lower slot is marked.
        if (cell.flags & kCellOccupied) continue;
        cell.flags |= kCellOccupied;
        cell.amount = static_cast<uint16_t>(slot);
        marked.push_back(&o);
    }
    return marked;
}

void UnmarkCorpses(GAME_OBJECT& object, const std::vector<GAME_OBJECT*>& marked) {
    MapGrid* map = MapOfLayer(object.layer);
    OBJECT_POOL* pool = GetPool(0);
    if (map == nullptr || pool == nullptr) return;
    for (GAME_OBJECT* o : marked) {
        // A corpse that is no longer hidden has risen and keeps its cell. For the rest, the slot
        // number is compared, so a cell that has meanwhile gone to another object is not cleared.
        if (!o->hidden || !map->InMap(o->cellX, o->cellY)) continue;
        MAP_CELL& cell = map->Cell(o->cellX, o->cellY);
        if ((cell.flags & kCellOccupied) && cell.amount == pool->SlotOf(o)) {
            cell.flags &= static_cast<uint8_t>(~kCellOccupied);
            cell.amount = 0;
        }
    }
}

// Works outward, changing the power by step after each ring. Power 30, step -10 and radius 5
// strike distances 1, 2 and 3 with 30, 20 and 10; then the power is 0 and the fourth ring is not
// run. A starting power of 0 does not end the ring early.
void RunRing(GAME_OBJECT& object, const std::vector<int16_t>& words, const FRAME& f) {
    int32_t power = static_cast<int16_t>(Word(words, f.ring));
    const int32_t step = static_cast<int16_t>(Word(words, f.ring + 1));
    const int32_t kind = Word(words, f.ring + 2);
    const int32_t maximum = Word(words, f.ring + 3);
    const int32_t radius = Word(words, f.ring + 4);
    const int32_t start_power = power;
    CellScanState.kind = kind;
    CellScanState.power = power;
    CellScanState.remaining = maximum != 0 ? maximum : kRingAll;
    CellScanState.slotMode = PlainSlotMode(object);
    std::vector<GAME_OBJECT*> corpses;
    if (kind == kRingKindResurrection) corpses = MarkCorpses(object, radius);
    ++*Counted(object, &ANIMATION_TRACE::strikes);
    const MapGrid* map = MapOfLayer(object.layer);
    const int32_t cx = object.cellX, cy = object.cellY;
    bool spent = false;
    // A resurrection includes the object's own cell; other kinds begin one cell away.
    for (int32_t r = kind == kRingKindResurrection ? 0 : 1; r < radius && map != nullptr && !spent; ++r) {
        // The cells at Chebyshev distance r, clipped to the map.
        for (int32_t x = cx - r; x <= cx + r && !spent; ++x)
            for (int32_t y = cy - r; y <= cy + r; ++y) {
                if (std::max(std::abs(x - cx), std::abs(y - cy)) != r || !map->InMap(x, y)) continue;
                ApplyCellScanAt(x, y, object);
                // Tested after each cell, once its ground and air passes are through.
                if (CellScanState.remaining <= 0) {
                    CellScanState.power = kRingSpent;
                    spent = true;
                    break;
                }
            }
        if (spent) break;
        power += step;
        CellScanState.power = power;
        if (start_power != 0 && power <= 0) break;
    }
    // The borrowed cells must be given back however the loop ended, or dead objects would go on
    // occupying the map.
    if (!corpses.empty()) UnmarkCorpses(object, corpses);
}

// Sets or clears the footprint, leaving out cells beyond the map. Setting a ground unit also turns
// the reservation of its cells into occupation.
void PutOnCells(GAME_OBJECT& object, MapGrid& map, int32_t x, int32_t y, bool on, int32_t number) {
    const int32_t w = object.type->footprintWidth, h = object.type->footprintHeight;
    const bool flyer = IsFlyer(object.type);
    for (int32_t i = 0; i < w; ++i)
        for (int32_t j = 0; j < h; ++j) {
            if (!map.InMap(x + i, y + j)) continue;
            MAP_CELL& cell = map.Cell(x + i, y + j);
            if (flyer) {
                cell.air_object = on ? static_cast<uint16_t>(number) : 0;
            } else if (on) {
                cell.flags = static_cast<uint8_t>((cell.flags & ~kCellReserved) | kCellOccupied);
                cell.amount = static_cast<uint16_t>(number);
            } else {
                cell.flags &= static_cast<uint8_t>(~kCellOccupied);
                cell.amount = 0;
            }
        }
}

// The move step's switch: the unit leaves its cells for the reserved ones.
void SwitchCell(GAME_OBJECT& object) {
    // Without a reserved cell there is nowhere to go, and the unit stays put.
    if (object.reservedCellX == kNoCell || object.reservedCellY == kNoCell || object.type == nullptr) return;
    const bool targetable = IsTargetable(object.type);
    // Sight is taken away while cellX and cellY still name the old cell and given back after they
    // change, and only if there was any to take.
    const bool had_sight = targetable && RemoveObjectSight(object);
    const int32_t old_x = object.cellX, old_y = object.cellY;
    object.cellX = static_cast<int16_t>(object.reservedCellX);
    object.cellY = static_cast<int16_t>(object.reservedCellY);
    object.reservedCellX = object.reservedCellY = kNoCell;
    if (had_sight) AddObjectSight(object);
    OBJECT_POOL* pool = GetPool(0);
    const int32_t number = pool != nullptr ? pool->SlotOf(&object) : -1;
    if (MapGrid* map = MapOfLayer(object.layer); map != nullptr && number >= 0) {
        // The old footprint must be cleared first, since the two can overlap. A unit two cells
        // wide going from x 10 to 11 clears 10 and 11, then sets 11 and 12; the other way round,
        // 11 would end up empty.
        PutOnCells(object, *map, old_x, old_y, false, number);
        PutOnCells(object, *map, object.cellX, object.cellY, true, number);
    }
    ++*Counted(object, &ANIMATION_TRACE::cellSwitches);
}

void Redraw(GAME_OBJECT& object) { animation_services.redraw(object); }

// Works the index out from the stored pointer. A variant that does not lie in the current list,
// such as one left from an earlier animation, gives -1.
int32_t VariantIndex(const GAME_OBJECT& object) {
    const ACTION_LIST* list = SequenceOf(object);
    const ACTION_ANIMATION* variant = VariantOf(object);
    if (list == nullptr || variant == nullptr || list->animations.empty()) return -1;
    const ACTION_ANIMATION* first = list->animations.data();
    if (variant < first || variant >= first + list->animations.size()) return -1;
    return static_cast<int32_t>(variant - first);
}

// Variant and run fields of the current animation; false without one.
bool TakeVariant(GAME_OBJECT& object) {
    const ACTION_LIST* list = SequenceOf(object);
    if (list == nullptr || list->animations.empty()) {
        object.animSequence = nullptr;
        object.animFrame = nullptr;
        return false;
    }
    // Repeats of a looping run stay with the variant they began with. A new run chooses by game
    // tick, so no random number is drawn: tick 17 with three variants takes index 2.
    int32_t index = object.repeatsDone > 0 ? VariantIndex(object) : -1;
    if (index < 0) {
        const uint32_t tick = static_cast<uint32_t>(GAME_TICK);
        index = static_cast<int32_t>(tick % static_cast<uint32_t>(list->animations.size()));
    }
    const ACTION_ANIMATION& v = list->animations[static_cast<size_t>(index)];
    object.animFrame = &v;
    // A run has at least one frame.
    object.runFramesLeft = std::max<int32_t>(v.sequenceCount, 1);
    object.scriptPosition = v.sequences;
    object.endMode = v.animationKind;
    object.runLoop = v.kindValue;
    object.nextAnimation = v.next;
    // Zero tells ExecuteAnimationFrame that the next frame is new, so its sound and wait are due.
    object.frameWait = 0;
    return true;
}

// The null sequence is what marks an object as not animated; the last variant and sprite stay in
// place.
void Stop(GAME_OBJECT& object) {
    object.animSequence = nullptr;
    object.repeatsDone = 0;
    AnimationChainArmed(object) = 0;
}

}  // namespace

// These two give names to general state fields of the object; other uses of the same fields would
// interfere with the chain and the follow-up.
uint8_t& AnimationChainArmed(GAME_OBJECT& object) { return object.stateByte106; }
uint16_t& PendingFollowUp(GAME_OBJECT& object) { return object.stateWord51; }

ANIMATION_SERVICES& GetAnimationServices() { return animation_services; }
void ResetAnimationServices() { animation_services = ANIMATION_SERVICES{}; }

ANIMATION_TRACE& GetAnimationTrace() {
    static ANIMATION_TRACE trace;
    return trace;
}
// Clears the counters and chooses the object to watch; null counts the events of all objects.
void ResetAnimationTrace(const GAME_OBJECT* object) {
    GetAnimationTrace() = {};
    GetAnimationTrace().object = object;
}

// First settles which animation is to play, following next ids as long as a chain is armed, then
// plays one frame of it. The sequence is tested again after each call that may have removed it.
int StepAnimation(GAME_OBJECT& object) {
    int hops = 0;
    while (object.animSequence != nullptr) {
        if (object.runFramesLeft <= 0) StartAnimationRun(object);
        if (object.animSequence == nullptr) break;
        if (!AnimationChainArmed(object) || object.nextAnimation == kNoNext) break;
        if (object.nextAnimation == kSameActionNext) {
            // The next id for the same action lets the object's commands run first, as they may
            // give it another animation or stop it.
            RunCommands(object);
            if (object.animSequence == nullptr) {
                ANIMATION_STATE = 0;
                return kAnimationStopped;
            }
            if (object.runFramesLeft <= 0) StartAnimationRun(object);
            break;
        }
        // SetAnimation can lead straight to another next id, so the hops are counted; at the limit
        // the animation is stopped rather than the game hanging here.
        if (++hops > kMaxAnimationHops) {
            // A ring of next ids (A -> B -> A) would never play a frame.
            WriteErrorLog(String("An animation chain of next ids does not end: ") + object.name);
            Stop(object);
            break;
        }
        object.animation = object.nextAnimation;
        SetAnimation(object);
    }
    if (object.animSequence == nullptr) {
        ANIMATION_STATE = 0;
        return kAnimationStopped;
    }
    // Non-zero means the run goes on; below this point the run has just ended.
    if (ExecuteAnimationFrame(object) != 0) {
        ANIMATION_STATE = kAnimationStateRunning;
        return kAnimationRunning;
    }
    const uint8_t mode = object.endMode;
    ANIMATION_STATE = mode;
    switch (mode) {
    case 0:
        Stop(object);
        return kAnimationStopped;
    case 2:
        // Mode 2 uses runLoop as the id of the animation to go on with, not as a count.
        object.repeatsDone = 0;
        object.animation = object.runLoop;
        SetAnimation(object);
        ANIMATION_STATE = kAnimationStateRunning;
        return kAnimationRunning;
    case 3:
        // Mode 3 leaves the id in runLoop as the pending follow-up and disarms the chain; the
        // sequence itself is not cleared.
        PendingFollowUp(object) = object.runLoop;
        object.repeatsDone = 0;
        AnimationChainArmed(object) = 0;
        return kAnimationStopped;
    case 4:
        KillObject(object);
        object.repeatsDone = 0;
        return kAnimationRunning;
    default:
        // In the other modes runLoop counts the runs, and 0 repeats for good. With 3, the first
        // and second end return running and the third stops. The next call starts the repeat,
        // because runFramesLeft is 0.
        if (object.runLoop == 0) return kAnimationRunning;
        ++object.repeatsDone;
        if (object.repeatsDone < object.runLoop) return kAnimationRunning;
        Stop(object);
        return kAnimationStopped;
    }
}

// Prepares a run: applies a mirror change that is due, picks the variant and, for a run of mode 3,
// first brings the object to facing 1 if its type has a turning animation. The wanted animation
// waits in turnSavedAnimation meanwhile.
void StartAnimationRun(GAME_OBJECT& object) {
    // A weapon change waiting for this run plays its animation first.
    animation_services.weaponChange(object);
    bool first = true;
    for (int pass = 0; pass < kMaxTurnPasses; ++pass) {
        // The change of side takes effect when the countdown reaches 0, before the variant is
        // taken.
        if (object.turnState != 0 && --object.turnState == 0) object.nextMirrored ^= 1;
        object.mirrored = object.nextMirrored;
        if (!TakeVariant(object)) return;
        const OBJECT_TYPE* type = object.type;
        if (object.turnSavedAnimation == kNoAnimation && first && object.endMode == 3 && Facing8(object) != 1 &&
            type != nullptr && type->actionSlots[kSlotTurn] >= 0)
            object.turnSavedAnimation = object.animation;
        first = false;
        if (object.turnSavedAnimation == kNoAnimation) break;
        if (Facing8(object) != 1) {
            // When TurnStep has nothing to show, this pass sets the facing, the second restores
            // the saved animation, and the third takes its variant and leaves the loop.
            if (!TurnStep(object, Facing8(object), 1)) {
                // No turning step to show: the facing is taken at once.
                object.direction = 1;
                object.nextMirrored = object.mirrored = 0;
            }
            continue;
        }
        object.animation = object.turnSavedAnimation;
        object.turnSavedAnimation = kNoAnimation;
        SetAnimation(object);
    }
    if (object.animSequence == nullptr || object.animFrame == nullptr) return;
    const int kind = KindOf(object);
    // Things that stand still are put back on their cell; projectiles, effects and moving units
    // keep the position they have reached.
    if (kind != kObjectProjectile && kind != kObjectEffect && !IsMoveAnimation(object)) {
        object.pixelX = object.cellX;
        object.pixelY = object.cellY;
    }
    object.speedPattern = VariantOf(object)->ratePattern;
    // Lets the first frame play at once, whatever the speed pattern says.
    object.runNow = 1;
}

// Plays at most one frame and returns 0 when the run, or for a move the step, is over. The script
// position moves on only after a frame's wait has passed, so until then the same frame is read and
// drawn again.
int ExecuteAnimationFrame(GAME_OBJECT& object) {
    const ACTION_ANIMATION* variant = VariantOf(object);
    if (object.animSequence == nullptr || variant == nullptr) return 0;
    // With a separate graphics thread, transparency is not stepped from here.
    if (!GAME_CONFIG.separateGraphicsThread) StepTransparency(object, object.visibleToLocal != 0);
    // A position past the pattern (a hostile saved game) starts again at its end.
    object.speedPatternPosition =
        object.speedPatternPosition == 0 || object.speedPatternPosition > 99 ? 99 : object.speedPatternPosition - 1;
    // The pattern has 100 entries walked from 99 down to 0, and a zero entry holds the frame back.
    // A pattern with 50 non-zero entries thus plays a frame on half of the calls; without a
    // pattern, each call does.
    const bool slot_open = object.speedPattern == nullptr || object.speedPattern[object.speedPatternPosition] != 0;
    const bool advance =
        object.runNow || (slot_open && !(animation_services.isHeld(object) && IsTargetable(object.type)));
    if (!advance) {
        if (object.sprite != kNoSprite) Redraw(object);
        return 1;
    }
    object.runNow = 0;
    object.sound = 0;
    const std::vector<int16_t>* words = ScriptWords();
    const FRAME f = ReadFrame(words, object.scriptPosition);
    if (!f.ok) {
        // The script ends where its words do.
        object.frameWait = 0;
        object.runFramesLeft = 0;
        object.moveFramesLeft = 0;
        return 0;
    }
    if (f.flags & kFrameSprite) {
        object.sprite = f.sprite;
        Redraw(object);
        if (animation_services.anchorRefresh) animation_services.updateScreenAnchor(object);
    } else {
        object.sprite = kNoSprite;
    }
    // 0 is a frame just reached, above 1 a wait in progress, and 1 a wait that is over. A wait of
    // 3 returns on the call that draws it, counts to 2 and then 1 on the next two, and the call
    // after that carries out the strikes and launches.
    if (object.frameWait > 1) {
        --object.frameWait;
        return 1;
    }
    // Tested for 0 so that the sound starts once, not again when the wait is over.
    if ((f.flags & kFrameSound) && object.frameWait == 0) {
        object.sound = f.sound;
        if (f.sound != 0) animation_services.playSound(object, f.sound);
    }
    if ((f.flags & kFrameWait) && object.frameWait == 0) {
        // Bounds near 65535 are taken wide and the wait held to what the counter holds.
        const int32_t low = int32_t{f.low} + 1, high = int32_t{f.high} + 1;
        // Both bounds are one higher than the script's words: 4 and 6 give a wait from 5 to 7.
        // When low is not below high, low is taken without drawing a random number.
        const int32_t wait = low >= high ? low : SimRandom(high, low);
        object.frameWait = static_cast<uint16_t>(std::clamp<int32_t>(wait, 1, 0xFFFF));
        return 1;
    }
    if (f.flags & kFrameStrike) RunStrikes(object, *words, f);
    if (f.flags & kFrameLaunch) RunLaunches(object, *words, f);
    if (f.flags & kFrameRing) RunRing(object, *words, f);
    if (f.flags & kFrameRelease) object.passengerRelease = 1;
    // Restricted to runs of mode 3, and to objects that are being carried.
    if ((f.flags & kFrameLeaveCarrier) && object.endMode == 3 && object.parent != nullptr) LeaveCarrier(object, false);

    object.frameWait = 0;
    --object.runFramesLeft;
    object.scriptPosition = f.end;
    // A move ends by its own count of frames, not by the script's. A step of 8 frames over a
    // script of 4 plays the script twice; a step shorter than the script cuts it off.
    if (IsMoveAnimation(object)) {
        // A step of no frames still takes one.
        if (object.moveFramesLeft <= 0) object.moveFramesLeft = 1;
        --object.moveFramesLeft;
        ++object.moveFramesDone;
        // The unit changes cells partway through the step, when the frames left match this mark,
        // while the animation plays on.
        if (object.moveFramesLeft == object.moveSwitchFrame) SwitchCell(object);
        if (object.moveFramesLeft <= 0) return 0;
        if (object.runFramesLeft <= 0) {
            // The step outlasts the script: its frames play again.
            object.runFramesLeft = std::max<int32_t>(variant->sequenceCount, 1);
            object.scriptPosition = variant->sequences;
        }
        return 1;
    }
    return object.runFramesLeft > 0 ? 1 : 0;
}

void ApplyCellScanAt(int32_t x, int32_t y, GAME_OBJECT& object) {
    const int32_t kind = CellScanState.kind;
    if (kind < 0 || kind >= kCellScanHandlerCount || !CellScanHandlers[kind]) return;
    // Bit 1 is the ground and bit 2 the air, so a mode of 3 runs both passes, the ground first.
    if (CellScanState.slotMode & 1) CellScanHandlers[kind](x, y, object, kCellPassGround);
    if (CellScanState.slotMode & 2) CellScanHandlers[kind](x, y, object, kCellPassAir);
}

void StepTransparency(GAME_OBJECT& object, bool seen_by_revealed) {
    const OBJECT_TYPE* type = object.type;
    if (type == nullptr) return;
    const bool natural = animation_services.invisibleByNature(*type);
    // Types that have invisibility points but are not invisible by nature are not handled here.
    const bool no_capacity = type->maxInvisibility.At(object.owner) == 0;
    if (!natural && !no_capacity) return;
    // Six calls only count down and the seventh changes the level by one, so going from 0 to 5
    // takes five such rounds.
    if (object.transparencyCountdown != 0) {
        --object.transparencyCountdown;
        return;
    }
    object.transparencyCountdown = 6;
    // The level to move towards: 0 for a visible object, 2 for an invisible one that a player's
    // shared view sees, and 5 for one unseen.
    int goal = 0;
    if (object.invisibleMode) {
        bool seen = false;
        for (int p = 0; seen_by_revealed && p < kPlayerCount && !seen; ++p)
            seen = animation_services.seenBySharedView(p, object);
        if (seen)
            goal = 2;
        else if (natural || no_capacity)
            goal = 5;
    }
    if (object.transparency < goal)
        ++object.transparency;
    else if (object.transparency > goal)
        --object.transparency;
}

void StepHitPointDrift(GAME_OBJECT& object) {
    const OBJECT_TYPE* type = object.type;
    // Objects still under construction do not drift.
    if (type == nullptr || object.builtPoints != object.maxHitPoints) return;
    const int32_t period = HitPointDriftPeriod(*type);
    if (period > 0) {
        if (object.hitPoints >= object.maxHitPoints) return;
        // The counter starts at 0, so the first point comes at once. With a period of 3 it is then
        // set to 3 and falls to 2, 1 and 0, and the fourth call adds the next point.
        if (object.hitPointDrift == 0) {
            ++object.hitPoints;
            object.hitPointDrift = static_cast<uint16_t>(period);
        }
        --object.hitPointDrift;
    } else if (period < 0) {
        if (object.hitPoints == 0) return;
        if (object.hitPointDrift == 0) {
            --object.hitPoints;
            object.hitPointDrift = static_cast<uint16_t>(-period);
            if (object.hitPoints == 0) {
                // Leaves straight after the kill, without touching the counter again.
                animation_services.killGameObject(object);
                return;
            }
        }
        --object.hitPointDrift;
    }
}

// Burns either the object on the fire's cell or, on an empty cell, the amount stored in the cell.
// What is left of it decides whether the fire goes on and which stage of its animation is shown.
void TickCellFire(GAME_OBJECT& fire) {
    fire.effectValue = 1;
    MapGrid* map = MapOfLayer(fire.layer);
    if (map == nullptr || !map->InMap(fire.cellX, fire.cellY)) return;
    MAP_CELL& cell = map->Cell(fire.cellX, fire.cellY);
    const bool fire_tick = animation_services.fireTick();
    int32_t amount = 0;
    if (cell.flags & kCellOccupied) {
        OBJECT_POOL* pool = GetPool(0);
        GAME_OBJECT* burning = pool != nullptr && cell.amount < pool->capacity ? &(*pool)[cell.amount] : nullptr;
        if (fire_tick) {
            CellScanState = {0, 1, 1, 1};
            ApplyCellScanAt(fire.cellX, fire.cellY, fire);
        }
        // The fire goes out when its object has recovered to 80 percent of the fire's
        // maxHitPoints: with 100, it burns at 79 and is gone at 80.
        if (burning == nullptr || burning->hitPoints >= 0.8 * fire.maxHitPoints) {
            if (burning != nullptr) animation_services.clearBurning(*burning);
            Deactivate(fire);
            return;
        }
        amount = burning->hitPoints;
    } else {
        if (fire_tick) {
            fire.carriedAmount = 0;
            CellScanState = {9, 1, 1, 1};
            ApplyCellScanAt(fire.cellX, fire.cellY, fire);
        }
        // The top bit of the cell's amount is not part of the quantity, so it is masked off here
        // and cleared when the amount has burnt away.
        amount = cell.amount & 0x7FFF;
    }
    if (amount == 0) {
        if (!(cell.flags & kCellOccupied)) cell.amount &= 0x7FFF;
        Deactivate(fire);
        return;
    }
    // A stage size of 0 (or less) burns in one stage.
    int32_t stage = 0;
    // The more is left, the higher the stage: an amount of 60 with a stage size of 20 shows the
    // animation three after the first, and the number falls as the amount does.
    if (fire.flightDX > 0) {
        const double ratio = amount / fire.flightDX;
        stage = static_cast<int32_t>(ratio);
        if (ratio - stage > 0.5) ++stage;
    }
    const int32_t first =
        fire.type != nullptr && fire.type->destructionFireAction >= 0 ? fire.type->destructionFireAction : 0;
    // The upper bound stays one below 0xFFFF, which is the id for no animation.
    const uint16_t id = static_cast<uint16_t>(std::clamp(first + stage, 0, 0xFFFE));
    // Setting the same animation each tick would keep starting it over.
    if (id != fire.animation) {
        fire.animation = id;
        SetAnimation(fire);
    }
}

// Does no damage; the fire lasts while a building stands on its cell and the building's first fire
// counter is above its second. Anything else there, or nothing, removes it.
void TickBuildingFire(GAME_OBJECT& fire) {
    fire.effectValue = 1;
    MapGrid* map = MapOfLayer(fire.layer);
    OBJECT_POOL* pool = GetPool(0);
    const GAME_OBJECT* building = nullptr;
    if (map != nullptr && pool != nullptr && map->InMap(fire.cellX, fire.cellY)) {
        const MAP_CELL& cell = map->Cell(fire.cellX, fire.cellY);
        if ((cell.flags & kCellOccupied) && cell.amount < pool->capacity) building = &(*pool)[cell.amount];
    }
    if (building == nullptr || building->type == nullptr || building->type->kind != kObjectBuilding ||
        building->fireCounters[0] <= building->fireCounters[1])
        Deactivate(fire);
}

std::string FormatAnimationTrace(const GAME_OBJECT& object) {
    const ANIMATION_TRACE& t = GetAnimationTrace();
    const ACTION_ANIMATION* variant = VariantOf(object);
    // Frames already played in this run: a variant of 8 frames with 5 left gives 3, and -1 means
    // there is no variant.
    const int32_t frame = variant != nullptr ? std::max<int32_t>(variant->sequenceCount, 1) - object.runFramesLeft : -1;
    char line[160];
    std::snprintf(line, sizeof line, "anim %u variant %d frame %d wait %u sprite %u strikes %d launches %d switches %d",
                  unsigned{object.animation}, VariantIndex(object), frame, unsigned{object.frameWait},
                  unsigned{object.sprite}, t.strikes, t.launches, t.cellSwitches);
    return line;
}
