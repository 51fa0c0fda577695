// The editor's campaign tree read from arbitrary bytes: the reader never reads past the input,
// and a file it accepts writes back as the same tree, whose next write gives the same bytes
// (the first write only settles what the records themselves settle on reading: a flag, an old
// colour, entries of types the database does not have). Read as the autosave it writes the same.
#include <cstddef>
#include <cstdint>

#include "editor/campaign_tree.h"
#include "editor/campaign_tree_file.h"

namespace {

// A few types of every race table, so that stored table entries find types by name.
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

bool Read(const uint8_t* data, size_t size, bool autosave, CampaignTree& tree) {
    tree.types = &Types();
    kl::ByteReader in(data, size);
    const bool read = ReadCampaignTree(in, autosave, String(), tree);
    if (in.position() > size) __builtin_trap();
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CampaignTree tree;
    if (!Read(data, size, false, tree)) return 0;
    kl::ByteWriter first;
    if (!WriteCampaignTree(tree, first, false)) __builtin_trap();

    CampaignTree back;
    if (!Read(first.bytes().data(), first.size(), false, back) || back.NodeCount() != tree.NodeCount()) __builtin_trap();
    kl::ByteWriter second;
    if (!WriteCampaignTree(back, second, false) || second.bytes() != first.bytes()) __builtin_trap();

    CampaignTree autosave;
    if (!Read(first.bytes().data(), first.size(), true, autosave)) __builtin_trap();
    kl::ByteWriter third;
    if (!WriteCampaignTree(autosave, third, true) || third.bytes() != first.bytes()) __builtin_trap();
    return 0;
}
