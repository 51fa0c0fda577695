#include "sim/route_probes.h"

int FindApproachCell(GAME_OBJECT& unit, const QUEUED_COMMAND& command, int32_t search_limit, uint8_t* path,
                     int32_t* length, bool* moved_out, UnitRoute* route) {
    (void)unit; (void)command; (void)search_limit; (void)path; (void)length; (void)moved_out; (void)route;
    return kApproachNone;
}
bool TestRouteTo(GAME_OBJECT& unit, int32_t& x, int32_t& y, bool straight, bool keep_target) {
    (void)unit; (void)x; (void)y; (void)straight; (void)keep_target;
    return false;
}
GAME_OBJECT* ObjectOfNumber(int32_t number) { (void)number; return nullptr; }
int32_t NumberOfObject(const GAME_OBJECT* object) { (void)object; return 0; }
void InstallRouteProbes() {}
