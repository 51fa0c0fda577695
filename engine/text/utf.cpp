/*
 * Converts one character at a time between the two encodings and checks the room in the target
 * before writing it. When input or room runs out, the source cursor stands at the start of the
 * unfinished character, so a caller can go on from there with more input or a new target. UTF-8
 * input must pass IsLegalUtf8Sequence before it is decoded.
 */
#include "engine/text/utf.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// What the accumulated bytes of a sequence of 1 to 6 bytes exceed the value by: the marker bits
// of the first byte and of every continuation byte, shifted into place.
constexpr char32_t kSequenceOffset[6] = {0x00000000, 0x00003080, 0x000E2080,
                                         0x03C82080, 0xFA082080, 0x82082080};

int TrailingBytes(uint8_t first) {
    // A stray continuation byte, 0x80 to 0xBF, also gets 0 here; IsLegalUtf8Sequence refuses it
    // later, as it does the 5 and 6 byte forms.
    if (first < 0xC0) return 0;
    if (first < 0xE0) return 1;
    if (first < 0xF0) return 2;
    if (first < 0xF8) return 3;
    if (first < 0xFC) return 4;
    return 5;
}

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

UtfResult ConvertUtf16ToUtf8(const char16_t*& source, const char16_t* sourceEnd, uint8_t*& target,
                             uint8_t* targetEnd) {
    while (source < sourceEnd) {
        const char16_t* start = source;
        char32_t cp = *source++;
        if (IsHighSurrogate(cp)) {
            if (source >= sourceEnd) {
                source = start;
                return UTF_SOURCE_EXHAUSTED;
            }
            // D83D DE00 gives 0x10000 + 0x3D * 1024 + 0x200 = 0x1F600. When no low surrogate
            // follows, the next unit is left for the next round.
            if (IsLowSurrogate(*source)) cp = 0x10000 + (cp - 0xD800) * 1024 + (*source++ - 0xDC00);
        }
        const int count = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        if (targetEnd - target < count) {
            source = start;
            return UTF_TARGET_EXHAUSTED;
        }
        static constexpr uint8_t kFirstMark[5] = {0, 0x00, 0xC0, 0xE0, 0xF0};
        // Filled from the last byte back, 6 bits at a time: 0x20AC gives AC, 82, then E2 with the
        // mark of a 3 byte sequence.
        for (int i = count - 1; i > 0; --i) {
            target[i] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            cp >>= 6;
        }
        target[0] = static_cast<uint8_t>(cp | kFirstMark[count]);
        target += count;
    }
    return UTF_CONVERTED;
}

UtfResult ConvertUtf8ToUtf16(const uint8_t*& source, const uint8_t* sourceEnd, char16_t*& target,
                             char16_t* targetEnd) {
    while (source < sourceEnd) {
        const int trailing = TrailingBytes(*source);
        // Must come before the legality check, which reads trailing + 1 bytes.
        if (sourceEnd - source <= trailing) return UTF_SOURCE_EXHAUSTED;
        if (!IsLegalUtf8Sequence(source, trailing + 1)) return UTF_SOURCE_ILLEGAL;
        char32_t value = 0;
        for (int i = 0; i <= trailing; ++i) value = (value << 6) + source[i];
        // For C3 A9 the sum is 0x3169; less 0x3080 it is 0xE9.
        value -= kSequenceOffset[trailing];
        if (value <= 0xFFFF) {
            if (target >= targetEnd) return UTF_TARGET_EXHAUSTED;
            *target++ = static_cast<char16_t>(IsHighSurrogate(value) || IsLowSurrogate(value) ? kReplacement : value);
        } else if (value > 0x10FFFF) {
            if (target >= targetEnd) return UTF_TARGET_EXHAUSTED;
            *target++ = static_cast<char16_t>(kReplacement);
        } else {
            if (targetEnd - target < 2) return UTF_TARGET_EXHAUSTED;
            value -= 0x10000;
            *target++ = static_cast<char16_t>(0xD800 + (value >> 10));
            *target++ = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        }
        source += trailing + 1;
    }
    return UTF_CONVERTED;
}

bool IsLegalUtf8Sequence(const uint8_t* sequence, int32_t length) {
    if (!sequence || length < 1 || length > 4) return false;
    // The second byte is left to the checks below, as its range depends on the first.
    for (int32_t i = 2; i < length; ++i)
        if (sequence[i] < 0x80 || sequence[i] > 0xBF) return false;
    const uint8_t first = sequence[0];
    if (length >= 2) {
        const uint8_t second = sequence[1];
        if (second < 0x80 || second > 0xBF) return false;
        // A second byte below A0 after E0, or below 90 after F0, would encode a value that fits a
        // shorter sequence; from A0 after ED it gives a surrogate, from 90 after F4 a value above
        // U+10FFFF.
        switch (first) {
        case 0xE0: if (second < 0xA0) return false; break;
        case 0xED: if (second >= 0xA0) return false; break;
        case 0xF0: if (second < 0x90) return false; break;
        case 0xF4: if (second >= 0x90) return false; break;
        default: break;
        }
    }
    return !(first >= 0x80 && first <= 0xC1) && first <= 0xF4;
}
