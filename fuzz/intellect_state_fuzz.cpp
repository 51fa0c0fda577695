// The computer players' section of a saved game from arbitrary bytes, read into a session built
// once in code: as many types as the sample database holds (69) and 1,200 objects of every
// player in pool 0. Reading never crashes nor reads past the input; a refused section leaves
// no computer player; an accepted one is written again, and those bytes read back and write
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ai/intellect.h"
#include "data/game_config.h"
#include "data/object_type.h"
#include "engine/base/byte_io.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/saved_game.h"
#include "sim/session.h"

namespace {

constexpr int kTypeCount = 69;
constexpr int kObjectCount = 1200;

struct SESSION {
    OBJECT_TYPE_LIST types;

    SESSION() {
        GAME_CONFIG.disableErrorLog = true;  // refusals are expected here by the million
        types.types.resize(kTypeCount);
        types.typeCount = kTypeCount;
        for (int i = 0; i < kTypeCount; ++i)
            types.types[static_cast<size_t>(i)].kind = i % 7 == 0 ? kObjectBuilding : kObjectUnit;
        GetObjectCreationHooks().types = &types;
        CreateObjectPools(true);
        for (int i = 0; i < kObjectCount; ++i)
            AddObjectToPool(*GetPool(kPoolMain), types, i % 64, i / 64, static_cast<uint16_t>(i % kTypeCount),
                            static_cast<uint8_t>(i % kPlayerCount), 0, false);
        kl::ai::InstallComputerPlayers();
    }
};

bool Read(const uint8_t* data, size_t size, bool whole = false) {
    for (auto& ai : PLAYER_AI) ai.reset();
    kl::ByteReader in(data, size);
    return kl::ai::SavedIntellectProvider().Read(in) && (!whole || in.AtEnd());
}

std::vector<uint8_t> Written() {
    kl::ByteWriter out;
    kl::ai::SavedIntellectProvider().Write(out);
    return out.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SESSION* session = new SESSION;
    (void)session;
    if (!Read(data, size)) {
        for (const auto& ai : PLAYER_AI)
            if (ai) std::abort();
        return 0;
    }
    const std::vector<uint8_t> written = Written();
    if (!Read(written.data(), written.size(), true) || Written() != written) std::abort();
    return 0;
}
