/*
 * Splits a private copy of the bytes from left to right: NextToken skips blanks, lets the first
 * byte choose the kind of token, and leaves position just after it for the next call. The token is
 * a copy, so it may outlive the CText.
 */
#include "engine/text/text_tokens.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

CText::CText(const char* bytes, int32_t count) : size(bytes ? std::max(count, 0) : 0), position(0) {
    data = new char[static_cast<size_t>(size) + 1];
    if (size > 0) std::memcpy(data, bytes, static_cast<size_t>(size));
}

CText::CText(std::string_view bytes)
    : CText(bytes.data(), static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX - 1))) {}

CText::~CText() {
    delete[] data;
    data = nullptr;
    size = 0;
    position = 0;
}

bool CText::NextToken(CMagicString& token) {
    while (position < size && IsBlank(data[position])) ++position;
    if (position >= size) {
        token = CMagicString();
        return false;
    }
    const int32_t start = position;
    const char c = data[position++];
    // A sign starts a number but does not continue one: "1+2" gives "1" and "+2", while "10px"
    // stays whole.
    if (IsDigit(c) || c == '+' || c == '-') {
        while (position < size) {
            const char n = data[position];
            if (!IsLetter(n) && !IsDigit(n) && n != '_' && n != '.') break;
            ++position;
        }
    } else if (c == '"' || c == '\'') {
        // The condition also steps over the closing quote, which must match the opening one; an
        // unclosed text runs to the end.
        while (position < size && data[position++] != c) {
        }
    } else if (IsLetter(c) || c == '_' || c == '#') {
        while (position < size) {
            const char n = data[position];
            if (IsLetter(n) || IsDigit(n) || n == '_') {
                ++position;
            } else if (n == ':' && position + 1 < size && data[position + 1] == ':') {
                // A single ":" ends the name: "a:b" gives three tokens, "a::b" one.
                position += 2;
            } else {
                break;
            }
        }
    }
    token = CMagicString(data + start, position - start);
    return true;
}
