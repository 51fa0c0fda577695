/*
 * Reads and writes the length-prefixed file form of String and holds its copying, padding and
 * replacing. Read and CopyIn reuse the present buffer when the new length equals the old; the
 * other changes build a new buffer first and then pass it to Adopt, which frees the old one.
 */
#include "engine/text/string.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/text/magic_string.h"

namespace {

constexpr int32_t kMaxFileLength = 32767;

}  // namespace

String::String(const CMagicString& other) : TextBuffer(other.text, other.length) {}

bool String::Read(kl::ByteReader& in) {
    const int16_t count = in.I16();
    if (!in.ok()) return false;
    if (count < 0) {
        in.Fail();
        return false;
    }
    if (!in.Require(static_cast<size_t>(count))) return false;
    if (count == 0) {
        MakeEmpty();
        return in.ok();
    }
    // count is above 0 here, so an equal length means an owned buffer and never the shared empty
    // one, which must not be written.
    if (count != length) Adopt(new char[static_cast<size_t>(count) + 1], count);
    in.Bytes(text, static_cast<size_t>(count));
    text[count] = '\0';
    return in.ok();
}

bool WriteString(kl::ByteWriter& out, const String& s) {
    // Read takes the length as signed, so 32768 would come back negative and be refused.
    if (s.length < 0 || s.length > kMaxFileLength) return false;
    out.U16(static_cast<uint16_t>(s.length));
    out.Bytes(s.text, static_cast<size_t>(s.length));
    return true;
}

bool String::Write(kl::ByteWriter& out) const { return WriteString(out, *this); }

String& String::Assign(const String& other) {
    if (&other != this) CopyIn(other.view());
    return *this;
}

String& String::Assign(const CMagicString& other) {
    CopyIn(other.view());
    return *this;
}

void String::CopyIn(std::string_view bytes) {
    // Empty bytes go to Replace, as an empty text may stand on the shared buffer; the memmove
    // below allows for bytes that lie in this text.
    if (static_cast<int32_t>(bytes.size()) != length || bytes.empty()) {
        Replace(bytes);
    } else {
        std::memmove(text, bytes.data(), bytes.size());
        text[length] = '\0';
    }
}

String String::LeftThrough(int32_t index) const {
    if (index < 0) return String();
    return Mid(0, index < length ? index + 1 : length);
}

void String::CentreInWidth(int32_t width) {
    if (length >= width) return;
    // "abc" in width 6 gets 1 space before it and 2 behind.
    const int32_t before = (width - length) / 2;
    char* buffer = new char[static_cast<size_t>(width) + 1];
    std::memset(buffer, ' ', static_cast<size_t>(width));
    std::memcpy(buffer + before, text, static_cast<size_t>(length));
    buffer[width] = '\0';
    Adopt(buffer, width);
}

String String::ReplaceAll(const String& search, const String& replacement) const {
    String result(*this);
    if (search.length == 0) return result;
    // When the replacement holds the search text, searching again from the start would find the
    // inserted copy forever, so the search goes on after it instead.
    const bool resumeAfter = replacement.view().find(search.view()) != std::string_view::npos;
    const int64_t growth = int64_t{replacement.length} - search.length;
    size_t from = 0;
    for (;;) {
        const std::string_view current = result.view();
        const size_t at = current.find(search.view(), from);
        // The growth is checked in 64 bits before joining; a text that would pass the limit is
        // returned with the remaining matches still in it.
        if (at == std::string_view::npos || result.length + growth > INT32_MAX - 1) return result;
        char* joined = kl::JoinTextBytes(current.substr(0, at), replacement.view(),
                                         current.substr(at + static_cast<size_t>(search.length)));
        result.Adopt(joined, static_cast<int32_t>(result.length + growth));
        // Starting again from 0 also finds matches formed by the join: "aabb" with "ab" replaced
        // by nothing becomes "ab", then empty.
        from = resumeAfter ? at + static_cast<size_t>(replacement.length) : 0;
    }
}

int32_t GetReadingTime(const String& s) {
    const int64_t characters = std::count_if(s.text, s.text + s.length, [](char c) { return c != ' '; });
    return static_cast<int32_t>(std::min<int64_t>(1000 + 100 * characters, INT32_MAX));
}
