#include "sim/command_driver.h"

#include "data/game_tables.h"

COMMAND_DRIVER_HOOKS& GetCommandDriverHooks() {
    static COMMAND_DRIVER_HOOKS hooks;
    return hooks;
}
void ResetCommandDriverHooks() { GetCommandDriverHooks() = COMMAND_DRIVER_HOOKS{}; }

const COMMAND_INFO* FindCommandInfo(int32_t code) {
    return code >= 0 && code < kCommandCodeCount ? &CommandInfoTable[code] : nullptr;
}

void RunCommandsTick(GAME_OBJECT& object) { (void)object; }
void ReleaseFromAICommand(GAME_OBJECT& object) { (void)object; }
bool HasFreeNeighbour(const GAME_OBJECT& object) { (void)object; return false; }
bool IsFootprintFreeAt(const GAME_OBJECT& object, int32_t x, int32_t y) { (void)object; (void)x; (void)y; return false; }
bool IsBusyMoving(const GAME_OBJECT& object) { (void)object; return false; }
int GetAttackCommandState(const GAME_OBJECT& object) { (void)object; return 0; }
double ComputeMoveSpeed(const OBJECT_TYPE& type, int player) { (void)type; (void)player; return 0; }
int32_t GetPendingProductionTime(const GAME_OBJECT& object) { (void)object; return 0; }
void FillTransportFromBase(GAME_OBJECT& transport, int32_t places) { (void)transport; (void)places; }
