// The editor's campaign tree read from arbitrary bytes: the reader never reads past the input,
// and a file it accepts writes back as the same tree, whose next write gives the same bytes
// (the first write only settles what the records themselves settle on reading: a flag, an old
// colour, entries of types the database does not have). Read as the autosave it writes the same.
#include <cstddef>
#include <cstdint>

#include "editor/campaign_tree.h"
#include "editor/campaign_tree_file.h"
#include "fuzz/fuzz_types.h"

namespace {

bool Read(const uint8_t* data, size_t size, bool autosave, CampaignTree& tree) {
    tree.types = &FuzzRaceTypes();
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
