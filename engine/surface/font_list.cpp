/*
 * Turns a font picture and its text description into a BITMAP_FONT and keeps the fonts in a list
 * addressed by index. AddFont decodes the picture, keeps only its alpha channel and passes it to
 * RegisterFont, which reads the head values, looks for an equal font already held and only then
 * reads the glyph rows. A font joins the list after all its rows were accepted, so a refused one
 * answers -1 and leaves the list unchanged. The list owns its fonts; MeasureText and GetFont take
 * the indexes it handed out.
 */
#include <climits>
#include <memory>

#include "engine/surface/bitmap_font.h"
#include "engine/surface/image_decode.h"
#include "engine/surface/surface.h"

GFontList* CurrentFontList = nullptr;

namespace {

// atoi's reading (blanks, sign, leading digits, the rest ignored), saturating instead of
// overflowing.
int ParseNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        // Pinning the value at INT_MAX + 1 keeps the next multiplication inside 64 bits however
        // many digits follow, and still lets "-2147483648" reach INT_MIN exactly.
        if (value > INT_MAX) value = int64_t(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool InsidePicture(const FONT_PICTURE& picture, int x, int y, int width, int height) {
    // Summed in 64 bits because ParseNumber can return INT_MAX for both x and width. A rectangle
    // ending exactly on the picture's edge passes.
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && int64_t(x) + width <= picture.width &&
           int64_t(y) + height <= picture.height;
}

// A font of this many coverage values (64 MB of planes) is far beyond any real font; a small
// run-length picture with a tall font height and wide rows must not make us allocate gigabytes.
constexpr int64_t kMaxFontCells = int64_t(1) << 24;

// Reads the 224 glyph rows that follow the table head into font; false on a missing or
// malformed row, a rectangle outside the picture or planes beyond kMaxFontCells. Every row is
// checked before any plane is made.
bool ReadGlyphRows(std::string_view text, size_t position, const FONT_PICTURE& picture,
                   BITMAP_FONT& font) {
    struct Rect {
        int x, y, width;
    };
    Rect rects[kFontGlyphCount];
    int64_t cells = 0;
    for (Rect& rect : rects) {
        // Whatever stands before the sign is skipped, so rows belong to glyphs by their order, not
        // by the character written in front.
        const size_t sign = text.find('=', position);
        if (sign == std::string_view::npos) return false;
        position = sign + 1;
        // The row of "=" itself reads "==x,y,width".
        if (position < text.size() && text[position] == '=') ++position;
        const CMagicString line = GetDescriptionLine(text, position);
        const std::string_view row = line.view();
        const size_t first = row.find(',');
        if (first == std::string_view::npos) return false;
        const size_t second = row.find(',', first + 1);
        // The width needs at least one character after the second comma, while an empty x or y
        // reads as 0.
        if (second == std::string_view::npos || second + 1 >= row.size()) return false;
        rect.x = ParseNumber(row.substr(0, first));
        rect.y = ParseNumber(row.substr(first + 1, second - first - 1));
        rect.width = ParseNumber(row.substr(second + 1));
        if (!InsidePicture(picture, rect.x, rect.y, rect.width, font.height)) return false;
        cells += int64_t(rect.width) * font.height;
        // Tested after each row, so the sum stops growing early. At a font height of 32 the widths
        // may total 524288.
        if (cells > kMaxFontCells) return false;
    }
    for (int code = 0; code < kFontGlyphCount; ++code)
        font.glyphs[code].SetPlanes(picture, rects[code].x, rects[code].y, rects[code].width, font.height);
    return true;
}

}  // namespace

GFontList::~GFontList() {
    for (BITMAP_FONT* font : fonts_) delete font;
    if (CurrentFontList == this) CurrentFontList = nullptr;
}

int GFontList::AddFont(const void* picture, size_t picture_size, const char* description,
                       size_t description_size) {
    int width = 0;
    int height = 0;
    const kl::RgbaPixels rgba = kl::DecodeRgba(picture, picture_size, width, height);
    if (!rgba) return -1;
    FONT_PICTURE columns;
    columns.width = width;
    columns.height = height;
    // The alpha is stored column by column: in a picture 4 high, pixel (2, 1) lands at 2 * 4 + 1 =
    // 9.
    columns.alpha.resize(size_t(width) * height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            columns.alpha[size_t(x) * height + y] = rgba[(size_t(y) * width + x) * 4 + 3];
    std::string_view text;
    if (description != nullptr) {
        text = std::string_view(description, description_size);
        // Without a zero byte find answers npos and substr keeps the whole text, so the
        // description needs no terminator.
        text = text.substr(0, text.find('\0'));
    }
    return RegisterFont(columns, text);
}

int GFontList::RegisterFont(const FONT_PICTURE& picture, std::string_view description) {
    // ReadGlyphRows checks rectangles against width and height only, so the alpha must really hold
    // that many values.
    if (picture.width < 0 || picture.height < 0 ||
        picture.alpha.size() != size_t(picture.width) * size_t(picture.height))
        return -1;
    auto font = std::make_unique<BITMAP_FONT>();
    font->name = GetDescriptionValue(description, "Font");
    if (font->name.IsEmpty()) return -1;
    const CMagicString height = GetDescriptionValue(description, "Height");
    const CMagicString weight = GetDescriptionValue(description, "Weight");
    const CMagicString italic = GetDescriptionValue(description, "Italic");
    if (height.IsEmpty() || weight.IsEmpty() || italic.IsEmpty()) return -1;
    font->height = ParseNumber(height.view());
    font->weight = ParseNumber(weight.view());
    font->italic = ParseNumber(italic.view()) != 0 ? 1 : 0;
    if (font->height < 0) return -1;

    const size_t head = description.find("x,y,width");
    if (head == std::string_view::npos) return -1;

    // A duplicate answers the index of the font already held; its glyph rows are not read and the
    // new object is freed on return.
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i]->SameAs(*font)) return static_cast<int>(i);

    if (!ReadGlyphRows(description, head, picture, *font)) return -1;
    fonts_.push_back(font.release());
    return static_cast<int>(fonts_.size()) - 1;
}

void GFontList::MeasureText(int font, const char* text, int& width, int& height) const {
    width = 0;
    height = 0;
    const BITMAP_FONT* f = GetFont(font);
    // Both sizes are zero by now, so a null text or unknown font measures 0 x 0, while an empty
    // text still gets the font's height.
    if (text == nullptr || f == nullptr) return;
    height = f->height;
    for (const char* p = text; *p != 0; ++p) {
        // The cast keeps bytes from 128 up from becoming negative codes where char is signed.
        const SYMBOL* glyph = f->GetGlyph(static_cast<unsigned char>(*p));
        if (glyph != nullptr) width += glyph->GetWidth();
    }
}

const BITMAP_FONT* GFontList::GetFont(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return fonts_[index];
}
