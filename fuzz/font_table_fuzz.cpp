// The glyph table of a bitmap font (the .txt beside the picture), registered against a fixed
// picture, then measured and drawn with.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/surface/bitmap_font.h"
#include "engine/surface/surface16.h"
#include "engine/surface/text_draw.h"

namespace {

// Registers one table twice against a synthetic picture: both calls must return the same index,
// and the list must hold one font exactly when that index is non-negative. An accepted font is
// then measured and drawn from a list made anew for each input.
FONT_PICTURE MakePicture() {
    FONT_PICTURE p;
    p.width = 256;
    p.height = 16;
    p.alpha.resize(size_t(p.width) * p.height);
    // The product wraps at 256, so i = 7 gives 259, stored as 3.
    for (size_t i = 0; i < p.alpha.size(); ++i) p.alpha[i] = uint8_t(i * 37);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FONT_PICTURE picture = MakePicture();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GFontList list;
    const int first = list.RegisterFont(picture, text);
    const int second = list.RegisterFont(picture, text);
    if (first != second || (first >= 0) != (list.GetCount() == 1)) __builtin_trap();
    if (first < 0) return 0;

    std::string sample;
    // Zero is left out because it would end the C string early.
    for (int c = 1; c < 256; ++c) sample += static_cast<char>(c);
    int width = 0;
    int height = 0;
    list.MeasureText(first, sample.c_str(), width, height);
    GFontList* previous = CurrentFontList;
    // The draw calls get only a font index, so this global supplies the list; it is restored
    // before the local list is destroyed.
    CurrentFontList = &list;
    GSurface16 surface;
    surface.Allocate(64, 20);
    DrawText(sample.c_str(), first, -3, &surface, 2, 0xFFFFFF, COLOR_DEFAULT);
    DrawText(sample.c_str() + 100, first, 0, &surface, -5, 0x00FF00, 0);
    MakeTextSurface("Ab=", &surface, first, 0xFF0000, DISC_POINTS(1), 0, true);
    CurrentFontList = previous;
    return 0;
}
