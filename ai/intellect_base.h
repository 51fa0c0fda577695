#pragma once
// INTELLECT_BASE: a cluster of a computer player's buildings on one layer with its four
// standing commands (0 Wait, 1 Building, 2 Guard, 3 Wait). This holds what the commands and
// the Intellect's bookkeeping use; the base's own planning comes with its round operations.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/intellect_command.h"

struct GAME_OBJECT;

namespace kl::ai {

constexpr int kStandingCommandCount = 4;
constexpr int32_t kBaseStaticCapacity = 100;
constexpr int32_t kBaseListStep = 10;

struct BASE_OBJECT_LIST {
    int32_t count = 0;
    std::array<GAME_OBJECT*, kBaseStaticCapacity> items{};
    // Further objects than the capacity are not listed.
    void Append(GAME_OBJECT* object) {
        if (count < kBaseStaticCapacity) items[static_cast<size_t>(count++)] = object;
    }
};

struct INTELLECT_BASE {
    explicit INTELLECT_BASE(int player);

    uint8_t present = 1;
    int32_t index = 0;
    int32_t player = 0;
    int32_t layer = 0;
    // This round: the alarm ran at the round start or a building of the base is being made.
    uint8_t underAttack = 0;
    // Base rounds the base counts as under attack after one of its objects was hit.
    int32_t alarmCountdown = 0;
    // Objects of the base by type, and those being made, one entry per object type.
    std::vector<uint16_t> owned;
    std::vector<uint16_t> coming;
    std::array<std::unique_ptr<IntellectCommand>, kStandingCommandCount> standing;
    BASE_OBJECT_LIST staticObjects;
    BASE_OBJECT_LIST previousStaticObjects;
    int32_t boxMinX = -1000, boxMaxX = 1000, boxMinY = -1000, boxMaxY = 1000;
};

// The Intellect's growable list of bases: an entry may be null; capacity grows by the step.
struct BASE_LIST {
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t step = kBaseListStep;
    std::vector<std::unique_ptr<INTELLECT_BASE>> items;  // capacity entries

    INTELLECT_BASE* At(int32_t index) const {
        return index >= 0 && index < count ? items[static_cast<size_t>(index)].get() : nullptr;
    }
};

// The base's part of the round start: the static-object lists swap and the standing commands
// are reset, so that this round's accounting fills them anew.
void BaseRoundStart(INTELLECT_BASE& base);

// A new base of the player on the layer in the first null entry (or at the end); its index.
int32_t AddIntellectBase(BASE_LIST& list, int player, int layer);
// Deletes the base; its objects go to the receiving base (-1: they lose their base).
void RemoveIntellectBase(BASE_LIST& list, int32_t index, int player, int32_t receiving);

}  // namespace kl::ai
