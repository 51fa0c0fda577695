// The object section of a saved game (the five pools in their stored order) from arbitrary
// bytes, over a small session of five types on a 24 x 24 map where player 1 sees slot 0 of
// pool 0. Reading never crashes nor reads past the input; a refused section leaves the pools
// empty; an accepted one writes bytes that read back and write again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "data/game_config.h"
#include "data/handler_tables.h"
#include "data/object_type.h"
#include "data/rate_patterns.h"
#include "engine/base/byte_io.h"
#include "map/map_grid.h"
#include "sim/action_table.h"
#include "sim/object_create.h"
#include "sim/object_persistence.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"

namespace {

struct Session {
    OBJECT_TYPE_LIST types;
    MapGrid map{24, 24, MAP_VIEW_SETUP{}};
    OBJECT_FILE_CONTEXT context;

    Session() {
        GAME_CONFIG.disableErrorLog = true;  // refusals are expected here by the million
        InstallActionTable();
        CreateRatePatternList();
        GetRatePattern(40);
        // The types of tests/sim/object_persistence_test.cpp: unit, building, projectile,
        // research, tree.
        types.types.resize(5);
        types.typeCount = 5;
        types.picturePool.assign(64, 0);
        const uint8_t kinds[5] = {kObjectUnit, kObjectBuilding, kObjectProjectile, kObjectResearch, kObjectResource};
        for (int i = 0; i < 5; ++i) types.types[i].kind = kinds[i];
        OBJECT_TYPE& unit = types.types[0];
        for (int facing : {0, 3}) {
            unit.actionSets[facing] = std::make_unique<ACTION_SET>();
            (*unit.actionSets[facing])[2].animations.resize(2);
        }
        unit.effects[0] = std::make_unique<EFFECT_RECORD>();
        unit.effects[0]->firstWeapons.resize(2);
        unit.effects[0]->secondWeapons.resize(1);
        TypeParts().assign(5, TYPE_PARTS{});
        TypeParts()[1].links.resize(2);
        TypeParts()[0].slots.resize(2);
        GetObjectCreationHooks().types = &types;
        CreateObjectPools();
        CreatePlayerRelations(PLAYERS[1], 1, 1);
        PLAYERS[1].visibleLists[0][0].AddVisibleObject(&(*OBJECT_POOLS[kPoolMain])[0]);
        context.types = &types;
        context.maps[0] = &map;
        context.layerCount = 1;
    }
};

std::vector<uint8_t> Section() {
    kl::ByteWriter out;
    for (int pool : kSavedPoolOrder) WriteObjectPool(out, *OBJECT_POOLS[pool]);
    return out.bytes();
}

bool Load(const Session& session, const std::vector<uint8_t>& bytes) {
    ObjectFileReader reader(session.context);
    kl::ByteReader in(bytes.data(), bytes.size());
    return reader.ReadAllPools(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Session* session = new Session();
    ObjectFileReader reader(session->context);
    kl::ByteReader in(data, size);
    if (!reader.ReadAllPools(in)) {
        for (auto& pool : OBJECT_POOLS)
            if (pool->count != 0) std::abort();
        return 0;
    }
    const std::vector<uint8_t> written = Section();
    if (!Load(*session, written) || Section() != written) std::abort();
    return 0;
}
