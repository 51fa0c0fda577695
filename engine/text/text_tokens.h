#pragma once
// CText: a copied byte range with a read position, split into the tokens of short texts such as
// the mark-up tags of rich static text.
#include <cstdint>
#include <string_view>

#include "engine/text/magic_string.h"

class CText {
public:
    char* data;
    int32_t size;
    int32_t position;

    CText(const char* bytes, int32_t count);
    explicit CText(std::string_view bytes);
    CText(const CText&) = delete;
    CText& operator=(const CText&) = delete;
    ~CText();

    // Reads the next token from the position: a number ("+", "-" or a digit, then letters, digits,
    // "_" and "."), a quoted text with both quotes, a name (a letter, "_" or "#", then letters,
    // digits, "_" and whole "::" pairs), or any other byte alone. False with an empty token when
    // only blanks are left.
    bool NextToken(CMagicString& token);
};
