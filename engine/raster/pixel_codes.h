#pragma once
// The pixel codes of sprite archives: how an image is stored in an archive and read back. One
// writer (the archive writer, the sample-data generator) and one reader (the rasteriser, the
// palette scan of the sprite manager) share this file.
//
// A stream is read from the image's top-left corner with a cursor (column, row). A code begins
// with a byte b:
//   b & 0xC0 == 0xC0        end of the stream.
//   b & 0xC0 == 0x80        palette switch: the palette ((b & 0x1F) << 8 | next byte),
//                           relative to the archive's first, then a count byte n and n pixel
//                           bytes of the new palette at the cursor (the cursor moves n on).
//   otherwise               a two-byte code [b, c] with v = (b & 0x1F) << 8 | c:
//                           b & 0x40 clear: skip v transparent pixels to the right;
//                           b & 0x40 set:   v rows down, back to column 0;
//                           then, when b & 0x20 is set, a count byte n and n pixel bytes of the
//                           current palette at the cursor.
// A pixel byte is an index into the current palette; index 0 is the team-colour slot. Pixels
// outside the image, indices beyond the palette's size, and pixels before the first palette
// switch draw nothing. A stream that runs out of bytes ends there.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kl {

constexpr int kMaxPaletteNumber = 0x1FFF;  // relative palette numbers fit 13 bits
constexpr uint8_t kCodeEnd = 0xC0;

// Reads one stream, bounded by its size. Each call of Next yields one span of pixel bytes.
struct PIXEL_SPAN {
    int32_t column = 0;
    int32_t row = 0;
    int32_t palette = -1;  // relative palette number, -1 before the first switch
    const uint8_t* bytes = nullptr;
    int32_t count = 0;
};

class PixelCodeReader {
public:
    PixelCodeReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // False at the end code, at the end of the data, or at a code cut off by the end.
    bool Next(PIXEL_SPAN& span);
    // Whether the stream ended with its end code (not cut off).
    bool EndedCleanly() const { return clean_end_; }
    size_t position() const { return pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    int32_t column_ = 0;
    int32_t row_ = 0;
    int32_t palette_ = -1;
    bool clean_end_ = false;
};

// Calls visit(palette) for each palette switch of the stream, in order (the palette scan).
template <typename Visit>
void ForEachPaletteSwitch(const uint8_t* data, size_t size, Visit visit) {
    PixelCodeReader reader(data, size);
    PIXEL_SPAN span;
    int32_t last = -2;
    while (reader.Next(span)) {
        if (span.palette != last && span.palette >= 0) visit(span.palette);
        last = span.palette;
    }
}

// An image to encode: width x height palette indices, and for each pixel its relative palette
// number (-1 = transparent). Writes the shortest plain stream: skips over transparent pixels,
// row moves, a palette switch whenever the palette changes, spans of at most 255 pixels.
struct CODE_IMAGE {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<int16_t> palette;  // per pixel, -1 transparent
    std::vector<uint8_t> index;    // per pixel
};
std::vector<uint8_t> EncodePixelCodes(const CODE_IMAGE& image);

}  // namespace kl
