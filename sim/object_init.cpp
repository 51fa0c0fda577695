/*
 * Turns a pool slot into a live object of a given type, and works out where objects stand on the
 * map picture. InstallObjectInit gives the pool a callback that collects the creation globals and
 * hands them to InitObjectFromType, which clears leftovers, settles points, height and route, and
 * ends by placing the object with its first command. Type values beyond the record come from one
 * replaceable traits reader shared by these steps. ComputeScreenPosition also leaves its height in
 * SHARED_SCREEN_HEIGHT, which InitObjectHeight and UpdateScreenAnchor read, so an added call to it
 * can change their results.
 */
#include "sim/object_init.h"

#include <cmath>
#include <new>

#include "data/game_config.h"
#include "data/object_type.h"
#include "engine/sprite/sprite_manager.h"
#include "map/unit_route.h"
#include "sim/game_step.h"
#include "sim/object_commands.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"
#include "sim/sim_random.h"
#include "sim/type_flags.h"

int32_t SHARED_SCREEN_HEIGHT = 0;
const OBJECT_TYPE* REINIT_PREVIOUS_TYPE = nullptr;

namespace {

// The owner's own entry of playerLinks: a mark that the owner sees the object, never a list.
char owner_sees_mark;

// A negative action slot means the type has no such action, so the trait keeps kNoAnimation.
// Heights, idle ranges and starting magic are not read here and stay at the struct's zeros.
TYPE_INIT_TRAITS DefaultTraits(const OBJECT_TYPE& type) {
    TYPE_INIT_TRAITS traits;
    const int16_t move = type.actionSlots[kSlotMove];
    const int16_t creation = type.actionSlots[kSlotCreation];
    if (move >= 0) traits.moveAnimation = static_cast<uint16_t>(move);
    if (creation >= 0) traits.initialAnimation = static_cast<uint16_t>(creation);
    traits.targetable = type.kind == kObjectUnit || type.kind == kObjectBuilding;
    traits.keepsHeight = IsOffMapType(type);
    return traits;
}

// A static inside the function is built on first use, so a reader can be installed from another
// file's static initialisation without depending on its order.
TypeInitTraitsFn& TraitsReader() {
    static TypeInitTraitsFn reader;
    return reader;
}

bool HasMoveAnimation(const TYPE_INIT_TRAITS& traits) { return traits.moveAnimation != TYPE_INIT_TRAITS::kNoAnimation; }

// trunc(new_max * (value * 100 / old_max) / 100), in single precision with each step rounded.
uint16_t CarryOver(uint32_t value, uint32_t old_max, uint32_t new_max) {
    // Without an old maximum there is no ratio to keep, and the division below would be by zero.
    if (old_max == 0) return 0;
    // For 50 of 200 and a new maximum of 300, percent is 25, scaled is 7500 and the result is 75.
    const float percent = static_cast<float>(value) * 100.0f / static_cast<float>(old_max);
    const float scaled = static_cast<float>(new_max) * percent;
    const float result = scaled / 100.0f;
    if (!(result > 0.0f)) return 0;
    // Converting a float beyond the range of uint16_t is undefined in C++, so large results are
    // capped before the cast.
    if (result >= 65535.0f) return 65535;
    return static_cast<uint16_t>(result);
}

// The words of other steps that a fresh object must not inherit from the slot's previous
// occupant: back to the record's own starting values.
void ClearOtherSteps(GAME_OBJECT& o) {
    // Built once from the record's default member values, so changing a default in GAME_OBJECT
    // also changes what a recycled slot starts with. A new field is not covered until it gets its
    // own line here.
    static const GAME_OBJECT blank;
    o.populationGrown = blank.populationGrown;
    o.growthCountdown = blank.growthCountdown;
    o.populationShare = blank.populationShare;
    o.stateByte15 = blank.stateByte15;
    o.groups = blank.groups;
    o.rallyX = blank.rallyX;
    o.rallyY = blank.rallyY;
    o.patrolAX = blank.patrolAX;
    o.patrolAY = blank.patrolAY;
    o.patrolBX = blank.patrolBX;
    o.patrolBY = blank.patrolBY;
    o.runNow = blank.runNow;
    o.moveSwitchFrame = blank.moveSwitchFrame;
    o.scriptPosition = blank.scriptPosition;
    o.frameWait = blank.frameWait;
    o.stateWord51 = blank.stateWord51;
    // A new occupant of a slot waits on nothing the old one waited on.
    o.lastWait = blank.lastWait;
    o.blockingObject = blank.blockingObject;
    o.landingState = blank.landingState;
    o.verticalOffset = blank.verticalOffset;
    o.placementByte = blank.placementByte;
    o.commandValue = blank.commandValue;
    o.actionCount = blank.actionCount;
    o.actionStep = blank.actionStep;
    o.turnIdleState = blank.turnIdleState;
    o.effectValue = blank.effectValue;
    o.stateByte106 = blank.stateByte106;
    o.queueChanged = blank.queueChanged;
    o.resourceWait = blank.resourceWait;
    o.useWindUp = blank.useWindUp;
    o.hitState131 = blank.hitState131;
    o.sightingCountdown = blank.sightingCountdown;
    o.stateValue133 = blank.stateValue133;
    o.stateValue134 = blank.stateValue134;
    o.driverState = blank.driverState;
    o.neutralPairMark = blank.neutralPairMark;
    o.weaponSwap = blank.weaponSwap;
    o.stateByte148 = blank.stateByte148;
    o.stateByte160 = blank.stateByte160;
    o.transportTicks = blank.transportTicks;
    o.autoSpellState = blank.autoSpellState;
    o.falling = blank.falling;
    o.aiGuard = blank.aiGuard;
    o.stateByte169 = blank.stateByte169;
    o.settleFlags[0] = o.settleFlags[1] = 0;
    o.queueRefunded = o.hitFlash = o.invulnerable = o.noFlight = 0;
    o.hitState170 = blank.hitState170;
    o.layerTarget = blank.layerTarget;
    o.attackTarget = blank.attackTarget;
    o.spellTarget = blank.spellTarget;
    o.flightX = blank.flightX;
    o.flightY = blank.flightY;
    o.speedX = blank.speedX;
    o.speedY = blank.speedY;
    o.buildingFogState = blank.buildingFogState;
    o.effectMode = blank.effectMode;
    for (int i = 0; i < 4; ++i) o.stateWords79[i] = blank.stateWords79[i];
    for (int i = 0; i < 2; ++i) o.stateWords173[i] = blank.stateWords173[i];
    for (int i = 0; i < 3; ++i) o.placementWords[i] = blank.placementWords[i];
}

// Runs for a new object only; a re-created one keeps these values. The queue and the route are
// left alone, so that InitObjectFromType and EnsureObjectRoute can use again what the slot still
// holds.
void ClearPreviousOccupant(GAME_OBJECT& o) {
    ClearOtherSteps(o);
    o.deathCountdown = 0;
    o.visibleToLocal = 0;
    o.attacker = nullptr;
    o.magicCountdown = 0;  // the cast timer
    o.allySpell = o.enemySpell = nullptr;
    o.madnessTicks = 0;
    o.hitLinks[0] = o.hitLinks[1] = nullptr;  // the vacuum mark and the last striker
    o.command.target = nullptr;
    o.toolSlot = -1;
    o.useRecord = nullptr;
    o.lastUseRecord = nullptr;
    o.height = o.cruiseHeight = o.idleHeightOffset = o.settledHeight = 0;
    o.impactHeight = 0;
    o.flightDX = o.flightDY = 0;
    o.animSequence = o.animFrame = nullptr;
    o.turnState = 0;
    o.hitKind = 0;
    o.flightStep = 0;
    o.tickHandler = o.retargetHandler = o.checkHandler = -1;
    o.runFramesLeft = o.moveFramesLeft = o.moveFramesDone = 0;
    o.endMode = 0;
    // Code 3 is the one PlaceObjectAtCell treats as idle, so a fresh object starts as if it had
    // been idle before.
    o.commandCodeByte = 3;
    o.previousCommandCode = 3;
    o.runLoop = 0xFFFF;
    o.parentTypeIndex = kNoTypeIndex;
    o.nextAnimation = 255;
    o.parentSlotNumber = 255;
    o.scatterX = o.scatterY = 2;
    o.targetChecksOn = 0;
    o.actionStarted = 1;
    o.cellWordA = o.cellWordB = 0xFFFF;
    o.aiBase = 0xFFFF;
}

}  // namespace

