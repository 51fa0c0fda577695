#pragma once
// GAME_OBJECT: one live object of a running game (unit, building, resource, projectile, effect,
// research in progress or fog ghost). Every object lives in a slot of one of the five object
// pools (sim/object_pool.h); links between objects are plain pointers into those slots.
#include <array>
#include <cstdint>
#include <memory>

#include "data/players.h"
#include "data/queued_command.h"
#include "engine/text/string.h"

struct OBJECT_TYPE;
class UnitRoute;  // the movement code's route record

// Object kinds, from the type's kind byte.
enum ObjectKind : uint8_t {
    kObjectResource = 0,  // resources and nature objects
    kObjectResearch = 1,
    kObjectProjectile = 2,
    kObjectUnit = 3,
    kObjectBuilding = 4,
    kObjectEffect = 5,
};

constexpr int kObjectQueueCapacity = 10;
constexpr int16_t kOffScreen = 30000;
constexpr uint16_t kNoCell = 0xFFFF;
constexpr uint16_t kNoTypeIndex = 0xFFFF;

// Projectile flight phases, held in hitPoints for the objects of pool 1.
enum FlightPhase : uint16_t { kFlightLaunch = 0, kFlightFlying = 1, kFlightExploding = 2, kFlightLaunchAnim = 3 };

struct SIGHT_MASK;

// The sight an object added to the fog grid, kept so that removal takes exactly that.
struct OBJECT_SIGHT {
    const SIGHT_MASK* mask = nullptr;  // none: the empty mask
    int32_t halfRow = 0, halfColumn = 0;
    uint8_t owner = 0;
    uint8_t layer = 0;
    uint8_t detects = 0;
    uint8_t applied = 0;  // 1 while the sight stands on the grid
    int8_t ownClass = 0;  // placement class of the cell it saw from; -1 a flyer
};

struct GAME_OBJECT {
    GAME_OBJECT();
    ~GAME_OBJECT();
    GAME_OBJECT(const GAME_OBJECT&) = delete;
    GAME_OBJECT& operator=(const GAME_OBJECT&) = delete;

    // The top of the queue (its last entry), or the shared default command when it is empty.
    const QUEUED_COMMAND& GetCurrentCommand() const;
    // Frees the queue and the route and empties the name: what a freed slot must not keep.
    void ReleaseOwned();
    // The pool may hand the slot out again: neither live nor held by the editor's undo.
    bool SlotReusable() const { return !inUse && !undoHold && !keepSlot; }

    // Identity and life.
    const OBJECT_TYPE* type = nullptr;
    uint16_t typeIndex = 0;
    int32_t creationTick = 0;
    uint8_t owner = 0;  // 0-7, 8 the neutral side
    uint8_t layer = 0;
    uint16_t hitPoints = 0;  // pool 1: the flight phase
    uint16_t hitPointDrift = 0;  // countdown of the hit-point drift
    uint16_t maxHitPoints = 0;
    uint16_t builtPoints = 0;
    uint16_t strength = 0;
    uint16_t defence = 0;
    uint16_t magic = 0;  // pool 1: speedX
    uint16_t magicCountdown = 0;
    uint8_t populationGrown = 0;
    uint16_t growthCountdown = 0;  // pool 1: speedY
    uint8_t populationShare = 0;
    uint8_t hitKind = 0;  // projectile hit handler index
    uint8_t stateByte15 = 0;
    uint16_t invisibility = 0;
    uint16_t invisibilityCountdown = 0;
    uint8_t invisibleMode = 0;
    uint8_t transparency = 0;  // 0-5
    uint8_t transparencyCountdown = 0;
    uint8_t revealCountdown = 0;
    uint8_t shownTo = 8;  // the player the object is shown to; 8 (the player count) nobody
    uint16_t groups = 0;
    uint8_t heroBytes[2] = {};  // [0] the hero flag of the map object
    uint8_t teleportNumber = 0, teleportTarget = 0;
    String name;
    uint8_t inUse = 0;
    uint8_t removed = 0;   // taken off the map by the editor (deleted, undo may bring it back)
    uint8_t undoHold = 0;  // held by the editor's undo: off the map, the slot is not reused
    uint8_t dyingTicks = 0;
    uint8_t deathCountdown = 0;  // at 1 the final death step runs
    uint8_t hidden = 0;
    uint8_t keepSlot = 0;  // a free slot with this set is not handed out again
    uint8_t visibleToLocal = 0;
    uint32_t seenByMask = 0;  // all ones with the separate draw thread, else 0; not saved

