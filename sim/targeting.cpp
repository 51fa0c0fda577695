#include "sim/targeting.h"

bool IsFootprintClear(int32_t, const GAME_OBJECT&, int32_t, bool) { return true; }
GAME_OBJECT* ChooseAttackTarget(GAME_OBJECT&) { return nullptr; }
int32_t ScoreTarget(int32_t, const GAME_OBJECT&, const GAME_OBJECT&) { return 0; }
void OrderAttack(GAME_OBJECT&, GAME_OBJECT&) {}
bool IsAttackTargetOutOfReach(const GAME_OBJECT&) { return false; }
GAME_OBJECT* FindAdjacentPlayerObject(const GAME_OBJECT&) { return nullptr; }
void CallForHelp(GAME_OBJECT&, int32_t) {}
int IssueDetourMove(GAME_OBJECT&) { return 0; }
void UpdatePlayerVisibility(GAME_OBJECT&) {}
void UpdateUnitSeenBy(GAME_OBJECT&, int) {}
void UpdateBuildingSeenBy(GAME_OBJECT&, int) {}
void FindNearbyAICommands(const GAME_OBJECT&, int32_t& a, int32_t& b, int32_t& c, int32_t& d, bool) {
    a = b = c = d = -1;
}
bool IsNearbyAIMate(const GAME_OBJECT&, const GAME_OBJECT&) { return false; }
void AssignStandingAICommand(GAME_OBJECT&) {}
void JoinNearbyBase(GAME_OBJECT&) {}
void InstallTargeting() {}