void SetTypeInitTraits(TypeInitTraitsFn fn) { TraitsReader() = std::move(fn); }

// Nothing is cached: the reader runs on each call, so a newly installed reader takes effect at the
// next one.
TYPE_INIT_TRAITS GetTypeInitTraits(const OBJECT_TYPE& type) {
    const TypeInitTraitsFn& reader = TraitsReader();
    return reader ? reader(type) : DefaultTraits(type);
}

// The order of the steps matters. Type, owner, parent, cruise height and cell are set before
// InitObjectHeight reads them, and the height and queue are ready before PlaceObjectAtCell
// compares heights and issues the first command.
void InitObjectFromType(GAME_OBJECT& object, const OBJECT_TYPE_LIST& types, int32_t x, int32_t y,
                        uint16_t type_index, uint8_t player, uint8_t layer, const OBJECT_INIT_CONTEXT& context) {
    // An index past the end of the list leaves the object completely untouched.
    if (type_index >= types.types.size()) return;
    const OBJECT_TYPE& type = types.types[type_index];
    const TYPE_INIT_TRAITS traits = GetTypeInitTraits(type);
    const bool reinit = context.reinitialise;
    const OBJECT_TYPE* previous = reinit ? context.previousType : nullptr;

    // Set early because rootTick copies it below, and a child created later copies it as its
    // parentTick.
    object.creationTick = GAME_TICK;
    object.storeX = object.storeY = 0xFFFF;
    object.storeObject = nullptr;
    object.carriedKind = 0;
    object.carriedAmount = 0;
    object.keepSlot = 0;
    object.fireCounters[0] = object.fireCounters[1] = 0;
    object.sound = 0;
    object.speedPattern = nullptr;

    if (!reinit) ClearPreviousOccupant(object);

    object.savedAnimation = 0xFFFF;
    object.pendingType = 0xFFFF;
    object.turnSavedAnimation = 0xFFFF;
    object.pendingTool = nullptr;
    // A unit keeps the object it follows through a transformation.
    const bool keeps_follow = reinit && type.kind == kObjectUnit;
    if (!keeps_follow) object.sourceObject = nullptr;
    object.speedPatternPosition = 0;
    object.repeatsDone = 0;

    // Keeps the proportions through a change of type: 30 of 60 hit points become 50 of 100. Both
    // maxima are read for the new owner, so the ratio compares the types and not the owners. A
    // re-creation without a previous type keeps its numbers unscaled.
    if (reinit && previous != nullptr) {
        object.hitPoints = CarryOver(object.hitPoints, previous->maxLife.base, type.maxLife.base);
        object.builtPoints = type.maxLife.base;
        object.magic = CarryOver(object.magic, previous->maxMagic.At(player), type.maxMagic.At(player));
        object.invisibility =
            CarryOver(object.invisibility, previous->maxInvisibility.At(player), type.maxInvisibility.At(player));
    }

    object.type = &type;
    if (type.kind == kObjectResource) object.visibleToLocal = 1;
    object.owner = player;
    object.layer = layer;
    object.typeIndex = type_index;
    object.holdsPosition = (type.kind == kObjectBuilding || HasMoveAnimation(traits)) ? 1 : 0;

    object.parent = context.parent;
    object.parentTick = context.parent != nullptr ? context.parent->creationTick : 0;
    // Follows the same condition as sourceObject above, so the pointer and its tick are kept or
    // dropped together.
    if (!keeps_follow) object.sourceTick = 0;
    if (context.parent != nullptr) {
        object.linkSlot = context.linkSlot;
        object.linkRecord = context.linkRecord;
    } else {
        // The context's link fields count only with a parent. Otherwise both pointers go to the
        // shared empty entries and are not left null.
        object.linkSlot = &EmptySlotEntry;
        object.linkRecord = &EmptyLinkEntry;
    }
    object.passengerRelease = 0;
    // An object starts as its own root and partner, so neither pointer is null before it is linked
    // to another object.
    object.root = &object;
    object.rootTick = object.creationTick;
    object.partner = &object;
    object.seenByMask = GAME_CONFIG.separateGraphicsThread ? 0xFFFFFFFFu : 0u;
    object.childOrder = 0;

    // Heights are signed values kept in unsigned words. Code that compares or draws them casts
    // back to int16_t, so a negative height survives the round trip.
    object.cruiseHeight = static_cast<uint16_t>(traits.cruiseHeight);
    object.cellX = static_cast<int16_t>(x);
    object.cellY = static_cast<int16_t>(y);
    object.reservedCellX = object.reservedCellY = kNoCell;
    object.direction = 0;
    object.mirrored = object.nextMirrored = 0;
    // Needs the type, owner, parent and cell set above. For an attached object it also overwrites
    // the cruise height just stored.
    InitObjectHeight(object, reinit);

    object.commandCode = 200;
    object.waitTicks = object.stuckTicks = 0;
    object.lastHostile = nullptr;
    object.alarmDelay = 0;

    object.aiCommand = -1;
    object.aiGroup = 0xFFFF;
    object.animation = 0;
    object.useRepeat = traits.baseRepeatCount;
    // Only a type with a move animation is given a route; for other types a route already in the
    // slot is not touched.
    if (HasMoveAnimation(traits)) EnsureObjectRoute(object);

    // A queue already in the slot is kept with its old entries, and queueCount decides whether
    // they count. If the allocation fails the pointer stays null, and queueCount is set to 0
    // further down.
    if ((type.kind == kObjectUnit || type.kind == kObjectBuilding) && object.queue == nullptr) {
        object.queue.reset(new (std::nothrow) QUEUED_COMMAND[kObjectQueueCapacity]);
        if (object.queue != nullptr)
            for (int i = 0; i < kObjectQueueCapacity; ++i) object.queue[i] = DefaultCommand;
    }

    // Until a sprite is set, UpdateScreenAnchor falls back to the type's default sprite.
    object.sprite = 0xFFFF;

    if (!reinit) {
        // A building raised in stages starts with one hit point and one built point, everything
        // else with its full points. PlaceObjectAtCell compares builtPoints with the maximum to
        // tell a finished object from an unfinished one.
        const bool staged = type.kind == kObjectBuilding && type.constructionFrames != 1;
        object.builtPoints = object.hitPoints = staged ? 1 : object.maxHitPoints;
        object.magic = traits.initialMagic;
        object.invisibility = traits.initialInvisibility;
        object.revealCountdown = 0;
        // Player indices run from 0 to kPlayerCount - 1, so this value matches no player.
        object.shownTo = kPlayerCount;
    }

    object.hitPointDrift = 0;
    object.carrierState[0] = 0;  // the transporter's free places
    // Takes numbers from the simulation's random sequence, so moving this call before or after
    // another draw changes the results of both.
    RandomizeIdleTimers(object);
    object.invisibilityCountdown = 0;
    object.invisibleMode = traits.initialInvisibleMode;
    object.transparency = object.transparencyCountdown = 0;
    object.trajectoryFlags = 1;  // the action range
    object.hasOrders = 0;
    const bool was_building = reinit && previous != nullptr && previous->kind == kObjectBuilding;
    // A re-created building that has a queue keeps its pending commands; any other object starts
    // with none.
    if (!was_building || object.queue == nullptr) object.queueCount = 0;

    // Selection, load, children and the players' links belong to the object and not to its type,
    // so a re-created object keeps them.
    if (!reinit) {
        object.aiPointFlag = 0;
        object.selectionSlot = nullptr;
        object.carriedLoad = 0;
        object.childCount = 0;
        object.playerLinks.fill(nullptr);
        if (player < kPlayerCount) object.playerLinks[player] = &owner_sees_mark;
    }

    // Placing issues a replacing command, so a building re-created with commands still queued is
    // skipped here and its animation stays 0.
    if (type.kind != kObjectResearch && object.queueCount == 0)
        object.animation = PlaceObjectAtCell(object, x, y);

    // Comes last because the stored position depends on the final cell, height and animation.
    if (!traits.keepsHeight && type.kind != kObjectResearch) ComputeScreenPosition(object, true);
}

