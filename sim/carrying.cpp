#include "sim/carrying.h"

namespace {
CARRYING_SERVICES carrying_services;
}

CARRYING_SERVICES& GetCarryingServices() { return carrying_services; }
void ResetCarryingServices() { carrying_services = CARRYING_SERVICES{}; }

bool CanCarry(const GAME_OBJECT& carrier, const GAME_OBJECT& passenger) {
    (void)carrier, (void)passenger;
    return false;
}
void BoardCarrier(GAME_OBJECT& object, GAME_OBJECT& carrier) { (void)object, (void)carrier; }
bool LeaveCarrier(GAME_OBJECT& object, bool stay) {
    (void)object, (void)stay;
    return true;
}
