// A mission body from arbitrary bytes: reading never crashes nor reads past the input, and a
// body that reads whole writes the same bytes after one more read. The same bytes as a world
// header and as a campaign body, too.
#include <cstddef>
#include <cstdint>

#include "data/mission.h"
#include "fuzz/fuzz_types.h"

namespace {

template <class NODE, class... ARGS>
void CheckStable(const uint8_t* data, size_t size, ARGS... args) {
    NODE node(args...);
    kl::ByteReader in(data, size);
    if (!node.Read(in, false)) return;
    kl::ByteWriter first;
    node.Write(first, false);
    NODE back(args...);
    kl::ByteReader again(first.bytes().data(), first.size());
    if (!back.Read(again, false) || !again.AtEnd()) __builtin_trap();
    kl::ByteWriter second;
    back.Write(second, false);
    if (second.bytes() != first.bytes()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckStable<Mission>(data, size, &FuzzRaceTypes());
    CheckStable<World>(data, size, static_cast<Mission*>(nullptr));
    CheckStable<Company>(data, size);
    return 0;
}
