#include "sim/object_death.h"

int32_t KillGameObject(GAME_OBJECT&) { return 0; }
void RecordLoss(GAME_OBJECT&, int) {}
PLAYER_STATE* CountInPlayerStats(GAME_OBJECT&) { return nullptr; }
void ChangeOwner(GAME_OBJECT&, int) {}
void MoveToLayer(GAME_OBJECT&, int32_t, int32_t, int) {}
void ApplyResearchEffects() {}
void GetScreenCentre(const GAME_OBJECT& object, int32_t& x, int32_t& y) {
    x = object.screenX;
    y = object.screenY;
}
void PlayObjectSound(GAME_OBJECT&) {}
void InstallObjectDeath() {}
