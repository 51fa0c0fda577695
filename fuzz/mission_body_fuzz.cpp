// A mission body from arbitrary bytes: reading never crashes nor reads past the input, and a
// body that reads whole writes the same bytes after one more read. The same bytes as a world
// header and as a campaign body, too.
#include <cstddef>
#include <cstdint>

#include "data/mission.h"

namespace {

// A few types of every race table, so stored table entries find types by index and by name.
const OBJECT_TYPE_LIST& Types() {
    static OBJECT_TYPE_LIST* list = [] {
        auto* l = new OBJECT_TYPE_LIST;
        const struct {
            const char* name;
            int side, kind;
        } types[] = {{"KHall", 2, 4}, {"KMan", 2, 3}, {"KLore", 2, 1}, {"RHut", 1, 4}, {"RMan", 1, 3}, {"RLore", 1, 1}};
        l->types.reserve(6);
        for (const auto& t : types) {
            OBJECT_TYPE& type = l->types.emplace_back();
            type.name = String(t.name);
            type.side = static_cast<uint8_t>(t.side);
            type.kind = static_cast<uint8_t>(t.kind);
            type.costWood = 5;
        }
        l->typeCount = 6;
        return l;
    }();
    return *list;
}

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
    CheckStable<Mission>(data, size, &Types());
    CheckStable<World>(data, size, static_cast<Mission*>(nullptr));
    CheckStable<Company>(data, size);
    return 0;
}
