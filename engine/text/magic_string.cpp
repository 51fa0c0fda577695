/*
 * Builds changed text in a new buffer and hands it to TextBuffer, whose Adopt frees the old one,
 * so a pointer taken from text must be fetched again after a change.
 */
#include "engine/text/magic_string.h"

#include <algorithm>
#include <charconv>
#include <cstring>

CMagicString& CMagicString::Assign(const CMagicString& other) {
    if (&other != this) Replace(other.view());
    return *this;
}

CMagicString& CMagicString::AssignText(const char* s) {
    Replace(s ? std::string_view(s) : std::string_view());
    return *this;
}

CMagicString& CMagicString::AssignInt(int32_t value) {
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Replace({digits, static_cast<size_t>(end - digits)});
    return *this;
}

CMagicString& CMagicString::Append(const CMagicString& other) {
    // The join is finished before Adopt frees the old buffer, so a text can be appended to itself.
    Adopt(kl::JoinTextBytes(view(), other.view()), length + other.length);
    return *this;
}

char& CMagicString::CharAt(int32_t index) {
    if (index < 0) return text[0];
    if (index > length) return text[length > 0 ? length - 1 : 0];
    return text[index];
}

CMagicString CMagicString::Right(int32_t n) const {
    n = std::clamp(n, 0, length);
    return Substring(length - n, n);
}

void CMagicString::RemoveAt(int32_t index) {
    if (index < 0 || index >= length) return;
    // length bytes are enough for length - 1 bytes and the NUL: "abc" without index 1 copies "a",
    // then "c".
    char* buffer = new char[static_cast<size_t>(length)];
    std::memcpy(buffer, text, static_cast<size_t>(index));
    std::memcpy(buffer + index, text + index + 1, static_cast<size_t>(length - index - 1));
    buffer[length - 1] = '\0';
    Adopt(buffer, length - 1);
}
