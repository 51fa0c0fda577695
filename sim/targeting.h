#pragma once
// Automatic targeting and the help calls between units, detours round blocked routes, and which
// players see an object. (Distances and directions: sim/object_geometry.h.)
#include <cstdint>
#include <functional>
#include <span>

#include "sim/game_object.h"

bool IsFootprintClear(int32_t y, const GAME_OBJECT& object, int32_t x, bool flag);
// The best target the object's automatic search finds; null none (or the target it has).
GAME_OBJECT* ChooseAttackTarget(GAME_OBJECT& object);
// Score classes, highest first.
constexpr int32_t kScoreThreatInReach = 0x2000000;
constexpr int32_t kScoreThreatBeyond = 0x1000000;
constexpr int32_t kScoreHarmlessInReach = 0x100000;
constexpr int32_t kScoreHarmlessBeyond = 0x10000;
// Flag 1: a target beyond reach must also be within sight.
constexpr int32_t kScoreWithinSight = 1;
int32_t ScoreTarget(int32_t flags, const GAME_OBJECT& object, const GAME_OBJECT& other);
void OrderAttack(GAME_OBJECT& object, GAME_OBJECT& other);
bool IsAttackTargetOutOfReach(const GAME_OBJECT& object);
GAME_OBJECT* FindAdjacentPlayerObject(const GAME_OBJECT& object);

// The reach of the object's weapon against ground or air targets (0 none), and the damage one
// blow of it does to the other after the other's defence (never below 0).
int32_t WeaponReach(const GAME_OBJECT& object, bool air);
int32_t WeaponDamage(const GAME_OBJECT& object, const GAME_OBJECT& other);
// The attack strength that decides which of two attackers keeps the attacker link.
int32_t AttackStrength(const GAME_OBJECT& object);

// Help flags: 1 fight the engaged enemy, 2 under construction, 4 wants repair, 8 wants healing,
// 16 wants magic.
enum HelpFlag : int32_t { kHelpFight = 1, kHelpBuild = 2, kHelpRepair = 4, kHelpHeal = 8, kHelpMagic = 16 };
constexpr uint8_t kAlarmDelay = 30;
// The number of helpers a damaged object wants: 5 - hp / max(1, max / 5).
int32_t WantedHelpers(int32_t hit_points, int32_t max_hit_points);
void CallForHelp(GAME_OBJECT& object, int32_t flags);

// 0 no detour, 1 a detour move was ordered, 2 a short path to the target replaced the route.
constexpr int kDetourTries = 15;
constexpr int kDetourDraws = 150;  // redrawn off-map cells included
constexpr int kDetourReach = 20;
constexpr int32_t kDetourPathSteps = 300;
int IssueDetourMove(GAME_OBJECT& object);

void UpdatePlayerVisibility(GAME_OBJECT& object);
void UpdateUnitSeenBy(GAME_OBJECT& object, int player);
void UpdateBuildingSeenBy(GAME_OBJECT& object, int player);

// What targeting asks of the computer players. Each default answers as for a player without
// one: no commands, no bases, nothing to join.
struct TARGETING_AI_HOOKS {
    // Empty: the command driver's answer, else whether the player has an Intellect.
    std::function<bool(int player)> isComputerPlayer;
    // The unit's computer-player command forbids fighting.
    std::function<bool(const GAME_OBJECT&)> forbidsFighting = [](const GAME_OBJECT&) { return false; };
    // The builder recorded as the object's home builder (none), and forgetting it.
    std::function<GAME_OBJECT*(GAME_OBJECT&)> homeBuilder = [](GAME_OBJECT&) -> GAME_OBJECT* { return nullptr; };
    std::function<void(GAME_OBJECT&)> forgetHomeBuilder = [](GAME_OBJECT&) {};
    // The unit stands in the work area of the base (index).
    std::function<bool(int player, int base, const GAME_OBJECT& unit)> inBaseArea =
        [](int, int, const GAME_OBJECT&) { return false; };
    // The command (index) of the player is active, and what kind it is.
    std::function<bool(int player, int command)> commandActive = [](int, int) { return false; };
    std::function<bool(int player, int command)> isGuardCommand = [](int, int) { return false; };
    std::function<bool(int player, int command)> isFlyingBaseCommand = [](int, int) { return false; };
    std::function<bool(int player, int command)> isBuildingCommand = [](int, int) { return false; };
    // Whether the command refers to a finished work group (its units lose it).
    std::function<bool(int player, int command)> refersToFinishedGroup = [](int, int) { return false; };
    // The base has no guards to spare; the guard counter (3, 2, 1, 0) kept per player.
    std::function<bool(int player, int base)> noGuardsToSpare = [](int, int) { return false; };
    std::function<int32_t&(int player)> guardCounter;
    // AddIntellectBase (-1 when none could be made) and the merge of one base into another.
    std::function<int(int player, int layer, int32_t x, int32_t y)> addBase = [](int, int, int32_t, int32_t) {
        return -1;
    };
    std::function<void(int player, int into, int from)> mergeBases = [](int, int, int) {};
    // The type links to a base of its own (no joining).
    std::function<bool(const GAME_OBJECT&)> hasOwnBaseLink = [](const GAME_OBJECT&) { return false; };
};
TARGETING_AI_HOOKS& GetTargetingAiHooks();
void ResetTargetingAiHooks();

// Standing commands of a base.
enum StandingAiCommand : int16_t { kAiWait = 0, kAiBuilding = 1, kAiGuard = 2 };
constexpr int32_t kAiMateDistance = 20;

// The route area an object stands in: its cell's, or for a building, whose cells belong to no
// area once it stands, that of the first cell round its footprint that belongs to one; -1 off
// the map.
int32_t RouteAreaAround(const GAME_OBJECT& object);
// The computer players' bases and commands near an object (-1 none found).
void FindNearbyAICommands(const GAME_OBJECT& object, int32_t& base, int32_t& base2, int32_t& command,
                          int32_t& command2, bool flag);
// The same over the objects of pool 0 given in pool order (a caller that asks for many objects
// of one owner passes that owner's objects instead of the whole pool). Each answer is the first
// found, so the walk ends once all are known; a caller that does not read base2 says so, and
// the walk ends once the three others are (base2 may then stay -1).
void FindNearbyAICommands(const GAME_OBJECT& object, int32_t& base, int32_t& base2, int32_t& command,
                          int32_t& command2, bool flag, std::span<const GAME_OBJECT* const> candidates,
                          bool wants_base2 = true);
bool IsNearbyAIMate(const GAME_OBJECT& object, const GAME_OBJECT& other);
void AssignStandingAICommand(GAME_OBJECT& object);
void JoinNearbyBase(GAME_OBJECT& object);

// The automatic-targeting turn of one object: whether it looks for a target now, and the
// attack on what it finds.
void AutoTarget(GAME_OBJECT& object);

// Puts targeting, help calls, detours and visibility into the object update's and the command
// driver's hooks.
void InstallTargeting();
