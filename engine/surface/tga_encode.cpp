#include "engine/surface/tga_encode.h"

#include "engine/base/byte_io.h"

namespace kl {

std::vector<uint8_t> EncodeTga32(int width, int height, std::span<const uint32_t> argb) {
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF ||
        argb.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return {};
    ByteWriter out;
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

}  // namespace kl
