#pragma once
// Conversions between UTF-16 and UTF-8 for wide file names. Both cursors are advanced past
// everything converted; on any result but UTF_CONVERTED the source cursor stands on the first
// unit or byte of the character that was not converted.
#include <cstdint>

enum UtfResult : int {
    UTF_CONVERTED = 0,
    UTF_SOURCE_EXHAUSTED = 1,  // the source ends inside a character
    UTF_TARGET_EXHAUSTED = 2,  // the target has no room for the next character
    UTF_SOURCE_ILLEGAL = 3,
};

// Lenient: a surrogate that is not part of a pair is encoded by itself.
UtfResult ConvertUtf16ToUtf8(const char16_t*& source, const char16_t* sourceEnd, uint8_t*& target,
                             uint8_t* targetEnd);
// Encoded surrogates and values above U+10FFFF are refused as illegal.
UtfResult ConvertUtf8ToUtf16(const uint8_t*& source, const uint8_t* sourceEnd, char16_t*& target,
                             char16_t* targetEnd);
bool IsLegalUtf8Sequence(const uint8_t* sequence, int32_t length);
