// A player record of a saved game from arbitrary bytes, on two layers and three object types:
// reading never crashes nor reads past the input, and a record that reads whole writes bytes
// that read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/base/byte_io.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"

namespace {

const PLAYER_FILE_SHAPE kShape{.layerCount = 2, .typeCount = 3};

std::vector<uint8_t> Written(const PLAYER_STATE& record) {
    kl::ByteWriter out;
    WritePlayerState(out, record, kShape);
    return out.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool pools = (CreateObjectPools(), true);
    (void)pools;
    PLAYER_STATE record;
    kl::ByteReader in(data, size);
    if (!ReadPlayerState(in, record, kShape)) return 0;
    const std::vector<uint8_t> written = Written(record);
    PLAYER_STATE again;
    kl::ByteReader back(written.data(), written.size());
    if (!ReadPlayerState(back, again, kShape) || !back.AtEnd() || Written(again) != written) std::abort();
    return 0;
}
