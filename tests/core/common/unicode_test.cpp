#include "core/common/unicode.h"

#include <gtest/gtest.h>

namespace tommerly::core {
namespace {

TEST(Unicode, Utf16RoundTripCountsAstralCharactersAsTwoUnits) {
    const std::string text = "bø—\U0001F600x";
    const std::u16string units = Unicode::ToUtf16(text);
    ASSERT_EQ(units.size(), 6u);
    EXPECT_EQ(units[1], u'ø');
    EXPECT_EQ(units[3], 0xD83D);
    EXPECT_EQ(units[4], 0xDE00);
    EXPECT_EQ(Unicode::ToUtf8(units), text);
}

TEST(Unicode, IllFormedInputBecomesReplacementCharacters) {
    EXPECT_EQ(Unicode::ToUtf8(Unicode::ToUtf16("a\xFF"
                                               "b")),
              "a\uFFFDb");
    EXPECT_EQ(Unicode::ToUtf8(Unicode::ToUtf16("\xC3")), "\uFFFD");                      // cut off
    EXPECT_EQ(Unicode::ToUtf8(Unicode::ToUtf16("\xED\xA0\x80")), "\uFFFD\uFFFD\uFFFD");  // encoded surrogate
    EXPECT_EQ(Unicode::ToUtf8(Unicode::ToUtf16("\xC0\xAF")), "\uFFFD\uFFFD");            // overlong
    EXPECT_EQ(Unicode::ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}), "a\uFFFDb");
    EXPECT_EQ(Unicode::ToUtf8(std::u16string{char16_t(0xDC00), char16_t(0xD800)}), "\uFFFD\uFFFD");
}

TEST(Unicode, InvariantCaseMapsNorwegianLetters) {
    EXPECT_EQ(Unicode::ToUpperInvariant("Vinduer og dører"), "VINDUER OG DØRER");
    EXPECT_EQ(Unicode::ToUpperInvariant("æøå"), "ÆØÅ");
    EXPECT_EQ(Unicode::ToLowerInvariant("ÆØÅ Linbakken EN"), "æøå linbakken en");
    EXPECT_EQ(Unicode::ToLowerInvariant("I"), "i");  // no Turkish dotless i
    EXPECT_EQ(Unicode::ToUpperInvariant("a\xFF"), "A\uFFFD");
}

TEST(Unicode, CharacterClasses) {
    for (const char32_t c : {U'a', U'Ø', U'å', U'ß', U'Ж', U'中'})
        EXPECT_TRUE(Unicode::IsLetter(c)) << static_cast<uint32_t>(c);
    for (const char32_t c : {U'1', U'-', U'_', U' ', U'.', char32_t(0xD800)})
        EXPECT_FALSE(Unicode::IsLetter(c)) << static_cast<uint32_t>(c);
    EXPECT_TRUE(Unicode::IsDigit(U'7'));
    EXPECT_TRUE(Unicode::IsDigit(U'٣'));  // Arabic-Indic three
    EXPECT_FALSE(Unicode::IsDigit(U'²'));
    for (const char32_t c : {U' ', U'\t', U'\n', U'\r', char32_t(0x0B), char32_t(0x0C), char32_t(0x85),
                             char32_t(0xA0), char32_t(0x2028), char32_t(0x3000), char32_t(0x2009)})
        EXPECT_TRUE(Unicode::IsWhiteSpace(c)) << static_cast<uint32_t>(c);
    for (const char32_t c : {U'a', char32_t(0x200B), char32_t(0xFEFF), char32_t(0)})
        EXPECT_FALSE(Unicode::IsWhiteSpace(c)) << static_cast<uint32_t>(c);
}

TEST(Unicode, TrimAndBlankUseUnicodeWhiteSpace) {
    EXPECT_TRUE(Unicode::IsBlank(""));
    EXPECT_TRUE(Unicode::IsBlank(" \t\u00A0\u2028"));
    EXPECT_FALSE(Unicode::IsBlank(" x "));
    EXPECT_EQ(Unicode::Trim("\u00A0 Hus 15 \n"), "Hus 15");
    EXPECT_EQ(Unicode::Trim("ø"), "ø");
    EXPECT_EQ(Unicode::Trim("   "), "");
    EXPECT_EQ(Unicode::Trim("å\u3000"), "å");
    EXPECT_EQ(Unicode::Trim(" x\xA0"), "x\xA0");  // a stray byte is no white space
}

}  // namespace
}  // namespace tommerly::core
