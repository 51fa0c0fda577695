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
struct UnitRoute;  // the movement code's route record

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

struct GAME_OBJECT {
    GAME_OBJECT();
    ~GAME_OBJECT();
    GAME_OBJECT(const GAME_OBJECT&) = delete;
    GAME_OBJECT& operator=(const GAME_OBJECT&) = delete;

    // The top of the queue (its last entry), or the shared default command when it is empty.
    const QUEUED_COMMAND& GetCurrentCommand() const;
    // Frees the queue and the route and empties the name: what a freed slot must not keep.
    void ReleaseOwned();

    // Identity and life.
    const OBJECT_TYPE* type = nullptr;
    uint16_t typeIndex = 0;
    int32_t creationTick = 0;
    uint8_t owner = 0;  // 0-7, 8 the neutral side
    uint8_t layer = 0;
    uint16_t hitPoints = 0;  // pool 1: the flight phase
    uint16_t maxHitPoints = 0;
    uint16_t builtPoints = 0;
    uint16_t strength = 0;
    uint16_t defence = 0;
    uint16_t magic = 0;
    uint16_t invisibility = 0;
    uint8_t heroBytes[2] = {};
    String name;
    uint8_t inUse = 0;
    uint8_t dyingTicks = 0;
    uint8_t hidden = 0;
    uint8_t keepSlot = 0;  // a free slot with this set is not handed out again
    uint8_t visibleToLocal = 0;

    // Position and appearance.
    int16_t cellX = 0, cellY = 0;
    int16_t pixelX = 0, pixelY = 0;
    int16_t screenX = kOffScreen, screenY = kOffScreen;
    uint16_t animation = 0;
    const void* animSequence = nullptr;
    const void* animFrame = nullptr;
    int32_t direction = 0;
    uint8_t mirrored = 0, nextMirrored = 0, turnState = 0;
    uint16_t reservedCellX = kNoCell, reservedCellY = kNoCell;

    // Commands.
    std::unique_ptr<QUEUED_COMMAND[]> queue;  // kObjectQueueCapacity entries; units and buildings
    int32_t queueCount = 0;
    QUEUED_COMMAND command = DefaultCommand;
    int32_t retargetHandler = -1, checkHandler = -1, tickHandler = -1;  // table indexes
    uint16_t storeX = 0xFFFF, storeY = 0xFFFF;
    GAME_OBJECT* storeObject = nullptr;
    UnitRoute* route = nullptr;  // owned; freed through the route deleter
    void* selectionSlot = nullptr;

    // Links between objects.
    GAME_OBJECT* parent = nullptr;
    GAME_OBJECT* root = nullptr;
    const void* linkSlot = nullptr;
    const void* linkRecord = nullptr;
    int32_t childOrder = 0;
    uint8_t childCount = 0;
    uint8_t carriedLoad = 0;
    uint16_t parentTypeIndex = kNoTypeIndex;
    GAME_OBJECT* sourceObject = nullptr;
    std::array<void*, 8> playerLinks{};
    // The two 16-bit fields the session start sets to 0xFFFF for units and buildings.
    uint16_t aiBase = 0xFFFF, aiGroup = 0xFFFF;
    // Cleared by the layer-change step of the simulation.
    GAME_OBJECT* layerTarget = nullptr;
    int32_t attackTarget = -1, spellTarget = -1;

    // Projectile flight (pool 1).
    int32_t flightX = 0, flightY = 0;
    double flightDX = 0, flightDY = 0;
    uint16_t speedX = 0, speedY = 0;
    uint8_t scatterX = 0, scatterY = 0;
    uint8_t flightStep = 0;
    uint8_t trajectoryFlags = 0;
    uint16_t impactHeight = 0;
};

// How a route is freed; the movement code installs its own. The default deletes nothing.
using RouteDeleter = void (*)(UnitRoute*);
void SetRouteDeleter(RouteDeleter deleter);
