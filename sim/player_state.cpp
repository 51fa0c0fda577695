#include "sim/player_state.h"

PLAYER_STATE PLAYERS[kPlayerRecordCount];

PLAYER_STATE::PLAYER_STATE() { ClearPlayerState(*this); }

void ClearPlayerState(PLAYER_STATE& record) {
    record.isRemote = 0;
    record.reserved1 = -1;
    record.packetArrived.fill(1);
    record.reservedBytes.fill(0);
    record.packetReceived.fill(0);
    record.layerListCounts.fill(0);
    record.mainObject = nullptr;
    record.landingEnabled = 0;
    record.landingTypeCount = 0;
    record.landingCountdown = 0;
    for (LANDING_SLOT& slot : record.landingStock) slot.count = 0;
    for (LANDING_SLOT& slot : record.landingOrder) slot.count = 0;
    record.resourceRequests.fill(0);
    record.results.fill(0);
    record.hasBuildings = 0;
    record.level = 0;
    record.sideChoice = 0;
    record.sideFlags = 0;
}
