#pragma once
// Automatic targeting and the help calls between units, detours round blocked routes, and which
// players see an object. (Distances and directions: sim/object_geometry.h.)
#include <cstdint>

#include "sim/game_object.h"

bool IsFootprintClear(int32_t y, const GAME_OBJECT& object, int32_t x, bool flag);
// The best target the object's automatic search finds; null none.
GAME_OBJECT* ChooseAttackTarget(GAME_OBJECT& object);
int32_t ScoreTarget(int32_t flags, const GAME_OBJECT& object, const GAME_OBJECT& other);
void OrderAttack(GAME_OBJECT& object, GAME_OBJECT& other);
bool IsAttackTargetOutOfReach(const GAME_OBJECT& object);
GAME_OBJECT* FindAdjacentPlayerObject(const GAME_OBJECT& object);
// Flags: 1 attacked, 2 under construction, 4 wants repair, 8 wants healing, 16 (see the .cpp).
void CallForHelp(GAME_OBJECT& object, int32_t flags);
// 0 no detour, 1 or 2 a detour was ordered.
int IssueDetourMove(GAME_OBJECT& object);
void UpdatePlayerVisibility(GAME_OBJECT& object);
void UpdateUnitSeenBy(GAME_OBJECT& object, int player);
void UpdateBuildingSeenBy(GAME_OBJECT& object, int player);

// The computer players' bases and commands near an object.
void FindNearbyAICommands(const GAME_OBJECT& object, int32_t& a, int32_t& b, int32_t& c, int32_t& d, bool flag);
bool IsNearbyAIMate(const GAME_OBJECT& object, const GAME_OBJECT& other);
void AssignStandingAICommand(GAME_OBJECT& object);
void JoinNearbyBase(GAME_OBJECT& object);

// Puts targeting, help calls, detours and visibility into the object update's and the command
// driver's hooks.
void InstallTargeting();
