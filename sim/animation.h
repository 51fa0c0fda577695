#pragma once
// The animation machine: each tick an object plays its current animation frame by frame. A frame
// shows a sprite, plays a sound, waits, strikes the cells next to the object, launches objects or
// strikes rings of cells around it; the move animation also carries a unit from one cell to the
// next at its switch frame. Also the small per-tick appearance steps: transparency, hit-point
// drift and the fires on trees and buildings.
#include <cstdint>
#include <functional>
#include <string>

#include "sim/game_object.h"

struct OBJECT_TYPE;

// StepAnimation's answers.
constexpr int kAnimationStopped = 1;
constexpr int kAnimationRunning = 3;
// The animation-state word while an animation runs (or after a chain).
constexpr int kAnimationStateRunning = 5;

// Frame flags of a frame script word.
constexpr uint16_t kFrameWait = 0x0001;
constexpr uint16_t kFrameStrike = 0x0008;
constexpr uint16_t kFrameLaunch = 0x0020;
constexpr uint16_t kFrameSprite = 0x0080;
constexpr uint16_t kFrameSound = 0x0200;
constexpr uint16_t kFrameRing = 0x0400;
constexpr uint16_t kFrameRelease = 0x0800;
constexpr uint16_t kFrameLeaveCarrier = 0x1000;

// Launch entry flags (the entry's flags word).
constexpr uint16_t kLaunchCarrierLink = 0x0001;
constexpr uint16_t kLaunchNoRepeat = 0x0002;

// Chained next ids followed in one StepAnimation call before it gives up with a line.
constexpr int kMaxAnimationHops = 32;
// Candidates an automatic-target launch collects.
constexpr int kMaxAutoTargets = 5;

// The animation-state word the action handlers read: 0 no animation, the end mode of a run that
// just ended, kAnimationStateRunning while it runs.
extern int32_t ANIMATION_STATE;

// One tick of the object's animation: kAnimationStopped or kAnimationRunning.
int StepAnimation(GAME_OBJECT& object);
// Starts a run of the current animation: variant, mirror, turning, move origin, speed pattern.
void StartAnimationRun(GAME_OBJECT& object);
// Plays one tick of the run: non-zero while it goes on, 0 when its last frame ended.
int ExecuteAnimationFrame(GAME_OBJECT& object);

// The shared scan state of strikes and ring strikes; rewritten before every scan.
struct CELL_SCAN_STATE {
    int32_t kind = 0;  // index into CellScanHandlers
    int32_t power = 0;
    int32_t remaining = 0;  // targets still to strike
    int32_t slotMode = 1;   // bit 0 ground slot, bit 1 air slot
};
extern CELL_SCAN_STATE CellScanState;
constexpr int32_t kCellPassGround = 0;
constexpr int32_t kCellPassAir = 1;
constexpr int kCellScanHandlerCount = 32;
// The cell effects by kind (filled by their owners); an empty entry does nothing.
using CellScanHandler = std::function<void(int32_t x, int32_t y, GAME_OBJECT& object, int32_t pass)>;
extern CellScanHandler CellScanHandlers[kCellScanHandlerCount];
// The current handler on one cell: the ground pass with slot-mode bit 0, then the air pass with bit 1.
void ApplyCellScanAt(int32_t x, int32_t y, GAME_OBJECT& object);

// One step of the drawn transparency toward its goal (0 seen, 2 seen by a revealed enemy,
// 5 invisible).
void StepTransparency(GAME_OBJECT& object, bool seen_by_revealed);
// Regeneration or decay of one hit point per period.
void StepHitPointDrift(GAME_OBJECT& object);
// A fire on a cell (tree or object) and a fire on a building, each tick.
void TickCellFire(GAME_OBJECT& fire);
void TickBuildingFire(GAME_OBJECT& fire);

