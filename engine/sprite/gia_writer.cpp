/*
 * Gathers palettes and sprite records in memory, then lays them out as one archive. The add
 * methods refuse what would not fit the format, so Bytes can narrow the lengths without checking
 * again. The numbers they return are positions in order of adding, which is also the order
 * written. WriteFile builds all the bytes before it writes.
 */
#include "engine/sprite/gia_writer.h"

#include <utility>

#include "engine/base/byte_io.h"
#include "engine/base/file_io.h"

namespace kl {

int GiaArchiveWriter::AddPalette(const std::vector<uint16_t>& colours) {
    // The count is stored in one byte, where 256 would become 0.
    if (colours.size() > 255) return -1;
    palettes_.push_back(colours);
    return PaletteCount() - 1;
}

int GiaArchiveWriter::AddSprite(const GIA_SPRITE_HEADER& header, std::vector<uint8_t> codes) {
    if (header.name.size() > 127) return -1;
    sprites_.push_back({header, std::move(codes)});
    return SpriteCount() - 1;
}

int GiaArchiveWriter::AddImage(GIA_SPRITE_HEADER header, const CODE_IMAGE& image) {
    header.width = image.width;
    header.height = image.height;
    return AddSprite(header, EncodePixelCodes(image));
}

std::vector<uint8_t> GiaArchiveWriter::Bytes() const {
    ByteWriter out;
    out.U8(depth_);
    out.I32(SpriteCount());
    for (const Record& r : sprites_) {
        const GIA_SPRITE_HEADER& h = r.header;
        out.U8(static_cast<uint8_t>(h.name.size()));
        out.Bytes(h.name.data(), h.name.size());
        // This order must match the one in which Sprite::ReadHeader takes its values; the code
        // size follows as the ninth.
        for (int32_t v : {h.footprint_rows, h.footprint_columns, h.anchor_x, h.anchor_y, h.lift,
                          h.width, h.height, h.extra})
            out.I32(v);
        out.I32(static_cast<int32_t>(r.codes.size()));
        out.Bytes(r.codes.data(), r.codes.size());
    }
    out.I32(PaletteCount());
    for (const std::vector<uint16_t>& p : palettes_) {
        out.U8(static_cast<uint8_t>(p.size()));
        for (uint16_t c : p) out.U16(c);
    }
    return std::move(out.bytes());
}

bool GiaArchiveWriter::WriteFile(const std::filesystem::path& path) const {
    const std::vector<uint8_t> bytes = Bytes();
    return WriteFileReplacing(path, bytes.data(), bytes.size());
}

}  // namespace kl
