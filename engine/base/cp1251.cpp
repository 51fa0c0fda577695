/*
 * Converts run-time text between UTF-8 and CP1251 one character at a time, putting '?' where the
 * target has no match.
 */
#include "engine/base/cp1251.h"

namespace kl {

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        // DecodeUtf8 moves i on by one byte at a malformed spot, so the loop always advances.
        const int c = Cp1251FromCodePoint(DecodeUtf8(utf8, i));
        out.push_back(c < 0 ? '?' : static_cast<char>(c));
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (const char ch : cp1251) {
        char32_t cp = CodePointFromCp1251(static_cast<unsigned char>(ch));
        if (cp == 0 && ch != 0) cp = '?';  // 0x98 has no character
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            // Three bytes are enough, as the table holds 16-bit code points: 0x80 is U+20AC and
            // becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace kl
