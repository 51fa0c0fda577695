// A bitmap font as the device loads it: the picture file and its glyph table together. The input
// is a 4-byte little-endian picture length, the picture bytes, then the table text; a length
// beyond the input takes everything after it as the picture and leaves the table empty.
#include <cstddef>
#include <cstdint>
#include <string>

#include <stb/stb_image.h>

#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface16.h"
#include "engine/surface/text_draw.h"

namespace {

constexpr int64_t kMaxFontPicturePixels = int64_t(1) << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const size_t declared = size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 |
                            size_t(data[3]) << 24;
    const uint8_t* picture = data + 4;
    const size_t rest = size - 4;
    const size_t picture_size = declared < rest ? declared : rest;
    // Pictures beyond any font's size are the image target's business: here their decoding and
    // column copy would only cost seconds per input under the sanitizers.
    int w = 0;
    int h = 0;
    int channels = 0;
    if (picture_size <= size_t(INT32_MAX) &&
        stbi_info_from_memory(picture, static_cast<int>(picture_size), &w, &h, &channels) &&
        int64_t(w) * h > kMaxFontPicturePixels)
        return 0;
    // The table in its own allocation, so reading past it is caught.
    const std::string table(reinterpret_cast<const char*>(picture + picture_size), rest - picture_size);

    GFontList list;
    const int first = list.AddFont(picture, picture_size, table.data(), table.size());
    if ((first >= 0) != (list.GetCount() == 1)) __builtin_trap();
    if (first < 0) return 0;
    // The same font again is found, not added.
    if (list.AddFont(picture, picture_size, table.data(), table.size()) != first || list.GetCount() != 1)
        __builtin_trap();

    std::string sample;
    for (int c = 1; c < 256; ++c) sample += static_cast<char>(c);
    int width = 0;
    int height = 0;
    list.MeasureText(first, sample.c_str(), width, height);
    if (width < 0 || height != list.GetFont(first)->height) __builtin_trap();
    GFontList* previous = CurrentFontList;
    CurrentFontList = &list;
    GSurface16 surface;
    surface.Allocate(64, 20);
    DrawText(sample.c_str(), first, -3, &surface, 2, 0xFFFFFF, COLOR_DEFAULT);
    MakeTextSurface("Ab=", &surface, first, 0xFF0000, DISC_POINTS(1), 0, true);
    CurrentFontList = previous;
    return 0;
}
