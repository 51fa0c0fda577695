#pragma once
// The search map's pools and types with computer players: Intellects put into PLAYER_AI and
// taken out again, the game mode and the diplomacy lists put back, and a type of each kind the
// accounting tells apart.
#include <gtest/gtest.h>

#include <memory>

#include "ai/intellect.h"
#include "ai/intellect_commands.h"
#include "ai/unit_traits.h"
#include "engine/base/random.h"
#include "sim/command_queue.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "tests/sim/search_fixture.h"

namespace kl::test {

// What a command of a test does in its think round, and what it counted.
class ScriptedCommand : public ai::IntellectCommand {
public:
    ScriptedCommand(int32_t slot, bool answer) : IntellectCommand(ai::kIntellectWait, slot), answer_(answer) {}
    bool Think() override {
        ++thinks;
        return answer_;
    }
    void ClearTargets() override { ++clears; }
    void AccountUnit(GAME_OBJECT& unit) override { CountUnit(unit); }
    void GiveOrder(GAME_OBJECT& unit, QUEUED_COMMAND& order) override {
        (void)unit;
        order.code = 1;
        order.x = 5;
    }
    int thinks = 0, clears = 0;

private:
    bool answer_;
};

class IntellectTest : public SearchMap {
protected:
    explicit IntellectTest(int32_t side = 24) : SearchMap(side) {
        saved_mode_ = GAME_MODE;
        GAME_MODE = 2;
        for (int p = 0; p < kPlayerCount; ++p) {
            saved_allies_[p] = ALLY_LIST[p];
            ALLY_LIST[p].count = 0;
        }
        types_.types[kGatherer].gathersResources = 1;
        types_.types[kFlyer].hasAttack = 1;
    }
    ~IntellectTest() override {
        for (auto& ai : PLAYER_AI) ai.reset();
        ai::StagedKindsMade = false;
        GAME_MODE = saved_mode_;
        for (int p = 0; p < kPlayerCount; ++p) ALLY_LIST[p] = saved_allies_[p];
    }

    ai::Intellect& MakeIntellect(int player) {
        PLAYER_AI[player] = std::make_unique<ai::Intellect>(player);
        return *ai::IntellectOf(player);
    }
    // A unit of the player naming the command slot.
    GAME_OBJECT* Unit(uint16_t type, uint8_t owner, int16_t command, int16_t x = 3, int16_t y = 3) {
        GAME_OBJECT* o = Add(type, owner, x, y);
        o->aiCommand = command;
        return o;
    }
    ScriptedCommand& Script(ai::Intellect& ai, int32_t slot, bool answer) {
        auto command = std::make_unique<ScriptedCommand>(slot, answer);
        command->owner = ai.player;
        command->ResetStatistics();
        ScriptedCommand& ref = *command;
        ai.slots[static_cast<size_t>(slot)] = std::move(command);
        if (slot >= ai.highestSlot) ai.highestSlot = slot + 1;
        return ref;
    }

    int32_t saved_mode_ = 0;
    PLAYER_INDEX_LIST saved_allies_[kPlayerCount];
};

}  // namespace kl::test
