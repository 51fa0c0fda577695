#pragma once
// CMagicString: the text of the widget toolkit, captions and the front end's records. Same
// layout as String: `length` bytes and a NUL after them, always.
#include <cstdint>
#include <string_view>

#include "engine/text/text_buffer.h"

class CMagicString : public kl::TextBuffer {
public:
    CMagicString() = default;  // empty: the NUL of the buffer every empty text shares
    explicit CMagicString(char c) : TextBuffer(&c, 1) {}
    CMagicString(const char* s) : TextBuffer(s) {}  // NUL-terminated; a null pointer gives an empty text
    CMagicString(const char* bytes, int32_t count) : TextBuffer(bytes, count) {}
    CMagicString(std::string_view bytes) : TextBuffer(bytes) {}
    CMagicString(const CMagicString& other) = default;
    CMagicString(CMagicString&& other) noexcept = default;
    ~CMagicString() override = default;

    CMagicString& operator=(const CMagicString& other) { return Assign(other); }
    CMagicString& operator=(CMagicString&& other) noexcept {
        Swap(other);
        return *this;
    }
    CMagicString& operator=(const char* s) { return AssignText(s); }
    CMagicString& operator+=(const CMagicString& other) { return Append(other); }

    CMagicString& Assign(const CMagicString& other);
    CMagicString& AssignText(const char* s);
    CMagicString& AssignInt(int32_t value);
    CMagicString& Append(const CMagicString& other);

    // The byte at index; index = length is the NUL; past the length, the last byte (the NUL of an
    // empty text); below 0, the first.
    char& CharAt(int32_t index);
    char CharAt(int32_t index) const { return const_cast<CMagicString*>(this)->CharAt(index); }
    char& operator[](int32_t index) { return CharAt(index); }
    char operator[](int32_t index) const { return CharAt(index); }

    static CMagicString Concat(const CMagicString& left, const CMagicString& right) {
        return CMagicString(left.view(), right.view());
    }
    static CMagicString ConcatChar(const CMagicString& left, char c) { return CMagicString(left.view(), {&c, 1}); }

    // Ranges are clamped to the text.
    CMagicString Substring(int32_t index, int32_t count) const { return CMagicString(Range(index, count)); }
    CMagicString Left(int32_t n) const { return Substring(0, n); }
    CMagicString Right(int32_t n) const;
    CMagicString Mid(int32_t index, int32_t count) const { return Substring(index, count); }

    // The text before the last "/" or "\", the separator excluded; empty when there is none.
    CMagicString GetFolder() const { return Substring(0, LastSeparator()); }
    // Removes the byte at index; an index outside the text changes nothing.
    void RemoveAt(int32_t index);

    bool operator==(const CMagicString& other) const { return SameBytes(other); }

private:
    CMagicString(std::string_view left, std::string_view right) : TextBuffer(left, right) {}
};

inline CMagicString operator+(const CMagicString& left, const CMagicString& right) {
    return CMagicString::Concat(left, right);
}
inline CMagicString operator+(const CMagicString& left, char c) { return CMagicString::ConcatChar(left, c); }
