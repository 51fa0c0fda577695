#include "engine/text/text_buffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace kl {

namespace {

// Every empty text shares this byte and nothing writes into it: most texts of the records stay
// empty, and a byte made and freed for each of them cost more than all the rest of making a
// mission.
char kEmptyText[1] = {'\0'};

}  // namespace

char* JoinTextBytes(std::string_view a, std::string_view b, std::string_view c) {
    char* buffer = new char[a.size() + b.size() + c.size() + 1];
    char* p = buffer;
    for (std::string_view part : {a, b, c}) {
        if (!part.empty()) std::memcpy(p, part.data(), part.size());
        p += part.size();
    }
    *p = '\0';
    return buffer;
}

TextBuffer::TextBuffer(const char* bytes, int32_t count) {
    length = bytes ? std::max(count, 0) : 0;
    text = length == 0 ? kEmptyText : JoinTextBytes({bytes, static_cast<size_t>(length)}, {});
}

TextBuffer::TextBuffer(const char* s) : TextBuffer(s, s ? static_cast<int32_t>(std::strlen(s)) : 0) {}

TextBuffer::TextBuffer(std::string_view bytes)
    : TextBuffer(bytes.data(), static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX - 1))) {}

TextBuffer::TextBuffer(std::string_view left, std::string_view right)
    : text(left.empty() && right.empty() ? kEmptyText : JoinTextBytes(left, right)),
      length(static_cast<int32_t>(left.size() + right.size())) {}

TextBuffer::TextBuffer(TextBuffer&& other) noexcept : text(other.text), length(other.length) {
    // The moved-from text stays a valid empty one.
    other.text = kEmptyText;
    other.length = 0;
}

TextBuffer::~TextBuffer() {
    if (text != kEmptyText) delete[] text;
}

void TextBuffer::Adopt(char* buffer, int32_t count) {
    if (text != kEmptyText) delete[] text;
    text = buffer;
    length = count;
}

void TextBuffer::MakeEmpty() { Adopt(kEmptyText, 0); }

void TextBuffer::Replace(std::string_view bytes) {
    if (bytes.empty()) {
        MakeEmpty();
        return;
    }
    Adopt(JoinTextBytes(bytes, {}), static_cast<int32_t>(bytes.size()));
}

void TextBuffer::Swap(TextBuffer& other) noexcept {
    std::swap(text, other.text);
    std::swap(length, other.length);
}

bool TextBuffer::SameBytes(const TextBuffer& other) const {
    return length == other.length && std::memcmp(text, other.text, static_cast<size_t>(length)) == 0;
}

std::string_view TextBuffer::Range(int32_t index, int32_t count) const {
    index = std::clamp(index, 0, length);
    count = std::clamp(count, 0, length - index);
    return {text + index, static_cast<size_t>(count)};
}

int32_t TextBuffer::LastSeparator() const {
    for (int32_t i = length - 1; i >= 0; --i)
        if (text[i] == '/' || text[i] == '\\') return i;
    return -1;
}

}  // namespace kl