void EnsureObjectRoute(GAME_OBJECT& object) {
    const bool with_buffers = object.type != nullptr && object.type->moveClass == 4;
    if (object.route != nullptr) {
        // A route with the right kind of buffers is kept as it is, contents included; only the
        // wrong kind is freed and replaced.
        if (object.route->HasBuffers() == with_buffers) return;
        delete object.route;
        object.route = nullptr;
    }
    // Registered before a route is allocated, so the deleter is in place by the time there is
    // something to free. Repeating the call hands over the same function.
    SetRouteDeleter([](UnitRoute* route) { delete route; });
    object.route = new (std::nothrow) UnitRoute(with_buffers);
}

// settledHeight is taken before the offset is added: with a base height of 40 and an offset of 5,
// the settled height is 40 and the current height 45. Research, projectiles and effects leave
// early with height 0 and their settled height unchanged.
int16_t InitObjectHeight(GAME_OBJECT& object, bool reinitialise) {
    if (object.type == nullptr) return 0;
    const OBJECT_TYPE& type = *object.type;
    if (type.kind == kObjectResearch || type.kind == kObjectProjectile || type.kind == kObjectEffect) {
        object.height = 0;
        return 0;
    }
    const TYPE_INIT_TRAITS traits = GetTypeInitTraits(type);
    switch (traits.heightMode) {
        case 0:
            // An off-map type takes the height that the latest screen-position computation left,
            // whichever object that was for.
            object.height = traits.keepsHeight ? static_cast<uint16_t>(SHARED_SCREEN_HEIGHT) : 0;
            break;
        case 1:
            object.height = static_cast<uint16_t>(traits.referenceCruiseHeight);
            if (object.owner == LOCAL_PLAYER) GetSessionView().AddRadarBlip(object);
            break;
        case 2:
            // Returns before the settled height and the offset are touched, so a re-created
            // attached object keeps both heights.
            if (reinitialise) return 0;
            if (object.parent != nullptr) {
                // The position is followed up to the carrier, so this is the carrier's height. As
                // cruise height and height start equal, PlaceObjectAtCell orders a climb only if a
                // negative offset then lowers the height.
                const SCREEN_POSITION at = ComputeScreenPosition(object, false);
                object.height = object.cruiseHeight = static_cast<uint16_t>(at.height);
            } else {
                object.height = 0;
            }
            break;
        default:
            object.height = 0;
            break;
    }
    object.settledHeight = object.height;
    object.height = static_cast<uint16_t>(object.height + traits.heightOffset);
    return traits.heightOffset;
}