    // Economy and orders.
    int32_t rallyX = 0xFFFF, rallyY = 0xFFFF;  // a building's rally cell
    uint16_t carriedAmount = 0;
    uint8_t carriedKind = 0;  // 16 wood, 32 stone, 48 minerals, 0 none
    uint16_t patrolAX = 0, patrolAY = 0, patrolBX = 0, patrolBY = 0;  // a building: A x is the rally resource kind

    // Position and appearance.
    int16_t cellX = 0, cellY = 0;
    int16_t pixelX = 0, pixelY = 0;
    int16_t screenX = kOffScreen, screenY = kOffScreen;
    uint16_t animation = 0;
    const void* animSequence = nullptr;
    const void* animFrame = nullptr;
    const uint8_t* speedPattern = nullptr;  // a rate pattern of the type database
    uint8_t speedPatternPosition = 0;       // 99 down to 0
    uint8_t runNow = 0;
    int32_t moveFramesDone = 0;
    int32_t runFramesLeft = 0;
    int32_t moveFramesLeft = 0;  // a building: its fog state
    uint8_t moveSwitchFrame = 0;  // a building: its show countdown
    int32_t scriptPosition = -1;  // in 16-bit words of the frame-script store; -1 none
    uint16_t frameWait = 0;
    uint16_t stateWord51 = 0xFFFF;
    uint16_t lastWait = 0;  // the last wait a route step asked for
    uint16_t sprite = 0xFFFF;
    uint16_t sound = 0;
    uint16_t runLoop = 0;  // loop count or follow-up id of the run
    uint8_t endMode = 0;
    uint8_t nextAnimation = 255;  // 255 none, 254 hand over to the command driver
    uint16_t repeatsDone = 0;
    int32_t direction = 0;
    uint8_t mirrored = 0, nextMirrored = 0, turnState = 0;
    uint16_t turnSavedAnimation = 0xFFFF;
    uint16_t reservedCellX = kNoCell, reservedCellY = kNoCell;
    int32_t cellWordA = 0xFFFF, cellWordB = 0xFFFF;  // the two further cell words
    // Heights.
    uint16_t height = 0;
    uint16_t cruiseHeight = 0;
    uint16_t idleHeightOffset = 0;
    uint16_t settledHeight = 0;
    uint8_t landingState = 0;
    uint16_t idleCountdown = 0;
    int16_t verticalOffset = 0;
    // The screen placement ComputeScreenPosition keeps.
    uint8_t placementByte = 0;
    int32_t placementWords[3] = {};

    // Commands.
    std::unique_ptr<QUEUED_COMMAND[]> queue;  // kObjectQueueCapacity entries; units and buildings
    int32_t queueCount = 0;
    QUEUED_COMMAND command = DefaultCommand;
    int32_t commandValue = 0;
    int32_t actionCount = 0;
    int32_t actionStep = 0;
    uint8_t commandCodeByte = 3;
    int32_t commandCode = 200;
    int32_t previousCommandCode = 3;
    int32_t turnIdleState = 0;
    uint16_t effectValue = 0;  // value word of projectiles, effects and fires
    uint8_t targetChecksOn = 0;
    int32_t retargetHandler = -1, checkHandler = -1, tickHandler = -1;  // table indexes
    int32_t blockingObject = 0;  // the object number a route step waits on, 0 none
    int32_t stateWords79[4] = {};
    uint16_t storeX = 0xFFFF, storeY = 0xFFFF;
    GAME_OBJECT* storeObject = nullptr;
    UnitRoute* route = nullptr;  // owned; freed through the route deleter
    void* selectionSlot = nullptr;
    uint8_t alarmDelay = 0;
    uint8_t stateByte106 = 0;
    uint8_t queueChanged = 0;
    uint8_t resourceWait = 0;
    uint8_t passengerRelease = 0;
    uint8_t hasOrders = 0;
    uint8_t useWindUp = 0, useRepeat = 0;
    uint8_t holdsPosition = 0;
    uint16_t pendingType = 0xFFFF;  // pending transformation
    uint16_t hitState131 = 0;
    uint16_t sightingCountdown = 0;
    double stateValue133 = 0, stateValue134 = 0;
    uint16_t waitTicks = 0;
    uint16_t stuckTicks = 0;
    uint8_t driverState = 0;
    uint8_t neutralPairMark = 0;
    int32_t toolSlot = -1;  // 0-21 among the type's tool slots
    const void* useRecord = nullptr;      // the use record the running action uses
    const void* lastUseRecord = nullptr;  // the record the use chain last aimed with
    uint16_t savedAnimation = 0xFFFF;
    const void* pendingTool = nullptr;
    uint8_t weaponSwap = 0;
    uint8_t actionStarted = 0;  // set when an action starts, cleared by EnableTargetChecks
    uint8_t stateByte148 = 0;
    uint8_t fireCounters[2] = {};
    uint8_t aiPointFlag = 0;
    uint8_t stateByte160 = 0;
    uint8_t transportTicks = 0;
    uint16_t autoSpellState = 0;
    uint16_t madnessTicks = 0;
    uint8_t falling = 0;
    GAME_OBJECT* allySpell = nullptr;
    GAME_OBJECT* enemySpell = nullptr;
    GAME_OBJECT* aiGuard = nullptr;
    uint8_t stateByte169 = 0;
    // Combat and the searches: the two settle flags of a computer player's group move, the queue
    // already refunded by a blow (the death then refunds nothing), the hit flash, a unit no blow
    // harms, and one that does not flee.
    uint8_t settleFlags[2] = {};
    uint8_t queueRefunded = 0;
    uint8_t hitFlash = 0;
    uint8_t invulnerable = 0;
    uint8_t noFlight = 0;
    uint16_t hitState170 = 0;
    uint8_t carrierState[2] = {};
    int32_t stateWords173[2] = {};

