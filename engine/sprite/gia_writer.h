#pragma once
// Holds GIA_SPRITE_HEADER and GiaArchiveWriter.
// Builds the bytes of a sprite archive (.gia): the depth byte, the sprite records and the
// palettes, in the layout the sprite manager reads. Tests and the sample-data generator use it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/raster/pixel_codes.h"

namespace kl {

// The header values of one sprite record (the name is CP1251 bytes, at most 127 of them).
struct GIA_SPRITE_HEADER {
    std::string name;
    int32_t footprint_rows = 0;
    int32_t footprint_columns = 0;
    int32_t anchor_x = 0;
    int32_t anchor_y = 0;
    int32_t lift = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t extra = 0;
};

class GiaArchiveWriter {
public:
    // depth: 15 (5:5:5) or 16 (5:6:5), the depth of the palette colours.
    explicit GiaArchiveWriter(uint8_t depth = 15) : depth_(depth) {}

    // Adds a palette of at most 255 colours in the archive's depth; answers its number
    // relative to the archive, -1 when it has too many colours.
    int AddPalette(const std::vector<uint16_t>& colours);
    // Adds a sprite with its pixel codes as they stand; answers its number in the archive, -1
    // when the name is longer than 127 bytes.
    int AddSprite(const GIA_SPRITE_HEADER& header, std::vector<uint8_t> codes);
    // Adds a sprite encoded from an image (EncodePixelCodes); width and height are the image's.
    int AddImage(GIA_SPRITE_HEADER header, const CODE_IMAGE& image);

    int SpriteCount() const { return static_cast<int>(sprites_.size()); }
    int PaletteCount() const { return static_cast<int>(palettes_.size()); }

    // The archive's bytes.
    std::vector<uint8_t> Bytes() const;
    // Writes the bytes through a temporary file renamed over path; false when that fails.
    bool WriteFile(const std::filesystem::path& path) const;

private:
    struct Record {
        GIA_SPRITE_HEADER header;
        std::vector<uint8_t> codes;
    };
    uint8_t depth_;
    std::vector<Record> sprites_;
    std::vector<std::vector<uint16_t>> palettes_;
};

}  // namespace kl
