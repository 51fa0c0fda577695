#include "sim/actions_produce.h"

namespace {
ACTION_PRODUCE_HOOKS& Hooks() {
    static ACTION_PRODUCE_HOOKS hooks;
    return hooks;
}
}  // namespace

ACTION_PRODUCE_HOOKS& GetActionProduceHooks() { return Hooks(); }
void ResetActionProduceHooks() { Hooks() = ACTION_PRODUCE_HOOKS{}; }

bool PlaceObjectNearBuilding(GAME_OBJECT&, int32_t) { return false; }
int TickProductionQueue(GAME_OBJECT*, QUEUED_COMMAND*) { return 0; }
int StartProduction(GAME_OBJECT*, QUEUED_COMMAND*) { return 0; }
int TickProduction(GAME_OBJECT*, QUEUED_COMMAND*) { return 3; }
int TickProductionProgress(GAME_OBJECT*, QUEUED_COMMAND*) { return 3; }
int TickConstruction(GAME_OBJECT*, QUEUED_COMMAND*) { return 3; }
int TickTransform(GAME_OBJECT*, QUEUED_COMMAND*) { return 3; }
int TickTransform2(GAME_OBJECT*, QUEUED_COMMAND*) { return 3; }
int TickMask(GAME_OBJECT*, QUEUED_COMMAND*) { return 0; }
int TickUnmask(GAME_OBJECT*, QUEUED_COMMAND*) { return 0; }
