// File names at the edge between the system's CP1251 texts and the OS's UTF-8 (and the UTF-16 of
// wide names): conversions, case-blind comparison and wildcard matching. The first byte splits
// the rest into two names a and b. Raw bytes exercise malformed UTF-8; a and b read as CP1251
// and converted give well-formed names for the properties that need them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/cp1251.h"
#include "engine/platform/os_path.h"
#include "engine/text/utf.h"

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

// The CP1251 text back from its UTF-8 form: 0x98 (no character) reads back as '?'.
std::string Cp1251RoundTrip(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (static_cast<unsigned char>(c) == 0x98) c = '?';
    return out;
}

// Upper case of the Latin letters and of Cyrillic а..я in CP1251.
std::string SimpleUpper(std::string_view s) {
    std::string out(s);
    for (char& ch : out) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || c >= 0xE0) ch = static_cast<char>(c - 0x20);
    }
    return out;
}

bool HasLoneSurrogate(const std::u16string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
            ++i;
        else if (u >= 0xD800 && u <= 0xDFFF)
            return true;
    }
    return false;
}

// UTF-8 -> UTF-16 through a target of room units at a time, as a caller with a small buffer
// does; the result and the stopping point must not depend on room.
UtfResult Utf8ToUtf16(std::string_view utf8, size_t room, std::u16string& out, size_t& consumed) {
    out.clear();
    const auto* begin = reinterpret_cast<const uint8_t*>(utf8.data());
    const uint8_t* source = begin;
    const uint8_t* end = begin + utf8.size();
    std::vector<char16_t> buffer(room);
    for (;;) {
        char16_t* target = buffer.data();
        const uint8_t* before = source;
        const UtfResult result = ConvertUtf8ToUtf16(source, end, target, buffer.data() + room);
        Check(source >= before && source <= end && target >= buffer.data() &&
              target <= buffer.data() + room);
        out.append(buffer.data(), target);
        if (result == UTF_TARGET_EXHAUSTED && (source != before || target != buffer.data())) continue;
        consumed = size_t(source - begin);
        return result;
    }
}

UtfResult Utf16ToUtf8(const std::u16string& utf16, size_t room, std::string& out, size_t& consumed) {
    out.clear();
    const char16_t* source = utf16.data();
    const char16_t* end = source + utf16.size();
    std::vector<uint8_t> buffer(room);
    for (;;) {
        uint8_t* target = buffer.data();
        const char16_t* before = source;
        const UtfResult result = ConvertUtf16ToUtf8(source, end, target, buffer.data() + room);
        Check(source >= before && source <= end && target >= buffer.data() &&
              target <= buffer.data() + room);
        out.append(reinterpret_cast<const char*>(buffer.data()), size_t(target - buffer.data()));
        if (result == UTF_TARGET_EXHAUSTED && (source != before || target != buffer.data())) continue;
        consumed = size_t(source - utf16.data());
        return result;
    }
}

