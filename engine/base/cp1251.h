#pragma once
// Every text inside the system is 8-bit code page 1251. Source files are UTF-8, so Russian
// literals go through "..."_cp, which turns a UTF-8 literal into its CP1251 bytes at compile
// time (a character outside CP1251 does not compile). The runtime conversions serve the edges
// only: file names, SDL and Qt texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kl {

// Unicode code point of each CP1251 byte 0x80..0xFF; 0 where the code page has no character.
inline constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The CP1251 byte of a code point, or -1 when the code page cannot hold it.
constexpr int Cp1251FromCodePoint(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp >= 0x410 && cp <= 0x44F) return static_cast<int>(cp - 0x410 + 0xC0);
    for (int i = 0; i < 128; ++i)
        if (kCp1251High[i] != 0 && kCp1251High[i] == cp) return 0x80 + i;
    return -1;
}

constexpr char32_t CodePointFromCp1251(unsigned char c) {
    return c < 0x80 ? char32_t(c) : char32_t(kCp1251High[c - 0x80]);
}

// Decodes one UTF-8 character at s[i] (i advanced past it); answers 0xFFFFFFFF on a malformed one.
constexpr char32_t DecodeUtf8(std::string_view s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return 0xFFFFFFFF;
    }
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) {
            ++i;
            return 0xFFFFFFFF;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    i += extra + 1;
    return cp;
}

namespace detail {

template <size_t N>
struct Utf8Literal {
    char bytes[N]{};
    consteval Utf8Literal(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
    constexpr std::string_view view() const { return {bytes, N - 1}; }
};

void CharacterOutsideCp1251();  // not constexpr: reaching it stops the compilation

consteval size_t Cp1251Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n)
        if (Cp1251FromCodePoint(DecodeUtf8(s, i)) < 0) CharacterOutsideCp1251();
    return n;
}

template <size_t M>
struct Cp1251Text {
    char text[M + 1]{};
    constexpr const char* c_str() const { return text; }
    constexpr size_t size() const { return M; }
    constexpr std::string_view view() const { return {text, M}; }
    constexpr operator const char*() const { return text; }
};

template <Utf8Literal S>
consteval auto ConvertLiteral() {
    Cp1251Text<Cp1251Length(S.view())> out;
    size_t n = 0;
    for (size_t i = 0; i < S.view().size();)
        out.text[n++] = static_cast<char>(Cp1251FromCodePoint(DecodeUtf8(S.view(), i)));
    return out;
}

template <Utf8Literal S>
inline constexpr auto kCp1251Literal = ConvertLiteral<S>();

}  // namespace detail

// "Ошибка программы"_cp: the CP1251 bytes, NUL-terminated, with static storage.
template <detail::Utf8Literal S>
constexpr const auto& operator""_cp() {
    return detail::kCp1251Literal<S>;
}

// Runtime conversions at the edges. Characters CP1251 cannot hold become '?'.
std::string Utf8ToCp1251(std::string_view utf8);
std::string Cp1251ToUtf8(std::string_view cp1251);

}  // namespace kl

using kl::operator""_cp;
