#include "sim/actions_transport.h"

int TickOpenHatch(GAME_OBJECT&, QUEUED_COMMAND*) { return 0; }
int TickUnloadDoorsOpen(GAME_OBJECT&, QUEUED_COMMAND*) { return 0; }
int TickBoard(GAME_OBJECT&, QUEUED_COMMAND*) { return 3; }
int TickDisembark(GAME_OBJECT&, QUEUED_COMMAND*) { return 3; }
int TickPickUp(GAME_OBJECT&, QUEUED_COMMAND*) { return 0; }
int TickMatchHeight(GAME_OBJECT&, QUEUED_COMMAND*) { return 0; }
int TickLinkTo(GAME_OBJECT&, QUEUED_COMMAND*) { return 3; }
int TickUnlink(GAME_OBJECT&, QUEUED_COMMAND*) { return 0; }
int TickLinkBoth(GAME_OBJECT&, QUEUED_COMMAND*) { return 3; }
int TickUnlinkBoth(GAME_OBJECT&, QUEUED_COMMAND*) { return 0; }
int TickSetRallyPoint(GAME_OBJECT&, QUEUED_COMMAND*) { return 0; }
