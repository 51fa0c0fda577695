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

// Hit points one unit of the healer's stock heals.
constexpr int32_t kHealRate = 2;
// What a worker builds in one strike without power: build time / 2 / steps; a step count of 0
// counts as 1.
int32_t PowerlessBuildAmount(int32_t build_time, int32_t steps);
// What a gatherer takes in one strike without power: the Karvon side (2) 15 / 4, others 8 / 4.
int32_t PowerlessGatherAmount(const GAME_OBJECT& gatherer);

// What the handlers need of the combat and spell code, the computer players and the sprite
// table; the defaults do nothing (a blow lands nowhere, no spell takes effect) or read the
// sprite manager.
struct CELL_EFFECT_SERVICES {
    // A blow on the object the target test found; the handler has marked it as struck and
    // counts it off the remaining targets. magic selects the magic blow.
    std::function<void(GAME_OBJECT& target, GAME_OBJECT& striker, bool magic)> resolveHit =
        [](GAME_OBJECT&, GAME_OBJECT&, bool) {};
    // A spell of kind 5 or 14-21 on the cell: its own target test and effect.
    std::function<void(int kind, int32_t x, int32_t y, GAME_OBJECT& striker, int32_t pass)> spellEffect =
        [](int, int32_t, int32_t, GAME_OBJECT&, int32_t) {};
    // Whether a computer player runs the player. Empty: PLAYER_AI.
    std::function<bool(int player)> isComputerPlayer;
    // A computer player's gatherer emptied its resource: the root's group marks its slot
    // exhausted (the root has a group).
    std::function<void(GAME_OBJECT& root)> resourceExhausted = [](GAME_OBJECT&) {};
    // A computer player's deliverer joined the store's group: its next order.
    std::function<void(GAME_OBJECT& root)> issueIntellectOrder = [](GAME_OBJECT&) {};
    // The store's count of deliveries still on their way goes down by the amount, not below 0.
    std::function<void(GAME_OBJECT& store, int32_t amount)> reducePendingDelivery = [](GAME_OBJECT&, int32_t) {};
    // The depletion stage of a landscape sprite for an amount. Empty: the sprite manager's.
    std::function<int(int amount, int sprite)> resourceStage;
    // The sprite `steps` stages further along the sprite's stage chain, -1 none. Empty: the
    // sprite manager's stage links.
    std::function<int32_t(int32_t sprite, int steps)> stageSprite;
    // Whether the sprite table holds the sprite. Empty: the sprite manager's table.
    std::function<bool(int32_t sprite)> spriteExists;
};
CELL_EFFECT_SERVICES& GetCellEffectServices();
void ResetCellEffectServices();

// Fills CellScanHandlers with the 22 handlers; kinds 6-8 and every entry above 21 stay empty.
void InstallCellEffects();
