// "menu.ctl" read from bytes: never past the input; a file read whole is written back as the
// very bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CEditKLDoc doc;
    CMagicString player;
    kl::ByteReader in(data, size);
    const bool whole = doc.ReadMenuCtlBytes(in, player);
    if (in.position() > size) __builtin_trap();
    if (!whole) return 0;
    kl::ByteWriter out;
    CEditKLDoc::WriteMenuCtlBytes(out, player, doc.bestResults);
    if (out.size() != in.position() || std::memcmp(out.bytes().data(), data, out.size()) != 0) __builtin_trap();
    return 0;
}
