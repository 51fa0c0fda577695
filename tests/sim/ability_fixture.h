/*
 * Swaps a private type table and known player values into the game's global state for one test,
 * and puts the saved values back when the test ends. Tests then shape types through Type, Item and
 * Give, and create objects with Make, which point straight into that table.
 */
#pragma once
// A small type database and objects for the ability and button tests: types with ability items
// and production entries, players 0 and 1 of race 1 at level 0, player 0 the local one.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <tuple>
#include <vector>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/object_type.h"
#include "sim/game_object.h"
#include "sim/object_create.h"
#include "sim/player_state.h"
#include "sim/session.h"

namespace kl::test {

class AbilityFixture : public ::testing::Test {
protected:
    // Sizes both the type table and each player's research table, so valid type indices are 0 to
    // 63.
    static constexpr int kTypes = 64;

    AbilityFixture() {
        InitCommandInfoTable(nullptr);
        GAME_CONFIG.freePayment = false;
        types_.types.resize(kTypes);
        types_.typeCount = kTypes;
        saved_types_ = GetObjectCreationHooks().types;
        // The global hook now points into this fixture, so the destructor must restore the old
        // pointer before types_ is destroyed.
        GetObjectCreationHooks().types = &types_;
        saved_local_ = LOCAL_PLAYER;
        LOCAL_PLAYER = 0;
        for (int p = 0; p < 2; ++p) {
            // Assigning the tuple of references to a tuple of values copies the numbers, so this
            // has to come before the fields are overwritten below.
            saved_players_[p] = Fields(PLAYERS[p]);
            PLAYERS[p].race = 1;
            PLAYERS[p].level = 0;
            PLAYERS[p].sideFlags = 0;
            PLAYERS[p].wood = PLAYERS[p].stone = PLAYERS[p].minerals = PLAYERS[p].energy = 1000;
            PLAYERS[p].housing = PLAYERS[p].housed = PLAYERS[p].populationUsed = PLAYERS[p].populationExtra = 0;
            SizePlayerResearch(PLAYERS[p], kTypes);
        }
    }
    ~AbilityFixture() override {
        GetObjectCreationHooks().types = saved_types_;
        LOCAL_PLAYER = saved_local_;
        for (int p = 0; p < 2; ++p) {
            SizePlayerResearch(PLAYERS[p], 0);
            // Here the references are on the left, so the saved numbers are written through them
            // into the player.
            Fields(PLAYERS[p]) = saved_players_[p];
        }
        InitCommandInfoTable(nullptr);  // tests change target masks
    }

    // The player fields the fixture sets, put back afterwards for the other tests.
    static std::tuple<int32_t&, int32_t&, int32_t&, int32_t&, int32_t&, int32_t&, int32_t&, int32_t&, int32_t&,
                      int32_t&, int32_t&>
    Fields(PLAYER_STATE& p) {
        // The order must match the uses on both sides of the save, as the tuples are matched by
        // position and all have the same element type.
        return std::tie(p.race, p.level, p.sideFlags, p.wood, p.stone, p.minerals, p.energy, p.housing, p.housed,
                        p.populationUsed, p.populationExtra);
    }
    using FIELDS = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                              int32_t>;
    FIELDS saved_players_[2];

    // The index is not checked and must be below kTypes. References stay valid because the table
    // is not resized after construction.
    OBJECT_TYPE& Type(int index) { return types_.types[static_cast<size_t>(index)]; }

    // Costs fill param from slot 0 and the rest keep their defaults: Item(7, {5}) has code 7,
    // picture 107 and param[0] equal to 5. The list must not be longer than param.
    static TYPE_COMMAND Item(uint8_t code, std::initializer_list<uint16_t> costs = {}) {
        TYPE_COMMAND item;
        item.commandCode = code;
        item.picture = static_cast<int16_t>(100 + code);
        int i = 0;
        for (uint16_t c : costs) item.param[i++] = c;
        return item;
    }
    void Give(int type, std::initializer_list<uint8_t> codes) {
        for (uint8_t code : codes) Type(type).commands.push_back(Item(code));
    }

    // Each object is allocated on its own, so a reference from an earlier call survives when
    // objects_ grows.
    GAME_OBJECT& Make(int type, uint8_t owner = 0) {
        objects_.push_back(std::make_unique<GAME_OBJECT>());
        GAME_OBJECT& o = *objects_.back();
        o.type = &Type(type);
        o.typeIndex = static_cast<uint16_t>(type);
        o.owner = owner;
        o.inUse = 1;
        o.queue.reset(new QUEUED_COMMAND[kObjectQueueCapacity]);
        return o;
    }

    OBJECT_TYPE_LIST types_;
    const OBJECT_TYPE_LIST* saved_types_ = nullptr;
    int32_t saved_local_ = 0;
    // Declared after types_, so the objects are destroyed before the types they point to.
    std::vector<std::unique_ptr<GAME_OBJECT>> objects_;
};

}  // namespace kl::test
