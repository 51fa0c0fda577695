#pragma once
// The owned byte buffer behind String and CMagicString: `length` bytes and a NUL after them,
// always, so both classes share one layout and one set of copying rules.
#include <cstdint>
#include <string_view>

namespace kl {

class TextBuffer {
public:
    char* text;
    int32_t length;

    virtual ~TextBuffer();

    const char* c_str() const { return text; }
    int32_t Length() const { return length; }
    bool IsEmpty() const { return length == 0; }
    std::string_view view() const { return {text, static_cast<size_t>(length)}; }
    bool SameBytes(const TextBuffer& other) const;

protected:
    TextBuffer() : TextBuffer(nullptr, 0) {}
    TextBuffer(const char* bytes, int32_t count);  // a null pointer gives an empty text
    explicit TextBuffer(const char* s);            // NUL-terminated
    explicit TextBuffer(std::string_view bytes);
    TextBuffer(std::string_view left, std::string_view right);  // the two joined
    TextBuffer(const TextBuffer& other) : TextBuffer(other.text, other.length) {}
    TextBuffer(TextBuffer&& other) noexcept;
    TextBuffer& operator=(const TextBuffer&) = delete;

    // Takes ownership of a buffer of count bytes plus the NUL, freeing the old one.
    void Adopt(char* buffer, int32_t count);
    // The empty text (empty texts share one buffer that is never written: write into text only
    // when length is above 0).
    void MakeEmpty();
    // Always a new buffer; the bytes may lie in the old one.
    void Replace(std::string_view bytes);
    void Swap(TextBuffer& other) noexcept;
    // The bytes from index, count of them, both clamped to the text.
    std::string_view Range(int32_t index, int32_t count) const;
    // Index of the last "/" or "\", -1 when there is none.
    int32_t LastSeparator() const;
};

// A new buffer of the joined ranges and a NUL.
char* JoinTextBytes(std::string_view a, std::string_view b, std::string_view c = {});

}  // namespace kl
