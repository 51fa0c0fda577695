/*
 * Checks the conversion between UTF-8 and the one-byte Windows-1251 code page, both for _cp
 * literals and for strings converted at run time. Character codes are compared as unsigned char,
 * because a plain char may be signed and Cyrillic codes would then be negative.
 */
#include "engine/base/cp1251.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1251, CyrillicRangeRoundTrips) {
    // А..я are 0xC0..0xFF; Ё 0xA8, ё 0xB8.
    const auto& upper = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_cp;
    const auto& lower = "абвгдежзийклмнопрстуфхцчшщъыьэюя"_cp;
    ASSERT_EQ(upper.size(), 32u);
    ASSERT_EQ(lower.size(), 32u);
    // Capitals fill 0xC0 to 0xDF and small letters 0xE0 to 0xFF without gaps; Ё and ё lie outside
    // both runs.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(static_cast<unsigned char>(upper.text[i]), 0xC0 + i);
        EXPECT_EQ(static_cast<unsigned char>(lower.text[i]), 0xE0 + i);
    }
    EXPECT_EQ(static_cast<unsigned char>("Ё"_cp.text[0]), 0xA8);
    EXPECT_EQ(static_cast<unsigned char>("ё"_cp.text[0]), 0xB8);
    EXPECT_EQ(upper.text[32], '\0');
}

TEST(Cp1251, WholeTableRoundTripsThroughUtf8) {
    for (int c = 1; c < 256; ++c) {
        if (c == 0x98) continue;  // no character there
        const std::string one(1, static_cast<char>(c));
        EXPECT_EQ(kl::Utf8ToCp1251(kl::Cp1251ToUtf8(one)), one) << c;
    }
}

TEST(Cp1251, PhrasesAndPunctuation) {
    EXPECT_EQ(std::string("Ошибка программы"_cp), kl::Utf8ToCp1251("Ошибка программы"));
    // Size counts characters: 7 letters, a space and 5 letters, against 25 bytes in UTF-8.
    EXPECT_EQ("Открыть карту"_cp.size(), 13u);
    EXPECT_EQ("Открыть карту"_cp.text[7], ' ');
    // Dashes, quotes, ellipsis and the numero sign used in interface texts.
    const auto& punct = "–—«»…№“”„"_cp;
    const unsigned char expected[] = {0x96, 0x97, 0xAB, 0xBB, 0x85, 0xB9, 0x93, 0x94, 0x84};
    ASSERT_EQ(punct.size(), sizeof expected);
    for (size_t i = 0; i < sizeof expected; ++i)
        EXPECT_EQ(static_cast<unsigned char>(punct.text[i]), expected[i]);
    EXPECT_EQ(kl::Cp1251ToUtf8(std::string(punct)), "–—«»…№“”„");
}

TEST(Cp1251, RuntimeConversionReplacesWhatDoesNotFit) {
    EXPECT_EQ(kl::Utf8ToCp1251("a€b"), "a\x88" "b");
    // One question mark per character, not one for each of its three UTF-8 bytes.
    EXPECT_EQ(kl::Utf8ToCp1251("日本"), "??");
    EXPECT_EQ(kl::Utf8ToCp1251("\xFF\xC3"), "??");  // malformed bytes
}

}  // namespace
