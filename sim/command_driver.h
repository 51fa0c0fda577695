#pragma once
// The command driver: one tick of an object's running command through its action handlers,
// and the small per-object queries that movement, production and the computer players ask.
#include <cstdint>
#include <functional>

#include "sim/action_table.h"
#include "data/queued_command.h"
#include "sim/game_object.h"

struct OBJECT_TYPE;

// The handler contract (the handler types are in sim/action_table.h; the tables hold them in
// their table form). Every handler takes the object and its current command.
//  start:    0 started; 1 cannot run (the retarget handler is asked next round); 2 nothing to do
//  check:    1 ask the retarget handler; 2 finished; anything else go on with the range test
//  retarget: true when the copy it was given now names a new target (it replaces the top)
//  tick:     0 finished; 1 again next tick; anything else ends the command
enum StartAnswer : int { kStartStarted = 0, kStartCannotRun = 1, kStartNothingToDo = 2 };
enum CheckAnswer : int { kCheckRetarget = 1, kCheckDone = 2 };
enum TickAnswer : int { kTickDone = 0, kTickAgain = 1, kTickFailed = 2, kTickUnpaid = 3 };

// Rounds one RunCommands call may spend before it drops the command; the wait that follows.
constexpr int kDriverRounds = 6;
constexpr uint16_t kDroppedCommandWait = 25;
// A route step without progress adds one; above kStuckLimit a detour is tried.
constexpr uint16_t kStuckLimit = 480;
constexpr uint16_t kStuckAfterFailedDetour = 440;
constexpr uint16_t kBoardRetryWait = 16;

// What a computer player's command record says about one of its units.
struct AI_UNIT_COMMAND {
    bool exists = false;
    bool keepsUnits = false;        // slot 11
    bool keepsAfterOrder = false;   // slot 12
    bool active = false;
    bool attackOrSiege = false;     // INTELLECT_ATTACK or INTELLECT_SIEGE
    bool finalStage = false;        // the attack record's final stage flag
};

// What the driver asks of movement, tools and the computer players; each answers as a game
// without that part would until it puts its own in.
struct COMMAND_DRIVER_HOOKS {
    // One route step (AdvanceUnitRoute): true when the route's goal is reached or it cannot go
    // on. Empty: the object's own route through the route code; none answers true.
    std::function<bool(GAME_OBJECT&)> advanceRoute;
    // IssueDetourMove: 1 or 2 when a detour order was given, anything else when none was found.
    std::function<int(GAME_OBJECT&)> issueDetourMove = [](GAME_OBJECT&) { return 0; };
    // Whether the running tool turns its holder towards the target.
    std::function<bool(const GAME_OBJECT&)> toolTurnsHolder = [](const GAME_OBJECT&) { return false; };
    // TurnTowardsTarget: non-zero while the object still turns.
    std::function<int(GAME_OBJECT&, const QUEUED_COMMAND&)> turnTowardsTarget =
        [](GAME_OBJECT&, const QUEUED_COMMAND&) { return 0; };
    // Whether the player is run by the computer (has an Intellect). Empty: PLAYER_AI.
    std::function<bool(int player)> isComputerPlayer;
    // Intellect::FindUnitCommand for the object's command index.
    std::function<AI_UNIT_COMMAND(const GAME_OBJECT&)> findUnitCommand = [](const GAME_OBJECT&) {
        return AI_UNIT_COMMAND{};
    };
    // The move animation's step at the current tick (0 without one) and the per-player speed.
    std::function<double(const OBJECT_TYPE&, int player)> moveStepLength = [](const OBJECT_TYPE&, int) { return 0.0; };
    std::function<double(const OBJECT_TYPE&, int player)> moveSpeedValue = [](const OBJECT_TYPE&, int) { return 0.0; };
    // A type's production time for a player.
    std::function<int32_t(uint16_t typeIndex, int player)> productionTime = [](uint16_t, int) { return 0; };
    // How far the running production has come.
    std::function<int32_t(const GAME_OBJECT&)> productionProgress = [](const GAME_OBJECT&) { return 0; };
    // Whether the transport takes the unit (its list of carried types). Empty: CanCarry.
    std::function<bool(const GAME_OBJECT& transport, const GAME_OBJECT& unit)> canCarry;
    // The transport type's per-player range for the units of another base.
    std::function<int32_t(const GAME_OBJECT& transport)> transportRange = [](const GAME_OBJECT&) { return 0; };
    // The route area of the object's cell. Empty: the area id of its map cell.
    std::function<int32_t(const GAME_OBJECT& object)> routeArea;
};
COMMAND_DRIVER_HOOKS& GetCommandDriverHooks();
void ResetCommandDriverHooks();

// One tick of the command driver.
void RunCommandsTick(GAME_OBJECT& object);

void ReleaseFromAICommand(GAME_OBJECT& object);
// The neighbouring positions HasFreeNeighbour tries, in order (x step, y step).
inline constexpr int8_t kNeighbourSteps[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
bool HasFreeNeighbour(const GAME_OBJECT& object);
bool IsFootprintFreeAt(const GAME_OBJECT& object, int32_t x, int32_t y);
bool IsBusyMoving(const GAME_OBJECT& object);
// 0 no attack command of a computer player, 1 running, 2 in its final stage.
int GetAttackCommandState(const GAME_OBJECT& object);
// Cells per second.
double ComputeMoveSpeed(const OBJECT_TYPE& type, int player);
int32_t GetPendingProductionTime(const GAME_OBJECT& object);
void FillTransportFromBase(GAME_OBJECT& transport, int32_t places);

// The descriptor of a command code; none outside 0-50.
struct COMMAND_INFO;
const COMMAND_INFO* FindCommandInfo(int32_t code);
