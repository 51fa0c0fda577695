// A queued command of a saved game from arbitrary bytes: reading never crashes nor reads past
// the input, and a command that reads whole writes the bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/base/byte_io.h"
#include "sim/command_queue.h"
#include "sim/object_pool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool pools = (CreateObjectPools(), true);
    (void)pools;
    QUEUED_COMMAND command;
    kl::ByteReader in(data, size);
    if (!ReadQueuedCommand(in, command)) return 0;
    const size_t used = size - in.remaining();
    kl::ByteWriter out;
    WriteQueuedCommand(out, command);
    if (out.bytes().size() != used || std::memcmp(out.bytes().data(), data, used) != 0) std::abort();
    return 0;
}
