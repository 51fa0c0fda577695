#include "sim/targets.h"

void SetTargetTypes(const OBJECT_TYPE_LIST*) {}
int32_t GetTargetKind(const QUEUED_COMMAND&, int) { return kTargetCell; }
int32_t GetDistanceToTarget(const QUEUED_COMMAND&, const GAME_OBJECT&, bool*) { return 0; }
int GetDirectionToTarget(const QUEUED_COMMAND&, const GAME_OBJECT&) { return 0; }
bool IsCommandTargetValid(const QUEUED_COMMAND&, const GAME_OBJECT&) { return true; }
bool IsPickable(const GAME_OBJECT&, bool) { return false; }
bool IsInsideLocation(const GAME_OBJECT&, const LOCATION_RECT&) { return false; }
const EFFECT_ENTRY* SelectTool(const GAME_OBJECT&, int32_t, bool, int32_t*) { return nullptr; }
bool CanReachWithTool(GAME_OBJECT&, const QUEUED_COMMAND&) { return false; }
void SetToolFactor(GAME_OBJECT&) {}
