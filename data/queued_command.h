#pragma once
// QUEUED_COMMAND: one command of an object's queue, and the object's current command.
#include <cstdint>

struct GAME_OBJECT;

// Who gave a command.
enum CommandOrigin : int32_t { kOriginSimulation = 0, kOriginReaction = 1, kOriginPlayer = 2 };
constexpr uint8_t kNoAbilityItem = 255;

struct QUEUED_COMMAND {
    int32_t code = 3;
    uint16_t type_index = 0xFFFF;   // the object type the command makes or targets; 0xFFFF none
    int32_t x = -1;                 // target cell
    int32_t y = -1;
    GAME_OBJECT* target = nullptr;  // target object; none for a cell target
    int32_t origin = kOriginSimulation;
    uint8_t abilityItem = kNoAbilityItem;  // the ability entry charged when the command starts
    // The creation tick of the target when the command was given, so that a target slot taken
    // over by a newcomer is not aimed at; not saved.
    int32_t targetTick = 0;
};

// Shown when an object's queue is empty: idle (code 3) with no target.
inline constexpr QUEUED_COMMAND DefaultCommand{3, 0xFFFF, -1, -1, nullptr, 0, 255};
