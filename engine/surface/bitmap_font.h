#pragma once
// Holds SYMBOL, FONT_PICTURE, BITMAP_FONT and GFontList (font_list.cpp).
// Bitmap fonts: a picture whose alpha channel holds the glyphs plus a text table naming the font
// and giving the rectangle of each glyph for the codes 32..255. GFontList is the list of
// registered fonts that the display device holds (GDevice::AddFont / RegisterFont / MeasureText
// forward to it); a font index is a position in that list. DrawText and MakeTextSurface use the
// list CurrentFontList points at.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/text/magic_string.h"

// One glyph: width columns of height coverage values 0..1, column-major.
class SYMBOL {
public:
    SYMBOL() = default;
    virtual ~SYMBOL() = default;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    float GetCoverage(int column, int row) const { return planes_[size_t(column) * height_ + row]; }
    const float* GetColumn(int column) const { return planes_.data() + size_t(column) * height_; }
    // plane[i][j] = picture alpha at (x + i, y + j) / 255; the caller keeps the rectangle inside.
    void SetPlanes(const struct FONT_PICTURE& picture, int x, int y, int width, int height);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<float> planes_;
};

// The alpha channel of a font picture, one column after another: alpha[x * height + y].
struct FONT_PICTURE {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
    uint8_t At(int x, int y) const { return alpha[size_t(x) * height + y]; }
};

constexpr int kFontFirstCode = 32;
constexpr int kFontGlyphCount = 224;

class BITMAP_FONT {
public:
    BITMAP_FONT() = default;
    virtual ~BITMAP_FONT() = default;

    void AssignHeader(const BITMAP_FONT& other);
    // Byte-equal names and equal height, weight and italic.
    bool SameAs(const BITMAP_FONT& other) const;

    CMagicString name;
    int height = 0;
    int weight = 0;
    int italic = 0;
    SYMBOL glyphs[kFontGlyphCount];  // glyph i is code 32 + i

    // Glyph of a text byte, or null for the codes below 32 (they have no glyph).
    const SYMBOL* GetGlyph(unsigned char code) const {
        return code < kFontFirstCode ? nullptr : &glyphs[code - kFontFirstCode];
    }
};

// The value after the first "key=" up to the end of its line (CR or LF); empty when absent.
CMagicString GetDescriptionValue(std::string_view text, const char* key);
// The bytes from position up to a CR, an LF or the end of the text.
CMagicString GetDescriptionLine(std::string_view text, size_t position);

class GFontList {
public:
    GFontList() = default;
    GFontList(const GFontList&) = delete;
    GFontList& operator=(const GFontList&) = delete;
    ~GFontList();

    // Decodes the picture (PNG, JPEG, BMP or TGA) and registers it; -1 when it cannot be decoded.
    int AddFont(const void* picture, size_t picture_size, const char* description,
                size_t description_size);
    // Index of an equal font already registered, else the new font's index; -1 for a missing
    // header value, a missing table head, a missing or malformed row, a glyph rectangle that
    // leaves the picture or glyphs of more than 2^24 coverage values in all (nothing is kept
    // then).
    int RegisterFont(const FONT_PICTURE& picture, std::string_view description);
    // Height = the font's height, width = the sum of the glyph widths; both 0 for a null text
    // or a bad index. Bytes below 32 measure nothing.
    void MeasureText(int font, const char* text, int& width, int& height) const;
    // Null for an index outside the list.
    const BITMAP_FONT* GetFont(int index) const;
    int GetCount() const { return static_cast<int>(fonts_.size()); }

private:
    std::vector<BITMAP_FONT*> fonts_;
};

// The font list of the current display device (the device sets it); null when there is none.
extern GFontList* CurrentFontList;
