#pragma once
// A small type database and objects for the ability and button tests: types with ability items
// and production entries, players 0 and 1 of race 1 at level 0, player 0 the local one.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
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
    static constexpr int kTypes = 64;

    AbilityFixture() {
        InitCommandInfoTable(nullptr);
        GAME_CONFIG.freePayment = false;
        types_.types.resize(kTypes);
        types_.typeCount = kTypes;
        saved_types_ = GetObjectCreationHooks().types;
        GetObjectCreationHooks().types = &types_;
        saved_local_ = LOCAL_PLAYER;
        LOCAL_PLAYER = 0;
        for (int p = 0; p < 2; ++p) {
            PLAYERS[p].race = 1;
            PLAYERS[p].level = 0;
            PLAYERS[p].sideFlags = 0;
            SizePlayerResearch(PLAYERS[p], kTypes);
        }
    }
    ~AbilityFixture() override {
        GetObjectCreationHooks().types = saved_types_;
        LOCAL_PLAYER = saved_local_;
        for (int p = 0; p < 2; ++p) SizePlayerResearch(PLAYERS[p], 0);
        InitCommandInfoTable(nullptr);  // tests change target masks
    }

    OBJECT_TYPE& Type(int index) { return types_.types[static_cast<size_t>(index)]; }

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
    std::vector<std::unique_ptr<GAME_OBJECT>> objects_;
};

}  // namespace kl::test
