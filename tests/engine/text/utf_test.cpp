/*
 * Checks conversion between UTF-16 and UTF-8 and the test for legal UTF-8 sequences. Each
 * conversion runs into a buffer of a chosen size and is judged by its result code, the elements
 * written and the number consumed. A sequence that cannot be converted leaves both pointers in
 * front of it, so the counts show where the conversion stopped. Encoding accepts lone surrogates,
 * decoding refuses them.
 */
#include "engine/text/utf.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <typename To>
struct Converted {
    UtfResult result;
    std::vector<To> out;
    size_t consumed;
};

// Runs one conversion into a target of `room` elements and keeps what it wrote.
template <typename To, typename From, typename Fn>
Converted<To> Convert(Fn convert, const std::vector<From>& in, size_t room) {
    std::vector<To> out(room);
    const From* source = in.data();
    To* target = out.data();
    // The converter moves source and target forward through references, so their distances from
    // the start give the elements read and written.
    const UtfResult result = convert(source, in.data() + in.size(), target, out.data() + room);
    out.resize(static_cast<size_t>(target - out.data()));
    return {result, out, static_cast<size_t>(source - in.data())};
}

template <typename From, typename To>
struct Case {
    std::vector<From> in;
    size_t room;
    UtfResult result;
    std::vector<To> out;
    size_t consumed;
};

// Callers name From and To because the nested braces of the rows give nothing to deduce them from.
template <typename From, typename To, typename Fn>
void ExpectCases(Fn convert, const std::vector<Case<From, To>>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Converted<To> got = Convert<To>(convert, cases[i].in, cases[i].room);
        EXPECT_EQ(got.result, cases[i].result);
        EXPECT_EQ(got.out, cases[i].out);
        EXPECT_EQ(got.consumed, cases[i].consumed);
    }
}

}  // namespace

TEST(Utf, Utf16ToUtf8) {
    // A high surrogate at the end waits for its partner and counts as exhausted, while one
    // followed by another unit is encoded alone. With room 3, "A" takes one byte and the three of
    // 0x20AC no longer fit, so none of them is written.
    ExpectCases<char16_t, uint8_t>(ConvertUtf16ToUtf8, {
        {{u'A', 0x44F, 0x20AC}, 64, UTF_CONVERTED, {0x41, 0xD1, 0x8F, 0xE2, 0x82, 0xAC}, 3},
        {{0xD83D, 0xDE00}, 64, UTF_CONVERTED, {0xF0, 0x9F, 0x98, 0x80}, 2},
        {{0xDC00}, 64, UTF_CONVERTED, {0xED, 0xB0, 0x80}, 1},               // lone low surrogate
        {{0xD800, u'A'}, 64, UTF_CONVERTED, {0xED, 0xA0, 0x80, 0x41}, 2},  // unpaired high
        {{u'A', 0xD800}, 64, UTF_SOURCE_EXHAUSTED, {0x41}, 1},
        {{u'A', 0x20AC}, 3, UTF_TARGET_EXHAUSTED, {0x41}, 1},
        {{0xD83D, 0xDE00}, 3, UTF_TARGET_EXHAUSTED, {}, 0},
    });
}

TEST(Utf, Utf8ToUtf16) {
    // E2 82 is a sequence cut short, so it is exhausted and not illegal. Room 2 leaves one unit
    // after "A", but F0 9F 98 80 needs a surrogate pair, so neither half is written.
    ExpectCases<uint8_t, char16_t>(ConvertUtf8ToUtf16, {
        {{0x41, 0xD1, 0x8F, 0xE2, 0x82, 0xAC}, 64, UTF_CONVERTED, {u'A', 0x44F, 0x20AC}, 6},
        {{0xF0, 0x9F, 0x98, 0x80}, 64, UTF_CONVERTED, {0xD83D, 0xDE00}, 4},
        {{0xF4, 0x8F, 0xBF, 0xBF}, 64, UTF_CONVERTED, {0xDBFF, 0xDFFF}, 4},
        {{0x41, 0xED, 0xA0, 0x80}, 64, UTF_SOURCE_ILLEGAL, {u'A'}, 1},  // encoded surrogate
        {{0xF4, 0x90, 0x80, 0x80}, 64, UTF_SOURCE_ILLEGAL, {}, 0},      // above U+10FFFF
        {{0xC0, 0x80}, 64, UTF_SOURCE_ILLEGAL, {}, 0},                  // overlong
        {{0x80}, 64, UTF_SOURCE_ILLEGAL, {}, 0},                        // stray continuation
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, 64, UTF_SOURCE_ILLEGAL, {}, 0},
        {{0x41, 0xE2, 0x82}, 64, UTF_SOURCE_EXHAUSTED, {u'A'}, 1},
        {{0x41, 0xED, 0x2F, 0x80}, 64, UTF_SOURCE_ILLEGAL, {u'A'}, 1},  // "/" inside a sequence
        {{0x41, 0xF0, 0x9F, 0x98, 0x80}, 2, UTF_TARGET_EXHAUSTED, {u'A'}, 1},
    });
}

TEST(Utf, IsLegalUtf8Sequence) {
    struct Legal {
        std::vector<uint8_t> bytes;
        bool legal;
    };
    // The second byte carries the range limits: E0 9F and F0 8F would be overlong, and ED 9F BF is
    // U+D7FF, the last value before the surrogates.
    const std::vector<Legal> cases = {
        {{0x41}, true},         {{0xC2, 0x80}, true},        {{0xC1, 0xBF}, false},
        {{0xC2, 0xC0}, false},  {{0xE0, 0xA0, 0x80}, true},  {{0xE0, 0x9F, 0x80}, false},
        {{0xED, 0x9F, 0xBF}, true}, {{0xE1, 0x80, 0x7F}, false}, {{0xF0, 0x8F, 0x80, 0x80}, false},
        {{0xF5, 0x80, 0x80, 0x80}, false}, {{0xF8, 0x88, 0x80, 0x80, 0x80}, false},
        // After ED and F4 the second byte must still be a continuation byte.
        {{0xED, 0x67, 0xA0}, false}, {{0xF4, 0x2F, 0x80, 0x80}, false}, {{0xF4, 0x8F, 0xBF, 0xBF}, true},
    };
    for (const Legal& c : cases)
        EXPECT_EQ(IsLegalUtf8Sequence(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.legal)
            << int(c.bytes[0]) << " length " << c.bytes.size();
}

TEST(Utf, RoundTripAcrossEncodedLengths) {
    // The order matters: D800 DC00 and DBFF DFFF pair up as U+10000 and U+10FFFF, the ends of the
    // four-byte range. Apart, they would encode but be refused on the way back.
    const std::vector<char16_t> units = {0x7F, 0x80, 0x7FF, 0x800, 0xFFFD, 0xD800, 0xDC00, 0xDBFF, 0xDFFF};
    const Converted<uint8_t> there = Convert<uint8_t>(ConvertUtf16ToUtf8, units, 64);
    ASSERT_EQ(there.result, UTF_CONVERTED);
    const Converted<char16_t> back = Convert<char16_t>(ConvertUtf8ToUtf16, there.out, 64);
    ASSERT_EQ(back.result, UTF_CONVERTED);
    EXPECT_EQ(back.out, units);
}
