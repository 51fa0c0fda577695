#include "sim/actions_move.h"

bool HOLD_TURN = false;

int EnableTargetChecks(GAME_OBJECT& object, QUEUED_COMMAND*) {
    object.targetChecksOn = 1;
    object.freshAction = 0;
    return 0;
}
int TurnTowardsTarget(GAME_OBJECT&, QUEUED_COMMAND*) { return 0; }
int TickIdle(GAME_OBJECT&, QUEUED_COMMAND*) { return 0; }
int TickHoldPosition(GAME_OBJECT& object, QUEUED_COMMAND*) {
    object.holdsPosition = 1;
    return 0;
}
int StartFlee(GAME_OBJECT&, QUEUED_COMMAND*) { return 0; }
int TickPatrolSetup(GAME_OBJECT&, QUEUED_COMMAND*) { return 0; }
int StartPatrolLeg(GAME_OBJECT&, QUEUED_COMMAND*) { return 0; }
int EndPatrolLeg(GAME_OBJECT&, QUEUED_COMMAND*) { return 2; }
bool ReversePatrol(GAME_OBJECT&, QUEUED_COMMAND*) { return true; }
int TickStepAside(GAME_OBJECT&, QUEUED_COMMAND*) { return 0; }
