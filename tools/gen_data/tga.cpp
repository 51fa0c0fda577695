#include "engine/base/byte_io.h"
#include "tools/gen_data/generator.h"

std::vector<uint8_t> EncodeTga32(int width, int height, const std::vector<uint32_t>& argb) {
    kl::ByteWriter out;
    out.U8(0);   // no image id
    out.U8(0);   // no colour map
    out.U8(2);   // uncompressed true colour
    out.Bytes("\0\0\0\0\0", 5);  // no colour map entries
    out.U16(0);  // x origin
    out.U16(0);  // y origin
    out.U16(static_cast<uint16_t>(width));
    out.U16(static_cast<uint16_t>(height));
    out.U8(32);
    out.U8(8);  // eight alpha bits, bottom-left origin
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) out.U32(argb[static_cast<size_t>(y) * width + x]);
    return out.bytes();
}