    // Links between objects.
    GAME_OBJECT* parent = nullptr;
    GAME_OBJECT* root = nullptr;
    GAME_OBJECT* partner = nullptr;  // the linked partner; the object itself when unlinked
    const void* linkSlot = nullptr;
    const void* linkRecord = nullptr;
    int32_t childOrder = 0;
    uint8_t parentSlotNumber = 255;  // slot number in the parent link
    uint8_t childCount = 0;
    uint8_t carriedLoad = 0;
    uint16_t parentTypeIndex = kNoTypeIndex;
    // What a projectile, effect, ghost or remains came from; for a unit the object it follows
    // (a move order after a moving target).
    GAME_OBJECT* sourceObject = nullptr;
    GAME_OBJECT* hitLinks[2] = {};  // set by hits and landings
    GAME_OBJECT* attacker = nullptr;
    GAME_OBJECT* lastHostile = nullptr;  // the engaged enemy: the object this one last fought
    std::array<void*, 8> playerLinks{};
    // The two 16-bit fields the session start sets to 0xFFFF for units and buildings.
    uint16_t aiBase = 0xFFFF, aiGroup = 0xFFFF;
    int16_t aiCommand = -1;
    // Cleared by the layer-change step of the simulation.
    GAME_OBJECT* layerTarget = nullptr;
    int32_t attackTarget = -1, spellTarget = -1;

    // Projectile flight (pool 1).
    int32_t flightX = 0, flightY = 0;
    double flightDX = 0, flightDY = 0;
    uint16_t speedX = 0, speedY = 0;
    uint8_t scatterX = 0, scatterY = 0;
    uint8_t flightStep = 0;
    uint8_t trajectoryFlags = 0;  // a unit: its action range
    uint16_t impactHeight = 0;
    uint8_t buildingFogState = 0;
    uint8_t effectMode = 0;  // 1 a fire on a building, 2 a tree fire

    // The creation ticks of the objects some links aim at, so that a link whose target slot
    // went to a newcomer is seen as stale; not saved.
    int32_t parentTick = 0, rootTick = 0, sourceTick = 0;

    // The sight this object put on the fog grid.
    OBJECT_SIGHT sight;
};

// True while a link still aims at the object it was made for: the target is in use and is the
// one created at `tick` (a freed slot given to a newcomer carries a later creation tick).
inline bool LinkStillAims(const GAME_OBJECT* target, int32_t tick) {
    return target != nullptr && target->inUse && target->creationTick == tick;
}

// The computer players' countdowns of an object, in saved rows no other step uses: the
// standing order's patrol countdown (row 80) and a store's delivery countdown (row 81), both
// 16-bit values.
inline int32_t& PatrolCountdown(GAME_OBJECT& object) { return object.stateWords79[1]; }
inline int32_t& DeliveryCountdown(GAME_OBJECT& object) { return object.stateWords79[2]; }

// How a route is freed; the movement code installs its own. The default deletes nothing.
using RouteDeleter = void (*)(UnitRoute*);
void SetRouteDeleter(RouteDeleter deleter);
