#include "sim/object_update.h"

DRAW_ROW_LISTS DRAW_ROWS;
SIGHTING_LIST SIGHTINGS;

void AddToDrawRow(GAME_OBJECT& object, int32_t screen_row) { (void)object; (void)screen_row; }
void ClearSightings() { SIGHTINGS.count = 0; }
int32_t WantedFires(int32_t footprint_width, int32_t hit_points, int32_t max_hit_points) {
    (void)footprint_width; (void)hit_points; (void)max_hit_points;
    return 0;
}
OBJECT_UPDATE_HOOKS& GetObjectUpdateHooks() {
    static OBJECT_UPDATE_HOOKS hooks;
    return hooks;
}
void ResetObjectUpdateHooks() { GetObjectUpdateHooks() = OBJECT_UPDATE_HOOKS{}; }
void UpdateObject(GAME_OBJECT& object) { (void)object; }
int RefreshObjectView(GAME_OBJECT& object) { (void)object; return 1; }
void InstallObjectUpdate() {}