void ResetObjectState(GAME_OBJECT& object) {
    // The scratch object never owns a queue or a route: let them go unfreed.
    (void)object.queue.release();
    object.route = nullptr;
    // Destroying and rebuilding at the same address resets each field to its default and leaves
    // the object where others point to it. The queue and the route must be let go first, and the
    // special values below must come after, or the constructor would overwrite them.
    object.~GAME_OBJECT();
    new (&object) GAME_OBJECT();
    object.owner = object.layer = 100;
    object.typeIndex = kNoTypeIndex;
    object.animation = 0xFFFF;
    object.command = DefaultCommand;
    object.commandCodeByte = 3;
    object.previousCommandCode = 3;
    object.commandCode = 200;
    object.reservedCellX = object.reservedCellY = kNoCell;
    object.cellWordA = object.cellWordB = 0xFFFF;
    object.storeX = object.storeY = 0xFFFF;
    object.aiBase = object.aiGroup = 0xFFFF;
    object.aiCommand = -1;
    object.savedAnimation = object.pendingType = object.parentTypeIndex = 0xFFFF;
    object.turnSavedAnimation = object.runLoop = object.sprite = 0xFFFF;
    object.parentSlotNumber = object.nextAnimation = 255;
    object.actionStarted = 1;
    object.trajectoryFlags = 0;
    object.scatterX = object.scatterY = 2;
    object.root = object.partner = &object;
    object.linkSlot = &EmptySlotEntry;
    object.linkRecord = &EmptyLinkEntry;
    object.seenByMask = GAME_CONFIG.separateGraphicsThread ? 0xFFFFFFFFu : 0u;
    object.cellX = object.pixelX;
    object.cellY = object.pixelY;
}