// The chain-armed flag (set by the command code: a finished run hands over to its next id) and
// the pending follow-up id an end-mode-3 run leaves for the object tick (0xFFFF none).
uint8_t& AnimationChainArmed(GAME_OBJECT& object);
uint16_t& PendingFollowUp(GAME_OBJECT& object);

// What the machine asks of the rest of the game; each default is plain or does nothing.
struct ANIMATION_SERVICES {
    // The object is redrawn (or only repositioned when not shown on the current map).
    std::function<void(GAME_OBJECT&)> redraw = [](GAME_OBJECT&) {};
    std::function<void(GAME_OBJECT&)> updateScreenAnchor = [](GAME_OBJECT&) {};
    std::function<void(GAME_OBJECT&, uint16_t sound)> playSound = [](GAME_OBJECT&, uint16_t) {};
    // The attack power of the object's current weapon; 0 without one.
    std::function<int32_t(const GAME_OBJECT&)> weaponPower = [](const GAME_OBJECT&) { return 0; };
    // Whether the object holds a current weapon, and whether that weapon's power counts.
    std::function<bool(const GAME_OBJECT&)> hasWeapon = [](const GAME_OBJECT&) { return false; };
    std::function<bool(const GAME_OBJECT&)> weaponPowerFlag = [](const GAME_OBJECT&) { return false; };
    // A held unit does not advance its frames.
    std::function<bool(const GAME_OBJECT&)> isHeld = [](const GAME_OBJECT&) { return false; };
    // A projectile type's own slot mode (bit 0 ground, bit 1 air).
    std::function<int32_t(const OBJECT_TYPE&)> projectileSlotMode = [](const OBJECT_TYPE&) { return 1; };
    // A created unit or building of an owner-list type is entered in its owner's list.
    std::function<void(GAME_OBJECT&)> enterOwnerList = [](GAME_OBJECT&) {};
    // A computer player's spell launched at a target object: the target remembers it.
    std::function<void(GAME_OBJECT& launcher, GAME_OBJECT& projectile)> noteIncomingSpell = [](GAME_OBJECT&,
                                                                                               GAME_OBJECT&) {};
    // A type invisible by nature.
    std::function<bool(const OBJECT_TYPE&)> invisibleByNature = [](const OBJECT_TYPE&) { return false; };
    // Whether player p shares its view with the local player and lists the object as seen.
    std::function<bool(int p, const GAME_OBJECT&)> seenBySharedView = [](int, const GAME_OBJECT&) { return false; };
    // The start of an object's death when drift takes its last hit point.
    std::function<void(GAME_OBJECT&)> killGameObject = [](GAME_OBJECT&) {};
    // The burning flag of an object a fire stands on is cleared when the fire goes out.
    std::function<void(GAME_OBJECT&)> clearBurning = [](GAME_OBJECT&) {};
    // The projectile update's fire tick (every fourth tick).
    std::function<bool()> fireTick = [] { return true; };
    // A pending weapon change, before a run starts: the weapon's own animation may take over.
    std::function<void(GAME_OBJECT&)> weaponChange = [](GAME_OBJECT&) {};
    // The step's anchor-refresh flag.
    bool anchorRefresh = false;
};
// Puts every service back to its default.
void ResetAnimationServices();
ANIMATION_SERVICES& GetAnimationServices();

// What happened in the frames since the last reset, for the trace line: the strikes, launches
// and cell switches of the traced object (of every object while none is traced).
struct ANIMATION_TRACE {
    const GAME_OBJECT* object = nullptr;
    int32_t strikes = 0;
    int32_t launches = 0;
    int32_t cellSwitches = 0;
};
ANIMATION_TRACE& GetAnimationTrace();
// Clears the counts and traces the object given (none: every object).
void ResetAnimationTrace(const GAME_OBJECT* object = nullptr);
// One trace line: animation id, variant, frame, wait, sprite and this tick's strikes, launches
// and cell switches.
std::string FormatAnimationTrace(const GAME_OBJECT& object);
