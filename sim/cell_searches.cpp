#include "sim/cell_searches.h"

#include "sim/resource_choice.h"

void PickRandomCellNear(const GAME_OBJECT&, int32_t&, int32_t&) {}
bool HasReachedGroupTarget(int32_t, int32_t, GAME_OBJECT&, bool) { return false; }
bool IsAreaSeenByEnemy(int32_t, const GAME_OBJECT&) { return false; }
bool PickUnseenSpotNear(const GAME_OBJECT&, int32_t, QUEUED_COMMAND&) { return false; }
bool FindResourceToGather(int32_t&, int32_t&, bool, int32_t, GAME_OBJECT&) { return false; }
void ScanResourceRings(GAME_OBJECT&, int32_t, int32_t, int32_t, RESOURCE_CANDIDATE&, RESOURCE_CANDIDATE&,
                       RESOURCE_CANDIDATE&, bool, int32_t) {}
bool IsResourceCellTaken(const GAME_OBJECT&, int32_t, int32_t) { return false; }
int32_t GetRouteLengthTo(int32_t, int32_t, GAME_OBJECT&) { return -1; }
void SendUnitToRallyPoint(GAME_OBJECT&) {}
bool PickStopAlongRoute(GAME_OBJECT&, int32_t, int32_t, bool, bool, int32_t&, int32_t&) { return false; }
