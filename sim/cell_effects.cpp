#include "sim/cell_effects.h"

const uint8_t CellScanCommands[kCellEffectKinds] = {4, 4, 6, 7, 12, 46, 0, 0, 0, 8, 8,
                                                   8, 8, 14, 42, 43, 44, 45, 47, 48, 49, 50};
GAME_OBJECT* CellFoundObject = nullptr;

bool CellTargetTest(int32_t, int32_t, GAME_OBJECT&, int32_t, int32_t) {
    CellFoundObject = nullptr;
    return false;
}

CELL_EFFECT_SERVICES& GetCellEffectServices() {
    static CELL_EFFECT_SERVICES services;
    return services;
}
void ResetCellEffectServices() { GetCellEffectServices() = CELL_EFFECT_SERVICES{}; }
void InstallCellEffects() {}
