#pragma once
// The cell effect handlers: what a strike does to the object or landscape on one cell (a blow,
// building and repair, healing, giving magic, gathering, delivery, the spell effects), by kind,
// and the target test they share.
#include <cstdint>
#include <functional>

#include "sim/game_object.h"

constexpr int kCellEffectKinds = 22;

// Target codes of CellTargetTest: odd codes look for objects, even codes are landscape class
// masks (8 tree, 16 stone, 32 mineral, 64 class 4).
constexpr int32_t kTargetAny = 1;
constexpr int32_t kTargetAllied = 3;
constexpr int32_t kTargetHostile = 5;
constexpr int32_t kTargetCorpse = 9;

// For each effect kind, the command a weapon striking with it belongs to (0 none).
extern const uint8_t CellScanCommands[kCellEffectKinds];

// The object the last handler found (null none); read by the strike code and effect spawning.
extern GAME_OBJECT* CellFoundObject;

// True when the cell's slot (pass 0 ground, 1 air) holds a valid target for the code; the
// object found is left in CellFoundObject.
bool CellTargetTest(int32_t x, int32_t y, GAME_OBJECT& striker, int32_t code, int32_t pass);

// What the handlers need of the combat and spell code; the defaults do nothing (a blow lands
// nowhere, no spell takes effect).
struct CELL_EFFECT_SERVICES {
    // A blow on the object; magic selects the magic blow.
    std::function<void(GAME_OBJECT& target, GAME_OBJECT& striker, bool magic)> resolveHit =
        [](GAME_OBJECT&, GAME_OBJECT&, bool) {};
    // A spell of kind 5 or 14-21 on the cell: its own target test and effect.
    std::function<void(int kind, int32_t x, int32_t y, GAME_OBJECT& striker, int32_t pass)> spellEffect =
        [](int, int32_t, int32_t, GAME_OBJECT&, int32_t) {};
};
CELL_EFFECT_SERVICES& GetCellEffectServices();
void ResetCellEffectServices();

// Fills CellScanHandlers with the 22 handlers (kinds 6-8 stay empty).
void InstallCellEffects();
