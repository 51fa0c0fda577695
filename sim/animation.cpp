#include "sim/animation.h"

int32_t ANIMATION_STATE = 0;
CELL_SCAN_STATE CellScanState;
CellScanHandler CellScanHandlers[kCellScanHandlerCount];

ANIMATION_SERVICES& GetAnimationServices() {
    static ANIMATION_SERVICES services;
    return services;
}

ANIMATION_TRACE& GetAnimationTrace() {
    static ANIMATION_TRACE trace;
    return trace;
}
void ResetAnimationTrace() { GetAnimationTrace() = {}; }

int StepAnimation(GAME_OBJECT& object) {
    (void)object;
    ANIMATION_STATE = 0;
    return kAnimationStopped;
}
void StartAnimationRun(GAME_OBJECT& object) { (void)object; }
int ExecuteAnimationFrame(GAME_OBJECT& object) {
    (void)object;
    return 0;
}
void ApplyCellScanAt(int32_t x, int32_t y, GAME_OBJECT& object) {
    (void)x;
    (void)y;
    (void)object;
}
void StepTransparency(GAME_OBJECT& object, bool seen_by_revealed) {
    (void)object;
    (void)seen_by_revealed;
}
void StepHitPointDrift(GAME_OBJECT& object) { (void)object; }
void TickCellFire(GAME_OBJECT& fire) { (void)fire; }
void TickBuildingFire(GAME_OBJECT& fire) { (void)fire; }
std::string FormatAnimationTrace(const GAME_OBJECT& object) {
    (void)object;
    return {};
}
