#include "sim/turning.h"

int32_t EffectiveFacing(const GAME_OBJECT& object) {
    return object.nextMirrored ? (8 - object.direction) & 7 : object.direction & 7;
}
bool TurnStep(GAME_OBJECT& object, int32_t from, int32_t to) {
    (void)object, (void)from, (void)to;
    return false;
}
bool TurnTowards(GAME_OBJECT& object, std::span<const int8_t> table, int32_t index) {
    (void)object, (void)table, (void)index;
    return false;
}
void SetTurnOverride(GAME_OBJECT& object, uint16_t animation) { (void)object, (void)animation; }
uint16_t TurnOverride(const GAME_OBJECT& object) {
    (void)object;
    return 0xFFFF;
}
void ApplyDirectionFrame(GAME_OBJECT& object) { (void)object; }
void SetIdleAnimation(GAME_OBJECT& object) { (void)object; }
void SetFullStockAnimation(GAME_OBJECT& object) { (void)object; }