// In spite of their names, pixelX and pixelY receive a cell here. PositionOf reads them as the
// base cell of a step while the object moves; only projectiles and effects hold picture
// coordinates in them.
uint16_t PlaceObjectAtCell(GAME_OBJECT& object, int32_t x, int32_t y) {
    object.cellX = object.pixelX = static_cast<int16_t>(x);
    object.cellY = object.pixelY = static_cast<int16_t>(y);
    object.runFramesLeft = object.moveFramesLeft = 0;
    object.direction = 0;
    object.turnState = 0;
    object.mirrored = object.nextMirrored = 0;
    if (object.type == nullptr) return object.animation = 0xFFFF;
    const OBJECT_TYPE& type = *object.type;
    const TYPE_INIT_TRAITS traits = GetTypeInitTraits(type);
    object.animation = traits.initialAnimation;

    const bool forced = CREATION_FACING >= 0;
    if (type.kind == kObjectUnit && object.parent == nullptr) {
        // A forced facing takes no random number, so creating an object this way does not advance
        // the simulation's random sequence.
        if (forced) {
            object.direction = CREATION_FACING;
            object.mirrored = object.nextMirrored = CREATION_MIRRORED != 0 ? 1 : 0;
        } else {
            // Facings 5 to 7 are shown as mirrored images of 3 to 1: a draw of 7 gives direction 1
            // mirrored, a draw of 5 gives 3 mirrored, and 0 to 4 are used directly.
            const int d = SimRandom(7, 0);
            if (d > 4) {
                object.direction = 8 - d;
                object.mirrored = object.nextMirrored = 1;
            } else {
                object.direction = d;
            }
        }
    }
    const bool commanded = type.kind == kObjectUnit || type.kind == kObjectBuilding;
    if (commanded) {
        // Both heights are compared as signed values. With cruise height 40, an object at height 0
        // gets command 40 to climb, while one already at 40 gets the idle command 3. A forced
        // facing rules out the climb.
        const bool ascend = static_cast<int16_t>(object.cruiseHeight) > static_cast<int16_t>(object.height) && !forced;
        QUEUED_COMMAND first = DefaultCommand;
        first.code = ascend ? 40 : 3;
        first.x = x;
        first.y = y;
        // Issued before SetAnimation and the idle test below, which reads the current command.
        IssueCommand(kIssueReplace, kOriginSimulation, object, first, kNoAbilityItem);
    }
    if (type.kind != kObjectProjectile) {
        SetAnimation(object);
        const bool idle = object.GetCurrentCommand().code == 3;
        // A finished, idle object left without an animation sequence has its commands run at once.
        // A building still under construction fails the points test and is left alone.
        if (object.animSequence == nullptr && idle && commanded && object.builtPoints == object.maxHitPoints)
            RunCommands(object);
    }
    return object.animation;
}