void CheckUtf(std::string_view raw, size_t room) {
    // Raw bytes to UTF-16 and the converted part back: the same bytes.
    std::u16string wide;
    size_t consumed = 0;
    const UtfResult to16 = Utf8ToUtf16(raw, raw.size() + 1, wide, consumed);
    Check(to16 != UTF_TARGET_EXHAUSTED);
    Check((to16 == UTF_CONVERTED) == (consumed == raw.size()));
    std::u16string wide_small;
    size_t consumed_small = 0;
    const UtfResult to16_small = Utf8ToUtf16(raw, room, wide_small, consumed_small);
    // A target of one unit cannot take a surrogate pair at all.
    if (to16_small != UTF_TARGET_EXHAUSTED || room >= 2) {
        Check(to16_small == to16 && consumed_small == consumed && wide_small == wide);
    }
    Check(!HasLoneSurrogate(wide));
    std::string back;
    size_t used = 0;
    Check(Utf16ToUtf8(wide, wide.size() * 3 + 1, back, used) == UTF_CONVERTED);
    Check(used == wide.size() && back == raw.substr(0, consumed));

    // Raw bytes as UTF-16 units: to UTF-8 and back is the identity unless a surrogate stands
    // alone (the lenient direction encodes it, the strict one refuses it).
    std::u16string units(raw.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(uint8_t(raw[2 * i]) | uint8_t(raw[2 * i + 1]) << 8);
    std::string narrow;
    const UtfResult to8 = Utf16ToUtf8(units, units.size() * 3 + 1, narrow, used);
    const bool ends_in_high = !units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF &&
                              (units.size() < 2 || !(units[units.size() - 2] >= 0xD800 &&
                                                     units[units.size() - 2] <= 0xDBFF));
    Check(to8 == UTF_CONVERTED || to8 == UTF_SOURCE_EXHAUSTED);
    Check(to8 == UTF_CONVERTED ? used == units.size() : used == units.size() - 1);
    std::string narrow_small;
    size_t used_small = 0;
    const UtfResult to8_small = Utf16ToUtf8(units, room, narrow_small, used_small);
    if (to8_small != UTF_TARGET_EXHAUSTED || room >= 4)
        Check(to8_small == to8 && used_small == used && narrow_small == narrow);
    const std::u16string converted = units.substr(0, used);
    if (!HasLoneSurrogate(converted)) {
        std::u16string again;
        Check(Utf8ToUtf16(narrow, narrow.size() + 1, again, consumed) == UTF_CONVERTED);
        Check(again == converted);
    }
    (void)ends_in_high;
}

void CheckCp1251(std::string_view raw, const std::string& a_utf8) {
    // Any bytes: no crash, at most one CP1251 byte per UTF-8 byte.
    const std::string text = kl::Utf8ToCp1251(raw);
    Check(text.size() <= raw.size());
    Check(kl::OsPathToText(raw) == text);
    // CP1251 -> UTF-8 -> CP1251 is the identity for every byte the code page maps.
    Check(kl::Utf8ToCp1251(kl::Cp1251ToUtf8(raw)) == Cp1251RoundTrip(raw));
    std::string slashed = Cp1251RoundTrip(raw);
    for (char& c : slashed)
        if (c == '\\') c = '/';
    Check(kl::OsPathToText(kl::NameToOsPath(raw)) == slashed);
    // Converted text is well-formed UTF-8: the strict converter takes all of it.
    std::u16string wide;
    size_t consumed = 0;
    Check(Utf8ToUtf16(a_utf8, a_utf8.size() + 1, wide, consumed) == UTF_CONVERTED);
}

void CheckNames(std::string_view a, std::string_view b, const std::string& a_utf8,
                const std::string& b_utf8, std::string_view a_cp) {
    Check(kl::SameNameIgnoringCase(a, a));
    Check(kl::SameNameIgnoringCase(a, b) == kl::SameNameIgnoringCase(b, a));
    Check(!kl::NameLessForListing(a, a));
    Check(!(kl::NameLessForListing(a, b) && kl::NameLessForListing(b, a)));
    if (kl::SameNameIgnoringCase(a, b) && a != b) Check(kl::NameLessForListing(a, b) != kl::NameLessForListing(b, a));
    Check(kl::SameNameIgnoringCase(a_utf8, kl::Cp1251ToUtf8(SimpleUpper(a_cp))));

    // A pattern matches itself ("*" and "?" match themselves too), "*" matches everything.
    Check(kl::MatchesWildcard(a, a));
    Check(kl::MatchesWildcard(a, "*"));
    Check(kl::MatchesWildcard(a, "**"));
    Check(kl::MatchesWildcard(a_utf8, kl::Cp1251ToUtf8(SimpleUpper(a_cp))));
    // Without wildcards, matching is case-blind equality.
    if (b.find_first_of("*?") == std::string_view::npos)
        Check(kl::MatchesWildcard(a, b) == kl::SameNameIgnoringCase(a, b));
    // On well-formed names, pieces joined match a pattern of their pieces and stars.
    const std::string joined = a_utf8 + b_utf8;
    Check(kl::MatchesWildcard(joined, "*" + b_utf8));
    Check(kl::MatchesWildcard(joined, a_utf8 + "*"));
    Check(kl::MatchesWildcard(joined, a_utf8 + "*" + b_utf8));
    Check(kl::MatchesWildcard("x" + joined + "y", "*" + a_utf8 + "*" + b_utf8 + "*"));
    // Each character of a well-formed name matched by "?": one "?" per code point.
    std::string marks;
    for (size_t i = 0; i < a_cp.size(); ++i) marks += '?';
    Check(kl::MatchesWildcard(a_utf8, marks));
    Check(!kl::MatchesWildcard(a_utf8, marks + "?"));

    const std::string absolute = kl::AbsoluteOsPath(a, b);
    Check(!absolute.empty() && absolute[0] == '/');
    Check(kl::AbsoluteOsPath(absolute, "/") == absolute);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string all(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = data[0] % (all.size() + 1);
    const std::string a = all.substr(0, split);
    const std::string b = all.substr(split);
    const std::string a_utf8 = kl::Cp1251ToUtf8(a);
    const std::string b_utf8 = kl::Cp1251ToUtf8(b);

    CheckUtf(all, 1 + data[0] % 7);
    CheckCp1251(all, a_utf8);
    CheckNames(a, b, a_utf8, b_utf8, a);
    return 0;
}
