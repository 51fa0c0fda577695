// "menu.ctl" read from bytes: never past the input; a file read whole is written back as the
// very bytes it was read from. Every best result read shows as a row of the best list and on the
// four pages of the statistics.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/catalogue.h"
#include "fuzz/result_screens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CEditKLDoc doc;
    CMagicString player;
    kl::ByteReader in(data, size);
    const bool whole = doc.ReadMenuCtlBytes(in, player);
    if (in.position() > size) __builtin_trap();
    FuzzResultScreens& screens = ResultScreens();
    screens.ShowList(doc.bestResults, kBestResultCount);
    for (const GAME_RESULT& result : doc.bestResults)
        if (!result.map.IsEmpty()) screens.ShowPages(result);
    if (!whole) return 0;
    kl::ByteWriter out;
    CEditKLDoc::WriteMenuCtlBytes(out, player, doc.bestResults);
    if (out.size() != in.position() || std::memcmp(out.bytes().data(), data, out.size()) != 0) __builtin_trap();
    return 0;
}