void RandomizeIdleTimers(GAME_OBJECT& object) {
    if (object.type == nullptr) return;
    const TYPE_INIT_TRAITS traits = GetTypeInitTraits(*object.type);
    const int spread = traits.idleSpread;
    // A spread of 3 gives -3 to 3; a negative result is stored as its unsigned image, so -3
    // becomes 65533.
    object.idleHeightOffset = static_cast<uint16_t>(SimRandom(spread, -spread));
    const int low = traits.idleDelayLow, high = traits.idleDelayHigh;
    // An inverted range takes its low end without a draw, so such a type uses one random number
    // fewer.
    object.idleCountdown = static_cast<uint16_t>(low <= high ? SimRandom(high, low) : low);
}

namespace {

// Nearest, a half going down: 2.5 gives 2, 2.51 gives 3, -2.5 gives -3.
int32_t RoundHalfDown(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

// Bounds the recursion, so even a ring of parents ends: at this depth the object's own cell is
// used.
constexpr int kMaxCarrierDepth = 8;

// Projectiles and effects already store picture coordinates, so they are answered before carriers
// are looked at. An object without a type is treated as a resource and takes its place from its
// cell.
SCREEN_POSITION PositionOf(const GAME_OBJECT& o, int depth) {
    SCREEN_POSITION p;
    const int kind = o.type != nullptr ? o.type->kind : int(kObjectResource);
    if (kind == kObjectProjectile || kind == kObjectEffect) {
        p.x = o.pixelX;
        p.y = o.pixelY;
        p.height = static_cast<int16_t>(o.height);
        return p;
    }
    if (o.parent != nullptr && o.parent != &o && depth < kMaxCarrierDepth) {
        // A carried object is drawn where its carrier is, at the carrier's height.
        return PositionOf(*o.parent, depth + 1);
    }
    // Only an object part way through a step can be moving; the traits are asked for no other.
    uint16_t move = TYPE_INIT_TRAITS::kNoAnimation;
    if (o.type != nullptr && o.moveFramesDone > 0) move = GetTypeInitTraits(*o.type).moveAnimation;
    const bool moving = move != TYPE_INIT_TRAITS::kNoAnimation && o.animation == move && o.moveFramesDone > 0;
    const int32_t row = moving ? o.pixelX : o.cellX;
    const int32_t column = moving ? o.pixelY : o.cellY;
    // One cell along x moves 16 right and 8 up, one along y 16 right and 8 down. Cell (10, 4) lies
    // at x = 16 * 14 = 224 and y = 8 * (4 - 10) = -48.
    p.x = 16 * (row + column);
    p.y = 8 * (column - row);
    // The offset is multiplied out from the start of the step and not summed frame by frame, so
    // rounding errors do not build up. Three frames at 2.5 give 7.5, which rounds to 7.
    if (moving) {
        p.x += RoundHalfDown(static_cast<double>(o.moveFramesDone) * o.flightDX);
        p.y += RoundHalfDown(static_cast<double>(o.moveFramesDone) * o.flightDY);
    }
    p.height = static_cast<int16_t>(o.height);
    return p;
}

// Limits the value where a plain cast would wrap: 40000 becomes 32767 and not -25536.
int16_t ClampToInt16(int64_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

}  // namespace

SCREEN_POSITION ComputeScreenPosition(GAME_OBJECT& object, bool store) {
    const SCREEN_POSITION p = PositionOf(object, 0);
    // Written even when store is false, so a call made only to ask for a position still changes
    // the shared height.
    SHARED_SCREEN_HEIGHT = p.height;
    if (store) {
        object.placementWords[0] = p.x;
        object.placementWords[1] = p.y;
        object.placementWords[2] = p.height;
    }
    return p;
}

void UpdateScreenAnchor(GAME_OBJECT& object) {
    // Set first, so an early return below leaves the object off screen and not at an old corner.
    object.screenX = object.screenY = kOffScreen;
    if (object.type == nullptr) return;
    const TYPE_INIT_TRAITS traits = GetTypeInitTraits(*object.type);
    if (!traits.targetable) return;
    const int sprite = object.sprite != 0xFFFF ? object.sprite : traits.defaultSprite;
    if (sprite == 0xFFFF) return;
    // Uses the corner the carrier last stored; the carrier is not recomputed here.
    if (object.parent != nullptr && object.parent != &object) {
        object.screenX = object.parent->screenX;
        object.screenY = object.parent->screenY;
        return;
    }
    // Also refreshes SHARED_SCREEN_HEIGHT, which the companion branch below reads.
    const SCREEN_POSITION p = ComputeScreenPosition(object, false);
    SpriteManager* manager = CurrentSpriteManager;
    if (manager == nullptr) return;
    const Sprite* image = manager->GetSprite(sprite);
    if (image == nullptr) return;
    int64_t y = p.y;
    if (image->followed_by_companion) {
        // The shadow twin stands at the ground point.
        if (const Sprite* twin = manager->GetSprite(sprite + 1)) image = twin;
        y -= traits.keepsHeight ? SHARED_SCREEN_HEIGHT : 0;
    } else {
        y -= static_cast<int16_t>(object.height);
    }
    const SPRITE_GEOMETRY& g = image->geometry;
    // Mirroring measures the anchor from the right edge. With p.x 100, anchor 20 and width 64, the
    // left edge is 80 normally and 100 + 20 - 64 = 56 mirrored. The 64-bit sums cannot overflow
    // before they are clamped.
    const int64_t left = object.mirrored ? int64_t(p.x) + g.anchor_x - g.width : int64_t(p.x) - g.anchor_x;
    const int64_t top = y - g.anchor_y - g.lift;
    object.screenX = ClampToInt16(left);
    object.screenY = ClampToInt16(top);
}

OBJECT_INIT_CONTEXT CurrentInitContext() {
    OBJECT_INIT_CONTEXT context;
    context.reinitialise = FORCED_SLOT_INDEX != -1;
    // Read only during a re-creation, so a type left in the global cannot reach a new object.
    context.previousType = context.reinitialise ? REINIT_PREVIOUS_TYPE : nullptr;
    context.parent = CREATION_PARENT;
    context.linkSlot = CREATION_LINK_SLOT;
    context.linkRecord = CREATION_LINK_RECORD;
    return context;
}

void InstallObjectInit() {
    // The callback captures nothing and looks up the type list on each call, so the list may be
    // set after installation. Without a list the slot is left as it is.
    SetInitObjectFromType([](GAME_OBJECT& object) {
        const OBJECT_TYPE_LIST* types = GetObjectCreationHooks().types;
        if (types == nullptr) return;
        // Cell, type index, owner and layer must already be in the slot. They are passed by value,
        // because the initialisation writes those same fields.
        InitObjectFromType(object, *types, object.cellX, object.cellY, object.typeIndex, object.owner, object.layer,
                           CurrentInitContext());
    });
}
