#pragma once
// Gathering (command 8): four actions repeated forever. A unit looks for a resource cell (16),
// waits while another gatherer works it (17), gathers until it carries its load (8) and takes
// the load to a store (14). Also the store search shared by delivery and TickFindStore.
#include <cstdint>

#include "data/queued_command.h"
#include "sim/game_object.h"

class UnitRoute;

// What a unit carries before it goes to deliver: 15 for the second side, 8 for others.
int32_t CarryLimit(const GAME_OBJECT& unit);
// The resource kind (16, 32, 48) of a target kind of GetTargetKind: 2 wood, 4 stone, else 48.
int32_t ResourceKindOfTarget(int32_t target_kind);

int StartResourceSearch(GAME_OBJECT& object, QUEUED_COMMAND* command);
int CheckNearerResource(GAME_OBJECT& object, QUEUED_COMMAND* command);
bool FindNextResourceCell(GAME_OBJECT& object, QUEUED_COMMAND* command);
int StartResourceWait(GAME_OBJECT& object, QUEUED_COMMAND* command);
int TickResourceWait(GAME_OBJECT& object, QUEUED_COMMAND* command);
int TickResourceRetry(GAME_OBJECT& object, QUEUED_COMMAND* command);
int StartGather(GAME_OBJECT& object, QUEUED_COMMAND* command);
int CheckGather(GAME_OBJECT& object, QUEUED_COMMAND* command);
int StartDelivery(GAME_OBJECT& object, QUEUED_COMMAND* command);
int CheckDelivery(GAME_OBJECT& object, QUEUED_COMMAND* command);
bool FindDeliveryStore(GAME_OBJECT& object, QUEUED_COMMAND* command);
int TickFindStore(GAME_OBJECT& object, QUEUED_COMMAND* command);

// The nearest (by route) complete, living store of the owner for the carried kind in the unit's
// route area becomes its home store (storeObject); false when none is below 1000 steps.
bool ReturnResourceToStore(GAME_OBJECT& unit);

// The scratch route the store searches measure with, made at start-up and freed at exit.
UnitRoute& StoreSearchRoute();
